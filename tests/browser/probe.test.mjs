// The reference-probe bookmark in headless Chromium against the DHIS2 fake.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startFake } from './dhis2_fake.mjs';
import { BIN, scratch, launch, until, downloads } from './harness.mjs';

const home = scratch('corvane-probe-');
const printed = execFileSync(path.join(BIN, 'corvane-probe'), [], { env: { ...process.env, CORVANE_HOME: home } }).toString();
const PAGE = path.join(home, 'fetch_scripts', 'reference_probe.html');
const SCRIPT = fs.readFileSync(path.join(home, 'fetch_scripts', 'reference_probe.js'), 'utf8');

// The probe scripts of two definitions fixtures, as their test writes them:
// one reads 101 elements (99 the fake knows, two it does not), the other none.
execFileSync(path.join(BIN, 'test_core_dhis2'), ['--gtest_filter=BrowserFixtures.ProbePages*'], { cwd: path.dirname(BIN), stdio: 'ignore' });
const fixture = (name) => fs.readFileSync(path.resolve('../../build/test-output/browser-probe', name, 'page.js'), 'utf8');

async function probe(fake, script, prefix = '') {
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    const page = await browser.newPage();
    await page.goto(fake.origin + prefix + '/dhis-web-dashboard/');
    await page.evaluate((source) => { (0, eval)(source); }, script);
    const log = await until('the last line', async () => {
      const text = await page.$eval('#cvref', (e) => e.innerText).catch(() => '');
      return /SAVED|FAILED/.test(text) ? text : null;
    }, 60000);
    const done = () => fs.readdirSync(dir).filter((n) => !n.endsWith('.crdownload'));
    if (log.includes('SAVED')) await until('the download', () => done().length > 0, 30000);
    else await new Promise((r) => setTimeout(r, 1000));
    return { log, dir, names: done() };
  } finally {
    await browser.close();
  }
}

test('corvane-probe prints the page; on a page from disk only the refusal', async () => {
  assert.equal(printed, PAGE + '\n');
  const html = fs.readFileSync(PAGE, 'utf8');
  assert.match(html, /<title>CORVANE reference probe<\/title>/);
  assert.match(html, /Open <b>https:\/\/dhis2\.lowmarch\.example\.org<\/b> in another tab and log in\./);
  const browser = await launch(scratch('dl-'));
  try {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    await page.goto('file://' + PAGE);
    await page.click('a.button');
    await page.waitForSelector('#cvref div');
    const lines = await page.$$eval('#cvref div', (ds) => ds.map((d) => [d.textContent, d.style.color]));
    assert.deepEqual(lines, [['This is not a DHIS2 page. Open your logged-in DHIS2 tab and click the bookmark there.', 'rgb(255, 154, 154)']]);
    assert.ok(requests.every((u) => u.startsWith('file:')));
  } finally {
    await browser.close();
  }
});

test('101 ids: two element requests and the facility groups, one at a time; the file', async () => {
  const fake = await startFake({ bin: BIN });
  try {
    const script = fixture('ids101');
    assert.equal(JSON.parse(/var IDS = (\[.*\]);/.exec(script)[1]).length, 101);
    const r = await probe(fake, script);
    assert.match(r.log, /ok: elements 1-100\nok: elements 101-101\nok: facility groups\nSAVED CORVANE_reference\.json: 99 elements, \d+ facilities\. Import it in CORVANE\./);
    assert.equal(fake.maxInFlight, 1);
    const api = fake.requests.filter((q) => q.path.includes('/api/'));
    assert.equal(api.length, 3);
    assert.ok(api[0].path.startsWith('/api/dataElements.json?paging=false&fields=id,name,zeroIsSignificant,aggregationType,valueType&filter=id:in:['));
    assert.match(api[2].path, /^\/api\/organisationUnits\.json\?paging=false&fields=id,name,level,organisationUnitGroups\[id,name\]&filter=path:like:BxcwVS7acCS&filter=level:eq:5$/);
    assert.deepEqual(r.names, ['CORVANE_reference.json']);
    const text = fs.readFileSync(path.join(r.dir, 'CORVANE_reference.json'), 'utf8');
    assert.ok(!/\s/.test(text.replace(/"[^"]*"/g, '')), 'no whitespace between tokens');
    const file = JSON.parse(text);
    assert.deepEqual(Object.keys(file), ['corvane_reference', 'probed_at', 'source', 'dataElements', 'orgUnits']);
    assert.equal(file.corvane_reference, 'rh');
    assert.match(file.probed_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.equal(file.source, `127.0.0.1:${fake.port}`);
    assert.equal(file.dataElements.length, 99);
    assert.ok(file.orgUnits.length > 0);
  } finally {
    await fake.close();
  }
});

test('no id: no element request, 0 elements; under /dhis every request goes to /dhis/api/', async () => {
  const fake = await startFake({ bin: BIN });
  try {
    const r = await probe(fake, fixture('none'), '/dhis');
    assert.match(r.log, /SAVED CORVANE_reference\.json: 0 elements, \d+ facilities\./);
    const api = fake.requests.filter((q) => q.path.includes('/api/'));
    assert.equal(api.length, 1);
    assert.ok(api.every((q) => q.path.startsWith('/dhis/api/organisationUnits.json')));
  } finally {
    await fake.close();
  }
});

test('a login page or a server error: the red line, nothing saved', async () => {
  for (const [options, line] of [
    [{ loginFrom: 1 }, 'FAILED: elements 1-100: got a login page, not data. Nothing was saved.'],
    [{ fault: (url) => url.pathname.endsWith('organisationUnits.json') ? { status: 500 } : null },
     'FAILED: facility groups: HTTP 500. Nothing was saved.'],
  ]) {
    const fake = await startFake({ bin: BIN, ...options });
    try {
      const r = await probe(fake, SCRIPT);
      assert.ok(r.log.endsWith(line), r.log);
      assert.deepEqual(r.names, []);
    } finally {
      await fake.close();
    }
  }
});
