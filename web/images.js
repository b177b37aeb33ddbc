// The 64 x 64 images of WALLS.DAT and BOARDS.DAT: one byte per pixel, row by
// row, each byte an index into a palette of 256 RGB colours.

export const kSide = 64;
export const kImageSize = kSide * kSide;
const kColours = 256;

/** The palette that shows each byte as that level of grey. */
export const kGreyPalette = Uint8Array.from({ length: 3 * kColours }, (_, i) => Math.floor(i / 3));

/**
 * A GIF's global colour table as a 256-colour palette (indices past its end
 * are black), or null if the picture has none.
 */
export function gifPalette(bytes) {
  const kFlags = 10;
  const kTable = 13;
  if (bytes.length <= kFlags || (bytes[kFlags] & 0x80) === 0) return null;
  const size = 3 * (2 << (bytes[kFlags] & 0x07));
  if (bytes.length < kTable + size) return null;
  const palette = new Uint8Array(3 * kColours);
  palette.set(bytes.subarray(kTable, kTable + size));
  return palette;
}

/** Draws one image on a 64 x 64 canvas in the palette's colours. */
export function drawImage(canvas, image, palette) {
  const context = canvas.getContext('2d');
  const pixels = context.createImageData(kSide, kSide);
  const rgba = new Uint32Array(pixels.data.buffer);
  const colours = opaqueColours(palette);
  for (let i = 0; i < kImageSize; ++i) rgba[i] = colours[image[i]];
  context.putImageData(pixels, 0, 0);
}

// Each palette colour as the four bytes R, G, B, 255 of one pixel.
const coloursOf = new WeakMap();
function opaqueColours(palette) {
  if (!coloursOf.has(palette)) {
    const pixel = new Uint8Array(4 * kColours);
    for (let i = 0; i < kColours; ++i) pixel.set([...palette.subarray(i * 3, i * 3 + 3), 255], i * 4);
    coloursOf.set(palette, new Uint32Array(pixel.buffer));
  }
  return coloursOf.get(palette);
}

/**
 * The image a picture becomes: drawn over black at 64 x 64 (scaled without
 * smoothing if it has another size), each pixel the nearest colour of the
 * palette (the lowest index among equals).
 */
export function imageFromPicture(bitmap, palette) {
  const canvas = new OffscreenCanvas(kSide, kSide);
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, kSide, kSide);
  context.imageSmoothingEnabled = false;
  context.drawImage(bitmap, 0, 0, kSide, kSide);
  const { data } = context.getImageData(0, 0, kSide, kSide);
  const nearest = new Map();
  const image = new Uint8Array(kImageSize);
  for (let i = 0; i < kImageSize; ++i) {
    const rgb = (data[i * 4] << 16) | (data[i * 4 + 1] << 8) | data[i * 4 + 2];
    if (!nearest.has(rgb)) nearest.set(rgb, nearestColour(palette, data.subarray(i * 4, i * 4 + 3)));
    image[i] = nearest.get(rgb);
  }
  return image;
}

function nearestColour(palette, [red, green, blue]) {
  let best = 0;
  let bestDistance = Infinity;
  for (let index = 0; index < kColours; ++index) {
    const dr = palette[index * 3] - red;
    const dg = palette[index * 3 + 1] - green;
    const db = palette[index * 3 + 2] - blue;
    const distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}
