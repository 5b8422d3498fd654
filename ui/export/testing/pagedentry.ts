// Bundled into a page by the pagination tests: the preview's own pagination code.
import { chapterPageCounts, paginate } from '../preview/paginate';
import { PageCache } from '../preview/pagecache';
import { paginateByUnits } from '../preview/unitpaginate';

declare global {
  interface Window {
    velmarPaged: {
      paginate: typeof paginate;
      paginateByUnits: typeof paginateByUnits;
      PageCache: typeof PageCache;
      chapterPageCounts: typeof chapterPageCounts;
    };
  }
}

window.velmarPaged = { paginate, paginateByUnits, PageCache, chapterPageCounts };
