// The thesis model on the generated 300-page thesis: load, save, recompute on a change,
// word count and the protection envelope, each beside plain JSON work as the floor.
import { afterAll, beforeAll, it } from 'vitest';
import { computeOutline } from '../ui/model/outline';
import { thesisWords } from '../ui/model/content';
import { buildNotesIndex } from '../ui/citations/notesindex';
import { useThesis } from '../ui/state/thesisStore';
import type { Chapter, ContentNode, Thesis } from '../ui/model/types';
import { createEnvelope, generateRecoveryCode, openEnvelope, sealWithState } from '../ui/storage/envelope';
import { parseThesis, serializeThesis } from '../ui/storage/fileformat';
import { generateThesis } from './generate';
import { median, printFigures, type Figure } from './report';

const figures: Figure[] = [];
let thesis: Thesis;
let text: string;

/** Median wall time of `runs` calls after one warm-up call. */
async function time(runs: number, work: () => unknown): Promise<number> {
  await work();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await work();
    samples.push(performance.now() - start);
  }
  return median(samples);
}

afterAll(() => printFigures('thesis model (Node)', figures));

beforeAll(() => {
  thesis = generateThesis();
  text = serializeThesis(thesis);
  const chapters = thesis.chapters;
  let footnotes = 0;
  let cites = 0;
  let figuresCount = 0;
  const count = (node: ContentNode) => {
    if (node.type === 'footnote') footnotes++;
    if (node.type === 'cite') cites++;
    if (node.type === 'figure') figuresCount++;
    node.content?.forEach(count);
  };
  chapters.forEach((chapter) => count(chapter.content));
  console.log(
    `generated thesis: ${thesisWords(thesis)} words, ${chapters.length} chapters, ${footnotes} footnotes, ${cites} citations, ` +
      `${figuresCount} figures, ${(text.length / 1e6).toFixed(1)} MB of file text`,
  );
});

it('measures load, save, recompute and word count', async () => {
  const load = await time(5, () => useThesis.getState().load(parseThesis(text), '/tmp/tesi.velmar'));
  const parseFloor = await time(5, () => JSON.parse(text));
  figures.push({
    name: 'parse + normalise + load into the store',
    value: load,
    unit: 'ms',
    floor: { name: 'JSON.parse of the file', value: parseFloor },
  });

  const loaded = useThesis.getState().project!;
  const save = await time(5, () => serializeThesis(loaded));
  const stringifyFloor = await time(5, () => JSON.stringify(loaded));
  figures.push({ name: 'serialise', value: save, unit: 'ms', floor: { name: 'JSON.stringify of the thesis', value: stringifyFloor } });

  // One word added to a paragraph of the middle chapter, as the editor writes it back.
  const chapter = loaded.chapters[6];
  let round = 0;
  const withOneMoreWord = (): Chapter['content'] => {
    const blocks = chapter.content.content.slice();
    const index = blocks.findIndex((block) => block.type === 'paragraph');
    const first = blocks[index].content![0];
    blocks[index] = {
      ...blocks[index],
      content: [{ ...first, text: `parola${round++} ${first.text}` }, ...blocks[index].content!.slice(1)],
    };
    return { ...chapter.content, content: blocks };
  };
  const update = await time(21, () => useThesis.getState().updateChapter(chapter.id, { content: withOneMoreWord() }));
  const current = () => useThesis.getState().project!;
  const chaptersFloor = await time(21, () => JSON.stringify(current().chapters));

  // Cold figures: every run gets chapters never seen before, so nothing is remembered
  // from an earlier run (the copies are made outside the timed part).
  const copies = Array.from({ length: 12 }, () => ({
    ...current(),
    chapters: JSON.parse(JSON.stringify(current().chapters)) as Chapter[],
  }));
  const cold = async (work: (thesis: Thesis) => unknown) => {
    const samples: number[] = [];
    for (const copy of copies) {
      const start = performance.now();
      await work(copy);
      samples.push(performance.now() - start);
    }
    return median(samples.slice(1));
  };
  const recomputeCold = await cold((copy) => {
    computeOutline(copy);
    buildNotesIndex(copy, null);
  });
  figures.push(
    {
      name: 'store update after a one-word change (outline + notes + word statistics)',
      value: update,
      unit: 'ms',
      floor: { name: 'JSON.stringify of the chapters', value: chaptersFloor },
      goal: '< 5 ms',
    },
    {
      name: 'outline + notes index of the whole thesis, cold',
      value: recomputeCold,
      unit: 'ms',
      floor: { name: 'JSON.stringify of the chapters', value: chaptersFloor },
    },
  );

  const wordsCold = await cold((copy) => thesisWords(copy));
  figures.push({
    name: 'word count of the whole thesis, cold',
    value: wordsCold,
    unit: 'ms',
    floor: { name: 'JSON.stringify of the chapters', value: chaptersFloor },
  });
});

it('measures sealing and opening the protection envelope', async () => {
  const code = generateRecoveryCode();
  const { state } = await createEnvelope('{}', 'una password lunga', code);
  const seal = await time(5, () => sealWithState(text, state));
  const sealed = await sealWithState(text, state);
  const open = await time(3, () => openEnvelope(sealed, 'una password lunga', 'password'));
  const stringifyFloor = await time(5, () => JSON.stringify(thesis));
  const parseFloor = await time(5, () => JSON.parse(text));
  figures.push(
    {
      name: `seal with the open state (${(text.length / 1e6).toFixed(1)} MB; Node has no native Base64, see the app figure)`,
      value: seal,
      unit: 'ms',
      floor: { name: 'JSON.stringify of the thesis', value: stringifyFloor },
      goal: '< 150 ms',
    },
    {
      name: 'open with the password (PBKDF2 310,000 + decrypt)',
      value: open,
      unit: 'ms',
      floor: { name: 'JSON.parse of the file', value: parseFloor },
    },
  );
});
