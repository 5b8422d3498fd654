import { describe, expect, it } from 'vitest';
import { youtubeId } from './youtube';

describe('youtubeId', () => {
  const id = 'dQw4w9WgXcQ';
  it.each([
    ['watch page', `https://www.youtube.com/watch?v=${id}`, id],
    ['watch page with more parameters', `https://www.youtube.com/watch?feature=share&v=${id}&t=42s`, id],
    ['mobile watch page', `https://m.youtube.com/watch?v=${id}`, id],
    ['short link', `https://youtu.be/${id}`, id],
    ['short link with a start time', `https://youtu.be/${id}?t=3`, id],
    ['embed address', `https://www.youtube.com/embed/${id}?start=30`, id],
    ['privacy embed address', `https://www.youtube-nocookie.com/embed/${id}`, id],
    ['shorts', `https://youtube.com/shorts/${id}`, id],
    ['typed without scheme', `youtu.be/${id}`, id],
    ['surrounding spaces', `  https://youtu.be/${id} `, id],
    ['id too short', 'https://www.youtube.com/watch?v=abc', null],
    ['id too long on a short link', `https://youtu.be/${id}123`, null],
    ['id with a forbidden character', 'https://youtu.be/dQw4w9WgXc!', null],
    ['watch page without v', 'https://www.youtube.com/watch?list=PL123', null],
    ['channel page', 'https://www.youtube.com/channel/UCabcdefghij', null],
    ['home page', 'https://www.youtube.com/', null],
    ['another video site', 'https://vimeo.com/123456', null],
    ['a host that only ends like YouTube', `https://notyoutube.com/watch?v=${id}`, null],
    ['YouTube only in the path', `https://example.org/youtube/watch?v=${id}`, null],
    ['not a web address', `javascript:alert('${id}')`, null],
    ['not an address at all', 'un video', null],
  ])('%s', (_name, address, expected) => {
    expect(youtubeId(address)).toBe(expected);
  });
});
