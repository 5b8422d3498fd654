// Build settings from app.config.json, shared with the host.
declare const __VELMAR_CONFIG__: {
  identifier: string;
  productName: string;
  version: string;
  uiEntry: string;
  contentSecurityPolicy: string;
};
declare module '*.css';
