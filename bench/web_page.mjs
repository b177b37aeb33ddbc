// How long the page takes to show all six archives of the sample set, from
// the folder given to the last archive shown (the page's own measure
// "archives shown"), in Debian's Chromium, headless. "first" is a fresh page,
// which also compiles the two WebAssembly programs; "again" opens the same
// folder once more in that page. Needs `bash scripts/web --build-only` and
// the default build. Usage: node bench/web_page.mjs [RUNS]
import {
  launchBrowser, openFolder, removeTemporaryFolders, sampleSet, serveWeb,
} from '../tests/web/harness.mjs';

const runs = Number(process.argv[2] ?? 10);
const [browser, server, sample] = await Promise.all([launchBrowser(), serveWeb(), sampleSet()]);
const shownMs = (page) => page.evaluate(() => performance.getEntriesByName('archives shown').at(-1).duration);
const times = { first: [], again: [] };
for (let run = 0; run < runs; ++run) {
  const page = await browser.newPage();
  await page.goto(server.url);
  await openFolder(page, sample.archives);
  times.first.push(await shownMs(page));
  await openFolder(page, sample.archives);
  times.again.push(await shownMs(page));
  await page.close();
}
await browser.close();
await server.close();
await removeTemporaryFolders();
for (const [name, list] of Object.entries(times)) {
  list.sort((a, b) => a - b);
  const median = list[Math.floor(list.length / 2)];
  console.log(`${name}: median ${median.toFixed(0)} ms, min ${list[0].toFixed(0)} ms, ` +
    `max ${list.at(-1).toFixed(0)} ms over ${list.length} runs`);
}
