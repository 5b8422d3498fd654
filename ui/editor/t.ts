// Interface text lookup for the editor. The Italian wording is the key; `{name}` placeholders
// are filled from `values`. Stands in for the shared lookup until the interface languages exist.

export function t(text: string, values?: Record<string, string | number>): string {
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole,
  );
}
