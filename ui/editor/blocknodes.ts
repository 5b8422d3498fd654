import { Node } from '@tiptap/core';
import './commandtypes';

// The block atoms of chapter content: figures, pages of attached PDF documents and survey
// reports. Their views are set up by the chapter editor; here are the schema and HTML forms.

export const DEFAULT_FIGURE_WIDTH = 80;

export interface FigureAttrs {
  id?: string | null;
  imageId?: string | null;
  src?: string | null;
  caption?: string;
  width?: number;
}

export interface SurveyReportAttrs {
  id?: string | null;
  surveyId: string | null;
  reportId?: string | null;
}

const blockAtom = {
  group: 'block',
  atom: true,
  selectable: true,
  draggable: true,
} as const;

const noRender = { renderHTML: () => ({}) };

function firstImage(element: HTMLElement): HTMLImageElement | null {
  if (element.tagName === 'IMG') return element as HTMLImageElement;
  return element.querySelector('img');
}

function parseWidth(element: HTMLElement): number {
  const raw = element.getAttribute('data-width');
  const width = raw === null ? NaN : Number(raw);
  return Number.isFinite(width) && raw!.trim() !== '' ? width : DEFAULT_FIGURE_WIDTH;
}

/** Caption of a parsed figure: the image's alt text, else its title, else the figcaption. */
function parseCaption(element: HTMLElement): string {
  const img = firstImage(element);
  const alt = img?.getAttribute('alt');
  if (alt) return alt;
  const title = img?.getAttribute('title');
  if (title) return title;
  const figcaption = element.tagName === 'FIGURE' ? element.querySelector('figcaption') : null;
  return figcaption?.textContent?.trim() ?? '';
}

export const Figure = Node.create({
  name: 'figure',
  ...blockAtom,

  addAttributes() {
    return {
      id: { default: null, parseHTML: (el) => el.getAttribute('data-id') || null, ...noRender },
      imageId: { default: null, parseHTML: (el) => el.getAttribute('data-image-id') || null, ...noRender },
      src: { default: null, parseHTML: (el) => firstImage(el)?.getAttribute('src') || null, ...noRender },
      caption: { default: '', parseHTML: parseCaption, ...noRender },
      width: { default: DEFAULT_FIGURE_WIDTH, parseHTML: parseWidth, ...noRender },
    };
  },

  parseHTML() {
    return [
      { tag: 'figure[data-figure]', priority: 60 },
      { tag: 'figure', getAttrs: (el) => (el.querySelector('img') ? null : false) },
      { tag: 'img[src]' },
    ];
  },

  renderHTML({ node, HTMLAttributes }) {
    const attrs: Record<string, string> = { 'data-figure': '', ...HTMLAttributes };
    if (node.attrs.id) attrs['data-id'] = node.attrs.id;
    if (node.attrs.imageId) attrs['data-image-id'] = node.attrs.imageId;
    attrs['data-width'] = String(node.attrs.width);
    const caption = String(node.attrs.caption ?? '');
    return ['figure', attrs, ['img', { src: node.attrs.src ?? '', alt: caption }], ['figcaption', caption]];
  },

  addCommands() {
    return {
      insertFigure:
        (attrs: FigureAttrs) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { caption: '', ...attrs } }),
    };
  },
});

export const PdfPage = Node.create({
  name: 'pdfPage',
  ...blockAtom,

  addAttributes() {
    return {
      id: { default: null, parseHTML: (el) => el.getAttribute('data-id') || null, ...noRender },
      attachmentId: {
        default: null,
        parseHTML: (el) => el.getAttribute('data-attachment') || null,
        ...noRender,
      },
      page: {
        default: 1,
        parseHTML: (el) => {
          const page = Number.parseInt(el.getAttribute('data-page') ?? '', 10);
          return Number.isFinite(page) && page >= 1 ? page : 1;
        },
        ...noRender,
      },
    };
  },

  parseHTML() {
    return [{ tag: 'div[data-pdf-page]' }];
  },

  renderHTML({ node, HTMLAttributes }) {
    const attrs: Record<string, string> = { 'data-pdf-page': '', ...HTMLAttributes };
    if (node.attrs.id) attrs['data-id'] = node.attrs.id;
    if (node.attrs.attachmentId) attrs['data-attachment'] = node.attrs.attachmentId;
    attrs['data-page'] = String(node.attrs.page);
    return ['div', attrs];
  },

  addCommands() {
    return {
      insertPdfPages:
        (attachmentId: string, pages: readonly number[]) =>
        ({ commands }) =>
          pages.length > 0 && commands.insertContent(pages.map((page) => ({ type: this.name, attrs: { attachmentId, page } }))),
    };
  },
});

export const SurveyReport = Node.create({
  name: 'surveyReport',
  ...blockAtom,

  addAttributes() {
    return {
      id: { default: null, parseHTML: (el) => el.getAttribute('data-id') || null, ...noRender },
      surveyId: { default: null, parseHTML: (el) => el.getAttribute('data-survey') || null, ...noRender },
      reportId: { default: null, parseHTML: (el) => el.getAttribute('data-report') || null, ...noRender },
    };
  },

  parseHTML() {
    return [{ tag: 'div[data-survey-report]' }];
  },

  renderHTML({ node, HTMLAttributes }) {
    const attrs: Record<string, string> = { 'data-survey-report': '', ...HTMLAttributes };
    if (node.attrs.id) attrs['data-id'] = node.attrs.id;
    if (node.attrs.surveyId) attrs['data-survey'] = node.attrs.surveyId;
    if (node.attrs.reportId) attrs['data-report'] = node.attrs.reportId;
    return ['div', attrs];
  },

  addCommands() {
    return {
      insertSurveyReport:
        (attrs: SurveyReportAttrs) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs }),
    };
  },
});
