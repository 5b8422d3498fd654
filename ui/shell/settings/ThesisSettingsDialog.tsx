import { lazy, Suspense, useRef, type ComponentType } from 'react';
import { wordsPerPage } from '../../model/content';
import { useThesis } from '../../state/thesisStore';
import { useWindow } from '../../state/windowStore';
import type { Layout, Meta } from '../../model/types';
import { openProtection } from '../../storage/lockStore';
import { ComingSoonPanel } from '../comingSoon';
import { Dialog } from '../../storage/Dialog';
import { fontChoices, fontStack } from '../fontChoices';
import { paperColor, paperPalette } from '../../export/paper';
import { fillRunningHead } from '../../model/runningheads';
import { t } from '../../text/i18n';
import { thesisTypes } from '../Welcome';
import { NumberField, SelectField, Switch, TextField, Hint } from './fields';
import { PaperColorBox } from './PaperColorBox';
import { AppTab } from './AppSettings';
import { appendToken, decimalComma, fontSizes, lineHeights, paperChoices, placeholderButtons, thesisTypeChoices } from './options';

export const settingsTabs = [
  { id: 'tesi', label: 'Dati e frontespizio' },
  { id: 'pagina', label: 'Font e pagina' },
  { id: 'intestazioni', label: 'Intestazioni' },
  { id: 'bibliografia', label: 'Bibliografia' },
  { id: 'dedica', label: 'Dedica e ringraziamenti' },
  { id: 'obiettivi', label: 'Obiettivi' },
  { id: 'lingue', label: 'Lingue' },
  { id: 'scrittura', label: 'Correttore e assistente' },
  { id: 'voce', label: 'Voce' },
  { id: 'app', label: 'App' },
] as const;

// The bibliography tab lives with the citation features, which load on first use.
const BibliographySettingsTab = lazy(() => import('../features').then((m) => ({ default: m.BibliographySettingsTab })));

/** Content of tabs that belong to other features; they register here as they arrive. */
export const extraSettingsTabs: Record<string, ComponentType> = {};

function useMeta(): [Meta, (patch: Partial<Meta>) => void] {
  return [useThesis((s) => s.project!.meta), useThesis((s) => s.updateMeta)];
}

function useLayout(): [Layout, (patch: Partial<Layout>) => void] {
  return [useThesis((s) => s.project!.layout), useThesis((s) => s.updateLayout)];
}

function ThesisTab() {
  const [meta, update] = useMeta();
  const protectedThesis = useThesis((s) => s.crypto !== null);
  const text = (key: keyof Meta, label: string, placeholder?: string) => (
    <TextField
      label={t(label)}
      value={String(meta[key] ?? '')}
      placeholder={placeholder && t(placeholder)}
      onChange={(v) => update({ [key]: v })}
    />
  );
  return (
    <>
      <div className="field-grid">
        {text('title', 'Titolo della tesi')}
        {text('subtitle', 'Sottotitolo')}
        {text('author', 'Candidato/a')}
        {text('studentId', 'Matricola')}
        {text('university', 'Università', 'Università degli Studi di…')}
        {text('department', 'Dipartimento / Facoltà')}
        {text('degree', 'Corso di laurea')}
        <SelectField
          label={t('Tipo di tesi')}
          value={meta.thesisType}
          options={thesisTypeChoices(
            thesisTypes.map((type) => t(type)),
            meta.thesisType,
          ).map((type) => ({ value: type, label: type }))}
          onChange={(v) => update({ thesisType: v })}
        />
        {text('supervisor', 'Relatore/Relatrice', 'Prof. …')}
        {text('coSupervisor', 'Correlatore/Correlatrice')}
        {text('academicYear', 'Anno accademico', '2025/26')}
      </div>
      <section className="settings-box">
        <h3>{t('Protezione della tesi')}</h3>
        {protectedThesis ? (
          <>
            <p>{t('Questa tesi è cifrata con una password. Il file .velmar e la copia automatica non sono leggibili senza di essa.')}</p>
            <div className="button-row">
              <button type="button" onClick={() => openProtection('change')}>
                {t('Cambia password')}
              </button>
              <button type="button" onClick={() => openProtection('recovery')}>
                {t('Nuovo codice di recupero')}
              </button>
              <button type="button" onClick={() => openProtection('remove')}>
                {t('Togli la password')}
              </button>
            </div>
          </>
        ) : (
          <>
            <p>
              {t(
                'Cifra la tesi e tutto il suo contenuto (testo, immagini, allegati) con una password scelta da te. Utile se condividi il computer o porti la tesi su una chiavetta.',
              )}
            </p>
            <button type="button" onClick={() => openProtection('enable')}>
              {t('Proteggi con una password')}
            </button>
          </>
        )}
      </section>
    </>
  );
}

function PageTab() {
  const [meta, updateMeta] = useMeta();
  const [layout, updateLayout] = useLayout();
  const current = fontChoices.find((f) => f.id === meta.font) ?? fontChoices[0];
  const margin = (key: 'marginTop' | 'marginBottom' | 'marginInner' | 'marginOuter', label: string) => (
    <NumberField label={t(label)} value={layout[key]} min={1} max={6} step={0.1} onChange={(v) => updateLayout({ [key]: v })} />
  );
  return (
    <>
      <fieldset className="font-cards">
        <legend>{t('Font della tesi')}</legend>
        {fontChoices.map((choice) => (
          <button
            type="button"
            key={choice.id}
            className={`font-card${choice.id === current.id ? ' is-selected' : ''}`}
            aria-pressed={choice.id === current.id}
            style={{ fontFamily: choice.stack }}
            onClick={() => updateMeta({ font: choice.id })}
          >
            <span className="font-card-sample">Aa</span>
            <span className="font-card-name">{choice.label}</span>
            {choice.stored && <span className="font-card-badge">{t('incluso')}</span>}
          </button>
        ))}
      </fieldset>
      <Hint>{t('Tutto il testo, anche quello incollato da altre fonti, viene mostrato ed esportato con questo font.')}</Hint>
      {!current.stored && (
        <Hint>
          {t(
            '{font} è un font di sistema: su computer dove non è installato viene sostituito da uno simile. I font con l’etichetta «incluso» funzionano ovunque.',
            { font: current.label },
          )}
        </Hint>
      )}
      <div className="field-grid">
        <SelectField
          label={t('Corpo del testo (pt)')}
          value={meta.fontSize}
          options={fontSizes.map((v) => ({ value: v, label: decimalComma(v, ' pt') }))}
          onChange={(v) => updateMeta({ fontSize: v })}
        />
        <SelectField
          label={t('Interlinea')}
          value={meta.lineHeight}
          options={lineHeights.map((v) => ({ value: v, label: decimalComma(v) }))}
          onChange={(v) => updateMeta({ lineHeight: v })}
        />
        <SelectField
          label={t('Formato carta')}
          value={layout.paper}
          options={paperChoices.map((c) => ({ value: c.value, label: t(c.label) }))}
          onChange={(v) => updateLayout({ paper: v })}
        />
        {margin('marginTop', 'Margine superiore (cm)')}
        {margin('marginBottom', 'Margine inferiore (cm)')}
        {margin('marginInner', 'Margine interno / rilegatura (cm)')}
        {margin('marginOuter', 'Margine esterno (cm)')}
      </div>
      <PaperColorBox />
      <Hint>
        {t(
          'Con queste impostazioni una pagina contiene circa {n} parole: il conteggio delle pagine nella barra laterale è una stima basata su questo valore.',
          { n: wordsPerPage(meta.fontSize, meta.lineHeight) },
        )}
      </Hint>
    </>
  );
}

type HeadKey = 'headerLeft' | 'headerCenter' | 'headerRight' | 'footerLeft' | 'footerCenter' | 'footerRight';

function HeadsTab() {
  const [layout, update] = useLayout();
  const lastField = useRef<HeadKey>('headerLeft');
  const field = (key: HeadKey, label: string) => (
    <label className="field">
      <span>{t(label)}</span>
      <input
        value={layout[key]}
        placeholder={t('vuoto')}
        onFocus={() => (lastField.current = key)}
        onChange={(e) => update({ [key]: e.target.value })}
      />
    </label>
  );
  return (
    <>
      <Hint>{t('Scegli cosa mostrare in alto e in basso in ogni pagina. Fai clic su un campo e poi su un segnaposto per inserirlo.')}</Hint>
      <div className="button-row">
        {placeholderButtons.map((b) => (
          <button
            type="button"
            key={b.token}
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => update({ [lastField.current]: appendToken(layout[lastField.current], b.token) })}
          >
            {t(b.label)}
          </button>
        ))}
      </div>
      <h3>{t('Intestazione')}</h3>
      <div className="field-grid three">
        {field('headerLeft', 'Sinistra')}
        {field('headerCenter', 'Centro')}
        {field('headerRight', 'Destra')}
      </div>
      <h3>{t('Piè di pagina')}</h3>
      <div className="field-grid three">
        {field('footerLeft', 'Sinistra')}
        {field('footerCenter', 'Centro')}
        {field('footerRight', 'Destra')}
      </div>
      <Switch
        label={t('Nascondi l’intestazione sulla prima pagina di ogni capitolo')}
        checked={layout.hideOnChapterStart}
        onChange={(v) => update({ hideOnChapterStart: v })}
      />
      <Switch
        label={t('Pagine affiancate (stampa fronte-retro): sinistra e destra si scambiano sulle pagine pari')}
        checked={layout.mirrored}
        onChange={(v) => update({ mirrored: v })}
      />
      <OddPagePreview layout={layout} />
    </>
  );
}

const previewLines = 9;

/** An odd page with the heads and feet filled with sample values, in the thesis font and paper colours. */
function OddPagePreview({ layout }: { layout: Layout }) {
  const meta = useThesis((s) => s.project?.meta);
  if (!meta) return null;
  const palette = paperPalette(paperColor(layout));
  const values = { chapter: `2. ${t('Stato dell’arte')}`, page: 14, pages: 96 };
  const band = (keys: readonly HeadKey[]) => (
    <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr 1fr', gap: '0.5em', fontSize: '0.75em', color: palette.muted }}>
      {keys.map((key, i) => (
        <span key={key} data-head={key} style={{ textAlign: (['left', 'center', 'right'] as const)[i], overflowWrap: 'anywhere' }}>
          {fillRunningHead(layout[key], meta, values)}
        </span>
      ))}
    </div>
  );
  return (
    <figure className="heads-preview" style={{ margin: '1em 0 0' }}>
      <figcaption>{t('Anteprima di una pagina dispari')}</figcaption>
      <div
        className="heads-preview-page"
        style={{
          background: palette.background,
          color: palette.text,
          fontFamily: fontStack(meta.font),
          border: `1px solid ${palette.line}`,
          padding: '0.8em 1.2em',
          display: 'grid',
          gap: '0.45em',
          maxWidth: '24em',
        }}
      >
        {band(['headerLeft', 'headerCenter', 'headerRight'])}
        {Array.from({ length: previewLines }, (_, i) => (
          <div
            key={i}
            aria-hidden="true"
            style={{ height: '0.35em', background: palette.line, width: i === previewLines - 1 ? '60%' : '100%' }}
          />
        ))}
        {band(['footerLeft', 'footerCenter', 'footerRight'])}
      </div>
    </figure>
  );
}

function DedicationTab() {
  const [meta, update] = useMeta();
  return (
    <>
      <TextField
        label={t('Dedica')}
        lines={3}
        style={{ fontFamily: fontStack(meta.font), fontStyle: 'italic' }}
        value={meta.dedication}
        placeholder={t('A mia nonna, che mi ha insegnato a leggere.')}
        onChange={(v) => update({ dedication: v })}
      />
      <Hint>{t('Viene impaginata da sola, su una pagina dopo il frontespizio, allineata a destra.')}</Hint>
      <TextField
        label={t('Ringraziamenti')}
        lines={8}
        value={meta.acknowledgements}
        placeholder={t('Desidero ringraziare…')}
        onChange={(v) => update({ acknowledgements: v })}
      />
      <fieldset className="choices">
        <legend>{t('Posizione dei ringraziamenti')}</legend>
        {(
          [
            ['start', 'All’inizio, dopo la dedica'],
            ['end', 'Alla fine della tesi'],
          ] as const
        ).map(([value, label]) => (
          <label key={value}>
            <input
              type="radio"
              name="ack-position"
              checked={meta.acknowledgementsPosition === value}
              onChange={() => update({ acknowledgementsPosition: value })}
            />{' '}
            {t(label)}
          </label>
        ))}
      </fieldset>
      <Switch label={t('Includi l’indice nell’esportazione')} checked={meta.includeToc} onChange={(v) => update({ includeToc: v })} />
    </>
  );
}

function GoalsTab() {
  const [meta, update] = useMeta();
  return (
    <>
      <NumberField
        label={t('Obiettivo di parole')}
        value={meta.wordGoal}
        min={0}
        step={1000}
        onChange={(v) => update({ wordGoal: Math.round(v) })}
      />
      <Hint>
        {t(
          'Una tesi triennale va di solito da 10.000 a 25.000 parole, una magistrale da 25.000 a 50.000: verifica il regolamento del tuo corso.',
        )}
      </Hint>
      <label className="field">
        <span>{t('Data di consegna')}</span>
        <input type="date" value={meta.deadline} onChange={(e) => update({ deadline: e.target.value })} />
      </label>
      <Hint>{t('Il conto alla rovescia compare in fondo alla barra laterale.')}</Hint>
    </>
  );
}

const ownTabs: Record<string, ComponentType> = {
  tesi: ThesisTab,
  bibliografia: BibliographySettingsTab,
  pagina: PageTab,
  intestazioni: HeadsTab,
  dedica: DedicationTab,
  obiettivi: GoalsTab,
  app: AppTab,
};

export function ThesisSettingsDialog() {
  const tab = useWindow((s) => s.settingsTab);
  const { openDialog, closeDialog } = useWindow.getState();
  const active = settingsTabs.some((entry) => entry.id === tab) ? tab : 'tesi';
  const Content = ownTabs[active] ?? extraSettingsTabs[active] ?? ComingSoonPanel;
  return (
    <Dialog
      layout="plain"
      title={t('Impostazioni della tesi')}
      width="extraWide"
      onClose={closeDialog}
      footer={
        <button type="button" className="primary" onClick={closeDialog}>
          {t('Fatto')}
        </button>
      }
    >
      <div className="settings-layout">
        <div className="settings-tabs" role="tablist">
          {settingsTabs.map((entry) => (
            <button
              key={entry.id}
              type="button"
              role="tab"
              aria-selected={entry.id === active}
              className={entry.id === active ? 'is-active' : ''}
              onClick={() => openDialog('settings', { tab: entry.id })}
            >
              {t(entry.label)}
            </button>
          ))}
        </div>
        <div className="settings-panel" role="tabpanel">
          <Suspense fallback={null}>
            <Content />
          </Suspense>
        </div>
      </div>
    </Dialog>
  );
}
