// A minimal W3C WebDriver client: just what the app tests need.

export class WebDriverError extends Error {}

export class WebDriverSession {
  constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  static async create(base: string, capabilities: Record<string, unknown>, timeoutMs = 60_000): Promise<WebDriverSession> {
    const answer = await request(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
    const value = answer as { sessionId: string };
    return new WebDriverSession(base, value.sessionId);
  }

  /** Runs a synchronous script in the page; `arguments` are passed as JSON. */
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command('POST', '/execute/sync', { script, args }) as Promise<T>;
  }

  /** Runs a script whose last argument is the callback to answer with. */
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command('POST', '/execute/async', { script, args }) as Promise<T>;
  }

  title(): Promise<string> {
    return this.command('GET', '/title') as Promise<string>;
  }

  url(): Promise<string> {
    return this.command('GET', '/url') as Promise<string>;
  }

  setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<unknown> {
    return this.command('POST', '/timeouts', timeouts);
  }

  /** The first element matching a CSS selector (a W3C element reference). */
  async findElement(css: string): Promise<string> {
    const found = (await this.command('POST', '/element', { using: 'css selector', value: css })) as Record<string, string>;
    return Object.values(found)[0];
  }

  async click(element: string): Promise<void> {
    await this.command('POST', `/element/${element}/click`, {});
  }

  /** Types into an element as real key events. */
  async sendKeys(element: string, text: string): Promise<void> {
    await this.command('POST', `/element/${element}/value`, { text });
  }

  /** Presses a chord such as Ctrl+S: every key down in order, then up in reverse. */
  async pressChord(...keys: string[]): Promise<void> {
    const down = keys.map((value) => ({ type: 'keyDown', value }));
    const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
    await this.command('DELETE', '/actions');
  }

  async delete(): Promise<void> {
    await request(this.base, 'DELETE', `/session/${this.id}`, undefined, 15_000).catch(() => {});
  }

  private command(method: string, path: string, body?: unknown): Promise<unknown> {
    return request(this.base, method, `/session/${this.id}${path}`, body, 120_000);
  }
}

async function request(base: string, method: string, path: string, body: unknown, timeoutMs: number): Promise<unknown> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? undefined : { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeoutMs),
  });
  const text = await response.text();
  let parsed: { value?: unknown } = {};
  try {
    parsed = JSON.parse(text) as { value?: unknown };
  } catch {
    throw new WebDriverError(`WebDriver ${method} ${path}: ${response.status} ${text.slice(0, 300)}`);
  }
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!response.ok || (value && typeof value === 'object' && 'error' in value && value.error)) {
    throw new WebDriverError(`WebDriver ${method} ${path}: ${value?.error ?? response.status}: ${value?.message ?? text.slice(0, 300)}`);
  }
  return parsed.value;
}
