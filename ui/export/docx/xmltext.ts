// Text as a Word part can hold it: XML 1.0 has no place for most control characters or for
// half of a surrogate pair, and one of them would make the whole file unreadable.

// Control characters other than tab, line feed and carriage return, and the two non-characters.
const forbidden = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/g;
// A high surrogate not followed by a low one, or a low one not preceded by a high one.
const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The text with forbidden characters dropped and lone surrogates replaced by U+FFFD. */
export function xmlSafe(text: string): string {
  return text.replace(forbidden, '').replace(loneSurrogate, '\uFFFD');
}

/** One line of text: line breaks and tabs become spaces. */
export function oneLine(text: string): string {
  return xmlSafe(text).replace(/[\t\r\n]+/g, ' ');
}
