// Interface text lookup for the editor: the shared one.
export { t } from '../shell/i18n';
