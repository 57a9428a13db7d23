
// CORVANE one-run DHIS2 fetch. Runs as a bookmark inside a logged-in DHIS2
// tab: it calls the DHIS2 Web API with the tab's own session and saves the
// answers as downloads. Nothing here ever sees a password.
(async function () {
  var SCOPE = __SCOPE__;
  var PERIOD = __PERIOD__;
  var MONTHS = __MONTHS__;
  var WEEKS = __WEEKS__;
  var POP_YEAR = __POP_YEAR__;
  var OU = __OU__;
  var AREAS = __AREAS__;
  var WANT_POPULATION = __WANT_POPULATION__;
  var MAPE_Q = __MAPE_Q__;
  var WANT_WEEKLY = __WANT_WEEKLY__;
  var KEEP = __KEEP__;
  var RMA_Q = __RMA_Q__;
  var GAS_Q = __GAS_Q__;
  var POP_Q = __POP_Q__;
  var WANT_GAS = __WANT_GAS__;
  var RATE_DX_MONTHLY = __RATE_DX_MONTHLY__;
  var RATE_DX_WEEKLY = __RATE_DX_WEEKLY__;
  var HOST = __HOST__;

  var REQUEST_MS = 240000;
  var PAUSE_MS = 400;
  var BATCH_DISTRICTS = 5;
  var RED = "#ff9a9a", AMBER = "#ffd479", GREEN = "#a9e5a9";

  var KEEP_SET = {};
  KEEP.forEach(function (id) { KEEP_SET[id] = true; });
  var missing = [];
  var saved = 0;
  var part = 0;

  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }

  function fail(err) {
    var text = "CORVANE fetch failed in " + "the run" + ": " + ((err && err.message) || err);
    try { console.error(text); } catch (e) {}
    try { alert(text); } catch (e) {}
  }

  try {
    // Context path: what comes before the first segment that begins with
    // "dhis-web-" or is "api".
    var segments = location.pathname.split("/");
    var baseParts = [];
    for (var s = 0; s < segments.length; s++) {
      if (segments[s].indexOf("dhis-web-") === 0 || segments[s] === "api") break;
      baseParts.push(segments[s]);
    }
    var base = baseParts.join("/").replace(/\/+$/, "");
    if (s === segments.length) base = "";

    var panel = document.createElement("div");
    panel.style.cssText = "position:fixed;right:16px;bottom:16px;z-index:2147483647;width:400px;" +
      "max-height:64vh;overflow-y:auto;background:#0f2537;color:#e8f1f8;" +
      "font:13px 'Segoe UI',sans-serif;line-height:1.5;padding:14px 16px;border-radius:10px;" +
      "box-shadow:0 8px 30px rgba(0,0,0,.45)";
    var title = document.createElement("b");
    title.textContent = "CORVANE fetch";
    panel.appendChild(title);
    var logBox = document.createElement("div");
    logBox.id = "corvane-log";
    panel.appendChild(logBox);
    document.body.appendChild(panel);

    var log = function (text, colour) {
      var line = document.createElement("div");
      line.textContent = text;
      if (colour) line.style.color = colour;
      logBox.appendChild(line);
      panel.scrollTop = panel.scrollHeight;
      try { console.log("[CORVANE] " + text); } catch (e) {}
    };

__CHOOSE__

    var ids = Object.keys(OU);
    if (!ids.length) {
      log("No district was selected, so there is nothing to fetch.", "#ff8a80");
      return;
    }
    log("page: " + location.origin + base);
    if (location.protocol !== "http:" && location.protocol !== "https:") {
      log("This is not a DHIS2 page. Open " + HOST + ", log in, and run this on THAT tab.", RED);
      return;
    }

    var get = async function (path) {
      var reason = "";
      for (var attempt = 1; attempt <= 3; attempt++) {
        var controller = new AbortController();
        var timedOut = false;
        var timer = setTimeout(function () { timedOut = true; controller.abort(); }, REQUEST_MS);
        try {
          var res = await fetch(base + path, { credentials: "same-origin", signal: controller.signal });
          var text = await res.text();
          if (!res.ok) throw new Error("HTTP " + res.status);
          if (/^\s*</.test(text)) throw new Error("got a login page, not data");
          clearTimeout(timer);
          return text;
        } catch (err) {
          clearTimeout(timer);
          reason = timedOut ? "no answer within " + (REQUEST_MS / 1000) + " seconds" : ((err && err.message) || String(err));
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

    // The keep-list filter: the first record (the header), then every later
    // non-empty record whose first field, before a comma that is not its
    // first character and without double quotes, is a kept element id; each
    // kept record whole, a comment's line breaks with it.
    var keep = function (text) {
      if (!text) return "";
      var out = [];
      var split = records(function (t, start, end) {
        if (!out.length) {
          out.push(t.slice(start, end));
          return;
        }
        var comma = t.indexOf(",", start);
        if (comma <= start || comma >= end) return;
        if (KEEP_SET[t.slice(start, comma).replace(/"/g, "")]) out.push(t.slice(start, end));
      }, function () {});
      split.take(text);
      split.end();
      return out.length > 1 ? out.join("\n") : "";
    };

    var merge = function (pieces) {
      var out = [];
      for (var i = 0; i < pieces.length; i++) {
        var piece = (pieces[i] || "").trim();
        if (!piece) continue;
        if (out.length) {
          var cut = piece.indexOf("\n");
          piece = cut < 0 ? "" : piece.slice(cut + 1);
        }
        if (piece) out.push(piece);
      }
      return out.join("\n");
    };

    var rows = function (text) {
      var t = (text || "").trim();
      if (!t) return 0;
      return Math.max(0, t.split("\n").length - 1);
    };

    var download = function (text, name) {
      if (!text || !text.trim()) return false;
      var url = URL.createObjectURL(new Blob([text], { type: "text/csv" }));
      var a = document.createElement("a");
      a.href = url;
      a.download = name;
      a.style.display = "none";
      document.body.appendChild(a);
      a.click();
      saved++;
      setTimeout(function () { URL.revokeObjectURL(url); a.remove(); }, 30000);
      return true;
    };

    var pull = async function (query, unit, label, period) {
      var ask = function (ou) {
        return get("/api/dataValueSets.csv?" + query + "&period=" + period + "&orgUnit=" + ou + "&children=true");
      };
      try {
        return keep(await ask(unit));
      } catch (err) {
        var areas = AREAS[unit] || {};
        var areaIds = Object.keys(areas);
        if (!areaIds.length) {
          missing.push(label + " " + period);
          return "";
        }
        log("  splitting " + label + " into " + areaIds.length + " health areas", AMBER);
        var parts = [], lost = 0;
        for (var i = 0; i < areaIds.length; i++) {
          try {
            parts.push(keep(await ask(areaIds[i])));
          } catch (e) {
            lost++;
            missing.push(label + " / " + areas[areaIds[i]] + " " + period);
          }
          await sleep(PAUSE_MS);
        }
        if (lost) log("  " + lost + " health area(s) still missing in " + label, RED);
        else log("  recovered " + label + " by health area", GREEN);
        return merge(parts);
      }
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
    var started = Date.now();

    var distinctWeeks = [];
    WEEKS.forEach(function (w) { if (distinctWeeks.indexOf(w) < 0) distinctWeeks.push(w); });

    var oneDistrict = async function (unit) {
      var name = OU[unit];
      var pieces = [];
      for (var m = 0; m < MONTHS.length; m++) {
        var t0 = Date.now();
        var month = MONTHS[m];
        var text = await pull(RMA_Q, unit, name, month);
        if (WANT_GAS) text = merge([text, await pull(GAS_Q, unit, name, month)]);
        log("  " + name + " " + month + ": " + rows(text) + " rows in " + Math.round((Date.now() - t0) / 1000) + "s");
        if (text) pieces.push(text);
      }
      if (WANT_WEEKLY) {
        var t1 = Date.now(), weekly = 0;
        for (var w = 0; w < distinctWeeks.length; w++) {
          var wt = await pull(MAPE_Q, unit, name, distinctWeeks[w]);
          if (wt) { pieces.push(wt); weekly += rows(wt); }
          await sleep(PAUSE_MS);
        }
        log("  " + name + " weekly MAPE: " + weekly + " rows in " + Math.round((Date.now() - t1) / 1000) + "s");
      }
      return merge(pieces);
    };

    var writeBatch = function (batch) {
      if (!batch.texts.length) return;
      part++;
      var text = merge(batch.texts);
      batch.texts = [];
      var name = "CORVANE_" + PERIOD + "_" + SCOPE + "_part" + part + ".csv";
      if (download(text, name)) log("SAVED " + name + " (" + batch.description + ", " + rows(text) + " rows)", GREEN);
      else log("nothing to save for " + name, AMBER);
    };

    for (var b = 0; b < ids.length; b += BATCH_DISTRICTS) {
      var unitsOfBatch = ids.slice(b, b + BATCH_DISTRICTS);
      var names = unitsOfBatch.map(function (u) { return OU[u]; });
      log("fetching " + unitsOfBatch.length + " districts together: " + names.join(", "));
      var texts = await Promise.all(unitsOfBatch.map(oneDistrict));
      var batch = { texts: texts.filter(function (t) { return t; }), description: names[0] + (names.length > 1 ? " to " + names[names.length - 1] : "") };
      writeBatch(batch);
      await sleep(PAUSE_MS);
    }
    writeBatch({ texts: [], description: "" });

    var rates = ["dx,period,orgunit,district,value"];
    var calls = [
      ["monthly datasets, districts", RATE_DX_MONTHLY, MONTHS, ids.join(";")],
      ["monthly datasets, facilities", RATE_DX_MONTHLY, MONTHS, ids.join(";") + ";LEVEL-5"],
      ["weekly datasets, districts", RATE_DX_WEEKLY, WEEKS, ids.join(";")],
      ["weekly datasets, facilities", RATE_DX_WEEKLY, WEEKS, ids.join(";") + ";LEVEL-5"]
    ];
    for (var c = 0; c < calls.length; c++) {
      var call = calls[c];
      if (!call[2].length) continue;
      log("reporting rates: " + call[0]);
      try {
        var answer = await get("/api/analytics.csv?dimension=dx:" + call[1] + "&dimension=pe:" + call[2].join(";") + "&dimension=ou:" + call[3]);
        var lines = answer.trim().split("\n");
        for (var l = 1; l < lines.length; l++) {
          var line = lines[l].replace(/\r/g, "").replace(/"/g, "");
          if (!line) continue;
          var cells = line.split(",");
          rates.push([cells[0], cells[1], cells[2], OU[cells[2]] || "", cells[3]].join(","));
        }
      } catch (err) {
        missing.push("reporting rates, " + call[0]);
      }
    }
    if (rates.length > 1) {
      download(rates.join("\n"), "CORVANE_rates_" + PERIOD + "_" + SCOPE + ".csv");
      log("reporting rates saved (" + (rates.length - 1) + " rows)", GREEN);
    }

    if (WANT_POPULATION) {
      var popPieces = [];
      for (var p = 0; p < ids.length; p++) {
        log("CIS population " + (p + 1) + "/" + ids.length + " " + OU[ids[p]]);
        popPieces.push(await pull(POP_Q, ids[p], OU[ids[p]], POP_YEAR));
        await sleep(PAUSE_MS);
      }
      download(merge(popPieces), "CORVANE_POPULATION_" + POP_YEAR + "_" + SCOPE + ".csv");
    }

    log("");
    if (!saved) {
      log("Nothing was saved. No data came back at all. Check that you are logged in and that the period has been entered in DHIS2.", RED);
      return;
    }
    log("SAVED " + saved + " file(s) in " + ((Date.now() - started) / 60000).toFixed(1) + " minutes.", GREEN);
    log("They are in your Downloads folder. Import ALL of them together.", GREEN);
    if (missing.length) {
      log(missing.length + " request(s) did not come through:", AMBER);
      log(missing.join("; "), AMBER);
      log("The files that did save are still good. Re-run for the ones named above.", AMBER);
    }
    log("If fewer files arrived than expected, check the blocked-download icon in the address bar and allow multiple downloads for this site.", AMBER);
  } catch (err) {
    fail(err);
  }
})();
