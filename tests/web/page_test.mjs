// The page in a real browser (Debian's Chromium, headless), on archives made
// by native bundle, against what native debundle and bundle check write.
// Screenshots of each view go to build/web-screenshots/.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  launchBrowser, native, nativeBuild, nativeStatus, openFolder, removeTemporaryFolders, sampleSet,
  serveWeb, shown, temporaryFolder, unpackedNatively, webRequire,
} from './harness.mjs';

const { unzipSync } = webRequire('fflate');

const screenshots = path.join(nativeBuild, 'web-screenshots');
const kSide = 64;
const kImage = kSide * kSide;
const kWallsHeader = 1024;
const kGreyPalette = Uint8Array.from({ length: 768 }, (_, i) => Math.floor(i / 3));

let browser;
let server;
let sample;

before(async () => {
  await mkdir(screenshots, { recursive: true });
  [browser, server, sample] = await Promise.all([launchBrowser(), serveWeb(), sampleSet()]);
});

after(async () => {
  await browser?.close();
  await server?.close();
  await removeTemporaryFolders();
});

// A fresh page; `prepare` may route its requests before it loads.
async function newPage(prepare = async () => {}) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  await prepare(page);
  const failures = [];
  page.on('pageerror', (error) => failures.push(error));
  page.on('request', (request) => {
    if (!request.url().startsWith(server.url) && !request.url().startsWith('blob:')) {
      failures.push(new Error(`the page asked for ${request.url()}`));
    }
  });
  page.failures = failures;
  await page.goto(server.url);
  return page;
}

async function closePage(page) {
  await page.close();
  assert.deepEqual(page.failures, []);
}

async function unpackedFiles(folder) {
  const files = new Map();
  for (const name of (await readdir(folder)).sort()) {
    if (!name.endsWith('.BND')) files.set(name, await readFile(path.join(folder, name)));
  }
  return files;
}

async function downloaded(page, click) {
  const [download] = await Promise.all([page.waitForEvent('download'), click()]);
  return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
}

// The sample pictures' global colour table: 256 colours after the 13-byte header.
function gifPalette(gif) {
  return gif.subarray(13, 13 + 3 * 256);
}

async function tilePixels(page, word, index) {
  return page.locator(`#archive-${word} .tile canvas`).nth(index).evaluate((canvas) =>
    Array.from(canvas.getContext('2d').getImageData(0, 0, 64, 64).data));
}

function expectedPixels(image, palette) {
  return Array.from(image).flatMap((value) => [...palette.subarray(value * 3, value * 3 + 3), 255]);
}

// A square PNG of the given greys, row by row, encoded by the page's browser.
async function greyPng(page, greys) {
  const bytes = await page.evaluate(async (values) => {
    const side = Math.sqrt(values.length);
    const canvas = new OffscreenCanvas(side, side);
    const context = canvas.getContext('2d');
    const pixels = context.createImageData(side, side);
    values.forEach((grey, i) => pixels.data.set([grey, grey, grey, 255], i * 4));
    context.putImageData(pixels, 0, 0);
    const blob = await canvas.convertToBlob({ type: 'image/png' });
    return Array.from(new Uint8Array(await blob.arrayBuffer()));
  }, Array.from(greys));
  return Buffer.from(bytes);
}

// A 64 x 64 image, pixel (x, y) the grey (x * 4 + y) & 255.
function greyPattern() {
  return Uint8Array.from({ length: kImage }, (_, i) => ((i % 64) * 4 + Math.floor(i / 64)) & 255);
}

// Bytes that LZW cannot shorten (xorshift32).
function noise(length) {
  let state = 2463534242;
  return Uint8Array.from({ length }, () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return state >>> 24;
  });
}

// Drops files on an element as the browser does for files dragged from elsewhere.
async function dropFiles(page, selector, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer();
    for (const { name, bytes, type } of list) data.items.add(new File([new Uint8Array(bytes)], name, { type }));
    return data;
  }, files.map(({ name, bytes, type = '' }) => ({ name, bytes: Array.from(bytes), type })));
  await page.dispatchEvent(selector, 'dragover', { dataTransfer: transfer });
  await page.dispatchEvent(selector, 'drop', { dataTransfer: transfer });
}

describe('the sample set', () => {
  let page;
  let unpacked;
  before(async () => {
    page = await newPage();
    unpacked = await unpackedFiles(sample.unpacked);
    await openFolder(page, sample.archives);
  });
  after(() => closePage(page));

  test('every archive is shown and bundle check says what native bundle check says', async () => {
    await page.screenshot({ path: path.join(screenshots, 'page.png') });
    for (const name of await readdir(sample.archives)) {
      const word = name.replace('.BND', '').toLowerCase();
      const section = page.locator(`#archive-${word}`);
      await section.screenshot({ path: path.join(screenshots, `${word}.png`) });
      const expected = native('bundle', ['check', name], sample.archives).toString().trim();
      assert.equal(await section.locator('.check pre').textContent(), expected);
      assert.equal(await section.locator('.failure').isHidden(), true);
    }
  });

  test('walls and boards are tiles in the palette chosen', async () => {
    assert.equal(await page.locator('#archive-walls .tile').count(), 448);
    assert.equal(await page.locator('#archive-boards .tile').count(), 60);
    assert.equal(await page.locator('#archive-walls .tile figcaption').nth(447).textContent(), '447');
    const walls = unpacked.get('WALLS.DAT');
    const wall = (index) => walls.subarray(kWallsHeader + index * kImage, kWallsHeader + (index + 1) * kImage);
    assert.equal(await page.locator('#palette').inputValue(), '1.GIF');
    assert.deepEqual(await tilePixels(page, 'walls', 5), expectedPixels(wall(5), gifPalette(unpacked.get('1.GIF'))));
    await page.selectOption('#palette', '3.GIF');
    assert.deepEqual(await tilePixels(page, 'walls', 5), expectedPixels(wall(5), gifPalette(unpacked.get('3.GIF'))));
    await page.selectOption('#palette', 'grey');
    const board = unpacked.get('BOARDS.DAT').subarray(59 * kImage);
    assert.deepEqual(await tilePixels(page, 'boards', 59), expectedPixels(board, kGreyPalette));
    await page.selectOption('#zoom', '4');
    assert.equal(await page.locator('#archive-boards .tile canvas').first().evaluate((c) => c.clientWidth), 256);
    await page.selectOption('#zoom', '2');
  });

  test('the story is its text', async () => {
    const text = unpacked.get('STORY.DAT').toString('latin1').replaceAll('\r\n', '\n');
    assert.equal(await page.locator('#archive-story .story').textContent(), text);
  });

  test('songs and sounds are listed with their sizes and lengths, and sounds load', async () => {
    const songs = await page.locator('#archive-songs tbody tr').allTextContents();
    assert.deepEqual(songs, ['INTRO.TUN128 bytes', 'CAVE.TUN192 bytes', 'BOSS.TUN256 bytes', 'FINALE.TUN160 bytes']);
    assert.equal(await page.locator('#archive-sounds tbody tr').count(), 33);
    assert.match(await page.locator('#archive-sounds tbody tr').first().textContent(), /^BATDIE\.WAV0\.073 s \(800 samples\)/);
    const duration = await page.locator('audio[data-sound="BLOWUP.WAV"]').evaluate((audio) =>
      new Promise((resolve, reject) => {
        if (audio.readyState >= 1) resolve(audio.duration);
        audio.addEventListener('loadedmetadata', () => resolve(audio.duration));
        audio.addEventListener('error', () => reject(new Error('the sound does not load')));
      }));
    assert.ok(Math.abs(duration - 840 / 11025) < 0.001, `BLOWUP.WAV lasts ${duration} s`);
  });

  test('the three pictures decode', async () => {
    const sizes = await page.locator('#archive-tanvo img').evaluateAll((images) =>
      Promise.all(images.map(async (image) => {
        await image.decode();
        return [image.naturalWidth, image.naturalHeight];
      })));
    assert.deepEqual(sizes, [[64, 64], [80, 64], [256, 256]]);
  });

  test('the ZIP and each download hold what native debundle writes', async () => {
    const zip = await downloaded(page, () => page.click('#download-all'));
    assert.equal(zip.name, 'debundle.zip');
    const entries = unzipSync(new Uint8Array(zip.bytes));
    assert.deepEqual(Object.keys(entries).sort(), [...unpacked.keys()]);
    for (const [name, bytes] of unpacked) assert.ok(Buffer.from(entries[name]).equals(bytes), name);
    await page.locator('#archive-walls .downloads summary').click();
    const walls = await downloaded(page, () => page.click('#archive-walls .downloads a'));
    assert.equal(walls.name, 'WALLS.DAT');
    assert.ok(walls.bytes.equals(unpacked.get('WALLS.DAT')));
  });
});

describe('archives of every kind of damage and name', () => {
  test('a damaged archive shows where debundle stops, and the files it wrote before', async () => {
    const folder = await temporaryFolder('damaged');
    const songs = await readFile(path.join(sample.archives, 'SONGS.BND'));
    await writeFile(path.join(folder, 'SONGS.BND'), songs.subarray(0, 100));
    const { unpacked } = await unpackedNatively(folder);
    const report = nativeStatus('debundle', ['songs'], unpacked).stdout.toString().trim().split('\r\n').at(-1);
    assert.match(report, / in module DEBUNDL /);

    const page = await newPage();
    await openFolder(page, folder);
    const section = page.locator('#archive-songs');
    await section.screenshot({ path: path.join(screenshots, 'failure.png') });
    assert.match(await section.locator('.failure pre').textContent(), new RegExp(`${report}$`));
    assert.match(await section.locator('.check pre').textContent(), new RegExp(`${report}$`));
    assert.match(await page.locator('#status').textContent(), /1 did not convert fully/);
    const written = await unpackedFiles(unpacked);
    await section.locator('.downloads summary').click();
    const links = section.locator('.downloads a');
    assert.deepEqual((await links.allTextContents()).sort(), [...written.keys()]);
    for (let i = 0; i < written.size; ++i) {
      const file = await downloaded(page, () => links.nth(i).click());
      assert.ok(file.bytes.equals(written.get(file.name)), file.name);
    }
    await closePage(page);
  });

  test('dropped archives are found in any case; code page 437 shows in text and names', async () => {
    const folder = await temporaryFolder('dos');
    // A story and two songs whose names differ only in bytes above 127.
    const storyDat = Buffer.from('Caf\x82 \x01\xb0\xe1\r\n\\\r\nEnd.\r\n', 'latin1');
    await writeFile(path.join(folder, 'STORY.DAT'), storyDat);
    native('bundle', ['story', 'STORY.DAT', '-o', 'STORY.BND'], folder);
    const songs = path.join(folder, 'songs');
    await mkdir(songs);
    await writeFile(Buffer.from(`${songs}/N\x82.TUN`, 'latin1'), 'first song');
    await writeFile(Buffer.from(`${songs}/N\x83.TUN`, 'latin1'), 'second song');
    // The shell passes the names' bytes as they are; Node would pass UTF-8.
    execFileSync('sh', ['-c', '"$0" songs N*.TUN -o ../SONGS.BND', path.join(nativeBuild, 'bundle')], { cwd: songs });

    const page = await newPage();
    await dropFiles(page, 'body', [{ name: 'README.TXT', bytes: Buffer.from('no archive') }]);
    await page.waitForFunction(() => /^No archive found/.test(document.querySelector('#status').textContent));
    assert.match(await page.locator('#status').textContent(), /^No archive found: the folder holds none of WALLS\.BND, /);
    await dropFiles(page, 'body', [
      // Of two names that differ in case, debundle reads the first in byte order.
      { name: 'story.bnd', bytes: Buffer.from('read only if it came first in byte order') },
      { name: 'Story.bnd', bytes: await readFile(path.join(folder, 'STORY.BND')) },
      { name: 'Songs.Bnd', bytes: await readFile(path.join(folder, 'SONGS.BND')) },
    ]);
    await shown(page);
    assert.match(await page.locator('#archive-story h2').textContent(), /^Story: Story\.bnd, /);
    assert.match(await page.locator('#status').textContent(), /Found twice: Story\.bnd and story\.bnd: using Story\.bnd\.$/);
    assert.equal(await page.locator('#archive-story .story').textContent(), 'Café ☺░ß\n\\\nEnd.\n');
    assert.deepEqual(await page.locator('#archive-songs tbody td:first-child').allTextContents(), ['Né.TUN', 'Nâ.TUN']);
    const zip = unzipSync(new Uint8Array((await downloaded(page, () => page.click('#download-all'))).bytes));
    assert.deepEqual(Object.keys(zip).sort(), ['Nâ.TUN', 'Né.TUN', 'STORY.DAT']);
    assert.equal(Buffer.from(zip['Né.TUN']).toString(), 'first song');
    assert.equal(Buffer.from(zip['Nâ.TUN']).toString(), 'second song');
    assert.ok(Buffer.from(zip['STORY.DAT']).equals(storyDat));
    await closePage(page);
  });
});

describe('replacing a tile', () => {
  test('a PNG dropped on a wall replaces it, and the new archive passes bundle check', async () => {
    const page = await newPage();
    await openFolder(page, sample.archives);
    await page.selectOption('#palette', 'grey');
    const png = await greyPng(page, greyPattern());
    await dropFiles(page, '#archive-walls .tile[data-index="7"]', [{ name: 'pattern.png', bytes: png, type: 'image/png' }]);
    const link = page.getByRole('link', { name: 'Download WALLS.BND' });
    await link.waitFor();
    assert.match(await page.locator('#archive-walls .pack-status').textContent(),
      /^Wall 7 replaced from pattern\.png\. WALLS\.BND: unpacks cleanly into 1 file\.$/);
    assert.deepEqual(await tilePixels(page, 'walls', 7), expectedPixels(greyPattern(), kGreyPalette));
    await page.locator('#archive-walls').screenshot({ path: path.join(screenshots, 'replaced.png') });

    const folder = await temporaryFolder('replaced');
    await writeFile(path.join(folder, 'WALLS.BND'), (await downloaded(page, () => link.click())).bytes);
    assert.equal(nativeStatus('bundle', ['check', 'WALLS.BND'], folder).status, 0);
    native('debundle', ['walls'], folder);
    const expected = Buffer.from(await readFile(path.join(sample.unpacked, 'WALLS.DAT')));
    expected.set(greyPattern(), kWallsHeader + 7 * kImage);
    assert.ok((await readFile(path.join(folder, 'WALLS.DAT'))).equals(expected));

    const cases = [
      // A picture of another size is scaled to the tile.
      { name: 'half.png', greys: Uint8Array.from({ length: 32 * 32 }, (_, i) => i & 255),
        status: /^Wall 8 replaced from half\.png \(scaled from 32 × 32\)\. WALLS\.BND: unpacks cleanly/,
        tile: Uint8Array.from({ length: kImage }, (_, i) => (Math.floor((i % 64) / 2) + 32 * Math.floor(i / 128)) & 255) },
      // Noise needs more codes than one block holds: bundle says so and nothing is offered.
      { name: 'noise.png', greys: noise(kImage),
        status: /^Wall 8 replaced from noise\.png; bundle refuses it: bundle: WALLS\.DAT: image 8 does not fit one block: its codes hold [0-9,]+ of its 4,096 bytes; an image compresses when it has fewer distinct runs: longer runs of one colour, rows that repeat$/ },
      { name: 'notes.txt', bytes: Buffer.from('hi'), status: /^notes\.txt is not a PNG file\.$/ },
      { name: 'broken.png', bytes: Buffer.from('not a picture'), status: /^broken\.png cannot be read as a picture\.$/ },
    ];
    const packStatus = page.locator('#archive-walls .pack-status');
    for (const { name, greys, bytes, status, tile } of cases) {
      const file = bytes ?? await greyPng(page, greys);
      const before = await packStatus.textContent();
      await dropFiles(page, '#archive-walls .tile[data-index="8"]', [{ name, bytes: file, type: name.endsWith('.png') ? 'image/png' : '' }]);
      await page.waitForFunction(([element, earlier]) => element.textContent !== earlier && !element.textContent.endsWith('…'),
        [await packStatus.elementHandle(), before]);
      assert.match(await packStatus.textContent(), status);
      if (tile) assert.deepEqual(await tilePixels(page, 'walls', 8), expectedPixels(tile, kGreyPalette));
      assert.equal(await link.count(), tile ? 1 : 0, name);
    }
    await closePage(page);
  });
});

// A WebAssembly command that never ends: (func (export "_start") (loop (br 0))).
const kEndlessCommand = Buffer.from(
  '0061736d01000000' + '010401600000' + '03020100' + '0503010001' + // header, type, function, memory
  '071302066d656d6f72790200065f737461727400' + '00' + // exports memory and _start
  '0a090107000340' + '0c000b0b', 'hex'); // code: loop, br 0, end

test('a conversion that does not end can be cancelled, and the page answers meanwhile', async () => {
  const page = await newPage((loading) => loading.route('**/wasm/debundle.wasm', (route) =>
    route.fulfill({ body: kEndlessCommand, contentType: 'application/wasm' })));
  await page.setInputFiles('#folder-input', sample.archives);
  const cancel = page.getByRole('button', { name: 'Cancel the conversion of WALLS.BND' });
  await cancel.waitFor({ timeout: 10_000 });
  await page.selectOption('#zoom', '3');
  assert.equal(await page.locator('#archives').evaluate((e) => e.style.getPropertyValue('--zoom')), '3');
  await page.screenshot({ path: path.join(screenshots, 'cancel.png') });
  await cancel.click();
  assert.equal(await page.locator('#archive-walls .progress-text').textContent(),
    'Cancelled: nothing is shown for this archive.');
  const others = page.locator('.cancel:visible');
  while (await others.count() > 0) await others.first().click();
  await shown(page);
  assert.match(await page.locator('#status').textContent(), /6 did not convert fully/);
  await closePage(page);
});

test('the page can be used by keyboard alone, every control reached and named', async () => {
  // Playwright catches file choosers only once a listener is on; one from the
  // start leaves no key press that opens one before it.
  const page = await newPage((loading) => loading.on('filechooser', () => {}));
  const nextChooser = () => new Promise((resolve) => page.once('filechooser', resolve));
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'folder-input');
  const [chooser] = await Promise.all([nextChooser(), page.keyboard.press('Enter')]);
  await chooser.setFiles(sample.archives);
  await shown(page);

  // Every control the page shows, in document order, and the names Tab reaches.
  const controls = await page.evaluate(() => {
    const selector = 'a[href], button, input, select, summary, [tabindex]';
    return Array.from(document.querySelectorAll(selector))
      .filter((control) => control.checkVisibility() || control.matches('.visually-hidden'))
      .filter((control) => !control.disabled && control.tabIndex >= 0)
      .map((control, index) => {
        control.dataset.control = index;
        return index;
      });
  });
  // Each name and role as Chromium's accessibility tree has it.
  const cdp = await page.context().newCDPSession(page);
  const accessible = async () => {
    const { result } = await cdp.send('Runtime.evaluate', { expression: 'document.activeElement' });
    const { nodes: [node] } = await cdp.send('Accessibility.getPartialAXTree',
      { objectId: result.objectId, fetchRelatives: false });
    return `${node.role?.value} "${node.name?.value ?? ''}"`;
  };
  const reached = [];
  await page.focus('#folder-input');
  for (let presses = 0; presses <= controls.length; ++presses) {
    const focused = page.locator(':focus');
    if ((await focused.count()) === 0) break;
    const control = await focused.getAttribute('data-control');
    if (reached.some(({ control: seen }) => seen === control)) break;
    reached.push({ control, name: await accessible() });
    await page.keyboard.press('Tab');
  }
  assert.deepEqual(reached.map(({ control }) => Number(control)), controls);
  for (const { name } of reached) assert.match(name, /^\w+ "\S.*"$/, `unnamed: ${name}`);

  // Each kind of control works from the keyboard.
  await page.getByRole('combobox', { name: 'Palette' }).focus();
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.locator('#palette').inputValue(), 'grey');
  await page.getByRole('button', { name: 'Play BATDIE.WAV' }).focus();
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Stop BATDIE.WAV' }).waitFor();
  await page.locator('#archive-boards .tile-number').focus();
  await page.keyboard.press('Control+A');
  await page.keyboard.type('12');
  const png = await greyPng(page, greyPattern());
  const pngFile = path.join(await temporaryFolder('png'), 'board.png');
  await writeFile(pngFile, png);
  await page.keyboard.press('Tab');
  const [pngChooser] = await Promise.all([nextChooser(), page.keyboard.press('Enter')]);
  await pngChooser.setFiles(pngFile);
  await page.getByRole('link', { name: 'Download BOARDS.BND' }).waitFor();
  assert.match(await page.locator('#archive-boards .pack-status').textContent(), /^Board 12 replaced/);
  await page.getByRole('button', { name: 'Download everything as one ZIP' }).focus();
  const zip = await downloaded(page, () => page.keyboard.press('Enter'));
  assert.equal(zip.name, 'debundle.zip');
  await closePage(page);
});
