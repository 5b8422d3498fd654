// The user's actions as data: one name per action, its label, its key, when it applies and
// what it does. Shortcuts, the context menu, the sidebar and the toolbar all read this table,
// so the predicate that enables a button is the one that guards the action.

export type ActionId =
  // The window's own: files, dialogs, panels, modes.
  | 'settings'
  | 'settingsPage'
  | 'settingsHeaders'
  | 'settingsDedication'
  | 'settingsGoals'
  | 'save'
  | 'saveAs'
  | 'open'
  | 'import'
  | 'export'
  | 'print'
  | 'typography'
  | 'stats'
  | 'review'
  | 'surveys'
  | 'transcripts'
  | 'readAloudDialog'
  | 'dictationDialog'
  | 'quiz'
  | 'defense'
  | 'toggleNotes'
  | 'toggleSources'
  | 'toggleResources'
  | 'toggleImages'
  | 'toggleAssistant'
  | 'toggleLinks'
  | 'toggleFocus'
  | 'link'
  | 'editLink'
  | 'xref'
  | 'cite'
  | 'readAloud'
  | 'dictation'
  | 'assistant'
  | 'addNote'
  | 'searchWeb'
  // What only the open chapter editor can do.
  | 'cut'
  | 'copy'
  | 'paste'
  | 'selectAll'
  | 'bold'
  | 'italic'
  | 'underline'
  | 'openLink'
  | 'removeLink'
  | 'footnote'
  | 'bookmark';

/** What the predicates look at: the thesis and the editor's selection at this moment. */
export interface ActionContext {
  thesisOpen: boolean;
  frozen: boolean;
  hasSelection: boolean;
  onLink: boolean;
  selectionText: string;
}

export const noThesis: ActionContext = { thesisOpen: false, frozen: false, hasSelection: false, onLink: false, selectionText: '' };

export interface Shortcut {
  /** KeyboardEvent.key, lower-cased. */
  key: string;
  shift?: boolean;
  /** The browser or the editor's own keymap handles the key: the table only shows it. */
  native?: true;
}

export interface Action {
  id: ActionId;
  /** The Italian text key, passed through t() where it is shown. */
  label: string;
  /** The label when it depends on the selection ("…la selezione" / "…il capitolo"). */
  labelFor?(context: ActionContext): string;
  /** Values for the label's placeholders. */
  labelValues?(context: ActionContext): Record<string, string>;
  /** A longer description for tooltips and the sidebar. */
  hint?: string;
  /** A short caption shown beside a toolbar icon. */
  caption?: string;
  shortcut?: Shortcut;
  /** Whether the action applies now; without it, always. */
  when?(context: ActionContext): boolean;
  perform(context: ActionContext): void;
}

export interface KeyPress {
  key: string;
  /** KeyboardEvent.code, the physical key ("KeyS"); used when the layout's character is not Latin. */
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/** What a surface shows for one action now. */
export interface ActionView {
  label: string;
  labelValues?: Record<string, string>;
  hint?: string;
  caption?: string;
  /** "Ctrl+S", "⌘⇧A"; empty without a key. */
  shortcut: string;
  enabled: boolean;
}

export function isMac(platform: string = typeof navigator === 'undefined' ? '' : navigator.platform): boolean {
  return /mac/i.test(platform);
}

const physicalKeys: Record<string, string> = {
  Comma: ',',
  Period: '.',
  Slash: '/',
  Semicolon: ';',
  Quote: "'",
  BracketLeft: '[',
  BracketRight: ']',
  Minus: '-',
  Equal: '=',
  Backquote: '`',
  Backslash: '\\',
};

/**
 * The key a shortcut is matched against: the character typed, lower-cased; on a layout whose
 * character is not Latin (Russian, Arabic…) the US key at the same place, as desktop programs do.
 */
export function shortcutKey(press: Pick<KeyPress, 'key' | 'code'>): string {
  if ([...press.key].length !== 1) return press.key;
  const key = press.key.toLowerCase();
  if (/^[\x20-\x7e]$/.test(key) || /\p{Script=Latin}/u.test(key) || !press.code) return key;
  const letter = /^Key([A-Z])$/.exec(press.code) ?? /^Digit([0-9])$/.exec(press.code);
  if (letter) return letter[1].toLowerCase();
  return physicalKeys[press.code] ?? key;
}

/** "Ctrl+S", "Ctrl+⇧A"; "⌘S" on macOS. */
export function formatShortcut(shortcut: Shortcut, mac = isMac()): string {
  const key = `${shortcut.shift ? '⇧' : ''}${shortcut.key.toUpperCase()}`;
  return mac ? `⌘${key}` : `Ctrl+${key}`;
}

export class DuplicateActionError extends Error {
  readonly code = 'duplicate-action';
  constructor(readonly id: ActionId) {
    super(`Action "${id}" is already registered`);
  }
}

/** A table of actions; the program uses the one below, tests make their own. */
export function createActionTable() {
  const actions = new Map<ActionId, Action>();

  const enabled = (action: Action | undefined, context: ActionContext): action is Action =>
    action !== undefined && (action.when?.(context) ?? true);

  return {
    /** Adds actions; answers the function that takes them out again. */
    registerActions(list: readonly Action[]): () => void {
      const seen = new Set<ActionId>();
      for (const action of list) {
        if (actions.has(action.id) || seen.has(action.id)) throw new DuplicateActionError(action.id);
        seen.add(action.id);
      }
      for (const action of list) actions.set(action.id, action);
      return () => {
        for (const action of list) if (actions.get(action.id) === action) actions.delete(action.id);
      };
    },

    /** False for actions nobody registered. */
    isEnabled(id: ActionId, context: ActionContext): boolean {
      return enabled(actions.get(id), context);
    },

    /** Runs the action if it applies now; answers whether it ran. */
    perform(id: ActionId, context: ActionContext): boolean {
      const action = actions.get(id);
      if (!enabled(action, context)) return false;
      action.perform(context);
      return true;
    },

    /** The action a key press asks for, or null. Ctrl on Windows and Linux, Cmd on macOS. */
    matchShortcut(press: KeyPress, context: ActionContext, mac = isMac()): ActionId | null {
      const command = mac ? press.metaKey : press.ctrlKey;
      if (!command || press.altKey) return null;
      const key = shortcutKey(press);
      for (const action of actions.values()) {
        const shortcut = action.shortcut;
        if (!shortcut || shortcut.native || shortcut.key !== key || (shortcut.shift ?? false) !== press.shiftKey) continue;
        return enabled(action, context) ? action.id : null;
      }
      return null;
    },

    shortcutLabel(id: ActionId, mac = isMac()): string {
      const shortcut = actions.get(id)?.shortcut;
      return shortcut ? formatShortcut(shortcut, mac) : '';
    },

    /** Label, key and enabled state as a menu, button or sidebar item shows them. */
    view(id: ActionId, context: ActionContext, mac = isMac()): ActionView {
      const action = actions.get(id);
      if (!action) return { label: id, shortcut: '', enabled: false };
      return {
        label: action.labelFor?.(context) ?? action.label,
        labelValues: action.labelValues?.(context),
        hint: action.hint,
        caption: action.caption,
        shortcut: action.shortcut ? formatShortcut(action.shortcut, mac) : '',
        enabled: enabled(action, context),
      };
    },
  };
}

export type ActionTable = ReturnType<typeof createActionTable>;

const table = createActionTable();

export const { registerActions, isEnabled, perform, matchShortcut, shortcutLabel, view: actionView } = table;
