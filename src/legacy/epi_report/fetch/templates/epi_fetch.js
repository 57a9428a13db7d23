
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
    // The units of the rates request, when not OU (null): a resumed run's
    // are the whole region's.
    var RATE_OU = __RATE_OU__;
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

    // The panel scrolls to its end at the next frame, once for the lines
    // added since: reading its height at every line would lay the page out
    // again each time, while five districts' answers are being read.
    var scrolling = false;
    var log = function (text, colour) {
      var line = document.createElement("div");
      line.textContent = text;
      if (colour) line.style.color = colour;
      list.appendChild(line);
      if (!scrolling) {
        scrolling = true;
        requestAnimationFrame(function () { scrolling = false; panel.scrollTop = panel.scrollHeight; });
      }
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
    // such as the login page an expired session gets. Its first bytes tell,
    // unless they are all blank or a character outside ASCII comes first.
    var htmlPage = async function (answer) {
      var head = new Uint8Array(await answer.slice(0, 512).arrayBuffer());
      var i = 0;
      while (i < head.length && (head[i] === 32 || (head[i] >= 9 && head[i] <= 13))) i++;
      if (i < head.length && head[i] < 128) return head[i] === 60;
      if (i === head.length && answer.size <= head.length) return false;
      return /^\s*</.test(await answer.text());
    };

    // Three attempts; the time limit covers reading the answer, and an
    // expired login answers with its HTML login page. The answer, whole and
    // checked, as a blob: it goes into the browser's blob store as it
    // arrives, without waking the tab's thread for every piece of a large
    // export, and the chain's next request can go out before it is read.
    var get = async function (url) {
      var reason = "";
      for (let attempt = 1; attempt <= 3; attempt++) {
        const controller = new AbortController();
        let timedOut = false;
        const timer = setTimeout(function () { timedOut = true; controller.abort(); }, REQUEST_MS);
        try {
          const res = await fetch(base + url, { credentials: "same-origin", signal: controller.signal });
          const answer = await res.blob();
          if (!res.ok) throw new Error("HTTP " + res.status);
          if (await htmlPage(answer)) throw new Error("got a login page, not data");
          return answer;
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

__CSV_RECORDS__

    // The header, then the records of the elements the report reads (of
    // every element with `every`), of an answer read as UTF-8 (a byte-order
    // mark dropped, a bad byte read as U+FFFD, as a browser reads a text
    // answer); null when no record is retained. Records, not lines: a
    // comment keeps its quoted line breaks, and a second line of it is never
    // taken for a row. A record's element is the text before its first comma
    // (not its first character), without double quotes. The kept text is
    // the header and the retained records joined by line feeds, and `merge`
    // trims each part it joins; as long as trimming would cut nothing from
    // the part (see `untrimmed`), the part is { head, runs, rows }: the
    // header record, the retained records in runs of neighbours (each run
    // the records with their line feeds between them) and their number,
    // which merge by joining. When the answer is ASCII (each character of
    // the text one byte of it, none read as U+FFFD), the pieces are the
    // answer's own bytes, which a blob takes without encoding them again.
    // Any other part is { text }, the kept text itself, which `merge` trims
    // and cuts as text.
    var utf8 = new TextDecoder();
    var keep = async function (answer, every) {
      var body = new Uint8Array(await answer.arrayBuffer());
      var text = utf8.decode(body);
      var nl = -1, headed = false;  // where the header record ends (-1: at no line feed)
      var runs = [], rows = 0;  // runs as [from, to] in the text
      var from = -1, to = -1, comma = -1;
      var id = "", kept = false;  // the last element met ("id,") and whether it is kept
      var split = records(function (piece, start, end) {
        // The reader hands the last record over as a copy of the text's end.
        var shift = piece === text ? 0 : text.length - piece.length;
        var at = start + shift, stop = end + shift;
        if (!headed) {
          headed = true;
          nl = stop < text.length ? stop : -1;
          return;
        }
        let take = false;
        if (id && text.startsWith(id, at)) {
          take = kept;
        } else {
          // The next comma, kept while records without one go by.
          if (comma < at) comma = text.indexOf(",", at);
          if (comma < 0) comma = text.length;
          if (comma > at && comma < stop) {
            id = text.slice(at, comma + 1);
            const element = id.slice(0, -1);
            kept = every || KEEP.has(element.indexOf('"') < 0 ? element : element.replace(/"/g, ""));
            take = kept;
          } else {
            id = "";
          }
        }
        if (take) {
          if (from < 0) from = at;
          to = stop;
          rows++;
        } else if (from >= 0) {
          runs.push([from, to]);
          from = -1;
        }
      }, function () {});
      split.take(text);
      split.end();
      if (from >= 0) runs.push([from, to]);
      if (nl < 0 || !rows) return null;
      var slice = function (run) { return text.slice(run[0], run[1]); };
      if (!untrimmed(text, nl, runs[0][0], runs[runs.length - 1][1])) {
        return { text: text.slice(0, nl) + "\n" + runs.map(slice).join("\n") };
      }
      var skip = body.length - text.length;
      var asSent = (skip === 0 || (skip === 3 && body[0] === 0xef && body[1] === 0xbb && body[2] === 0xbf)) &&
        text.indexOf("\uFFFD") < 0;
      var piece = asSent ? function (run) { return body.subarray(run[0] + skip, run[1] + skip); } : slice;
      return { head: piece([0, nl]), runs: runs.map(piece), rows: rows };
    };

    // Whether trimming a kept text (its header ending at `nl`, its retained
    // lines from `first` to `last`), or its retained lines once the header
    // is cut off, leaves it whole: the header starts with a character that
    // is not white space, and the retained lines neither start nor end with
    // white space (a carriage return of a CR LF answer, a trailing blank).
    var blank = /\s/;
    var untrimmed = function (text, nl, first, last) {
      return nl > 0 && !blank.test(text[0]) && !blank.test(text[first]) && !blank.test(text[last - 1]);
    };

    // The kept text of a part.
    var textOf = function (p) {
      if (p.text !== undefined) return p.text;
      var asText = function (piece) { return typeof piece === "string" ? piece : utf8.decode(piece); };
      return asText(p.head) + "\n" + p.runs.map(asText).join("\n");
    };

    // One CSV of several: the first part whole after trimming it, the
    // later ones trimmed, without their first line (the header), and
    // trimmed again; empty parts dropped.
    var merge = function (pieces) {
      var parts = pieces.filter(function (p) { return p; });
      if (!parts.length) return null;
      if (parts.every(function (p) { return p.runs; })) {
        var out = { head: parts[0].head, runs: [], rows: 0 };
        for (let i = 0; i < parts.length; i++) {
          out.runs = out.runs.concat(parts[i].runs);
          out.rows += parts[i].rows;
        }
        return out;
      }
      var texts = [];
      for (let i = 0; i < parts.length; i++) {
        let piece = textOf(parts[i]).trim();
        if (texts.length) {
          const nl = piece.indexOf("\n");
          piece = nl < 0 ? "" : piece.slice(nl + 1).trim();
        }
        if (piece) texts.push(piece);
      }
      return texts.length ? { text: texts.join("\n") } : null;
    };

    // The data records of a merged part (a comment's line breaks are no
    // rows). A text's are counted once, by the record reader, not split: a
    // batch's text runs to tens of megabytes, and trimming may have made
    // its first record the header.
    var rowsOf = function (p) {
      if (p.rows === undefined) {
        var n = -1;
        var count = records(function () { n++; }, function () {});
        count.take(p.text);
        count.end();
        p.rows = Math.max(0, n);
      }
      return p.rows;
    };

    // The parts of a blob holding a piece's rows, each after a line feed.
    var lined = function (runs) {
      var parts = [];
      for (let i = 0; i < runs.length; i++) parts.push("\n", runs[i]);
      return parts;
    };

    // The rates file of the analytics answer, null when it has no data line:
    // for each data line, with carriage returns and double quotes removed,
    // the data item, the period, the org unit, the unit's name when it is
    // one of the fetched units (else the unit again) and the value.
    var RATES_HEADER = "dx,period,orgunit,district,value";
    var rateOu = null;  // the units asked for, set before the request
    var rateLine = function (line) {
      var f = line.split(",");
      var unit = f[2] === undefined ? "" : f[2];
      return [f[0], f[1], unit, owns(rateOu, unit) ? rateOu[unit] : unit, f[3]].join(",");
    };
    var ratesFile = async function (answer) {
      var body = new Uint8Array(await answer.arrayBuffer());
      var text = utf8.decode(body);
      var from = text.length - text.trimStart().length, to = text.trimEnd().length;
      // ASCII (one byte a character, none read as U+FFFD) and nothing to
      // remove, as DHIS2 answers: the file is copied out of the answer's
      // bytes, each line's pieces in place (a region's semester is over a
      // hundred thousand lines, which strings would make and encode again).
      if (body.length !== text.length || /[\r"\uFFFD]/.test(text)) {
        var lines = text.trim().split("\n"), out = [];
        for (let l = 1; l < lines.length; l++) {
          const line = lines[l].replace(/\r/g, "").replace(/"/g, "");
          if (line) out.push(rateLine(line));
        }
        return out.length ? new Blob([RATES_HEADER + "\n" + out.join("\n")], { type: "text/csv" }) : null;
      }
      var encoder = new TextEncoder();
      var file = new Uint8Array(RATES_HEADER.length + 2 * Math.max(0, to - from));
      var size = encoder.encodeInto(RATES_HEADER, file).written, count = 0;
      var room = function (n) {
        if (size + n <= file.length) return;
        var bigger = new Uint8Array(2 * (size + n));
        bigger.set(file.subarray(0, size));
        file = bigger;
      };
      var nl = text.indexOf("\n", from);
      // One pass over each line's bytes for its line feed and its commas
      // (the second to the fourth: the unit lies between the second and
      // third, the value ends at the fourth).
      for (let at = nl < 0 ? to : nl + 1; at < to; ) {
        let end = at, commas = 0, c2 = -1, c3 = -1, c4 = -1;
        for (; end < to; end++) {
          const b = body[end];
          if (b === 10) break;
          if (b === 44 && ++commas >= 2) {
            if (commas === 2) c2 = end;
            else if (commas === 3) c3 = end;
            else if (commas === 4) c4 = end;
          }
        }
        if (end > at) {
          count++;
          room(1 + 2 * (end - at));
          file[size++] = 10;
          // A short line, or a fetched unit's line (its name in the
          // district column), is made as text.
          if (c3 < 0 || owns(rateOu, text.slice(c2 + 1, c3))) {
            const line = encoder.encode(rateLine(text.slice(at, end)));
            room(line.length);
            file.set(line, size);
            size += line.length;
          } else {
            const stop = c4 < 0 ? end : c4;
            for (let k = at; k < c3; k++) file[size++] = body[k];    // item, period, unit
            for (let k = c2; k < stop; k++) file[size++] = body[k];  // the unit again, the value
          }
        }
        at = end + 1;
      }
      return count ? new Blob([file.subarray(0, size)], { type: "text/csv" }) : null;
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
    // asked again health area by health area. Resolves once the requests
    // are over, with `rows`: the promise of the retained rows, read while
    // the chain's next request is out.
    var pull = async function (query, ouId, label, period, every) {
      var routine = function (unit) {
        return "/api/dataValueSets.csv?" + query + "&period=" + period + "&orgUnit=" + unit + "&children=true";
      };
      try {
        return { rows: keep(await get(routine(ouId)), every) };
      } catch (err) {
        var areas = owns(AREAS, ouId) ? AREAS[ouId] : {};
        var areaIds = Object.keys(areas);
        if (!areaIds.length) {
          missing.push(label + " " + period);
          return { rows: Promise.resolve(null) };
        }
        log("  splitting " + label + " into " + areaIds.length + " health areas", AMBER);
        var pieces = [];
        var failed = 0;
        for (let i = 0; i < areaIds.length; i++) {
          try {
            pieces.push(keep(await get(routine(areaIds[i])), every));
          } catch (e) {
            failed++;
            missing.push(label + " / " + areas[areaIds[i]] + " " + period);
          }
          await sleep(PAUSE_MS);
        }
        if (failed) log("  " + failed + " health area(s) still missing in " + label, RED);
        else log("  recovered " + label + " by health area", GREEN);
        return { rows: Promise.all(pieces).then(merge) };
      }
    };

    // A district's months: the header of its first month with rows, and
    // each month's rows as a blob of its own (each row after a line feed).
    // A month goes into its blob as it arrives, while the other districts
    // are being answered, and leaves the tab; the batch file only joins the
    // blobs. Making the blob waits until the next month's first request is
    // out.
    var oneDistrict = async function (id) {
      var name = OU[id];
      var months = { header: null, blobs: [], rows: 0 };
      var retain = function (piece) {
        if (!piece) return;
        // The header: what stands before the month's first line feed; the
        // rows: a line feed and what follows it. A blob of its own: the
        // answer it came from is let go.
        var head = piece.head, rest;
        if (piece.runs) {
          rest = lined(piece.runs);
        } else {
          const nl = piece.text.indexOf("\n");
          head = piece.text.slice(0, nl);
          rest = ["\n" + piece.text.slice(nl + 1)];
        }
        if (months.header === null) months.header = new Blob([head]);
        months.blobs.push(new Blob(rest));
        months.rows += rowsOf(piece);
      };
      var held = null;
      for (let m = 0; m < MONTHS.length; m++) {
        const month = MONTHS[m];
        const t0 = Date.now();
        const first = pull(RMA_Q, id, name, month);
        retain(held);
        const rma = await first;
        const gas = await pull(GAS_Q, id, name, month);
        const seconds = Math.round((Date.now() - t0) / 1000);
        held = merge([await rma.rows, await gas.rows]);
        log("  " + name + " " + month + ": " + (held ? rowsOf(held) : 0) + " rows in " + seconds + "s");
      }
      retain(held);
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
      me = await (await get("/api/me?fields=id,username")).text();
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

    // A resumed run asks again for every district's rates: the run it
    // resumes lost its one rates request, for all of them, with the session.
    rateOu = RATE_OU || OU;
    var rateIds = Object.keys(rateOu);
    log("reporting rates for " + rateIds.length + " districts in one request");
    var rates = null;
    try {
      rates = await ratesFile(await get("/api/analytics.csv?dimension=dx:" + RATE_DX + "&dimension=pe:" + MONTHS.join(";") +
        "&dimension=ou:" + rateIds.join(";") + ";LEVEL-5"));
    } catch (err) {
      missing.push("reporting rates for every district");
    }
    if (rates) {
      download(rates, "rates_" + PERIOD + "_" + SCOPE + ".csv");
      log("reporting rates saved", GREEN);
    }
    rates = null;

    if (WANT_POPULATION) {
      var population = [];
      for (let p = 0; p < ids.length; p++) {
        log("CIS population " + (p + 1) + "/" + ids.length + " " + OU[ids[p]]);
        // Every row: the report reads none of the population elements by
        // name, so the keep list would leave the file empty.
        population.push((await pull(POP_Q, ids[p], OU[ids[p]], POP_YEAR, true)).rows);
        await sleep(PAUSE_MS);
      }
      var all = merge(await Promise.all(population));
      var file = !all ? "" : all.runs ? new Blob([all.head].concat(lined(all.runs)), { type: "text/csv" }) : all.text;
      download(file, "POPULATION_" + POP_YEAR + "_" + SCOPE + ".csv");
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
