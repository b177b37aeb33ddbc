// What the page's browser tests and its benchmark share: the native programs
// (the default build), a static server for web/ on a free loopback port,
// Debian's Chromium driven by Playwright, and a page with a folder opened.
import { execFileSync } from 'node:child_process';
import { createReadStream } from 'node:fs';
import { cp, mkdtemp, readdir, rm, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = fileURLToPath(new URL('../../', import.meta.url));
export const webRoot = path.join(repo, 'web');
export const nativeBuild = path.join(repo, 'build');

// The page's own npm packages, which pin playwright-core too.
export const webRequire = createRequire(path.join(webRoot, 'package.json'));
const { chromium } = webRequire('playwright-core');

export function native(program, args, cwd) {
  return execFileSync(path.join(nativeBuild, program), args,
    { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
}

/** Runs a native program and returns {status, stdout} whatever its exit status. */
export function nativeStatus(program, args, cwd) {
  try {
    return { status: 0, stdout: native(program, args, cwd) };
  } catch (error) {
    if (error.status === undefined || error.status === null) throw error;
    return { status: error.status, stdout: error.stdout };
  }
}

const temporaryFolders = [];

/** A new empty folder, removed by removeTemporaryFolders(). */
export async function temporaryFolder(prefix) {
  const folder = await mkdtemp(path.join(tmpdir(), `debundle-web-${prefix}-`));
  temporaryFolders.push(folder);
  return folder;
}

export async function removeTemporaryFolders() {
  const folders = temporaryFolders.splice(0);
  await Promise.all(folders.map((folder) => rm(folder, { recursive: true, force: true })));
}

/**
 * A folder holding only the archives (for the page) and one where native
 * debundle has unpacked each of them, with {archives, unpacked}.
 */
export async function unpackedNatively(archives) {
  const unpacked = await temporaryFolder('unpacked');
  await cp(archives, unpacked, { recursive: true });
  for (const name of await readdir(archives)) {
    nativeStatus('debundle', [name], unpacked);
  }
  return { archives, unpacked };
}

/** The sample set, made by native bundle, and its native unpacking. */
export async function sampleSet() {
  const archives = await temporaryFolder('sample');
  native('bundle', ['sample', archives]);
  return unpackedNatively(archives);
}

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.json': 'application/json',
};

/** Serves web/ on 127.0.0.1 at a free port; resolves to {url, close}. */
export async function serveWeb() {
  const server = createServer(async (request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(webRoot, wanted.endsWith('/') ? `${wanted}index.html` : wanted);
    const inside = file.startsWith(webRoot + path.sep);
    const found = inside && (await stat(file).catch(() => null))?.isFile();
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox'],
    headless: true,
  });
}

/** Gives the page a folder through its folder picker. */
export async function openFolder(page, folder) {
  await page.setInputFiles('#folder-input', folder);
  await shown(page);
}

/** Waits until the page has shown every archive it was given. */
export async function shown(page) {
  await page.waitForFunction(() => / shown in /.test(document.querySelector('#status').textContent),
    null, { timeout: 30_000 });
}
