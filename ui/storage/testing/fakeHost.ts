// A host transport for tests: files, application-data slots, dialogs and events in memory,
// answering the same commands and errors as the host's bridge.

import type { HostTransport } from '../../bridge/bridge';

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
  /** The body of a byte command, read as UTF-8. */
  body?: string;
}

export class FakeHost implements HostTransport {
  readonly files = new Map<string, string>();
  autosave: string | null = null;
  settings: string | null = null;
  /** Settings files kept aside by `settings_set_aside`, by name. */
  readonly settingsSetAside = new Map<string, string>();
  openFiles: string[] = [];
  readonly calls: Call[] = [];
  /** Answers of native dialogs, in order (dialog_open, dialog_save, dialog_message). */
  readonly dialogAnswers: unknown[] = [];
  /** Commands that fail with the given error text. */
  readonly failures = new Map<string, string>();
  /** Called before a command runs (to change the store mid-write, for example). */
  before: ((call: Call) => Promise<void> | void) | null = null;
  private readonly handlers = new Map<string, Set<(payload: unknown) => void>>();

  callsOf(cmd: string): Call[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    const call = { cmd, args };
    this.calls.push(call);
    await this.before?.(call);
    const failure = this.failures.get(cmd);
    if (failure !== undefined) throw failure;
    switch (cmd) {
      case 'read_text_file': {
        const text = this.files.get(args.path as string);
        if (text === undefined) throw 'No such file or directory (os error 2)';
        return text;
      }
      case 'write_text_file':
        this.files.set(args.path as string, args.contents as string);
        return null;
      case 'paths_exist':
        return (args.paths as string[]).map((path) => this.files.has(path));
      case 'autosave_read':
        return this.autosave;
      case 'autosave_write':
        this.autosave = args.contents as string;
        return null;
      case 'settings_read':
        return this.settings;
      case 'settings_write':
        this.settings = args.contents as string;
        return null;
      case 'settings_set_aside': {
        if (this.settings === null) return null;
        const name = `settings.unreadable-${this.settingsSetAside.size + 1}.json`;
        this.settingsSetAside.set(name, this.settings);
        this.settings = null;
        return name;
      }
      case 'take_open_files': {
        const taken = this.openFiles;
        this.openFiles = [];
        return taken;
      }
      case 'confirm_exit':
        return null;
      case 'dialog_open':
      case 'dialog_save':
      case 'dialog_message':
        if (this.dialogAnswers.length === 0) throw new Error(`no answer queued for ${cmd}`);
        return this.dialogAnswers.shift();
      default:
        throw `unknown command ${cmd}`;
    }
  }

  /** Byte commands, as the host's scheme answers them. */
  async sendBytes(cmd: string, args: Record<string, unknown>, body?: Blob | Uint8Array): Promise<Uint8Array> {
    const text = body === undefined ? '' : body instanceof Blob ? await body.text() : new TextDecoder().decode(body);
    const call: Call = { cmd, args, body: text };
    this.calls.push(call);
    await this.before?.(call);
    const failure = this.failures.get(cmd);
    if (failure !== undefined) throw new Error(failure);
    const encode = (value: string) => new TextEncoder().encode(value);
    switch (cmd) {
      case 'read_file': {
        const stored = this.files.get(args.path as string);
        if (stored === undefined) throw new Error('No such file or directory (os error 2)');
        return encode(stored);
      }
      case 'write_file':
        if (args.autosave === true) this.autosave = text;
        this.files.set(args.path as string, text);
        return encode('');
      case 'autosave_read':
        return encode(this.autosave ?? '');
      case 'autosave_write':
        this.autosave = text;
        return encode('');
      default:
        throw new Error(`unknown command ${cmd}`);
    }
  }

  /** The texts written as the safety copy, in order. */
  safetyCopies(): string[] {
    return this.calls
      .filter((call) => call.cmd === 'autosave_write' || (call.cmd === 'write_file' && call.args.autosave === true))
      .map((call) => call.body ?? (call.args.contents as string));
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  }

  emit(event: string, payload: unknown = null): void {
    for (const handler of this.handlers.get(event) ?? []) handler(payload);
  }
}
