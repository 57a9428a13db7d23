
// CORVANE fetch bookmark: one bookmark for every report. Clicked in a
// logged-in DHIS2 tab, it asks which reports, which scope and which period,
// then downloads what those reports read through the DHIS2 Web API with the
// tab's own session. Every text it shows goes in as text, never as markup.
(async function () {
  var CONFIG = __CONFIG__;

  var REQUEST_MS = 240000;
  var PAUSE_MS = 400;
  var TOGETHER = 3;
  var SPACING_MS = 900;
  var RELEASE_MS = 60000;
  var RED = "#ff9a9a", AMBER = "#ffd479", GREEN = "#a9e5a9";

  function sleep(ms) { return new Promise(function (r) { setTimeout(r, ms); }); }
  function el(tag, css, text) {
    var e = document.createElement(tag);
    if (css) e.style.cssText = css;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // ---- period grammar: begin
  function pad(n) { return (n < 10 ? "0" : "") + n; }

  // The months of a typed period (in capitals), or null.
  function monthsOf(typed) {
    var m, out = [], y, i;
    if ((m = /^(\d{4})(\d{2})$/.exec(typed))) {
      if (+m[2] < 1 || +m[2] > 12) return null;
      return [typed];
    }
    if ((m = /^(\d{4})Q([1-4])$/.exec(typed))) {
      for (i = 0; i < 3; i++) out.push(m[1] + pad((+m[2] - 1) * 3 + 1 + i));
      return out;
    }
    if ((m = /^(\d{4})S([12])$/.exec(typed))) {
      for (i = 0; i < 6; i++) out.push(m[1] + pad((+m[2] - 1) * 6 + 1 + i));
      return out;
    }
    if ((m = /^(\d{4})$/.exec(typed))) {
      for (i = 1; i <= 12; i++) out.push(m[1] + pad(i));
      return out;
    }
    if ((m = /^(\d{4})(\d{2})-(\d{4})(\d{2})$/.exec(typed))) {
      var y0 = +m[1], m0 = +m[2], y1 = +m[3], m1 = +m[4];
      if (m0 < 1 || m0 > 12 || m1 < 1 || m1 > 12) return null;
      var first = y0 * 12 + m0 - 1, last = y1 * 12 + m1 - 1;
      if (last < first || last - first + 1 > 36) return null;
      for (i = first; i <= last; i++) out.push(Math.floor(i / 12) + pad(i % 12 + 1));
      return out;
    }
    return null;
  }

  // The standard name of a run of months that forms a quarter, semester or
  // year; else the typed period.
  function namedPeriod(typed, months) {
    if (typed.indexOf("-") < 0 || !months) return typed;
    var year = months[0].slice(0, 4), start = +months[0].slice(4);
    for (var i = 0; i < months.length; i++) if (months[i].slice(0, 4) !== year) return typed;
    if (months.length === 12) return year;
    if (months.length === 6 && (start === 1 || start === 7)) return year + "S" + (start === 1 ? 1 : 2);
    if (months.length === 3 && (start - 1) % 3 === 0) return year + "Q" + ((start - 1) / 3 + 1);
    return typed;
  }

  // ISO 8601 week of a date: [ISO year, week].
  function isoWeek(date) {
    var d = new Date(Date.UTC(date.getUTCFullYear(), date.getUTCMonth(), date.getUTCDate()));
    var day = d.getUTCDay() || 7;
    d.setUTCDate(d.getUTCDate() + 4 - day);
    var yearStart = new Date(Date.UTC(d.getUTCFullYear(), 0, 1));
    return [d.getUTCFullYear(), Math.ceil(((d - yearStart) / 86400000 + 1) / 7)];
  }

  // The ISO weeks touched by every day of the months, each once, in order.
  function weeksOf(months) {
    var out = [], seen = {};
    months.forEach(function (month) {
      var y = +month.slice(0, 4), mo = +month.slice(4) - 1;
      for (var day = new Date(Date.UTC(y, mo, 1)); day.getUTCMonth() === mo; day.setUTCDate(day.getUTCDate() + 1)) {
        var w = isoWeek(day), code = w[0] + "W" + w[1];
        if (!seen[code]) { seen[code] = true; out.push(code); }
      }
    });
    return out;
  }

  // ---- period grammar: end

  // The size and request estimate of a run.
  function estimate(reports, d, m, w) {
    var has = function (k) { return reports.indexOf(k) >= 0; };
    var size = CONFIG.size;
    var full = has("district"), weekly = full || has("rh"), gas = has("epi") || full;
    var perMonth = full ? size.full : (has("malaria") ? size.malaria : 0) + (has("rh") ? size.rh : 0) + (has("epi") ? size.epi : 0);
    var weeklySize = full ? size.weekly_full : (weekly ? size.weekly_rh : 0);
    var megabytes = d * m * (perMonth + weeklySize + size.rates);
    var requests = d * m * (gas ? 2 : 1) + 4 + (weekly ? d * w : 0) + (full ? d * 6 : (has("malaria") ? d : 0));
    var files = d * m * (gas ? 2 : 1) + (weekly ? d : 0) + 2 + (full ? 2 * d + 1 : (has("malaria") ? 1 : 0));
    return { full: full, weekly: weekly, gas: gas, megabytes: megabytes, requests: requests,
             minutes: Math.round(requests * CONFIG.secondsPerRequest / 60), files: files };
  }

  var panel, logBox;
  function log(text, colour) {
    var line = el("div", colour ? "color:" + colour : "", text);
    logBox.appendChild(line);
    panel.scrollTop = panel.scrollHeight;
    try { console.log("[CORVANE] " + text); } catch (e) {}
  }

  try {
    if (location.protocol !== "https:" && location.protocol !== "http:") {
      alert("Click this bookmark on your logged-in DHIS2 tab, not on the help page.");
      return;
    }
    var path = location.pathname, cut = -1;
    var web = path.search(/\/dhis-web-/), api = path.indexOf("/api/");
    if (web >= 0) cut = web;
    if (api >= 0 && (cut < 0 || api < cut)) cut = api;
    var base = cut >= 0 ? path.slice(0, cut) : "";

    panel = el("div", "position:fixed;right:16px;bottom:16px;z-index:2147483647;width:430px;max-height:66vh;" +
      "overflow-y:auto;background:#0f2537;color:#e8f1f8;font:13px 'Segoe UI',sans-serif;line-height:1.5;" +
      "padding:14px 16px;border-radius:10px;box-shadow:0 10px 40px rgba(0,0,0,.5)");
    panel.appendChild(el("b", "", "CORVANE fetch"));
    logBox = el("div");
    logBox.id = "corvane-log";
    panel.appendChild(logBox);
    document.body.appendChild(panel);

    // The choice dialog.
    var choice = await new Promise(function (resolve) {
      var overlay = el("div", "position:fixed;inset:0;background:rgba(8,20,32,.72);z-index:2147483646;" +
        "display:flex;align-items:center;justify-content:center");
      var card = el("div", "background:#fff;color:#17324d;width:470px;border-radius:12px;padding:22px 24px;" +
        "box-shadow:0 10px 40px rgba(0,0,0,.4);font:14px 'Segoe UI',sans-serif");
      card.appendChild(el("div", "font-size:18px;font-weight:bold", "CORVANE fetch"));
      card.appendChild(el("div", "font-size:13px;color:#5b6b7a;margin-bottom:10px",
        "Choose the reports you want; only the data they need is fetched."));
      card.appendChild(el("div", "font-weight:bold;margin-top:8px", "Reports"));
      Object.keys(CONFIG.reports).forEach(function (key) {
        var label = el("label", "display:block");
        var box = el("input");
        box.type = "checkbox";
        box.className = "cvRep";
        box.value = key;
        box.checked = true;
        label.appendChild(box);
        label.appendChild(document.createTextNode(" " + CONFIG.reports[key].en));
        card.appendChild(label);
      });
      card.appendChild(el("div", "font-weight:bold;margin-top:8px", "Scope"));
      var scope = el("select", "width:420px");
      scope.id = "cvScope";
      var names = Object.keys(CONFIG.districts);
      var region = el("option", "", "Whole region (" + names.length + " districts)");
      region.value = "REGION";
      scope.appendChild(region);
      names.slice().sort(function (a, b) { return a < b ? -1 : a > b ? 1 : 0; }).forEach(function (name) {
        var option = el("option", "", name);
        option.value = name;
        scope.appendChild(option);
      });
      card.appendChild(scope);
      card.appendChild(el("div", "font-weight:bold;margin-top:8px", "Period"));
      var line = el("div");
      var period = el("input", "width:220px");
      period.id = "cvPeriod";
      period.placeholder = "202601, 2026Q1, 2026S1 or 2026";
      var to = el("input", "width:150px");
      to.id = "cvTo";
      to.placeholder = "optional, e.g. 202604";
      line.appendChild(period);
      line.appendChild(document.createTextNode(" to month "));
      line.appendChild(to);
      card.appendChild(line);
      var est = el("div", "background:#eef4f8;border-radius:8px;font-size:13px;padding:8px 10px;margin:10px 0",
        "Type a period to see how much data this is.");
      est.id = "cvEst";
      card.appendChild(est);
      var buttons = el("div", "text-align:right");
      var cancel = el("button", "margin-right:8px", "Cancel");
      cancel.id = "cvCancel";
      var go = el("button", "background:#008c95;color:#fff;font-weight:bold;border:none;border-radius:6px;padding:6px 16px", "Start");
      go.id = "cvGo";
      buttons.appendChild(cancel);
      buttons.appendChild(go);
      card.appendChild(buttons);
      overlay.appendChild(card);
      document.body.appendChild(overlay);
      period.focus();

      var read = function () {
        var reports = [];
        card.querySelectorAll(".cvRep").forEach(function (b) { if (b.checked) reports.push(b.value); });
        var p = period.value.trim().toUpperCase(), t = to.value.trim().toUpperCase();
        var typed = t && t !== p ? p + "-" + t : p;
        var months = monthsOf(typed);
        var named = months ? namedPeriod(typed, months) : typed;
        var refused = !!months && named.indexOf("-") >= 0 &&
          (reports.indexOf("district") >= 0 || reports.indexOf("epi") >= 0);
        var d = scope.value === "REGION" ? names.length : 1;
        return { reports: reports, months: months, period: named, refused: refused, scope: scope.value, d: d };
      };
      var show = function () {
        var c = read();
        est.textContent = "";
        if (!c.reports.length) { est.textContent = "Tick at least one report."; return c; }
        if (!c.months) { est.textContent = "Type a period to see how much data this is."; return c; }
        if (c.refused) {
          est.textContent = "The district health report and the EPI report read a month, quarter, semester or year, " +
            "not a run of months. Untick them, or type a standard period.";
          return c;
        }
        var e = estimate(c.reports, c.d, c.months.length, weeksOf(c.months).length);
        var mb = e.megabytes < 1 ? "<1" : String(Math.floor(e.megabytes + 0.5));
        est.appendChild(el("b", "", "About " + mb + " MB"));
        est.appendChild(document.createTextNode(" in about " + e.files + " files, " + e.requests +
          " requests, roughly " + Math.max(1, e.minutes) + " minutes."));
        est.appendChild(el("br"));
        est.appendChild(document.createTextNode(e.full
          ? "The district health report needs the full monthly report, unfiltered."
          : "Only the lines the chosen reviews read are kept."));
        return c;
      };
      card.addEventListener("input", show);
      card.addEventListener("change", show);
      cancel.addEventListener("click", function () {
        overlay.remove();
        panel.remove();
        resolve(null);
      });
      var start = function () {
        var c = show();
        if (!c.reports.length || !c.months || c.refused) {
          period.style.border = "2px solid #c0392b";
          return;
        }
        overlay.remove();
        resolve(c);
      };
      go.addEventListener("click", start);
      period.addEventListener("keydown", function (ev) { if (ev.key === "Enter") start(); });
      to.addEventListener("keydown", function (ev) { if (ev.key === "Enter") start(); });
    });
    if (!choice) return;

    // Run values.
    var reports = choice.reports;
    var has = function (k) { return reports.indexOf(k) >= 0; };
    var months = choice.months;
    var weeks = weeksOf(months);
    var PERIOD = choice.period;
    var units = {};
    var regionRun = choice.scope === "REGION";
    if (regionRun) {
      Object.keys(CONFIG.districts).forEach(function (name) { units[CONFIG.districts[name]] = name; });
    } else {
      units[CONFIG.districts[choice.scope]] = choice.scope;
    }
    var SCOPE = regionRun ? "REGION" : CONFIG.keys[choice.scope];
    var unitIds = Object.keys(units);
    var plan = estimate(reports, unitIds.length, months.length, weeks.length);
    var setOf = function (lists) {
      var s = {};
      lists.forEach(function (l) { (l || []).forEach(function (id) { s[id] = true; }); });
      return s;
    };
    var monthlyKeep = plan.full ? null : setOf(reports.map(function (k) { return CONFIG.keep[k]; }));
    var gasKeep = plan.full ? null : setOf([CONFIG.keep.epi]);
    var weeklyKeep = plan.full ? null : setOf([CONFIG.keep.rh]);
    var year = months[months.length - 1].slice(0, 4);
    var written = [], missing = [];

    log(reports.map(function (k) { return CONFIG.reports[k].en; }).join(", ") + " | " +
      (regionRun ? "whole region" : choice.scope) + " | " + PERIOD);
    log("about " + Math.round(plan.megabytes) + " MB, " + plan.requests + " requests");
    if (plan.files > 1) log("Chrome may ask to allow multiple downloads from this site: click Allow.", AMBER);

    // One request. With `sink` (a function making a fresh reader of the
    // answer, for each attempt), the answer is handed to the reader piece by
    // piece as it arrives and the reader's result is returned: the tab never
    // holds a whole export at once. Without it, the whole text is returned.
    var get = async function (p, sink) {
      var reason = "";
      for (var attempt = 1; attempt <= 3; attempt++) {
        var controller = new AbortController(), timedOut = false;
        var timer = setTimeout(function () { timedOut = true; controller.abort(); }, REQUEST_MS);
        try {
          var res = await fetch(base + p, { credentials: "same-origin", signal: controller.signal });
          var text;
          if (sink && res.ok && res.body) {
            text = await readPieces(res.body, sink());
          } else {
            text = await res.text();
            if (!res.ok) throw new Error("HTTP " + res.status);
            if (/^\s*</.test(text)) throw new Error(LOGIN_PAGE);
            if (sink) text = whole(text, sink());
          }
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
    var LOGIN_PAGE = "got a login page, not data";
    var PIECE = 65536;
    var LEADING = /\S/;

    // Decodes a body at most PIECE bytes at a time and feeds the pieces to a
    // reader; an answer whose text, after its leading blanks, begins with
    // "<" is a login page.
    var readPieces = async function (body, reader) {
      var stream = body.getReader(), decoder = new TextDecoder(), leading = true;
      var feed = function (piece) {
        if (leading && piece) {
          var m = LEADING.exec(piece);
          if (m) {
            if (m[0] === "<") throw new Error(LOGIN_PAGE);
            leading = false;
          }
        }
        if (piece) reader.take(piece);
      };
      try {
        for (;;) {
          var got = await stream.read();
          if (got.done) break;
          for (var at = 0; at < got.value.length; at += PIECE)
            feed(decoder.decode(got.value.subarray(at, at + PIECE), { stream: true }));
        }
        feed(decoder.decode());
      } catch (err) {
        stream.cancel().catch(function () {});
        throw err;
      }
      return reader.end();
    };
    var whole = function (text, reader) {
      if (text) reader.take(text);
      return reader.end();
    };

__CSV_RECORDS__

    // A copy of lines joined, each after a line feed, that holds on to none
    // of the pieces they were cut from.
    var afterFeeds = function (list) { return list.length ? [""].concat(list).join("\n") : ""; };

    // Reducing to a keep set, as the answer arrives: the first record, then
    // every later non-empty record whose text before its first comma (not
    // the first character), without double quotes, is in the set, each kept
    // whole (a comment's line breaks with it); the empty text when no such
    // record comes.
    var keeper = function (keepSet) {
      return function () {
        var first = null, kept = [], batch = [];
        var split = records(function (text, start, end) {
          if (first === null) {
            first = afterFeeds([text.slice(start, end)]).slice(1);
            return;
          }
          if (end === start) return;
          var comma = text.indexOf(",", start);
          if (comma < 0 || comma >= end || comma === start) return;
          var key = text.slice(start, comma);
          if (key.indexOf('"') >= 0) key = key.replace(/"/g, "");
          if (keepSet[key]) batch.push(text.slice(start, end));
        }, function () {
          if (batch.length) kept.push(afterFeeds(batch));
          batch = [];
        });
        return {
          take: split.take,
          end: function () {
            split.end();
            return kept.length ? first + kept.join("") : "";
          }
        };
      };
    };

    var merge = function (parts) {
      var out = [];
      for (var i = 0; i < parts.length; i++) {
        var part = (parts[i] || "").trim();
        if (!part) continue;
        if (out.length) {
          var nl = part.indexOf("\n");
          part = nl < 0 ? "" : part.slice(nl + 1);
        }
        if (part) out.push(part);
      }
      return out.join("\n");
    };

    // Lines of the text without its surrounding blanks, less one.
    var rowsOf = function (text) {
      var t = (text || "").trim(), n = 0;
      for (var at = t.indexOf("\n"); at >= 0; at = t.indexOf("\n", at + 1)) n++;
      return n;
    };

    // Downloads go one at a time, each followed by the spacing wait, whichever
    // district asks: a burst of downloads is what Chrome drops silently.
    var lastSave = Promise.resolve();
    var save = function (name, text) {
      if (!text || !text.trim()) return lastSave;
      return saveParts(name, [text]);
    };
    // The same for a file given as parts (texts or blobs), written in order.
    var saveParts = function (name, parts) {
      lastSave = lastSave.then(async function () {
        var url = URL.createObjectURL(new Blob(parts, { type: "text/csv" }));
        var a = el("a", "display:none");
        a.href = url;
        a.download = name;
        document.body.appendChild(a);
        a.click();
        setTimeout(function () { URL.revokeObjectURL(url); a.remove(); }, RELEASE_MS);
        written.push(name);
        await sleep(SPACING_MS);
      });
      return lastSave;
    };

    var pull = async function (query, unit, name, period, keepSet) {
      var ask = function (ou) {
        return get("/api/dataValueSets.csv?" + query + "&period=" + period + "&orgUnit=" + ou + "&children=true",
                   keepSet ? keeper(keepSet) : null);
      };
      try {
        return await ask(unit);
      } catch (err) {
        var areas = CONFIG.areas[unit] || {}, ids = Object.keys(areas);
        if (!ids.length) {
          missing.push(name + " " + period);
          return "";
        }
        log("  splitting " + name + " into " + ids.length + " health areas", AMBER);
        var parts = [];
        for (var i = 0; i < ids.length; i++) {
          try {
            parts.push(await ask(ids[i]));
          } catch (e) {
            missing.push(name + " / " + areas[ids[i]] + " " + period);
          }
          await sleep(PAUSE_MS);
        }
        return merge(parts);
      }
    };

    var me;
    try {
      me = await get("/api/me?fields=id,username");
    } catch (err) {
      log("Could not reach DHIS2. Reload the DHIS2 tab, log in, and run this again.", RED);
      return;
    }
    try {
      var user = JSON.parse(me);
      log("signed in as " + ((user && user.username) || "unknown"), GREEN);
    } catch (e) {}
    var started = Date.now();

    var oneDistrict = async function (unit) {
      var name = units[unit];
      var key = CONFIG.keys[name];
      for (var m = 0; m < months.length; m++) {
        var t0 = Date.now(), month = months[m];
        var text = await pull(CONFIG.rma, unit, name, month, monthlyKeep);
        await save((plan.full ? "LM_" : "CORVANE_") + month + "_" + key + ".csv", text);
        var line = "  " + name + " " + month + ": " + rowsOf(text) + " rows";
        if (plan.gas) {
          var gasText = await pull(CONFIG.gas, unit, name, month, gasKeep);
          await save("CORVANE_GAS_" + month + "_" + key + ".csv", gasText);
          line += ", immunisation management " + rowsOf(gasText);
        }
        log(line + " (" + Math.round((Date.now() - t0) / 1000) + "s)");
      }
      if (plan.weekly) {
        var parts = [];
        for (var w = 0; w < weeks.length; w++) {
          parts.push(await pull(CONFIG.weekly, unit, name, weeks[w], weeklyKeep));
          await sleep(PAUSE_MS);
        }
        var weekly = merge(parts);
        await save((plan.full ? "MAPEWK_" : "CORVANE_WK_") + key + "_" + PERIOD + ".csv", weekly);
        log("  " + name + " weekly: " + rowsOf(weekly) + " rows");
      }
      if (plan.full) {
        await save("CAMP_" + year + "_" + key + ".csv", await pull(CONFIG.camp, unit, name, year, null));
        var tb = [];
        for (var q = 1; q <= 4; q++) tb.push(await pull(CONFIG.pnlt, unit, name, year + "Q" + q, null));
        await save("PNLT_" + year + "_" + key + ".csv", merge(tb));
      }
    };

    for (var b = 0; b < unitIds.length; b += TOGETHER) {
      var batch = unitIds.slice(b, b + TOGETHER);
      log("districts " + (b + 1) + " to " + (b + batch.length) + " of " + unitIds.length + ": " +
        batch.map(function (u) { return units[u]; }).join(", "));
      await Promise.all(batch.map(oneDistrict));
      await sleep(PAUSE_MS);
    }

    // The rates file goes together as blobs, one a piece of each answer, so
    // the tab holds no more than a piece of it.
    var RATES_HEADER = "dx,period,orgunit,district,value";
    var rateParts = [], rateRows = 0;
    // Reads an analytics answer without its surrounding blanks, after its
    // first line: each non-empty line (carriage returns and double quotes
    // removed) becomes item, period, org unit, district name, value. Gives
    // the rows as blobs and their count.
    var rateReader = function () {
      var started = false, header = true, held = [], out = [], parts = [], rows = 0;
      var row = function (line) {
        var ln = line.replace(/\r/g, "").replace(/"/g, "");
        if (!ln) return;
        var cells = ln.split(",");
        out.push([cells[0], cells[1], cells[2], units[cells[2]] || "", cells[3]].join(","));
      };
      var flush = function () {
        if (!out.length) return;
        rows += out.length;
        parts.push(new Blob([afterFeeds(out)]));
        out = [];
      };
      // A line is held until a later line with text shows that it is not
      // among the answer's trailing blanks.
      var split = records(function (text, start, end) {
        var line = text.slice(start, end);
        if (!started) {
          line = line.replace(/^\s+/, "");
          if (!line) return;
          started = true;
        }
        if (header) {
          header = false;
          return;
        }
        if (LEADING.test(line)) {
          for (var i = 0; i < held.length; i++) row(held[i]);
          held = [line];
        } else {
          held.push(line);
        }
      }, flush, true);
      return {
        take: split.take,
        end: function () {
          split.end();
          if (held.length) row(held[0].replace(/\s+$/, ""));
          held = [];
          flush();
          return { parts: parts, rows: rows };
        }
      };
    };
    var calls = [["monthly, districts", CONFIG.rateMonthly, months, unitIds.join(";")],
                 ["monthly, facilities", CONFIG.rateMonthly, months, unitIds.join(";") + ";LEVEL-5"]];
    if (plan.weekly) {
      calls.push(["weekly, districts", CONFIG.rateWeekly, weeks, unitIds.join(";")]);
      calls.push(["weekly, facilities", CONFIG.rateWeekly, weeks, unitIds.join(";") + ";LEVEL-5"]);
    }
    for (var c = 0; c < calls.length; c++) {
      var call = calls[c];
      if (!call[2].length) continue;
      log("reporting rates: " + call[0]);
      try {
        var answer = await get("/api/analytics.csv?dimension=dx:" + call[1] + "&dimension=pe:" + call[2].join(";") +
          "&dimension=ou:" + call[3], rateReader);
        rateParts = rateParts.concat(answer.parts);
        rateRows += answer.rows;
      } catch (err) {
        missing.push("reporting rates, " + call[0]);
      }
    }
    if (rateRows > 0) await saveParts("CORVANE_rates_" + PERIOD + "_" + SCOPE + ".csv", [RATES_HEADER].concat(rateParts));
    rateParts = [];

    if (plan.full || has("malaria")) {
      var pop = [];
      for (var u = 0; u < unitIds.length; u++) {
        pop.push(await pull(CONFIG.pop, unitIds[u], units[unitIds[u]], year, null));
        await sleep(PAUSE_MS);
      }
      await save("POPULATION_" + year + "_" + (regionRun ? "LM" : SCOPE) + ".csv", merge(pop));
    }

    var manifest = { period: PERIOD, scope: SCOPE, months: months, reports: reports, full: plan.full,
                     files: written.slice(), missing: missing.slice(), finished: new Date().toISOString() };
    await save("CORVANE_fetch_" + PERIOD + "_" + SCOPE + ".json", JSON.stringify(manifest, null, 1));

    log("");
    log("SAVED " + written.length + " file(s) in " + ((Date.now() - started) / 60000).toFixed(1) + " minutes.", GREEN);
    log("They are in Downloads. Open CORVANE and click Generate: it reads them by itself.", GREEN);
    if (missing.length) {
      log(missing.length + " request(s) did not come through:", AMBER);
      log(missing.join("; "), AMBER);
      log("Everything else is saved. Re-run for the district and period named above.", AMBER);
    }
  } catch (err) {
    var text = "CORVANE fetch failed in " + "the run" + ": " + ((err && err.message) || err);
    try { console.error(text); } catch (e) {}
    try { alert(text); } catch (e) {}
  }
})();
