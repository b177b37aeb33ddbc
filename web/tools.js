// debundle and bundle as WebAssembly commands, each run in a worker of its
// own so that no archive can hold up the page: a run can be cancelled at any
// time, which ends its worker.

const kModules = new Map();

function compiled(tool) {
  if (!kModules.has(tool)) {
    kModules.set(tool, WebAssembly.compileStreaming(fetch(new URL(`wasm/${tool}.wasm`, import.meta.url))));
  }
  return kModules.get(tool);
}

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
  const worker = new Worker(new URL('tool_worker.js', import.meta.url), { type: 'module' });
  let cancel;
  const run = new Promise((resolve, reject) => {
    cancel = () => {
      worker.terminate();
      reject(new Cancelled());
    };
    worker.onmessage = ({ data }) => {
      worker.terminate();
      resolve(data);
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || `${tool} could not start`));
    };
    compiled(tool).then(
      (module) => {
        const inputs = files.map(({ name, bytes }) => ({ name, bytes: bytes.slice() }));
        worker.postMessage({ module, args: [tool, ...args], files: inputs },
          inputs.map(({ bytes }) => bytes.buffer));
      },
      (error) => {
        worker.terminate();
        reject(new Error(`${tool}.wasm could not be loaded: ${error.message}`));
      },
    );
  });
  return { run, cancel };
}

/** What a run printed, as text (the programs print ASCII). */
export function transcriptText(result) {
  const text = new TextDecoder().decode(result.transcript).replaceAll('\r\n', '\n');
  return result.crash ? `${text}\n${result.crash}` : text;
}
