// Names and titles of the dialogs and drawer panels the shell can open.

export const dialogTitles: Record<string, string> = {
  settings: 'Impostazioni della tesi',
  appSettings: 'Impostazioni dell’app',
  translationHelp: 'Traduzione automatica: come farla funzionare',
  export: 'Esporta (prova)',
  print: 'Stampa e PDF',
  typography: 'Tipografia',
  unfreeze: 'Scongela la tesi',
  review: 'Revisione',
  cite: 'Cita una fonte',
  source: 'Fonte',
  link: 'Link',
  xref: 'Rimando interno',
  video: 'Inserisci video',
  imageImport: 'Aggiungi un’immagine',
  imageEdit: 'Dati dell’immagine',
  pdfImport: 'Importa pagine da un PDF',
  stats: 'Statistiche',
  quiz: 'Interrogazione',
  defense: 'Prova della discussione',
  surveys: 'Indagini e questionari',
  transcripts: 'Sbobinature',
  import: 'Importa da Word, PDF o Markdown',
  readAloud: 'Leggi ad alta voce',
  dictation: 'Dettatura',
};

export const panelTitles: Record<string, string> = {
  notes: 'Appunti',
  sources: 'Bibliografia',
  resources: 'Risorse e link',
  images: 'Immagini',
  assistant: 'Assistente di scrittura',
  links: 'Collegamenti interni',
};
