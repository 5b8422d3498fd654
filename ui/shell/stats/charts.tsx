// The small charts of the statistics dialog, drawn as SVG and scaled to their box.

import type { ReactNode } from 'react';

export interface ChartProps {
  title: string;
  children: ReactNode;
  note?: ReactNode;
  wide?: boolean;
}

export function ChartCard({ title, children, note, wide }: ChartProps) {
  return (
    <section className={`stats-card stats-chart${wide ? ' is-wide' : ''}`}>
      <h3>{title}</h3>
      {children}
      {note && <p className="stats-note">{note}</p>}
    </section>
  );
}

const WIDTH = 320;
/** Charts across the whole dialog are drawn wider, so their text keeps its size. */
const WIDE = 660;

/** Vertical bars with a label under each (or under every `labelEvery`-th). */
export function Bars({
  values,
  labels,
  tips,
  labelEvery = 1,
  height = 120,
  highlight,
}: {
  values: readonly number[];
  labels: readonly string[];
  tips: readonly string[];
  labelEvery?: number;
  height?: number;
  highlight?: number | null;
}) {
  const max = Math.max(1, ...values);
  const step = WIDTH / Math.max(1, values.length);
  const gap = Math.min(4, step * 0.2);
  const plot = height - 16;
  return (
    <svg className="stats-svg" viewBox={`0 0 ${WIDTH} ${height}`} role="img">
      <line className="axis" x1={0} x2={WIDTH} y1={plot + 0.5} y2={plot + 0.5} />
      {values.map((value, i) => {
        const h = Math.round((value / max) * (plot - 4));
        return (
          <g key={i}>
            <rect
              className={i === highlight ? 'bar is-best' : 'bar'}
              x={i * step + gap / 2}
              y={plot - h}
              width={Math.max(1, step - gap)}
              height={h}
              rx={1.5}
            >
              <title>{tips[i]}</title>
            </rect>
            {i % labelEvery === 0 && (
              <text className="tick" x={i * step + step / 2} y={height - 3} textAnchor="middle">
                {labels[i]}
              </text>
            )}
          </g>
        );
      })}
    </svg>
  );
}

/** Horizontal bars with their labels and values written out. */
export function HBars({ items }: { items: ReadonlyArray<{ label: string; value: number; text: string }> }) {
  const max = Math.max(1, ...items.map((item) => item.value));
  return (
    <ul className="stats-hbars">
      {items.map((item, i) => (
        <li key={i}>
          <span className="label" title={item.label}>
            {item.label}
          </span>
          <span className="track">
            <span className="fill" style={{ width: `${(item.value / max) * 100}%` }} />
          </span>
          <span className="value">{item.text}</span>
        </li>
      ))}
    </ul>
  );
}

/** The words of the thesis day by day, with the goal as a dashed line. */
export function WordsLine({
  points,
  goal,
  format,
  dateLabel,
}: {
  points: ReadonlyArray<{ day: string; words: number }>;
  goal: number;
  format: (n: number) => string;
  dateLabel: (day: string) => string;
}) {
  const width = WIDE;
  const height = 170;
  const left = 48;
  const plot = height - 18;
  const most = Math.max(0, ...points.map((p) => p.words));
  const top = Math.max(1, most, goal) * 1.05;
  const x = (i: number) => left + (i / Math.max(1, points.length - 1)) * (width - left - 4);
  const y = (words: number) => plot - (words / top) * (plot - 6);
  const line = points.map((p, i) => `${x(i).toFixed(1)},${y(p.words).toFixed(1)}`).join(' ');
  const area = points.length > 0 ? `${x(0)},${plot} ${line} ${x(points.length - 1)},${plot}` : '';
  // Date labels at the start, the end and three points between.
  const ticks = points.length > 1 ? [0, 0.25, 0.5, 0.75, 1].map((f) => Math.round(f * (points.length - 1))) : [0];
  return (
    <svg className="stats-svg is-wide" viewBox={`0 0 ${width} ${height}`} role="img">
      <line className="axis" x1={left} x2={width} y1={plot + 0.5} y2={plot + 0.5} />
      {most > 0 && (goal <= 0 || Math.abs(y(most) - y(goal)) > 12) && (
        <text className="tick" x={left - 4} y={y(most) + 3} textAnchor="end">
          {format(most)}
        </text>
      )}
      <text className="tick" x={left - 4} y={plot} textAnchor="end">
        0
      </text>
      {goal > 0 && (
        <>
          <line className="goal" x1={left} x2={width} y1={y(goal)} y2={y(goal)} />
          <text className="tick goal-label" x={left - 4} y={y(goal) + 3} textAnchor="end">
            {format(goal)}
          </text>
        </>
      )}
      {points.length > 0 && <polygon className="area" points={area} />}
      {points.length > 0 && <polyline className="line" points={line} />}
      {points.length > 0 &&
        ticks.map((i, k) => (
          <text key={k} className="tick" x={x(i)} y={height - 3} textAnchor={k === 0 ? 'start' : k === ticks.length - 1 ? 'end' : 'middle'}>
            {dateLabel(points[i].day)}
          </text>
        ))}
    </svg>
  );
}

/** Shade of a cell: stronger with more activity, empty cells faint. */
function level(value: number, max: number): number {
  if (value <= 0 || max <= 0) return 0;
  return Math.min(4, 1 + Math.floor((value / max) * 3.999));
}

/** Seconds per weekday (rows, Monday first) and hour (columns). */
export function HeatGrid({
  grid,
  rowLabels,
  tip,
}: {
  grid: readonly number[][];
  rowLabels: readonly string[];
  tip: (row: number, hour: number) => string;
}) {
  const left = 34;
  const cell = (WIDTH - left) / 24;
  const height = 7 * cell + 14;
  const max = Math.max(0, ...grid.flat());
  return (
    <svg className="stats-svg" viewBox={`0 0 ${WIDTH} ${height}`} role="img">
      {grid.map((row, r) => (
        <g key={r}>
          <text className="tick" x={left - 4} y={r * cell + cell * 0.75} textAnchor="end">
            {rowLabels[r]}
          </text>
          {row.map((value, h) => (
            <rect
              key={h}
              className={`cell l${level(value, max)}`}
              x={left + h * cell + 0.5}
              y={r * cell + 0.5}
              width={cell - 1}
              height={cell - 1}
              rx={1.5}
            >
              <title>{tip(r, h)}</title>
            </rect>
          ))}
        </g>
      ))}
      {[0, 6, 12, 18].map((h) => (
        <text key={h} className="tick" x={left + h * cell} y={height - 2}>
          {h}
        </text>
      ))}
    </svg>
  );
}

/** The last 26 weeks as columns of seven days, Monday on top. */
export function Calendar({
  days,
  today,
  tip,
  monthLabel,
  rowLabels,
}: {
  days: ReadonlyMap<string, number>;
  today: Date;
  tip: (day: string, value: number) => string;
  monthLabel: (date: Date) => string;
  /** Weekday names, Monday first; every other one is written. */
  rowLabels: readonly string[];
}) {
  const weeks = 26;
  const left = 30;
  const cell = 20;
  const height = 7 * cell + 14;
  const monday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - ((today.getDay() + 6) % 7) - (weeks - 1) * 7);
  const max = Math.max(0, ...days.values());
  const cells: ReactNode[] = [];
  const months: ReactNode[] = [];
  for (let w = 0; w < weeks; w++) {
    for (let d = 0; d < 7; d++) {
      const date = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + w * 7 + d);
      if (date > today) continue;
      const key = `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
      const value = days.get(key) ?? 0;
      cells.push(
        <rect
          key={key}
          className={`cell l${level(value, max)}`}
          x={left + w * cell + 0.5}
          y={d * cell + 0.5}
          width={cell - 2}
          height={cell - 2}
          rx={2}
        >
          <title>{tip(key, value)}</title>
        </rect>,
      );
      if (date.getDate() === 1) {
        months.push(
          <text key={`m${key}`} className="tick" x={left + w * cell} y={height - 2}>
            {monthLabel(date)}
          </text>,
        );
      }
    }
  }
  return (
    <svg className="stats-svg is-natural" viewBox={`0 0 ${left + weeks * cell} ${height}`} width={left + weeks * cell} role="img">
      {rowLabels.map((name, d) =>
        d % 2 === 0 ? (
          <text key={name} className="tick" x={left - 4} y={d * cell + cell * 0.7} textAnchor="end">
            {name}
          </text>
        ) : null,
      )}
      {cells}
      {months}
    </svg>
  );
}
