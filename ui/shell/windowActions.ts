// The window's actions: files, dialogs, panels and modes, registered once at start-up.
// A new feature adds its entries here (or registers its own) instead of a case in a switch.
import type { Action, ActionContext, ActionId } from '../state/actions';
import { useThesis } from '../state/thesisStore';
import { useWindow, type DialogName, type PanelName } from '../state/windowStore';
import { notify } from '../state/notices';
import { openExternal } from '../storage/fileops';
import { flushPendingEdits, openThesis, saveThesis } from '../storage/thesisFiles';
import { markText, t } from '../text/i18n';
import { openSettings, togglePanel } from './actions';
import { searchLabelText } from './contextMenuModel';

const thesisOpen = (context: ActionContext) => context.thesisOpen;
const editable = (context: ActionContext) => context.thesisOpen && !context.frozen;
const withSelection = (context: ActionContext) => context.thesisOpen && context.hasSelection;

function notYet(): void {
  notify(t('In arrivo: questa funzione sarà disponibile in una prossima versione di Velmar.'), 'warn');
}

const openDialog = (name: DialogName) => () => useWindow.getState().openDialog(name);

/** An action that opens one dialog of the open thesis. */
const dialog = (id: ActionId, name: DialogName, label: string, extra: Partial<Action> = {}): Action => ({
  id,
  label,
  when: thesisOpen,
  perform: openDialog(name),
  ...extra,
});

/** An action that opens one tab of the thesis settings. */
const settingsTab = (id: ActionId, tab: string, label: string): Action => ({
  id,
  label,
  when: thesisOpen,
  perform: () => openSettings(tab),
});

/** An action that shows a drawer panel, or hides it when it is the open one. */
const panel = (id: ActionId, name: PanelName, label: string, hint?: string): Action => ({
  id,
  label,
  hint,
  when: thesisOpen,
  perform: () => togglePanel(name),
});

export const windowActions: readonly Action[] = [
  {
    id: 'settings',
    label: markText('Impostazioni'),
    hint: markText('tesi, pagina, lingue, correttore, app'),
    shortcut: { key: ',' },
    perform: () => openSettings('tesi'),
  },
  settingsTab('settingsPage', 'pagina', markText('Font e pagina')),
  settingsTab('settingsHeaders', 'intestazioni', markText('Intestazioni e piè di pagina')),
  settingsTab('settingsDedication', 'dedica', markText('Dedica e ringraziamenti')),
  settingsTab('settingsGoals', 'obiettivi', markText('Obiettivi e scadenza')),
  { id: 'save', label: markText('Salva'), shortcut: { key: 's' }, when: thesisOpen, perform: () => void saveThesis('save') },
  {
    id: 'saveAs',
    label: markText('Salva con nome…'),
    shortcut: { key: 's', shift: true },
    when: thesisOpen,
    perform: () => void saveThesis('saveAs'),
  },
  { id: 'open', label: markText('Apri…'), shortcut: { key: 'o' }, perform: () => void openThesis() },
  dialog('import', 'import', markText('Importa Word, PDF, Markdown…')),
  {
    id: 'export',
    label: markText('Esporta (prova)'),
    shortcut: { key: 'e' },
    when: thesisOpen,
    perform: () => {
      flushPendingEdits();
      useWindow.getState().openDialog('export');
    },
  },
  {
    id: 'print',
    label: markText('Stampa…'),
    shortcut: { key: 'p' },
    when: thesisOpen,
    perform: () => {
      flushPendingEdits();
      useWindow.getState().openDialog('print');
    },
  },
  dialog('typography', 'typography', markText('Tipografia'), {
    labelFor: (c) => (c.frozen ? markText('Tipografia (congelata)') : markText('Tipografia')),
    hint: markText('Versione definitiva: salva e congela la tesi'),
  }),
  dialog('stats', 'stats', markText('Statistiche'), { hint: markText('Tempo di scrittura, produttività, grafici') }),
  dialog('review', 'review', markText('Revisione'), { hint: markText('Invio dei capitoli al relatore e approvazione') }),
  dialog('surveys', 'surveys', markText('Indagini e questionari')),
  dialog('transcripts', 'transcripts', markText('Sbobinature')),
  dialog('readAloudDialog', 'readAloud', markText('Leggi ad alta voce')),
  dialog('dictationDialog', 'dictation', markText('Dettatura')),
  dialog('quiz', 'quiz', markText('Interrogazione')),
  dialog('defense', 'defense', markText('Prova della discussione')),
  panel('toggleNotes', 'notes', markText('Appunti'), markText('Appunti da inserire nel testo al momento giusto')),
  panel('toggleSources', 'sources', markText('Bibliografia'), markText('Fonti, citazioni e stile citazionale')),
  panel('toggleResources', 'resources', markText('Risorse e link')),
  panel('toggleImages', 'images', markText('Immagini')),
  {
    ...panel(
      'toggleAssistant',
      'assistant',
      markText('Assistente di scrittura'),
      markText('Correttore, sinonimi, contrari, modi di dire, suggerimenti'),
    ),
    shortcut: { key: 'a', shift: true },
  },
  panel('toggleLinks', 'links', markText('Collegamenti interni'), markText('Rimandi in entrata e in uscita del capitolo')),
  {
    id: 'toggleFocus',
    label: markText('Modalità concentrazione'),
    shortcut: { key: 'f', shift: true },
    when: thesisOpen,
    perform: () => useWindow.getState().toggleFocus(),
  },
  {
    id: 'link',
    label: markText('Inserisci link web…'),
    labelFor: (c) => (c.hasSelection ? markText('Aggiungi link web…') : markText('Inserisci link web…')),
    hint: markText('Link esterno'),
    shortcut: { key: 'k' },
    when: editable,
    perform: openDialog('link'),
  },
  { id: 'editLink', label: markText('Modifica link…'), when: (c) => editable(c) && c.onLink, perform: openDialog('link') },
  dialog('xref', 'xref', markText('Rimando interno…'), {
    hint: markText('Rimando interno (vedi § 3.2, Fig. 2.1…)'),
    caption: markText('Rimando'),
  }),
  dialog('cite', 'cite', markText('Cita una fonte…'), {
    hint: markText('Cita una fonte della bibliografia'),
    caption: markText('Cita'),
    shortcut: { key: 'c', shift: true },
  }),
  {
    id: 'readAloud',
    label: markText('Leggi ad alta voce il capitolo'),
    labelFor: (c) => (c.hasSelection ? markText('Leggi ad alta voce la selezione') : markText('Leggi ad alta voce il capitolo')),
    shortcut: { key: 'l', shift: true },
    when: thesisOpen,
    perform: notYet,
  },
  { id: 'dictation', label: markText('Detta qui'), shortcut: { key: 'd', shift: true }, when: thesisOpen, perform: notYet },
  {
    id: 'assistant',
    label: markText('Sinonimi e suggerimenti'),
    when: thesisOpen,
    perform: () => {
      if (useWindow.getState().panel !== 'assistant') togglePanel('assistant');
    },
  },
  {
    id: 'addNote',
    label: markText('Aggiungi agli appunti'),
    when: withSelection,
    perform: (c) => {
      if (useThesis.getState().addNote(c.selectionText.trim())) notify(t('Aggiunto agli appunti'), 'ok');
    },
  },
  {
    id: 'searchWeb',
    label: markText('Cerca sul web «{text}»'),
    labelValues: (c) => ({ text: searchLabelText(c.selectionText) }),
    when: withSelection,
    perform: (c) => void openExternal(`https://duckduckgo.com/?q=${encodeURIComponent(c.selectionText.trim())}`),
  },
];
