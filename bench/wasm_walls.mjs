// Times `debundle walls` as WebAssembly inside one Node process, as a page's
// worker runs it: the module compiled once, then each round a new instance
// converting WALLS.BND in the current folder, its console to /dev/null.
// Prints the compile time, the first round and the median of the rest, in ms.
// Usage: node --no-warnings wasm_walls.mjs debundle.wasm [rounds]
import { openSync, readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import process from 'node:process';
import { WASI } from 'node:wasi';

const [program, roundsText = '30'] = process.argv.slice(2);
const rounds = Number(roundsText);
const bytes = readFileSync(program);
let start = performance.now();
const module = await WebAssembly.compile(bytes);
const compileMs = performance.now() - start;
const nowhere = openSync('/dev/null', 'w');
const times = [];
for (let round = 0; round < rounds; ++round) {
  start = performance.now();
  const wasi = new WASI({
    version: 'preview1',
    args: ['debundle', 'walls'],
    preopens: { '.': '.' },
    stdout: nowhere,
    returnOnExit: true,
  });
  const instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: wasi.wasiImport,
  });
  const status = wasi.start(instance);
  times.push(performance.now() - start);
  if (status !== 0) throw new Error(`debundle walls ended with ${status}`);
}
const rest = times.slice(1).sort((a, b) => a - b);
const median = rest[Math.floor(rest.length / 2)];
console.log(`${compileMs.toFixed(3)} ${times[0].toFixed(3)} ${median.toFixed(3)}`);
