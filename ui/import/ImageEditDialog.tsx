import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { drawTransformed, loadImage, renderEdit } from './editcanvas';
import { aspectPresets, clampCrop, fullCrop, presetCrop, turnedSize, type Adjustments, type Crop, type Transform } from './imageedit';
import { licenceOf } from './licences';
import { useThesis } from '../state/thesisStore';
import { useWindow } from '../state/windowStore';
import { notify } from '../state/notices';
import { Dialog } from '../storage/Dialog';
import { errorText, t } from '../text/i18n';

const PREVIEW_SIDE = 760;
const noAdjustments: Adjustments = { brightness: 0, contrast: 0, saturation: 0, blackWhite: false };
type Handle = 'move' | 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';
const handles: Handle[] = ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw'];

/** A crop moved or resized by a drag of (dx, dy) in fractions. */
function dragged(start: Crop, handle: Handle, dx: number, dy: number): Crop {
  if (handle === 'move') return clampCrop({ ...start, x: start.x + dx, y: start.y + dy });
  let { x, y, w, h } = start;
  if (handle.includes('e')) w += dx;
  if (handle.includes('s')) h += dy;
  if (handle.includes('w')) {
    x += dx;
    w -= dx;
  }
  if (handle.includes('n')) {
    y += dy;
    h -= dy;
  }
  return clampCrop({ x, y, w, h });
}

function Slider({ label, value, onChange }: { label: string; value: number; onChange: (v: number) => void }) {
  return (
    <label className="image-edit-slider" onDoubleClick={() => onChange(0)}>
      <span>{label}</span>
      <input type="range" min={-100} max={100} value={value} onChange={(e) => onChange(Number(e.target.value))} />
      <output>{value}</output>
    </label>
  );
}

/** The image editor: crop, turn, flip and adjust an image of the library. */
export function ImageEditDialog() {
  const imageId = useWindow((s) => s.editingImageId);
  const image = useThesis((s) => s.project?.images.find((i) => i.id === imageId));
  const [transform, setTransform] = useState<Transform>({ turns: 0, flipX: false, flipY: false });
  const [crop, setCrop] = useState<Crop>(fullCrop);
  const [adjust, setAdjust] = useState<Adjustments>(noAdjustments);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const canvasHolder = useRef<HTMLDivElement>(null);
  const drag = useRef<{ handle: Handle; x: number; y: number; start: Crop } | null>(null);
  const close = () => useWindow.getState().closeDialog();

  useEffect(() => {
    if (!image) return;
    let live = true;
    void loadImage(image.src)
      .then((element) => {
        if (!live || !canvasHolder.current) return;
        const turned = turnedSize(image.width, image.height, transform.turns);
        const scale = Math.min(1, PREVIEW_SIDE / Math.max(turned.width, turned.height, 1));
        const canvas = drawTransformed(element, image.width, image.height, transform, scale);
        const shown = document.createElement('canvas');
        shown.width = canvas.width;
        shown.height = canvas.height;
        shown.getContext('2d')?.drawImage(canvas, 0, 0);
        canvasHolder.current.replaceChildren(shown);
      })
      .catch(() => live && setError(t('Immagine non leggibile')));
    return () => {
      live = false;
    };
  }, [image, transform]);

  if (!image) return null;
  const licence = licenceOf(image.license);
  const turned = turnedSize(image.width, image.height, transform.turns);

  const onPointerDown = (handle: Handle) => (event: ReactPointerEvent) => {
    event.preventDefault();
    event.stopPropagation();
    (event.target as Element).setPointerCapture?.(event.pointerId);
    drag.current = { handle, x: event.clientX, y: event.clientY, start: crop };
  };
  const onPointerMove = (event: ReactPointerEvent) => {
    const current = drag.current;
    const box = canvasHolder.current?.getBoundingClientRect();
    if (!current || !box || box.width === 0) return;
    setCrop(dragged(current.start, current.handle, (event.clientX - current.x) / box.width, (event.clientY - current.y) / box.height));
  };
  const turn = (by: number) => {
    setTransform((old) => ({ ...old, turns: (old.turns + by + 4) % 4 }));
    setCrop(fullCrop);
  };

  const apply = async () => {
    setBusy(true);
    setError('');
    try {
      const edited = await renderEdit(image.src, image.width, image.height, transform, crop, adjust);
      useThesis.getState().updateImage(image.id, edited);
      notify(t('Immagine modificata: le figure nel testo sono aggiornate'), 'ok');
      close();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      title={`${t('Modifica immagine')} — ${image.name}`}
      onClose={busy ? undefined : close}
      width="extraWide"
      layout="plain"
      footer={
        <>
          <button type="button" onClick={close} disabled={busy}>
            {t('Annulla')}
          </button>
          <button type="button" className="primary" onClick={() => void apply()} disabled={busy}>
            {t('Applica')}
          </button>
        </>
      }
    >
      <div className="image-edit">
        {licence.id.endsWith('nd') && (
          <p className="dialog-warning" role="alert">
            {t('La licenza {lic} non consente modifiche: ritagli e regolazioni creerebbero un’opera derivata non permessa.', {
              lic: t(licence.short),
            })}
          </p>
        )}
        {licence.id.endsWith('sa') && (
          <p className="dialog-hint">{t('L’immagine modificata mantiene la licenza {lic}.', { lic: t(licence.short) })}</p>
        )}
        <div className="image-edit-stage" onPointerMove={onPointerMove} onPointerUp={() => (drag.current = null)}>
          <div
            ref={canvasHolder}
            className="image-edit-canvas"
            // An approximation of the adjustments for the preview; applying computes them exactly.
            style={{
              filter: `brightness(${1 + adjust.brightness / 100}) contrast(${1 + adjust.contrast / 100}) saturate(${
                adjust.blackWhite ? 0 : 1 + adjust.saturation / 100
              })`,
            }}
          />
          <div
            className="image-edit-crop"
            style={{ left: `${crop.x * 100}%`, top: `${crop.y * 100}%`, width: `${crop.w * 100}%`, height: `${crop.h * 100}%` }}
            onPointerDown={onPointerDown('move')}
          >
            {handles.map((handle) => (
              <span key={handle} className={`crop-handle crop-${handle}`} onPointerDown={onPointerDown(handle)} />
            ))}
          </div>
        </div>
        <div className="image-edit-tools">
          <div role="group" aria-label={t('Proporzioni')}>
            {aspectPresets.map((preset) => (
              <button
                key={preset.label}
                type="button"
                onClick={() => setCrop(preset.ratio ? presetCrop(preset.ratio, turned.width, turned.height) : fullCrop)}
              >
                {preset.ratio ? preset.label : t('Libero')}
              </button>
            ))}
          </div>
          <div role="group">
            <button type="button" onClick={() => turn(-1)}>
              {t('Ruota a sinistra')}
            </button>
            <button type="button" onClick={() => turn(1)}>
              {t('Ruota a destra')}
            </button>
            <button type="button" aria-pressed={transform.flipX} onClick={() => setTransform((o) => ({ ...o, flipX: !o.flipX }))}>
              {t('Rifletti in orizzontale')}
            </button>
            <button type="button" aria-pressed={transform.flipY} onClick={() => setTransform((o) => ({ ...o, flipY: !o.flipY }))}>
              {t('Rifletti in verticale')}
            </button>
          </div>
          <Slider label={t('Luminosità')} value={adjust.brightness} onChange={(brightness) => setAdjust((a) => ({ ...a, brightness }))} />
          <Slider label={t('Contrasto')} value={adjust.contrast} onChange={(contrast) => setAdjust((a) => ({ ...a, contrast }))} />
          <Slider label={t('Saturazione')} value={adjust.saturation} onChange={(saturation) => setAdjust((a) => ({ ...a, saturation }))} />
          <label className="choice">
            <input
              type="checkbox"
              checked={adjust.blackWhite}
              onChange={(e) => setAdjust((a) => ({ ...a, blackWhite: e.target.checked }))}
            />
            {t('Bianco e nero (per la stampa)')}
          </label>
        </div>
        {error && (
          <p className="dialog-error" role="alert">
            {error}
          </p>
        )}
      </div>
    </Dialog>
  );
}
