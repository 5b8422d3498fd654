// Small bound fields of the settings dialog: every change writes through to the store.
import { useId, useState, type CSSProperties, type ReactNode } from 'react';
import { dateLocale, t } from '../../text/i18n';
import { formatLocaleNumber, readNumber } from '../../text/numbers';

export function TextField({
  label,
  value,
  onChange,
  placeholder,
  lines,
  style,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  placeholder?: string;
  lines?: number;
  /** How the text itself looks, when it shows how the thesis will print it. */
  style?: CSSProperties;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      {lines ? (
        <textarea rows={lines} value={value} placeholder={placeholder} style={style} onChange={(e) => onChange(e.target.value)} />
      ) : (
        <input value={value} placeholder={placeholder} onChange={(e) => onChange(e.target.value)} />
      )}
    </label>
  );
}

const roundStep = (value: number) => Math.round(value * 1e6) / 1e6;

/**
 * A number typed as the interface language writes it ("3,5" in Italian, "3.5" too). A value
 * that is not a number or is out of range marks the field and leaves the stored one alone.
 */
export function NumberField({
  label,
  value,
  onChange,
  min,
  max,
  step = 1,
}: {
  label: string;
  value: number;
  onChange: (v: number) => void;
  min?: number;
  max?: number;
  step?: number;
}) {
  const locale = dateLocale();
  const errorId = useId();
  // What the user is typing; null shows the stored value.
  const [draft, setDraft] = useState<string | null>(null);
  const reading = draft === null ? null : readNumber(draft, locale, { min, max });
  const error = reading && !reading.ok ? rangeMessage(reading.error, locale, min, max) : '';
  const shown = Number.isFinite(value) ? formatLocaleNumber(value, locale) : '';

  const stepBy = (direction: 1 | -1) => {
    const from = reading?.ok ? reading.value : value;
    let next = roundStep((Number.isFinite(from) ? from : (min ?? 0)) + direction * step);
    if (max !== undefined) next = Math.min(max, next);
    if (min !== undefined) next = Math.max(min, next);
    setDraft(null);
    onChange(next);
  };

  return (
    <label className="field">
      <span>{label}</span>
      <input
        type="text"
        inputMode="decimal"
        value={draft ?? shown}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? errorId : undefined}
        onChange={(e) => {
          const text = e.target.value;
          setDraft(text);
          const typed = readNumber(text, locale, { min, max });
          if (typed.ok) onChange(typed.value);
        }}
        onBlur={() => {
          if (!error) setDraft(null);
        }}
        onKeyDown={(e) => {
          if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
            e.preventDefault();
            stepBy(e.key === 'ArrowUp' ? 1 : -1);
          }
        }}
      />
      {error && (
        <small id={errorId} className="field-error" role="alert">
          {error}
        </small>
      )}
    </label>
  );
}

function rangeMessage(error: 'empty' | 'invalid' | 'range', locale: string, min?: number, max?: number): string {
  const values = {
    min: min === undefined ? '' : formatLocaleNumber(min, locale),
    max: max === undefined ? '' : formatLocaleNumber(max, locale),
  };
  if (error !== 'range') return t('Inserisci un numero');
  if (min !== undefined && max !== undefined) return t('Inserisci un valore da {min} a {max}', values);
  if (min !== undefined) return t('Inserisci un valore di almeno {min}', values);
  return t('Inserisci un valore fino a {max}', values);
}

export function SelectField<T extends string | number>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: ReadonlyArray<{ value: T; label: string }>;
  onChange: (v: T) => void;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={String(value)} onChange={(e) => onChange(options.find((o) => String(o.value) === e.target.value)!.value)}>
        {options.map((o) => (
          <option key={String(o.value)} value={String(o.value)}>
            {o.label}
          </option>
        ))}
      </select>
    </label>
  );
}

export function Switch({ label, checked, onChange }: { label: string; checked: boolean; onChange: (v: boolean) => void }) {
  return (
    <label className="switch">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      <span>{label}</span>
    </label>
  );
}

export function Hint({ children }: { children: ReactNode }) {
  return <p className="hint">{children}</p>;
}
