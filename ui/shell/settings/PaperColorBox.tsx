import { useState } from 'react';
import { describeTemperature, paperColor, paperPalette, paperPresets, parseHex } from '../../export/paper';
import { useThesis } from '../../state/thesisStore';
import type { Layout } from '../../model/types';
import { readRecentPaperColors, rememberPaperColor } from '../../storage/theme';
import { fontStack } from '../fontChoices';
import { t } from '../../text/i18n';
import { Switch } from './fields';

const neutralKelvin = 6500;

/** The element the toolbar's "Colore del foglio" button scrolls to. */
export const paperColorSectionId = 'colore-foglio';

/** "Colore del foglio": white, a colour temperature, or a free colour, and whether exports use it. */
export function PaperColorBox() {
  const layout = useThesis((s) => s.project!.layout);
  const font = useThesis((s) => s.project!.meta.font);
  const update = useThesis((s) => s.updateLayout);
  const [recent, setRecent] = useState(readRecentPaperColors);
  const [hex, setHex] = useState(layout.paperColor);
  const palette = paperPalette(paperColor(layout));
  const chooseColor = (color: string) => {
    if (!parseHex(color)) return;
    update({ paperMode: 'color', paperColor: color });
    setHex(color);
    setRecent(rememberPaperColor(color));
  };
  const mode = (value: Layout['paperMode'], label: string) => (
    <label key={value}>
      <input type="radio" name="paper-mode" checked={layout.paperMode === value} onChange={() => update({ paperMode: value })} /> {t(label)}
    </label>
  );
  return (
    <section className="settings-box" id={paperColorSectionId}>
      <h3>{t('Colore del foglio')}</h3>
      <div className="choices paper-modes">
        {mode('white', 'Bianco')}
        {mode('temperature', 'Temperatura')}
        {mode('color', 'Colore libero')}
      </div>
      {layout.paperMode === 'temperature' && (
        <div className="paper-temperature">
          <input
            type="range"
            min={2700}
            max={10000}
            step={100}
            value={layout.paperTemperature}
            aria-label={t('Temperatura')}
            onChange={(e) => update({ paperTemperature: e.target.valueAsNumber })}
            onDoubleClick={() => update({ paperTemperature: neutralKelvin })}
          />
          <div className="paper-scale">
            <span>{t('Calda · 2700 K')}</span>
            <span>{t('Neutra · 6500 K')}</span>
            <span>{t('Fredda · 10000 K')}</span>
          </div>
          <p className="hint">
            {layout.paperTemperature} K · {t(describeTemperature(layout.paperTemperature))} {t('(doppio clic per tornare a neutra)')}
          </p>
        </div>
      )}
      {layout.paperMode === 'color' && (
        <div className="paper-colors">
          <input
            type="color"
            value={parseHex(layout.paperColor) ? layout.paperColor : '#ffffff'}
            aria-label={t('Colore libero')}
            onChange={(e) => chooseColor(e.target.value.toUpperCase())}
          />
          <input
            className="paper-hex"
            value={hex}
            aria-label="Hex"
            onChange={(e) => setHex(e.target.value)}
            onBlur={() => chooseColor(hex.trim().toUpperCase())}
            onKeyDown={(e) => e.key === 'Enter' && chooseColor(hex.trim().toUpperCase())}
          />
          <div className="swatches">
            {[...paperPresets.map((p) => ({ label: t(p.name), color: p.color })), ...recent.map((color) => ({ label: color, color }))].map(
              (swatch, i) => (
                <button
                  key={`${swatch.color}-${i}`}
                  type="button"
                  className="swatch"
                  title={swatch.label}
                  aria-label={swatch.label}
                  style={{ background: swatch.color }}
                  onClick={() => chooseColor(swatch.color)}
                />
              ),
            )}
          </div>
          {palette.dark && <p className="hint">{t('Foglio scuro: il testo diventa chiaro per restare leggibile.')}</p>}
        </div>
      )}
      <Switch
        label={t(
          'Usa questo colore anche nell’esportazione (PDF, Word, sito web). Se non è attivo il colore vale solo per lo schermo e la tesi esce su carta bianca.',
        )}
        checked={layout.paperInExport}
        onChange={(v) => update({ paperInExport: v })}
      />
      {layout.paperInExport && layout.paperMode !== 'white' && (
        <p className="hint">
          {t(
            'In Word il colore della pagina si vede sullo schermo; per stamparlo attiva «Stampa colori e immagini di sfondo» nelle opzioni di stampa di Word.',
          )}
        </p>
      )}
      <div className="paper-preview" style={{ background: palette.background, color: palette.text, fontFamily: fontStack(font) }}>
        <strong>{t('Capitolo 1')}</strong>
        {Array.from({ length: 9 }, (_, i) => (
          <span key={i} className="paper-line" style={{ background: palette.line, width: i === 8 ? '55%' : '100%' }} />
        ))}
        <span className="paper-number" style={{ color: palette.muted }}>
          12
        </span>
      </div>
    </section>
  );
}
