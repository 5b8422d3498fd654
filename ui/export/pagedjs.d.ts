// The parts of Paged.js the preview uses.
declare module 'pagedjs' {
  interface Hook {
    register(fn: (...args: any[]) => unknown): void;
  }
  export class Previewer {
    constructor(options?: Record<string, unknown>);
    chunker: {
      hooks: Record<'beforePageLayout' | 'afterPageLayout' | 'finalizePage' | 'afterRendered', Hook>;
      total?: number;
      q: { tick(callback: () => void): void };
    };
    polisher: { destroy(): void };
    preview(
      content: DocumentFragment | Element | string | undefined,
      stylesheets: Array<string | Record<string, string>>,
      renderTo: HTMLElement,
    ): Promise<{ total: number; performance: number }>;
    on(event: string, handler: (...args: any[]) => void): void;
  }
}
