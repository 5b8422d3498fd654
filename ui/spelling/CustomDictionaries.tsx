// The section "Dizionari personalizzati": the user's dictionaries and thesauri, loading from
// files and links, and the catalogue of free dictionaries for the chosen language.

import { useEffect, useId, useState } from 'react';
import { useThesis } from '../state/thesisStore';
import { errorText, t } from '../text/i18n';
import { documentLanguageCodes } from '../text/languages';
import { openExternal, pickBinaryFiles, readBinaryPath, type PickedBinary } from '../storage/fileops';
import { useSettings } from '../storage/settingsStore';
import type { NamedBytes } from './dictionaries/archive';
import {
  CATALOGUE,
  HUNSPELL_REPOSITORY,
  LIBREOFFICE_REPOSITORY,
  catalogueFor,
  catalogueRecordName,
  isCatalogueEntryAdded,
  type CatalogueEntry,
} from './dictionaries/catalogue';
import type { ContentKind } from './dictionaries/importer';
import {
  dictionaryRecords,
  importDictionaryFiles,
  importDictionaryFromUrl,
  removeDictionary,
  setDictionaryEnabled,
} from './dictionaries/library';
import type { DictionaryRecord } from './dictionaries/records';
import { probeSystemDictionary, useSystemDictionaries } from './dictionaries/system';
import { languageName } from './languagename';

export const DICTIONARY_FILTERS = [
  { name: 'Dizionari', extensions: ['dic', 'aff', 'dat', 'oxt', 'xpi', 'zip', 'txt', 'lst', 'csv', 'tsv', 'json'] },
];

const CONTENT_KINDS: ReadonlyArray<{ value: ContentKind; label: string }> = [
  { value: 'auto', label: 'Riconosci dal formato' },
  { value: 'spelling', label: 'Ortografia (parole corrette)' },
  { value: 'thesaurus', label: 'Sinonimi e contrari' },
  { value: 'antonyms', label: 'Solo contrari' },
];

const HELP_LINKS: ReadonlyArray<readonly [string, string]> = [
  ['Estensioni di LibreOffice', 'https://extensions.libreoffice.org/'],
  ['Dizionari di LibreOffice', LIBREOFFICE_REPOSITORY],
  ['Dizionari Hunspell', HUNSPELL_REPOSITORY],
  ['Strumenti linguistici di Firefox', 'https://addons.mozilla.org/firefox/language-tools/'],
];

function describeRecord(record: DictionaryRecord): string {
  return record.kind === 'spelling'
    ? t('{name} ({n} parola)|{name} ({n} parole)', { name: record.name, n: record.count })
    : t('{name} ({n} voce)|{name} ({n} voci)', { name: record.name, n: record.count });
}

/**
 * The chosen files, plus the companion of a `.dic` or `.aff` read from the same folder when it
 * was not chosen and exists.
 */
export async function withCompanions(
  picked: readonly PickedBinary[],
  read: (path: string) => Promise<Uint8Array> = readBinaryPath,
): Promise<NamedBytes[]> {
  const files: NamedBytes[] = picked.map(({ name, bytes }) => ({ name, bytes }));
  const chosen = new Set(picked.map((f) => f.name.toLowerCase()));
  for (const file of picked) {
    const m = /\.(dic|aff)$/i.exec(file.name);
    if (!m || file.path === null) continue;
    const other = m[1].toLowerCase() === 'dic' ? 'aff' : 'dic';
    const name = file.name.replace(/\.(dic|aff)$/i, `.${other}`);
    if (chosen.has(name.toLowerCase())) continue;
    try {
      files.push({ name, bytes: await read(file.path.replace(/\.(dic|aff)$/i, `.${other}`)) });
      chosen.add(name.toLowerCase());
    } catch {
      // No companion beside it: the file may still be a word list.
    }
  }
  return files;
}

function useThesisLanguages(): string[] {
  const primary = useThesis((s) => s.project?.meta.languages.primary);
  const secondary = useThesis((s) => s.project?.meta.languages.secondary);
  return primary ? [primary, ...(secondary ?? []).filter((l) => l !== primary)] : [];
}

export function CustomDictionaries() {
  const ids = useId();
  const customDicts = useSettings((s) => s.settings.customDicts);
  const records = dictionaryRecords({ customDicts });
  const thesisLanguages = useThesisLanguages();
  const [language, setLanguage] = useState(thesisLanguages[0] ?? 'it');
  const [kind, setKind] = useState<ContentKind>('auto');
  const [address, setAddress] = useState('');
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<{ ok: boolean; text: string } | null>(null);
  const systemDictionary = useSystemDictionaries((s) => s.found[language]);
  useEffect(() => {
    void probeSystemDictionary(language);
  }, [language]);

  const otherLanguages = [...new Set([...documentLanguageCodes, ...CATALOGUE.map((e) => e.lang)])]
    .filter((code) => !thesisLanguages.includes(code))
    .sort((a, b) => languageName(a).localeCompare(languageName(b)));

  const run = async (work: () => Promise<DictionaryRecord[] | null>) => {
    setBusy(true);
    setOutcome(null);
    try {
      const created = await work();
      if (created) setOutcome({ ok: true, text: t('Aggiunto: {names}', { names: created.map(describeRecord).join(', ') }) });
    } catch (error) {
      setOutcome({ ok: false, text: errorText(error) });
    } finally {
      setBusy(false);
    }
  };

  const fromFiles = () =>
    run(async () => {
      const picked = await pickBinaryFiles(DICTIONARY_FILTERS);
      if (picked.length === 0) return null;
      return importDictionaryFiles(await withCompanions(picked), { language, kind });
    });
  const fromAddress = () => {
    if (busy || address.trim() === '') return;
    void run(() => importDictionaryFromUrl(address, { language, kind }));
  };
  const fromCatalogue = (entry: CatalogueEntry) =>
    run(() =>
      importDictionaryFromUrl(entry.url, {
        language: entry.lang,
        kind: entry.kind,
        name: catalogueRecordName(entry, languageName(entry.lang)),
      }),
    );

  const offered = catalogueFor(language);

  return (
    <fieldset className="settings-box custom-dictionaries">
      <legend>{t('Dizionari personalizzati')}</legend>
      <p className="settings-hint">
        {t(
          'Carica dizionari di ortografia e di sinonimi e contrari in qualsiasi lingua, da un file o da un link web. Le parole dei dizionari di ortografia non vengono più segnalate da LanguageTool e permettono il controllo anche senza connessione; i sinonimi e i contrari compaiono nel pannello Assistente.',
        )}
      </p>

      {records.length > 0 && (
        <ul className="dictionary-list">
          {records.map((record) => (
            <li key={record.id} className="dictionary-row">
              <label className="switch" title={t(record.enabled ? 'Attivo' : 'Spento')}>
                <input
                  type="checkbox"
                  checked={record.enabled}
                  aria-label={record.name}
                  onChange={(e) => void setDictionaryEnabled(record.id, e.target.checked)}
                />
              </label>
              <div className="dictionary-info">
                <strong>{record.name}</strong>
                <span>
                  {languageName(record.lang)} · {t(record.kind === 'spelling' ? 'Ortografia' : 'Sinonimi e contrari')} ·{' '}
                  {record.kind === 'spelling'
                    ? t('{n} parola|{n} parole', { n: record.count })
                    : t('{n} voce|{n} voci', { n: record.count })}
                </span>
                <span className="dictionary-source">{record.source}</span>
              </div>
              <button type="button" onClick={() => void removeDictionary(record.id)}>
                {t('Elimina')}
              </button>
            </li>
          ))}
        </ul>
      )}

      <div className="field-grid">
        <label className="field">
          <span>{t('Lingua del dizionario')}</span>
          <select id={`${ids}-lang`} value={language} onChange={(e) => setLanguage(e.target.value)}>
            {thesisLanguages.length > 0 && (
              <optgroup label={t('Lingue della tesi')}>
                {thesisLanguages.map((code) => (
                  <option key={code} value={code}>
                    {languageName(code)}
                  </option>
                ))}
              </optgroup>
            )}
            <optgroup label={t('Tutte le lingue')}>
              {otherLanguages.map((code) => (
                <option key={code} value={code}>
                  {languageName(code)}
                </option>
              ))}
            </optgroup>
          </select>
        </label>
        <label className="field">
          <span>{t('Contenuto')}</span>
          <select value={kind} onChange={(e) => setKind(e.target.value as ContentKind)}>
            {CONTENT_KINDS.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {t(choice.label)}
              </option>
            ))}
          </select>
        </label>
      </div>

      <div className="dictionary-load">
        <button type="button" disabled={busy} onClick={() => void fromFiles()}>
          {t('Carica da file…')}
        </button>
        <input
          type="url"
          value={address}
          placeholder="https://"
          aria-label={t('Scarica')}
          onChange={(e) => setAddress(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              fromAddress();
            }
          }}
        />
        <button type="button" disabled={busy || address.trim() === ''} onClick={fromAddress}>
          {t('Scarica')}
        </button>
      </div>
      {outcome && (
        <p className={outcome.ok ? 'dictionary-outcome is-ok' : 'dictionary-outcome is-error'} role={outcome.ok ? 'status' : 'alert'}>
          {outcome.text}
        </p>
      )}

      {typeof systemDictionary === 'string' && (
        <p className="dictionary-system settings-hint" role="note">
          {t('Già installato sul computer, senza scaricare nulla: {name}. Il correttore lo usa quando manca un tuo dizionario Hunspell.', {
            name: systemDictionary,
          })}
        </p>
      )}
      {offered.length > 0 && (
        <div className="dictionary-catalogue">
          <h4>{t('Dizionari liberi pronti per {lang}', { lang: languageName(language) })}</h4>
          <ul>
            {offered.map((entry) => (
              <li key={entry.url}>
                <span>{entry.label}</span>
                <button type="button" className="link" onClick={() => void openExternal(entry.info)}>
                  {t('Fonte e licenza')}
                </button>
                {isCatalogueEntryAdded(entry, records) ? (
                  <span className="dictionary-added">{t('già aggiunto')}</span>
                ) : (
                  <button type="button" disabled={busy} onClick={() => void fromCatalogue(entry)}>
                    {t('Aggiungi')}
                  </button>
                )}
              </li>
            ))}
          </ul>
        </div>
      )}

      <details className="settings-details">
        <summary>{t('Formati accettati e dove trovare altri dizionari')}</summary>
        <ul>
          <li>{t('Hunspell: i file .dic e .aff con lo stesso nome, anche dentro un’estensione .oxt o .xpi o un archivio .zip.')}</li>
          <li>{t('Elenchi di parole: .txt, .lst, .csv, .tsv o .json, una parola per riga.')}</li>
          <li>{t('Sinonimi e contrari: thesaurus MyThes (.dat), tabelle .txt, .csv, .tsv o .json.')}</li>
        </ul>
        <ul>
          {HELP_LINKS.map(([label, url]) => (
            <li key={url}>
              <button type="button" className="link" onClick={() => void openExternal(url)}>
                {t(label)}
              </button>
            </li>
          ))}
        </ul>
        <p className="settings-hint">
          {t(
            'Da una pagina di GitHub basta incollare il link del file: Velmar scarica la versione grezza. I dizionari restano sul tuo computer, nella cartella dei dati dell’app, e valgono per tutte le tesi.',
          )}
        </p>
      </details>
    </fieldset>
  );
}
