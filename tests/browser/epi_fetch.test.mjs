// The EPI fetch pages' one-run scripts in headless Chromium against the
// DHIS2 fake: the files of a district and of the region, the batches, and
// the faults a run meets (a failing request split by health area, a login
// page, a request that never answers, a logged-out tab, the page from disk).
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { VALUES_HEADER, withComments } from './dhis2_fake.mjs';
import { BIN, scratch, launch, withFakeBrowser, linkOf, linkIsScript, bookmarkTab, until, logText, downloads, startedDownloads, writeEpiPage, recordsOf } from './harness.mjs';

const LOG = 'lmepi-log';
const DUNOR = 'vB7KUdDWdM8';
const HOST_NAME = 'dhis2.lowmarch.example.org';
const HINT = 'If fewer files arrived than expected, check the blocked-download icon in the address bar and allow multiple downloads for this site.';

// A written page, its script and the values the script carries.
function pageOf(user, args) {
  const html = writeEpiPage(user, args);
  const js = html.replace(/\.html$/, '.js');
  const script = fs.readFileSync(js, 'utf8');
  const value = (pattern) => JSON.parse(pattern.exec(script)[1]);
  return {
    html, js, href: linkOf(html),
    ou: value(/var OU = (\{.*\});/), areas: value(/var AREAS = (\{.*\});/), keep: new Set(value(/const KEEP = new Set\((\[.*\])\);/)),
    rma: value(/const RMA_Q = (".*");/), gas: value(/const GAS_Q = (".*");/), pop: value(/const POP_Q = (".*");/),
    rates: value(/const RATE_DX = (".*");/),
  };
}

const user = scratch('epi-fetch-user-');
const DUNOR_POP = pageOf(user, ['page', 'Dunor', '202601', '--population']);
const REGION = pageOf(user, ['page', 'REGION', '2026Q1']);
const DISTRICTS = Object.entries(REGION.ou);  // [id, name], configuration order
// Eleven districts, three batches (5, 5, 1).
const RESUME = pageOf(user, ['page', 'REGION', '202601', '--only', ...DISTRICTS.slice(0, 11).map(([, n]) => n)]);
// Two districts resumed after a regional January.
const REGION_JAN = pageOf(user, ['page', 'REGION', '202601']);
const RESUME_TWO = pageOf(user, ['page', 'REGION', '202601', '--only', ...DISTRICTS.slice(0, 2).map(([, n]) => n)]);
// The same file names as the run with the population: another user's.
const DUNOR_ONLY = pageOf(scratch('epi-fetch-user-'), ['page', 'Dunor', '202601']);

const isRma = (url) => url.pathname.endsWith('dataValueSets.csv') && url.searchParams.getAll('dataSet').length > 1;
const isGas = (url) => url.pathname.endsWith('dataValueSets.csv') && `dataSet=${url.searchParams.get('dataSet')}` === DUNOR_POP.gas;

// The tab's log as lines, each { text, colour } (colour '' for none).
async function lines(page) {
  return page.evaluate((id) => [...document.querySelectorAll('#' + id + ' > div')]
    .map((d) => ({ text: d.textContent, colour: d.style.color })), LOG);
}

// Runs a bookmark in a fresh tab on the fake; resolves with the tab and its
// log text once the run has ended (any alert of the failure guard fails).
async function run(browser, fake, href, options = {}) {
  const alerts = [];
  const page = await bookmarkTab(browser, fake, href, options);
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.dismiss(); });
  const log = await until('the end of the run', async () => {
    if (alerts.length) throw new Error('alert: ' + alerts.join(' | '));
    const text = await logText(page, LOG);
    return /If fewer files arrived|Nothing was saved\.|Could not reach DHIS2 at all|This is not a DHIS2 page|nothing to fetch/.test(text) ? text : null;
  }, 900000, 100);
  return { page, log };
}

// What the fake serves for a request path, again (its answers are a
// function of the request).
async function served(fake, p) {
  return (await fetch(fake.origin + p)).text();
}

const escaped = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const dataLines = (text) => text.split('\n').slice(1).filter((l) => l);
const kept = (text, keep) => dataLines(text).filter((l) => keep.has(l.slice(0, l.indexOf(','))));
const apiPaths = (fake) => fake.requests.map((r) => r.path).filter((p) => p.includes('/api/'));
const routinePath = (query, period, unit) => `/api/dataValueSets.csv?${query}&period=${period}&orgUnit=${unit}&children=true`;

test('Dunor, January 2026, with population: the part, rates and population files, the summary, the import', async () => {
  assert.ok(linkIsScript(DUNOR_POP.href, DUNOR_POP.js), 'the link is the script');
  await withFakeBrowser({}, async ({ fake, dir, browser }) => {
    const { page, log } = await run(browser, fake, DUNOR_POP.href);
    const names = await downloads(dir, 3);
    assert.deepEqual(names, ['EPI_202601_Dunor_part1.csv', 'POPULATION_2026_Dunor.csv', 'rates_202601_Dunor.csv']);
    assert.deepEqual((await startedDownloads(page)).map((d) => d.name),
      ['EPI_202601_Dunor_part1.csv', 'rates_202601_Dunor.csv', 'POPULATION_2026_Dunor.csv']);
    // The session check, month by month the two dataset groups, the rates
    // in one request, the population: as the script builds them.
    const rates = `/api/analytics.csv?dimension=dx:${DUNOR_POP.rates}&dimension=pe:202601&dimension=ou:${DUNOR};LEVEL-5`;
    assert.deepEqual(apiPaths(fake), ['/api/me?fields=id,username', routinePath(DUNOR_POP.rma, '202601', DUNOR),
      routinePath(DUNOR_POP.gas, '202601', DUNOR), rates, routinePath(DUNOR_POP.pop, '2026', DUNOR)]);

    // The part file: one header, then the served rows of the kept elements,
    // the monthly reports' before the management form's.
    const part = fs.readFileSync(path.join(dir, names[0]), 'utf8');
    assert.ok(!part.endsWith('\n'));
    const rows = [...kept(await served(fake, routinePath(DUNOR_POP.rma, '202601', DUNOR)), DUNOR_POP.keep),
      ...kept(await served(fake, routinePath(DUNOR_POP.gas, '202601', DUNOR)), DUNOR_POP.keep)];
    assert.ok(rows.length > 100, `${rows.length} rows`);
    assert.equal(part, [VALUES_HEADER, ...rows].join('\n'));
    // The rates: every facility's line, the district column the unit's UID
    // (a facility is no fetched unit).
    const ratesText = fs.readFileSync(path.join(dir, 'rates_202601_Dunor.csv'), 'utf8');
    const answer = dataLines(await served(fake, rates));
    assert.equal(ratesText, ['dx,period,orgunit,district,value',
      ...answer.map((l) => { const f = l.split(','); return [f[0], f[1], f[2], f[2], f[3]].join(','); })].join('\n'));
    assert.ok(answer.length > 0);
    // The population file: every row of the population dataset (the report
    // reads none of its elements by name, which the keep list holds).
    const population = fs.readFileSync(path.join(dir, 'POPULATION_2026_Dunor.csv'), 'utf8');
    const popRows = dataLines(await served(fake, routinePath(DUNOR_POP.pop, '2026', DUNOR)));
    assert.ok(popRows.every((l) => !DUNOR_POP.keep.has(l.split(',')[0])));
    assert.ok(popRows.length > 0);
    assert.equal(population, [VALUES_HEADER, ...popRows].join('\n'));

    const shown = await lines(page);
    const texts = shown.map((l) => l.text);
    assert.match(texts[0], /^page: http:\/\/127\.0\.0\.1:\d+$/);
    assert.deepEqual(texts.slice(1, 4), ['checking DHIS2 session ...', 'signed in as district_officer',
      'fetching 1 districts together: Dunor']);
    assert.match(texts[4], /^ {2}Dunor 202601: \d+ rows in \d+s$/);
    assert.equal(texts[5], `SAVED EPI_202601_Dunor_part1.csv (Dunor, ${rows.length} rows)`);
    assert.deepEqual(texts.slice(6, 10), ['reporting rates for 1 districts in one request', 'reporting rates saved',
      'CIS population 1/1 Dunor', '']);
    assert.match(texts[10], /^SAVED 3 file\(s\) in \d+\.\d minutes\.$/);
    assert.deepEqual(texts.slice(11), ['They are in your Downloads folder. Import ALL of them together.', HINT]);
    assert.equal(shown[5].colour, 'rgb(169, 229, 169)');
    assert.equal(shown[12].colour, 'rgb(255, 212, 121)');
    assert.doesNotMatch(log, /did not come through/);

    // The downloads as Chrome named them, imported: the known January
    // figure of Dunor's routine Penta 1 doses.
    const epiUser = scratch('epi-import-');
    execFileSync(path.join(BIN, 'corvane-epi-fetch'), ['import', ...names.map((n) => path.join(dir, n))],
      { env: { ...process.env, HOME: epiUser, USERPROFILE: epiUser, CORVANE_EPI_HOME: path.join(epiUser, 'LM-EPI-Reports') } });
    const cache = JSON.parse(fs.readFileSync(path.join(epiUser, 'LM-EPI-Reports', 'data', 'parsed', 'epi_values.json'), 'utf8'));
    const penta1 = cache.values.filter((v) => v.district === 'Dunor' && v.month === '202601' && v.element_id === 'UHA9SPKdEP3' &&
      v.category.includes('0-11 mois') && !v.category.includes('nomade'));
    assert.ok(penta1.length > 1);
    assert.equal(penta1.reduce((sum, v) => sum + v.value, 0), 230);
  });
});

// The rates file the analytics answer gives, line by line as read: the
// header dropped, carriage returns and double quotes removed, the district
// column the fetched unit's name or the unit again.
function ratesOf(answer, ou) {
  const lines = answer.trim().split('\n').slice(1).map((l) => l.replace(/\r/g, '').replace(/"/g, '')).filter((l) => l);
  return ['dx,period,orgunit,district,value', ...lines.map((l) => {
    const f = l.split(',');
    const unit = f[2] === undefined ? '' : f[2];
    return [f[0], f[1], unit, Object.hasOwn(ou, unit) ? ou[unit] : unit, f[3]].join(',');
  })].join('\n');
}

// Answers as the fake reshapes them: the analytics answer gains a line of
// the district itself, one of two fields and one with an empty unit; with
// `wide`, data-value comments outside ASCII (and U+FFFD, as a browser reads
// a bad byte) and quoted analytics cells.
function reshaped(wide) {
  return (text, url) => {
    if (url.pathname.endsWith('analytics.csv')) {
      const lines = text.replace(/\n+$/, '').split('\n');
      const [dx, pe] = lines[1].split(',');
      lines.push(`${dx},${pe},${DUNOR},87`, `${dx},${pe}`, `${dx},${pe},,5,extra`);
      return (wide ? lines.map((l, i) => (i % 5 === 1 ? l.replace(/,([^,]*)$/, ',"$1"') : l)) : lines).join('\n');
    }
    if (!wide) return text;
    return text.split('\n').map((line, i) => {
      if (i === 0 || !line) return line;
      const cells = line.split(',');
      if (i % 3 === 0) cells[8] = 'réunion à Dunor – vérifié';
      else if (i % 7 === 0) cells[8] = 'lu \uFFFD';
      return cells.join(',');
    }).join('\n');
  };
}

for (const wide of [false, true]) {
  test(`Dunor, January 2026, answers ${wide ? 'outside ASCII, quoted' : 'in ASCII'}: the part and rates files as the answers read`, async () => {
    await withFakeBrowser({ reshape: reshaped(wide) }, async ({ fake, dir, browser }) => {
      const { log } = await run(browser, fake, DUNOR_ONLY.href);
      assert.deepEqual(await downloads(dir, 2), ['EPI_202601_Dunor_part1.csv', 'rates_202601_Dunor.csv']);
      assert.match(log, /SAVED 2 file\(s\) in/);
      const rma = await served(fake, routinePath(DUNOR_ONLY.rma, '202601', DUNOR));
      const gas = await served(fake, routinePath(DUNOR_ONLY.gas, '202601', DUNOR));
      const rows = [...kept(rma, DUNOR_ONLY.keep), ...kept(gas, DUNOR_ONLY.keep)];
      assert.equal(rows.some((r) => /é/.test(r)) && rows.some((r) => r.includes('\uFFFD')), wide);
      assert.equal(fs.readFileSync(path.join(dir, 'EPI_202601_Dunor_part1.csv'), 'utf8'), [VALUES_HEADER, ...rows].join('\n'));
      const rates = `/api/analytics.csv?dimension=dx:${DUNOR_ONLY.rates}&dimension=pe:202601&dimension=ou:${DUNOR};LEVEL-5`;
      const answer = await served(fake, rates);
      assert.equal(answer.includes('"'), wide);
      const file = fs.readFileSync(path.join(dir, 'rates_202601_Dunor.csv'), 'utf8');
      assert.equal(file, ratesOf(answer, DUNOR_ONLY.ou));
      assert.ok(file.includes(`,${DUNOR},Dunor,87\n`) && file.includes(',,,\n') && file.endsWith(',,,5'), 'the district, the short and the empty-unit lines');
    });
  });
}

// The kept text of an answer by the rules: cut at line feeds, the first
// line kept whatever it holds, then each line with a comma after at least
// one character whose element (`keep`; every element when null) is kept;
// empty when no data line is kept.
function keptByRules(text, keep) {
  if (!text) return '';
  const lines = text.split('\n');
  const out = [lines[0], ...lines.slice(1).filter((l) => {
    const comma = l.indexOf(',');
    return comma >= 1 && (!keep || keep.has(l.slice(0, comma)));
  })];
  return out.length > 1 ? out.join('\n') : '';
}

// Parts merged by the rules: the first part trimmed, each later one trimmed,
// its first line dropped and the rest trimmed (white space as trim() has it).
function mergedByRules(parts) {
  const out = [];
  for (const part of parts) {
    let piece = (part || '').trim();
    if (!piece) continue;
    if (out.length) {
      const nl = piece.indexOf('\n');
      piece = nl < 0 ? '' : piece.slice(nl + 1).trim();
    }
    if (piece) out.push(piece);
  }
  return out.join('\n');
}

const lineFeeds = (text) => text.split('\n').length - 1;
const eachDataLine = (f) => (text) => text.split('\n').map((l, i) => (i === 0 || !l ? l : f(l))).join('\n');

// Answers whose ends merging trims, each CSV answer reshaped alike (the
// management form's alone in the last): the files must be what the rules
// give for the served answers, byte for byte.
const TRIMMED = [
  ['CR LF line ends', (text) => text.replace(/\n/g, '\r\n')],
  ['a header with leading blanks', (text) => ' \t ' + text],
  ['data lines ending in a blank', eachDataLine((l) => l + ' ')],
  ['data lines ending in a tab', eachDataLine((l) => l + '\t')],
  ['a blank first line', (text) => '\n' + text],
  ['CR LF in the management form only', (text, url) => (isGas(url) ? text.replace(/\n/g, '\r\n') : text)],
];

for (const [name, reshape] of TRIMMED) {
  test(`Dunor, January 2026, with population, ${name}: the files as the rules give them`, async () => {
    await withFakeBrowser({ reshape }, async ({ fake, dir, browser }) => {
      const { page } = await run(browser, fake, DUNOR_POP.href);
      const names = await downloads(dir, 3);
      assert.deepEqual(names, ['EPI_202601_Dunor_part1.csv', 'POPULATION_2026_Dunor.csv', 'rates_202601_Dunor.csv']);
      const read = (file) => fs.readFileSync(path.join(dir, file), 'utf8');

      const rma = keptByRules(await served(fake, routinePath(DUNOR_POP.rma, '202601', DUNOR)), DUNOR_POP.keep);
      const gas = keptByRules(await served(fake, routinePath(DUNOR_POP.gas, '202601', DUNOR)), DUNOR_POP.keep);
      const month = mergedByRules([rma, gas]);
      // The case reaches the trimming: joined untrimmed, the parts differ.
      assert.notEqual(month, rma + gas.slice(gas.indexOf('\n')));
      const nl = month.indexOf('\n');
      assert.equal(read(names[0]), month.slice(0, nl) + '\n' + month.slice(nl + 1));
      const shown = (await lines(page)).map((l) => l.text);
      assert.ok(shown.some((t) => t.startsWith(`  Dunor 202601: ${lineFeeds(month)} rows in `)), shown.join('\n'));
      assert.ok(shown.includes(`SAVED EPI_202601_Dunor_part1.csv (Dunor, ${lineFeeds(month)} rows)`), shown.join('\n'));

      const population = await served(fake, routinePath(DUNOR_POP.pop, '2026', DUNOR));
      assert.equal(read(names[1]), mergedByRules([keptByRules(population, null)]));
      const rates = `/api/analytics.csv?dimension=dx:${DUNOR_POP.rates}&dimension=pe:202601&dimension=ou:${DUNOR};LEVEL-5`;
      assert.equal(read(names[2]), ratesOf(await served(fake, rates), DUNOR_POP.ou));
    });
  });
}

// The kept records of an answer: its CSV records (a quoted comment keeps
// its line breaks), the first kept whatever it holds, then each record with
// a comma after at least one character whose element, without double
// quotes, is kept; none when no data record is kept.
function keptRecords(text, keep) {
  const [, ...rows] = recordsOf(text);
  return rows.filter((r) => {
    const comma = r.indexOf(',');
    return comma >= 1 && keep.has(r.slice(0, comma).replace(/"/g, ''));
  });
}

// DHIS2 comments as they come in an export, quoted, over two lines: the
// second line is no row of the file, whatever it looks like.
const COMMENTED = [
  ['in ASCII, LF and CR LF, doubled quotes, a second line shaped like a row', withComments],
  ['outside ASCII', (text, url) => withComments(text, url).split('\n').map((line, i) =>
    (i % 6 === 2 && !line.includes('"') && line.split(',').length > 9 ? line.replace(/^((?:[^,]*,){8})[^,]*/, '$1"vu au centre,\nvoir registre, page 4 \u2014 Zo\u00e9 \u{1F489}"') : line)).join('\n')],
];

for (const [name, reshape] of COMMENTED) {
  test(`Dunor, January 2026, comments over two lines ${name}: the part holds the served records whole, and imports`, async () => {
    await withFakeBrowser({ reshape }, async ({ fake, dir, browser }) => {
      const { page } = await run(browser, fake, DUNOR_ONLY.href);
      assert.deepEqual(await downloads(dir, 2), ['EPI_202601_Dunor_part1.csv', 'rates_202601_Dunor.csv']);
      const rma = await served(fake, routinePath(DUNOR_ONLY.rma, '202601', DUNOR));
      const gas = await served(fake, routinePath(DUNOR_ONLY.gas, '202601', DUNOR));
      const rows = [...keptRecords(rma, DUNOR_ONLY.keep), ...keptRecords(gas, DUNOR_ONLY.keep)];
      // The case holds kept comments over two lines.
      assert.ok(rows.filter((r) => r.includes('\n')).length > 3, 'kept comments with line breaks');
      const part = fs.readFileSync(path.join(dir, 'EPI_202601_Dunor_part1.csv'), 'utf8');
      assert.equal(part, [VALUES_HEADER, ...rows].join('\n'));
      const texts = (await lines(page)).map((l) => l.text);
      assert.ok(texts.includes(`SAVED EPI_202601_Dunor_part1.csv (Dunor, ${rows.length} rows)`), texts.join('\n'));
      // The EPI import reads every record of it.
      const epiUser = scratch('epi-import-');
      const out = execFileSync(path.join(BIN, 'corvane-epi-fetch'), ['import', path.join(dir, 'EPI_202601_Dunor_part1.csv')],
        { env: { ...process.env, HOME: epiUser, USERPROFILE: epiUser, CORVANE_EPI_HOME: path.join(epiUser, 'LM-EPI-Reports') } }).toString();
      assert.ok(fs.existsSync(path.join(epiUser, 'LM-EPI-Reports', 'data', 'parsed', 'epi_values.json')), out);
    });
  });
}

test('REGION, first quarter: five batch files in configuration order, five districts in flight, one rates request', async () => {
  await withFakeBrowser({}, async ({ fake, dir, browser }) => {
    const { page, log } = await run(browser, fake, REGION.href);
    const parts = [1, 2, 3, 4, 5].map((n) => `EPI_2026Q1_REGION_part${n}.csv`);
    assert.deepEqual(await downloads(dir, 6), [...parts, 'rates_2026Q1_REGION.csv']);
    assert.deepEqual((await startedDownloads(page)).map((d) => d.name), [...parts, 'rates_2026Q1_REGION.csv']);
    assert.equal(DISTRICTS.length, 21);
    const batches = [0, 5, 10, 15, 20].map((b) => DISTRICTS.slice(b, b + 5));
    const texts = (await lines(page)).map((l) => l.text);
    assert.deepEqual(texts.filter((t) => t.startsWith('fetching ')),
      batches.map((b) => `fetching ${b.length} districts together: ${b.map(([, n]) => n).join(', ')}`));
    const savedLines = texts.filter((t) => t.startsWith('SAVED EPI_'));
    assert.equal(savedLines.length, 5);
    batches.forEach((b, i) => {
      const from = b[0][1] + (b.length > 1 ? ' to ' + b[b.length - 1][1] : '');
      assert.match(savedLines[i], new RegExp(`^SAVED ${escaped(parts[i])} \\(${escaped(from)}, \\d+ rows\\)$`));
    });
    assert.match(log, /SAVED 6 file\(s\) in \d+\.\d minutes\./);
    assert.doesNotMatch(log, /did not come through|retry/);

    // Each part holds one header and the facilities of its batch only.
    const tree = JSON.parse(fs.readFileSync(path.join(BIN, 'metadata', 'orgunit_tree_LM.json'), 'utf8'));
    const districtOf = new Map(tree.filter((u) => u.level === 5).map((u) => [u.id, u.path.split('/')[2]]));
    parts.forEach((name, i) => {
      const text = fs.readFileSync(path.join(dir, name), 'utf8');
      assert.equal(text.split('\n').filter((l) => l.startsWith('dataelement')).length, 1, name);
      const units = new Set(dataLines(text).map((l) => districtOf.get(l.split(',')[2])));
      assert.deepEqual([...units].sort(), batches[i].map(([id]) => id).sort(), name);
    });

    // The requests: the session check, two groups per district and month,
    // one rates request over every district; at most five districts at once,
    // each one request at a time, month by month, RMA before GAS.
    const api = fake.requests.filter((r) => r.path.includes('/api/'));
    assert.equal(api.length, 1 + 21 * 3 * 2 + 1);
    const analytics = api.filter((r) => r.path.startsWith('/api/analytics.csv'));
    assert.deepEqual(analytics.map((r) => r.path), [`/api/analytics.csv?dimension=dx:${REGION.rates}` +
      `&dimension=pe:202601;202602;202603&dimension=ou:${DISTRICTS.map(([id]) => id).join(';')};LEVEL-5`]);
    assert.equal(fake.maxInFlight, 5);
    const byDistrict = new Map(DISTRICTS.map(([id]) => [id, []]));
    for (const r of api) {
      const url = new URL(r.path, fake.origin);
      if (url.pathname.endsWith('dataValueSets.csv')) byDistrict.get(url.searchParams.get('orgUnit')).push(r);
    }
    for (const [id, requests] of byDistrict) {
      assert.deepEqual(requests.map((r) => r.path), ['202601', '202602', '202603']
        .flatMap((m) => [routinePath(REGION.rma, m, id), routinePath(REGION.gas, m, id)]), id);
      for (let i = 1; i < requests.length; i++) assert.ok(requests[i].start >= requests[i - 1].end, id);
    }
    // A batch starts once the one before has ended and the pause of 400 ms
    // has passed.
    for (let b = 1; b < batches.length; b++) {
      const lastEnd = Math.max(...batches[b - 1].flatMap(([id]) => byDistrict.get(id).map((r) => r.end)));
      const firstStart = Math.min(...batches[b].flatMap(([id]) => byDistrict.get(id).map((r) => r.start)));
      assert.ok(firstStart - lastEnd >= 390, `batch ${b + 1} started ${firstStart - lastEnd} ms after the last`);
    }
  });
});

test('a batch in which no district returned rows writes no file and takes no number', async () => {
  const silent = new Set(DISTRICTS.slice(5, 10).map(([id]) => id));
  await withFakeBrowser({ fault: (url) =>
    url.pathname.endsWith('dataValueSets.csv') && silent.has(url.searchParams.get('orgUnit')) ? { empty: true } : null }, async ({ fake, dir, browser }) => {
    const { page, log } = await run(browser, fake, RESUME.href);
    assert.deepEqual(Object.keys(RESUME.ou), DISTRICTS.slice(0, 11).map(([id]) => id));
    const names = ['EPI_202601_REGION_resume_part1.csv', 'EPI_202601_REGION_resume_part2.csv', 'rates_202601_REGION_resume.csv'];
    assert.deepEqual(await downloads(dir, 3), names);
    assert.deepEqual((await startedDownloads(page)).map((d) => d.name), names);
    const texts = (await lines(page)).map((l) => l.text);
    assert.match(texts.find((t) => t.startsWith('SAVED EPI_202601_REGION_resume_part2')),
      new RegExp(`^SAVED EPI_202601_REGION_resume_part2\\.csv \\(${escaped(DISTRICTS[10][1])}, \\d+ rows\\)$`));
    assert.equal(texts.filter((t) => t.startsWith('SAVED EPI_')).length, 2);
    assert.doesNotMatch(log, /nothing to save|part3/);
    assert.match(log, /SAVED 3 file\(s\) in/);
  });
});

test('a 500 on the district-month: split by health area and recovered; a lost area named in missing', async () => {
  const areas = Object.entries(DUNOR_ONLY.areas[DUNOR]);
  assert.ok(areas.length > 1);
  const [lostId, lostName] = areas[1];
  // Both groups fail at the district; the management form fails in one area too.
  await withFakeBrowser({ fault: (url) => {
    const ou = url.searchParams.get('orgUnit');
    if (ou === DUNOR && (isRma(url) || isGas(url))) return { status: 500 };
    return ou === lostId && isGas(url) ? { status: 500 } : null;
  } }, async ({ fake, dir, browser }) => {
    const { page } = await run(browser, fake, DUNOR_ONLY.href);
    assert.deepEqual(await downloads(dir, 2), ['EPI_202601_Dunor_part1.csv', 'rates_202601_Dunor.csv']);
    const shown = await lines(page);
    const texts = shown.map((l) => l.text);
    const at = (text) => texts.indexOf(text);
    const split = `  splitting Dunor into ${areas.length} health areas`;
    assert.equal(texts.filter((t) => t === split).length, 2);
    for (const n of [1, 2]) assert.equal(texts.filter((t) => t === `  retry ${n}/3 (HTTP 500)`).length, 3);
    assert.equal(texts.filter((t) => t === '  gave up: HTTP 500').length, 3);
    assert.ok(at('  recovered Dunor by health area') > at(split));
    assert.ok(at('  1 health area(s) still missing in Dunor') > at('  recovered Dunor by health area'));
    assert.equal(shown[at('  1 health area(s) still missing in Dunor')].colour, 'rgb(255, 154, 154)');
    assert.deepEqual(texts.slice(-4), ['1 request(s) did not come through:', `Dunor / ${lostName} 202601`,
      'The files that did save are still good. Re-run for the ones named above.', HINT]);
    // The areas in their order, each after the pause; the part holds what
    // the areas served.
    const paths = apiPaths(fake);
    const rmaAreas = areas.map(([id]) => routinePath(DUNOR_ONLY.rma, '202601', id));
    assert.deepEqual(paths.filter((p) => rmaAreas.includes(p)), rmaAreas);
    const part = fs.readFileSync(path.join(dir, 'EPI_202601_Dunor_part1.csv'), 'utf8');
    const expected = [];
    for (const p of rmaAreas) expected.push(...kept(await served(fake, p), DUNOR_ONLY.keep));
    for (const [id] of areas) if (id !== lostId) expected.push(...kept(await served(fake, routinePath(DUNOR_ONLY.gas, '202601', id)), DUNOR_ONLY.keep));
    assert.equal(part, [VALUES_HEADER, ...expected].join('\n'));
  });
});

test('a login page from request 4 on: retries after 2 s and 4 s, then the rates named in missing', async () => {
  // 1 the session, 2 and 3 Dunor's two groups, 4 the rates.
  await withFakeBrowser({ loginFrom: 4, username: '' }, async ({ fake, dir, browser }) => {
    const { page } = await run(browser, fake, DUNOR_ONLY.href);
    assert.deepEqual(await downloads(dir, 1), ['EPI_202601_Dunor_part1.csv']);
    const shown = await lines(page);
    const texts = shown.map((l) => l.text);
    assert.equal(texts[2], 'signed in as unknown');
    const i = texts.indexOf('  retry 1/3 (got a login page, not data)');
    assert.ok(i > 0);
    assert.deepEqual(texts.slice(i, i + 3), ['  retry 1/3 (got a login page, not data)',
      '  retry 2/3 (got a login page, not data)', '  gave up: got a login page, not data']);
    assert.deepEqual(shown.slice(i, i + 3).map((l) => l.colour), ['rgb(255, 212, 121)', 'rgb(255, 212, 121)', 'rgb(255, 154, 154)']);
    assert.ok(texts.includes('reporting rates for every district'));
    assert.match(texts.find((t) => t.startsWith('SAVED ') && t.includes('file(s)')), /^SAVED 1 file\(s\) in/);
    // The three attempts of the rates request, 2 s then 4 s apart.
    const attempts = fake.requests.filter((r) => r.path.startsWith('/api/analytics.csv'));
    assert.equal(attempts.length, 3);
    const gaps = [attempts[1].start - attempts[0].end, attempts[2].start - attempts[1].end];
    assert.ok(gaps[0] >= 1990 && gaps[0] < 3000, `first wait ${gaps[0]} ms`);
    assert.ok(gaps[1] >= 3990 && gaps[1] < 5000, `second wait ${gaps[1]} ms`);
  });
});

test('a request that never answers: "no answer within 240 seconds", then split by health area', async () => {
  await withFakeBrowser({ fault: (url) =>
    isRma(url) && url.searchParams.get('orgUnit') === DUNOR ? { hang: true } : null }, async ({ fake, dir, browser }) => {
    // The 240 s limit of an attempt fires after 300 ms.
    const { page, log } = await run(browser, fake, DUNOR_ONLY.href, { limitMs: 300 });
    assert.deepEqual(await downloads(dir, 2), ['EPI_202601_Dunor_part1.csv', 'rates_202601_Dunor.csv']);
    const texts = (await lines(page)).map((l) => l.text);
    const i = texts.indexOf('  retry 1/3 (no answer within 240 seconds)');
    assert.ok(i > 0, log);
    assert.deepEqual(texts.slice(i, i + 4), ['  retry 1/3 (no answer within 240 seconds)',
      '  retry 2/3 (no answer within 240 seconds)', '  gave up: no answer within 240 seconds',
      `  splitting Dunor into ${Object.keys(DUNOR_ONLY.areas[DUNOR]).length} health areas`]);
    assert.ok(texts.includes('  recovered Dunor by health area'));
    assert.doesNotMatch(log, /did not come through/);
  });
});

test('logged out: the session check meets the login page, the could-not-reach line, nothing fetched', async () => {
  await withFakeBrowser({ loginFrom: 1 }, async ({ fake, dir, browser }) => {
    const { page } = await run(browser, fake, DUNOR_ONLY.href);
    const shown = await lines(page);
    assert.deepEqual(shown.map((l) => l.text).slice(1), ['checking DHIS2 session ...',
      '  retry 1/3 (got a login page, not data)', '  retry 2/3 (got a login page, not data)',
      '  gave up: got a login page, not data',
      'Could not reach DHIS2 at all. Reload the DHIS2 tab, log in, and run this again. Nothing was saved.']);
    assert.equal(shown[shown.length - 1].colour, 'rgb(255, 154, 154)');
    assert.deepEqual(apiPaths(fake), Array(3).fill('/api/me?fields=id,username'));
    assert.deepEqual(fs.readdirSync(dir), []);
  });
});

test('clicked on its page from disk: the red line naming the DHIS2 host, no request', async () => {
  const browser = await launch(scratch('dl-'));
  try {
    const page = await browser.newPage();
    await page.goto('file://' + DUNOR_ONLY.html);
    await page.click('a[href^="javascript:"]');
    const log = await until('the refusal', async () => {
      const text = await logText(page, LOG);
      return text.includes('This is not a DHIS2 page') ? text : null;
    }, 10000);
    const shown = await lines(page);
    assert.equal(shown.length, 2, log);
    assert.match(shown[0].text, /^page: /);
    assert.equal(shown[1].text, `This is not a DHIS2 page. Open ${HOST_NAME}, log in, and run this on THAT tab.`);
    assert.equal(shown[1].colour, 'rgb(255, 154, 154)');
  } finally {
    await browser.close();
  }
});

test('the session expired before the rates request, then a resume of two districts: every district\'s rates come back', async () => {
  // 1 the session, 2 to 43 the 21 districts' two groups, 44 the rates.
  await withFakeBrowser({ loginFrom: 44 }, async ({ fake, dir, browser }) => {
    const { log } = await run(browser, fake, REGION_JAN.href);
    assert.deepEqual(await downloads(dir, 5), [1, 2, 3, 4, 5].map((n) => `EPI_202601_REGION_part${n}.csv`));
    assert.match(log, /1 request\(s\) did not come through:\nreporting rates for every district\n/);
    assert.equal(fake.requests.filter((r) => r.path.startsWith('/api/analytics.csv')).length, 3);
  });
  await withFakeBrowser({}, async ({ fake, dir, browser }) => {
    const { log } = await run(browser, fake, RESUME_TWO.href);
    assert.deepEqual(Object.keys(RESUME_TWO.ou), DISTRICTS.slice(0, 2).map(([id]) => id));
    assert.deepEqual(await downloads(dir, 2), ['EPI_202601_REGION_resume_part1.csv', 'rates_202601_REGION_resume.csv']);
    assert.match(log, /\nreporting rates for 21 districts in one request\n/);
    const asked = fake.requests.map((r) => r.path).filter((p) => p.startsWith('/api/analytics.csv'));
    const rates = `/api/analytics.csv?dimension=dx:${RESUME_TWO.rates}&dimension=pe:202601` +
      `&dimension=ou:${DISTRICTS.map(([id]) => id).join(';')};LEVEL-5`;
    assert.deepEqual(asked, [rates]);
    const file = fs.readFileSync(path.join(dir, 'rates_202601_REGION_resume.csv'), 'utf8');
    assert.equal(file, ratesOf(await served(fake, rates), REGION_JAN.ou));
    // Facilities of every district, not of the two resumed only.
    const tree = JSON.parse(fs.readFileSync(path.join(BIN, 'metadata', 'orgunit_tree_LM.json'), 'utf8'));
    const districtOf = new Map(tree.filter((u) => u.level === 5).map((u) => [u.id, u.path.split('/')[2]]));
    const covered = new Set(dataLines(file).map((l) => districtOf.get(l.split(',')[2])).filter((d) => d));
    assert.equal(covered.size, 21);
  });
});
