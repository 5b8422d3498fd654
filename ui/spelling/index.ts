// Spelling and grammar checking: the editor extension, the checks and the components the
// main window mounts.
export { Proofread, proofreadExtensions, editorLanguage, proofreadKey, PROOF_DELAYS, type ProofreadOptions } from './proofread';
export { languageToolCheck, languageToolCode, LanguageToolError, DEFAULT_LT_SERVER, LT_PACING_MS } from './languagetool';
export { dictionaryCheck, resolveProofMode, proofCache, FALLBACK_NOTE, type ProofMode } from './checker';
export { useProofStore, ignoreProblem, closeProofPopover, type ProofState, type ProofPopover as ProofPopoverState } from './proofstore';
export { textViewOf, textBlocks, mapRange, type TextView, type TextBlock } from './textview';
export { proofStatus, STATUS_TEXTS } from './status';
export { ProofPopover, openAssistantPanel, type ProofPopoverProps } from './ProofPopover';
export { ProofStatus, ProofBadge, AssistantButton, AssistantStatusPanel, useEditorLanguage, type ProofStatusProps, type ProofBadgeProps, type AssistantButtonProps } from './ProofStatus';
export { SpellingSettings } from './SpellingSettings';
export { CustomDictionaries } from './CustomDictionaries';
