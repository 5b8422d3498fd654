export const appName = __VELMAR_CONFIG__.productName;
export const appVersion = __VELMAR_CONFIG__.version;
