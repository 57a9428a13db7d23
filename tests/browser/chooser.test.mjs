// The chooser bookmark in headless Chromium against the DHIS2 fake.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startFake } from './dhis2_fake.mjs';
import { BIN, scratch, launch, userDownloads, importBoth, linkOf, linkIsScript, runBookmark, until, logText, downloads } from './harness.mjs';

// The chooser page, as write_scope_page writes it (its test leaves a copy).
execFileSync(path.join(BIN, 'test_core_dhis2'), ['--gtest_filter=ChooserPage.*'], { cwd: path.dirname(BIN), stdio: 'ignore' });
const PAGE = path.resolve('../../build/test-output/browser-chooser/fetch_any.html');
const HREF = linkOf(PAGE);

async function open(browser, fake) {
  const page = await browser.newPage();
  await page.goto(fake.origin + '/dhis-web-dashboard/');
  await runBookmark(page, HREF);
  await page.waitForSelector('#cvPeriod');
  return page;
}

const summary = (page) => until('the summary', async () => {
  const text = await logText(page);
  return /If fewer files arrived|Nothing was saved/.test(text) ? text : null;
}, 600000);

test('the dialog: its link, scopes as text, focus, refused periods, Cancel', async () => {
  assert.ok(linkIsScript(HREF, path.join(path.dirname(PAGE), 'fetch_any.js')), 'the link is the script');
  const fake = await startFake({ bin: BIN });
  const browser = await launch(scratch('dl-'));
  try {
    const page = await open(browser, fake);
    const options = await page.$$eval('#cvScope option', (os) => os.map((o) => o.textContent));
    assert.equal(options[0], 'Whole region (21 districts)');
    const names = options.slice(1);
    assert.deepEqual(names, [...names].sort());
    assert.equal(await page.evaluate(() => document.activeElement.id), 'cvPeriod');
    for (const bad of ['202613', '2026Q5', '2026S3', '202601-202603']) {
      await page.evaluate(() => { const p = document.getElementById('cvPeriod'); p.value = ''; p.style.border = ''; });
      await page.type('#cvPeriod', bad);
      await page.keyboard.press('Enter');
      assert.equal(await page.$eval('#cvPeriod', (e) => e.style.border), '2px solid rgb(192, 57, 43)', bad);
      assert.ok(await page.$('#cvGo'), 'the dialog stays open');
    }
    await page.click('#cvCancel');
    assert.equal(await page.$('#cvGo'), null);
    assert.equal(await logText(page), '');
    assert.equal(fake.requests.filter((r) => r.path.includes('/api/')).length, 0);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('Barrow-Fen, 2026q3 with population: the files, named as the intake reads them', async () => {
  const fake = await startFake({ bin: BIN });
  const dir = userDownloads();
  const browser = await launch(dir);
  try {
    const page = await open(browser, fake);
    await page.select('#cvScope', 'Barrow-Fen');
    await page.type('#cvPeriod', ' 2026q3 ');
    await page.click('#cvPop');
    await page.focus('#cvPeriod');
    await page.keyboard.press('Enter');
    const log = await summary(page);
    assert.match(log, /fetching 1 districts together: Barrow-Fen/);
    const names = await downloads(dir, 3);
    assert.deepEqual(names, ['CORVANE_2026Q3_Barrow_Fen_part1.csv', 'CORVANE_POPULATION_2026_Barrow_Fen.csv',
                             'CORVANE_rates_2026Q3_Barrow_Fen.csv']);
    const periods = fake.requests.map((r) => new URL(r.path, 'http://x').searchParams.get('period')).filter((p) => p);
    assert.ok(periods.includes('202607') && periods.includes('202609') && periods.includes('2026'));
    // The store importer takes them; so does the intake of Barrow-Fen
    // 2026Q3, every file listed and no error row.
    const { values, intake } = importBoth(dir, names.map((n) => path.join(dir, n)), 'Barrow-Fen', '2026Q3');
    assert.deepEqual([...intake.waiting].sort(), names);
    assert.equal(intake.files, names.length);
    assert.deepEqual(intake.rows.map((r) => [r.file, r.error]), names.map((n) => [n, null]));
    assert.ok(values > 0);
    assert.equal(intake.values, values);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('weeks of 202601 and 202701; the whole region in district-table order', async () => {
  const fake = await startFake({ bin: BIN, fault: (url) => url.pathname.endsWith('dataValueSets.csv') ? { empty: true } : null });
  const browser = await launch(scratch('dl-'));
  try {
    const weeksOf = async (period, scope) => {
      fake.requests.length = 0;
      const page = await open(browser, fake);
      await page.select('#cvScope', scope);
      await page.type('#cvPeriod', period);
      await page.click('#cvGo');
      await summary(page);
      const rates = fake.requests.find((r) => r.path.includes('analytics.csv') && r.path.includes('CU76ZDS1fYv'));
      const pe = /dimension=pe:([^&]*)/.exec(decodeURIComponent(rates.path))[1].split(';');
      const order = [...new Set(fake.requests.map((r) => new URL(r.path, 'http://x').searchParams.get('orgUnit')).filter((o) => o))];
      await page.close();
      return { pe, order };
    };
    assert.deepEqual((await weeksOf('202601', 'Dunor')).pe, ['2026W1', '2026W2', '2026W3', '2026W4', '2026W5']);
    assert.equal((await weeksOf('202701', 'Dunor')).pe[0], '2026W53');
    const region = await weeksOf('202601', 'REGION');
    // Districts are fetched a batch at a time, the batch's requests side by
    // side, so the order holds between batches and not inside one.
    const script = fs.readFileSync(path.join(path.dirname(PAGE), 'fetch_any.js'), 'utf8');
    const table = Object.values(JSON.parse(/var ALL_OU = (\{.*\});/.exec(script)[1]));
    const together = Number(/var BATCH_DISTRICTS = (\d+);/.exec(script)[1]);
    const batches = (ids) => {
      const out = [];
      for (let at = 0; at < ids.length; at += together) out.push([...ids.slice(at, at + together)].sort());
      return out;
    };
    assert.equal(table.length, 21);
    assert.deepEqual(batches(region.order.slice(0, 21)), batches(table));
  } finally {
    await browser.close();
    await fake.close();
  }
});
