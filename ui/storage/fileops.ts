// File operations for every feature: inside the host through native dialogs and file
// commands, in a plain browser through a hidden file input and downloads.

import { base64ToBytes, bytesToBase64 } from '../bridge/base64';
import { hasByteTransport, invoke, invokeBytes, isHost } from '../bridge/bridge';
import { markText, t } from '../text/i18n';

const encoder = new TextEncoder();

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface PickedText {
  name: string;
  path: string | null;
  text: string;
}

export interface PickedBinary {
  name: string;
  path: string | null;
  bytes: Uint8Array;
}

export type FileData = string | Uint8Array | Blob;

export interface SaveRequest {
  path?: string | null;
  defaultName: string;
  filters: FileFilter[];
  data: FileData;
  mime?: string;
}

/** A save that wrote a path, a browser download, or null when cancelled. */
export type SaveResult = string | 'downloaded' | null;

export interface FolderFile {
  name: string;
  data: FileData;
  mime?: string;
}

/** The last component of a path, split at / or \. */
export function baseName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1];
}

function acceptOf(filters: FileFilter[]): string {
  return filters.flatMap((filter) => filter.extensions.map((ext) => `.${ext}`)).join(',');
}

/** Opens the browser's file chooser; resolves with the chosen files, or none when cancelled. */
function browserPick(filters: FileFilter[], multiple: boolean): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = acceptOf(filters);
    input.multiple = multiple;
    input.style.display = 'none';
    let settled = false;
    const finish = (files: File[]) => {
      if (settled) return;
      settled = true;
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => finish(Array.from(input.files ?? [])));
    input.addEventListener('cancel', () => finish([]));
    document.body.appendChild(input);
    input.click();
  });
}

const chooserTitles = {
  open: markText('Apri un file'),
  save: markText('Salva con nome'),
  folder: markText('Scegli una cartella'),
} as const;
const chooserAccept = { open: markText('Apri'), save: markText('Salva'), folder: markText('Scegli') } as const;

/** The title and button labels of a native file dialog, in the interface language. */
export function chooserTexts(kind: keyof typeof chooserTitles): { title: string; acceptLabel: string; cancelLabel: string } {
  return { title: t(chooserTitles[kind]), acceptLabel: t(chooserAccept[kind]), cancelLabel: t('Annulla') };
}

async function hostPick(filters: FileFilter[], multiple: boolean): Promise<string[]> {
  const answer = await invoke<string | string[] | null>('dialog_open', { filters, multiple, ...chooserTexts('open') });
  if (answer === null || answer === undefined) return [];
  return Array.isArray(answer) ? answer : [answer];
}

export async function pickTextFile(filters: FileFilter[]): Promise<PickedText | null> {
  if (isHost()) {
    const [path] = await hostPick(filters, false);
    if (!path) return null;
    return { name: baseName(path), path, text: await invoke<string>('read_text_file', { path }) };
  }
  const [file] = await browserPick(filters, false);
  return file ? { name: file.name, path: null, text: await file.text() } : null;
}

export async function pickBinaryFile(filters: FileFilter[]): Promise<PickedBinary | null> {
  const [picked] = await pickFiles(filters, false);
  return picked ?? null;
}

export function pickBinaryFiles(filters: FileFilter[]): Promise<PickedBinary[]> {
  return pickFiles(filters, true);
}

async function pickFiles(filters: FileFilter[], multiple: boolean): Promise<PickedBinary[]> {
  if (isHost()) {
    const paths = await hostPick(filters, multiple);
    const files: PickedBinary[] = [];
    for (const path of paths) files.push({ name: baseName(path), path, bytes: await readBinaryPath(path) });
    return files;
  }
  const files = await browserPick(filters, multiple);
  return Promise.all(files.map(async (file) => ({ name: file.name, path: null, bytes: new Uint8Array(await file.arrayBuffer()) })));
}

const strictUtf8 = new TextDecoder('utf-8', { fatal: true });

/** The text of a file; a file that is not UTF-8 fails. */
export async function readTextPath(path: string): Promise<string> {
  if (!hasByteTransport()) return invoke<string>('read_text_file', { path });
  const bytes = await invokeBytes('read_file', { path });
  try {
    return strictUtf8.decode(bytes);
  } catch {
    throw new Error('invalid UTF-8');
  }
}

/** The bytes of a file. */
export async function readPathBytes(path: string): Promise<Uint8Array> {
  if (!hasByteTransport()) return encoder.encode(await invoke<string>('read_text_file', { path }));
  return invokeBytes('read_file', { path });
}

export async function readBinaryPath(path: string): Promise<Uint8Array> {
  if (hasByteTransport()) return invokeBytes('read_file', { path });
  return base64ToBytes(await invoke<string>('read_binary_file', { path }));
}

/** Offers data as a browser download; the object URL is released after 2 seconds. */
export function download(name: string, data: FileData, mime = 'application/octet-stream'): void {
  const blob = new Blob([data as BlobPart], { type: mime });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}

/** Request body of a byte command: bytes as they are, text as UTF-8. */
export function bodyOf(data: FileData): Blob | Uint8Array {
  return typeof data === 'string' ? new Blob([data]) : data;
}

async function writeData(path: string, data: FileData): Promise<void> {
  if (hasByteTransport()) await invokeBytes('write_file', { path }, bodyOf(data));
  else if (typeof data === 'string') await invoke('write_text_file', { path, contents: data });
  else if (data instanceof Blob)
    await invoke('write_binary_file', { path, base64: bytesToBase64(new Uint8Array(await data.arrayBuffer())) });
  else await invoke('write_binary_file', { path, base64: bytesToBase64(data) });
}

/** Writes data to its path, or to a path chosen in the save dialog, or downloads it. */
export async function saveFile(request: SaveRequest): Promise<SaveResult> {
  if (!isHost()) {
    download(request.defaultName, request.data, request.mime);
    return 'downloaded';
  }
  let path = request.path ?? null;
  if (!path) {
    path = await invoke<string | null>('dialog_save', {
      defaultPath: request.defaultName,
      filters: request.filters,
      ...chooserTexts('save'),
    });
    if (!path) return null;
  }
  await writeData(path, request.data);
  return path;
}

async function bytesOf(data: FileData): Promise<Uint8Array> {
  if (typeof data === 'string') return encoder.encode(data);
  return data instanceof Blob ? new Uint8Array(await data.arrayBuffer()) : data;
}

/** Writes several files into a folder chosen in a dialog, or downloads them one by one. */
export async function writeFilesToFolder(files: FolderFile[]): Promise<string | 'downloaded' | null> {
  if (!isHost()) {
    for (let i = 0; i < files.length; i++) {
      if (i > 0) await new Promise((resolve) => setTimeout(resolve, 350));
      download(files[i].name, files[i].data, files[i].mime);
    }
    return 'downloaded';
  }
  const answer = await invoke<string | string[] | null>('dialog_open', { directory: true, ...chooserTexts('folder') });
  const dir = Array.isArray(answer) ? answer[0] : answer;
  if (!dir) return null;
  const pairs = await Promise.all(files.map(async (file) => [file.name, bytesToBase64(await bytesOf(file.data))]));
  await invoke('write_files_in_dir', { dir, files: pairs });
  return dir;
}

export interface Fetched {
  contentType: string;
  bytes: Uint8Array;
}

/** Fetches a URL through the host's proxy, or with the browser's fetch. */
export async function fetchUrl(url: string): Promise<Fetched> {
  if (isHost()) {
    const answer = await invoke<{ content_type: string; base64: string }>('fetch_url', { url });
    return { contentType: answer.content_type, bytes: base64ToBytes(answer.base64) };
  }
  const response = await fetch(url);
  if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}`);
  return { contentType: response.headers.get('content-type') ?? '', bytes: new Uint8Array(await response.arrayBuffer()) };
}

export async function fetchJson<T = unknown>(url: string): Promise<T> {
  const { bytes } = await fetchUrl(url);
  return JSON.parse(new TextDecoder().decode(bytes)) as T;
}

/** Opens an address with the system's handler, or in a new browser tab without opener. */
export async function openExternal(url: string): Promise<void> {
  if (isHost()) {
    await invoke('open_url', { url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
