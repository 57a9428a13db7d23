// The fetch-all bookmark in headless Chromium against the DHIS2 fake.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startFake, VALUES_HEADER, withComments } from './dhis2_fake.mjs';
import { BIN, scratch, launch, userDownloads, importBoth, importAll, valuesServed, keyed, recordsOf, writePages, linkOf, linkIsScript, bookmarkTab, until, logText, downloads, startedDownloads } from './harness.mjs';

const home = scratch('corvane-fetch-all-');
writePages(home);
const PAGE = path.join(home, 'fetch_scripts', 'fetch_any.html');
const HREF = linkOf(PAGE);

// Opens the DHIS2 page of the fake, runs the bookmark and fills the dialog.
async function open(browser, fake, prefix = '') {
  const page = await bookmarkTab(browser, fake, HREF, { prefix });
  await page.waitForSelector('#cvPeriod');
  return page;
}

async function choose(page, { reports, scope, period, to = '' }) {
  await page.evaluate((wanted) => {
    document.querySelectorAll('.cvRep').forEach((b) => { b.checked = wanted.includes(b.value); });
  }, reports);
  await page.select('#cvScope', scope);
  await page.type('#cvPeriod', period);
  if (to) await page.type('#cvTo', to);
}

async function finished(page, ms = 600000) {
  return until('the closing lines', async () => {
    const text = await logText(page);
    return /SAVED \d+ file\(s\) in|Could not reach DHIS2/.test(text) ? text : null;
  }, ms);
}

function manifestOf(dir) {
  const name = fs.readdirSync(dir).find((n) => n.startsWith('CORVANE_fetch_'));
  return { name, text: fs.readFileSync(path.join(dir, name), 'utf8') };
}

test('the page from disk carries the script as its link; clicked there it only alerts', async () => {
  const browser = await launch(scratch('dl-'));
  try {
    assert.ok(linkIsScript(HREF, path.join(home, 'fetch_scripts', 'fetch_any.js')), 'the link is the script');
    const page = await browser.newPage();
    const alerts = [];
    page.on('dialog', async (d) => { alerts.push(d.message()); await d.dismiss(); });
    await page.goto('file://' + PAGE);
    await page.click('a');
    await until('the alert', () => alerts.length > 0, 10000);
    assert.deepEqual(alerts, ['Click this bookmark on your logged-in DHIS2 tab, not on the help page.']);
  } finally {
    await browser.close();
  }
});

test('the dialog: scopes, estimate and a refused range', async () => {
  const fake = await startFake({ bin: BIN });
  const browser = await launch(scratch('dl-'));
  try {
    const page = await open(browser, fake);
    const options = await page.$$eval('#cvScope option', (os) => os.map((o) => [o.value, o.textContent]));
    assert.deepEqual(options[0], ['REGION', 'Whole region (21 districts)']);
    const names = options.slice(1).map((o) => o[0]);
    assert.equal(names.length, 21);
    assert.deepEqual(names, [...names].sort());
    assert.equal(await page.evaluate(() => document.activeElement.id), 'cvPeriod');
    // Malaria, 2 months... here: Ash Vale, malaria only, 2026Q1 (3 months):
    // 1 district x 3 months: requests 3 + 4 + 1 = 8, files 3 + 2 + 1 = 6.
    await choose(page, { reports: ['malaria'], scope: 'Ash Vale', period: '2026q1' });
    const est = await page.$eval('#cvEst', (e) => e.textContent);
    assert.match(est, /^About <1 MB in about 6 files, 8 requests, roughly 1 minutes\.Only the lines the chosen reviews read are kept\.$/);
    // The district report over a run of months is refused.
    await page.evaluate(() => { document.getElementById('cvPeriod').value = ''; });
    await choose(page, { reports: ['district', 'malaria'], scope: 'Ash Vale', period: '202511', to: '202602' });
    assert.match(await page.$eval('#cvEst', (e) => e.textContent), /Untick them, or type a standard period\.$/);
    await page.click('#cvGo');
    assert.equal(await page.$eval('#cvPeriod', (e) => e.style.border), '2px solid rgb(192, 57, 43)');
    assert.ok(await page.$('#cvGo'), 'the dialog stays open');
    assert.equal(fake.requests.filter((r) => r.path.includes('/api/')).length, 0);
    // Cancel: nothing requested, nothing left on the page.
    await page.click('#cvCancel');
    assert.equal(await page.$('#corvane-log'), null);
    assert.equal(fake.requests.filter((r) => r.path.includes('/api/')).length, 0);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('Ash Vale, 202601 to 202603, every report: the files in order, the campaign and TB files, the manifest', async () => {
  const fake = await startFake({ bin: BIN });
  const dir = userDownloads();
  const browser = await launch(dir);
  try {
    const page = await open(browser, fake);
    await choose(page, { reports: ['district', 'malaria', 'rh', 'epi'], scope: 'Ash Vale', period: '202601', to: '202603' });
    await page.click('#cvGo');
    const log = await finished(page);
    // Month by month the monthly report and the management form, then the
    // weekly forms, the campaign and TB datasets of the year, the rates,
    // the population and, last, the manifest.
    const order = [
      'LM_202601_Ash_Vale.csv', 'CORVANE_GAS_202601_Ash_Vale.csv', 'LM_202602_Ash_Vale.csv',
      'CORVANE_GAS_202602_Ash_Vale.csv', 'LM_202603_Ash_Vale.csv', 'CORVANE_GAS_202603_Ash_Vale.csv',
      'MAPEWK_Ash_Vale_2026Q1.csv', 'CAMP_2026_Ash_Vale.csv', 'PNLT_2026_Ash_Vale.csv',
      'CORVANE_rates_2026Q1_Ash_Vale.csv', 'POPULATION_2026_Ash_Vale.csv', 'CORVANE_fetch_2026Q1_Ash_Vale.json'];
    const expected = [...order].sort();
    assert.deepEqual(await downloads(dir, expected.length), expected);
    assert.deepEqual((await startedDownloads(page)).map((d) => d.name), order);
    // The campaign file holds the year's campaign rows, the TB file the four
    // quarters' cohort rows in order, each of its own dataset's elements at
    // the district's units, under one header.
    const config = JSON.parse(/var CONFIG = (\{.*\});/.exec(fs.readFileSync(path.join(home, 'fetch_scripts', 'fetch_any.js'), 'utf8'))[1]);
    const shipped = (name) => JSON.parse(fs.readFileSync(path.join(BIN, 'corvane', 'metadata', name), 'utf8'));
    const bundle = shipped('meta_bundle.json');
    const ashVale = config.districts['Ash Vale'];
    const under = new Set(shipped('orgunit_tree_LM.json').filter((u) => u.path.includes('/' + ashVale + '/')).map((u) => u.id));
    for (const [name, query, periods] of [['CAMP_2026_Ash_Vale.csv', config.camp, ['2026']],
      ['PNLT_2026_Ash_Vale.csv', config.pnlt, ['2026Q1', '2026Q2', '2026Q3', '2026Q4']]]) {
      const ids = query.split('&').map((q) => q.slice('dataSet='.length));
      const members = new Set(bundle.dataSets.filter((d) => ids.includes(d.id)).flatMap((d) => d.dataSetElements.map((m) => m.dataElement.id)));
      assert.ok(members.size > 0, name);
      const [header, ...rows] = fs.readFileSync(path.join(dir, name), 'utf8').split('\n').filter((l) => l);
      assert.equal(header, VALUES_HEADER);
      assert.ok(rows.length > 0, name);
      const cells = rows.map((r) => r.split(','));
      for (const c of cells) assert.ok(members.has(c[0]) && under.has(c[2]), `${name}: ${c.join(',')}`);
      assert.deepEqual([...new Set(cells.map((c) => c[1]))], periods, name);
    }
    const { text } = manifestOf(dir);
    assert.ok(!text.endsWith('\n'));
    assert.match(text, /^\{\n "period": "2026Q1",\n "scope": "Ash_Vale",\n "months": \[\n  "202601",/);
    const manifest = JSON.parse(text);
    assert.deepEqual(Object.keys(manifest), ['period', 'scope', 'months', 'reports', 'full', 'files', 'missing', 'finished']);
    assert.deepEqual(manifest.reports, ['district', 'malaria', 'rh', 'epi']);
    assert.equal(manifest.full, true);
    assert.deepEqual(manifest.files, order.slice(0, -1));
    assert.deepEqual(manifest.missing, []);
    assert.match(manifest.finished, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.match(log, new RegExp('SAVED ' + expected.length + ' file\\(s\\) in'));
    // The rates file: district rows named, facility rows blank.
    const rates = fs.readFileSync(path.join(dir, 'CORVANE_rates_2026Q1_Ash_Vale.csv'), 'utf8').split('\n');
    assert.equal(rates[0], 'dx,period,orgunit,district,value');
    assert.ok(rates.some((l) => l.split(',')[3] === 'Ash Vale'));
    assert.ok(rates.some((l) => l.split(',')[3] === ''));
    // The store importer takes every CSV file; the intake lists every file
    // for the run's scope and period and hands them in without an error row,
    // the store then holding what the importer read.
    const csv = fs.readdirSync(dir).filter((n) => n.endsWith('.csv')).map((n) => path.join(dir, n));
    const { values, intake } = importBoth(dir, csv, 'Ash Vale', '2026Q1');
    assert.deepEqual([...intake.waiting].sort(), expected);
    assert.equal(intake.files, expected.length);
    assert.ok(intake.rows.length > 0);
    assert.deepEqual(intake.rows.filter((r) => r.error !== null), []);
    assert.ok(values > 0);
    assert.equal(intake.values, values);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('REGION, one month, malaria and RH under /dhis: filtered, three in flight, downloads spaced', async () => {
  const fake = await startFake({ bin: BIN });
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    const page = await open(browser, fake, '/dhis');
    await choose(page, { reports: ['malaria', 'rh'], scope: 'REGION', period: '202601' });
    await page.click('#cvGo');
    await finished(page);
    const manifest = JSON.parse(manifestOf(dir).text);
    const names = await downloads(dir, manifest.files.length + 1);
    assert.ok(names.includes('CORVANE_rates_202601_REGION.csv'));
    assert.ok(names.includes('POPULATION_2026_LM.csv'));
    // The weekly forms are asked for (RH ticked) and the RH definitions read
    // the weekly notification lines, so the weekly files keep those rows only.
    assert.ok(fake.requests.some((r) => r.path.includes('period=2026W5&')));
    const weekly = names.filter((n) => n.startsWith('CORVANE_WK_'));
    assert.ok(weekly.length > 0, names.join(' '));
    assert.ok(names.includes('CORVANE_202601_Dunor.csv'));
    assert.ok(!names.some((n) => n.startsWith('LM_') || n.startsWith('CORVANE_GAS_') || n.startsWith('MAPEWK_')));
    // Filtered rows only: every data row's element is in the keep lists.
    const config = JSON.parse(/var CONFIG = (\{.*\});/.exec(fs.readFileSync(path.join(home, 'fetch_scripts', 'fetch_any.js'), 'utf8'))[1]);
    const keep = new Set([...config.keep.malaria, ...config.keep.rh]);
    const lines = fs.readFileSync(path.join(dir, 'CORVANE_202601_Dunor.csv'), 'utf8').split('\n').slice(1);
    assert.ok(lines.length > 0);
    for (const line of lines) assert.ok(keep.has(line.split(',')[0].replace(/"/g, '')), line);
    for (const name of weekly) {
      const rows = fs.readFileSync(path.join(dir, name), 'utf8').split('\n').slice(1).filter((l) => l);
      for (const line of rows) assert.ok(keep.has(line.split(',')[0].replace(/"/g, '')), line);
    }
    assert.ok(fake.maxInFlight <= 3, `in flight ${fake.maxInFlight}`);
    const api = fake.requests.filter((r) => r.path.includes('/api/'));
    assert.ok(api.length > 0 && api.every((r) => r.path.startsWith('/dhis/api/')));
    const starts = (await startedDownloads(page)).map((d) => d.at);
    assert.equal(starts.length, names.length);
    for (let i = 1; i < starts.length; i++) assert.ok(starts[i] - starts[i - 1] >= 900, `downloads ${i} ${starts[i] - starts[i - 1]} ms apart`);
  } finally {
    await browser.close();
    await fake.close();
  }
});

// What the files must hold, worked out from each answer as a whole: the
// keep-set reduction (record by record, a record kept whole), the merge of
// parts and the rates file. The script reads its answers piece by piece;
// its files must be these to the byte.
function reduceWhole(text, keep) {
  if (!keep || !text) return text || '';
  const records = recordsOf(text), out = [records[0]];
  for (let i = 1; i < records.length; i++) {
    const record = records[i];
    if (!record) continue;
    const comma = record.indexOf(',');
    if (comma <= 0) continue;
    if (keep.has(record.slice(0, comma).replace(/"/g, ''))) out.push(record);
  }
  return out.length > 1 ? out.join('\n') : '';
}

function mergeWhole(parts) {
  const out = [];
  for (const p of parts) {
    let part = (p || '').trim();
    if (!part) continue;
    if (out.length) {
      const nl = part.indexOf('\n');
      part = nl < 0 ? '' : part.slice(nl + 1);
    }
    if (part) out.push(part);
  }
  return out.join('\n');
}

function ratesWhole(answers, units) {
  const rates = ['dx,period,orgunit,district,value'];
  for (const answer of answers) {
    const lines = answer.trim().split('\n');
    for (let l = 1; l < lines.length; l++) {
      const ln = lines[l].replace(/\r/g, '').replace(/"/g, '');
      if (!ln) continue;
      const cells = ln.split(',');
      rates.push([cells[0], cells[1], cells[2], units[cells[2]] || '', cells[3]].join(','));
    }
  }
  return rates.length > 1 ? rates.join('\n') : '';
}

test('the files are the answers reduced, however the answers arrive in pieces', async () => {
  // Answers with carriage returns, quoted element ids, characters of two to
  // four bytes on every line, comments over two lines (withComments),
  // blanks around the analytics answers, sent a thousand bytes at a time.
  const reshape = (text, url) => withComments(reshapeLines(text, url), url);
  const reshapeLines = (text, url) => {
    const lines = text.split('\n').map((l, i) => {
      if (!l) return l;
      const comma = l.indexOf(',');
      const quoted = i > 0 && i % 3 === 0 && comma > 0 ? `"${l.slice(0, comma)}"${l.slice(comma)}` : l;
      return quoted + ',"Vérifié ✓ 😀"';
    });
    const out = lines.join('\r\n');
    return url.pathname.endsWith('analytics.csv') ? '\n \t\n' + out + ' \r\n\n  ' : out;
  };
  const fake = await startFake({ bin: BIN, reshape, chunkBytes: 1001 });
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    const page = await open(browser, fake);
    await choose(page, { reports: ['malaria', 'rh', 'epi'], scope: 'Dunor', period: '202601' });
    await page.click('#cvGo');
    await finished(page);
    const manifest = JSON.parse(manifestOf(dir).text);
    await downloads(dir, manifest.files.length + 1);
    assert.deepEqual(manifest.missing, []);

    const config = JSON.parse(/var CONFIG = (\{.*\});/.exec(fs.readFileSync(path.join(home, 'fetch_scripts', 'fetch_any.js'), 'utf8'))[1]);
    const keepMonthly = new Set([...config.keep.malaria, ...config.keep.rh, ...config.keep.epi]);
    const asked = fake.requests.map((r) => r.path).filter((p) => /\/api\/(dataValueSets|analytics)\.csv/.test(p));
    const answer = async (p) => (await fetch(fake.origin + p)).text();
    const of = (query, period) => asked.filter((p) => p.includes('?' + query + '&') && period.test(p));
    const one = async (paths) => { assert.equal(paths.length, 1, paths.join(' ')); return answer(paths[0]); };
    const weekly = [];
    for (const p of of(config.weekly, /period=2026W\d+&/)) weekly.push(reduceWhole(await answer(p), new Set(config.keep.rh)));
    assert.equal(weekly.length, 5);
    const analytics = [];
    for (const p of asked.filter((x) => x.includes('/api/analytics.csv'))) analytics.push(await answer(p));
    assert.equal(analytics.length, 4);
    const expected = {
      'CORVANE_202601_Dunor.csv': reduceWhole(await one(of(config.rma, /period=202601&/)), keepMonthly),
      'CORVANE_GAS_202601_Dunor.csv': reduceWhole(await one(of(config.gas, /period=202601&/)), new Set(config.keep.epi)),
      'CORVANE_WK_Dunor_202601.csv': mergeWhole(weekly),
      'CORVANE_rates_202601_Dunor.csv': ratesWhole(analytics, { [config.districts.Dunor]: 'Dunor' }),
      'POPULATION_2026_Dunor.csv': mergeWhole([await one(of(config.pop, /period=2026&/))]),
    };
    assert.deepEqual(manifest.files, Object.keys(expected));
    for (const [name, text] of Object.entries(expected)) {
      assert.ok(text.split('\n').length > 2, name + ' keeps rows');
      // The rates file takes four cells of a line, without carriage returns.
      if (!name.startsWith('CORVANE_rates_')) assert.ok(text.includes('\r') && text.includes('😀'), name);
      if (name === 'CORVANE_202601_Dunor.csv') assert.ok(text.includes('"counted twice\nsee register, page 4"'), name);
      assert.ok(fs.readFileSync(path.join(dir, name)).equals(Buffer.from(text, 'utf8')), name + ' is the answers reduced');
    }
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('comments over two lines, with commas and doubled quotes, filtered and full: every file imports, the store holds what was served', async (t) => {
  const config = JSON.parse(/var CONFIG = (\{.*\});/.exec(fs.readFileSync(path.join(home, 'fetch_scripts', 'fetch_any.js'), 'utf8'))[1]);
  const run = async (reports, chunkBytes) => {
    const fake = await startFake({ bin: BIN, reshape: withComments, chunkBytes });
    const dir = scratch('dl-');
    const browser = await launch(dir);
    try {
      const page = await open(browser, fake);
      await choose(page, { reports, scope: 'Dunor', period: '202601' });
      await page.click('#cvGo');
      await finished(page);
      const manifest = JSON.parse(manifestOf(dir).text);
      await downloads(dir, manifest.files.length + 1);
      assert.deepEqual(manifest.missing, []);
      const files = manifest.files.filter((n) => n.endsWith('.csv'));
      const { report, values, keep } = importAll(files.map((n) => path.join(dir, n)));
      assert.equal(report.split('\n').filter((l) => l.startsWith('  ok ')).length, files.length, report);
      const answers = [];
      for (const p of fake.requests.map((r) => r.path).filter((x) => x.startsWith('/api/dataValueSets.csv')))
        answers.push([p, await (await fetch(fake.origin + p)).text()]);
      return { dir, files, values, keep, answers };
    } finally {
      await browser.close();
      await fake.close();
    }
  };
  const setOf = (...lists) => new Set(lists.flat());
  const comments = [',"counted twice\nsee register, page 4",', ',"he wrote ""R2"", then\r\nleft",', '\n""end""",'];

  await t.test('filtered, the answers in pieces of a thousand bytes', async () => {
    const reports = ['malaria', 'rh', 'epi'];
    const r = await run(reports, 1000);
    // The keep set of each request: the monthly forms the union of the
    // reports', the management form the EPI list, the weekly forms the RH
    // list, the population none.
    const keepOf = (p) => p.includes('?' + config.rma + '&') ? setOf(...reports.map((k) => config.keep[k]))
      : p.includes('?' + config.gas + '&') ? setOf(config.keep.epi)
        : p.includes('?' + config.weekly + '&') ? setOf(config.keep.rh) : null;
    const monthly = fs.readFileSync(path.join(r.dir, 'CORVANE_202601_Dunor.csv'), 'utf8');
    for (const comment of comments) assert.ok(monthly.includes(comment), JSON.stringify(comment));
    const served = valuesServed(r.answers, keepOf, r.keep);
    assert.ok(served.length > 100, `${served.length} values`);
    assert.deepEqual(keyed(r.values), served);
  });

  await t.test('full, every report ticked', async () => {
    const r = await run(['district', 'malaria', 'rh', 'epi']);
    assert.ok(r.files.includes('LM_202601_Dunor.csv') && r.files.includes('PNLT_2026_Dunor.csv'), r.files.join(' '));
    const monthly = fs.readFileSync(path.join(r.dir, 'LM_202601_Dunor.csv'), 'utf8');
    for (const comment of comments) assert.ok(monthly.includes(comment), JSON.stringify(comment));
    const served = valuesServed(r.answers, () => null, r.keep);
    assert.ok(served.length > 100, `${served.length} values`);
    assert.deepEqual(keyed(r.values), served);
  });
});

test('faults: a lost district-month, a lost area, a login page, failed rates, failed sign-in', async (t) => {
  const run = async (options, choice) => {
    const fake = await startFake({ bin: BIN, ...options });
    const dir = scratch('dl-');
    const browser = await launch(dir);
    try {
      const page = await bookmarkTab(browser, fake, HREF, { scale: 100 });
      await page.waitForSelector('#cvPeriod');
      await choose(page, choice);
      await page.click('#cvGo');
      const log = await finished(page);
      await until('the manifest', () => log.includes('Could not reach') ||
        fs.readdirSync(dir).some((n) => n.startsWith('CORVANE_fetch_') && !n.endsWith('.crdownload')), 20000);
      return { log, dir, names: fs.readdirSync(dir).sort(), fake };
    } finally {
      await browser.close();
      await fake.close();
    }
  };
  const dunor = 'vB7KUdDWdM8';
  const choice = { reports: ['malaria'], scope: 'Dunor', period: '202601' };

  await t.test('a 500 on the district-month gives one merged file of its areas', async () => {
    const r = await run({ fault: (url) => url.searchParams.get('orgUnit') === dunor && url.searchParams.get('period') === '202601' ? { status: 500 } : null }, choice);
    assert.match(r.log, /splitting Dunor into \d+ health areas/);
    assert.ok(r.names.includes('CORVANE_202601_Dunor.csv'));
    const text = fs.readFileSync(path.join(r.dir, 'CORVANE_202601_Dunor.csv'), 'utf8');
    assert.equal(text.split('\n').filter((l) => l.startsWith('dataelement')).length, 1);
    assert.deepEqual(JSON.parse(manifestOf(r.dir).text).missing, []);
  });

  await t.test('a lost area is named in missing', async () => {
    let area = null;
    const r = await run({ fault: (url) => {
      const ou = url.searchParams.get('orgUnit');
      if (url.searchParams.get('period') !== '202601' || !ou || !url.pathname.endsWith('dataValueSets.csv')) return null;
      if (ou === dunor) return { status: 500 };
      if (area === null) area = ou;
      return ou === area ? { status: 500 } : null;
    } }, choice);
    const missing = JSON.parse(manifestOf(r.dir).text).missing;
    assert.equal(missing.length, 1);
    assert.match(missing[0], /^Dunor \/ .+ 202601$/);
  });

  await t.test('a login page from request 3 fails every later request; the manifest is still written', async () => {
    const r = await run({ loginFrom: 3 }, choice);
    assert.match(r.log, /got a login page, not data/);
    const manifest = JSON.parse(manifestOf(r.dir).text);
    assert.ok(manifest.missing.includes('reporting rates, monthly, districts'));
    assert.ok(manifest.missing.some((m) => m.startsWith('Dunor ')));
  });

  await t.test('a failed analytics call is named', async () => {
    const r = await run({ fault: (url) => url.pathname.endsWith('analytics.csv') && !url.search.includes('LEVEL-5') ? { status: 500 } : null }, choice);
    assert.deepEqual(JSON.parse(manifestOf(r.dir).text).missing, ['reporting rates, monthly, districts']);
  });

  await t.test('a failed sign-in saves nothing', async () => {
    const r = await run({ fault: (url) => url.pathname.endsWith('/api/me') ? { status: 500 } : null }, choice);
    assert.match(r.log, /Could not reach DHIS2\. Reload the DHIS2 tab, log in, and run this again\./);
    assert.deepEqual(r.names, []);
  });
});

test('texts go in as text: a username with markup adds no element', async () => {
  const fake = await startFake({ bin: BIN, username: '<img src=x onerror="window.hit=1">__KEEP__' });
  const browser = await launch(scratch('dl-'));
  try {
    const page = await open(browser, fake);
    await choose(page, { reports: ['malaria'], scope: 'Dunor', period: '202601' });
    await page.click('#cvGo');
    const log = await finished(page);
    assert.match(log, /signed in as <img src=x onerror="window.hit=1">__KEEP__/);
    assert.equal(await page.$$eval('#corvane-log img', (e) => e.length), 0);
    assert.equal(await page.evaluate(() => window.hit), undefined);
  } finally {
    await browser.close();
    await fake.close();
  }
});
