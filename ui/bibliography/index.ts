// Bibliography: importers, look-ups and the components the main window mounts.
export * from './imported';
export * from './bibtex';
export * from './csljson';
export * from './latex';
export * from './identifiers';
export * from './lookup';
export * from './importfile';
export * from './sourceform';
export { BibliographyPanel, type BibliographyPanelProps } from './BibliographyPanel';
export { BibliographySettings, sampleBook, type BibliographySettingsProps, type BibliographySettingsValues } from './BibliographySettings';
export { CiteDialog, type CiteDialogProps } from './CiteDialog';
export { SourceDialog, type NoticeKind, type SourceDialogProps } from './SourceDialog';
export { RunsText } from './RunsText';
