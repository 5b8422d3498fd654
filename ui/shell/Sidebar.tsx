import {
  BarChart3, BookOpen, ClipboardList, FileDown, FileInput, FileText, Focus, FolderOpen, Image, Link2, Lock, Mic, MicOff,
  NotebookPen, Plus, Printer, Save, Settings, Sparkles, SquareStack, Target, Type, Users, Volume2, GraduationCap, Heading, Heart, MessagesSquare,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { thesisWords, chapterSize } from '../model/content';
import { useThesis } from '../state/thesisStore';
import { useWindow, type PanelName } from '../state/windowStore';
import { openThesis, saveThesis } from '../storage/thesisFiles';
import { openSettings, togglePanel } from './actions';
import { dateLocale, t } from '../text/i18n';
import { ChapterList } from './ChapterList';
import { daysToDeadline, deadlineNotice, goalPercent } from './progress';
import { shortcutLabel } from './shortcuts';
import { ThemeButton } from './ThemeButton';

function Item({ icon, label, hint, count, active, onClick }: { icon: ReactNode; label: string; hint?: string; count?: number; active?: boolean; onClick: () => void }) {
  return (
    <button type="button" className={`side-item${active ? ' is-active' : ''}`} onClick={onClick} aria-pressed={active} title={hint}>
      {icon}
      <span className="side-item-text">
        <span className="side-item-label">{label}</span>
        {hint && <span className="side-item-hint">{hint}</span>}
      </span>
      {count !== undefined && <span className="side-count">{count}</span>}
    </button>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="side-section">
      <h3>{title}</h3>
      {children}
    </section>
  );
}

function SidebarFoot() {
  const project = useThesis((s) => s.project);
  const openDialog = useWindow((s) => s.openDialog);
  if (!project) return null;
  const words = thesisWords(project);
  const pages = project.chapters.reduce((sum, c) => sum + chapterSize(c, project.meta.fontSize, project.meta.lineHeight).pages, 0);
  const percent = goalPercent(words, project.meta.wordGoal);
  const deadline = deadlineNotice(daysToDeadline(project.meta.deadline, new Date()));
  return (
    <button type="button" className="side-foot" onClick={() => openDialog('stats')}>
      <span>
        <strong>{words.toLocaleString(dateLocale())}</strong> {t('parole')} · <strong>{pages.toLocaleString(dateLocale())}</strong> {t('pagg.')}
      </span>
      {percent !== null && (
        <span className="goal">
          <span>{percent}%</span>
          <span className="goal-bar" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
            <span style={{ width: `${percent}%` }} />
          </span>
        </span>
      )}
      {deadline && <span className={`deadline${deadline.near ? ' is-near' : ''}`}>{t(deadline.text, deadline.values)}</span>}
    </button>
  );
}

export function Sidebar() {
  const project = useThesis((s) => s.project);
  const dirty = useThesis((s) => s.dirty);
  const filePath = useThesis((s) => s.filePath);
  const panel = useWindow((s) => s.panel);
  const currentChapterId = useThesis((s) => s.currentChapterId);
  const { addChapter } = useThesis.getState();
  const { openDialog, toggleFocus } = useWindow.getState();
  if (!project) return null;
  const state = dirty ? t('Modifiche non salvate') : filePath ? t('Salvata') : t('Non ancora salvata');
  const unusedNotes = project.notes.filter((n) => !n.used).length;
  const frozen = project.frozen !== null;
  const panelItem = (name: PanelName, icon: ReactNode, label: string, hint?: string, count?: number) => (
    <Item icon={icon} label={t(label)} hint={hint && t(hint)} count={count} active={panel === name} onClick={() => togglePanel(name)} />
  );
  return (
    <nav className="sidebar" aria-label={t('Barra laterale')}>
      <div className="side-head">
        <img src="/favicon.svg" alt="" width={28} height={28} />
        <button type="button" className="side-title" onClick={() => openSettings('tesi')}>
          <strong>{project.meta.title.trim() || t('Tesi senza titolo')}</strong>
          <span className={dirty ? 'is-dirty' : ''}>{state}</span>
        </button>
        <button
          type="button"
          className={`icon-button${dirty || !filePath ? ' is-highlighted' : ''}`}
          onClick={() => void saveThesis('save')}
          aria-label={t('Salva')}
          title={`${t('Salva')} (${shortcutLabel('save')})`}
        >
          <Save size={16} />
        </button>
        <button type="button" className="icon-button" onClick={() => openSettings('tesi')} aria-label={t('Impostazioni')} title={t('Impostazioni')}>
          <Settings size={16} />
        </button>
      </div>
      <Item icon={<Settings size={16} />} label={t('Impostazioni')} hint={t('tesi, pagina, lingue, correttore, app')} onClick={() => openSettings('tesi')} />

      <Section title={t('Capitoli')}>
        <ChapterList />
        <button type="button" className="add-chapter" onClick={() => addChapter(currentChapterId)}>
          <Plus size={14} aria-hidden="true" /> {t('Aggiungi capitolo dopo quello aperto')}
        </button>
      </Section>

      <Section title={t('Strumenti')}>
        {panelItem('notes', <NotebookPen size={16} />, 'Appunti', 'Appunti da inserire nel testo al momento giusto', unusedNotes)}
        {panelItem('sources', <BookOpen size={16} />, 'Bibliografia', 'Fonti, citazioni e stile citazionale', project.sources.length)}
        {panelItem('resources', <Link2 size={16} />, 'Risorse e link', undefined, project.resources.length)}
        {panelItem('images', <Image size={16} />, 'Immagini', undefined, project.images.length)}
        {panelItem('assistant', <Sparkles size={16} />, 'Assistente di scrittura', 'Correttore, sinonimi, contrari, modi di dire, suggerimenti')}
        {panelItem('links', <SquareStack size={16} />, 'Collegamenti interni', 'Rimandi in entrata e in uscita del capitolo')}
      </Section>

      <Section title={t('Ricerca sul campo')}>
        <Item icon={<ClipboardList size={16} />} label={t('Indagini e questionari')} count={project.surveys.length} onClick={() => openDialog('surveys')} />
        <Item icon={<MessagesSquare size={16} />} label={t('Sbobinature')} count={project.transcripts.length} onClick={() => openDialog('transcripts')} />
      </Section>

      <Section title={t('Voce')}>
        <Item icon={<Volume2 size={16} />} label={t('Leggi ad alta voce')} onClick={() => openDialog('readAloud')} />
        <Item icon={<Mic size={16} />} label={t('Dettatura')} onClick={() => openDialog('dictation')} />
        <Item icon={<MicOff size={16} />} label={t('Interrogazione')} onClick={() => openDialog('quiz')} />
        <Item icon={<GraduationCap size={16} />} label={t('Prova della discussione')} onClick={() => openDialog('defense')} />
      </Section>

      <Section title={t('Tesi')}>
        <Item icon={<FileText size={16} />} label={t('Dati e frontespizio')} onClick={() => openSettings('tesi')} />
        <Item icon={<Type size={16} />} label={t('Font e pagina')} onClick={() => openSettings('pagina')} />
        <Item icon={<Heading size={16} />} label={t('Intestazioni e piè di pagina')} onClick={() => openSettings('intestazioni')} />
        <Item icon={<Heart size={16} />} label={t('Dedica e ringraziamenti')} onClick={() => openSettings('dedica')} />
        <Item icon={<Target size={16} />} label={t('Obiettivi e scadenza')} onClick={() => openSettings('obiettivi')} />
        <Item icon={<BarChart3 size={16} />} label={t('Statistiche')} hint={t('Tempo di scrittura, produttività, grafici')} onClick={() => openDialog('stats')} />
        <Item icon={<Users size={16} />} label={t('Revisione')} hint={t('Invio dei capitoli al relatore e approvazione')} onClick={() => openDialog('review')} />
      </Section>

      <Section title={t('File')}>
        <Item icon={<Settings size={16} />} label={t('Impostazioni…')} onClick={() => openSettings('tesi')} />
        <Item icon={<Save size={16} />} label={t('Salva')} onClick={() => void saveThesis('save')} />
        <Item icon={<FolderOpen size={16} />} label={t('Apri…')} onClick={() => void openThesis()} />
        <Item icon={<FileInput size={16} />} label={t('Importa Word, PDF, Markdown…')} onClick={() => openDialog('import')} />
        <Item icon={<Printer size={16} />} label={t('Stampa…')} onClick={() => openDialog('print')} />
        <Item icon={<FileDown size={16} />} label={t('Esporta (prova)')} onClick={() => openDialog('export')} />
        <Item
          icon={<Lock size={16} />}
          label={frozen ? t('Tipografia (congelata)') : t('Tipografia')}
          hint={t('Versione definitiva: salva e congela la tesi')}
          onClick={() => openDialog('typography')}
        />
        <Item icon={<Focus size={16} />} label={t('Modalità concentrazione')} onClick={toggleFocus} />
        <ThemeButton />
      </Section>
      <SidebarFoot />
    </nav>
  );
}
