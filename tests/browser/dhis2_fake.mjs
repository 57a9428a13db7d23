// A DHIS2 Web API fake on 127.0.0.1 (a free port): a DHIS2 page at
// /dhis-web-dashboard/ and under /dhis/..., /api/me, dataValueSets.csv,
// analytics.csv (with the CSV headers of the DHIS2 API), dataElements.json
// and organisationUnits.json, answered from the sample deployment
// (corvane-sample serve). It records every request, with
// its start and end and how many were in flight, and scripts faults.
import http from 'node:http';
import { spawn } from 'node:child_process';
import path from 'node:path';

export const VALUES_HEADER =
  'dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,storedby,lastupdated,comment,followup,deleted';
export const ANALYTICS_HEADER = 'Data,Period,Organisation unit,Value';

// Comments as DHIS2 exports them, quoted: over two lines (LF or CR LF)
// with commas, with doubled quotes, and with a second line shaped like a
// row of the same element.
const COMMENTS = [
  () => '"counted twice\nsee register, page 4"',
  () => '"he wrote ""R2"", then\r\nleft"',
  (element, period) => `"note\n${element},${period},x,1\n""end"""`,
];

// A reshape (see startFake) giving every fourth row of a data-value answer
// one of COMMENTS in its comment cell, the rows otherwise as they were.
export function withComments(text, url) {
  if (!url.pathname.endsWith('dataValueSets.csv')) return text;
  const lines = text.split('\n');
  const column = lines[0].replace(/\r$/, '').split(',').map((c) => c.replace(/"/g, '')).indexOf('comment');
  return lines.map((line, i) => {
    if (i === 0 || i % 4 !== 1 || !line.trim()) return line;
    const end = line.endsWith('\r') ? '\r' : '';
    const cells = (end ? line.slice(0, -1) : line).split(',');
    cells[column] = COMMENTS[(i >> 2) % COMMENTS.length](cells[0].replace(/"/g, ''), cells[1].replace(/"/g, ''));
    return cells.join(',') + end;
  }).join('\n');
}

const PAGE = '<!doctype html><html><head><title>DHIS2</title></head><body><h1>DHIS2 dashboard</h1></body></html>';
const LOGIN = '<!doctype html><html><body><form>Log in</form></body></html>';
// A login page as some DHIS2 servers send it: blank lines before the markup.
export const LOGIN_AFTER_BLANKS = '\r\n\n   \n\t' + LOGIN;

// One long-lived generator process answering one request a line, one at a
// time; busyMs is the time it spent answering (from a request, or the
// answer before it when that came later, to its answer).
class Sample {
  constructor(bin) {
    this.child = spawn(path.join(bin, 'corvane-sample'), ['serve'], { stdio: ['pipe', 'pipe', 'inherit'] });
    this.queue = [];
    this.buffer = Buffer.alloc(0);
    this.busyMs = 0;
    this.lastAnswer = 0;
    this.child.stdout.on('data', (chunk) => {
      this.buffer = Buffer.concat([this.buffer, chunk]);
      this.drain();
    });
  }
  drain() {
    while (this.queue.length) {
      const nl = this.buffer.indexOf(10);
      if (nl < 0) return;
      const size = Number(this.buffer.subarray(0, nl).toString());
      if (this.buffer.length < nl + 1 + size) return;
      const body = this.buffer.subarray(nl + 1, nl + 1 + size).toString('utf8');
      this.buffer = this.buffer.subarray(nl + 1 + size);
      const { resolve, sent } = this.queue.shift();
      const now = performance.now();
      this.busyMs += now - Math.max(sent, this.lastAnswer);
      this.lastAnswer = now;
      resolve(body);
    }
  }
  ask(request) {
    return new Promise((resolve) => {
      this.queue.push({ resolve, sent: performance.now() });
      this.child.stdin.write(JSON.stringify(request) + '\n');
    });
  }
  close() { this.child.stdin.end(); }
}

// options: bin (the build's bin folder), username, loginPage (the login
// page's text, LOGIN unless given), loginType (its content type, text/html
// unless given; null sends none), context (a context path such as "/dhis":
// the API then answers under it only, and a path outside it gets the
// proxy's 404 page), fault(url, number) giving
// { status } or { login: true } or { empty: true } or { hang: true } (no
// answer ever) or nothing, loginFrom
// (the 1-based API request number from which every answer is a login page),
// delayMs (added to every data answer), reshape(text, url) (rewrites every
// CSV answer, the same way for the same request), chunkBytes (CSV answers
// sent in pieces of that many bytes, a millisecond apart, cutting through
// characters).
export async function startFake(options) {
  const sample = new Sample(options.bin);
  const fake = { requests: [], apiCount: 0, inFlight: 0, maxInFlight: 0, options };
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const record = { path: req.url, start: Date.now(), end: 0 };
    fake.requests.push(record);
    // Faults count the API requests only (the page and its icon are not).
    const number = url.pathname.includes('/api/') ? ++fake.apiCount : 0;
    // In flight: API requests only (the page and its icon load beside them).
    const api = number > 0;
    if (api) fake.inFlight++;
    fake.maxInFlight = Math.max(fake.maxInFlight, fake.inFlight);
    const send = async (status, type, body) => {
      const csv = type === 'text/csv';
      if (csv && options.reshape) body = options.reshape(body, url);
      res.writeHead(status, type === null ? {} : { 'Content-Type': type });
      if (csv && options.chunkBytes) {
        const bytes = Buffer.from(body, 'utf8');
        for (let at = 0; at < bytes.length; at += options.chunkBytes) {
          res.write(bytes.subarray(at, at + options.chunkBytes));
          await new Promise((r) => setTimeout(r, 1));
        }
        res.end();
      } else {
        res.end(body);
      }
      record.end = Date.now();
      if (api) fake.inFlight--;
    };
    try {
      if (options.context && !url.pathname.startsWith(options.context + '/')) {
        return send(404, 'text/html', '<html><body><h1>404 Not Found</h1></body></html>');
      }
      const route = url.pathname.replace(/^\/dhis(?=\/)/, '');
      if (route === '/dhis-web-dashboard/' || route === '/dhis-web-dashboard/index.html') {
        return send(200, 'text/html', PAGE);
      }
      const fault = (options.fault && options.fault(url, number)) || {};
      if ((options.loginFrom && number && number >= options.loginFrom) || fault.login) {
        return send(200, options.loginType === undefined ? 'text/html' : options.loginType, options.loginPage ?? LOGIN);
      }
      if (fault.status) return send(fault.status, 'text/plain', 'fault');
      if (fault.hang) {
        // Never answered; the client's abort ends it.
        res.on('close', () => { if (api) fake.inFlight--; });
        return;
      }
      if (options.delayMs) await new Promise((r) => setTimeout(r, options.delayMs));
      if (route === '/api/me') {
        return send(200, 'application/json', JSON.stringify({ id: 'xE7jOejl9FI', username: options.username ?? 'district_officer' }));
      }
      if (route === '/api/dataValueSets.csv') {
        if (fault.empty) return send(200, 'text/csv', '');
        const body = await sample.ask({
          kind: 'values', datasets: url.searchParams.getAll('dataSet'),
          period: url.searchParams.get('period'), orgunit: url.searchParams.get('orgUnit'),
        });
        return send(200, 'text/csv', body);
      }
      if (route === '/api/analytics.csv') {
        const dims = {};
        for (const d of url.searchParams.getAll('dimension')) {
          const cut = d.indexOf(':');
          if (cut < 0) dims[d] = [];
          else dims[d.slice(0, cut)] = d.slice(cut + 1).split(';');
        }
        // Data elements (items without a point), by combination with
        // dimension=co: district totals; else reporting-rate items.
        const dx = dims.dx || [];
        const totals = 'co' in dims || dx.some((item) => !item.includes('.'));
        const body = await sample.ask({ kind: totals ? 'totals' : 'rates', dx, pe: dims.pe || [], ou: dims.ou || [], co: 'co' in dims });
        return send(200, 'text/csv', body);
      }
      if (route === '/api/dataElements.json') {
        const filter = url.searchParams.getAll('filter').find((f) => f.startsWith('id:in:[')) || 'id:in:[]';
        const ids = filter.slice('id:in:['.length, -1).split(',').filter((x) => x);
        return send(200, 'application/json', await sample.ask({ kind: 'elements', ids }));
      }
      if (route === '/api/organisationUnits.json') {
        const filters = url.searchParams.getAll('filter');
        if (!filters.includes('level:eq:5') || !filters.some((f) => f.startsWith('path:like:'))) {
          return send(200, 'application/json', '{"organisationUnits":[]}');
        }
        return send(200, 'application/json', await sample.ask({ kind: 'facilities' }));
      }
      return send(404, 'text/plain', 'not found');
    } catch (err) {
      return send(500, 'text/plain', String(err));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  fake.port = server.address().port;
  fake.origin = `http://127.0.0.1:${fake.port}`;
  // The generator's time answering so far, in milliseconds.
  fake.servingMs = () => sample.busyMs;
  fake.close = async () => {
    sample.close();
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  };
  return fake;
}
