// Headless Chromium for the bookmark tests: a browser whose downloads land
// in a scratch Downloads folder, a bookmark run as a browser runs it (the
// link read from the written page, percent-decoded, evaluated in the tab),
// and waits bounded in time.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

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

export async function launch(downloads) {
  const args = ['--disable-gpu', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  return browser;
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
export async function bookmarkTab(browser, fake, href, { prefix = '', scale = 0 } = {}) {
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

export async function logText(page) {
  return page.evaluate(() => { const e = document.getElementById('corvane-log'); return e ? e.innerText : ''; });
}

// The downloads once `count` have arrived and none is still being written.
export async function downloads(dir, count, ms = 30000) {
  return until(`${count} downloads in ${dir}`, () => {
    const names = fs.readdirSync(dir);
    if (names.some((n) => n.endsWith('.crdownload'))) return null;
    return names.length >= count ? names.sort() : null;
  }, ms);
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
