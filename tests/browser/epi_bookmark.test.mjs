// The universal EPI fetch bookmark in headless Chromium against the DHIS2
// fake: its dialog, the periods it takes and refuses, a quiet cancel, the
// region in configuration order, and a district under a context path.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { scratch, withFakeBrowser, linkOf, linkIsScript, bookmarkTab, until, logText, downloads, writeEpiPage } from './harness.mjs';

const LOG = 'lmepi-log';
const user = scratch('epi-bookmark-user-');
const PAGE = writeEpiPage(user, ['bookmark']);
const SCRIPT = PAGE.replace(/\.html$/, '.js');
const HREF = linkOf(PAGE);
// The districts in configuration order, as a fixed-run script of the region
// carries them.
const regionScript = fs.readFileSync(writeEpiPage(user, ['page', 'REGION', '202601']).replace(/\.html$/, '.js'), 'utf8');
const DISTRICTS = Object.entries(JSON.parse(/var OU = (\{.*\});/.exec(regionScript)[1]));

const apiCount = (fake) => fake.requests.filter((r) => r.path.includes('/api/')).length;

async function open(browser, fake, prefix = '') {
  const page = await bookmarkTab(browser, fake, HREF, { prefix });
  await page.waitForSelector('#lmPeriod');
  return page;
}

async function ended(page) {
  return until('the end of the run', async () => {
    const text = await logText(page, LOG);
    return /If fewer files arrived|Nothing was saved\.|Could not reach DHIS2 at all/.test(text) ? text : null;
  }, 600000);
}

test('the page links its script; the dialog lists the region then the districts sorted; refused periods; a quiet cancel', async () => {
  assert.equal(PAGE.endsWith('fetch_EPI_any.html'), true);
  assert.ok(linkIsScript(HREF, SCRIPT), 'the link is the script');
  await withFakeBrowser({}, async ({ fake, browser }) => {
    const page = await open(browser, fake);
    const options = await page.$$eval('#lmScope option', (os) => os.map((o) => [o.value, o.textContent, o.selected]));
    assert.deepEqual(options[0], ['REGION', 'Whole region (21 districts)', true]);
    const names = DISTRICTS.map(([, n]) => n);
    assert.deepEqual(options.slice(1).map((o) => [o[0], o[1]]), [...names].sort().map((n) => [n, n]));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'lmPeriod');
    assert.equal(await page.$eval('#lmPop', (e) => e.checked), false);
    for (const refused of ['202613', '202600', '2026Q0', '2026Q5', '2026S3', '26Q1', '202601-202603', '', '   ']) {
      await page.$eval('#lmPeriod', (e) => { e.value = ''; e.style.border = ''; });
      await page.type('#lmPeriod', refused);
      await page.click('#lmGo');
      assert.equal(await page.$eval('#lmPeriod', (e) => e.style.borderColor), 'rgb(192, 57, 43)', refused);
      assert.ok(await page.$('#lmGo'), `the dialog stays open for "${refused}"`);
      assert.equal(await page.$eval('#lmPeriod', (e) => e.value), refused, 'the field keeps what was typed');
    }
    // Cancel: the dialog goes, the panel keeps its title alone, nothing is asked.
    await page.click('#lmCancel');
    assert.equal(await page.$('#lmGo'), null);
    assert.equal(await page.$$eval(`#${LOG} > *`, (e) => e.length), 0);
    assert.equal(await page.evaluate((id) => document.getElementById(id).parentElement.textContent, LOG), 'LM EPI fetch');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(apiCount(fake), 0);
  });
});

test('Enter with 2026q1 and blanks: the whole region in configuration order, the quarter\'s months', async () => {
  // Empty answers keep the region's run short: only the rates file comes.
  const empty = (url) => (url.pathname.endsWith('dataValueSets.csv') ? { empty: true } : null);
  await withFakeBrowser({ fault: empty }, async ({ fake, dir, browser }) => {
    const page = await open(browser, fake);
    await page.type('#lmPeriod', '  2026q1 ');
    await page.keyboard.press('Enter');
    const log = await ended(page);
    assert.equal(await page.$('#lmGo'), null);
    assert.deepEqual(await downloads(dir, 1), ['rates_2026Q1_REGION.csv']);
    const batches = [0, 5, 10, 15, 20].map((b) => DISTRICTS.slice(b, b + 5).map(([, n]) => n));
    assert.deepEqual(log.split('\n').filter((l) => l.startsWith('fetching ')),
      batches.map((b) => `fetching ${b.length} districts together: ${b.join(', ')}`));
    const analytics = fake.requests.map((r) => r.path).filter((p) => p.startsWith('/api/analytics.csv'));
    assert.equal(analytics.length, 1);
    assert.match(analytics[0], new RegExp(`&dimension=pe:202601;202602;202603&dimension=ou:${DISTRICTS.map(([id]) => id).join(';')};LEVEL-5$`));
    const months = new Set(fake.requests.map((r) => new URL(r.path, fake.origin))
      .filter((u) => u.pathname.endsWith('dataValueSets.csv')).map((u) => u.searchParams.get('period')));
    assert.deepEqual([...months], ['202601', '202602', '202603']);
    assert.equal(fake.requests.filter((r) => r.path.includes('dataValueSets.csv') && r.path.includes('period=2026&')).length, 0);
    assert.match(log, /SAVED 1 file\(s\) in/);
  });
});

test('a district with a hyphen, January, with population, the tab under /dhis/: every request starts with /dhis', async () => {
  const [id, name] = DISTRICTS.find(([, n]) => n.includes('-'));
  const key = name.replace(/[ -]/g, '_');
  await withFakeBrowser({}, async ({ fake, dir, browser }) => {
    const page = await open(browser, fake, '/dhis');
    await page.select('#lmScope', name);
    await page.click('#lmPop');
    await page.type('#lmPeriod', '202601');
    await page.click('#lmGo');
    const log = await ended(page);
    assert.deepEqual(await downloads(dir, 3), [`EPI_202601_${key}_part1.csv`, `POPULATION_2026_${key}.csv`, `rates_202601_${key}.csv`]);
    assert.match(log, /^page: http:\/\/127\.0\.0\.1:\d+\/dhis$/m);
    assert.match(log, new RegExp(`^fetching 1 districts together: ${name}$`, 'm'));
    const api = fake.requests.map((r) => r.path).filter((p) => !p.includes('dhis-web-') && !p.includes('favicon'));
    assert.equal(api.length, 1 + 2 + 1 + 1);
    for (const p of api) assert.ok(p.startsWith('/dhis/api/'), p);
    assert.ok(api.some((p) => p.includes(`orgUnit=${id}&`) && p.includes('period=2026&')), 'the population of the district');
    assert.match(log, /SAVED 3 file\(s\) in/);
  });
});
