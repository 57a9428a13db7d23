    // The chooser: asks for the scope and the period of this run, then sets
    // the run's values before the run reads them. Names go in as text.
    const ALL_OU = __ALL_OU__;
    const ALL_AREAS = __ALL_AREAS__;
    var choice = await new Promise(function (resolve) {
      var mk = function (tag, css, text) {
        var e = document.createElement(tag);
        if (css) e.style.cssText = css;
        if (text !== undefined) e.textContent = text;
        return e;
      };
      var layer = mk("div", "position:fixed;top:0;right:0;bottom:0;left:0;background:rgba(8,20,32,.72);" +
        "z-index:2147483646;display:flex;align-items:center;justify-content:center;" +
        "font:14px/1.5 'Segoe UI',sans-serif");
      var card = mk("div", "background:#fff;color:#17324d;border-radius:12px;padding:22px 24px;width:420px;" +
        "box-shadow:0 18px 50px rgba(0,0,0,.35)");
      card.appendChild(mk("div", "font-size:18px;font-weight:700;margin-bottom:4px", "LM EPI fetch"));
      card.appendChild(mk("div", "color:#5b6b7a;font-size:13px;margin-bottom:16px",
        "Choose what to download. This bookmark does not need rebuilding."));
      card.appendChild(mk("label", "font-weight:600", "Scope"));
      card.appendChild(mk("br"));
      var scope = mk("select", "width:370px;padding:8px;margin:6px 0 14px");
      scope.id = "lmScope";
      var whole = mk("option", "", "Whole region (21 districts)");
      whole.value = "REGION";
      scope.appendChild(whole);
      Object.keys(ALL_OU).sort().forEach(function (name) {
        var o = mk("option", "", name);
        o.value = name;
        scope.appendChild(o);
      });
      card.appendChild(scope);
      card.appendChild(mk("br"));
      card.appendChild(mk("label", "font-weight:600", "Period"));
      card.appendChild(mk("br"));
      var period = mk("input", "width:370px;padding:8px;margin:6px 0 4px");
      period.type = "text";
      period.id = "lmPeriod";
      period.placeholder = "202601, 2026Q1, 2026S1 or 2026";
      card.appendChild(period);
      card.appendChild(mk("div", "color:#5b6b7a;font-size:12px;margin-bottom:14px",
        "A month, a quarter, a semester or a whole year."));
      var popLine = mk("label");
      var pop = mk("input");
      pop.type = "checkbox";
      pop.id = "lmPop";
      popLine.appendChild(pop);
      popLine.appendChild(document.createTextNode(" also fetch the CIS population dataset"));
      card.appendChild(popLine);
      var buttons = mk("div", "text-align:right;margin-top:18px");
      var cancel = mk("button", "padding:9px 14px;margin-right:8px", "Cancel");
      cancel.id = "lmCancel";
      var go = mk("button", "padding:9px 18px;background:#008c95;color:#fff;font-weight:700;border:none;" +
        "border-radius:6px", "Start");
      go.id = "lmGo";
      buttons.appendChild(cancel);
      buttons.appendChild(go);
      card.appendChild(buttons);
      layer.appendChild(card);
      document.body.appendChild(layer);
      period.focus();

      // A month, a quarter, a semester or a year; no month runs.
      var pad = function (n) { return (n < 10 ? "0" : "") + n; };
      var expand = function (p) {
        var m, out = [], i;
        if ((m = /^([0-9]{4})([0-9]{2})$/.exec(p))) return +m[2] >= 1 && +m[2] <= 12 ? [p] : null;
        if ((m = /^([0-9]{4})Q([1-4])$/.exec(p))) {
          for (i = 0; i < 3; i++) out.push(m[1] + pad((+m[2] - 1) * 3 + 1 + i));
          return out;
        }
        if ((m = /^([0-9]{4})S([12])$/.exec(p))) {
          for (i = 0; i < 6; i++) out.push(m[1] + pad((+m[2] - 1) * 6 + 1 + i));
          return out;
        }
        if ((m = /^([0-9]{4})$/.exec(p))) {
          for (i = 1; i <= 12; i++) out.push(m[1] + pad(i));
          return out;
        }
        return null;
      };
      var start = function () {
        var p = period.value.trim().toUpperCase();
        var months = expand(p);
        if (!months) {
          period.style.border = "1px solid #c0392b";
          return;
        }
        layer.remove();
        resolve({ scope: scope.value, period: p, months: months, population: pop.checked });
      };
      cancel.addEventListener("click", function () { layer.remove(); resolve(null); });
      go.addEventListener("click", start);
      period.addEventListener("keydown", function (ev) { if (ev.key === "Enter") start(); });
    });
    if (!choice) return;
    PERIOD = choice.period;
    MONTHS = choice.months;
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
    Object.keys(OU).forEach(function (id) {
      AREAS[id] = Object.prototype.hasOwnProperty.call(ALL_AREAS, id) ? ALL_AREAS[id] : {};
    });
