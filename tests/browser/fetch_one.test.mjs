// The one-run bookmark in headless Chromium against the DHIS2 fake.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startFake, withComments } from './dhis2_fake.mjs';
import { BIN, scratch, launch, userDownloads, importBoth, importAll, valuesServed, keyed, bookmarkTab, writePages, linkOf, runBookmark, until, logText, downloads } from './harness.mjs';

const home = scratch('corvane-fetch-one-');
writePages(home, ['Ash Vale', '202601', '--population']);
writePages(home, ['REGION', '2026Q1']);
const ASH = path.join(home, 'fetch_scripts', 'fetch_Ash_Vale_202601.html');
const REGION = path.join(home, 'fetch_scripts', 'fetch_REGION_2026Q1.html');

async function finished(page, ms = 600000) {
  return until('the summary', async () => {
    const text = await logText(page);
    return /If fewer files arrived|Nothing was saved|Could not reach DHIS2 at all|This is not a DHIS2 page/.test(text) ? text : null;
  }, ms);
}

test('clicked on its page from disk: the red line naming the host', async () => {
  const browser = await launch(scratch('dl-'));
  try {
    const page = await browser.newPage();
    await page.goto('file://' + ASH);
    await page.click('a');
    const log = await finished(page, 10000);
    assert.match(log, /This is not a DHIS2 page\. Open dhis2\.lowmarch\.example\.org, log in, and run this on THAT tab\./);
    const colour = await page.$eval('#corvane-log div:last-child', (e) => e.style.color);
    assert.equal(colour, 'rgb(255, 154, 154)');
  } finally {
    await browser.close();
  }
});

test('Ash Vale, January 2026, with population: part file, rates, population, summary', async () => {
  const fake = await startFake({ bin: BIN });
  const dir = userDownloads();
  const browser = await launch(dir);
  try {
    const page = await browser.newPage();
    await page.goto(fake.origin + '/dhis-web-dashboard/');
    await runBookmark(page, linkOf(ASH));
    const log = await finished(page);
    const names = await downloads(dir, 3);
    assert.deepEqual(names, ['CORVANE_202601_Ash_Vale_part1.csv', 'CORVANE_POPULATION_2026_Ash_Vale.csv',
                             'CORVANE_rates_202601_Ash_Vale.csv']);
    assert.match(log, /^page: http:\/\/127\.0\.0\.1:\d+$/m);
    assert.match(log, /SAVED CORVANE_202601_Ash_Vale_part1\.csv \(Ash Vale, \d+ rows\)/);
    assert.match(log, /SAVED 3 file\(s\) in \d+\.\d minutes\./);
    assert.match(log, /They are in your Downloads folder\. Import ALL of them together\./);
    const part = fs.readFileSync(path.join(dir, names[0]), 'utf8');
    assert.ok(!part.endsWith('\n'));
    assert.equal(part.split('\n').filter((l) => l.startsWith('dataelement')).length, 1);
    // The intake of Ash Vale 202601 lists and hands in all three.
    const { values, intake } = importBoth(dir, names.map((n) => path.join(dir, n)), 'Ash Vale', '202601');
    assert.deepEqual([...intake.waiting].sort(), names);
    assert.deepEqual(intake.rows.map((r) => [r.file, r.error]), names.map((n) => [n, null]));
    assert.ok(values > 0);
    assert.equal(intake.values, values);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('comments over two lines, with commas and doubled quotes: kept whole, every file imports, the store holds what was served', async () => {
  const fake = await startFake({ bin: BIN, reshape: withComments });
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    const page = await bookmarkTab(browser, fake, linkOf(ASH));
    await finished(page);
    const names = await downloads(dir, 3);
    const part = fs.readFileSync(path.join(dir, 'CORVANE_202601_Ash_Vale_part1.csv'), 'utf8');
    for (const comment of [',"counted twice\nsee register, page 4",', ',"he wrote ""R2"", then\r\nleft",', '\n""end""",'])
      assert.ok(part.includes(comment), JSON.stringify(comment));
    const { report, values, keep } = importAll(names.map((n) => path.join(dir, n)));
    assert.equal(report.split('\n').filter((l) => l.startsWith('  ok ')).length, 3, report);
    const asked = fake.requests.map((r) => r.path).filter((p) => p.startsWith('/api/dataValueSets.csv'));
    const answers = [];
    for (const p of asked) answers.push([p, await (await fetch(fake.origin + p)).text()]);
    const served = valuesServed(answers, () => null, keep);
    assert.ok(served.length > 100, `${served.length} values`);
    assert.deepEqual(keyed(values), served);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('REGION, first quarter: a part file per batch of five, at most five in flight, the split retry', async () => {
  // Dunor's January export fails at the district and is fetched by area.
  const fake = await startFake({ bin: BIN, fault: (url) =>
    url.searchParams.get('orgUnit') === 'vB7KUdDWdM8' && url.searchParams.get('period') === '202601' ? { status: 500 } : null });
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    const page = await bookmarkTab(browser, fake, linkOf(REGION), { scale: 100 });
    const log = await finished(page);
    const names = await downloads(dir, 6);
    assert.deepEqual(names, ['CORVANE_2026Q1_REGION_part1.csv', 'CORVANE_2026Q1_REGION_part2.csv',
      'CORVANE_2026Q1_REGION_part3.csv', 'CORVANE_2026Q1_REGION_part4.csv', 'CORVANE_2026Q1_REGION_part5.csv',
      'CORVANE_rates_2026Q1_REGION.csv']);
    assert.ok(fake.maxInFlight <= 5, `in flight ${fake.maxInFlight}`);
    assert.match(log, /splitting Dunor into \d+ health areas/);
    assert.match(log, /recovered Dunor by health area/);
    assert.match(log, /fetching 5 districts together: Ash Vale, Barrow-Fen, Brindle, Calder Moss, Cresswold/);
    assert.match(log, /fetching 1 districts together: Yarrow/);
    assert.doesNotMatch(log, /did not come through/);
  } finally {
    await browser.close();
    await fake.close();
  }
});

test('a batch that returns nothing writes no file', async () => {
  const fake = await startFake({ bin: BIN, fault: (url) => url.pathname.endsWith('dataValueSets.csv') ? { empty: true } : null });
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    const page = await browser.newPage();
    await page.goto(fake.origin + '/dhis-web-dashboard/');
    await runBookmark(page, linkOf(ASH));
    const log = await finished(page);
    const names = await downloads(dir, 1);
    assert.deepEqual(names, ['CORVANE_rates_202601_Ash_Vale.csv']);
    assert.doesNotMatch(log, /_part1/);
  } finally {
    await browser.close();
    await fake.close();
  }
});
