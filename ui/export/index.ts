// The typeset thesis: export view and context, document HTML, print stylesheets, QR codes,
// paper and fonts, file names and PDF/A conversion. The preview components live in preview/.
export * from './labels';
export * from './paper';
export * from './fonts';
export * from './filename';
export * from './qr';
export * from './exportview';
export * from './context';
export * from './html';
export * from './styles';
export * from './pdfa';
export { srgbProfile } from './icc';
