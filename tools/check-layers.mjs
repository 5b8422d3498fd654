#!/usr/bin/env node
// Checks the direction of imports in the web UI: a folder imports only folders of its own
// layer's rank or below, sibling features never import each other, the pure layers import
// neither React nor a store library, and no two folders of shipped code (at any depth; a
// folder and its own subfolders count as one) import each other through a cycle. Prints every offending import and exits 1; silent and 0 when clean.
//
// Usage: node tools/check-layers.mjs [--graph] [root]

import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, normalize, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

/** Layers from the bottom up; folders on one line share a rank and must not import each other. */
export const layers = [
  ['text', 'bridge'],
  ['model'],
  ['citations'],
  ['state'],
  ['storage'],
  ['services'],
  ['editor'],
  ['export', 'import'],
  ['spelling', 'bibliography'],
  ['shell'],
];

/** Folders of pure logic: no UI library and no store library. */
const pureFolders = new Set(['text', 'bridge', 'model', 'citations']);
const impureLibraries = /^(react|react-dom|zustand|@tiptap\/react)(\/|$)/;

const rankOf = new Map(layers.flatMap((folders, rank) => folders.map((folder) => [folder, rank])));

const importPattern =
  /(?:^|[^.\w$])(?:import|export)\s*(?:type\s+)?(?:[\w*${}\s,]+?\s+from\s+)?['"]([^'"]+)['"]|(?:^|[^.\w$])import\(\s*['"]([^'"]+)['"]\s*\)|vi\.mock\(\s*['"]([^'"]+)['"]/g;

function sourceFiles(folder) {
  const found = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) found.push(...sourceFiles(path));
    else if (/\.(ts|tsx|mts|mjs|js)$/.test(entry.name) && !entry.name.endsWith('.d.ts')) found.push(path);
  }
  return found;
}

/** Removes comments so that example imports in them are not read as imports. */
function withoutComments(text) {
  return text.replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/(^|[^:'"`\\])\/\/.*$/gm, '$1');
}

const candidates = ['', '.ts', '.tsx', '.mjs', '.js', '.json', '/index.ts', '/index.tsx'];

function resolveImport(fromFile, specifier) {
  const base = normalize(join(dirname(fromFile), specifier.split('?')[0]));
  for (const suffix of candidates) {
    try {
      if (statSync(base + suffix).isFile()) return base + suffix;
    } catch {
      // not this candidate
    }
  }
  return base;
}

/** Every import of the UI as { from, to, specifier } with paths relative to `ui/`. */
export function readImports(uiRoot) {
  const imports = [];
  for (const file of sourceFiles(uiRoot)) {
    const text = withoutComments(readFileSync(file, 'utf8'));
    for (const match of text.matchAll(importPattern)) {
      const specifier = match[1] ?? match[2] ?? match[3];
      const from = relative(uiRoot, file).split(sep).join('/');
      if (specifier.startsWith('.')) {
        const to = relative(uiRoot, resolveImport(file, specifier)).split(sep).join('/');
        imports.push({ from, to, specifier });
      } else {
        imports.push({ from, to: null, specifier });
      }
    }
  }
  return imports;
}

// Tests and their helpers may reach across sibling folders; shipped code may not.
const isTestSupport = (path) => /\.test\.tsx?$|(^|\/)(testing|fixtures|dev)\//.test(path);
const topFolder = (path) => (path.includes('/') ? path.slice(0, path.indexOf('/')) : null);
const folderOf = (path) => (path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '.');

/** The offences of a list of imports, as readable lines. */
export function findOffences(imports) {
  const offences = [];
  const edges = new Map();
  for (const { from, to, specifier } of imports) {
    const source = topFolder(from);
    if (!source) continue;
    if (to === null) {
      if (pureFolders.has(source) && impureLibraries.test(specifier)) {
        offences.push(`${from}: '${specifier}' — ${source}/ holds pure logic and imports no UI or store library`);
      }
      continue;
    }
    if (to.startsWith('..')) {
      offences.push(`${from}: '${specifier}' leaves ui/`);
      continue;
    }
    const target = topFolder(to);
    if (target && target !== source) {
      const sourceRank = rankOf.get(source);
      const targetRank = rankOf.get(target);
      if (sourceRank === undefined) offences.push(`${from}: folder ${source}/ has no place in the layers`);
      else if (targetRank === undefined) offences.push(`${from}: '${specifier}' imports ${target}/, which has no place in the layers`);
      else if (targetRank > sourceRank) offences.push(`${from}: '${specifier}' imports upward (${source}/ → ${target}/)`);
      else if (targetRank === sourceRank)
        offences.push(`${from}: '${specifier}' imports a sibling of the same layer (${source}/ → ${target}/)`);
    }
    const a = folderOf(from);
    const b = folderOf(to);
    const nested = `${a}/`.startsWith(`${b}/`) || `${b}/`.startsWith(`${a}/`);
    if (!nested && !isTestSupport(from) && !isTestSupport(to)) {
      if (!edges.has(a)) edges.set(a, new Map());
      if (!edges.get(a).has(b)) edges.get(a).set(b, `${from} → ${to}`);
    }
  }
  offences.push(...folderCycles(edges));
  return offences;
}

/** Folder cycles, each reported once with one import per step. */
function folderCycles(edges) {
  const found = [];
  const state = new Map();
  const stack = [];
  const seen = new Set();
  const visit = (node) => {
    state.set(node, 'open');
    stack.push(node);
    for (const next of edges.get(node)?.keys() ?? []) {
      if (state.get(next) === 'open') {
        const cycle = stack.slice(stack.indexOf(next));
        const key = [...cycle].sort().join(' ');
        if (!seen.has(key)) {
          seen.add(key);
          const steps = cycle.map((folder, i) => edges.get(folder).get(cycle[(i + 1) % cycle.length]));
          found.push(`folder cycle ${[...cycle, next].join(' → ')}:\n    ${steps.join('\n    ')}`);
        }
      } else if (!state.has(next)) {
        visit(next);
      }
    }
    stack.pop();
    state.set(node, 'done');
  };
  for (const node of [...edges.keys()].sort()) if (!state.has(node)) visit(node);
  return found;
}

function printGraph(imports) {
  const counts = new Map();
  for (const { from, to } of imports) {
    const a = topFolder(from);
    const b = to && topFolder(to);
    if (a && b && a !== b) counts.set(`${a} → ${b}`, (counts.get(`${a} → ${b}`) ?? 0) + 1);
  }
  for (const [edge, count] of [...counts].sort()) console.log(`${edge.padEnd(28)} ${count}`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const graph = args.includes('--graph');
  const root = args.find((arg) => !arg.startsWith('--')) ?? join(dirname(fileURLToPath(import.meta.url)), '..');
  const imports = readImports(join(root, 'ui'));
  if (graph) printGraph(imports);
  const offences = findOffences(imports);
  for (const offence of offences) console.error(offence);
  if (offences.length > 0) {
    console.error(`\n${offences.length} import rule offence(s). Layers, bottom up: ${layers.map((l) => l.join(' ')).join(' → ')}`);
    process.exit(1);
  }
}
