/*
 * Joins three sources by element id: the indicator definitions matched against catalogue names,
 * the dataset bundle, and the counts of values in the local store. Control enters through main,
 * which parses the arguments and hands over to one of two modes. The listing mode matches each
 * variable's indicators against the catalogue; the page mode searches the names with a keyword
 * table, then marks the elements the definitions already match. Both gather their ids before
 * asking for counts, so the store is opened at most once per run.
 */
#include "products/rh/mapping.hpp"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/platform.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/paths.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "products/rh/variables.hpp"

namespace corvane::products::rh::mapping {

namespace registry = core::indicators::registry;
namespace fs = std::filesystem;

namespace {

using Candidates = std::vector<std::pair<std::string, std::string>>;

// The sort is stable, so elements with equal names keep the order they were collected in. Names
// compare byte by byte, which for UTF-8 is code point order: a name starting with É comes after
// one starting with z.
void sort_by_name(Candidates& list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
}

// Counts code points rather than bytes, so the cut cannot fall inside a character: é takes two
// bytes in UTF-8 but counts as one.
std::string first_chars(std::string_view text, std::size_t count) {
    std::u32string cps = base::to_u32(text);
    if (cps.size() > count) cps.resize(count);
    return base::to_utf8(cps);
}

}  // namespace

// The indicator is tested on the name as the catalogue holds it; only the returned copy is
// trimmed, and the sort then works on the trimmed form.
std::vector<std::pair<std::string, std::string>> matches(const registry::Indicator& indicator) {
    Candidates out;
    for (const auto& [id, name] : core::dhis2::metadata::load().elements) {
        if (indicator.matches(name)) out.emplace_back(id, base::strip(name));
    }
    sort_by_name(out);
    return out;
}

// When the store exists, each id asked for gets an entry, even with 0 values. Callers must
// therefore read a missing entry and a zero count the same way, as check and mpdsr_page do.
std::map<std::string, Held> store_counts(const std::vector<std::string>& ids) {
    std::map<std::string, Held> out;
    const fs::path file = core::paths::store_file();
    // A missing store is an ordinary case, not an error: this returns before open_store is
    // reached.
    if (!fs::exists(file)) return out;
    core::store::db::open_store(file, [&](core::store::Connection& conn) {
        // An aggregate without GROUP BY yields one row even when nothing matches, so a single step
        // per id is enough. The count is then 0 and both months are NULL, hence the optional
        // reads.
        auto st = conn.prepare("SELECT COUNT(*), MIN(month), MAX(month) FROM data_value WHERE element_id = ?");
        for (const auto& id : ids) {
            st.bind(1, id);
            st.step();
            out[id] = Held{st.integer(0), st.optional_text(1), st.optional_text(2)};
            // One prepared statement serves all the ids, so it is reset before the next one is
            // bound.
            st.reset();
        }
    });
    return out;
}

// Works in two passes: the first matches every variable and collects the ids, the second prints
// with the counts in hand. An indicator that finds nothing is reported in the listing and does not
// change the result, which stays 0.
int check(std::ostream& out) {
    const auto rules = variables::load();
    const auto& programme = registry::programme("rh");
    struct Row {
        std::string name;
        // Not owned: it points at a variable of the rules loaded above, so a row is valid only as
        // long as they are.
        const variables::Variable* variable;
        std::vector<std::pair<std::string, Candidates>> keys;
    };
    std::vector<Row> rows;
    std::vector<std::string> ids;
    for (const auto& [name, v] : rules.variables()) {
        Row row{name, &v, {}};
        // Parts come before fallback, so a variable's main lines print first. If both lists are
        // empty the row keeps no keys, which the second pass prints as having no RMA line.
        for (const auto* list : {&v.parts, &v.fallback}) {
            for (const auto& key : *list) {
                auto found = matches(*programme.get(key));
                // The ids are copied out before the list is moved into the row. Two keys matching
                // one element push its id twice, which only makes store_counts write the same
                // entry again.
                for (const auto& [id, n] : found) ids.push_back(id);
                row.keys.emplace_back(key, std::move(found));
            }
        }
        rows.push_back(std::move(row));
    }
    const auto counts = store_counts(ids);
    out << "RH review variables: " << rules.variables().size() << "; required and mapped: " << rules.required().size()
        << "; FP methods: " << rules.methods().size() << ".\n\n";
    for (const auto& row : rows) {
        out << row.name << "  [" << row.variable->status() << ", " << (row.variable->required ? "required" : "optional")
            << "]\n";
        if (row.keys.empty()) out << "    no RMA line: its checks and indicators are skipped\n";
        for (const auto& [key, found] : row.keys) {
            if (found.empty()) out << "    " << key << ": NOT FOUND in the catalogue\n";
            for (const auto& [id, name] : found) {
                auto it = counts.find(id);
                // Without a store there are no entries, and a default Held has 0 values, so it
                // prints the same text as an element counted at 0.
                Held held = it == counts.end() ? Held{} : it->second;
                out << "    " << key << ": " << id << "  " << first_chars(name, 90) << "  (";
                if (held.values > 0) {
                    out << held.values << " values " << held.first.value_or("None") << ".." << held.last.value_or("None");
                } else {
                    out << "no values in the store";
                }
                out << ")\n";
            }
        }
        out << "\n";
    }
    return 0;
}

// An element in several datasets gets several names, and one in none gets no entry. A bundle
// without dataSets gives an empty map.
std::map<std::string, std::vector<std::string>> dataset_index() {
    const auto bundle = base::read_json(core::paths::res("metadata", "meta_bundle.json"));
    std::map<std::string, std::vector<std::string>> out;
    if (!bundle.contains("dataSets")) return out;
    for (const auto& ds : bundle.at("dataSets")) {
        // A dataset whose name is missing or not text is still indexed, under an empty name. An
        // element found only there ends up as "dataset not listed" on the page.
        const std::string name = ds.contains("name") && ds.at("name").is_string() ? ds.at("name").get<std::string>() : "";
        if (!ds.contains("dataSetElements")) continue;
        for (const auto& item : ds.at("dataSetElements")) {
            // Unlike the name, these keys are required: at() throws when one is missing, and the
            // error leaves mpdsr_page before discover writes anything.
            out[item.at("dataElement").at("id").get<std::string>()].push_back(name);
        }
    }
    return out;
}

namespace {

// The order here is the order of the page's sections, and each name must equal a variable's name
// for its notes and marks to be found. One matching pattern is enough, whatever the case; [ée]
// accepts the accented and the plain letter, and .{0,40} allows words in between, as in "décès
// maternels survenus en formation". Entries may overlap: "community maternal death" is also found
// by the "maternal death" pattern.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& keywords() {
    static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> table = {
        {"LIVE_BIRTHS", {"naissances? vivantes", "\\bn[ée]s vivants\\b", "live birth"}},
        {"STILLBIRTH_FRESH", {"mort.?n[ée]s?\\s+frais", "fresh stillbirth"}},
        {"STILLBIRTH_MACERATED", {"mort.?n[ée]s?.{0,10}mac[ée]r", "macerated"}},
        {"MAT_DEATHS_HF", {"d[ée]c[èe]s maternels?.{0,40}formation", "maternal death"}},
        {"MAT_DEATHS_COMMUNITY", {"d[ée]c[èe]s maternels?.{0,40}communaut", "community maternal death"}},
        {"MAT_DEATHS_NOTIFIED", {"d[ée]c[èe]s maternels?.{0,40}notifi", "(SDMPR|MPDSR)"}},
        {"MAT_DEATHS_REVIEWED", {"d[ée]c[èe]s maternels?.{0,40}(revu|audit)", "maternal death.{0,20}review"}},
        {"NEONATAL_DEATHS_EARLY",
         {"d[ée]c[èe]s n[ée]onat.{0,40}(pr[ée]coce|24|0.?[àa-].?[67] jours|6.?i[èe]me)", "early neonatal death"}},
        {"NEONATAL_DEATHS_LATE", {"d[ée]c[èe]s n[ée]onat.{0,40}(tardif|7.?i[èe]me|7.?[àa-].?2[78])", "late neonatal"}},
        {"PERINATAL_DEATHS_NOTIFIED", {"d[ée]c[èe]s p[ée]rinat.{0,40}notifi", "perinatal death notified"}},
        {"PERINATAL_DEATHS_REVIEWED",
         {"(d[ée]c[èe]s p[ée]rinat|morti.?naissances?|d[ée]c[èe]s n[ée]onat).{0,40}(revu|audit)", "perinatal review"}},
        {"IDSR_MAT_DEATHS", {"^\\s*MAPE.{0,20}d[ée]c[èe]s maternel"}},
    };
    return table;
}

// Anchored at the start of the name, so "CPN 1" is set aside while "Visite CPN" is not. A prefix
// written without an underscore also takes longer words that begin with it.
const base::Regex& set_aside() {
    static const base::Regex pattern("^\\s*(\\(delete|PBF_|INS_|CRVS_|CBS|Accouchement_|CPN|CPON|C19_|RMACe_|VBG)",
                                     base::Regex::IGNORECASE);
    return pattern;
}

}  // namespace

// Works in three stages: the ids the definitions match, the candidates the keywords find, then the
// text. The mark is only put on candidates, so an element a definition matches but no keyword
// finds does not appear on the page.
std::vector<std::string> mpdsr_page(std::string_view date) {
    const auto rules = variables::load();
    const auto& programme = registry::programme("rh");
    const auto& elements = core::dhis2::metadata::load().elements;
    const auto index = dataset_index();
    std::map<std::string, std::set<std::string>> proposed;
    for (const auto& [name, v] : rules.variables()) {
        // Taking the reference creates the entry, so a variable without parts has an empty set. An
        // id matched by two parts is held once.
        auto& ids = proposed[name];
        for (const auto& key : v.parts) {
            for (const auto& [id, n] : matches(*programme.get(key))) ids.insert(id);
        }
    }
    std::vector<Candidates> candidates;
    // A set, because one element can be found under several entries; the store is then asked about
    // it once.
    std::set<std::string> all_ids;
    for (const auto& [name, patterns] : keywords()) {
        std::vector<base::Regex> compiled;
        for (auto p : patterns) compiled.emplace_back(p, base::Regex::IGNORECASE);
        Candidates found;
        for (const auto& [id, element] : elements) {
            for (const auto& re : compiled) {
                if (re.contains(element)) {
                    found.emplace_back(id, base::strip(element));
                    // Without this break an element matching two patterns of the same entry would
                    // be listed twice.
                    break;
                }
            }
        }
        sort_by_name(found);
        for (const auto& [id, n] : found) all_ids.insert(id);
        candidates.push_back(std::move(found));
    }
    const auto counts = store_counts(std::vector<std::string>(all_ids.begin(), all_ids.end()));

    std::vector<std::string> lines = {
        "# RH review: MPDSR mapping to confirm",
        "",
        "Written " + std::string(date) + " by `corvane-rh-map --discover mpdsr`.",
        "",
        "For each MPDSR variable below, the catalogue elements the review's keywords find. **PROPOSED** marks what "
        "the definition file reads now. Nothing is used until you confirm it: tick the right line, or name another, "
        "and the variable is switched on in `rh.json` (`\"confirmed\": true`).",
        "",
        "\"Values held\" counts what the store has today. The store only keeps elements a definition reads, and these "
        "were added on 2 October 2026, so most show nothing until the next fetch. DHIS2 also does not store a typed 0 "
        "for most death elements, so a count here is the number of months with at least one death, not the number "
        "of months reported.",
        "",
    };
    // Section k pairs keywords()[k] with candidates[k]. They line up because the loop above pushes
    // one list per entry, even an empty one.
    for (std::size_t k = 0; k < keywords().size(); ++k) {
        const std::string name(keywords()[k].first);
        // Null when the definitions hold no variable of this name; the section is still written,
        // without notes or marks.
        const variables::Variable* v = rules.variables().find(name);
        lines.push_back("## " + name);
        lines.emplace_back();
        if (v && !v->notes.empty()) {
            lines.push_back(v->notes);
            lines.emplace_back();
        }
        if (v && v->status() == variables::NO_RMA_LINE) {
            lines.push_back("No RMA line proposed. If the line exists under another wording, name it here.");
            lines.emplace_back();
        }
        Candidates remaining, aside;
        // Both lists keep the order of the candidates, so each stays sorted by name.
        for (const auto& c : candidates[k]) (set_aside().contains(c.second) ? aside : remaining).push_back(c);
        // Also true when every candidate was set aside; the line at the end of the section then
        // still gives their number.
        if (remaining.empty()) {
            lines.push_back("No candidate in the catalogue.");
            lines.emplace_back();
        }
        for (const auto& [id, element] : remaining) {
            // The test on v comes first, so a name unknown to the definitions does not add an
            // entry to proposed.
            const bool mark = v && proposed[name].count(id);
            std::string datasets;
            if (auto it = index.find(id); it != index.end()) {
                for (std::size_t i = 0; i < it->second.size(); ++i) datasets += (i ? "; " : "") + it->second[i];
            }
            if (datasets.empty()) datasets = "dataset not listed";
            auto held = counts.find(id);
            std::string store = held != counts.end() && held->second.values > 0
                                    ? std::to_string(held->second.values) + " values, " + held->second.first.value_or("") +
                                          " to " + held->second.last.value_or("")
                                    : "no values held";
            // The two trailing spaces are a Markdown line break, and the next line's indent keeps
            // it inside the same list item.
            lines.push_back("- [ ] " + std::string(mark ? "**PROPOSED** " : "") + "`" + id + "` " + element + "  ");
            lines.push_back("  " + datasets + "; " + store);
        }
        if (!aside.empty()) {
            lines.emplace_back();
            lines.push_back("Set aside (" + std::to_string(aside.size()) +
                            "): financing, survey and tracker series that share the wording, e.g. " +
                            first_chars(aside.front().second, 70) + ".");
        }
        lines.emplace_back();
    }
    return lines;
}

// The target is compared exactly, and another one is refused before anything is read. The page is
// built in full before the write, so an error while matching leaves an earlier page as it was.
int discover(std::string_view target, std::ostream& out) {
    if (target != "mpdsr") {
        out << "  Only 'mpdsr' can be discovered, not '" << target << "'.\n";
        return 2;
    }
    std::string date = base::format_time(base::local_time_now(), "%Y-%m-%d");
    const std::string text = base::text_file_lines(mpdsr_page(date));
    const fs::path page = core::paths::reports_dir() / "RH_MPDSR_mapping_to_confirm.md";
    core::paths::ensure_dirs();
    // The file name is fixed, so a new run replaces the previous page, including ticks made in it.
    base::write_file_atomic(page, text);
    out << "  Wrote " << base::path_text(page) << "\n";
    out << "  Confirm each variable before the MPDSR sections are used.\n";
    return 0;
}

int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app(
        "What each RH review variable reads, and the MPDSR candidates to confirm.\n"
        "\n"
        "    corvane-rh-map --check\n"
        "    corvane-rh-map --discover mpdsr\n"
        "\n"
        "The command never calls the DHIS2 API (programmatic logins are blocked): both modes run\n"
        "against the catalogue the system ships, metadata/all_dataelements.json, the same list the\n"
        "fetch keep-list is built from, and against the store for how many values each element holds.\n"
        "\n"
        "--check prints every variable: mapped, not confirmed, or no RMA line, with the catalogue\n"
        "elements its indicators match. An indicator that matches several elements reads one of them\n"
        "per period, the one filled in the most facility-months, which the report names.\n"
        "\n"
        "--discover mpdsr writes a page listing, for each MPDSR variable, every catalogue element the\n"
        "keywords find, with the proposed one marked. Nothing is selected by it: the District Medical\n"
        "Officer confirms, and only then does \"confirmed\": true go into the definition file.",
        "corvane-rh-map");
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    app.failure_message(core::store::importer::usage_error);
    bool check_flag = false;
    std::string what;
    auto* c = app.add_flag("--check", check_flag, "every variable, its status and the elements it reads");
    auto* d = app.add_option("--discover", what, "'mpdsr'")->option_text("WHAT");
    c->excludes(d);
    d->excludes(c);
    // Exactly one option must be given: neither mode alone is a default. Past the parse, an unset
    // check_flag therefore means --discover was given and what holds its value.
    app.require_option(1);
    // A status means the parse has already settled the outcome, for instance a usage error, so
    // neither mode may run.
    if (auto status = core::store::importer::parse_command(app, args, out, err)) return *status;
    base::use_utf8_console();
    if (check_flag) return check(out);
    return discover(what, out);
}

}  // namespace corvane::products::rh::mapping
