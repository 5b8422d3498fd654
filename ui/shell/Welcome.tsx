import { FilePlus2, FolderOpen, Import, Settings } from 'lucide-react';
import { useEffect, useState } from 'react';
import { newThesis } from '../model/thesis';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { recentList, type RecentEntry } from '../storage/recent';
import { openThesis, resumeOffer, resumePlainAutosave, resumeProtectedAutosave, type ResumeOffer } from '../storage/thesisFiles';
import { appVersion } from '../text/appInfo';
import { fontChoices } from './fontChoices';
import { setImportFont } from '../import/importfont';
import { t } from '../text/i18n';
import { documentLanguageCodes, interfaceLanguages, nativeLanguageName } from '../text/languages';
import { useInterfaceLanguage } from './languageStore';

export const thesisTypes = [
  'Tesi di laurea triennale',
  'Tesi di laurea magistrale',
  'Tesi di laurea magistrale a ciclo unico',
  'Tesi di dottorato',
  'Tesi di master',
  'Elaborato finale',
] as const;

function NewThesisForm({ font, onFont }: { font: string; onFont: (id: string) => void }) {
  const interfaceLanguage = useInterfaceLanguage((s) => s.language);
  const [title, setTitle] = useState('');
  const [author, setAuthor] = useState('');
  const [type, setType] = useState<string>('Tesi di laurea magistrale');
  const [language, setLanguage] = useState(documentLanguageCodes.includes(interfaceLanguage) ? interfaceLanguage : 'it');
  const chosen = fontChoices.find((f) => f.id === font) ?? fontChoices[0];

  const start = () => {
    const thesis = newThesis({
      title: title.trim(),
      author: author.trim(),
      thesisType: t(type),
      font,
      languages: { primary: language, secondary: [] },
    });
    useThesis.getState().load(thesis, null);
  };

  return (
    <section className="welcome-card welcome-new" aria-labelledby="welcome-new-title">
      <h2 id="welcome-new-title">
        <FilePlus2 size={20} aria-hidden="true" /> {t('Nuova tesi')}
      </h2>
      <label>
        {t('Titolo')}
        <input autoFocus value={title} placeholder={t('Puoi cambiarlo quando vuoi')} onChange={(e) => setTitle(e.target.value)} />
      </label>
      <label>
        {t('Il tuo nome')}
        <input value={author} onChange={(e) => setAuthor(e.target.value)} />
      </label>
      <div className="field-row">
        <label>
          {t('Tipo')}
          <select value={type} onChange={(e) => setType(e.target.value)}>
            {thesisTypes.map((name) => (
              <option key={name} value={name}>
                {t(name)}
              </option>
            ))}
          </select>
        </label>
        <label>
          {t('Lingua della tesi')}
          <select value={language} onChange={(e) => setLanguage(e.target.value)}>
            {documentLanguageCodes.map((code) => (
              <option key={code} value={code}>
                {nativeLanguageName(code)}
              </option>
            ))}
          </select>
        </label>
      </div>
      <fieldset className="font-cards">
        <legend>{t('Font della tesi')}</legend>
        {fontChoices.map((choice) => (
          <button
            type="button"
            key={choice.id}
            className={`font-card${choice.id === font ? ' is-selected' : ''}`}
            aria-pressed={choice.id === font}
            style={{ fontFamily: choice.stack }}
            onClick={() => onFont(choice.id)}
          >
            <span className="font-card-sample">Aa</span>
            <span className="font-card-name">{choice.label}</span>
            {choice.stored && <span className="font-card-badge">{t('incluso')}</span>}
          </button>
        ))}
      </fieldset>
      <p className="hint">
        {t('Tutto il testo che scrivi o incolli verrà convertito in questo font. Molti atenei chiedono Times New Roman 12 pt.')}
      </p>
      <p className="font-preview" style={{ fontFamily: chosen.stack }}>
        {t('La tesi prende forma un capitolo alla volta.')}
      </p>
      <button type="button" className="primary" onClick={start}>
        {t('Inizia a scrivere')}
      </button>
    </section>
  );
}

function ResumeOffers() {
  const [offer, setOffer] = useState<ResumeOffer | null>(null);
  const [recent, setRecent] = useState<RecentEntry[]>([]);
  useEffect(() => {
    let live = true;
    void resumeOffer()
      .then((found) => live && setOffer(found))
      .catch(() => {});
    void recentList()
      .then((list) => live && setRecent(list))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);
  if (!offer && recent.length === 0) return null;
  return (
    <section className="welcome-card welcome-resume">
      {offer && (
        <button
          type="button"
          className="resume"
          onClick={() => (offer.kind === 'plain' ? resumePlainAutosave(offer) : void resumeProtectedAutosave())}
        >
          <strong>{offer.label}</strong>
          <span>{offer.detail}</span>
          {offer.path && <span className="resume-path">{offer.path}</span>}
        </button>
      )}
      {recent.length > 0 && (
        <>
          <h2>{t('Aperte di recente')}</h2>
          <ul className="recent-list">
            {recent.map((entry) => (
              <li key={entry.path}>
                <button type="button" onClick={() => void openThesis(entry.path)} title={entry.path}>
                  <strong>{entry.title || t('Tesi senza titolo')}</strong>
                  <span>{entry.path}</span>
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}

/** Shown while no thesis is open. */
export function Welcome() {
  const [font, setFont] = useState('times');
  const language = useInterfaceLanguage((s) => s.language);
  const setLanguage = useInterfaceLanguage((s) => s.setLanguage);
  const openDialog = useWindow((s) => s.openDialog);
  return (
    <main className="welcome">
      <header className="welcome-head">
        <img src="/favicon.svg" alt="" width={40} height={40} />
        <div>
          <h1>
            Velmar <span className="version">{appVersion}</span>
          </h1>
          <p>{t('Il tuo percorso, la tua tesi.')}</p>
        </div>
        <div className="welcome-head-tools">
          <button type="button" onClick={() => openDialog('appSettings')}>
            <Settings size={16} aria-hidden="true" /> {t('Impostazioni')}
          </button>
          <select aria-label={t('Lingua dell’interfaccia')} value={language} onChange={(e) => setLanguage(e.target.value)}>
            {interfaceLanguages.map((l) => (
              <option key={l.id} value={l.id}>
                {l.ownName}
              </option>
            ))}
          </select>
        </div>
      </header>
      <div className="welcome-grid">
        <NewThesisForm font={font} onFont={setFont} />
        <div className="welcome-side">
          <button type="button" className="welcome-card welcome-action" onClick={() => void openThesis()}>
            <FolderOpen size={22} aria-hidden="true" />
            <strong>{t('Apri una tesi')}</strong>
            <span>{t('File .velmar salvato in precedenza')}</span>
          </button>
          <button
            type="button"
            className="welcome-card welcome-action"
            onClick={() => {
              setImportFont(font);
              openDialog('import');
            }}
          >
            <Import size={22} aria-hidden="true" />
            <strong>{t('Importa da Word, PDF o Markdown')}</strong>
            <span>{t('I titoli diventano capitoli, il testo prende il font scelto')}</span>
          </button>
          <ResumeOffers />
        </div>
      </div>
    </main>
  );
}
