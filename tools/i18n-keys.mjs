#!/usr/bin/env node
// Lists the Italian interface texts of the web UI: every string passed to `t(...)`,
// `markText(...)` or a translator obtained from `useT()`, read with the TypeScript parser.
// Calls whose text is not written in place (a variable, a property, a template with
// values) are listed separately, because their texts can escape the translation tables.
//
//   node tools/i18n-keys.mjs                 summary: keys, missing and unused per table, dynamic calls
//   node tools/i18n-keys.mjs --json          everything as JSON (keys with places, dynamic calls, tables)
//   node tools/i18n-keys.mjs --missing en    the keys the English table lacks, as a JSON array
//   node tools/i18n-keys.mjs --missing en --template
//                                            the same as a JSON object of key → "" ready to fill
//   node tools/i18n-keys.mjs --unused en     keys of the English table no longer used, as a JSON array
//   node tools/i18n-keys.mjs --check         exit status 1 when a table lacks a key or breaks a placeholder
//
// Options: --root <repo folder> (default: the folder above tools/).

import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { API } from 'typescript/unstable/sync';
import { SyntaxKind } from 'typescript/unstable/ast';

const defaultRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** Modules that define translators, by path from the repository root, and what they export. */
const translatorModules = {
  'ui/text/i18n.ts': { t: 'translate', tp: 'translate', markText: 'translate' },
  'ui/shell/languageStore.ts': { useT: 'factory' },
};

const localesFolder = 'ui/text/locales';

const placeholderPattern = /\{([^{}]+)\}/g;

/** The placeholder names of a text, sorted, with repetitions (`{n}` twice counts twice). */
export function placeholdersOf(text) {
  return [...text.matchAll(placeholderPattern)].map((m) => m[1]).sort();
}

function isTestFile(file) {
  return /\.test\.tsx?$/.test(file) || file.split('/').includes('__tests__');
}

function isUiSource(file) {
  return file.startsWith('ui/') && /\.tsx?$/.test(file) && !file.endsWith('.d.ts') && !isTestFile(file);
}

/** Resolves a relative module specifier to a repository path with its extension, or null. */
function resolveSpecifier(root, fromFile, specifier) {
  if (!specifier.startsWith('.')) return null;
  const base = resolve(root, dirname(fromFile), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    if (/\.tsx?$/.test(candidate) && existsSync(candidate)) return relative(root, candidate).split(sep).join('/');
  }
  return null;
}

function stringOf(node) {
  return node.text;
}

/**
 * The literal texts an argument can take when it is written in place: a string, a template
 * without values, a concatenation of those, or either branch of a conditional. Null when
 * some part is computed.
 */
function literalTexts(node) {
  switch (node.kind) {
    case SyntaxKind.StringLiteral:
    case SyntaxKind.NoSubstitutionTemplateLiteral:
      return [stringOf(node)];
    case SyntaxKind.ParenthesizedExpression:
    case SyntaxKind.AsExpression:
    case SyntaxKind.SatisfiesExpression:
      return literalTexts(node.expression);
    case SyntaxKind.ConditionalExpression: {
      const a = literalTexts(node.whenTrue);
      const b = literalTexts(node.whenFalse);
      return a && b ? [...a, ...b] : null;
    }
    case SyntaxKind.BinaryExpression: {
      if (node.operatorToken.kind !== SyntaxKind.PlusToken) return null;
      const a = literalTexts(node.left);
      const b = literalTexts(node.right);
      return a && b && a.length === 1 && b.length === 1 ? [a[0] + b[0]] : null;
    }
    default:
      return null;
  }
}

/** What each module exports of the translators, following re-exports (`export { t } from …`). */
function translatorExports(root, files, sourceOf) {
  const exports = new Map(Object.entries(translatorModules).map(([file, names]) => [file, new Map(Object.entries(names))]));
  let changed = true;
  while (changed) {
    changed = false;
    for (const file of files) {
      const sf = sourceOf(file);
      if (!sf) continue;
      for (const statement of sf.statements) {
        if (statement.kind !== SyntaxKind.ExportDeclaration || !statement.moduleSpecifier) continue;
        const target = resolveSpecifier(root, file, stringOf(statement.moduleSpecifier));
        const from = target && exports.get(target);
        if (!from) continue;
        const own = exports.get(file) ?? new Map();
        const clause = statement.exportClause;
        const pairs = !clause
          ? [...from.keys()].map((name) => [name, name])
          : clause.kind === SyntaxKind.NamedExports
            ? clause.elements.map((el) => [(el.propertyName ?? el.name).text, el.name.text])
            : [];
        for (const [imported, exported] of pairs) {
          const role = from.get(imported);
          if (role && own.get(exported) !== role) {
            own.set(exported, role);
            changed = true;
          }
        }
        exports.set(file, own);
      }
    }
  }
  return exports;
}

/** The local names bound to translators in one file, from its imports. */
function localTranslators(root, file, sf, exports) {
  const direct = new Map(); // local name → role
  const namespaces = new Map(); // namespace name → exports map
  for (const statement of sf.statements) {
    if (statement.kind !== SyntaxKind.ImportDeclaration) continue;
    const target = resolveSpecifier(root, file, stringOf(statement.moduleSpecifier));
    const from = target && exports.get(target);
    const bindings = statement.importClause?.namedBindings;
    if (!from || !bindings) continue;
    if (bindings.kind === SyntaxKind.NamespaceImport) {
      namespaces.set(bindings.name.text, from);
    } else {
      for (const el of bindings.elements) {
        const role = from.get((el.propertyName ?? el.name).text);
        if (role) direct.set(el.name.text, role);
      }
    }
  }
  // Inside the defining modules themselves, their own names count as well.
  for (const [name, role] of Object.entries(translatorModules[file] ?? {})) direct.set(name, role);
  return { direct, namespaces };
}

function calleeRole(expression, locals) {
  if (expression.kind === SyntaxKind.Identifier) return locals.direct.get(expression.text);
  if (expression.kind === SyntaxKind.PropertyAccessExpression && expression.expression.kind === SyntaxKind.Identifier) {
    return locals.namespaces.get(expression.expression.text)?.get(expression.name.text);
  }
  return undefined;
}

/** Opens the repository's TypeScript project and hands each UI source file to `visit`. */
function withUiSources(root, visit) {
  const api = new API({ cwd: root });
  try {
    const snapshot = api.updateSnapshot({ openProject: join(root, 'tsconfig.json') });
    const project = snapshot.getProjects()[0];
    if (!project) throw new Error(`no TypeScript project in ${root}`);
    const program = project.program;
    const files = program
      .getSourceFileNames()
      .map((name) => relative(root, name).split(sep).join('/'))
      .filter(isUiSource)
      .sort();
    const cache = new Map();
    const sourceOf = (file) => {
      if (!cache.has(file)) cache.set(file, program.getSourceFile(join(root, file)) ?? null);
      return cache.get(file);
    };
    return visit(files, sourceOf);
  } finally {
    api.close();
  }
}

// Texts reached through constants. Many modules keep their labels in tables
// (`const titles = { … }`, `thesisTypes.map((name) => t(name))`, `<Field label="…" />`);
// the resolver below follows such a call's argument back to literal texts where it can:
// constants in scope or imported, parameters fed by `.map` over a constant, by calls of
// the enclosing function in the same file or by the attributes of its JSX elements.
// What it cannot follow stays listed as dynamic.

const unknown = Symbol('unknown');
const maxDepth = 8;

function union(...sets) {
  return sets.flat();
}

function isFunctionLike(node) {
  return (
    node.kind === SyntaxKind.ArrowFunction ||
    node.kind === SyntaxKind.FunctionExpression ||
    node.kind === SyntaxKind.FunctionDeclaration ||
    node.kind === SyntaxKind.MethodDeclaration
  );
}

function propName(nameNode) {
  if (!nameNode) return null;
  if (nameNode.kind === SyntaxKind.Identifier || nameNode.kind === SyntaxKind.StringLiteral || nameNode.kind === SyntaxKind.NumericLiteral)
    return nameNode.text;
  return null;
}

/** Values of a property (or of every property when `name` is null) of object values. */
function propertyOf(values, name) {
  const out = [];
  for (const v of values) {
    if (v && typeof v === 'object' && v.kind === 'obj') {
      if (name === null) for (const vs of v.props.values()) out.push(...vs);
      else if (v.props.has(name)) out.push(...v.props.get(name));
      else if (v.open) out.push(unknown);
    } else if (v && typeof v === 'object' && v.kind === 'arr') {
      if (name === null) for (const vs of v.items) out.push(...vs);
      else if (/^\d+$/.test(name)) out.push(...(v.items[Number(name)] ?? [unknown]));
      else out.push(unknown);
    } else out.push(unknown);
  }
  return out;
}

function itemsOf(values) {
  return propertyOf(values, null);
}

function makeResolver(root, sourceOf) {
  const declarationsIn = (container) => {
    const statements = container.statements ?? [];
    const found = new Map();
    for (const st of statements) {
      if (st.kind === SyntaxKind.VariableStatement) {
        for (const d of st.declarationList.declarations)
          if (d.name.kind === SyntaxKind.Identifier && d.initializer) found.set(d.name.text, d);
      }
    }
    return found;
  };

  const exportedConst = (file, name) => declarationsIn(sourceOf(file) ?? {}).get(name);

  function evalExpr(node, file, depth) {
    if (!node || depth > maxDepth) return [unknown];
    const literal = literalTexts(node);
    if (literal) return literal;
    switch (node.kind) {
      case SyntaxKind.ParenthesizedExpression:
      case SyntaxKind.AsExpression:
      case SyntaxKind.SatisfiesExpression:
      case SyntaxKind.NonNullExpression:
        return evalExpr(node.expression, file, depth);
      case SyntaxKind.ConditionalExpression:
        return union(evalExpr(node.whenTrue, file, depth), evalExpr(node.whenFalse, file, depth));
      case SyntaxKind.BinaryExpression: {
        const op = node.operatorToken.kind;
        if (op === SyntaxKind.QuestionQuestionToken || op === SyntaxKind.BarBarToken) {
          return union(evalExpr(node.left, file, depth), evalExpr(node.right, file, depth));
        }
        return [unknown];
      }
      case SyntaxKind.ObjectLiteralExpression: {
        const props = new Map();
        let open = false;
        for (const p of node.properties) {
          if (p.kind === SyntaxKind.PropertyAssignment && propName(p.name) !== null)
            props.set(propName(p.name), evalExpr(p.initializer, file, depth + 1));
          else if (p.kind === SyntaxKind.ShorthandPropertyAssignment) props.set(p.name.text, evalExpr(p.name, file, depth + 1));
          else open = true;
        }
        return [{ kind: 'obj', props, open }];
      }
      case SyntaxKind.ArrayLiteralExpression:
        return [
          {
            kind: 'arr',
            items: node.elements.map((el) =>
              el.kind === SyntaxKind.SpreadElement ? itemsOf(evalExpr(el.expression, file, depth + 1)) : evalExpr(el, file, depth + 1),
            ),
          },
        ];
      case SyntaxKind.ElementAccessExpression: {
        const key = node.argumentExpression;
        const target = evalExpr(node.expression, file, depth + 1);
        const literalKey = key.kind === SyntaxKind.StringLiteral || key.kind === SyntaxKind.NumericLiteral ? key.text : null;
        return propertyOf(target, literalKey);
      }
      case SyntaxKind.PropertyAccessExpression:
        return propertyOf(evalExpr(node.expression, file, depth + 1), node.name.text);
      case SyntaxKind.CallExpression: {
        const callee = node.expression;
        // Object.values / Object.entries / Object.keys over a constant table.
        if (
          callee.kind === SyntaxKind.PropertyAccessExpression &&
          callee.expression.kind === SyntaxKind.Identifier &&
          callee.expression.text === 'Object'
        ) {
          const target = evalExpr(node.arguments[0], file, depth + 1);
          const objects = target.filter((v) => v && typeof v === 'object' && v.kind === 'obj');
          if (objects.length !== target.length) return [unknown];
          if (callee.name.text === 'values') return [{ kind: 'arr', items: [itemsOf(objects)] }];
          if (callee.name.text === 'keys') return [{ kind: 'arr', items: [objects.flatMap((o) => [...o.props.keys()])] }];
          if (callee.name.text === 'entries') {
            return [{ kind: 'arr', items: [objects.flatMap((o) => [...o.props].map(([k, vs]) => ({ kind: 'arr', items: [[k], vs] })))] }];
          }
          return [unknown];
        }
        // A marked text: markText('…') is the text itself.
        if (callee.kind === SyntaxKind.Identifier && (callee.text === 'markText' || callee.text === 't'))
          return evalExpr(node.arguments[0], file, depth + 1);
        // .filter / .slice / .concat keep the items of their receiver.
        if (
          callee.kind === SyntaxKind.PropertyAccessExpression &&
          ['filter', 'slice', 'concat', 'sort', 'toSorted', 'reverse'].includes(callee.name.text)
        ) {
          return [{ kind: 'arr', items: [itemsOf(evalExpr(callee.expression, file, depth + 1))] }];
        }
        // A call of a function of this file or an imported one: what its returns can give.
        if (callee.kind === SyntaxKind.Identifier) return returnValues(callee, file, depth + 1);
        return [unknown];
      }
      case SyntaxKind.Identifier:
        return evalIdentifier(node, file, depth + 1);
      default:
        return [unknown];
    }
  }

  /** The values bound to the names of a binding pattern, following the path to `name`. */
  function bindingPath(pattern, name) {
    if (pattern.kind === SyntaxKind.Identifier) return pattern.text === name ? [] : null;
    const elements = pattern.elements ?? [];
    for (let i = 0; i < elements.length; i++) {
      const el = elements[i];
      if (el.kind !== SyntaxKind.BindingElement || el.dotDotDotToken) continue;
      const step = pattern.kind === SyntaxKind.ObjectBindingPattern ? propName(el.propertyName ?? el.name) : String(i);
      if (step === null) continue;
      const rest = bindingPath(el.name, name);
      if (rest) return [step, ...rest];
    }
    return null;
  }

  function follow(values, path) {
    return path.reduce((vs, step) => propertyOf(vs, step), values);
  }

  /** Values that reach parameter `index` of a function, from `.map`-style calls, direct calls and JSX. */
  function argumentValues(fn, index, file, depth) {
    const parent = fn.parent;
    if (parent?.kind === SyntaxKind.CallExpression && parent.arguments.includes(fn)) {
      const callee = parent.expression;
      if (
        callee.kind === SyntaxKind.PropertyAccessExpression &&
        ['map', 'forEach', 'flatMap', 'filter', 'some', 'every', 'find'].includes(callee.name.text)
      ) {
        return index === 0 ? itemsOf(evalExpr(callee.expression, file, depth + 1)) : [unknown];
      }
      return [unknown];
    }
    let name = null;
    if (fn.kind === SyntaxKind.FunctionDeclaration) name = fn.name?.text;
    else if (parent?.kind === SyntaxKind.VariableDeclaration && parent.name.kind === SyntaxKind.Identifier) name = parent.name.text;
    if (!name) return [unknown];
    const sf = sourceOf(file);
    const out = [];
    const visit = (node) => {
      if (node.kind === SyntaxKind.CallExpression && node.expression.kind === SyntaxKind.Identifier && node.expression.text === name) {
        out.push(...(node.arguments[index] ? evalExpr(node.arguments[index], file, depth + 1) : [unknown]));
      } else if (
        (node.kind === SyntaxKind.JsxSelfClosingElement || node.kind === SyntaxKind.JsxOpeningElement) &&
        node.tagName.kind === SyntaxKind.Identifier &&
        node.tagName.text === name &&
        index === 0
      ) {
        const props = new Map();
        let open = false;
        for (const attr of node.attributes.properties) {
          if (attr.kind !== SyntaxKind.JsxAttribute || attr.name.kind !== SyntaxKind.Identifier) {
            open = true;
            continue;
          }
          const init = attr.initializer;
          props.set(
            attr.name.text,
            !init
              ? [unknown]
              : init.kind === SyntaxKind.JsxExpression
                ? evalExpr(init.expression, file, depth + 1)
                : evalExpr(init, file, depth + 1),
          );
        }
        out.push({ kind: 'obj', props, open });
      }
      node.forEachChild(visit);
    };
    visit(sf);
    return out.length > 0 ? out : [unknown];
  }

  /** The function a name refers to at top level of a file, following one import. */
  function functionNamed(name, file) {
    const sf = sourceOf(file);
    if (!sf) return null;
    for (const st of sf.statements) {
      if (st.kind === SyntaxKind.FunctionDeclaration && st.name?.text === name) return { fn: st, file };
      if (st.kind === SyntaxKind.VariableStatement) {
        for (const d of st.declarationList.declarations) {
          if (d.name.kind === SyntaxKind.Identifier && d.name.text === name && d.initializer && isFunctionLike(d.initializer))
            return { fn: d.initializer, file };
        }
      }
      if (st.kind === SyntaxKind.ImportDeclaration && st.importClause?.namedBindings?.kind === SyntaxKind.NamedImports) {
        for (const el of st.importClause.namedBindings.elements) {
          if (el.name.text !== name) continue;
          const target = resolveSpecifier(root, file, stringOf(st.moduleSpecifier));
          return target && target !== file ? functionNamed((el.propertyName ?? el.name).text, target) : null;
        }
      }
    }
    return null;
  }

  function returnValues(callee, file, depth) {
    const found = functionNamed(callee.text, file);
    if (!found || !found.fn.body) return [unknown];
    const { fn } = found;
    if (fn.body.kind !== SyntaxKind.Block) return evalExpr(fn.body, found.file, depth);
    const out = [];
    const visit = (node) => {
      if (isFunctionLike(node)) return;
      if (node.kind === SyntaxKind.ReturnStatement) out.push(...(node.expression ? evalExpr(node.expression, found.file, depth) : []));
      node.forEachChild(visit);
    };
    fn.body.forEachChild(visit);
    return out.length > 0 ? out : [unknown];
  }

  function evalIdentifier(id, file, depth) {
    const name = id.text;
    for (let scope = id.parent; scope; scope = scope.parent) {
      if (isFunctionLike(scope)) {
        for (let i = 0; i < scope.parameters.length; i++) {
          const path = bindingPath(scope.parameters[i].name, name);
          if (path) return follow(argumentValues(scope, i, file, depth), path);
        }
      }
      if (scope.kind === SyntaxKind.ForOfStatement && scope.initializer.kind === SyntaxKind.VariableDeclarationList) {
        for (const d of scope.initializer.declarations) {
          const path = bindingPath(d.name, name);
          if (path) return follow(itemsOf(evalExpr(scope.expression, file, depth)), path);
        }
      }
      if (scope.statements) {
        const declaration = declarationsIn(scope).get(name);
        if (declaration && declaration !== id.parent) return evalExpr(declaration.initializer, file, depth);
      }
      if (scope.kind === SyntaxKind.SourceFile) {
        for (const st of scope.statements) {
          if (st.kind !== SyntaxKind.ImportDeclaration) continue;
          const bindings = st.importClause?.namedBindings;
          if (!bindings || bindings.kind !== SyntaxKind.NamedImports) continue;
          for (const el of bindings.elements) {
            if (el.name.text !== name) continue;
            const target = resolveSpecifier(root, file, stringOf(st.moduleSpecifier));
            const declaration = target && exportedConst(target, (el.propertyName ?? el.name).text);
            return declaration ? evalExpr(declaration.initializer, target, depth) : [unknown];
          }
        }
      }
    }
    return [unknown];
  }

  /** The texts an argument can take, and whether every way it can go was followed. */
  return function resolveTexts(node, file) {
    const values = evalExpr(node, file, 0);
    const texts = [...new Set(values.filter((v) => typeof v === 'string'))];
    return { texts, complete: values.length > 0 && values.every((v) => typeof v === 'string') };
  };
}

/**
 * The error classes of the UI (classes extending `Error`, directly or through another of
 * them), each with the position of its constructor's `message` parameter (-1 for none).
 */
function errorClasses(files, sourceOf) {
  const declared = new Map(); // name → class declaration
  for (const file of files) {
    const sf = sourceOf(file);
    if (!sf) continue;
    for (const statement of sf.statements) {
      if (statement.kind === SyntaxKind.ClassDeclaration && statement.name) declared.set(statement.name.text, statement);
    }
  }
  const parentOf = (declaration) => {
    for (const clause of declaration.heritageClauses ?? []) {
      if (clause.token !== SyntaxKind.ExtendsKeyword) continue;
      const parent = clause.types[0]?.expression;
      if (parent?.kind === SyntaxKind.Identifier) return parent.text;
    }
    return null;
  };
  const isError = (name, seen = new Set()) => {
    if (name === 'Error') return true;
    const declaration = declared.get(name);
    if (!declaration || seen.has(name)) return false;
    seen.add(name);
    const parent = parentOf(declaration);
    return parent !== null && isError(parent, seen);
  };
  // A class without a constructor of its own takes its parent's.
  const messageIndex = (name, seen = new Set()) => {
    const declaration = declared.get(name);
    if (!declaration || seen.has(name)) return -1;
    seen.add(name);
    const constructor = declaration.members.find((member) => member.kind === SyntaxKind.Constructor);
    if (!constructor) return messageIndex(parentOf(declaration), seen);
    return constructor.parameters.findIndex((p) => p.name.kind === SyntaxKind.Identifier && p.name.text === 'message');
  };
  const found = new Map();
  for (const name of declared.keys()) if (isError(name)) found.set(name, messageIndex(name));
  return found;
}

function inErrorClass(node, errors) {
  for (let at = node.parent; at; at = at.parent) {
    if (at.kind === SyntaxKind.ClassDeclaration) return Boolean(at.name && errors.has(at.name.text));
  }
  return false;
}

/**
 * Extracts the interface texts under `root`/ui. Answers `keys` (text → places "file:line";
 * texts found through a constant carry "(via …)") and `dynamic` (calls whose first argument
 * is not a literal text, with the texts that could be followed and whether that was all).
 */
export function extractKeys(root = defaultRoot) {
  return withUiSources(root, (files, sourceOf) => {
    const exports = translatorExports(root, files, sourceOf);
    const resolveTexts = makeResolver(root, sourceOf);
    const errors = errorClasses(files, sourceOf);
    const keys = new Map();
    const dynamic = [];
    const add = (text, where) => {
      if (!keys.has(text)) keys.set(text, []);
      keys.get(text).push(where);
    };
    for (const file of files) {
      const sf = sourceOf(file);
      if (!sf) continue;
      const locals = localTranslators(root, file, sf, exports);
      const ownModule = Object.prototype.hasOwnProperty.call(translatorModules, file);
      const place = (node) => `${file}:${sf.getLineAndCharacterOfPosition(node.getStart(sf)).line + 1}`;
      const visit = (node) => {
        // `const tr = useT()` binds another translator name for the rest of the file.
        if (
          node.kind === SyntaxKind.VariableDeclaration &&
          node.name.kind === SyntaxKind.Identifier &&
          node.initializer?.kind === SyntaxKind.CallExpression &&
          calleeRole(node.initializer.expression, locals) === 'factory'
        ) {
          locals.direct.set(node.name.text, 'translate');
        }
        // Error texts are shown translated (`errorText`): the texts an error class gives
        // `super`, and what its callers pass as its `message` parameter.
        if (node.kind === SyntaxKind.CallExpression && node.expression.kind === SyntaxKind.SuperKeyword && inErrorClass(node, errors)) {
          for (const argument of node.arguments) for (const text of resolveTexts(argument, file).texts) add(text, place(node));
        }
        if (node.kind === SyntaxKind.NewExpression && node.expression.kind === SyntaxKind.Identifier && errors.has(node.expression.text)) {
          const argument = node.arguments?.[errors.get(node.expression.text)];
          if (argument) for (const text of resolveTexts(argument, file).texts) add(text, place(node));
        }
        if (node.kind === SyntaxKind.CallExpression && calleeRole(node.expression, locals) === 'translate') {
          const first = node.arguments[0];
          const texts = first ? literalTexts(first) : null;
          if (texts) {
            for (const text of texts) add(text, place(node));
          } else if (first && !ownModule) {
            // The translator modules pass their own parameters along; those are not texts.
            const where = place(node);
            const found = resolveTexts(first, file);
            for (const text of found.texts) add(text, `${where} (via ${first.getText(sf).slice(0, 60)})`);
            dynamic.push({
              place: where,
              call: node.getText(sf).replace(/\s+/g, ' ').slice(0, 160),
              texts: found.texts,
              complete: found.complete,
            });
          }
        }
        node.forEachChild(visit);
      };
      visit(sf);
    }
    return { keys, dynamic };
  });
}

/** The translation tables under ui/text/locales, by language id. */
export function readTables(root = defaultRoot) {
  const folder = join(root, localesFolder);
  const tables = {};
  if (!existsSync(folder)) return tables;
  for (const name of readdirSync(folder).sort()) {
    const match = /^([a-z]{2})\.json$/.exec(name);
    if (match) tables[match[1]] = JSON.parse(readFileSync(join(folder, name), 'utf8'));
  }
  return tables;
}

const pluralCategories = new Set(['zero', 'one', 'two', 'few', 'many', 'other']);

/**
 * The forms of a table entry: a text; for a count's key ("{n} parola|{n} parole") the texts
 * between "|" or the values of an object with a form per plural category. Null when the entry
 * is empty or not of those shapes.
 */
function formsOf(key, value) {
  if (typeof value === 'string') {
    if (value.trim() === '') return null;
    return key.includes('|') ? value.split('|') : [value];
  }
  if (!key.includes('|') || !value || typeof value !== 'object' || Array.isArray(value)) return null;
  const entries = Object.entries(value);
  if (typeof value.other !== 'string') return null;
  if (entries.some(([category, form]) => !pluralCategories.has(category) || typeof form !== 'string' || form.trim() === '')) return null;
  // "other" last: it is the form every count key must fill completely.
  return [...entries.filter(([category]) => category !== 'other').map(([, form]) => form), value.other];
}

/** Compares one table with the keys: missing keys, unused keys, broken placeholders and empty entries. */
export function compareTable(keys, table) {
  const missing = [...keys.keys()].filter((key) => !Object.prototype.hasOwnProperty.call(table, key));
  const unused = Object.keys(table).filter((key) => !keys.has(key));
  const placeholders = [];
  const empty = [];
  for (const [key, value] of Object.entries(table)) {
    const forms = formsOf(key, value);
    if (!forms) {
      empty.push(key);
      continue;
    }
    // A count's last form ("other") carries the placeholders of the Italian plural; the other
    // forms may leave some out ("one word", Arabic's dual) but bring in none of their own.
    const expected = placeholdersOf(key.split('|').at(-1));
    const other = placeholdersOf(forms.at(-1));
    const stray = forms.flatMap(placeholdersOf).filter((name) => !expected.includes(name));
    if (other.join(',') !== expected.join(',') || stray.length > 0) {
      placeholders.push({ key, value, expected, found: [...new Set([...other, ...stray])].sort() });
    }
  }
  return { missing, unused, placeholders, empty };
}

function main(argv) {
  const option = (name) => {
    const i = argv.indexOf(name);
    return i >= 0 ? argv[i + 1] : undefined;
  };
  const root = resolve(option('--root') ?? defaultRoot);
  const { keys, dynamic } = extractKeys(root);
  const tables = readTables(root);
  const reports = Object.fromEntries(Object.entries(tables).map(([id, table]) => [id, compareTable(keys, table)]));
  const out = (value) => process.stdout.write(`${JSON.stringify(value, null, 2)}\n`);

  const missingId = option('--missing');
  if (missingId) {
    const missing = reports[missingId]?.missing ?? [...keys.keys()];
    out(argv.includes('--template') ? Object.fromEntries(missing.map((key) => [key, ''])) : missing);
    return 0;
  }
  const unusedId = option('--unused');
  if (unusedId) {
    out(reports[unusedId]?.unused ?? []);
    return 0;
  }
  if (argv.includes('--json')) {
    out({ keys: Object.fromEntries(keys), dynamic, tables: reports });
    return 0;
  }

  const lines = [`${keys.size} interface texts in ui/`];
  let failing = false;
  for (const [id, report] of Object.entries(reports)) {
    const bad = report.missing.length + report.placeholders.length + report.empty.length;
    failing ||= bad > 0;
    lines.push(
      `${id}: ${report.missing.length} missing, ${report.placeholders.length} with wrong placeholders, ` +
        `${report.empty.length} empty, ${report.unused.length} unused`,
    );
    for (const p of report.placeholders) lines.push(`  ${id} placeholders differ: ${JSON.stringify(p.key)} → ${JSON.stringify(p.value)}`);
  }
  if (dynamic.length > 0) {
    const open = dynamic.filter((d) => !d.complete);
    lines.push(
      `${dynamic.length} calls whose text is not written in place; ${dynamic.length - open.length} of them followed to their texts, these not (fully):`,
    );
    for (const d of open) lines.push(`  ${d.place}  ${d.call}${d.texts.length > 0 ? `  [${d.texts.length} texts found]` : ''}`);
  }
  process.stdout.write(`${lines.join('\n')}\n`);
  return argv.includes('--check') && failing ? 1 : 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv.slice(2));
}
