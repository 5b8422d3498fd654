import { markText } from '../text/i18n';

// How much content one chapter (or one paste) may hold. Beyond this the editor, the outline
// and the previews need minutes, so such content is refused with a message instead.

/** Nodes one chapter's content may hold (a long chapter has a few thousand). */
export const maxChapterNodes = 200_000;

/** Characters of text one chapter's content may hold (a long chapter has about a million). */
export const maxChapterTextChars = 20_000_000;

/** Characters of pasted HTML or text taken in one paste (a whole thesis from Word is a few million). */
export const maxPasteChars = 10_000_000;

/** Nodes one paste may add. */
export const maxPasteNodes = 50_000;

/** Content beyond the budget; `message` is the Italian text, shown translated. */
export class ContentTooLarge extends Error {
  readonly code = 'content-too-large';
  constructor(message: string = markText('Un capitolo è troppo grande per essere aperto.')) {
    super(message);
    this.name = 'ContentTooLarge';
  }
}

/** Counts nodes and text of one tree against the budget. */
export class ContentTally {
  nodes = 0;
  chars = 0;

  constructor(
    private readonly maxNodes = maxChapterNodes,
    private readonly maxChars = maxChapterTextChars,
    private readonly message?: string,
  ) {}

  node(): void {
    if (++this.nodes > this.maxNodes) throw new ContentTooLarge(this.message);
  }

  text(length: number): void {
    this.chars += length;
    if (this.chars > this.maxChars) throw new ContentTooLarge(this.message);
  }
}
