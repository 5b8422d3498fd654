// The parts of Paged.js the preview uses.
declare module 'pagedjs' {
  interface Hook {
    register(fn: (...args: any[]) => unknown): void;
  }
  export class Previewer {
    constructor(options?: Record<string, unknown>);
    chunker: {
      hooks: Record<
        'afterParsed' | 'beforePageLayout' | 'afterPageLayout' | 'finalizePage' | 'afterRendered',
        Hook & { trigger(...args: unknown[]): Promise<unknown[]> }
      >;
      pages: { element: HTMLElement; removeListeners(): void }[];
      total?: number;
      q: { tick(callback: () => void): void };
    };
    polisher: { setup(): CSSStyleSheet; add(...sheets: Array<string | Record<string, string>>): Promise<string>; destroy(): void };
    initializeHandlers(): unknown;
    preview(
      content: DocumentFragment | Element | string | undefined,
      stylesheets: Array<string | Record<string, string>>,
      renderTo: HTMLElement,
    ): Promise<{ total: number; performance: number }>;
    on(event: string, handler: (...args: any[]) => void): void;
  }
}
