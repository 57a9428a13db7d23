// Names and a DHIS2 address holding template tokens and markup, in headless
// Chromium: each page still links its own script, the texts show as typed
// and no element is added.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startFake } from './dhis2_fake.mjs';
import { BIN, scratch, launch, linkOf, linkIsScript, bookmarkTab, until, logText } from './harness.mjs';

// The pages of a catalogue whose health area AREA lies in Dunor, and of the
// address HOST, as their test writes them.
execFileSync(path.join(BIN, 'test_core_dhis2'), ['--gtest_filter=BrowserFixtures.*'], { cwd: path.dirname(BIN), stdio: 'ignore' });
const DIR = path.resolve('../../build/test-output/browser-escaping');
const AREA = '__KEEP__ __HOST__ <img src=x onerror="window.hit=1">';
const AREA_ID = 'wrQeMqraEuE';
const DUNOR = 'vB7KUdDWdM8';
const HOST = 'https://x"<&.test';
const pageOf = (folder) => path.join(DIR, folder, 'page.html');

test('each page links its own script and shows the address as typed', async () => {
  const browser = await launch(scratch('dl-'));
  try {
    for (const folder of ['all', 'one', 'chooser']) {
      const page = await browser.newPage();
      await page.goto('file://' + pageOf(folder));
      const href = await page.$eval('a[href^="javascript:"]', (a) => a.getAttribute('href'));
      assert.ok(linkIsScript(href, path.join(DIR, folder, 'page.js')), folder + ': the link is the script');
      assert.equal(await page.$$eval('b', (bs) => bs.filter((b) => b.textContent === 'https://x"<&.test').length), 1, folder);
      await page.close();
    }
    // The one-run bookmark clicked on its page: the host of the address,
    // named as text.
    const page = await browser.newPage();
    await page.goto('file://' + pageOf('one'));
    await page.click('a');
    const log = await until('the refusal', async () => {
      const text = await logText(page);
      return text.includes('This is not a DHIS2 page') ? text : null;
    }, 10000);
    assert.ok(log.includes('Open x"<&.test, log in, and run this on THAT tab.'), log);
    assert.equal(await page.$$eval('#corvane-log *', (e) => e.filter((x) => x.tagName !== 'DIV').length), 0);
  } finally {
    await browser.close();
  }
});

test('the fetch-all run names a lost health area as typed, adding no element', async () => {
  // Dunor's month fails, so the run asks area by area; AREA fails too.
  const fake = await startFake({ bin: BIN, fault: (url) => {
    const ou = url.searchParams.get('orgUnit');
    if (!url.pathname.endsWith('dataValueSets.csv') || url.searchParams.get('period') !== '202601') return null;
    return ou === DUNOR || ou === AREA_ID ? { status: 500 } : null;
  } });
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    const page = await bookmarkTab(browser, fake, linkOf(pageOf('all')), { scale: 100 });
    await page.waitForSelector('#cvPeriod');
    await page.evaluate(() => { document.querySelectorAll('.cvRep').forEach((b) => { b.checked = b.value === 'malaria'; }); });
    await page.select('#cvScope', 'Dunor');
    await page.type('#cvPeriod', '202601');
    await page.click('#cvGo');
    const log = await until('the closing lines', async () => {
      const text = await logText(page);
      return /SAVED \d+ file\(s\) in|Could not reach DHIS2/.test(text) ? text : null;
    }, 600000);
    assert.ok(log.includes('Dunor / ' + AREA + ' 202601'), log);
    assert.equal(await page.$$eval('img', (e) => e.length), 0);
    assert.equal(await page.evaluate(() => window.hit), undefined);
    const manifest = await until('the manifest', () => {
      const name = fs.readdirSync(dir).find((n) => n.startsWith('CORVANE_fetch_') && !n.endsWith('.crdownload'));
      return name ? JSON.parse(fs.readFileSync(path.join(dir, name), 'utf8')) : null;
    }, 20000).catch((e) => { throw new Error(e.message + ': ' + fs.readdirSync(dir).join(' ') + '\n' + log); });
    assert.deepEqual(manifest.missing, ['Dunor / ' + AREA + ' 202601']);
  } finally {
    await browser.close();
    await fake.close();
  }
});
