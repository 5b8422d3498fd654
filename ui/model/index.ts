// Pure model functions and types. The stores that hold a thesis live in ui/state.
export * from './types';
export * from './ids';
export * from './labels';
export * from './defaults';
export * from './content';
export * from './outline';
export * from './runningheads';
export * from './renumber';
export * from './thesis';
export * from './sources';
export * from './stats';
export * from './languages';
export * from './notesindex';
