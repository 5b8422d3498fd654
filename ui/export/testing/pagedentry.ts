// Bundled into a page by the pagination tests: the preview's own pagination code.
import { chapterPageCounts, paginate } from '../preview/paginate';

declare global {
  interface Window {
    velmarPaged: { paginate: typeof paginate; chapterPageCounts: typeof chapterPageCounts };
  }
}

window.velmarPaged = { paginate, chapterPageCounts };
