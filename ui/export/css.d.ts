// Stylesheets imported for their effect; the bundler serves them.
declare module '*.css';
