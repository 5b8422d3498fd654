import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { installTransport } from '../bridge/bridge';
import { HttpHost } from '../services/testing/httpHost';
import { json, silent, startLoopback, text, type Loopback } from '../services/testing/loopback';
import { recogniseIdentifier } from './identifiers';
import { LookupError, lookupDoi, lookupServers, lookupSource, type LookupOptions } from './lookup';

const fixture = (name: string) => readFileSync(join(__dirname, 'fixtures', name), 'utf8');
const articleDoi = '10.1002/(SICI)1096-987X(199803)19:4<377::AID-JCC1>3.0.CO;2-P';
const chapterDoi = '10.1007/978-3-030-12346-3_4';

let server: Loopback;
let host: HttpHost;
let options: LookupOptions;

beforeAll(async () => {
  server = await startLoopback();
  options = {
    servers: { crossref: `${server.url}/crossref`, openLibrary: `${server.url}/ol`, googleBooks: `${server.url}/gb` },
    timeoutMs: 1500,
    today: new Date(2025, 2, 14),
  };
});
afterAll(() => server.close());
beforeEach(() => {
  server.routes.clear();
  server.received.length = 0;
  host = new HttpHost();
  installTransport(host);
});
afterEach(() => installTransport(undefined));

const crossref = (doi: string) => `/crossref/works/${encodeURIComponent(doi)}`;
const failure = (promise: Promise<unknown>) =>
  promise.then(
    () => null,
    (error: unknown) => error as LookupError,
  );

describe('recognising identifiers', () => {
  it.each([
    ['doi:10.1000/xyz123.', 'doi', '10.1000/xyz123'],
    ['https://doi.org/10.1000/abc(1)-2;', 'doi', '10.1000/abc(1)-2'],
    ['978-88-06-21925-3', 'isbn', '9788806219253'],
    ['88-06-21925-x', 'isbn', '880621925X'],
    ['ISBN: 979 12 345 6789 0', 'isbn', '9791234567890'],
    ['  https://example.org/a ', 'url', 'https://example.org/a'],
    ['www.example.org', 'url', 'https://www.example.org'],
    ['977-88-06-21925-3', 'none', ''],
    ['ftp://example.org', 'none', ''],
    ['', 'none', ''],
  ])('%j is %s', (typed, kind, value) => expect(recogniseIdentifier(typed)).toEqual({ kind, value }));
});

describe('DOI look-up at Crossref', () => {
  it('maps a journal article and sends the DOI URL-encoded through the host proxy', async () => {
    server.routes.set(crossref(articleDoi), text(200, fixture('crossref-article.json'), 'application/json'));
    // This DOI holds < and >, which a pasted text cannot carry (they end a DOI there): asked directly.
    const source = await lookupDoi(articleDoi, options);
    expect(source).toMatchObject({
      type: 'article',
      authors: [
        { family: 'Sigfridsson', given: 'Emma' },
        { family: 'Ryde', given: 'Ulf' },
        { family: 'Consortium for Charges', given: '' },
      ],
      title: 'Comparison of methods for deriving atomic charges from the electrostatic potential and moments',
      container: 'Journal of Computational Chemistry',
      publisher: 'Wiley',
      year: '1998',
      volume: '19',
      issue: '4',
      pages: '377-395',
      doi: articleDoi,
    });
    expect(host.calls[0].cmd).toBe('http_request');
    expect(server.received[0]).toMatchObject({ method: 'GET', path: crossref(articleDoi) });
  });

  it('maps a chapter with editors, subtitle, place and ISBN; markup in titles becomes text', async () => {
    server.routes.set(crossref(chapterDoi), text(200, fixture('crossref-chapter.json'), 'application/json'));
    expect(await lookupSource(chapterDoi, options)).toMatchObject({
      type: 'chapter',
      title: 'The Homo question: Walking & cities',
      editors: [{ family: 'Neri', given: 'Giulia Maria' }],
      container: 'Slow Mobility',
      place: 'Cham',
      year: '2019',
      isbn: '9783030123456',
    });
  });

  it.each([
    ['not found', text(404, 'Resource not found.'), 'not-found', 'DOI non trovato'],
    ['a server error', text(503, '<html>busy</html>', 'text/html'), 'failed', 'HTTP 503'],
    ['a page that is not JSON', text(200, '<html>login</html>', 'text/html'), 'invalid', 'risposta non valida del servizio'],
    [
      'an answer of another kind',
      json(200, { status: 'ok', 'message-type': 'work-list', message: { items: [] } }),
      'invalid',
      'risposta non valida del servizio',
    ],
    [
      'an answer about another DOI',
      json(200, { status: 'ok', 'message-type': 'work', message: { DOI: '10.9999/other', title: ['Altro'] } }),
      'invalid',
      'la risposta riguarda un altro DOI (10.9999/other)',
    ],
    [
      'an answer without title',
      json(200, { status: 'ok', 'message-type': 'work', message: { DOI: '10.1000/xyz', title: [] } }),
      'invalid',
      'la risposta non contiene un titolo',
    ],
    ['no answer in time', silent, 'failed', 'timeout'],
  ] as const)('reports %s', async (_name, route, code, message) => {
    server.routes.set(crossref('10.1000/xyz'), route);
    const error = await failure(lookupSource('10.1000/xyz', options));
    expect(error).toBeInstanceOf(LookupError);
    expect([error!.code, error!.message]).toEqual([code, message]);
  });

  it('passes on the proxy error when the service cannot be reached', async () => {
    const closed = await startLoopback();
    await closed.close();
    const error = await failure(lookupSource('10.1000/xyz', { ...options, servers: { ...options.servers!, crossref: closed.url } }));
    expect(error!.code).toBe('failed');
    expect(error!.message).toMatch(/ECONNREFUSED|refused/i);
  });
});

describe('ISBN look-up', () => {
  const ol = '/ol/api/books?bibkeys=ISBN:9788806219253&format=json&jscmd=data';
  const gb = '/gb/books/v1/volumes?q=isbn:9788806219253';

  it('reads Open Library first', async () => {
    server.routes.set(ol, text(200, fixture('openlibrary.json'), 'application/json'));
    expect(await lookupSource('978-88-06-21925-3', options)).toEqual(
      expect.objectContaining({
        type: 'book',
        authors: [{ family: 'Levi', given: 'Primo' }],
        title: 'Se questo è un uomo: La tregua',
        publisher: 'Einaudi',
        place: 'Torino',
        year: '2014',
        isbn: '9788806219253',
      }),
    );
    expect(server.received.map((request) => request.path)).toEqual([ol]);
  });

  it('falls back to Google Books when Open Library has nothing, and accepts only the ISBN asked', async () => {
    server.routes.set(ol, json(200, {}));
    const book = JSON.parse(fixture('googlebooks.json'));
    book.items[0].volumeInfo.industryIdentifiers[1].identifier = '9788806219253';
    server.routes.set(gb, json(200, book));
    expect(await lookupSource('9788806219253', options)).toMatchObject({
      title: 'Il sistema periodico',
      authors: [
        { family: 'Levi', given: 'Primo' },
        { family: 'Ferrero', given: 'Ernesto' },
      ],
      year: '2005',
    });
    server.routes.set(gb, text(200, fixture('googlebooks.json'), 'application/json'));
    expect(await failure(lookupSource('9788806219253', options))).toMatchObject({ code: 'not-found', message: 'ISBN non trovato' });
  });

  it.each([
    ['neither has it', json(200, {}), json(200, { kind: 'books#volumes', totalItems: 0 }), 'not-found', 'ISBN non trovato'],
    [
      'Open Library fails and Google has nothing',
      text(500, 'oops'),
      json(200, { kind: 'books#volumes', totalItems: 0 }),
      'not-found',
      'ISBN non trovato',
    ],
    ['both fail', text(500, 'oops'), text(429, 'quota'), 'failed', 'HTTP 429'],
  ] as const)('when %s', async (_name, olRoute, gbRoute, code, message) => {
    server.routes.set(ol, olRoute);
    server.routes.set(gb, gbRoute);
    expect(await failure(lookupSource('9788806219253', options))).toMatchObject({ code, message });
  });

  it('an ISBN-10 matches the ISBN-13 that Google Books lists', async () => {
    server.routes.set('/ol/api/books', json(200, {}));
    server.routes.set(
      '/gb/books/v1/volumes',
      text(200, fixture('googlebooks.json').replace('"8806175130"', '"0000000000"'), 'application/json'),
    );
    expect((await lookupSource('88-061-7513-0', options)).title).toBe('Il sistema periodico');
  });
});

describe('web page look-up', () => {
  it('reads a journal article from citation metadata', async () => {
    server.routes.set('/articolo', text(200, fixture('page-article.html'), 'text/html; charset=utf-8'));
    const address = `${server.url}/articolo`;
    expect(await lookupSource(address, options)).toEqual(
      expect.objectContaining({
        type: 'article',
        title: 'La città lenta: "mobilità" e spazio',
        authors: [
          { family: 'Rossi', given: 'Mario' },
          { family: 'Bianchi', given: 'Anna' },
        ],
        year: '2021',
        container: 'Rivista di studi urbani',
        publisher: 'Il Mulino',
        volume: '12',
        issue: '3',
        pages: '45-67',
        url: address,
        accessed: '2025-03-14',
      }),
    );
  });

  it('a plain page is a web page named after its site; markup in its data stays text', async () => {
    server.routes.set('/piano', text(200, fixture('page-web.html'), 'text/html'));
    const source = await lookupSource(`${server.url}/piano`, options);
    expect(source).toMatchObject({
      type: 'web',
      title: '<script>alert(1)</script> Piano ciclabile',
      container: '127.0.0.1',
      year: '2022',
      authors: [{ family: 'Neri', given: 'Giulia Maria' }],
    });
  });

  it('takes the data of a DOI named in the page from Crossref, keeping the page address', async () => {
    server.routes.set('/doi-page', text(200, `<meta name="citation_doi" content="doi:${chapterDoi}"><title>X</title>`, 'text/html'));
    server.routes.set(crossref(chapterDoi), text(200, fixture('crossref-chapter.json'), 'application/json'));
    expect(await lookupSource(`${server.url}/doi-page`, options)).toMatchObject({
      type: 'chapter',
      title: 'The Homo question: Walking & cities',
      url: `${server.url}/doi-page`,
    });
  });

  it('falls back to the page data when Crossref does not know the DOI', async () => {
    server.routes.set(
      '/doi-page',
      text(
        200,
        '<meta name="DC.identifier" content="10.1000/ignoto"><meta property="og:site_name" content="Sito"><title>Titolo</title>',
        'text/html',
      ),
    );
    expect(await lookupSource(`${server.url}/doi-page`, options)).toMatchObject({ type: 'web', title: 'Titolo', container: 'Sito' });
  });

  it('reports a page that answers with an error status', async () => {
    expect(await failure(lookupSource(`${server.url}/manca`, options))).toMatchObject({ code: 'failed', message: 'HTTP 404' });
  });

  it('refuses text that is no identifier', async () => {
    expect(await failure(lookupSource('Se questo è un uomo', options))).toMatchObject({ code: 'unrecognised' });
  });
});

describe('service addresses', () => {
  it('come from settings, with the public services for missing or blank ones', () => {
    expect(lookupServers({ crossrefServer: ' http://127.0.0.1:9/cr/ ', openLibraryServer: '  ' })).toEqual({
      crossref: 'http://127.0.0.1:9/cr',
      openLibrary: 'https://openlibrary.org',
      googleBooks: 'https://www.googleapis.com',
    });
  });
});
