// Targeted DHIS2 fetch: Dunor, periods 202601, 202602, 202603
// Paste this whole file into the browser console (F12, Console tab) of a tab logged in to https://dhis2.lowmarch.example.org and press Enter.
(async () => {
  // The server's context path: what stands before the first "/dhis-web-"
  // or "/api/" of the tab's path ("/dhis" for /dhis/dhis-web-dashboard/).
  const context = /^(.*?)\/(?:dhis-web-|api\/)/.exec(location.pathname);
  const base = context ? context[1] : "";
  // The body of a request sent with the tab's login: three attempts, each
  // aborted after 60 s, 2.5 s apart. A page is no export: an expired
  // session answers with its login form, sent as HTML, which may begin
  // with blank lines.
  const get = async (url) => {
    let failure = null;
    for (let attempt = 1; attempt <= 3; attempt++) {
      const control = new AbortController();
      const timer = setTimeout(() => control.abort(), 60000);
      try {
        const response = await fetch(base + url, { credentials: "same-origin", signal: control.signal });
        const body = await response.text();
        const type = response.headers.get("Content-Type") || "";
        if (/^\s*</.test(body) || /^\s*text\/html/i.test(type)) throw new Error("not logged in / session expired");
        if (!response.ok) throw new Error("HTTP " + response.status + " for " + url);
        return body;
      } catch (error) {
        failure = error;
      } finally {
        clearTimeout(timer);
      }
      if (attempt < 3) await new Promise((resume) => setTimeout(resume, 2500));
    }
    throw failure;
  };
  // A text saved in Downloads under the name.
  const dl = (text, name) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/csv" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    const at = unsaved.indexOf(name);
    if (at >= 0) unsaved.splice(at, 1);
  };
  // CSV answers as one: the first whole, the later ones without their header.
  const merge = (answers) => answers
    .map((answer, i) => (i === 0 ? answer.trim() : answer.trim().split("\n").slice(1).join("\n")))
    .filter((piece) => piece !== "")
    .join("\n");
  const values = (datasets, period, unit) =>
    get("/api/dataValueSets.csv?" + datasets + "&period=" + period + "&orgUnit=" + unit + "&children=true");
  const OU = "D1";
  const KEY = "Dunor";
  const FIRST = "202601";
  // The files this script saves, in order; each leaves the list once saved.
  const unsaved = [
    ...["202601", "202602", "202603"].map((month) => "LM_" + month + "_" + KEY + ".csv"),
    "MAPEWK_" + KEY + "_" + FIRST + ".csv",
    "reporting_rates_" + FIRST + "_" + KEY + ".csv",
    ...["POPULATION_2026_LM.csv"],
    "CAMP_" + "2026" + "_" + KEY + ".csv",
    ...["2025", "2026"].map((year) => "PNLT_" + year + "_" + KEY + ".csv"),
  ];
  console.log("fetching for " + KEY + "...");
  // A request that fails for good stops the script: what was saved before
  // it is good, and the error names the files still to come.
  try {

  { // monthly RMA I/II/III for 202601
    const month = "202601";
    dl(await values("dataSet=uMHYwNtFfLy&dataSet=m6NgYco0pWd&dataSet=kjcYuq9TbbQ", month, OU), "LM_" + month + "_" + KEY + ".csv");
    console.log("monthly " + month + " done");
  }

  { // monthly RMA I/II/III for 202602
    const month = "202602";
    dl(await values("dataSet=uMHYwNtFfLy&dataSet=m6NgYco0pWd&dataSet=kjcYuq9TbbQ", month, OU), "LM_" + month + "_" + KEY + ".csv");
    console.log("monthly " + month + " done");
  }

  { // monthly RMA I/II/III for 202603
    const month = "202603";
    dl(await values("dataSet=uMHYwNtFfLy&dataSet=m6NgYco0pWd&dataSet=kjcYuq9TbbQ", month, OU), "LM_" + month + "_" + KEY + ".csv");
    console.log("monthly " + month + " done");
  }

  { // weekly MAPE surveillance for the whole period (consolidated -> MAPEWK)
    const answers = [];
    for (const week of ["2026W1", "2026W2", "2026W3", "2026W4", "2026W5", "2026W6", "2026W7", "2026W8", "2026W9", "2026W10", "2026W11", "2026W12", "2026W13", "2026W14"]) answers.push(await values("dataSet=CU76ZDS1fYv&dataSet=RWPCsYjjfkV", week, OU));
    dl(merge(answers), "MAPEWK_" + KEY + "_" + FIRST + ".csv");
    console.log("weekly (MAPEWK) done");
  }

  { // reporting rates (completeness/timeliness)
    const weeklyDatasets = ["CU76ZDS1fYv", "RWPCsYjjfkV"];
    const district = KEY.split("_").join(" ");
    const rows = ["dx,period,orgunit,district,value"];
    for (const chunk of ["uMHYwNtFfLy.REPORTING_RATE;uMHYwNtFfLy.REPORTING_RATE_ON_TIME;uMHYwNtFfLy.ACTUAL_REPORTS;uMHYwNtFfLy.EXPECTED_REPORTS;m6NgYco0pWd.REPORTING_RATE;m6NgYco0pWd.REPORTING_RATE_ON_TIME;m6NgYco0pWd.ACTUAL_REPORTS;m6NgYco0pWd.EXPECTED_REPORTS", "kjcYuq9TbbQ.REPORTING_RATE;kjcYuq9TbbQ.REPORTING_RATE_ON_TIME;kjcYuq9TbbQ.ACTUAL_REPORTS;kjcYuq9TbbQ.EXPECTED_REPORTS;CU76ZDS1fYv.REPORTING_RATE;CU76ZDS1fYv.REPORTING_RATE_ON_TIME;CU76ZDS1fYv.ACTUAL_REPORTS;CU76ZDS1fYv.EXPECTED_REPORTS", "RWPCsYjjfkV.REPORTING_RATE;RWPCsYjjfkV.REPORTING_RATE_ON_TIME;RWPCsYjjfkV.ACTUAL_REPORTS;RWPCsYjjfkV.EXPECTED_REPORTS;ID0UyBC3Cs9.REPORTING_RATE;ID0UyBC3Cs9.REPORTING_RATE_ON_TIME;ID0UyBC3Cs9.ACTUAL_REPORTS;ID0UyBC3Cs9.EXPECTED_REPORTS"]) {
      for (const periods of ["202601;202602;202603", "2026W1;2026W10;2026W11;2026W12;2026W13;2026W14;2026W2;2026W3;2026W4;2026W5;2026W6;2026W7;2026W8;2026W9"]) {
        const weekly = periods.includes("W");
        const items = chunk.split(";").filter(
          (item) => weeklyDatasets.some((uid) => item.startsWith(uid + ".")) === weekly);
        if (items.length === 0) continue;
        const answer = await get("/api/analytics.csv?dimension=dx:" + items.join(";") +
          "&dimension=pe:" + periods + "&dimension=ou:" + OU);
        for (const line of answer.trim().split("\n").slice(1)) {
          if (line === "") continue;
          const cells = line.replace("\r", "").split(",");
          rows.push([cells[0], cells[1], cells[2], district, cells[3]].join(","));
        }
      }
    }
    dl(rows.join("\n"), "reporting_rates_" + FIRST + "_" + KEY + ".csv");
    console.log("rates done");
  }

  { // POPULATION denominators for 2026 (region-wide, small)
    const year = "2026";
    const answers = [];
    for (const unit of ["D1", "D2", "D3"]) answers.push(await values("dataSet=SJQJQSkVjNl", year, unit));
    dl(merge(answers), "POPULATION_" + year + "_LM.csv");
    console.log("population done");
  }

  { // supplementary health campaigns (LLIN distribution, NTD mass drug administration) for 2026
    const year = "2026";
    dl(await values("dataSet=KV819NG1DHV&dataSet=yBpuE3iSqTK&dataSet=SETLTdGBuz7&dataSet=v3QprGlBLpP&dataSet=YnA8xYvGMqm&dataSet=fjvvR4KqmTX&dataSet=g8tZo77DIgR", year, OU), "CAMP_" + year + "_" + KEY + ".csv");
    console.log("campaigns " + year + " done");
  }

  { // PNLT quarterly TB treatment outcomes for 2025
    const year = "2025";
    const answers = [];
    for (const quarter of ["2025Q1", "2025Q2", "2025Q3", "2025Q4"]) answers.push(await values("dataSet=OyutuMOPgkt&dataSet=lYNYevNTO7B&dataSet=rSfhnkAdm5y&dataSet=kiODgwGG9I2", quarter, OU));
    dl(merge(answers), "PNLT_" + year + "_" + KEY + ".csv");
    console.log("PNLT " + year + " done");
  }

  { // PNLT quarterly TB treatment outcomes for 2026
    const year = "2026";
    const answers = [];
    for (const quarter of ["2026Q1", "2026Q2", "2026Q3", "2026Q4"]) answers.push(await values("dataSet=OyutuMOPgkt&dataSet=lYNYevNTO7B&dataSet=rSfhnkAdm5y&dataSet=kiODgwGG9I2", quarter, OU));
    dl(merge(answers), "PNLT_" + year + "_" + KEY + ".csv");
    console.log("PNLT " + year + " done");
  }

  } catch (error) {
    throw new Error(error.message + " — stopped; not saved: " + unsaved.join(", ") +
      ". Log in again on this tab and paste the script again.");
  }

  console.log("%cALL DONE — downloads are in your Downloads folder. Re-run generate now.", "color:green;font-weight:bold");
})();