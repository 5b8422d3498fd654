// Collects benchmark figures and prints them as one table at the end of a file, with the
// machine's load beside them, and keeps them as JSON in the output folder.
import { mkdirSync, writeFileSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import { resolve } from 'node:path';

export interface Figure {
  name: string;
  value: number;
  unit: string;
  floor?: { name: string; value: number };
  goal?: string;
}

/** The folder for figures and the benches' own files: VELMAR_BENCH_OUT, else build/bench. */
export function benchOut(): string {
  const dir = resolve(process.env.VELMAR_BENCH_OUT || resolve(import.meta.dirname, '../build/bench'));
  mkdirSync(dir, { recursive: true });
  return dir;
}

export function percentile(samples: number[], p: number): number {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

export function median(samples: number[]): number {
  return percentile(samples, 50);
}

export function machineLoad(): string {
  const [one, five, fifteen] = loadavg().map((n) => n.toFixed(2));
  return `machine load ${one} ${five} ${fifteen} (1, 5, 15 min), ${availableParallelism()} cores`;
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
  const load = machineLoad();
  console.log(`\n== ${title} (${load})\n${lines.join('\n')}\n`);
  writeFileSync(
    resolve(benchOut(), `${title.replace(/[^a-z0-9]+/gi, '-').toLowerCase()}.json`),
    JSON.stringify({ load, figures }, null, 2),
  );
}
