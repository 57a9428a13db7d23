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
//    REGION 2026S1), the fake serving the full exports: timed in the tab
//    from the bookmark to its summary, beside the fake's own serving time
//    (its generator answers one request at a time) plus the pauses the
//    script is told (PAUSE_MS after each batch of BATCH_DISTRICTS, read
//    from the script), and where the time no request is served goes. With
//    the requests (the session check apart), the files and the tab's
//    largest JS heap, sampled every 250 ms (garbage not yet collected
//    included), also with the array buffers' bytes; then a second run
//    collecting garbage before each sample, for the largest heap the run
//    holds.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startFake } from '../../tests/browser/dhis2_fake.mjs';
import { BIN, scratch, launch, writePages, writeEpiPage, linkOf, bookmarkTab, runBookmark, until, logText } from '../../tests/browser/harness.mjs';

const MB = 1024 * 1024;

// The resident memory of the browser's renderer processes (the tab's), in
// bytes, from /proc: every process under the browser whose command line
// names the renderer type.
function rendererBytes(browserPid) {
  const children = (pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(' ').filter((x) => x).map(Number);
    } catch {
      return [];
    }
  };
  let bytes = 0;
  const walk = (pid) => {
    for (const child of children(pid)) {
      try {
        if (fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').includes('--type=renderer')) {
          const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${child}/status`, 'utf8'));
          if (rss) bytes += Number(rss[1]) * 1024;
        }
      } catch {
        // gone meanwhile
      }
      walk(child);
    }
  };
  walk(browserPid);
  return bytes;
}

// The tab's largest JS heap, sampled every `everyMs` (a second unless
// given); with `phaseOf` (a function run in the tab naming the run's
// phase), the largest per phase too. With `live`, garbage is collected
// before each sample: the largest heap the run holds. `withBuffers` is the
// largest heap with the array buffers' bytes added (which the heap's size
// leaves out: a script holding an answer's bytes holds them there);
// `renderer` the largest resident memory of the renderer processes.
async function heapWatch(page, phaseOf, everyMs = 1000, live = false) {
  let peak = 0, withBuffers = 0, renderer = 0, stop = false;
  const browserPid = page.browser().process()?.pid;
  const phases = new Map();
  const cdp = await page.target().createCDPSession();
  const loop = (async () => {
    while (!stop) {
      if (live) await cdp.send('HeapProfiler.collectGarbage').catch(() => null);
      const m = await page.metrics().catch(() => null);
      const usage = await cdp.send('Runtime.getHeapUsage').catch(() => null);
      if (usage) withBuffers = Math.max(withBuffers, usage.usedSize + (usage.backingStorageSize || 0));
      if (browserPid) renderer = Math.max(renderer, rendererBytes(browserPid));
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
  return async () => { stop = true; await loop; return { peak, withBuffers, renderer, phases }; };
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

// The time no request of the run is at the fake (its timeline), in
// milliseconds: `pauses`, from the last answer of each batch to the
// batch's next request (the batch file made and handed over, and the
// pause); `within`, between answers inside the batches (more than one
// district in flight, then one district alone, in which every answer's
// reading shows); `before` the first data request (the session check's
// time at the fake apart) and `after` the last answer
// (the rates file and the summary); `busy`, the union of the requests'
// times at the fake (arrival to the end of the answer).
function timeline(requests, ids, batchSize, t0, t1) {
  const api = requests.filter((r) => r.path.includes('/api/')).sort((a, b) => a.start - b.start);
  const batchOf = (r) => {
    const unit = new URL(r.path, 'http://fake').searchParams.get('orgUnit');
    const at = ids.indexOf(unit);
    return r.path.includes('dataValueSets.csv') && at >= 0 ? Math.floor(at / batchSize) : -1;
  };
  const out = { pauses: [], within: [], lastBatch: 0, before: api[0].start - t0, after: 0, busy: 0 };
  const batches = Math.ceil(ids.length / batchSize);
  let until = api[0].start;
  for (const r of api) {
    if (r.start > until) {
      const b = batchOf(r);
      const idle = r.start - until;
      // A gap before the first request of a batch, or of what follows the
      // batches, is the pause after the batch before.
      const first = api.find((q) => q.path.includes('dataValueSets.csv') && batchOf(q) === b) === r;
      if ((b > 0 && first) || (b < 0 && r.path.includes('analytics.csv'))) out.pauses.push(idle);
      else if (b === 0 && first) out.before += idle;
      else {
        out.within.push(idle);
        if (b === batches - 1) out.lastBatch += idle;
      }
    }
    out.busy += Math.max(0, r.end - Math.max(r.start, until));
    until = Math.max(until, r.end);
  }
  out.after = t1 - until;
  return out;
}

// One run of the region's semester; with `live`, the heap sampled after a
// collection (the run then takes longer, and its time is not reported).
// The run's time is taken in the tab, from just before the bookmark to the
// summary's last line (a watcher on the page notes when it is added).
async function epi(live = false) {
  const period = '2026S1';
  const html = writeEpiPage(scratch('bench-epi-'), ['page', 'REGION', period]);
  const href = linkOf(html);
  // The districts, the batch size and the pause, as the script has them.
  const script = fs.readFileSync(html.replace(/\.html$/, '.js'), 'utf8');
  const ids = Object.keys(JSON.parse(/var OU = (\{.*\});/.exec(script)[1]));
  const batchSize = Number(/const BATCH_DISTRICTS = (\d+);/.exec(script)[1]);
  const pauseMs = Number(/const PAUSE_MS = (\d+);/.exec(script)[1]);
  const fake = await startFake({ bin: BIN });
  const dir = scratch('bench-dl-');
  const browser = await launch(dir);
  try {
    const page = await browser.newPage();
    await page.goto(fake.origin + '/dhis-web-dashboard/');
    const done = await heapWatch(page, null, 250, live);
    const t0 = Date.now();
    await page.evaluate(() => {
      window.__benchStart = performance.now();
      window.__benchEnd = 0;
      new MutationObserver(() => {
        const list = document.getElementById('lmepi-log');
        if (!window.__benchEnd && list && /If fewer files arrived|Nothing was saved|Could not reach DHIS2/.test(list.textContent)) {
          window.__benchEnd = performance.now();
        }
      }).observe(document.body, { childList: true, subtree: true });
    });
    await runBookmark(page, href);
    const log = await until('the EPI run', async () => {
      const text = await logText(page, 'lmepi-log');
      return /If fewer files arrived|Nothing was saved|Could not reach DHIS2/.test(text) ? text : null;
    }, 3600 * 1000, 50);
    const wall = (Date.now() - t0) / 1000;
    const inTab = await page.evaluate(() => [window.__benchStart, window.__benchEnd]);
    const ms = inTab[1] - inTab[0];
    const seconds = ms / 1000;
    const { peak, withBuffers, renderer } = await done();
    const files = Number((/SAVED (\d+) file\(s\)/.exec(log) || [0, 0])[1]);
    const requests = fake.requests.filter((r) => r.path.includes('/api/') && !r.path.startsWith('/api/me')).length;
    // The run's end on the fake's clock: its start there and the tab's time.
    const line = timeline(fake.requests, ids, batchSize, t0, t0 + ms);
    // Serving, two ways: any request of the run in flight at the fake
    // (from its arrival to the end of its answer), and the generator
    // answering (one request at a time).
    const generating = fake.servingMs() / 1000;
    // The pauses the script is told: one after each batch.
    const pauses = Math.ceil(ids.length / batchSize) * pauseMs / 1000;
    const over = (serving) => `${serving.toFixed(2)} s + pauses ${pauses.toFixed(1)} s = ${(serving + pauses).toFixed(2)} s, ` +
      `+${((seconds / (serving + pauses) - 1) * 100).toFixed(1)} %`;
    if (live) {
      console.log(`  the largest heap the run holds (collected before each sample): ${(peak / MB).toFixed(1)} MB, ` +
                  `with its array buffers ${(withBuffers / MB).toFixed(1)} MB; the renderer's resident memory at most ` +
                  `${(renderer / MB).toFixed(0)} MB`);
      return;
    }
    console.log(`EPI fetch REGION ${period}: ${requests} requests, ${files} files, ${seconds.toFixed(2)} s in the tab ` +
                `(${wall.toFixed(2)} s as the bench saw it), heap peak ${(peak / MB).toFixed(1)} MB ` +
                `(with its array buffers ${(withBuffers / MB).toFixed(1)} MB, the renderer's resident memory at most ` +
                `${(renderer / MB).toFixed(0)} MB), in flight at most ${fake.maxInFlight}`);
    console.log(`  the fake serving (a request in flight): ${over(line.busy / 1000)}`);
    console.log(`  the fake's generator answering: ${over(generating)}`);
    const sum = (xs) => xs.reduce((a, b) => a + b, 0);
    const idle = line.before + sum(line.pauses) + sum(line.within) + line.after;
    console.log(`  no request served: ${(idle / 1000).toFixed(2)} s: ${line.pauses.length} pauses after the batches ` +
                `${(sum(line.pauses) / 1000).toFixed(2)} s (${line.pauses.join(', ')} ms, last answer to next request), ` +
                `between answers in the batches ${(sum(line.within) / 1000).toFixed(2)} s ` +
                `(${(line.lastBatch / 1000).toFixed(2)} s in the last batch), before the first request ${line.before} ms, ` +
                `after the last answer ${Math.round(line.after)} ms`);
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
