
// CORVANE reference probe. Clicked in a logged-in DHIS2 tab, it reads
// metadata only (which elements DHIS2 stores zeros for, and each facility's
// groups) and saves CORVANE_reference.json. One request at a time.
(async function () {
  var IDS = __IDS__;
  var REGION = __REGION__;
  var MARKER = __MARKER__;
  var GREEN = "#a9e5a9", RED = "#ff9a9a";

  var panel = document.createElement("div");
  panel.style.cssText = "position:fixed;right:16px;bottom:16px;z-index:2147483647;width:380px;background:#0f2537;" +
    "color:#e8f1f8;font:13px/1.5 'Segoe UI',sans-serif;padding:14px 16px;border-radius:10px";
  var title = document.createElement("b");
  title.textContent = "CORVANE reference probe";
  panel.appendChild(title);
  var logBox = document.createElement("div");
  logBox.id = "cvref";
  panel.appendChild(logBox);
  document.body.appendChild(panel);
  var log = function (text, colour) {
    var line = document.createElement("div");
    line.textContent = text;
    line.style.color = colour;
    logBox.appendChild(line);
  };

  if (location.protocol !== "http:" && location.protocol !== "https:") {
    log("This is not a DHIS2 page. Open your logged-in DHIS2 tab and click the bookmark there.", RED);
    return;
  }
  var path = location.pathname;
  var at = path.search(/\/(dhis-web-|api\/)/);
  var base = at >= 0 ? path.slice(0, at) : "";

  var request = async function (label, api) {
    var res = await fetch(base + api, { credentials: "same-origin" });
    var text = await res.text();
    if (res.status < 200 || res.status > 299) throw new Error(label + ": HTTP " + res.status);
    if (/^\s*</.test(text)) throw new Error(label + ": got a login page, not data");
    log("ok: " + label, GREEN);
    return JSON.parse(text);
  };

  try {
    var elements = [];
    for (var i = 0; i < IDS.length; i += 100) {
      var batch = IDS.slice(i, i + 100);
      var answer = await request("elements " + (i + 1) + "-" + Math.min(i + 100, IDS.length),
        "/api/dataElements.json?paging=false&fields=id,name,zeroIsSignificant,aggregationType,valueType" +
        "&filter=id:in:[" + batch.join(",") + "]");
      elements = elements.concat(answer.dataElements || []);
    }
    var units = await request("facility groups",
      "/api/organisationUnits.json?paging=false&fields=id,name,level,organisationUnitGroups[id,name]" +
      "&filter=path:like:" + REGION + "&filter=level:eq:5");
    var facilities = units.organisationUnits || [];
    var file = {};
    file[MARKER] = "rh";
    file.probed_at = new Date().toISOString();
    file.source = location.host;
    file.dataElements = elements;
    file.orgUnits = facilities;
    var url = URL.createObjectURL(new Blob([JSON.stringify(file)], { type: "application/json" }));
    var a = document.createElement("a");
    a.href = url;
    a.download = "CORVANE_reference.json";
    a.style.display = "none";
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(url); a.remove(); }, 30000);
    log("SAVED CORVANE_reference.json: " + elements.length + " elements, " + facilities.length +
      " facilities. Import it in CORVANE.", GREEN);
  } catch (err) {
    log("FAILED: " + ((err && err.message) || err) + ". Nothing was saved.", RED);
  }
})();
