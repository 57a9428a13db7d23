
// LM EPI fetch. Runs inside a logged-in DHIS2 tab, pasted into the console or
// clicked as a bookmark: it asks the DHIS2 Web API with the tab's own session
// and hands the answers to the browser as CSV downloads. It never sees a
// password. Every text it shows goes onto the page as text, never as markup.
(async function () {
  var fail = function (where, err) {
    var text = "LM EPI fetch failed in " + where + ": " + ((err && err.message) || err);
    try { console.error(text); } catch (e) {}
    try { alert(text); } catch (e) {}
  };

  try {
    // The run; a chooser may set these again before the run reads them.
    var SCOPE = __SCOPE__;
    var PERIOD = __PERIOD__;
    var MONTHS = __MONTHS__;
    var POP_YEAR = __POP_YEAR__;
    var OU = __OU__;
    var AREAS = __AREAS__;
    var WANT_POPULATION = __WANT_POPULATION__;
    // Fixed for every run.
    const RMA_Q = __RMA_Q__;
    const GAS_Q = __GAS_Q__;
    const POP_Q = __POP_Q__;
    const RATE_DX = __RATE_DX__;
    const KEEP = new Set(__KEEP__);
    const HOST = __HOST__;

    const REQUEST_MS = 240000;
    const PAUSE_MS = 400;
    const BATCH_DISTRICTS = 5;
    const RED = "#ff9a9a", AMBER = "#ffd479", GREEN = "#a9e5a9";

    var ids = [];
    var saved = 0;
    var missing = [];
    var gathered = [];
    var batchFrom = "";
    var part = 0;
    var started = 0;

    // Answers are read as UTF-8, as a browser reads a text answer (a
    // byte-order mark dropped, a bad byte read as U+FFFD).
    var utf8 = new TextDecoder();
    var sleep = function (ms) { return new Promise(function (done) { setTimeout(done, ms); }); };
    var owns = function (map, key) { return Object.prototype.hasOwnProperty.call(map, key); };

    // The context path: what stands before the first "/dhis-web-" or "/api/"
    // of the page's path ("/dhis" for /dhis/dhis-web-dashboard/).
    var cut = location.pathname.search(/\/(dhis-web-|api\/)/);
    var base = cut < 0 ? "" : location.pathname.slice(0, cut);

    var panel = document.createElement("div");
    panel.style.cssText = "position:fixed;right:16px;bottom:16px;width:400px;max-height:64vh;overflow-y:auto;" +
      "z-index:2147483647;background:#0f2537;color:#e8f1f8;font:13px/1.5 'Segoe UI',sans-serif;" +
      "padding:14px 16px;border-radius:10px;box-shadow:0 6px 28px rgba(0,0,0,.45)";
    var title = document.createElement("b");
    title.textContent = "LM EPI fetch";
    panel.appendChild(title);
    var list = document.createElement("div");
    list.id = "lmepi-log";
    panel.appendChild(list);
    document.body.appendChild(panel);

    var log = function (text, colour) {
      var line = document.createElement("div");
      line.textContent = text;
      if (colour) line.style.color = colour;
      list.appendChild(line);
      panel.scrollTop = panel.scrollHeight;
      try { console.log("[LM EPI] " + text); } catch (e) {}
    };

__CHOOSE__

    ids = Object.keys(OU);
    if (!ids.length) {
      log("No org units were selected, so there is nothing to fetch.", "#ff8a80");
      return;
    }
    log("page: " + location.origin + base);
    if (location.protocol !== "http:" && location.protocol !== "https:") {
      log("This is not a DHIS2 page. Open " + HOST + ", log in, and run this on THAT tab.", RED);
      return;
    }

    // Whether an answer's first non-blank character is "<": an HTML page,
    // such as the login page an expired session gets.
    var htmlPage = function (body) {
      var i = 0;
      while (i < body.length && (body[i] === 32 || (body[i] >= 9 && body[i] <= 13))) i++;
      if (i === body.length || body[i] < 128) return body[i] === 60;
      return /^\s*</.test(utf8.decode(body));  // a blank outside ASCII first
    };

    // Three attempts; the time limit covers reading the answer, and an
    // expired login answers with its HTML login page. The answer goes whole
    // into the browser's blob store and then into the tab in one piece: read
    // chunk by chunk, a large export keeps the tab's thread busy for as long
    // as it arrives. The text, or with `bytes` the bytes as received.
    var get = async function (url, bytes) {
      var reason = "";
      for (let attempt = 1; attempt <= 3; attempt++) {
        const controller = new AbortController();
        let timedOut = false;
        const timer = setTimeout(function () { timedOut = true; controller.abort(); }, REQUEST_MS);
        try {
          const res = await fetch(base + url, { credentials: "same-origin", signal: controller.signal });
          const body = new Uint8Array(await (await res.blob()).arrayBuffer());
          if (!res.ok) throw new Error("HTTP " + res.status);
          if (htmlPage(body)) throw new Error("got a login page, not data");
          return bytes ? body : utf8.decode(body);
        } catch (err) {
          reason = timedOut ? "no answer within " + (REQUEST_MS / 1000) + " seconds" : ((err && err.message) || String(err));
        } finally {
          clearTimeout(timer);
        }
        if (attempt === 3) {
          log("  gave up: " + reason, RED);
          throw new Error(reason);
        }
        log("  retry " + attempt + "/3 (" + reason + ")", AMBER);
        await sleep(2000 * attempt);
      }
    };

    // The header, then the rows of the elements the report reads (of every
    // element with `every`), of an answer's bytes: { head, runs, rows }, the
    // header line as sent, the retained lines in runs of neighbours (each
    // run the lines with their line feeds between them, as received) and
    // their number; null when no row is retained. Nothing is decoded but the
    // element ids, once for each run of rows of one element: the lines stay
    // the bytes the server sent, and the batch file is made of them.
    var sameId = function (body, from, to, id) {
      if (!id || to - from !== id.length) return false;
      for (let i = 0; i < id.length; i++) if (body[from + i] !== id[i]) return false;
      return true;
    };
    var keep = function (body, every) {
      var at = body.length >= 3 && body[0] === 0xef && body[1] === 0xbb && body[2] === 0xbf ? 3 : 0;
      var nl = body.indexOf(10, at);
      if (nl < 0) return null;
      var piece = { head: body.subarray(at, nl), runs: [], rows: 0 };
      var from = -1, to = -1, comma = -1, id = null, kept = false;
      for (at = nl + 1; at < body.length; ) {
        let end = body.indexOf(10, at);
        if (end < 0) end = body.length;
        if (comma < at) comma = body.indexOf(44, at);
        if (comma < 0) comma = body.length;
        let take = false;
        if (comma > at && comma < end) {
          if (!sameId(body, at, comma, id)) {
            id = body.subarray(at, comma);
            kept = every || KEEP.has(utf8.decode(id));
          }
          take = kept;
        }
        if (take) {
          if (from < 0) from = at;
          to = end;
          piece.rows++;
        } else if (from >= 0) {
          piece.runs.push(body.subarray(from, to));
          from = -1;
        }
        at = end + 1;
      }
      if (from >= 0) piece.runs.push(body.subarray(from, to));
      return piece.rows ? piece : null;
    };

    // One CSV of several: the first header only.
    var merge = function (pieces) {
      var out = null;
      for (let i = 0; i < pieces.length; i++) {
        const p = pieces[i];
        if (!p) continue;
        if (!out) out = { head: p.head, runs: [], rows: 0 };
        out.runs = out.runs.concat(p.runs);
        out.rows += p.rows;
      }
      return out;
    };

    // The parts of a blob holding a piece's rows, each after a line feed.
    var lined = function (runs) {
      var parts = [];
      for (let i = 0; i < runs.length; i++) parts.push("\n", runs[i]);
      return parts;
    };

    // The link stays attached and the address alive for 30 s: a detached
    // link, or an address revoked at once, loses the download in some
    // browsers.
    // A text, or a blob already made (a batch file).
    var download = function (text, name) {
      var blob = text instanceof Blob ? text : null;
      if (!blob && (!text || !text.trim())) return false;
      var url = URL.createObjectURL(blob || new Blob([text], { type: "text/csv" }));
      var a = document.createElement("a");
      a.href = url;
      a.download = name;
      a.style.display = "none";
      document.body.appendChild(a);
      a.click();
      setTimeout(function () { URL.revokeObjectURL(url); a.remove(); }, 30000);
      saved++;
      return true;
    };

    // One org unit, one dataset group, one period; a district that fails is
    // asked again health area by health area.
    var pull = async function (query, ouId, label, period, every) {
      var routine = function (unit) {
        return "/api/dataValueSets.csv?" + query + "&period=" + period + "&orgUnit=" + unit + "&children=true";
      };
      try {
        return keep(await get(routine(ouId), true), every);
      } catch (err) {
        var areas = owns(AREAS, ouId) ? AREAS[ouId] : {};
        var areaIds = Object.keys(areas);
        if (!areaIds.length) {
          missing.push(label + " " + period);
          return "";
        }
        log("  splitting " + label + " into " + areaIds.length + " health areas", AMBER);
        var texts = [];
        var failed = 0;
        for (let i = 0; i < areaIds.length; i++) {
          try {
            texts.push(keep(await get(routine(areaIds[i]), true), every));
          } catch (e) {
            failed++;
            missing.push(label + " / " + areas[areaIds[i]] + " " + period);
          }
          await sleep(PAUSE_MS);
        }
        if (failed) log("  " + failed + " health area(s) still missing in " + label, RED);
        else log("  recovered " + label + " by health area", GREEN);
        return merge(texts);
      }
    };

    // A district's months: the header of its first month with rows, and
    // each month's rows as a blob of its own (each row after a line feed).
    // A month goes into its blob as it arrives, while the other districts
    // are being answered, and leaves the tab; the batch file only joins the
    // blobs.
    var oneDistrict = async function (id) {
      var name = OU[id];
      var months = { header: null, blobs: [], rows: 0 };
      for (let m = 0; m < MONTHS.length; m++) {
        const month = MONTHS[m];
        const t0 = Date.now();
        const rma = await pull(RMA_Q, id, name, month);
        const gas = await pull(GAS_Q, id, name, month);
        const piece = merge([rma, gas]);
        log("  " + name + " " + month + ": " + (piece ? piece.rows : 0) + " rows in " + Math.round((Date.now() - t0) / 1000) + "s");
        if (piece) {
          // A copy: the answer it came from is let go.
          if (months.header === null) months.header = piece.head.slice();
          months.blobs.push(new Blob(lined(piece.runs)));
          months.rows += piece.rows;
        }
      }
      return months.header === null ? null : months;
    };

    var flushBatch = function () {
      if (!gathered.length) return;
      part++;
      var parts = [gathered[0].header], count = 0;
      for (let i = 0; i < gathered.length; i++) {
        parts = parts.concat(gathered[i].blobs);
        count += gathered[i].rows;
      }
      gathered = [];
      var name = "EPI_" + PERIOD + "_" + SCOPE + "_part" + part + ".csv";
      if (download(new Blob(parts, { type: "text/csv" }), name)) log("SAVED " + name + " (" + batchFrom + ", " + count + " rows)", GREEN);
      else log("nothing to save for " + name, AMBER);
    };

    log("checking DHIS2 session ...");
    var me;
    try {
      me = await get("/api/me?fields=id,username");
    } catch (err) {
      log("Could not reach DHIS2 at all. Reload the DHIS2 tab, log in, and run this again. Nothing was saved.", RED);
      return;
    }
    try {
      var user = JSON.parse(me);
      log("signed in as " + ((user && user.username) || "unknown"), GREEN);
    } catch (e) {
      log("the session check did not return a user; carrying on", AMBER);
    }
    started = Date.now();

    // Five districts at a time, one file each: Chrome stops granting
    // downloads after about ten and says nothing.
    for (let b = 0; b < ids.length; b += BATCH_DISTRICTS) {
      const slice = ids.slice(b, b + BATCH_DISTRICTS);
      const names = slice.map(function (id) { return OU[id]; });
      log("fetching " + slice.length + " districts together: " + names.join(", "));
      const texts = await Promise.all(slice.map(oneDistrict));
      gathered = texts.filter(function (t) { return t; });
      batchFrom = names[0] + (names.length > 1 ? " to " + names[names.length - 1] : "");
      flushBatch();
      await sleep(PAUSE_MS);
    }

    log("reporting rates for " + ids.length + " districts in one request");
    var rates = [];
    try {
      var answer = await get("/api/analytics.csv?dimension=dx:" + RATE_DX + "&dimension=pe:" + MONTHS.join(";") +
        "&dimension=ou:" + ids.join(";") + ";LEVEL-5");
      var text = answer.trim();
      answer = "";
      // Line by line without splitting the whole answer (a region's
      // semester is over a hundred thousand lines); an answer that holds no
      // carriage return or double quote has none to remove.
      var plain = text.indexOf("\r") < 0 && text.indexOf('"') < 0;
      var at = text.indexOf("\n");
      while (at >= 0) {
        const end = text.indexOf("\n", at + 1);
        let line = text.slice(at + 1, end < 0 ? text.length : end);
        at = end;
        if (!plain) line = line.replace(/\r/g, "").replace(/"/g, "");
        if (!line) continue;
        const c1 = line.indexOf(","), c2 = c1 < 0 ? -1 : line.indexOf(",", c1 + 1), c3 = c2 < 0 ? -1 : line.indexOf(",", c2 + 1);
        if (c3 < 0) {
          const f = line.split(",");
          const unit = f[2] === undefined ? "" : f[2];
          rates.push([f[0], f[1], unit, owns(OU, unit) ? OU[unit] : unit, f[3]].join(","));
          continue;
        }
        const c4 = line.indexOf(",", c3 + 1);
        const unit = line.slice(c2 + 1, c3);
        rates.push(line.slice(0, c3 + 1) + (owns(OU, unit) ? OU[unit] : unit) + "," + line.slice(c3 + 1, c4 < 0 ? line.length : c4));
      }
      text = "";
    } catch (err) {
      missing.push("reporting rates for every district");
    }
    if (rates.length) {
      download(["dx,period,orgunit,district,value"].concat(rates).join("\n"), "rates_" + PERIOD + "_" + SCOPE + ".csv");
      log("reporting rates saved", GREEN);
    }
    rates = [];

    if (WANT_POPULATION) {
      var population = [];
      for (let p = 0; p < ids.length; p++) {
        log("CIS population " + (p + 1) + "/" + ids.length + " " + OU[ids[p]]);
        // Every row: the report reads none of the population elements by
        // name, so the keep list would leave the file empty.
        population.push(await pull(POP_Q, ids[p], OU[ids[p]], POP_YEAR, true));
        await sleep(PAUSE_MS);
      }
      var all = merge(population);
      download(all ? new Blob([all.head].concat(lined(all.runs)), { type: "text/csv" }) : "", "POPULATION_" + POP_YEAR + "_" + SCOPE + ".csv");
    }

    var minutes = ((Date.now() - started) / 60000).toFixed(1);
    log("");
    if (!saved) {
      log("Nothing was saved. No data came back at all. Check that you are logged in and that the period has been entered in DHIS2.", RED);
      return;
    }
    log("SAVED " + saved + " file(s) in " + minutes + " minutes.", GREEN);
    log("They are in your Downloads folder. Import ALL of them together.", GREEN);
    if (missing.length) {
      log(missing.length + " request(s) did not come through:", AMBER);
      log(missing.join("; "), AMBER);
      log("The files that did save are still good. Re-run for the ones named above.", AMBER);
    }
    log("If fewer files arrived than expected, check the blocked-download icon in the address bar and allow multiple downloads for this site.", AMBER);
  } catch (err) {
    fail("the run", err);
  }
})();
