/**
 * `built` when it differs from `raw` in any own key, else `raw` itself: a repair that found
 * nothing to change keeps the very object (lists and maps alike), so unchanged content stays
 * shared and cheap to compare.
 */
export function reuse<T>(raw: unknown, built: T): T {
  if (raw === built) return built;
  if (typeof raw !== 'object' || raw === null || typeof built !== 'object' || built === null) return built;
  if (Array.isArray(raw) !== Array.isArray(built)) return built;
  const keys = Object.keys(built);
  if (keys.length !== Object.keys(raw).length) return built;
  for (const key of keys) {
    if (
      !Object.prototype.hasOwnProperty.call(raw, key) ||
      (raw as Record<string, unknown>)[key] !== (built as Record<string, unknown>)[key]
    )
      return built;
  }
  return raw as T;
}
