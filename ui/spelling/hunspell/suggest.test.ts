import { describe, expect, it } from 'vitest';
import { HunspellEngine } from './engine';
import { loadEngine, systemDictionary } from '../fixtures/oracle';

// One dictionary word for each kind of candidate made from "abcd".
const ORDERED = HunspellEngine.fromText('TRY x\nREP 1\nREP cd zz\n', 'bacd\nacd\nabxd\nabcxd\nabzz\n');

describe('suggest', () => {
  it('gives replacement pairs, swaps, deletions, replacements and insertions in that order', () => {
    expect(ORDERED.suggest('abcd')).toEqual(['abzz', 'bacd', 'acd', 'abxd', 'abcxd']);
  });

  it('stops the edit candidates when the time budget is spent', () => {
    let clock = 0;
    const now = () => (clock += 5);
    // Each candidate costs 5 ms: the 24 before the budget runs out reach the replacements,
    // not the insertions.
    expect(ORDERED.suggest('abcd', { now, budgetMs: 120 })).toEqual(['abzz', 'bacd', 'acd', 'abxd']);
  });

  it('returns at most six', () => {
    const engine = HunspellEngine.fromText('TRY abcdefgh\n', 'xa\nxb\nxc\nxd\nxe\nxf\nxg\nxh\n');
    expect(engine.suggest('x')).toEqual(['xa', 'xb', 'xc', 'xd', 'xe', 'xf']);
    expect(engine.suggest('x', { max: 2 })).toHaveLength(2);
  });

  it('splits into two words when both parts are known', () => {
    const engine = HunspellEngine.fromText('', 'cat\ndog\n');
    expect(engine.suggest('catdog')).toEqual(['cat dog']);
  });

  it('turns `_` in a replacement pair into a space', () => {
    const engine = HunspellEngine.fromText('REP 1\nREP alot a_lot\n', 'a\nlot\n');
    // "a" is one character: a two-word candidate needs both words longer than that.
    expect(engine.suggest('alot')).toEqual(['lot']);
    const longer = HunspellEngine.fromText('REP 1\nREP inspite in_spite\n', 'in\nspite\n');
    expect(longer.suggest('inspite')).toEqual(['in spite']);
  });

  it('honours anchors in replacement pairs', () => {
    const engine = HunspellEngine.fromText('REP 2\nREP ^x y\nREP z$ w\n', 'yaxz\nxazw\nyazw\nxaxw\n');
    expect(engine.suggest('xaxz', { budgetMs: 0, now: () => 0 })).toEqual(['yaxz', 'xaxw']);
  });

  it.each([
    ['keeps an initial capital', 'Csaa', ['Casa']],
    ['drops candidates with capitals the word lacks', 'ixhone', []],
    ['keeps inner capitals the user typed', 'iPhne', ['iPhone']],
  ])('%s', (_name, word, expected) => {
    const engine = HunspellEngine.fromText('TRY o\nREP 1\nREP x P\n', 'casa\niPhone\n');
    expect(engine.suggest(word)).toEqual(expected);
  });

  it('does not offer words beginning or ending with a hyphen', () => {
    const engine = HunspellEngine.fromText('TRY -c\n', '-ab\nab-\nabc\n');
    expect(engine.suggest('ab')).toEqual(['abc']);
  });

  it('corrects common Italian misspellings with the Debian dictionary', () => {
    const engine = loadEngine(systemDictionary('it_IT'));
    // A generous budget: this checks the search, not its speed on a busy machine.
    const unhurried = { budgetMs: 60_000 };
    expect(engine.suggest('univresità', unhurried)[0]).toBe('università');
    expect(engine.suggest('perchè', unhurried)).toContain('perché');
    expect(engine.suggest('Parlerebero', unhurried)).toContain('Parlerebbero');
  });
});
