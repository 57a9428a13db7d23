// Headless Chromium for the bookmark tests: a browser whose downloads land
// in a scratch Downloads folder, a bookmark run as a browser runs it (the
// link read from the written page, percent-decoded, evaluated in the tab),
// and waits bounded in time.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';
import { startFake } from './dhis2_fake.mjs';

export const BIN = process.env.CORVANE_BIN;
const CHROMIUM = process.env.CORVANE_CHROMIUM || '/usr/bin/chromium';

// Scratch folders, removed when the test file's process ends.
const scratches = [];
process.on('exit', () => {
  for (const dir of scratches) fs.rmSync(dir, { recursive: true, force: true });
});

export function scratch(prefix) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  scratches.push(dir);
  return dir;
}

// A scratch user folder's Downloads, for a browser whose files the intake
// then reads there.
export function userDownloads() {
  const dir = path.join(scratch('user-'), 'Downloads');
  fs.mkdirSync(dir);
  return dir;
}

// The files as the store importer reads them (corvane-import, a fresh data
// home), then as the intake finds them in the user's Downloads for a scope
// and period (corvane-intake-check, another fresh home): which names
// `waiting` lists, the store's row per file, the values each store holds.
export function importBoth(downloads, files, scope, period) {
  const env = { ...process.env, CORVANE_HOME: scratch('import-') };
  execFileSync(path.join(BIN, 'corvane-import'), files, { env });
  const imported = JSON.parse(execFileSync(path.join(BIN, 'corvane-intake-check'), ['--values'], { env }).toString());
  const intake = JSON.parse(execFileSync(path.join(BIN, 'corvane-intake-check'), [scope, period], {
    env: {
      ...process.env, HOME: path.dirname(downloads), CORVANE_HOME: scratch('intake-'),
      CORVANE_DISTRICT_HOME: scratch('district-'), CORVANE_EPI_HOME: scratch('epi-'),
    },
  }).toString());
  return { values: imported.values, intake };
}

// The files imported by corvane-import into a fresh data home, which must
// take every one ("ok" or "kept", exit status 0): its report and what the
// store then holds, every data value as [element, org unit, period,
// combination, value] in key order, with the elements the importer keeps.
export function importAll(files) {
  const env = { ...process.env, CORVANE_HOME: scratch('import-') };
  const report = execFileSync(path.join(BIN, 'corvane-import'), files, { env }).toString();
  const held = JSON.parse(execFileSync(path.join(BIN, 'corvane-intake-check'), ['--held'], { env }).toString());
  return { report, values: held.values, keep: new Set(held.keep) };
}

// The CSV records of a text as written, split at the line feeds outside
// double quotes (a quote opens a quoted field only at a field's start; a
// doubled quote inside one is one quote).
export function recordsOf(text) {
  const out = [];
  let state = 'start', from = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (state === 'quoted') {
      if (c === '"') state = 'quote';
    } else if (c === '\n') {
      out.push(text.slice(from, i));
      from = i + 1;
      state = 'start';
    } else if (c === ',') {
      state = 'start';
    } else if (c === '"' && state !== 'plain') {
      state = 'quoted';
    } else {
      state = 'plain';
    }
  }
  out.push(text.slice(from));
  return out;
}

// The fields of one record, unquoted; a carriage return ending the record
// is no part of its last field.
export function fieldsOf(record) {
  const fields = [];
  let field = '', quoted = false, i = 0;
  const line = record.endsWith('\r') ? record.slice(0, -1) : record;
  for (; i <= line.length; i++) {
    const c = line[i];
    if (quoted) {
      if (c === '"' && line[i + 1] === '"') { field += '"'; i++; } else if (c === '"') quoted = false; else field += c;
    } else if (c === undefined || c === ',') {
      fields.push(field);
      field = '';
    } else if (c === '"' && field === '') {
      quoted = true;
    } else {
      field += c;
    }
  }
  return fields;
}

// The data values that answers served should leave in a store: each answer
// reduced to the elements its request kept (`keepOf(path)`, null for every
// element) and to those the store keeps; rows without a number, deleted
// rows and later rows of a key already met left out; as keyed() gives them.
export function valuesServed(answers, keepOf, stored) {
  const held = new Map();
  for (const [requested, text] of answers) {
    const keep = keepOf(requested);
    const [header, ...rows] = recordsOf(text.trim()).map(fieldsOf);
    const at = (name) => header.indexOf(name);
    const [de, pe, ou, co, va, dl] = ['dataelement', 'period', 'orgunit', 'categoryoptioncombo', 'value', 'deleted'].map(at);
    for (const row of rows) {
      if (row.length < header.length) continue;
      const value = row[va].trim();
      if (!value || Number.isNaN(Number(value)) || /^true$/i.test(row[dl].trim())) continue;
      if ((keep && !keep.has(row[de])) || !stored.has(row[de])) continue;
      const key = JSON.stringify([row[de], row[ou], row[pe], row[co] || 'default']);
      if (!held.has(key)) held.set(key, Number(value));
    }
  }
  return inKeyOrder([...held.entries()]);
}

const inKeyOrder = (pairs) => pairs.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));

// The values importAll gives as [key, value] pairs in key order.
export function keyed(values) {
  return inKeyOrder(values.map((v) => [JSON.stringify(v.slice(0, 4)), v[4]]));
}

export async function launch(downloads) {
  const args = ['--disable-gpu', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  return browser;
}

// Writes an EPI fetch page with corvane-epi-fetch (ARGS: the command and
// its arguments) into the EPI data of the user folder `home`; returns the
// page's path as the program prints it.
export function writeEpiPage(home, args) {
  return execFileSync(path.join(BIN, 'corvane-epi-fetch'), args, { env: { ...process.env, HOME: home, USERPROFILE: home } })
    .toString().trim();
}

// Runs `body({ fake, dir, browser })` with the DHIS2 fake started with
// `options` (the build's bin folder added) and a browser whose downloads
// land in the scratch folder `dir`; both are closed afterwards.
export async function withFakeBrowser(options, body) {
  const fake = await startFake({ bin: BIN, ...options });
  const dir = scratch('dl-');
  const browser = await launch(dir);
  try {
    return await body({ fake, dir, browser });
  } finally {
    await browser.close();
    await fake.close();
  }
}

// Writes the pages into a data home of their own with corvane-fetch.
export function writePages(home, args = []) {
  return execFileSync(path.join(BIN, 'corvane-fetch'), args, { env: { ...process.env, CORVANE_HOME: home } }).toString();
}

// The bookmark link of a written page, as the page carries it.
export function linkOf(htmlFile) {
  const html = fs.readFileSync(htmlFile, 'utf8');
  const m = /href="(javascript:[^"]*)"/.exec(html);
  return m ? m[1] : null;
}

// Whether a bookmark link is the script file: its text without full-line
// comments, percent-encoded.
export function linkIsScript(href, scriptFile) {
  const script = fs.readFileSync(scriptFile, 'utf8');
  const kept = script.replace(/\n$/, '').split(/\r\n|\r|\n/).filter((l) => !/^\s*\/\//.test(l)).join('\n');
  return href.startsWith('javascript:') && decodeURIComponent(href.slice('javascript:'.length)) === kept;
}

// Runs a bookmark in the tab the way a browser does: percent-decoded, then
// evaluated as a script (its promise is not awaited).
export async function runBookmark(page, href) {
  const code = decodeURIComponent(href.slice('javascript:'.length));
  await page.evaluate((source) => { (0, eval)(source); }, code);
}

// A new tab on the fake's DHIS2 page with the bookmark run in it; `scale`
// first shortens the retry back-off (scaleLongTimers). The tab notes each
// download as it starts (the click on its hidden link): startedDownloads.
// `limitMs` makes the request time limit fire after that many milliseconds
// (shortRequestLimit).
export async function bookmarkTab(browser, fake, href, { prefix = '', scale = 0, limitMs = 0 } = {}) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.__downloads = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.__downloads.push({ name: this.download, at: performance.now() });
      return click.call(this);
    };
  });
  if (scale) await scaleLongTimers(page, scale);
  if (limitMs) await shortRequestLimit(page, limitMs);
  await page.goto(fake.origin + prefix + '/dhis-web-dashboard/');
  await runBookmark(page, href);
  return page;
}

// The downloads the tab started, in order: { name, at } (milliseconds).
export async function startedDownloads(page) {
  return page.evaluate(() => window.__downloads);
}

export async function until(what, test, ms = 60000, step = 100) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, step));
  }
}

// The text of the tab's log list (the fetch-all and one-run bookmarks'
// corvane-log, unless another id is named).
export async function logText(page, id = 'corvane-log') {
  return page.evaluate((list) => { const e = document.getElementById(list); return e ? e.innerText : ''; }, id);
}

// The downloads once `count` have arrived and none is still being written.
export async function downloads(dir, count, ms = 30000) {
  return until(`${count} downloads in ${dir}`, () => {
    const names = fs.readdirSync(dir);
    if (names.some((n) => n.endsWith('.crdownload'))) return null;
    return names.length >= count ? names.sort() : null;
  }, ms);
}

// Makes the tab's request time limit (a timer of `limitMs` or more, the
// 240 s of a request attempt) fire after `ms`; every other timer stays.
export async function shortRequestLimit(page, ms, limitMs = 240000) {
  await page.evaluateOnNewDocument((short, limit) => {
    const original = window.setTimeout.bind(window);
    window.setTimeout = (fn, wait, ...rest) => original(fn, wait >= limit ? short : wait, ...rest);
  }, ms, limitMs);
}

// Makes the tab's retry back-off (2 and 4 seconds) short, divided by
// `factor`; the pauses, the download spacing, the link release and the
// request time-out stay as they are.
export async function scaleLongTimers(page, factor) {
  await page.evaluateOnNewDocument((f) => {
    const original = window.setTimeout.bind(window);
    window.setTimeout = (fn, ms, ...rest) => original(fn, ms >= 2000 && ms <= 4000 ? ms / f : ms, ...rest);
  }, factor);
}
