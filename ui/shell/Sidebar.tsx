import {
  BarChart3,
  BookOpen,
  ClipboardList,
  FileDown,
  FileInput,
  FileText,
  Focus,
  FolderOpen,
  Image,
  Link2,
  Lock,
  Mic,
  MicOff,
  NotebookPen,
  Plus,
  Printer,
  Save,
  Settings,
  Sparkles,
  SquareStack,
  Target,
  Type,
  Users,
  Volume2,
  GraduationCap,
  Heading,
  Heart,
  MessagesSquare,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { thesisWords, chapterSize } from '../model/content';
import { actionView, noThesis, perform, type ActionContext, type ActionId } from '../state/actions';
import { useThesis } from '../state/thesisStore';
import { useWindow, type PanelName } from '../state/windowStore';
import { dateLocale, t } from '../text/i18n';
import { ChapterList } from './ChapterList';
import { daysToDeadline, deadlineNotice, goalPercent } from './progress';
import { ThemeButton } from './ThemeButton';

interface ItemProps {
  icon: ReactNode;
  label: string;
  hint?: string;
  count?: number;
  active?: boolean;
  disabled?: boolean;
  onClick: () => void;
}

function Item({ icon, label, hint, count, active, disabled, onClick }: ItemProps) {
  return (
    <button
      type="button"
      className={`side-item${active ? ' is-active' : ''}`}
      onClick={onClick}
      aria-pressed={active}
      title={hint}
      disabled={disabled}
    >
      {icon}
      <span className="side-item-text">
        <span className="side-item-label">{label}</span>
        {hint && <span className="side-item-hint">{hint}</span>}
      </span>
      {count !== undefined && <span className="side-count">{count}</span>}
    </button>
  );
}

interface ActionItemProps {
  id: ActionId;
  context: ActionContext;
  icon: ReactNode;
  count?: number;
  active?: boolean;
  /** Where the sidebar names the action its own way: replaces the table's label and hint. */
  text?: string;
}

/** An item for an entry of the action table: label, hint, enabled state and effect come from there. */
function ActionItem({ id, context, icon, count, active, text }: ActionItemProps) {
  const shown = actionView(id, context);
  const hint = text === undefined && shown.hint ? t(shown.hint) : undefined;
  return (
    <Item
      icon={icon}
      label={text ?? t(shown.label)}
      hint={hint}
      count={count}
      active={active}
      disabled={!shown.enabled}
      onClick={() => perform(id, context)}
    />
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
  if (!project) return null;
  const context: ActionContext = { ...noThesis, thesisOpen: true, frozen: project.frozen !== null };
  const words = thesisWords(project);
  const pages = project.chapters.reduce((sum, c) => sum + chapterSize(c, project.meta.fontSize, project.meta.lineHeight).pages, 0);
  const percent = goalPercent(words, project.meta.wordGoal);
  const deadline = deadlineNotice(daysToDeadline(project.meta.deadline, new Date()));
  return (
    <button type="button" className="side-foot" onClick={() => perform('stats', context)}>
      <span>
        <strong>{words.toLocaleString(dateLocale())}</strong> {t('parola|parole', { n: words })} ·{' '}
        <strong>{pages.toLocaleString(dateLocale())}</strong> {t('pag.|pagg.', { n: pages })}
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
  if (!project) return null;
  const state = dirty ? t('Modifiche non salvate') : filePath ? t('Salvata') : t('Non ancora salvata');
  const unusedNotes = project.notes.filter((n) => !n.used).length;
  const context: ActionContext = { ...noThesis, thesisOpen: true, frozen: project.frozen !== null };
  const save = actionView('save', context);
  const settings = actionView('settings', context);
  const panelItem = (id: ActionId, name: PanelName, icon: ReactNode, count?: number) => (
    <ActionItem id={id} context={context} icon={icon} count={count} active={panel === name} />
  );
  return (
    <nav className="sidebar" aria-label={t('Barra laterale')}>
      <div className="side-head">
        <img src="/favicon.svg" alt="" width={28} height={28} />
        <button type="button" className="side-title" onClick={() => perform('settings', context)}>
          <strong>{project.meta.title.trim() || t('Tesi senza titolo')}</strong>
          <span className={dirty ? 'is-dirty' : ''}>{state}</span>
        </button>
        <button
          type="button"
          className={`icon-button${dirty || !filePath ? ' is-highlighted' : ''}`}
          onClick={() => perform('save', context)}
          disabled={!save.enabled}
          aria-label={t(save.label)}
          title={`${t(save.label)} (${save.shortcut})`}
        >
          <Save size={16} />
        </button>
        <button
          type="button"
          className="icon-button"
          onClick={() => perform('settings', context)}
          aria-label={t(settings.label)}
          title={t(settings.label)}
        >
          <Settings size={16} />
        </button>
      </div>
      <ActionItem id="settings" context={context} icon={<Settings size={16} />} />

      <Section title={t('Capitoli')}>
        <ChapterList />
        <button type="button" className="add-chapter" onClick={() => addChapter(currentChapterId)}>
          <Plus size={14} aria-hidden="true" /> {t('Aggiungi capitolo dopo quello aperto')}
        </button>
      </Section>

      <Section title={t('Strumenti')}>
        {panelItem('toggleNotes', 'notes', <NotebookPen size={16} />, unusedNotes)}
        {panelItem('toggleSources', 'sources', <BookOpen size={16} />, project.sources.length)}
        {panelItem('toggleResources', 'resources', <Link2 size={16} />, project.resources.length)}
        {panelItem('toggleImages', 'images', <Image size={16} />, project.images.length)}
        {panelItem('toggleAssistant', 'assistant', <Sparkles size={16} />)}
        {panelItem('toggleLinks', 'links', <SquareStack size={16} />)}
      </Section>

      <Section title={t('Ricerca sul campo')}>
        <ActionItem id="surveys" context={context} icon={<ClipboardList size={16} />} count={project.surveys.length} />
        <ActionItem id="transcripts" context={context} icon={<MessagesSquare size={16} />} count={project.transcripts.length} />
      </Section>

      <Section title={t('Voce')}>
        <ActionItem id="readAloudDialog" context={context} icon={<Volume2 size={16} />} />
        <ActionItem id="dictationDialog" context={context} icon={<Mic size={16} />} />
        <ActionItem id="quiz" context={context} icon={<MicOff size={16} />} />
        <ActionItem id="defense" context={context} icon={<GraduationCap size={16} />} />
      </Section>

      <Section title={t('Tesi')}>
        <ActionItem id="settings" context={context} icon={<FileText size={16} />} text={t('Dati e frontespizio')} />
        <ActionItem id="settingsPage" context={context} icon={<Type size={16} />} />
        <ActionItem id="settingsHeaders" context={context} icon={<Heading size={16} />} />
        <ActionItem id="settingsDedication" context={context} icon={<Heart size={16} />} />
        <ActionItem id="settingsGoals" context={context} icon={<Target size={16} />} />
        <ActionItem id="stats" context={context} icon={<BarChart3 size={16} />} />
        <ActionItem id="review" context={context} icon={<Users size={16} />} />
      </Section>

      <Section title={t('File')}>
        <ActionItem id="settings" context={context} icon={<Settings size={16} />} text={t('Impostazioni…')} />
        <ActionItem id="save" context={context} icon={<Save size={16} />} />
        <ActionItem id="open" context={context} icon={<FolderOpen size={16} />} />
        <ActionItem id="import" context={context} icon={<FileInput size={16} />} />
        <ActionItem id="print" context={context} icon={<Printer size={16} />} />
        <ActionItem id="export" context={context} icon={<FileDown size={16} />} />
        <ActionItem id="typography" context={context} icon={<Lock size={16} />} />
        <ActionItem id="toggleFocus" context={context} icon={<Focus size={16} />} />
        <ThemeButton />
      </Section>
      <SidebarFoot />
    </nav>
  );
}
