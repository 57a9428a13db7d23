// The EPI fetch pages of a configuration whose health areas are named like
// template tokens and markup, with a DHIS2 address holding "<&, in headless
// Chromium: every page links its own script and shows the address as typed,
// the scripts run and name the areas as typed, no element is added; and
// years that are no years are refused before anything is written.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { BIN, scratch, launch, withFakeBrowser, linkOf, linkIsScript, bookmarkTab, until, logText } from './harness.mjs';

const LOG = 'lmepi-log';
const DUNOR = 'vB7KUdDWdM8';
const out = execFileSync(path.join(BIN, 'epi-fetch-fixture'), [scratch('epi-fixture-')]).toString().trim().split('\n');
const [FIXED, UNIVERSAL, HISTORY] = out.slice(0, 3);
const AREAS = out.slice(3).map((l) => l.split('\t'));  // [id, name]
const ADDRESS = 'https://x"<&.test';

// Dunor's district requests fail, and so do the renamed areas: the run names
// each of them in its missing list.
const faults = (url) => {
  if (!url.pathname.endsWith('dataValueSets.csv') || url.searchParams.getAll('dataSet').length < 2) return null;
  const ou = url.searchParams.get('orgUnit');
  return ou === DUNOR || AREAS.some(([id]) => id === ou) ? { status: 500 } : null;
};
const MISSING = AREAS.map(([, name]) => `Dunor / ${name} 202601`).join('; ');

async function ended(page) {
  return until('the end of the run', async () => {
    const text = await logText(page, LOG);
    return /If fewer files arrived|Nothing was saved\.|Could not reach DHIS2 at all|This is not a DHIS2 page/.test(text) ? text : null;
  }, 600000);
}

// Nothing the names or the address hold became an element or ran.
async function nothingAdded(page) {
  assert.equal(await page.$$eval('img', (e) => e.length), 0);
  assert.equal(await page.evaluate(() => window.hit), undefined);
  assert.equal(await page.$$eval(`#${LOG} *`, (e) => e.filter((x) => x.tagName !== 'DIV').length), 0);
}

test('each page links its own script and shows the address as typed; from disk the host is named as text', async () => {
  assert.deepEqual(AREAS.map(([, n]) => n), ['__RMA_Q__', '__OU__', '<img src=x onerror="window.hit=1">']);
  const browser = await launch(scratch('dl-'));
  try {
    for (const html of [FIXED, UNIVERSAL, HISTORY]) {
      const href = linkOf(html);
      assert.ok(linkIsScript(href, html.replace(/\.html$/, '.js')), html + ': the link is the script');
      const page = await browser.newPage();
      await page.goto('file://' + html);
      assert.equal(await page.$$eval('b', (bs, a) => bs.filter((b) => b.textContent === a).length, ADDRESS), 1, html);
      assert.equal(await page.$eval('a[href^="javascript:"]', (a) => a.getAttribute('href')), href, html);
      await page.close();
    }
    const page = await browser.newPage();
    await page.goto('file://' + FIXED);
    await page.click('a[href^="javascript:"]');
    const log = await until('the refusal', async () => {
      const text = await logText(page, LOG);
      return text.includes('This is not a DHIS2 page') ? text : null;
    }, 10000);
    assert.ok(log.includes('This is not a DHIS2 page. Open x"<&.test, log in, and run this on THAT tab.'), log);
    await nothingAdded(page);
  } finally {
    await browser.close();
  }
});

test('the fixed run names the lost areas as typed, adding no element', async () => {
  await withFakeBrowser({ fault: faults }, async ({ fake, browser }) => {
    const page = await bookmarkTab(browser, fake, linkOf(FIXED), { scale: 100 });
    const log = await ended(page);
    assert.ok(log.includes('3 health area(s) still missing in Dunor'), log);
    assert.ok(log.includes('\n' + MISSING + '\n'), log);
    await nothingAdded(page);
  });
});

test('the universal bookmark: Dunor from the list, the lost areas named as typed, no element added', async () => {
  await withFakeBrowser({ fault: faults }, async ({ fake, browser }) => {
    const page = await bookmarkTab(browser, fake, linkOf(UNIVERSAL), { scale: 100 });
    await page.waitForSelector('#lmPeriod');
    await page.select('#lmScope', 'Dunor');
    await page.type('#lmPeriod', '202601');
    await page.click('#lmGo');
    const log = await ended(page);
    assert.ok(log.includes('\n' + MISSING + '\n'), log);
    await nothingAdded(page);
  });
});

test('the history script of the fixture runs', async () => {
  await withFakeBrowser({ fault: () => ({ status: 500 }) }, async ({ fake, browser }) => {
    const page = await bookmarkTab(browser, fake, linkOf(HISTORY));
    const text = await until('the history run', () => page.evaluate(() => document.body.innerText.includes('nothing was returned; nothing saved')), 60000);
    assert.ok(text);
    assert.equal(await page.$$eval('img', (e) => e.length), 0);
    assert.equal(fake.requests.filter((r) => r.path.startsWith('/api/analytics.csv?')).length, 1);
  });
});

test('years that are no years are refused before anything is written', () => {
  for (const year of ['2023&x=y', '../2023', '23']) {
    const user = scratch('epi-years-');
    const r = spawnSync(path.join(BIN, 'corvane-epi-fetch'), ['history', 'Penta3', '2024', year],
      { env: { ...process.env, HOME: user, USERPROFILE: user } });
    assert.equal(r.status, 1, year);
    assert.equal(r.stderr.toString(), `corvane-epi-fetch: error: Not a year: '${year}'. Give four digits, such as 2023.\n`);
    const scripts = path.join(user, 'LM-EPI-Reports', 'data', 'fetch_scripts');
    assert.deepEqual(fs.existsSync(scripts) ? fs.readdirSync(scripts) : [], [], year);
    assert.equal(fs.existsSync(path.join(user, 'x')), false);
  }
});
