// debundle and bundle as WebAssembly commands, each run in a worker of its
// own so that no archive can hold up the page: a run can be cancelled at any
// time, which ends its worker. Both programs are compiled, and a few workers
// started, when the page loads, so that a folder opened finds them ready; a
// worker that has finished a run takes the next one.

const kTools = ['debundle', 'bundle'];
const kReadyWorkers = Math.min(navigator.hardwareConcurrency || 4, 12);

const modules = new Map(kTools.map((tool) => [tool,
  WebAssembly.compileStreaming(fetch(new URL(`wasm/${tool}.wasm`, import.meta.url)))]));
for (const compiling of modules.values()) compiling.catch(() => {});  // reported by each run

const newWorker = () => new Worker(new URL('tool_worker.js', import.meta.url), { type: 'module' });
const idle = Array.from({ length: kReadyWorkers }, newWorker);

export class Cancelled extends Error {
  constructor() {
    super('cancelled');
  }
}

/**
 * Runs `tool` ("debundle" or "bundle") with `args` in a working folder that
 * holds `files` ([{name, bytes}], names as strings of ASCII). Returns
 * {run, cancel}: run resolves to {status, crash, transcript, files} where
 * status is the exit status (null if the program trapped, with crash saying
 * why), transcript its standard output and error as bytes, and files every
 * file of the folder at its end, names as bytes. cancel() ends the run; run
 * then rejects with Cancelled.
 */
export function runTool(tool, args, files) {
  const worker = idle.pop() ?? newWorker();
  let settled = false;
  let cancel;
  const run = new Promise((resolve, reject) => {
    const end = (keepWorker, settle) => {
      if (settled) return;
      settled = true;
      worker.onmessage = worker.onerror = null;
      if (keepWorker) idle.push(worker);
      else worker.terminate();
      settle();
    };
    cancel = () => end(false, () => reject(new Cancelled()));
    worker.onmessage = ({ data }) => end(true, () => resolve(data));
    worker.onerror = (event) => end(false, () => reject(new Error(event.message || `${tool} could not start`)));
    modules.get(tool).then(
      (module) => {
        if (settled) return;
        const inputs = files.map(({ name, bytes }) => ({ name, bytes: bytes.slice() }));
        worker.postMessage({ module, args: [tool, ...args], files: inputs },
          inputs.map(({ bytes }) => bytes.buffer));
      },
      (error) => end(true, () => reject(new Error(`${tool}.wasm could not be loaded: ${error.message}`))),
    );
  });
  return { run, cancel };
}

/** What a run printed, as text (the programs print ASCII). */
export function transcriptText(result) {
  const text = new TextDecoder().decode(result.transcript).replaceAll('\r\n', '\n');
  return result.crash ? `${text}\n${result.crash}` : text;
}
