// The "Statistiche di scrittura" dialog: for each language of the thesis its figures, charts,
// contents and insight sentences, and a tab that compares the languages.

import { Printer } from 'lucide-react';
import { useMemo, useState } from 'react';
import { writingStats, type WritingStats } from '../../model/writingstats';
import type { Thesis } from '../../model/types';
import { Dialog } from '../../storage/Dialog';
import { dateLocale, t, tp } from '../../text/i18n';
import { nativeLanguageName } from '../../text/languages';
import { Bars, Calendar, ChartCard, HBars, HeatGrid, WordsLine } from './charts';
import {
  dateOfDay,
  formatDate,
  formatMonth,
  formatDay,
  formatDuration,
  formatNumber,
  gulpeaseBands,
  insights,
  weekdayNames,
} from './format';
import './stats.css';

export interface StatsDialogProps {
  thesis: Thesis;
  onClose(): void;
  /** The time the figures are counted to (tests fix it). */
  now?: Date;
}

const ALL = '*';

function Kpi({ label, value, detail }: { label: string; value: string; detail?: string }) {
  return (
    <div className="stats-kpi">
      <span className="kpi-label">{label}</span>
      <strong className="kpi-value">{value}</strong>
      {detail && <span className="kpi-detail">{detail}</span>}
    </div>
  );
}

function Kpis({ stats }: { stats: WritingStats }) {
  const perDay = stats.activeDays > 0 ? stats.totals.seconds / stats.activeDays : 0;
  const translation = stats.translation;
  return (
    <div className="stats-kpis">
      {translation ? (
        <>
          <Kpi
            label={t('Tempo di correzione')}
            value={formatDuration(stats.totals.seconds)}
            detail={t('media {d} al giorno', { d: formatDuration(perDay) })}
          />
          <Kpi
            label={t('Tradotto')}
            value={`${translation.coverage}%`}
            detail={`${formatNumber(translation.translated)} / ${formatNumber(translation.blocks)}`}
          />
          <Kpi label={t('Da rivedere')} value={formatNumber(translation.outdated)} />
          <Kpi label={t('In traduzione')} value={formatNumber(translation.pending)} />
        </>
      ) : (
        <>
          <Kpi
            label={t('Tempo di scrittura effettivo')}
            value={formatDuration(stats.totals.seconds)}
            detail={t('media {d} al giorno', { d: formatDuration(perDay) })}
          />
          <Kpi label={t('Giorni dalla creazione')} value={formatNumber(stats.daysSinceCreation)} />
        </>
      )}
      <Kpi
        label={t('Parole')}
        value={formatNumber(stats.words)}
        detail={stats.goalPercent === null ? undefined : t('{p}% dell’obiettivo', { p: stats.goalPercent })}
      />
      <Kpi label={t('Pagine')} value={formatNumber(stats.pages)} />
      <Kpi label={t('Parole all’ora')} value={formatNumber(stats.wordsPerHour)} />
      <Kpi
        label={t('Serie di giorni')}
        value={formatNumber(stats.currentStreak)}
        detail={t('la più lunga: {n}', { n: formatNumber(stats.longestStreak) })}
      />
      <Kpi label={t('Parole scritte / tolte')} value={`${formatNumber(stats.totals.added)} / ${formatNumber(stats.totals.removed)}`} />
      {stats.readability.gulpease && (
        <Kpi
          label={t('Indice Gulpease')}
          value={String(stats.readability.gulpease.value)}
          detail={t(gulpeaseBands[stats.readability.gulpease.band])}
        />
      )}
      <Kpi label={t('Caratteri')} value={formatNumber(stats.characters)} />
    </div>
  );
}

/** The steps from the new thesis to the bound copy, with the day each was reached. */
function Path({ stats, thesis }: { stats: WritingStats; thesis: Thesis }) {
  const reached = (words: number) => stats.timeline.find((p) => p.words >= words)?.day ?? null;
  const steps: Array<{ label: string; when: string | null }> = [
    { label: t('Creazione'), when: formatDate(thesis.createdAt) },
    { label: t('Primo giorno di scrittura'), when: stats.firstActive ? formatDay(stats.firstActive.slice(0, 10)) : null },
    {
      label: t('Metà dell’obiettivo'),
      when: stats.wordGoal > 0 && reached(stats.wordGoal / 2) ? formatDay(reached(stats.wordGoal / 2)!) : null,
    },
    { label: t('Obiettivo raggiunto'), when: stats.wordGoal > 0 && reached(stats.wordGoal) ? formatDay(reached(stats.wordGoal)!) : null },
    { label: t('Versione definitiva'), when: thesis.stats.finalAt ? formatDate(thesis.stats.finalAt) : null },
  ];
  return (
    <section className="stats-card is-wide">
      <h3>{t('Dalla creazione alla rilegatura')}</h3>
      <ol className="stats-path">
        {steps.map((step) => (
          <li key={step.label} className={step.when ? 'is-done' : ''}>
            <span className="step-dot" />
            <span className="step-label">{step.label}</span>
            <span className="step-when">{step.when ?? t('non ancora')}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}

function Charts({ stats, now }: { stats: WritingStats; now: Date }) {
  const long = weekdayNames('long');
  const short = weekdayNames('short');
  const hours = Array.from({ length: 24 }, (_, h) => String(h));
  const calendar = useMemo(() => new Map(stats.days.map((d) => [d.day, d.added > 0 ? d.added : d.seconds > 0 ? 1 : 0])), [stats]);
  const monthFormat = new Intl.DateTimeFormat(dateLocale(), { month: 'short' });
  const months = stats.months.slice(-24);
  return (
    <>
      <ChartCard title={t('Parole nel tempo')} wide>
        {stats.timeline.length > 1 ? (
          <WordsLine points={stats.timeline} goal={stats.wordGoal} format={formatNumber} dateLabel={(day) => formatMonth(dateOfDay(day))} />
        ) : (
          <p className="stats-note">{t('Nessun dato')}</p>
        )}
      </ChartCard>
      <ChartCard title={t('Giorni della settimana')}>
        <Bars
          values={stats.weekdays.map((d) => d.seconds)}
          labels={short}
          tips={stats.weekdays.map((d, i) => `${long[i]}: ${formatDuration(d.seconds)}, ${tp('{n} parola|{n} parole', d.words)}`)}
          highlight={stats.bestWeekday}
        />
      </ChartCard>
      <ChartCard title={t('Ore del giorno')}>
        <Bars
          values={stats.hours.map((h) => h.seconds)}
          labels={hours}
          labelEvery={3}
          tips={stats.hours.map((h, i) => `${i}:00: ${formatDuration(h.seconds)}, ${tp('{n} parola|{n} parole', h.words)}`)}
        />
      </ChartCard>
      <ChartCard title={t('Giorno e ora')}>
        <HeatGrid grid={stats.grid} rowLabels={short} tip={(r, h) => `${long[r]} ${h}:00: ${formatDuration(stats.grid[r][h])}`} />
      </ChartCard>
      <ChartCard title={t('Mesi')}>
        <Bars
          values={months.map((m) => m.added)}
          labels={months.map((m) => m.label)}
          labelEvery={Math.max(1, Math.ceil(months.length / 6))}
          tips={months.map((m) => `${m.label}: ${tp('{n} parola|{n} parole', m.added)}, ${formatDuration(m.seconds)}`)}
        />
      </ChartCard>
      <ChartCard title={t('Calendario')}>
        <Calendar
          days={calendar}
          today={now}
          monthLabel={(date) => monthFormat.format(date)}
          rowLabels={short}
          tip={(day) => {
            const found = stats.days.find((d) => d.day === day);
            return `${formatDay(day)}: ${tp('{n} parola|{n} parole', found?.added ?? 0)}, ${formatDuration(found?.seconds ?? 0)}`;
          }}
        />
      </ChartCard>
      <ChartCard title={t('Parole per capitolo')}>
        <HBars items={stats.chapters.map((c) => ({ label: c.title || t('Senza titolo'), value: c.words, text: formatNumber(c.words) }))} />
      </ChartCard>
    </>
  );
}

function Contents({ stats }: { stats: WritingStats }) {
  const c = stats.contents;
  const rows: Array<[string, string]> = [
    [
      t('Figure'),
      c.figuresToCheck > 0
        ? t('{n} ({m} da verificare)', { n: formatNumber(c.figures), m: formatNumber(c.figuresToCheck) })
        : formatNumber(c.figures),
    ],
    [t('Note a piè di pagina'), formatNumber(c.footnotes)],
    [t('Citazioni'), formatNumber(c.citations)],
    [t('Fonti citate / inserite'), `${formatNumber(c.sourcesCited)} / ${formatNumber(c.sourcesInserted)}`],
    [t('Link esterni'), formatNumber(c.externalLinks)],
    [t('Rimandi interni'), formatNumber(c.crossReferences)],
    [t('Tempo di lettura'), t('{m} min', { m: formatNumber(stats.readingMinutes) })],
    [
      t('Lunghezza media delle frasi'),
      tp('{n} parola|{n} parole', stats.readability.averageSentence, { n: formatNumber(stats.readability.averageSentence, 1) }),
    ],
  ];
  return (
    <>
      <section className="stats-card">
        <h3>{t('Contenuti')}</h3>
        <dl className="stats-list">
          {rows.map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      </section>
      <section className="stats-card">
        <h3>{t('Parole più usate')}</h3>
        {stats.topWords && stats.topWords.length > 0 ? (
          <ol className="stats-words">
            {stats.topWords.map((w) => (
              <li key={w.word}>
                {w.word} <span>{formatNumber(w.count)}</span>
              </li>
            ))}
          </ol>
        ) : (
          <p className="stats-note">{t('Nessun dato')}</p>
        )}
        <h3>{t('Esportazioni')}</h3>
        {c.exports.length > 0 ? (
          <ul className="stats-exports">
            {c.exports.map((e, i) => (
              <li key={i}>
                {formatDate(e.at)} · {e.format.toUpperCase()}
                {e.final && <strong> · {t('versione definitiva')}</strong>}
              </li>
            ))}
          </ul>
        ) : (
          <p className="stats-note">{t('Nessuna esportazione registrata.')}</p>
        )}
      </section>
    </>
  );
}

function LanguageStats({ thesis, language, now }: { thesis: Thesis; language: string; now: Date }) {
  const stats = useMemo(() => writingStats(thesis, language, { now, locale: dateLocale() }), [thesis, language, now]);
  const sentences = insights(stats);
  const empty = stats.totals.seconds === 0 && stats.totals.added === 0 && stats.totals.removed === 0;
  return (
    <div className="stats-body">
      <Kpis stats={stats} />
      {empty ? (
        <p className="stats-empty">{t('Ancora nessuna attività registrata: le statistiche si riempiono mentre scrivi.')}</p>
      ) : (
        <ul className="stats-insights">
          {sentences.map((s) => (
            <li key={s}>{s}</li>
          ))}
        </ul>
      )}
      <div className="stats-grid">
        {stats.primary && <Path stats={stats} thesis={thesis} />}
        <Charts stats={stats} now={now} />
        <Contents stats={stats} />
      </div>
    </div>
  );
}

/** Every language side by side. */
function Comparison({ thesis, languages, now }: { thesis: Thesis; languages: string[]; now: Date }) {
  const rows = useMemo(() => languages.map((lang) => writingStats(thesis, lang, { now, locale: dateLocale() })), [thesis, languages, now]);
  return (
    <div className="stats-body">
      <table className="stats-table">
        <thead>
          <tr>
            <th>{t('Lingua')}</th>
            <th>{t('Parole')}</th>
            <th>{t('Pagine')}</th>
            <th>{t('Tempo')}</th>
            <th>{t('Parole scritte / tolte')}</th>
            <th>{t('Tradotto')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((s) => (
            <tr key={s.language}>
              <th>{nativeLanguageName(s.language)}</th>
              <td>{formatNumber(s.words)}</td>
              <td>{formatNumber(s.pages)}</td>
              <td>{formatDuration(s.totals.seconds)}</td>
              <td>
                {formatNumber(s.totals.added)} / {formatNumber(s.totals.removed)}
              </td>
              <td>{s.translation ? `${s.translation.coverage}%` : '—'}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <ChartCard title={t('Parole')} wide>
        <HBars items={rows.map((s) => ({ label: nativeLanguageName(s.language), value: s.words, text: formatNumber(s.words) }))} />
      </ChartCard>
    </div>
  );
}

/** Prints the dialog alone: the rest of the window is hidden while the print dialog is open. */
function printReport(): void {
  document.body.classList.add('is-printing-stats');
  const done = () => {
    document.body.classList.remove('is-printing-stats');
    window.removeEventListener('afterprint', done);
  };
  window.addEventListener('afterprint', done);
  window.print();
}

export function StatsDialog({ thesis, onClose, now: fixedNow }: StatsDialogProps) {
  const { primary, secondary } = thesis.meta.languages;
  const languages = useMemo(() => [primary, ...secondary], [primary, secondary]);
  const [tab, setTab] = useState(primary);
  const [now] = useState(() => fixedNow ?? new Date());
  const active = tab === ALL || languages.includes(tab) ? tab : primary;
  return (
    <Dialog
      title={t('Statistiche di scrittura')}
      width="extraWide"
      layout="plain"
      onClose={onClose}
      footer={
        <>
          <button type="button" onClick={printReport}>
            <Printer size={16} /> {t('Stampa il resoconto')}
          </button>
          <button type="button" className="primary" onClick={onClose}>
            {t('Chiudi')}
          </button>
        </>
      }
    >
      <div className="stats-dialog">
        {languages.length > 1 && (
          <div className="settings-tabs horizontal" role="tablist">
            {[...languages, ALL].map((lang) => (
              <button
                key={lang}
                type="button"
                role="tab"
                aria-selected={lang === active}
                className={lang === active ? 'is-active' : ''}
                onClick={() => setTab(lang)}
              >
                {lang === ALL ? t('Tutte le lingue') : nativeLanguageName(lang)}
              </button>
            ))}
          </div>
        )}
        {active === ALL ? (
          <Comparison thesis={thesis} languages={languages} now={now} />
        ) : (
          <LanguageStats key={active} thesis={thesis} language={active} now={now} />
        )}
      </div>
    </Dialog>
  );
}
