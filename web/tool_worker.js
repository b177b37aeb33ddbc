// Runs one WebAssembly command (debundle or bundle) to its end: the files
// given make up its working folder in memory, standard input is empty, and
// standard output and error go to one transcript. Posts back the exit status,
// the transcript and every file the folder holds then. The page ends this
// worker to cancel a run.
import {
  ConsoleStdout,
  File,
  OpenFile,
  PreopenDirectory,
  WASI,
  wasi as abi,
} from './node_modules/@bjorn3/browser_wasi_shim/dist/index.js';

// The shim turns path bytes into strings with TextDecoder and back with
// TextEncoder, as UTF-8, which would make two names that differ only in bytes
// that are not UTF-8 one file. In this worker both keep one character per
// byte, so every name the program makes is its own file, its bytes intact.
globalThis.TextDecoder = class {
  decode(bytes = new Uint8Array()) {
    return Array.from(new Uint8Array(bytes), (byte) => String.fromCharCode(byte)).join('');
  }
};
globalThis.TextEncoder = class {
  encode(text = '') {
    return Uint8Array.from(text, (character) => character.charCodeAt(0) & 0xff);
  }
};

// The shim copies a file whole on every write that makes it longer, which
// takes a WALLS.DAT written block by block hundreds of milliseconds. Here a
// file's bytes are a view of a larger buffer that doubles when it fills.
function writeAt(file, data, offset) {
  const end = offset + data.byteLength;
  const { buffer } = file.data;
  if (end > buffer.byteLength) {
    const larger = new Uint8Array(Math.max(end, 2 * buffer.byteLength));
    larger.set(file.data);
    file.data = larger.subarray(0, end);
  } else if (end > file.data.byteLength) {
    file.data = new Uint8Array(buffer, 0, end);
  }
  file.data.set(data, offset);
}
OpenFile.prototype.fd_pwrite = function (data, offset) {
  if (this.file.readonly) return { ret: abi.ERRNO_BADF, nwritten: 0 };
  writeAt(this.file, data, Number(offset));
  return { ret: abi.ERRNO_SUCCESS, nwritten: data.byteLength };
};
OpenFile.prototype.fd_write = function (data) {
  const written = this.fd_pwrite(data, this.file_pos);
  this.file_pos += BigInt(written.nwritten);
  return written;
};

// Standard output and error as a redirected program has them: written to,
// never a terminal, so the programs print what they print into a file.
class Transcript extends ConsoleStdout {
  fd_fdstat_get() {
    const { ret, fdstat } = super.fd_fdstat_get();
    fdstat.fs_filetype = abi.FILETYPE_UNKNOWN;
    return { ret, fdstat };
  }

  fd_filestat_get() {
    const { ret, filestat } = super.fd_filestat_get();
    filestat.filetype = abi.FILETYPE_UNKNOWN;
    return { ret, filestat };
  }
}

function nameBytes(name) {
  return Uint8Array.from(name, (character) => character.charCodeAt(0));
}

function concatenated(chunks) {
  const all = new Uint8Array(chunks.reduce((size, chunk) => size + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

async function run({ module, args, files }) {
  const folder = new Map(files.map(({ name, bytes }) => [name, new File(bytes)]));
  const transcript = [];
  const output = new Transcript((bytes) => transcript.push(bytes.slice()));
  const stdin = new OpenFile(new File(new Uint8Array(), { readonly: true }));
  const wasi = new WASI(args, [], [stdin, output, output, new PreopenDirectory('.', folder)], {
    debug: false,
  });
  const instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: wasi.wasiImport,
  });
  let status;
  let crash = null;
  try {
    status = wasi.start(instance);
  } catch (error) {
    status = null;
    crash = String(error);
  }
  const written = [];
  for (const [name, entry] of folder) {
    // A copy of each: files linked under two names share their bytes.
    if (entry instanceof File) written.push({ name: nameBytes(name), bytes: entry.data.slice() });
  }
  return { status, crash, transcript: concatenated(transcript), files: written };
}

self.onmessage = async ({ data }) => {
  let result;
  try {
    result = await run(data);
  } catch (error) {
    result = { status: null, crash: String(error), transcript: new Uint8Array(), files: [] };
  }
  self.postMessage(result, [
    result.transcript.buffer,
    ...result.files.flatMap(({ name, bytes }) => [name.buffer, bytes.buffer]),
  ]);
};
