    // The chooser: asks for the scope and the period of this run, then sets
    // the run's values before any request. Names go in as text.
    var ALL_OU = __ALL_OU__;
    var ALL_AREAS = __ALL_AREAS__;
    var choice = await new Promise(function (resolve) {
      var mk = function (tag, css, text) {
        var e = document.createElement(tag);
        if (css) e.style.cssText = css;
        if (text !== undefined) e.textContent = text;
        return e;
      };
      var layer = mk("div", "position:fixed;inset:0;background:rgba(8,20,32,.72);z-index:2147483646;" +
        "display:flex;align-items:center;justify-content:center");
      var card = mk("div", "background:#fff;color:#17324d;width:420px;border-radius:12px;padding:22px 24px;" +
        "font:14px 'Segoe UI',sans-serif;box-shadow:0 10px 40px rgba(0,0,0,.4)");
      card.appendChild(mk("div", "font-size:18px;font-weight:bold", "CORVANE fetch"));
      card.appendChild(mk("div", "color:#5b6b7a;font-size:13px;margin-bottom:10px",
        "Choose what to download. This bookmark does not need rebuilding."));
      card.appendChild(mk("div", "font-weight:bold;margin-top:8px", "Scope"));
      var scope = mk("select", "width:100%");
      scope.id = "cvScope";
      var names = Object.keys(ALL_OU);
      var whole = mk("option", "", "Whole region (" + names.length + " districts)");
      whole.value = "REGION";
      scope.appendChild(whole);
      names.slice().sort(function (a, b) { return a < b ? -1 : a > b ? 1 : 0; }).forEach(function (name) {
        var o = mk("option", "", name);
        o.value = name;
        scope.appendChild(o);
      });
      card.appendChild(scope);
      card.appendChild(mk("div", "font-weight:bold;margin-top:8px", "Period"));
      var period = mk("input", "width:220px");
      period.id = "cvPeriod";
      period.placeholder = "202601, 2026Q1, 2026S1 or 2026";
      card.appendChild(period);
      card.appendChild(mk("div", "color:#5b6b7a;font-size:12px", "A month, a quarter, a semester or a whole year."));
      var popLine = mk("label", "display:block;margin-top:8px");
      var pop = mk("input");
      pop.type = "checkbox";
      pop.id = "cvPop";
      popLine.appendChild(pop);
      popLine.appendChild(document.createTextNode(" also fetch the CIS population dataset"));
      card.appendChild(popLine);
      var buttons = mk("div", "text-align:right;margin-top:12px");
      var cancel = mk("button", "margin-right:8px", "Cancel");
      cancel.id = "cvCancel";
      var go = mk("button", "background:#008c95;color:#fff;font-weight:bold;border:none;border-radius:6px;padding:6px 16px", "Start");
      go.id = "cvGo";
      buttons.appendChild(cancel);
      buttons.appendChild(go);
      card.appendChild(buttons);
      layer.appendChild(card);
      document.body.appendChild(layer);
      period.focus();

      var pad = function (n) { return (n < 10 ? "0" : "") + n; };
      var monthsOf = function (p) {
        var m, out = [], i;
        if ((m = /^(\d{4})(\d{2})$/.exec(p))) return +m[2] >= 1 && +m[2] <= 12 ? [p] : null;
        if ((m = /^(\d{4})Q([1-4])$/.exec(p))) { for (i = 0; i < 3; i++) out.push(m[1] + pad((+m[2] - 1) * 3 + 1 + i)); return out; }
        if ((m = /^(\d{4})S([12])$/.exec(p))) { for (i = 0; i < 6; i++) out.push(m[1] + pad((+m[2] - 1) * 6 + 1 + i)); return out; }
        if ((m = /^(\d{4})$/.exec(p))) { for (i = 1; i <= 12; i++) out.push(m[1] + pad(i)); return out; }
        return null;
      };
      var weeksOf = function (months) {
        var out = [], seen = {};
        months.forEach(function (month) {
          var y = +month.slice(0, 4), mo = +month.slice(4) - 1;
          for (var d = new Date(Date.UTC(y, mo, 1)); d.getUTCMonth() === mo; d.setUTCDate(d.getUTCDate() + 1)) {
            var t = new Date(d.getTime());
            t.setUTCDate(t.getUTCDate() + 4 - (t.getUTCDay() || 7));
            var week = Math.ceil(((t - Date.UTC(t.getUTCFullYear(), 0, 1)) / 86400000 + 1) / 7);
            var code = t.getUTCFullYear() + "W" + week;
            if (!seen[code]) { seen[code] = true; out.push(code); }
          }
        });
        return out;
      };
      var start = function () {
        var p = period.value.trim().toUpperCase();
        var months = monthsOf(p);
        if (!months) {
          period.style.border = "2px solid #c0392b";
          return;
        }
        layer.remove();
        resolve({ scope: scope.value, period: p, months: months, weeks: weeksOf(months), population: pop.checked });
      };
      cancel.addEventListener("click", function () { layer.remove(); resolve(null); });
      go.addEventListener("click", start);
      period.addEventListener("keydown", function (ev) { if (ev.key === "Enter") start(); });
    });
    if (!choice) return;
    PERIOD = choice.period;
    MONTHS = choice.months;
    WEEKS = choice.weeks;
    POP_YEAR = choice.period.slice(0, 4);
    WANT_POPULATION = choice.population;
    OU = {};
    if (choice.scope === "REGION") {
      SCOPE = "REGION";
      Object.keys(ALL_OU).forEach(function (name) { OU[ALL_OU[name]] = name; });
    } else {
      SCOPE = choice.scope.replace(/[ -]/g, "_");
      OU[ALL_OU[choice.scope]] = choice.scope;
    }
    AREAS = {};
    Object.keys(OU).forEach(function (id) { AREAS[id] = ALL_AREAS[id] || {}; });
