// Runs a WASI command under Node's WASI as a native program would run:
// the current folder as its working folder (and the only one it can
// reach), standard input, output and error passed through, and its exit
// status as Node's. Usage: node --no-warnings run_wasi.mjs NAME.wasm [ARG...]
// (scripts/run_wasi gives Node the flags it needs).
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import process from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
  version: 'preview1',
  args: [basename(program, '.wasm'), ...args],
  env: {},
  preopens: { '.': '.' },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, {
  wasi_snapshot_preview1: wasi.wasiImport,
});
process.exitCode = wasi.start(instance);
