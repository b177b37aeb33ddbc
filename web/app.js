// The page: takes a game folder, runs debundle and bundle check on each
// archive in it, and shows what debundle writes.
import { zipSync } from './node_modules/fflate/esm/browser.js';
import { dosName, dosText } from './cp437.js';
import { drawImage, gifPalette, kGreyPalette, imageFromPicture, kImageSize, kSide } from './images.js';
import { Cancelled, runTool, transcriptText } from './tools.js';

// A run that takes longer than this offers to be cancelled.
const kPatienceMs = 2000;
const kSoundRate = 11025;
const kWavHeader = 44;

// One row for each archive, in the programs' menu order: the word debundle
// takes (its archive is the word in upper case with .BND) and how the page
// shows what debundle writes for it.
const kViews = [
  { word: 'walls', title: 'Walls', show: showImages, tile: 'Wall', header: 1024 },
  { word: 'boards', title: 'Boards', show: showImages, tile: 'Board', header: 0 },
  { word: 'story', title: 'Story', show: showStory },
  { word: 'songs', title: 'Songs', show: showSongs },
  { word: 'sounds', title: 'Sounds', show: showSounds },
  { word: 'tanvo', title: 'Pictures', show: showPictures },
];

const archiveName = (view) => `${view.word.toUpperCase()}.BND`;
const imagesName = (view) => `${view.word.toUpperCase()}.DAT`;  // walls and boards

const $ = (selector, root = document) => root.querySelector(selector);
const grouped = new Intl.NumberFormat('en');

const counted = (count, noun) => `${grouped.format(count)} ${noun}${count === 1 ? '' : 's'}`;

function element(tag, properties = {}, children = []) {
  const made = Object.assign(document.createElement(tag), properties);
  made.append(...children);
  return made;
}

// Everything the page shows for the folder opened last.
let shown = { archives: [], urls: [], palettes: new Map(), paletteChosen: false };

function objectUrl(bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  shown.urls.push(url);
  return url;
}

function setStatus(text) {
  $('#status').textContent = text;
}

// --- Taking a folder -------------------------------------------------------

// The files at the top of what the user gave, by name: a folder's own files
// (not those of folders inside it) or the files themselves.
function topLevelFiles(files) {
  return files.filter((file) => (file.webkitRelativePath || file.name).split('/').length <= 2);
}

async function droppedFiles(items) {
  const entries = Array.from(items, (item) => item.webkitGetAsEntry?.()).filter(Boolean);
  const files = [];
  for (const entry of entries) {
    if (entry.isFile) {
      files.push(await new Promise((resolve, reject) => entry.file(resolve, reject)));
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const inner of batch.filter((e) => e.isFile)) {
          files.push(await new Promise((resolve, reject) => inner.file(resolve, reject)));
        }
      }
    }
  }
  return files;
}

async function openFiles(allFiles) {
  for (const url of shown.urls) URL.revokeObjectURL(url);
  for (const archive of shown.archives) archive.cancel();
  shown = { archives: [], urls: [], palettes: new Map(), paletteChosen: false };
  $('#archives').replaceChildren();
  resetPalettes();
  $('#download-all').disabled = true;

  const files = topLevelFiles(allFiles);
  const found = [];
  const notes = [];
  for (const view of kViews) {
    // Of names that differ only in case, debundle reads the first in byte order.
    const matching = files.filter((file) => file.name.toUpperCase() === archiveName(view))
      .sort((a, b) => (a.name < b.name ? -1 : 1));
    if (matching.length === 0) continue;
    if (matching.length > 1) {
      notes.push(`${matching.map((file) => file.name).join(' and ')}: using ${matching[0].name}`);
    }
    found.push({ view, file: matching[0] });
  }
  if (found.length === 0) {
    setStatus('No archive found: the folder holds none of ' +
      `${kViews.map(archiveName).join(', ')} (in any case).`);
    return;
  }
  $('#settings').hidden = false;
  setStatus(`Converting ${counted(found.length, 'archive')}…`);
  performance.clearMarks('archives opened');
  performance.mark('archives opened');
  const archives = found.map(({ view, file }) => new ShownArchive(view, file));
  shown.archives = archives;
  const outcomes = await Promise.all(archives.map((archive) => archive.done));
  if (shown.archives !== archives) return;  // another folder was opened meanwhile
  performance.clearMeasures('archives shown');
  const took = performance.measure('archives shown', 'archives opened').duration;
  const stopped = outcomes.filter((outcome) => outcome !== 'done').length;
  setStatus(`${counted(archives.length, 'archive')} shown in ` +
    `${(took / 1000).toFixed(2)} s` + (stopped ? `; ${stopped} did not convert fully` : '') +
    (notes.length ? `. Found twice: ${notes.join('; ')}.` : '.'));
  $('#download-all').disabled = !archives.some((archive) => archive.files.length > 0);
}

// --- One archive -----------------------------------------------------------

class ShownArchive {
  constructor(view, file) {
    this.view = view;
    this.name = archiveName(view);
    this.files = [];
    this.jobs = [];
    this.section = $('#archive-template').content.firstElementChild.cloneNode(true);
    this.section.id = `archive-${view.word}`;
    this.section.setAttribute('aria-labelledby', `${this.section.id}-title`);
    const heading = $('h2', this.section);
    heading.id = `${this.section.id}-title`;
    heading.textContent = `${view.title}: ${file.name}, ${grouped.format(file.size)} bytes`;
    $('.cancel', this.section).setAttribute('aria-label', `Cancel the conversion of ${file.name}`);
    $('.cancel', this.section).addEventListener('click', () => this.cancel());
    $('#archives').append(this.section);
    this.done = this.convert(file);
  }

  cancel() {
    for (const job of this.jobs) job.cancel();
    this.packJob?.cancel();
  }

  progress(text) {
    $('.progress-text', this.section).textContent = text;
  }

  async convert(file) {
    this.progress('Converting…');
    const archive = { name: this.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    this.jobs = [
      runTool('debundle', [this.view.word], [archive]),
      runTool('bundle', ['check', this.name], [archive]),
    ];
    const patience = setTimeout(() => { $('.cancel', this.section).hidden = false; }, kPatienceMs);
    let unpacked;
    let checked;
    try {
      [unpacked, checked] = await Promise.all(this.jobs.map((job) => job.run));
    } catch (error) {
      this.cancel();
      this.progress(error instanceof Cancelled ? 'Cancelled: nothing is shown for this archive.'
        : `Could not run: ${error.message}`);
      return 'cancelled';
    } finally {
      clearTimeout(patience);
      $('.cancel', this.section).hidden = true;
      this.jobs = [];
    }
    this.showCheck(checked);
    this.files = unpacked.files
      .map(({ name, bytes }) => ({ name: dosName(name), bytes }))
      .filter(({ name }) => name !== this.name);
    const stopped = unpacked.status !== 0;
    if (stopped) {
      const failure = $('.failure', this.section);
      $('pre', failure).textContent = transcriptText(unpacked).trimEnd();
      failure.hidden = false;
    }
    this.view.show(this);
    this.showDownloads();
    const written = counted(this.files.length, 'file');
    this.progress(stopped ? `debundle stops; ${written} written before it.` : `Converted: ${written}.`);
    return stopped ? 'stopped' : 'done';
  }

  showCheck(checked) {
    const check = $('.check', this.section);
    const text = transcriptText(checked).trimEnd();
    $('summary', check).textContent = `bundle check: ${text.split('\n').at(-1)}`;
    $('pre', check).textContent = text;
    check.open = checked.status !== 0;
  }

  showDownloads() {
    const list = $('.downloads ul', this.section);
    list.replaceChildren(...this.files.map((file) => element('li', {}, [
      downloadLink(file.name, file.bytes), ` ${grouped.format(file.bytes.length)} bytes`,
    ])));
  }

  file(name) {
    return this.files.find((file) => file.name === name);
  }
}

function downloadLink(name, bytes, text = name) {
  const link = element('a', {
    href: objectUrl(bytes, 'application/octet-stream'), download: name, textContent: text,
  });
  link.setAttribute('aria-label', `Download ${name}`);
  return link;
}

// --- The views -------------------------------------------------------------

function showImages(archive) {
  const { view } = archive;
  const dat = archive.file(imagesName(view));
  const box = $('.view', archive.section);
  if (!dat || dat.bytes.length < view.header + kImageSize) {
    box.append(element('p', { textContent: 'No image to show.' }));
    return;
  }
  const count = Math.floor((dat.bytes.length - view.header) / kImageSize);
  archive.edited = dat.bytes.slice();
  archive.tiles = [];
  const grid = element('div', { className: 'tiles' });
  for (let index = 0; index < count; ++index) {
    const canvas = element('canvas', { width: kSide, height: kSide });
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `${view.tile} ${index}`);
    const tile = element('figure', { className: 'tile' },
      [canvas, element('figcaption', { textContent: String(index) })]);
    tile.dataset.index = index;
    grid.append(tile);
    archive.tiles.push(canvas);
  }
  grid.addEventListener('dragover', (event) => {
    if (event.target.closest('.tile')) {
      event.preventDefault();
      event.stopPropagation();
    }
  });
  grid.addEventListener('drop', (event) => {
    const tile = event.target.closest('.tile');
    if (!tile) return;
    event.preventDefault();
    event.stopPropagation();
    const [file] = event.dataTransfer.files;
    if (file) replaceTile(archive, Number(tile.dataset.index), file);
  });
  box.append(element('p', { className: 'count', textContent: `${count} tiles` }),
    replaceControls(archive, count), grid);
  drawTiles(archive);
}

function replaceControls(archive, count) {
  const { view } = archive;
  const number = element('input', { type: 'number', min: 0, max: count - 1, value: 0, className: 'tile-number' });
  const picker = element('input', { type: 'file', accept: 'image/png', hidden: true });
  const button = element('button', { type: 'button', textContent: 'Replace from a PNG file…' });
  button.setAttribute('aria-label', `Replace ${view.tile.toLowerCase()} from a PNG file`);
  button.addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    const index = Number(number.value);
    if (picker.files[0] && Number.isInteger(index) && index >= 0 && index < count) {
      replaceTile(archive, index, picker.files[0]);
    } else if (picker.files[0]) {
      archive.packStatus.textContent = `There is no ${view.tile.toLowerCase()} ${number.value}; they are 0 to ${count - 1}.`;
    }
    picker.value = '';
  });
  archive.packStatus = element('span', { className: 'pack-status', role: 'status' });
  archive.newArchive = element('span', { className: 'new-archive' });
  return element('p', { className: 'replace' }, [
    element('label', {}, [`${view.tile} to replace `, number]), ' ', button, picker,
    ' (or drop a PNG on a tile) ', archive.packStatus, ' ', archive.newArchive,
  ]);
}

function tileImage(archive, index) {
  const at = archive.view.header + index * kImageSize;
  return archive.edited.subarray(at, at + kImageSize);
}

function drawTiles(archive) {
  const palette = currentPalette();
  archive.tiles.forEach((canvas, index) => drawImage(canvas, tileImage(archive, index), palette));
}

async function replaceTile(archive, index, file) {
  const { view } = archive;
  const status = archive.packStatus;
  if (file.type !== 'image/png' && !/\.png$/i.test(file.name)) {
    status.textContent = `${file.name} is not a PNG file.`;
    return;
  }
  let bitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    status.textContent = `${file.name} cannot be read as a picture.`;
    return;
  }
  const scaled = bitmap.width !== kSide || bitmap.height !== kSide;
  tileImage(archive, index).set(imageFromPicture(bitmap, currentPalette()));
  drawImage(archive.tiles[index], tileImage(archive, index), currentPalette());
  const note = `${view.tile} ${index} replaced from ${file.name}` +
    (scaled ? ` (scaled from ${bitmap.width} × ${bitmap.height})` : '');
  await repack(archive, note);
}

// Packs the edited images with bundle and checks the archive with bundle
// check; only an archive that passes is offered.
async function repack(archive, note) {
  const { view } = archive;
  const datName = imagesName(view);
  const status = archive.packStatus;
  archive.packJob?.cancel();
  archive.newArchive.replaceChildren();
  status.textContent = `${note}; packing the new ${archive.name}…`;
  const dat = [{ name: datName, bytes: archive.edited }];
  try {
    archive.packJob = runTool('bundle', [view.word, datName, '-o', archive.name], dat);
    const packed = await archive.packJob.run;
    const made = packed.files.find(({ name }) => dosName(name) === archive.name);
    if (packed.status !== 0 || !made) {
      status.textContent = `${note}; bundle refuses it: ${transcriptText(packed).trim()}`;
      return;
    }
    archive.packJob = runTool('bundle', ['check', archive.name], [{ name: archive.name, bytes: made.bytes }]);
    const checked = await archive.packJob.run;
    const verdict = transcriptText(checked).trim().split('\n').at(-1);
    if (checked.status !== 0) {
      status.textContent = `${note}; the new archive fails its check: ${verdict}`;
      return;
    }
    status.textContent = `${note}. ${verdict}.`;
    archive.newArchive.replaceChildren(
      downloadLink(archive.name, made.bytes, `Download the new ${archive.name}`),
      ` ${grouped.format(made.bytes.length)} bytes`);
  } catch (error) {
    if (!(error instanceof Cancelled)) status.textContent = `${note}; could not pack: ${error.message}`;
  }
}

function showStory(archive) {
  const story = archive.file('STORY.DAT');
  if (!story) return;
  const text = element('pre', { className: 'story', textContent: dosText(story.bytes) });
  text.setAttribute('aria-label', 'The story');
  $('.view', archive.section).append(text);
}

function table(caption, headings, rows) {
  return element('table', {}, [
    element('caption', { textContent: caption }),
    element('thead', {}, [element('tr', {}, headings.map((h) => element('th', { scope: 'col', textContent: h })))]),
    element('tbody', {}, rows.map((cells) => element('tr', {}, cells.map((cell) => element('td', {}, [cell]))))),
  ]);
}

function showSongs(archive) {
  const songs = archive.files.filter(({ name }) => name.endsWith('.TUN'));
  $('.view', archive.section).append(table(counted(songs.length, 'song'), ['Song', 'Size'],
    songs.map(({ name, bytes }) => [name, `${grouped.format(bytes.length)} bytes`])));
}

function wavSamples(bytes) {
  const kDataSize = 40;
  if (bytes.length < kWavHeader) return 0;
  return new DataView(bytes.buffer, bytes.byteOffset).getUint32(kDataSize, true);
}

function showSounds(archive) {
  const sounds = archive.files.filter(({ name }) => name.endsWith('.WAV'));
  const rows = sounds.map(({ name, bytes }) => {
    const samples = wavSamples(bytes);
    const audio = element('audio', { preload: 'metadata', src: objectUrl(bytes, 'audio/wav') });
    audio.dataset.sound = name;
    const play = element('button', { type: 'button', className: 'play' });
    const offer = (verb) => {
      play.textContent = verb;
      play.setAttribute('aria-label', `${verb} ${name}`);
    };
    offer('Play');
    play.addEventListener('click', () => {
      if (!audio.paused) {
        audio.pause();
        return;
      }
      audio.currentTime = 0;
      audio.play().catch(() => offer('Cannot play'));
    });
    audio.addEventListener('play', () => offer('Stop'));
    audio.addEventListener('pause', () => offer('Play'));
    return [name, `${(samples / kSoundRate).toFixed(3)} s (${grouped.format(samples)} samples)`,
      element('span', {}, [play, audio])];
  });
  $('.view', archive.section).append(table(`${counted(sounds.length, 'sound')}, 8-bit mono at 11,025 Hz`,
    ['Sound', 'Length', 'Listen'], rows));
}

function showPictures(archive) {
  const pictures = archive.files.filter(({ name }) => name.endsWith('.GIF'));
  const box = element('div', { className: 'pictures' });
  for (const { name, bytes } of pictures) {
    const caption = element('figcaption', { textContent: name });
    const image = element('img', { src: objectUrl(bytes, 'image/gif'), alt: `Picture ${name}` });
    image.addEventListener('load', () => {
      caption.textContent = `${name}, ${image.naturalWidth} × ${image.naturalHeight}`;
      image.style.setProperty('--width', `${image.naturalWidth}px`);
    });
    image.addEventListener('error', () => { caption.textContent = `${name}: the browser cannot show it`; });
    box.append(element('figure', {}, [image, caption]));
    const palette = gifPalette(bytes);
    if (palette) shown.palettes.set(name, palette);
  }
  $('.view', archive.section).append(box);
  offerPalettes();
}

// --- Palette, zoom, ZIP ----------------------------------------------------

function resetPalettes() {
  $('#palette').replaceChildren(element('option', { value: 'grey', textContent: 'Grey' }));
}

function offerPalettes() {
  const select = $('#palette');
  for (const name of shown.palettes.keys()) {
    select.append(element('option', { value: name, textContent: `From ${name}` }));
  }
  if (!shown.paletteChosen && shown.palettes.size > 0) {
    select.value = shown.palettes.keys().next().value;
    redrawAllTiles();
  }
}

function currentPalette() {
  return shown.palettes.get($('#palette').value) ?? kGreyPalette;
}

function redrawAllTiles() {
  for (const archive of shown.archives) if (archive.tiles) drawTiles(archive);
}

function downloadAll() {
  const entries = {};
  for (const archive of shown.archives) {
    for (const { name, bytes } of archive.files) entries[name] = bytes;
  }
  const zip = zipSync(entries, { level: 6 });
  const link = element('a', { href: objectUrl(zip, 'application/zip'), download: 'debundle.zip' });
  link.click();
}

// --- Wiring ----------------------------------------------------------------

for (const id of ['#folder-input', '#files-input']) {
  $(id).addEventListener('change', (event) => {
    openFiles(Array.from(event.target.files));
    event.target.value = '';
  });
}
$('#palette').addEventListener('change', () => {
  shown.paletteChosen = true;
  redrawAllTiles();
});
$('#zoom').addEventListener('change', (event) => {
  $('#archives').style.setProperty('--zoom', event.target.value);
});
$('#archives').style.setProperty('--zoom', $('#zoom').value);
$('#download-all').addEventListener('click', downloadAll);

document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) document.body.classList.remove('dragging');
});
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  // Both lists are readable only until the handler first waits.
  const plain = Array.from(event.dataTransfer.files);
  const files = await droppedFiles(event.dataTransfer.items ?? []);
  openFiles(files.length ? files : plain);
});
