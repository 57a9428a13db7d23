// The district tool's fetch script, pasted into the console of a DHIS2 tab
// in headless Chromium against the DHIS2 fake: its requests one at a time
// in the order it states, its downloads, the green closing line; a login
// page that keeps coming back ends it after three attempts.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { startFake, LOGIN_AFTER_BLANKS } from './dhis2_fake.mjs';
import { BIN, scratch, launch, downloads, until, userDownloads } from './harness.mjs';

// The shipped org-unit tree (the tests run in tests/browser).
const TREE = path.resolve('../../metadata/orgunit_tree_LM.json');
const DUNOR = 'vB7KUdDWdM8';
const MONTHS = ['202601', '202602', '202603'];

// The script halvern writes for the district and months, over `tree` (the
// text of an org-unit tree file).
function scriptFor(tree, district, populationYear, months) {
  const home = scratch('halvern-home-');
  fs.mkdirSync(path.join(home, '_metadata'));
  fs.writeFileSync(path.join(home, '_metadata', 'orgunit_tree_LM.json'), tree);
  const file = execFileSync(path.join(BIN, 'halvern-fetch-script'), [home, district, populationYear, ...months])
    .toString().trim();
  assert.equal(path.basename(path.dirname(file)), 'fetch_scripts');
  return { home, file, text: fs.readFileSync(file, 'utf8') };
}

// A DHIS2 tab with the text pasted into its console and run (the console
// evaluates it as one global script); the lines it logs and its uncaught
// errors are noted as they come (not the browser's own, such as the page
// icon the fake does not have).
async function pasteIntoConsole(browser, fake, text, prefix = '') {
  const page = await browser.newPage();
  const seen = { lines: [], errors: [] };
  page.on('console', async (m) => {
    if (m.type() !== 'log') return;
    const entry = { text: m.text(), args: [] };
    seen.lines.push(entry);
    for (const a of m.args()) entry.args.push(await a.jsonValue().catch(() => null));
  });
  page.on('pageerror', (e) => seen.errors.push(String(e.message || e)));
  await page.goto(fake.origin + prefix + '/dhis-web-dashboard/');
  const cdp = await page.createCDPSession();
  const run = await cdp.send('Runtime.evaluate', { expression: text, replMode: true, includeCommandLineAPI: true });
  assert.equal(run.exceptionDetails, undefined, JSON.stringify(run.exceptionDetails));
  return { page, seen };
}

const ALL_DONE = '%cALL DONE \u2014 downloads are in your Downloads folder. Re-run generate now.';

// The requests the script makes for Dunor, January to March 2026, with the
// population of 2026, written out from the fixed lists.
function expectedRequests(districtUids) {
  const values = (datasets, period, unit) =>
    `/api/dataValueSets.csv?${datasets.map((d) => 'dataSet=' + d).join('&')}&period=${period}&orgUnit=${unit}&children=true`;
  const metrics = ['REPORTING_RATE', 'REPORTING_RATE_ON_TIME', 'ACTUAL_REPORTS', 'EXPECTED_REPORTS'];
  const items = (ds) => metrics.map((m) => `${ds}.${m}`);
  const weeks = Array.from({ length: 14 }, (_, i) => `2026W${i + 1}`);
  const weeksText = [...weeks].sort().join(';');
  assert.equal(weeksText, '2026W1;2026W10;2026W11;2026W12;2026W13;2026W14;2026W2;2026W3;2026W4;2026W5;2026W6;2026W7;2026W8;2026W9');
  const rates = (dx, pe) => `/api/analytics.csv?dimension=dx:${dx.join(';')}&dimension=pe:${pe}&dimension=ou:${DUNOR}`;
  const months = MONTHS.join(';');
  return [
    ...MONTHS.map((m) => values(['uMHYwNtFfLy', 'm6NgYco0pWd', 'kjcYuq9TbbQ'], m, DUNOR)),
    ...weeks.map((w) => values(['CU76ZDS1fYv', 'RWPCsYjjfkV'], w, DUNOR)),
    rates([...items('uMHYwNtFfLy'), ...items('m6NgYco0pWd')], months),
    rates(items('kjcYuq9TbbQ'), months),
    rates(items('CU76ZDS1fYv'), weeksText),
    rates(items('ID0UyBC3Cs9'), months),
    rates(items('RWPCsYjjfkV'), weeksText),
    ...districtUids.map((uid) => values(['SJQJQSkVjNl'], '2026', uid)),
    values(['KV819NG1DHV', 'yBpuE3iSqTK', 'SETLTdGBuz7', 'v3QprGlBLpP', 'YnA8xYvGMqm', 'fjvvR4KqmTX', 'g8tZo77DIgR'], '2026', DUNOR),
    ...['2025', '2026'].flatMap((y) => [1, 2, 3, 4].map((q) =>
      values(['OyutuMOPgkt', 'lYNYevNTO7B', 'rSfhnkAdm5y', 'kiODgwGG9I2'], `${y}Q${q}`, DUNOR))),
  ];
}

const apiRequests = (fake) => fake.requests.filter((r) => r.path.startsWith('/api/'));

// CSV answers joined as the script's merge joins them.
function merged(answers) {
  return answers.map((a, i) => (i === 0 ? a.trim() : a.trim().split('\n').slice(1).join('\n')))
    .filter((p) => p !== '').join('\n');
}

test('Dunor, January to March 2026 with the population: every request in order, one at a time, nine downloads, ALL DONE in green', async () => {
  const tree = fs.readFileSync(TREE, 'utf8');
  const districts = JSON.parse(tree).filter((u) => u.level === 3).map((u) => u.id);
  assert.equal(districts.length, 21);
  const { home, file, text } = scriptFor(tree, 'dunor', '2026', MONTHS);
  assert.equal(path.basename(file), 'fetch_Dunor_202601.js');
  const fake = await startFake({ bin: BIN });
  const dir = userDownloads();
  const browser = await launch(dir);
  try {
    const { seen } = await pasteIntoConsole(browser, fake, text);
    await until('ALL DONE', async () => seen.lines.some((l) => l.text.startsWith(ALL_DONE)) || seen.errors.length, 600000);
    assert.deepEqual(seen.errors, []);
    const names = await downloads(dir, 9);
    assert.deepEqual(names, ['CAMP_2026_Dunor.csv', 'LM_202601_Dunor.csv', 'LM_202602_Dunor.csv', 'LM_202603_Dunor.csv',
      'MAPEWK_Dunor_202601.csv', 'PNLT_2025_Dunor.csv', 'PNLT_2026_Dunor.csv', 'POPULATION_2026_LM.csv',
      'reporting_rates_202601_Dunor.csv']);

    // The requests: the stated order, five for the rates, two TB years, and
    // never two at once.
    const asked = apiRequests(fake);
    assert.deepEqual(asked.map((r) => r.path), expectedRequests(districts));
    assert.equal(asked.filter((r) => r.path.startsWith('/api/analytics.csv')).length, 5);
    assert.equal(fake.maxInFlight, 1);
    for (let i = 1; i < asked.length; i++) assert.ok(asked[i - 1].end <= asked[i].start, `request ${i} overlaps`);

    // What was saved is what was served (the fake answers a request alike
    // every time).
    const answer = async (p) => (await fetch(fake.origin + p)).text();
    const read = (name) => fs.readFileSync(path.join(dir, name), 'utf8');
    const paths = asked.map((r) => r.path);
    for (const [i, m] of MONTHS.entries()) assert.equal(read(`LM_${m}_Dunor.csv`), await answer(paths[i]));
    const weekly = [];
    for (const p of paths.slice(3, 17)) weekly.push(await answer(p));
    assert.equal(read('MAPEWK_Dunor_202601.csv'), merged(weekly));
    assert.equal(read('MAPEWK_Dunor_202601.csv').split('\n').filter((l) => l.startsWith('dataelement')).length, 1);
    const rateRows = [];
    for (const p of paths.slice(17, 22)) {
      for (const line of (await answer(p)).trim().split('\n').slice(1)) {
        if (!line) continue;
        const c = line.replace('\r', '').split(',');
        rateRows.push([c[0], c[1], c[2], 'Dunor', c[3]].join(','));
      }
    }
    assert.ok(rateRows.length > 0);
    assert.equal(read('reporting_rates_202601_Dunor.csv'), ['dx,period,orgunit,district,value', ...rateRows].join('\n'));
    const population = [];
    for (const p of paths.slice(22, 43)) population.push(await answer(p));
    assert.equal(read('POPULATION_2026_LM.csv'), merged(population));
    assert.equal(read('CAMP_2026_Dunor.csv'), await answer(paths[43]));
    for (const [k, y] of ['2025', '2026'].entries()) {
      const tb = [];
      for (const p of paths.slice(44 + 4 * k, 48 + 4 * k)) tb.push(await answer(p));
      assert.equal(read(`PNLT_${y}_Dunor.csv`), merged(tb));
    }

    // The console: each block's line, then the closing line in bold green.
    await until('the closing line\'s style', async () => seen.lines.at(-1).args.length === 2);
    assert.deepEqual(seen.lines.slice(0, -1).map((l) => l.text), ['fetching for Dunor...', 'monthly 202601 done',
      'monthly 202602 done', 'monthly 202603 done', 'weekly (MAPEWK) done', 'rates done', 'population done',
      'campaigns 2026 done', 'PNLT 2025 done', 'PNLT 2026 done']);
    assert.deepEqual(seen.lines.at(-1).args, [ALL_DONE, 'color:green;font-weight:bold']);

    // The next run of halvern (in that user's folder, with the data home the
    // script was written for) sweeps every download into the data tree,
    // where the readers take them up.
    const run = spawnSync(path.join(BIN, 'district', 'halvern'), [home, 'Dunor', '2026Q1', 'en'], {
      env: { ...process.env, HOME: path.dirname(dir), USERPROFILE: path.dirname(dir) }, input: '', timeout: 300000,
    });
    assert.equal(run.error, undefined);
    assert.match(run.stdout.toString(), /\[ingest\] moved 9 freshly-fetched file\(s\) into the data tree/);
    assert.deepEqual(fs.readdirSync(dir), []);
    for (const moved of ['202601/LM_202601_Dunor.csv', '202602/LM_202602_Dunor.csv', '202603/LM_202603_Dunor.csv',
      '_weekly/MAPEWK_Dunor_202601.csv', '_metadata/reporting_rates_202601_Dunor.csv', '_metadata/POPULATION_2026_LM.csv',
      '2026/CAMP_2026_Dunor.csv', '_pnlt/PNLT_2025_Dunor.csv', '_pnlt/PNLT_2026_Dunor.csv'])
      assert.ok(fs.existsSync(path.join(home, moved)), moved);
    // ... and builds the quarter's report from them.
    assert.equal(run.status, 0, run.stderr.toString());
    assert.match(run.stdout.toString(), /\nreport: .*District_Dunor_2026Q1\.md/);
    assert.match(run.stdout.toString(), /\nWord report: .*District_Dunor_2026Q1\.docx/);
    assert.ok(fs.existsSync(path.join(home, 'reports', 'District_Dunor_2026Q1.docx')));
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('a login page from the twentieth request on: three attempts, the error, earlier files kept, no ALL DONE', async () => {
  const { text } = scriptFor(fs.readFileSync(TREE, 'utf8'), 'Dunor', '', MONTHS);
  const fake = await startFake({ bin: BIN, loginFrom: 20 });
  const dir = scratch('downloads-');
  const browser = await launch(dir);
  try {
    const { seen } = await pasteIntoConsole(browser, fake, text);
    await until('the error', async () => seen.errors.length > 0, 120000);
    assert.equal(seen.errors.length, 1);
    assert.match(seen.errors[0], /not logged in \/ session expired/);
    // Three monthly files and the weekly one came before the login page.
    const names = await downloads(dir, 4);
    await new Promise((r) => setTimeout(r, 1000));
    assert.deepEqual(fs.readdirSync(dir).sort(), ['LM_202601_Dunor.csv', 'LM_202602_Dunor.csv', 'LM_202603_Dunor.csv',
      'MAPEWK_Dunor_202601.csv']);
    assert.equal(names.length, 4);
    // The third rates request (the weekly items of the second chunk) was
    // asked three times, then nothing more.
    const asked = apiRequests(fake).map((r) => r.path);
    assert.equal(asked.length, 22);
    assert.equal(new Set(asked.slice(19)).size, 1);
    assert.ok(asked[19].startsWith('/api/analytics.csv?dimension=dx:CU76ZDS1fYv.REPORTING_RATE;'));
    assert.ok(!seen.lines.some((l) => l.text.includes('ALL DONE')));
    assert.ok(!seen.lines.some((l) => l.text === 'rates done'));
    assert.equal(fake.maxInFlight, 1);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('a server error is no export: three attempts, the error, nothing saved for it, the earlier files kept', async () => {
  const { text } = scriptFor(fs.readFileSync(TREE, 'utf8'), 'Dunor', '', ['202601']);
  const campaigns = (url) => url.searchParams.getAll('dataSet').includes('KV819NG1DHV');
  const fake = await startFake({ bin: BIN, fault: (url) => (campaigns(url) ? { status: 500 } : null) });
  const dir = scratch('downloads-');
  const browser = await launch(dir);
  try {
    const { seen } = await pasteIntoConsole(browser, fake, text);
    await until('the error', async () => seen.errors.length > 0, 120000);
    assert.match(seen.errors[0], /HTTP 500 for \/api\/dataValueSets\.csv\?dataSet=KV819NG1DHV&/);
    await downloads(dir, 3);
    await new Promise((r) => setTimeout(r, 1000));
    assert.deepEqual(fs.readdirSync(dir).sort(), ['LM_202601_Dunor.csv', 'MAPEWK_Dunor_202601.csv',
      'reporting_rates_202601_Dunor.csv']);
    const asked = apiRequests(fake).map((r) => r.path);
    assert.equal(asked.filter((p) => p.includes('KV819NG1DHV')).length, 3);
    assert.ok(asked.at(-1).includes('KV819NG1DHV'));
    assert.ok(!seen.lines.some((l) => l.text.startsWith('campaigns ') || l.text.includes('ALL DONE')));
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('a district name that tries to break out of its string or comment runs nothing of its own', async () => {
  const name = 'District Evil";window.__owned=1;"*/window.__owned=2;/*\nwindow.__owned=3;//</script><script>window.__owned=4</script>`${window.__owned=5}`';
  const key = name.slice('District '.length);
  const tree = JSON.stringify([{ id: 'RG', name: 'Region', level: 2 }, { id: DUNOR, name, level: 3, parent: { id: 'RG' } }]);
  const { file, text } = scriptFor(tree, 'evil', '', ['202601']);
  assert.ok(!path.basename(file).includes('/') && path.basename(file).startsWith('fetch_Evil_'));
  assert.ok(!text.split('\n')[0].includes('\n'));
  const fake = await startFake({ bin: BIN });
  const dir = scratch('downloads-');
  const browser = await launch(dir);
  try {
    const { page, seen } = await pasteIntoConsole(browser, fake, text);
    await until('the first month', async () => seen.lines.some((l) => l.text === 'monthly 202601 done') || seen.errors.length);
    assert.deepEqual(seen.errors, []);
    assert.equal(seen.lines[0].text, 'fetching for ' + key + '...', JSON.stringify(seen.lines));
    assert.equal(await page.evaluate(() => window.__owned), undefined);
    // Saved under the browser's own safe form of the name.
    await until('the month saved', async () => fs.readdirSync(dir).some((n) => /^LM_202601_Evil.*\.csv$/.test(n)));
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('a DHIS2 under /dhis: every request under the context path, every file saved, ALL DONE', async () => {
  const { text } = scriptFor(fs.readFileSync(TREE, 'utf8'), 'Dunor', '', ['202601']);
  const fake = await startFake({ bin: BIN, context: '/dhis' });
  const dir = scratch('downloads-');
  const browser = await launch(dir);
  try {
    const { seen } = await pasteIntoConsole(browser, fake, text, '/dhis');
    await until('ALL DONE', async () => seen.lines.some((l) => l.text.startsWith(ALL_DONE)) || seen.errors.length, 300000);
    assert.deepEqual(seen.errors, []);
    assert.deepEqual(await downloads(dir, 6), ['CAMP_2026_Dunor.csv', 'LM_202601_Dunor.csv', 'MAPEWK_Dunor_202601.csv',
      'PNLT_2025_Dunor.csv', 'PNLT_2026_Dunor.csv', 'reporting_rates_202601_Dunor.csv']);
    const asked = fake.requests.map((r) => r.path).filter((p) => p.includes('/api/'));
    assert.ok(asked.length > 10);
    for (const p of asked) assert.ok(p.startsWith('/dhis/api/'), p);
    const read = (name) => fs.readFileSync(path.join(dir, name), 'utf8');
    assert.equal(read('LM_202601_Dunor.csv'), await (await fetch(fake.origin + asked[0])).text());
  } finally {
    await browser.close();
    await fake.close();
  }
});

// An expired session whose login page begins with blank lines, sent with
// and without its content type: the script stops at the first answer of it
// (the third week), names every file not saved, and no file holds the page.
for (const [name, loginType] of [['sent as HTML', 'text/html'], ['sent without a content type', null]]) {
  test(`a login page after blank lines ${name}, from the third week on: stopped, the unsaved files named, no HTML saved`, async () => {
    const { text } = scriptFor(fs.readFileSync(TREE, 'utf8'), 'Dunor', '', ['202601']);
    // 1 the month, 2 and 3 the first two weeks, 4 the third week.
    const fake = await startFake({ bin: BIN, loginFrom: 4, loginPage: LOGIN_AFTER_BLANKS, loginType });
    const dir = scratch('downloads-');
    const browser = await launch(dir);
    try {
      const { seen } = await pasteIntoConsole(browser, fake, text);
      await until('the error', async () => seen.errors.length > 0 || seen.lines.some((l) => l.text.includes('ALL DONE')), 120000);
      assert.ok(!seen.lines.some((l) => l.text.includes('ALL DONE')));
      assert.equal(seen.errors.length, 1);
      assert.match(seen.errors[0], /^(Uncaught )?(\(in promise\) )?(Error: )?not logged in \/ session expired \u2014 stopped; not saved: MAPEWK_Dunor_202601\.csv, reporting_rates_202601_Dunor\.csv, CAMP_2026_Dunor\.csv, PNLT_2025_Dunor\.csv, PNLT_2026_Dunor\.csv\. /);
      await downloads(dir, 1);
      await new Promise((r) => setTimeout(r, 1000));
      assert.deepEqual(fs.readdirSync(dir), ['LM_202601_Dunor.csv']);
      for (const file of fs.readdirSync(dir)) assert.doesNotMatch(fs.readFileSync(path.join(dir, file), 'utf8'), /<form>/, file);
      const asked = apiRequests(fake).map((r) => r.path);
      assert.equal(asked.length, 6);
      assert.equal(new Set(asked.slice(3)).size, 1);
    } finally {
      await browser.close();
      await fake.close();
    }
  });
}
