import { describe, expect, it } from 'vitest';
import { buildExportView } from '../exportview';
import { fn, h, p, sampleThesis, txt } from '../testing/sample';
import type { ContentNode, Thesis } from '../../model/types';
import { buildPlainText } from './plaintext';

const textOf = (thesis: Thesis) => buildPlainText(buildExportView(thesis, null, 'print'));

function thesisWith(
  chapters: Array<{ title: string; numbered?: boolean; content: ContentNode[] }>,
  meta: Record<string, unknown> = {},
): Thesis {
  const thesis = sampleThesis({ meta });
  return {
    ...thesis,
    chapters: chapters.map((chapter, i) => ({
      id: `chapter00${i}`,
      title: chapter.title,
      numbered: chapter.numbered,
      content: { type: 'doc', content: chapter.content },
    })),
  };
}

describe('plain text', () => {
  it('writes the title block, chapter headings underlined and notes after their chapter', () => {
    const text = textOf(
      thesisWith(
        [
          { title: 'Premessa', numbered: false, content: [p(txt('Prima.'), fn('note000001', 'Nota uno.'))] },
          {
            title: 'Un titolo di capitolo davvero molto lungo che supera di gran lunga i sessanta caratteri',
            content: [
              h(2, 'sec0000001', 'Metodo'),
              p(txt('Testo'), fn('note000002', 'Nota due.'), txt(' e altro'), fn('note000003', 'Nota tre.')),
            ],
          },
        ],
        { acknowledgements: '' },
      ),
    );
    const long = '1. UN TITOLO DI CAPITOLO DAVVERO MOLTO LUNGO CHE SUPERA DI GRAN LUNGA I SESSANTA CARATTERI';
    expect(text).toBe(
      [
        'LA CITTÀ LENTA',
        'Mobilità dolce e spazio pubblico',
        '',
        'Anna Rossi – Università di Bologna – 2025/26',
        '',
        'A chi cammina.',
        '',
        'E a chi aspetta.',
        '',
        '',
        'PREMESSA',
        '========',
        '',
        'Prima.[1]',
        '',
        '----',
        '[1] Nota uno.',
        '',
        '',
        long,
        '='.repeat(60),
        '',
        '1.1 Metodo',
        'Testo[1] e altro[2]',
        '',
        '----',
        '[1] Nota due.',
        '[2] Nota tre.',
        '',
      ].join('\n'),
    );
  });

  it('puts acknowledgements at the end even when the thesis opens with them', () => {
    const text = textOf(sampleThesis({ meta: { acknowledgementsPosition: 'start' } }));
    expect(text.endsWith('\n\n\nRINGRAZIAMENTI\n\nGrazie a tutti.\n')).toBe(true);
    expect(text.indexOf('Grazie a tutti.')).toBeGreaterThan(text.indexOf('RISULTATI'));
  });

  it('writes figures, lists, attachment pages and videos as text', () => {
    const text = textOf(sampleThesis());
    expect(text).toContain(
      '\n[Fig. 1.1 — Mappa del centro (OpenStreetMap, CC BY-SA)]\n[Fig. 1.2 — Immagine persa]\n• primo\n• secondo\n• terzo\n',
    );
    expect(text).toContain('\nVideo: https://www.youtube.com/watch?v=dQw4w9WgXcQ\n');
    expect(text).toContain('Vedi § 1.1.1 e Fig. 1.1 e Capitolo 2 e [rimando non valido].');
    const attachment = textOf(thesisWith([{ title: 'Allegati', content: [{ type: 'pdfPage', attrs: { attachmentId: 'gone' } }] }]));
    expect(attachment).toContain('\n[Documento originale allegato e non modificato]\n');
  });

  it('never leaves more than two empty lines in a row', () => {
    const text = textOf(thesisWith([{ title: 'Vuoto', content: [p(), p(), p(), p(), p(txt('fine'))] }], { dedication: '', author: '' }));
    expect(text).not.toMatch(/\n{4}/);
    expect(text).toContain('1. VUOTO\n========\n\n\nfine\n');
  });

  it('writes "Tesi" for a thesis with no chapters and empty metadata', () => {
    const thesis = thesisWith([], {
      title: '',
      subtitle: '',
      author: '',
      university: '',
      academicYear: '',
      dedication: '',
      acknowledgements: '',
    });
    expect(textOf(thesis)).toBe('TESI\n');
  });
});
