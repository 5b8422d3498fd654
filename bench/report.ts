// Collects benchmark figures and prints them as one table at the end of a file.
import { mkdirSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

export interface Figure {
  name: string;
  value: number;
  unit: string;
  floor?: { name: string; value: number };
  goal?: string;
}

export function percentile(samples: number[], p: number): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

export function median(samples: number[]): number {
  return percentile(samples, 50);
}

export function printFigures(title: string, figures: Figure[]): void {
  const lines = figures.map((f) => {
    const value = `${f.value.toFixed(3)} ${f.unit}`;
    const floor = f.floor
      ? `  | floor (${f.floor.name}): ${f.floor.value.toFixed(3)} ${f.unit}, ratio ${(f.value / f.floor.value).toFixed(2)}×`
      : '';
    const goal = f.goal ? `  | goal: ${f.goal}` : '';
    return `  ${f.name}: ${value}${floor}${goal}`;
  });
  console.log(`\n== ${title}\n${lines.join('\n')}\n`);
  const dir = resolve(import.meta.dirname, '../build/bench');
  mkdirSync(dir, { recursive: true });
  writeFileSync(resolve(dir, `${title.replace(/[^a-z0-9]+/gi, '-').toLowerCase()}.json`), JSON.stringify(figures, null, 2));
}
