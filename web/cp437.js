// The characters a DOS screen shows for each byte (code page 437), as Unicode.
// Bytes 0 to 31 and 127 are the screen's glyphs, except the tab and the line
// ends, which stay what they do in text.
const kLow =
  ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
const kHigh =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»' +
  '░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const kKeptControls = new Set([0x09, 0x0a, 0x0d]);

const kTable = Array.from({ length: 256 }, (_, byte) => {
  if (byte < 0x20) return kKeptControls.has(byte) ? String.fromCharCode(byte) : kLow[byte];
  if (byte === 0x7f) return '⌂';
  if (byte < 0x80) return String.fromCharCode(byte);
  return kHigh[byte - 0x80];
});

/** The text a DOS screen shows for these bytes; CR LF becomes one line end. */
export function dosText(bytes) {
  let text = '';
  for (const byte of bytes) text += kTable[byte];
  return text.replaceAll('\r\n', '\n');
}

/** A file name's bytes as the characters code page 437 shows for them. */
export function dosName(bytes) {
  return Array.from(bytes, (byte) => kTable[byte]).join('');
}
