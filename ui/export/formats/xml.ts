// Text made fit for XML files: characters XML 1.0 cannot hold removed, the rest escaped.

import { escapeHtml } from '../../text/escape';

// Control characters other than tab, line feed and carriage return, lone surrogate halves
// and the two non-characters U+FFFE and U+FFFF: no XML 1.0 parser accepts any of them.
const invalidXml =
  /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

/** The text without the characters an XML file cannot contain. */
export function xmlSafe(text: string): string {
  return text.replace(invalidXml, '');
}

/** Text escaped for an element or a quoted attribute of an XML file. */
export function escapeXml(text: string): string {
  return escapeHtml(xmlSafe(text));
}
