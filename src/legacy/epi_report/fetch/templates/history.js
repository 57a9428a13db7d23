(async function () {
  // One antigen's district totals by month over whole years, one analytics
  // request a year, saved as one CSV. Every text goes on the page as text.
  var P = __PAYLOAD__;
  var ids = Object.keys(P.OU).map(function (name) { return P.OU[name]; });
  var RED = "#ff9a9a", GREEN = "#a9e5a9", AMBER = "#ffd479";

  var panel = document.createElement("div");
  panel.style.cssText = "position:fixed;right:12px;bottom:12px;width:380px;max-height:60vh;overflow:auto;" +
    "background:#0b1b2b;color:#dbe7f3;font:12px/1.5 Consolas,monospace;padding:12px;border-radius:8px;" +
    "z-index:2147483647";
  document.body.appendChild(panel);
  var log = function (text, colour) {
    var line = document.createElement("div");
    if (colour) line.style.color = colour;
    line.textContent = text;
    panel.appendChild(line);
    panel.scrollTop = panel.scrollHeight;
  };

  log("page: " + location.origin + location.pathname);
  log("targeted fetch: " + P.ANTIGEN + ", " + P.YEARS.length + " year(s), " + ids.length + " districts");

  // The server's context path: what stands before "/dhis-web-" or "/api/".
  var context = /^(.*?)\/(?:dhis-web-|api\/)/.exec(location.pathname);
  var base = context ? context[1] : "";
  // An answer whose first non-blank character is "<" is an HTML page, such
  // as the login page an expired session gets, never data.
  var get = async function (url) {
    var response = await fetch(base + url, { credentials: "same-origin" });
    if (response.status < 200 || response.status > 299) throw new Error("HTTP " + response.status);
    var text = await response.text();
    if (/^\s*</.test(text)) throw new Error("got a login page, not data");
    return text;
  };

  var collected = [], missing = [];
  for (var y = 0; y < P.YEARS.length; y++) {
    var year = P.YEARS[y];
    var periods = [];
    for (var m = 1; m <= 12; m++) periods.push(year + (m < 10 ? "0" : "") + m);
    log(year + " ...");
    var text;
    try {
      text = await get("/api/analytics.csv?dimension=dx:" + P.DX + "&dimension=pe:" + periods.join(";") +
        "&dimension=ou:" + ids.join(";") + "&dimension=co");
    } catch (e) {
      log("  " + year + " failed: " + ((e && e.message) || e), RED);
      missing.push(year);
      continue;
    }
    var lines = text.trim().split("\n");
    text = null;
    if (!collected.length) collected.push(lines[0]);
    for (var i = 1; i < lines.length; i++) if (lines[i] !== "") collected.push(lines[i]);
    log("  " + (lines.length - 1) + " rows", GREEN);
  }

  if (collected.length < 2) {
    log("nothing was returned; nothing saved", RED);
    return;
  }
  var name = "HISTORY_" + P.ANTIGEN + "_" + P.YEARS.join("-") + ".csv";
  var url = URL.createObjectURL(new Blob([collected.join("\n")], { type: "text/csv" }));
  var link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  setTimeout(function () { URL.revokeObjectURL(url); link.remove(); }, 4000);
  log("SAVED " + name + " (" + (collected.length - 1) + " rows)", GREEN);
  if (missing.length) log("still missing: " + missing.join(", "), AMBER);
})();
