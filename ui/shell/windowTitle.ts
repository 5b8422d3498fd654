import { t } from '../text/i18n';

/** "• " when unsaved, the thesis title, " — Velmar"; just "Velmar" without a thesis. */
export function windowTitle(title: string | null, dirty: boolean, open: boolean): string {
  if (!open) return 'Velmar';
  const name = title?.trim() ? title.trim() : t('Tesi senza titolo');
  return `${dirty ? '• ' : ''}${name} — Velmar`;
}
