/*
 * Builds a JavaScript text that a user pastes into the console of a logged-in DHIS2 tab, where it
 * downloads the export files of one district. No request is sent from here; the script does that
 * with the tab's own session. script_text and build both go through compose, which checks the
 * months, finds the district in the organisation unit tree, works out the ISO weeks and fills the
 * templates. The filled pieces form a valid script only together and in order, since the first
 * opens a function and a try block that the last one closes.
 */
#include "legacy/halvern/fetch/fetch_request.hpp"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"
#include "base/template_fill.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"

#ifndef CORVANE_DHIS_HOST
// Applies when the build defines no host. The script shows it only in its paste instruction;
// requests go to whatever server the tab is on.
#define CORVANE_DHIS_HOST "https://dhis2.lowmarch.example.org"
#endif

namespace corvane::legacy::halvern::fetch_request {

namespace fs = std::filesystem;
namespace chr = std::chrono;
using Json = nlohmann::ordered_json;

namespace {

// ------------------------------------------------------------ templates
// Tokens ending in _NOTE__ take a text for a // comment (note()); every
// other token takes a JSON literal (literal(), list()).

constexpr std::string_view OPENING = R"(// Targeted DHIS2 fetch: __KEY_NOTE__, periods __MONTHS_NOTE__
// Paste this whole file into the browser console (F12, Console tab) of a tab logged in to __HOST_NOTE__ and press Enter.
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
  const OU = __OU__;
  const KEY = __KEY__;
  const FIRST = __FIRST__;
  // The files this script saves, in order; each leaves the list once saved.
  const unsaved = [
    ...__MONTH_LIST__.map((month) => "LM_" + month + "_" + KEY + ".csv"),
    "MAPEWK_" + KEY + "_" + FIRST + ".csv",
    "reporting_rates_" + FIRST + "_" + KEY + ".csv",
    ...__POPULATION_FILES__,
    "CAMP_" + __YEAR__ + "_" + KEY + ".csv",
    ...__TB_YEARS__.map((year) => "PNLT_" + year + "_" + KEY + ".csv"),
  ];
  console.log("fetching for " + KEY + "...");
  // A request that fails for good stops the script: what was saved before
  // it is good, and the error names the files still to come.
  try {)";

// Filled once per month. The braces give each copy its own `month`, which would otherwise be
// declared twice. The name passed to dl() must match the one in the `unsaved` list of OPENING, or
// a saved file would still be reported as missing.
constexpr std::string_view MONTHLY = R"(
  { // monthly RMA I/II/III for __MONTH_NOTE__
    const month = __MONTH__;
    dl(await values(__DATASETS__, month, OU), "LM_" + month + "_" + KEY + ".csv");
    console.log("monthly " + month + " done");
  })";

// One request per week, merged in the order of the list. The file is saved only after the last
// week has answered, so a failure midway leaves MAPEWK in the `unsaved` list.
constexpr std::string_view WEEKLY = R"(
  { // weekly MAPE surveillance for the whole period (consolidated -> MAPEWK)
    const answers = [];
    for (const week of __WEEKS__) answers.push(await values(__DATASETS__, week, OU));
    dl(merge(answers), "MAPEWK_" + KEY + "_" + FIRST + ".csv");
    console.log("weekly (MAPEWK) done");
  })";

// Weekly datasets are asked for weeks and the others for months. The period list that holds a "W"
// is the weekly one, and an item belongs to it when its part before the dot is a weekly uid. Each
// answer loses its own header, and the district goes in before the value: "x,202401,u,95" becomes
// "x,202401,u,<district>,95", in line with the header set in `rows`.
constexpr std::string_view RATES = R"(
  { // reporting rates (completeness/timeliness)
    const weeklyDatasets = __WEEKLY_DATASETS__;
    const district = KEY.split("_").join(" ");
    const rows = ["dx,period,orgunit,district,value"];
    for (const chunk of __CHUNKS__) {
      for (const periods of [__MONTH_LIST__, __WEEK_LIST__]) {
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
  })";

// The file name holds no district key because the answers of all listed units go into one file.
// compose builds the same name for the `unsaved` list, so the two must change together.
constexpr std::string_view POPULATION = R"(
  { // POPULATION denominators for __YEAR_NOTE__ (region-wide, small)
    const year = __YEAR__;
    const answers = [];
    for (const unit of __UNITS__) answers.push(await values(__DATASETS__, year, unit));
    dl(merge(answers), "POPULATION_" + year + "_LM.csv");
    console.log("population done");
  })";

// Asks for the whole year as one period, whichever months were chosen.
constexpr std::string_view CAMPAIGNS = R"(
  { // supplementary health campaigns (LLIN distribution, NTD mass drug administration) for __YEAR_NOTE__
    const year = __YEAR__;
    dl(await values(__DATASETS__, year, OU), "CAMP_" + year + "_" + KEY + ".csv");
    console.log("campaigns " + year + " done");
  })";

// Filled once per year, again with braces so that `year` can be declared in each copy. The four
// quarters end up in one file.
constexpr std::string_view TB = R"(
  { // PNLT quarterly TB treatment outcomes for __YEAR_NOTE__
    const year = __YEAR__;
    const answers = [];
    for (const quarter of __QUARTERS__) answers.push(await values(__DATASETS__, quarter, OU));
    dl(merge(answers), "PNLT_" + year + "_" + KEY + ".csv");
    console.log("PNLT " + year + " done");
  })";

// Closes the try and the async function begun in OPENING, so it has to be the last piece. The
// error is thrown again with the names left in `unsaved`, which tells the user what is still to be
// fetched.
constexpr std::string_view CLOSING = R"(
  } catch (error) {
    throw new Error(error.message + " — stopped; not saved: " + unsaved.join(", ") +
      ". Log in again on this tab and paste the script again.");
  }

  console.log("%cALL DONE — downloads are in your Downloads folder. Re-run generate now.", "color:green;font-weight:bold");
})();)";

// ------------------------------------------------------------ inserted texts

std::string literal(std::string_view text) { return base::json_line(std::string(text)); }

// Takes both strings and string views. The result serves as a JavaScript array literal; an empty
// input gives [], which adds nothing when the script spreads it.
template <class Texts>
std::string list(const Texts& texts) {
    Json array = Json::array();
    for (const auto& t : texts) array.push_back(std::string(t));
    return base::json_line(array);
}

// A text for a // comment: every character that could end the comment line
// (a control character, U+2028, U+2029) as a blank.
std::string note(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t n = base::decode_utf8_at(text, i, cp);
        // A length of 0 means that no character could be decoded here. One byte becomes a blank
        // and the scan moves on by one, without which the loop would stand still.
        if (n == 0) {
            out += ' ';
            ++i;
            continue;
        }
        const bool breaks = cp < 0x20 || cp == 0x7F || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
        if (breaks) {
            out += ' ';
        } else {
            // Copies the character's own bytes, so accented letters come through unchanged.
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

// The separator goes between texts only; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += separator;
        out += texts[i];
    }
    return out;
}

// "dataSet=<uid>" for each, joined by "&".
template <class Uids>
std::string datasets(const Uids& uids) {
    // Two uids a and b give "dataSet=a&dataSet=b". There is no "&" at either end because the
    // script's values() puts a "?" before it and "&period=" after it.
    std::vector<std::string> parts;
    for (const auto& uid : uids) parts.push_back("dataSet=" + std::string(uid));
    return joined(parts, "&");
}

// ------------------------------------------------------------ periods

struct IsoWeek {
    int year;
    int week;
};

IsoWeek iso_week(chr::sys_days day) {
    // The ISO week belongs to the year of its Thursday.
    const unsigned weekday = chr::weekday(day).iso_encoding();  // Monday 1 .. Sunday 7
    // Moves to the Thursday of the same Monday-to-Sunday week: +3 from a Monday, -3 from a Sunday.
    // A 31 December that is a Monday thus becomes 3 January, and 2 / 7 + 1 makes it week 1 of the
    // next year.
    const chr::sys_days thursday = day + chr::days(4 - static_cast<int>(weekday));
    const chr::year year = chr::year_month_day(thursday).year();
    const chr::sys_days first = chr::sys_days(year / chr::January / 1);
    return {static_cast<int>(year), static_cast<int>((thursday - first).count() / 7 + 1)};
}

// The week number is not padded, so codes do not sort by week as text: "2024W10" comes before
// "2024W2".
std::string week_code(const IsoWeek& w) { return std::to_string(w.year) + "W" + std::to_string(w.week); }

// The reverse of week_code, for codes made by it: "2024W10" gives 2024 and 10.
IsoWeek week_of_code(const std::string& code) {
    const std::size_t w = code.find('W');
    return {std::stoi(code.substr(0, w)), std::stoi(code.substr(w + 1))};
}

// The digit test comes first so that stoi cannot throw. "202400", "202413" and "000012" are all
// refused.
bool is_month(std::string_view text) {
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int month = std::stoi(std::string(text.substr(4, 2)));
    return text.substr(0, 4) != "0000" && month >= 1 && month <= 12;
}

// compose relies on this before it takes months.front() and converts its year to a number.
void check_months(const std::vector<std::string>& months) {
    if (months.empty()) throw base::ValueError("no month to fetch");
    for (const auto& m : months) {
        if (!is_month(m)) throw base::ValueError("not a month (YYYYMM): " + base::json_line(m));
    }
}

// The reference points into `record` and is valid only as long as the parsed document is.
const Json& text_member(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        throw base::ValueError(std::string("orgunit_tree_LM.json: a district record without a text \"") + key + "\"");
    return *it;
}

}  // namespace

const std::string& dhis_address() {
    static const std::string address = CORVANE_DHIS_HOST;
    return address;
}

// Drops the prefix wherever it occurs, not just at the start, and turns blanks into underscores:
// "District Haut Lac" gives "Haut_Lac". The result is used in file names and as the key in the
// district map.
std::string district_key(std::string_view orgunit_name) {
    std::string out;
    constexpr std::string_view prefix = "District ";
    for (std::size_t i = 0; i < orgunit_name.size();) {
        if (orgunit_name.substr(i, prefix.size()) == prefix) {
            i += prefix.size();
        } else {
            out += orgunit_name[i];
            ++i;
        }
    }
    std::replace(out.begin(), out.end(), ' ', '_');
    return out;
}

// Reads the file again on each call, so a changed tree or data home takes effect at once.
DistrictMap district_ids() { return district_ids(apppaths::META() / "orgunit_tree_LM.json"); }

DistrictMap district_ids(const fs::path& file) {
    const Json records = base::parse_json_nan(base::read_file(file), "orgunit_tree_LM.json");
    if (!records.is_array()) throw base::ValueError("orgunit_tree_LM.json: not a list of units");
    DistrictMap map;
    for (const Json& r : records) {
        if (!r.is_object()) throw base::ValueError("orgunit_tree_LM.json: not a list of units");
        auto level = r.find("level");
        if (level == r.end()) throw base::ValueError("orgunit_tree_LM.json: a record without \"level\"");
        // Only level 3 units are districts here. The comparison as double accepts 3 and 3.0 alike,
        // and a level that is not a number skips the record. Records skipped here need neither a
        // name nor an id.
        if (!level->is_number() || level->get<double>() != 3) continue;
        std::string key = district_key(text_member(r, "name").get_ref<const std::string&>());
        const std::string& id = text_member(r, "id").get_ref<const std::string&>();
        auto held = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == key; });
        // When two units give the same key, the later id wins but the entry keeps its first place,
        // so the map stays in file order with unique keys.
        if (held != map.end()) {
            held->second = id;
        } else {
            map.emplace_back(std::move(key), id);
        }
    }
    return map;
}

// Lists each ISO week with at least one day in the month, so a week across a month's end is
// returned for both months.
std::vector<std::string> weeks_of_month(std::string_view yyyymm) {
    if (!is_month(yyyymm)) throw base::ValueError("not a month (YYYYMM): " + base::json_line(std::string(yyyymm)));
    const chr::year year{std::stoi(std::string(yyyymm.substr(0, 4)))};
    const chr::month month{static_cast<unsigned>(std::stoi(std::string(yyyymm.substr(4, 2))))};
    std::vector<std::string> weeks;
    // Steps day by day until the month changes. A 30-day month that starts on a Sunday gives six
    // weeks: that Sunday, four full weeks and the Monday at the end.
    for (chr::sys_days day{year / month / 1}; chr::year_month_day(day).month() == month; day += chr::days(1)) {
        std::string code = week_code(iso_week(day));
        if (std::find(weeks.begin(), weeks.end(), code) == weeks.end()) weeks.push_back(std::move(code));
    }
    return weeks;
}

// Keys hold underscores, so blanks in the request are replaced before comparing. The returned key
// is one of the map's own.
std::string resolve_district(std::string_view district, const DistrictMap& map) {
    std::string candidate(district);
    std::replace(candidate.begin(), candidate.end(), ' ', '_');
    // The exact match has to come before the search by part: with the keys "Nord_Est" and "Est", a
    // request for "Est" would otherwise find "Nord_Est".
    for (const auto& [key, id] : map) {
        if (key == candidate) return key;
    }
    const std::string wanted = base::to_lower(candidate);
    // Ignores case and accepts any part of a key; the first hit in file order is taken, even if
    // others would match as well.
    for (const auto& [key, id] : map) {
        if (base::to_lower(key).find(wanted) != std::string::npos) return key;
    }
    std::vector<std::string> known;
    for (const auto& entry : map) known.push_back(entry.first);
    std::sort(known.begin(), known.end());
    throw Stop("unknown district '" + std::string(district) + "'; known: " + joined(known, ", "));
}

namespace {

// The resolved key travels with the text because build needs it for the file name.
struct Script {
    std::string key;
    std::string text;
};

// Everything that depends on one month uses months.front(), the first in the caller's order, which
// need not be the earliest. Months are checked before the district tree is read.
Script compose(std::string_view district, const std::vector<std::string>& months,
               const std::optional<std::string>& need_population_year) {
    check_months(months);
    const DistrictMap map = district_ids();
    const std::string key = resolve_district(district, map);
    // The search cannot fail, since resolve_district returned a key of this very map. `ou` refers
    // into `map`, which therefore has to live until the templates are filled.
    const std::string& ou = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == key; })->second;

    // Every week of every month once: by (ISO year, week) for the weekly
    // block, in code-point order for the rates' period list.
    std::vector<std::string> weeks;
    for (const auto& m : months) {
        for (auto& w : weeks_of_month(m)) {
            // Neighbouring months share the week that crosses their border; fetching it twice
            // would put its rows into the merged weekly file twice.
            if (std::find(weeks.begin(), weeks.end(), w) == weeks.end()) weeks.push_back(std::move(w));
        }
    }
    std::vector<std::string> weeks_by_number = weeks;
    // Compares year, then week, as numbers, so that "2024W2" comes before "2024W10" in the weekly
    // file.
    std::stable_sort(weeks_by_number.begin(), weeks_by_number.end(), [](const auto& a, const auto& b) {
        const IsoWeek x = week_of_code(a), y = week_of_code(b);
        return std::pair{x.year, x.week} < std::pair{y.year, y.week};
    });
    std::vector<std::string> weeks_by_text = weeks;
    std::sort(weeks_by_text.begin(), weeks_by_text.end());

    std::vector<std::string> items;
    // An item is "<dataset>.<metric>", every dataset with every metric. The script splits on the
    // same dot to tell weekly items from monthly ones.
    for (auto ds : RATE_DS) {
        for (auto metric : RATE_METRICS) items.push_back(std::string(ds) + "." + std::string(metric));
    }
    std::vector<std::string> chunks;
    // Keeps each analytics request to at most RATE_CHUNK items; the last chunk may be shorter. 25
    // items in chunks of 10 would give 10, 10 and 5.
    for (std::size_t at = 0; at < items.size(); at += RATE_CHUNK) {
        const std::vector<std::string> chunk(items.begin() + static_cast<std::ptrdiff_t>(at),
                                             items.begin() + static_cast<std::ptrdiff_t>(std::min(at + RATE_CHUNK, items.size())));
        chunks.push_back(joined(chunk, ";"));
    }

    // Campaigns and TB outcomes follow the year of the first month alone, even when the months run
    // into another year.
    const std::string year = months.front().substr(0, 4);
    // An empty year counts as none given, so no population block or file name is added.
    const bool population = need_population_year && !need_population_year->empty();
    const int this_year = std::stoi(year);
    // Covers the year before as well: a first month of 202403 gives 2023 and 2024, each with a
    // file of its own.
    const std::vector<std::string> tb_years{std::to_string(this_year - 1), std::to_string(this_year)};
    // The population file, when asked for: the other names hold the key,
    // which the script puts in from its own constant.
    std::vector<std::string> population_files;
    if (population) population_files.push_back("POPULATION_" + *need_population_year + "_LM.csv");

    std::vector<std::string> pieces;
    // literal() and list() bring their own quotes and brackets, so the templates have none around
    // these tokens. Text for the comment lines goes through note() instead, where a line break
    // would turn the rest into code.
    pieces.push_back(base::fill(OPENING, {{"__KEY_NOTE__", note(key)},
                                          {"__MONTHS_NOTE__", note(joined(months, ", "))},
                                          {"__HOST_NOTE__", note(dhis_address())},
                                          {"__OU__", literal(ou)},
                                          {"__KEY__", literal(key)},
                                          {"__FIRST__", literal(months.front())},
                                          {"__MONTH_LIST__", list(months)},
                                          {"__POPULATION_FILES__", list(population_files)},
                                          {"__YEAR__", literal(year)},
                                          {"__TB_YEARS__", list(tb_years)}}));
    // Same order as __MONTH_LIST__ above, so the files are saved in the order in which `unsaved`
    // names them.
    for (const auto& m : months) {
        pieces.push_back(base::fill(MONTHLY, {{"__MONTH_NOTE__", note(m)},
                                              {"__MONTH__", literal(m)},
                                              {"__DATASETS__", literal(datasets(MONTHLY_DS))}}));
    }
    pieces.push_back(base::fill(WEEKLY, {{"__WEEKS__", list(weeks_by_number)},
                                         {"__DATASETS__", literal(datasets(WEEKLY_DS))}}));
    // Here __MONTH_LIST__ is a single string joined by ";", as the period dimension takes it,
    // whereas OPENING gets an array under the same token.
    pieces.push_back(base::fill(RATES, {{"__WEEKLY_DATASETS__", list(WEEKLY_DS)},
                                        {"__CHUNKS__", list(chunks)},
                                        {"__MONTH_LIST__", literal(joined(months, ";"))},
                                        {"__WEEK_LIST__", literal(joined(weeks_by_text, ";"))}}));
    if (population) {
        std::vector<std::string> units;
        // All districts' ids, not just the chosen one, since this file covers the region.
        for (const auto& entry : district_ids()) units.push_back(entry.second);
        pieces.push_back(base::fill(POPULATION, {{"__YEAR_NOTE__", note(*need_population_year)},
                                                 {"__YEAR__", literal(*need_population_year)},
                                                 {"__UNITS__", list(units)},
                                                 {"__DATASETS__", literal(datasets(std::array{POPULATION_DS}))}}));
    }
    pieces.push_back(base::fill(CAMPAIGNS, {{"__YEAR_NOTE__", note(year)},
                                            {"__YEAR__", literal(year)},
                                            {"__DATASETS__", literal(datasets(CAMPAIGN_DS))}}));
    for (const std::string& tb_year : tb_years) {
        std::vector<std::string> quarters;
        // The year 2023 gives "2023Q1" to "2023Q4".
        for (int q = 1; q <= 4; ++q) quarters.push_back(tb_year + "Q" + std::to_string(q));
        pieces.push_back(base::fill(TB, {{"__YEAR_NOTE__", note(tb_year)},
                                         {"__YEAR__", literal(tb_year)},
                                         {"__QUARTERS__", list(quarters)},
                                         {"__DATASETS__", literal(datasets(TB_DS))}}));
    }
    pieces.push_back(std::string(CLOSING));
    return {key, joined(pieces, "\n")};
}

}  // namespace

// Gives the text without writing a file, though it still reads the district tree and throws on the
// same bad input as build.
std::string script_text(std::string_view district, const std::vector<std::string>& months,
                        const std::optional<std::string>& need_population_year) {
    return compose(district, months, need_population_year).text;
}

fs::path build(std::string_view district, const std::vector<std::string>& months,
               const std::optional<std::string>& need_population_year) {
    // Composing comes first, so an unknown district or a bad month throws before any folder is
    // created.
    const Script script = compose(district, months, need_population_year);
    const fs::path folder = apppaths::data("fetch_scripts");
    fs::create_directories(folder);
    clear_abandoned_temporaries(folder);
    // Only the district and the first month make up the name, so a later script with the same two
    // takes the same path, even if its other months differ.
    const fs::path file =
        folder / base::path_from("fetch_" + base::safe_file_part(script.key) + "_" + base::safe_file_part(months.front()) + ".js");
    base::write_file_atomic(file, base::text_file_line_ends(script.text));
    return file;
}

}  // namespace corvane::legacy::halvern::fetch_request
