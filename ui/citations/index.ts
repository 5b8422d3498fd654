// Citation styles and note numbering: pure functions over the thesis and its sources.
export * from './types';
export * from './labels';
export * from './rules';
export * from './runs';
export * from './notes';
export * from './entries';
export * from './names';
export * from './notesindex';
export * from './display';
