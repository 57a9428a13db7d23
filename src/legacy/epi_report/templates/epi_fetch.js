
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

    // Three attempts; the time limit covers reading the answer, and an
    // expired login answers with its HTML login page.
    var get = async function (url) {
      var reason = "";
      for (let attempt = 1; attempt <= 3; attempt++) {
        const controller = new AbortController();
        let timedOut = false;
        const timer = setTimeout(function () { timedOut = true; controller.abort(); }, REQUEST_MS);
        try {
          const res = await fetch(base + url, { credentials: "same-origin", signal: controller.signal });
          const text = await res.text();
          if (!res.ok) throw new Error("HTTP " + res.status);
          if (/^\s*</.test(text)) throw new Error("got a login page, not data");
          return text;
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
    // element with `every`).
    var keep = function (text, every) {
      if (!text) return "";
      var lines = text.split("\n");
      var out = [lines[0]];
      for (let i = 1; i < lines.length; i++) {
        const line = lines[i];
        const comma = line.indexOf(",");
        if (comma < 1) continue;
        if (every || KEEP.has(line.slice(0, comma))) out.push(line);
      }
      return out.length > 1 ? out.join("\n") : "";
    };

    // One CSV of several: the first header only.
    var merge = function (parts) {
      var out = [];
      for (let i = 0; i < parts.length; i++) {
        let piece = (parts[i] || "").trim();
        if (!piece) continue;
        if (out.length) {
          const nl = piece.indexOf("\n");
          piece = nl < 0 ? "" : piece.slice(nl + 1).trim();
        }
        if (piece) out.push(piece);
      }
      return out.join("\n");
    };

    // Counted, not split: a batch's text runs to tens of megabytes.
    var rows = function (text) {
      var t = (text || "").trim();
      var n = 0;
      for (let at = t.indexOf("\n"); at >= 0; at = t.indexOf("\n", at + 1)) n++;
      return n;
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
        return keep(await get(routine(ouId)), every);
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
            texts.push(keep(await get(routine(areaIds[i])), every));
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
    // each month's rows as a blob of its own ("\n" and the rows). A month is
    // encoded as it arrives, while the other districts are being answered,
    // and leaves the tab's heap; the batch file only joins the blobs.
    var oneDistrict = async function (id) {
      var name = OU[id];
      var months = { header: null, blobs: [], rows: 0 };
      for (let m = 0; m < MONTHS.length; m++) {
        const month = MONTHS[m];
        const t0 = Date.now();
        const rma = await pull(RMA_Q, id, name, month);
        const gas = await pull(GAS_Q, id, name, month);
        const text = merge([rma, gas]);
        log("  " + name + " " + month + ": " + rows(text) + " rows in " + Math.round((Date.now() - t0) / 1000) + "s");
        if (text) {
          const nl = text.indexOf("\n");
          if (months.header === null) months.header = text.slice(0, nl);
          months.blobs.push(new Blob(["\n" + text.slice(nl + 1)]));
          months.rows += rows(text);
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
      var lines = answer.trim().split("\n");
      answer = "";
      for (let l = 1; l < lines.length; l++) {
        const line = lines[l].replace(/\r/g, "").replace(/"/g, "");
        if (!line) continue;
        const f = line.split(",");
        const unit = f[2] === undefined ? "" : f[2];
        rates.push([f[0], f[1], unit, owns(OU, unit) ? OU[unit] : unit, f[3]].join(","));
      }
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
      download(merge(population), "POPULATION_" + POP_YEAR + "_" + SCOPE + ".csv");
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
