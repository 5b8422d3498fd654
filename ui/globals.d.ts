// Build settings from app.config.json, shared with the host.
declare const __VELMAR_CONFIG__: {
  identifier: string;
  productName: string;
  version: string;
  uiEntry: string;
  contentSecurityPolicy: string;
  /** Files below this https address are downloaded by the host (model_fetch); ends in "/". */
  modelHubBaseUrl: string;
};
declare module '*.css';
