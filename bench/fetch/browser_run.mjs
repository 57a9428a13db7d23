// The fetch builders' whole-region runs in headless Chromium against the
// DHIS2 fake of the browser tests (answers of corvane-sample serve):
//
//   CORVANE_BIN=build/release/bin node bench/fetch/browser_run.mjs [--probe-only | --year-only | --epi-only] [--period P]
//
// 1. The reference probe of the whole region: every readable id and every
//    facility, timed in the tab from the click to its SAVED line.
// 2. The fetch-all bookmark for REGION, 2025 (or P), malaria + RH + EPI (filtered):
//    timed from Start to the SAVED line, beside the floor its own waits
//    impose: districts go three at a time; in each batch every monthly
//    download waits its turn and then the 900 ms spacing, and the batch's
//    last district then walks its weeks with 400 ms after each and saves
//    its weekly file (the others' weekly files go while it walks), before
//    the batch's 400 ms pause; after the batches, 400 ms after each
//    district's population and the spacing after the rates, population and
//    manifest. With the requests made, the files written and the tab's
//    largest JS heap (used size, garbage not yet collected included),
//    sampled every second, over the whole run and by phase.
// 3. The EPI fetch script of the region for 2026S1 (corvane-epi-fetch page
//    REGION 2026S1), the fake serving the full exports: timed from the
//    bookmark to its summary, beside the fake's own serving time (its
//    generator answers one request at a time) plus the script's pauses
//    (400 ms after each batch of five districts). With the requests (the
//    session check apart), the files and the tab's largest JS heap, sampled
//    every 250 ms (garbage not yet collected included); then a second run
//    collecting garbage before each sample, for the largest heap the run
//    holds.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startFake } from '../../tests/browser/dhis2_fake.mjs';
import { BIN, scratch, launch, writePages, writeEpiPage, linkOf, bookmarkTab, runBookmark, until, logText } from '../../tests/browser/harness.mjs';

const MB = 1024 * 1024;

// The tab's largest JS heap, sampled every `everyMs` (a second unless
// given); with `phaseOf` (a function run in the tab naming the run's
// phase), the largest per phase too. With `live`, garbage is collected
// before each sample: the largest heap the run holds.
async function heapWatch(page, phaseOf, everyMs = 1000, live = false) {
  let peak = 0, stop = false;
  const phases = new Map();
  const cdp = live ? await page.target().createCDPSession() : null;
  const loop = (async () => {
    while (!stop) {
      if (cdp) await cdp.send('HeapProfiler.collectGarbage').catch(() => null);
      const m = await page.metrics().catch(() => null);
      if (m) {
        peak = Math.max(peak, m.JSHeapUsedSize);
        if (phaseOf) {
          const phase = await page.evaluate(phaseOf).catch(() => null);
          if (phase) phases.set(phase, Math.max(phases.get(phase) || 0, m.JSHeapUsedSize));
        }
      }
      await new Promise((r) => setTimeout(r, everyMs));
    }
  })();
  return async () => { stop = true; await loop; return { peak, phases }; };
}

async function probe() {
  const home = scratch('bench-probe-');
  execFileSync(path.join(BIN, 'corvane-probe'), [], { env: { ...process.env, CORVANE_HOME: home } });
  const script = fs.readFileSync(path.join(home, 'fetch_scripts', 'reference_probe.js'), 'utf8');
  const ids = JSON.parse(/var IDS = (\[.*\]);/.exec(script)[1]).length;
  const fake = await startFake({ bin: BIN });
  const browser = await launch(scratch('bench-dl-'));
  try {
    const page = await browser.newPage();
    await page.goto(fake.origin + '/dhis-web-dashboard/');
    const done = await heapWatch(page);
    const t0 = Date.now();
    await page.evaluate((source) => { (0, eval)(source); }, script);
    const log = await until('the probe', async () => {
      const text = await page.$eval('#cvref', (e) => e.innerText).catch(() => '');
      return /SAVED|FAILED/.test(text) ? text : null;
    }, 120000, 20);
    const seconds = (Date.now() - t0) / 1000;
    const { peak } = await done();
    console.log(`probe: ${ids} ids, ${seconds.toFixed(2)} s in the tab, heap peak ${(peak / MB).toFixed(1)} MB`);
    console.log('  ' + log.trim().split('\n').pop());
  } finally {
    await browser.close();
    await fake.close();
  }
}

async function year() {
  const home = scratch('bench-fetch-');
  writePages(home);
  const href = linkOf(path.join(home, 'fetch_scripts', 'fetch_any.html'));
  const fake = await startFake({ bin: BIN });
  const dir = scratch('bench-dl-');
  const browser = await launch(dir);
  try {
    const page = await bookmarkTab(browser, fake, href);
    await page.waitForSelector('#cvPeriod');
    await page.evaluate(() => {
      document.querySelectorAll('.cvRep').forEach((b) => { b.checked = ['malaria', 'rh', 'epi'].includes(b.value); });
    });
    await page.select('#cvScope', 'REGION');
    await page.type('#cvPeriod', PERIOD);
    const estimate = await page.evaluate(() => document.body.innerText.match(/[^\n]*requests[^\n]*/)?.[0] || '');
    const done = await heapWatch(page, () => {
      const text = document.getElementById('corvane-log')?.innerText || '';
      return text.includes('reporting rates: ') ? 'rates, population, manifest' : 'districts';
    });
    const t0 = Date.now();
    await page.click('#cvGo');
    const log = await until('the run', async () => {
      const text = await logText(page);
      return /SAVED \d+ file\(s\) in|Could not reach DHIS2/.test(text) ? text : null;
    }, 4 * 3600 * 1000, 200);
    const seconds = (Date.now() - t0) / 1000;
    const { peak, phases } = await done();
    const files = Number(/SAVED (\d+) file/.exec(log)[1]);  // the manifest included
    const written = await until('the manifest', () => {
      const name = fs.readdirSync(dir).find((n) => n.startsWith('CORVANE_fetch_') && !n.endsWith('.crdownload'));
      return name ? JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8')).files : null;
    }, 30000);
    const weeklyFiles = written.filter((n) => n.startsWith('CORVANE_WK_')).length;
    const districts = 21, batches = Math.ceil(districts / 3);
    const api = fake.requests.filter((r) => r.path.includes('/api/'));
    const weeks = api.filter((r) => /period=\d{4}W\d+&/.test(r.path)).length / districts;
    const monthlyFiles = files - weeklyFiles - 3;
    const floor = monthlyFiles * 0.9 + batches * (weeks * 0.4 + 0.9 + 0.4) + districts * 0.4 + 3 * 0.9;
    const requests = api.length;
    console.log(`fetch-all REGION ${PERIOD} malaria+rh+epi: ${requests} requests, ${files} files, ${seconds.toFixed(1)} s ` +
                `(floor ${floor.toFixed(1)} s, +${((seconds / floor - 1) * 100).toFixed(1)} %), ` +
                `heap peak ${(peak / MB).toFixed(1)} MB, in flight at most ${fake.maxInFlight}`);
    console.log('  heap peak by phase: ' +
                [...phases].map(([phase, bytes]) => `${phase} ${(bytes / MB).toFixed(1)} MB`).join(', '));
    console.log('  dialog: ' + estimate);
    const missing = /(\d+) request\(s\) did not come through/.exec(log);
    console.log('  did not come through: ' + (missing ? missing[1] : 0));
  } finally {
    await browser.close();
    await fake.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// One run of the region's semester; with `live`, the heap sampled after a
// collection (the run then takes longer, and its time is not reported).
async function epi(live = false) {
  const period = '2026S1';
  const href = linkOf(writeEpiPage(scratch('bench-epi-'), ['page', 'REGION', period]));
  const fake = await startFake({ bin: BIN });
  const dir = scratch('bench-dl-');
  const browser = await launch(dir);
  try {
    const page = await browser.newPage();
    await page.goto(fake.origin + '/dhis-web-dashboard/');
    const done = await heapWatch(page, null, 250, live);
    const t0 = Date.now();
    await runBookmark(page, href);
    const log = await until('the EPI run', async () => {
      const text = await logText(page, 'lmepi-log');
      return /If fewer files arrived|Nothing was saved|Could not reach DHIS2/.test(text) ? text : null;
    }, 3600 * 1000, 50);
    const seconds = (Date.now() - t0) / 1000;
    const { peak } = await done();
    const files = Number((/SAVED (\d+) file\(s\)/.exec(log) || [0, 0])[1]);
    const requests = fake.requests.filter((r) => r.path.includes('/api/') && !r.path.startsWith('/api/me')).length;
    // Serving, two ways: the generator answering, and any request of the
    // run in flight at the fake (from its arrival to the end of its answer).
    const generating = fake.servingMs() / 1000;
    let inFlight = 0, until_ = 0;
    for (const r of fake.requests.filter((q) => q.path.includes('/api/')).sort((a, b) => a.start - b.start)) {
      if (r.start > until_) inFlight += r.end - r.start;
      else if (r.end > until_) inFlight += r.end - until_;
      until_ = Math.max(until_, r.end);
    }
    const pauses = Math.ceil(21 / 5) * 0.4;
    const over = (serving) => `${serving.toFixed(1)} s + pauses ${pauses.toFixed(1)} s = ${(serving + pauses).toFixed(1)} s, ` +
      `+${((seconds / (serving + pauses) - 1) * 100).toFixed(1)} %`;
    if (live) {
      console.log(`  the largest heap the run holds (collected before each sample): ${(peak / MB).toFixed(1)} MB`);
      return;
    }
    console.log(`EPI fetch REGION ${period}: ${requests} requests, ${files} files, ${seconds.toFixed(1)} s, ` +
                `heap peak ${(peak / MB).toFixed(1)} MB, in flight at most ${fake.maxInFlight}`);
    console.log(`  the fake serving (a request in flight): ${over(inFlight / 1000)}`);
    console.log(`  the fake's generator answering: ${over(generating)}`);
    const missing = /(\d+) request\(s\) did not come through/.exec(log);
    console.log('  did not come through: ' + (missing ? missing[1] : 0));
  } finally {
    await browser.close();
    await fake.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const at = process.argv.indexOf('--period');
const PERIOD = at > 0 ? process.argv[at + 1] : '2025';
const only = ['--probe-only', '--year-only', '--epi-only'].find((f) => process.argv.includes(f));
if (!only || only === '--probe-only') await probe();
if (!only || only === '--year-only') await year();
if (!only || only === '--epi-only') {
  await epi();
  await epi(true);
}
