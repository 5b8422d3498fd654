import { resolveObjectURL } from 'node:buffer';
import { describe, expect, it } from 'vitest';
import { escapeHtml } from '../../text/escape';
import { releaseImagesExcept, withImageAddresses } from './imagerefs';

const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
const svgText = '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><text>a & b</text></svg>';
const svg = `data:image/svg+xml,${encodeURIComponent(svgText).replace(/%22/g, '"').replace(/%26/g, '&')}`;

const img = (src: string) => `<img src="${escapeHtml(src)}" alt="">`;
const addressesIn = (html: string) => Array.from(html.matchAll(/src="([^"]*)"/g), (match) => match[1]);

async function bytesAt(address: string): Promise<{ type: string; bytes: Buffer } | undefined> {
  const blob = resolveObjectURL(address);
  return blob && { type: blob.type, bytes: Buffer.from(await blob.arrayBuffer()) };
}

describe('inline images swapped for blob addresses', () => {
  it.each([
    ['a base64 image', png, 'image/png', Buffer.from(png.split(',')[1], 'base64')],
    ['a percent-encoded image with escaped quotes and ampersands', svg, 'image/svg+xml', Buffer.from(svgText)],
  ])('%s keeps its bytes and type behind its address', async (_name, src, type, bytes) => {
    const { html, used } = withImageAddresses(`<p>x</p>${img(src)}`);
    const [address] = addressesIn(html);
    expect(address).toMatch(/^blob:/);
    expect(html).toBe(`<p>x</p><img src="${address}" alt="">`);
    expect(used).toEqual(new Set([address]));
    expect(await bytesAt(address)).toEqual({ type, bytes });
  });

  it('gives the same image the same address at every opening, and other images their own', () => {
    const first = addressesIn(withImageAddresses(img(png) + img(svg) + img(png)).html);
    const again = addressesIn(withImageAddresses(img(svg) + img(png)).html);
    expect(first[0]).toBe(first[2]);
    expect(first[0]).not.toBe(first[1]);
    expect(again).toEqual([first[1], first[0]]);
  });

  it.each([
    ['an address that is not inline', '<img src="https://example.org/a.png" alt="">'],
    ['undecodable base64', '<img src="data:image/png;base64,@@@" alt="">'],
    ['a data address without a comma', '<img src="data:image/png" alt="">'],
    ['a data-like text outside an attribute', '<p>src="data:image/png;base64,AAAA"</p>'],
  ])('leaves %s as it is', (_name, html) => {
    expect(withImageAddresses(html).html).toBe(html);
  });

  it('lets go of images the last document does not show, and never hands their addresses out again', async () => {
    const [kept, dropped] = addressesIn(withImageAddresses(img(png) + img(svg)).html);
    const { used } = withImageAddresses(img(png));
    releaseImagesExcept(used);
    expect(await bytesAt(kept)).toBeDefined();
    expect(await bytesAt(dropped)).toBeUndefined();
    const [fresh] = addressesIn(withImageAddresses(img(svg)).html);
    expect(fresh).not.toBe(dropped);
    expect((await bytesAt(fresh))?.bytes).toEqual(Buffer.from(svgText));
  });
});
