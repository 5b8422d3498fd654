import { Monitor, Moon, Sun } from 'lucide-react';
import { useState } from 'react';
import { applyTheme, nextTheme, readTheme, themeLabels, type Theme } from '../storage/theme';
import { t } from '../text/i18n';

const icons = { system: Monitor, light: Sun, dark: Moon } as const;

export function ThemeButton() {
  const [theme, setTheme] = useState<Theme>(readTheme);
  const Icon = icons[theme];
  const cycle = () => {
    const next = nextTheme(theme);
    applyTheme(next);
    setTheme(next);
  };
  return (
    <button type="button" className="side-item" onClick={cycle} title={t(themeLabels[theme])}>
      <Icon size={16} />
      <span className="side-item-text">
        <span className="side-item-label">{t(themeLabels[theme])}</span>
      </span>
    </button>
  );
}
