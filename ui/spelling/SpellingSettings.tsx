// The settings tab "scrittura": the section "Correttore ortografico e grammaticale" (mode,
// LanguageTool server and Premium account, personal dictionary) and "Dizionari personalizzati".

import { useId } from 'react';
import { markText, t } from '../text/i18n';
import { updateSettings, useSettings, type Settings } from '../storage/settingsStore';
import { removePersonalWord } from './dictionaries/library';
import { CustomDictionaries } from './CustomDictionaries';
import { DEFAULT_LT_SERVER } from './languagetool';
import './spelling.css';

const MODES: ReadonlyArray<{ value: Settings['spellcheck']; label: string; hint: string[] }> = [
  {
    value: 'languagetool',
    label: markText('LanguageTool (consigliato)'),
    hint: [
      markText(
        'Gratuito, senza chiave: ortografia, grammatica, punteggiatura e stile in oltre 30 lingue, arabo compreso. Per cinese e giapponese i controlli sono pochi: lì conviene l’assistente con l’IA.',
      ),
      markText('Per il controllo i paragrafi vengono inviati al servizio LanguageTool.'),
    ],
  },
  {
    value: 'dictionaries',
    label: markText('Dizionari personalizzati'),
    hint: [
      markText(
        'Solo ortografia, con i dizionari che carichi qui sotto (Hunspell, elenchi di parole). Funziona senza connessione e in qualsiasi lingua; niente viene inviato fuori dal computer.',
      ),
    ],
  },
  {
    value: 'native',
    label: markText('Correttore del sistema'),
    hint: [markText('Solo ortografia, con i dizionari installati sul computer. Funziona senza connessione.')],
  },
  { value: 'off', label: markText('Spento'), hint: [] },
];

export function SpellingSettings() {
  const ids = useId();
  const settings = useSettings((s) => s.settings);
  const words = settings.personalWords ?? [];
  return (
    <div className="settings-spelling">
      <fieldset className="settings-box">
        <legend>{t('Correttore ortografico e grammaticale')}</legend>
        <div className="proof-modes" role="radiogroup" aria-label={t('Correttore ortografico e grammaticale')}>
          {MODES.map((mode) => (
            <label key={mode.value} className={settings.spellcheck === mode.value ? 'proof-mode is-on' : 'proof-mode'}>
              <input
                type="radio"
                name={`${ids}-mode`}
                value={mode.value}
                checked={settings.spellcheck === mode.value}
                onChange={() => void updateSettings({ spellcheck: mode.value })}
              />
              <strong>{t(mode.label)}</strong>
              {mode.hint.map((hint) => (
                <span key={hint} className="proof-mode-hint">
                  {t(hint)}
                </span>
              ))}
            </label>
          ))}
        </div>
        {settings.spellcheck === 'languagetool' && (
          <details className="settings-details">
            <summary>{t('Server LanguageTool e account Premium (facoltativo)')}</summary>
            <div className="field-grid">
              <label className="field">
                <span>{t('Indirizzo del server')}</span>
                <input
                  value={settings.ltServer}
                  placeholder={DEFAULT_LT_SERVER}
                  onChange={(e) => void updateSettings({ ltServer: e.target.value })}
                />
              </label>
              <label className="field">
                <span>{t('Nome utente Premium')}</span>
                <input value={settings.ltUser} autoComplete="off" onChange={(e) => void updateSettings({ ltUser: e.target.value })} />
              </label>
              <label className="field">
                <span>{t('Chiave API Premium')}</span>
                <input
                  type="password"
                  value={settings.ltKey}
                  autoComplete="off"
                  onChange={(e) => void updateSettings({ ltKey: e.target.value })}
                />
              </label>
            </div>
          </details>
        )}
      </fieldset>
      <fieldset className="settings-box">
        <legend>{t('Dizionario personale')}</legend>
        {words.length === 0 ? (
          <p className="settings-hint">{t('Ancora nessuna parola.')}</p>
        ) : (
          <div className="chips">
            {words.map((word) => (
              <button type="button" key={word} className="chip dict-chip" title={t('Togli')} onClick={() => void removePersonalWord(word)}>
                {word} ×
              </button>
            ))}
          </div>
        )}
        <p className="settings-hint">
          {t(
            'Parole che il correttore non segnala più (nomi propri, termini tecnici). Si aggiungono dal riquadro che si apre cliccando su una parola sottolineata.',
          )}
        </p>
      </fieldset>
      <CustomDictionaries />
    </div>
  );
}
