import { imageExtensions } from './imageheader';
import { addImage } from './library';
import { creditLine, licenceOf, licences } from './licences';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import { pickBinaryFiles } from '../storage/fileops';
import { errorText, t } from '../text/i18n';

async function addFromFiles(): Promise<void> {
  const files = await pickBinaryFiles([{ name: t('Immagini'), extensions: imageExtensions }]);
  let added = 0;
  for (const file of files) {
    try {
      await addImage(file.name, file.bytes);
      added++;
    } catch (error) {
      notify(errorText(error), 'error');
    }
  }
  if (added === 1) notify(t('Immagine aggiunta. Indica la licenza nel gestore immagini.'), 'warn');
  else if (added > 1) notify(t('{n} immagini aggiunte. Indica la licenza nel gestore immagini.', { n: added }), 'warn');
}

/** The thesis's image library: licence, author and source of each image, and where to add more. */
export function ImagesPanel() {
  const images = useThesis((s) => s.project?.images ?? []);
  const update = useThesis((s) => s.updateImage);
  const open = useWindow((s) => s.openDialog);
  return (
    <div className="images-panel">
      <div className="panel-actions">
        <button type="button" onClick={() => void addFromFiles()}>
          {t('Da file')}
        </button>
        <button type="button" onClick={() => open('imageImport')}>
          {t('Cerca immagini con licenza libera')}
        </button>
      </div>
      {images.length === 0 && <p className="panel-empty">{t('Nessuna immagine nella tesi.')}</p>}
      <ul className="image-library">
        {images.map((image) => {
          const licence = licenceOf(image.license);
          return (
            <li key={image.id} draggable onDragStart={(e) => e.dataTransfer.setData('application/x-velmar-image', image.id)}>
              <img src={image.src} alt="" width={64} />
              <div>
                <input aria-label={t('Nome')} value={image.name} onChange={(e) => update(image.id, { name: e.target.value })} />
                <select
                  aria-label={t('Licenza')}
                  value={licence.id}
                  onChange={(e) =>
                    update(image.id, { license: e.target.value, licenseUrl: licenceOf(e.target.value).url, licenseVerified: false })
                  }
                >
                  {licences.map((l) => (
                    <option key={l.id} value={l.id}>
                      {t(l.label)}
                    </option>
                  ))}
                </select>
                <small className={`licence-hint licence-${licence.level}`}>{t(licence.hint)}</small>
                <input aria-label={t('Autore')} value={image.author} onChange={(e) => update(image.id, { author: e.target.value })} />
                <input aria-label={t('Fonte')} value={image.sourceUrl} onChange={(e) => update(image.id, { sourceUrl: e.target.value })} />
                {creditLine(image, t) && <small className="image-credit">{creditLine(image, t)}</small>}
                <button type="button" onClick={() => open('imageEdit', { imageId: image.id })}>
                  {t('Modifica')}
                </button>
              </div>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
