// The EPI history fetch in headless Chromium against the DHIS2 fake: one
// analytics request a year for one antigen's district totals, one saved
// file, a failed year named, and the saved file through the history import.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { LOGIN_AFTER_BLANKS } from './dhis2_fake.mjs';
import { BIN, scratch, withFakeBrowser, linkOf, linkIsScript, bookmarkTab, until, downloads, startedDownloads, writeEpiPage } from './harness.mjs';

const user = scratch('epi-history-user-');
const PAGE = writeEpiPage(user, ['history', 'Penta3', '2023', '2024']);
const SCRIPT = PAGE.replace(/\.html$/, '.js');
const HREF = linkOf(PAGE);
const P = JSON.parse(/var P = (\{.*\});/.exec(fs.readFileSync(SCRIPT, 'utf8'))[1]);
const FILE = 'HISTORY_Penta3_2023-2024.csv';
const HEADER = 'Data,Period,Organisation unit,Category option combo,Value';
const GREEN = 'rgb(169, 229, 169)', RED = 'rgb(255, 154, 154)', AMBER = 'rgb(255, 212, 121)';

const yearOf = (url) => (url.searchParams.getAll('dimension').find((d) => d.startsWith('pe:')) || 'pe:').slice(3, 7);

// The history panel's lines, { text, colour }.
async function lines(page) {
  return page.evaluate(() => {
    const panel = [...document.querySelectorAll('body > div')].find((d) => d.style.zIndex === '2147483647');
    return panel ? [...panel.children].map((d) => ({ text: d.textContent, colour: d.style.color })) : [];
  });
}

async function ended(page) {
  return until('the end of the history fetch', async () => {
    const shown = await lines(page);
    return shown.some((l) => /^SAVED |^nothing was returned/.test(l.text)) ? shown : null;
  }, 600000);
}

test('Penta3, 2023 and 2024: two requests of exactly four parameters, one file with one header, the import', async () => {
  assert.ok(PAGE.endsWith('history_Penta3_2023-2024.html'), PAGE);
  assert.ok(linkIsScript(HREF, SCRIPT), 'the link is the script');
  assert.deepEqual(Object.keys(P), ['ANTIGEN', 'YEARS', 'DX', 'OU']);
  assert.equal(Object.keys(P.OU).length, 21);
  await withFakeBrowser({}, async ({ fake, dir, browser }) => {
    const page = await bookmarkTab(browser, fake, HREF);
    const shown = await ended(page);
    assert.deepEqual(await downloads(dir, 1), [FILE]);
    assert.deepEqual((await startedDownloads(page)).map((d) => d.name), [FILE]);
    const api = fake.requests.map((r) => r.path).filter((p) => p.includes('/api/'));
    assert.equal(api.length, 2);
    api.forEach((p, i) => {
      const year = P.YEARS[i];
      const months = Array.from({ length: 12 }, (_, m) => year + String(m + 1).padStart(2, '0'));
      assert.equal(p, `/api/analytics.csv?dimension=dx:${P.DX}&dimension=pe:${months.join(';')}` +
        `&dimension=ou:${Object.values(P.OU).join(';')}&dimension=co`);
      assert.deepEqual([...new URL(p, fake.origin).searchParams.keys()], ['dimension', 'dimension', 'dimension', 'dimension']);
    });
    // One header, the first year's lines, then the second's.
    const served = [];
    for (const p of api) served.push((await (await fetch(fake.origin + p)).text()).trim().split('\n'));
    served.forEach((s) => assert.equal(s[0], HEADER));
    const rows = served.flatMap((s) => s.slice(1).filter((l) => l));
    assert.ok(rows.length > 21 * 12, `${rows.length} rows`);
    const text = fs.readFileSync(path.join(dir, FILE), 'utf8');
    assert.equal(text, [HEADER, ...rows].join('\n'));
    assert.equal(text.split('\n').filter((l) => l === HEADER).length, 1);
    const dx = new Set(P.DX.split(';'));
    for (const row of rows) assert.ok(dx.has(row.split(',')[0]), row);

    assert.match(shown[0].text, /^page: http:\/\/127\.0\.0\.1:\d+\/dhis-web-dashboard\/$/);
    const counts = served.map((s) => s.length - 1);
    assert.deepEqual(shown.slice(1).map((l) => l.text), ['targeted fetch: Penta3, 2 year(s), 21 districts',
      '2023 ...', `  ${counts[0]} rows`, '2024 ...', `  ${counts[1]} rows`, `SAVED ${FILE} (${rows.length} rows)`]);
    assert.deepEqual(shown.slice(-1).map((l) => l.colour), [GREEN]);

    // The saved file through the history import: both years, every month.
    const epiUser = scratch('epi-history-import-');
    const epiHome = path.join(epiUser, 'LM-EPI-Reports');
    const out = execFileSync(path.join(BIN, 'corvane-epi-fetch'), ['history-import', path.join(dir, FILE)],
      { env: { ...process.env, HOME: epiUser, USERPROFILE: epiUser, CORVANE_EPI_HOME: epiHome } }).toString();
    const history = JSON.parse(fs.readFileSync(path.join(epiHome, 'data', 'parsed', 'history.json'), 'utf8'));
    assert.deepEqual(Object.keys(history.Penta3).sort(), ['2023', '2024']);
    for (const year of ['2023', '2024']) {
      const months = Object.values(history.Penta3[year]._months);
      assert.equal(months.length, 12, year);
      const total = months.reduce((a, b) => a + b, 0);
      assert.ok(total > 0, year);
      assert.match(out, new RegExp(`^Penta3 ${year}: ${total} over 12 months$`, 'm'), out);
    }
  });
});

test('a year answered with 500: the other year saved, "still missing: 2023"', async () => {
  await withFakeBrowser({ fault: (url) => (yearOf(url) === '2023' ? { status: 500 } : null) }, async ({ fake, dir, browser }) => {
    const page = await bookmarkTab(browser, fake, HREF);
    const shown = await ended(page);
    assert.deepEqual(await downloads(dir, 1), [FILE]);
    const texts = shown.map((l) => l.text);
    assert.deepEqual(texts.slice(2, 4), ['2023 ...', '  2023 failed: HTTP 500']);
    assert.equal(shown[3].colour, RED);
    assert.deepEqual(shown.slice(-1), [{ text: 'still missing: 2023', colour: AMBER }]);
    const text = fs.readFileSync(path.join(dir, FILE), 'utf8');
    const [header, ...rows] = text.split('\n');
    assert.equal(header, HEADER);
    assert.ok(rows.length > 0 && rows.every((r) => r.split(',')[1].startsWith('2024')));
    assert.equal(texts[texts.length - 2], `SAVED ${FILE} (${rows.length} rows)`);
  });
});

test('every year failed under /dhis/: requests to /dhis/api, nothing saved', async () => {
  await withFakeBrowser({ fault: () => ({ status: 500 }) }, async ({ fake, dir, browser }) => {
    const page = await bookmarkTab(browser, fake, HREF, { prefix: '/dhis' });
    const shown = await ended(page);
    const api = fake.requests.map((r) => r.path).filter((p) => p.includes('/api/'));
    assert.equal(api.length, 2);
    for (const p of api) assert.ok(p.startsWith('/dhis/api/analytics.csv?'), p);
    assert.deepEqual(shown.slice(2).map((l) => l.text), ['2023 ...', '  2023 failed: HTTP 500', '2024 ...',
      '  2024 failed: HTTP 500', 'nothing was returned; nothing saved']);
    assert.equal(shown.at(-1).colour, RED);
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(fs.readdirSync(dir), []);
  });
});

test('the session expired after the first year, its login page after blank lines: 2024 failed and named, the import names it', async () => {
  await withFakeBrowser({ loginFrom: 2, loginPage: LOGIN_AFTER_BLANKS }, async ({ fake, dir, browser }) => {
    const page = await bookmarkTab(browser, fake, HREF);
    const shown = await ended(page);
    assert.deepEqual(await downloads(dir, 1), [FILE]);
    const texts = shown.map((l) => l.text);
    assert.deepEqual(texts.slice(4, 6), ['2024 ...', '  2024 failed: got a login page, not data']);
    assert.equal(shown[5].colour, RED);
    assert.deepEqual(shown.slice(-1), [{ text: 'still missing: 2024', colour: AMBER }]);
    const text = fs.readFileSync(path.join(dir, FILE), 'utf8');
    assert.doesNotMatch(text, /<form>/);
    const [header, ...rows] = text.split('\n');
    assert.equal(header, HEADER);
    assert.ok(rows.length > 0 && rows.every((r) => r.split(',')[1].startsWith('2023')));
    assert.equal(texts[texts.length - 2], `SAVED ${FILE} (${rows.length} rows)`);

    // The import writes 2023, names 2024 as not in the file and fails.
    const epiUser = scratch('epi-history-import-');
    const epiHome = path.join(epiUser, 'LM-EPI-Reports');
    const run = spawnSync(path.join(BIN, 'corvane-epi-fetch'), ['history-import', path.join(dir, FILE)],
      { env: { ...process.env, HOME: epiUser, USERPROFILE: epiUser, CORVANE_EPI_HOME: epiHome } });
    assert.equal(run.status, 1, run.stdout.toString() + run.stderr.toString());
    assert.match(run.stdout.toString(), /^Penta3 2023: \d+ over 12 months$/m);
    assert.equal(run.stderr.toString(), `Penta3 2024: not in ${FILE} (the fetch asked for it; its request failed or ` +
      'returned nothing). Fetch it again with corvane-epi-fetch history Penta3 2024 and import that file.\n');
    const history = JSON.parse(fs.readFileSync(path.join(epiHome, 'data', 'parsed', 'history.json'), 'utf8'));
    assert.deepEqual(Object.keys(history.Penta3), ['2023']);
  });
});
