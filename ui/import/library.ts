// Adding images to the open thesis's library: from files, paste and drop, and from the
// free-image search.

import { imageMime } from './imageheader';
import { licenceOf } from './licences';
import type { FoundImage } from './openverse';
import { prepareImage, type ImageCodec, browserCodec } from './images';
import type { ImageRecord } from '../model/types';
import { frozenWarning, useThesis } from '../state/thesisStore';
import { fetchUrl, type Fetched } from '../storage/fileops';
import { t } from '../text/i18n';

/** Adds one image to the library; fails with "Immagine non leggibile" when it does not decode. */
export async function addImage(
  name: string,
  bytes: Uint8Array,
  type?: string | null,
  codec: ImageCodec | null = browserCodec(),
): Promise<ImageRecord> {
  const prepared = await prepareImage(name, bytes, type, codec);
  const added = useThesis.getState().addImage(prepared);
  if (!added) throw new Error(t(frozenWarning));
  return added;
}

/** Adds an image file (a pasted one without a name is "Immagine incollata"). */
export async function addImageFile(file: File): Promise<ImageRecord> {
  const name = file.name || t('Immagine incollata');
  return addImage(name, new Uint8Array(await file.arrayBuffer()), file.type || imageMime(name));
}

/** Adds every image file of a list, skipping those that fail; returns the new entries. */
export async function addImageFiles(files: File[], onError: (error: unknown) => void = () => {}): Promise<ImageRecord[]> {
  const added: ImageRecord[] = [];
  for (const file of files) {
    try {
      added.push(await addImageFile(file));
    } catch (error) {
      onError(error);
    }
  }
  return added;
}

/** Downloads a search result (its thumbnail when the full image fails) and adds it with its licence. */
export async function addFoundImage(found: FoundImage, fetch: (url: string) => Promise<Fetched> = fetchUrl): Promise<ImageRecord> {
  let file: Fetched;
  try {
    file = await fetch(found.url);
  } catch (error) {
    if (!found.thumbnail) throw error;
    file = await fetch(found.thumbnail);
  }
  const prepared = await prepareImage(found.title || t('Immagine'), file.bytes, file.contentType);
  const added = useThesis.getState().addImage({
    ...prepared,
    name: found.title || prepared.name,
    license: found.licence,
    author: found.creator,
    sourceUrl: found.landingUrl,
    licenseUrl: found.licenceUrl || licenceOf(found.licence).url,
    licenseVerified: found.licence !== 'unknown',
  });
  if (!added) throw new Error(t(frozenWarning));
  return added;
}
