/*
 * Runs a review for one scope and period, from the command line to the printed table and the Word
 * file. The entry point reads the arguments and loads the rules, the run loads the dataset, and
 * the evaluation judges the facilities before it groups them into districts for the region.
 * Everything found travels in one Results value, which also takes over the dataset, so later steps
 * read the data from there. For a period of several months the run then adds the figures of the
 * period before. A ValueError from the run or the document ends as a printed message and exit code
 * 2.
 */
#include "products/rh/review.hpp"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text_forms.hpp"
#include "core/dhis2/reference.hpp"
#include "core/periods.hpp"
#include "core/render/profiles.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "products/rh/document.hpp"
#include "products/rh/selftest.hpp"

namespace corvane::products::rh::review {

using base::ValueError;
namespace db = core::store::db;

// Gives year then month as six digits, so comparing two of them as text follows time: 202512 sorts
// before 202601.
std::string local_month() { return base::format_time(base::local_time_now(), "%Y%m"); }

namespace {

void check_period(std::string_view period, const MonthClock& clock) {
    const auto months = core::periods::months_for(period);
    if (months.back() > clock()) {
        throw ValueError(std::string(period) + " is not over yet; a review covers a finished period.");
    }
}

// The period of the same length just before, its totals and mortality.
void previous_period(Results& results, const std::string& scope, const Rules& rules) {
    // Each month moves back by the number of months in the period. For 2026Q1 that is three, so
    // 202601 to 202603 become 202510 to 202512.
    const auto& months = results.dataset.months;
    const int n = static_cast<int>(months.size());
    std::vector<std::string> earlier;
    for (const auto& m : months) earlier.push_back(data::shift(m, -n));
    db::Connection conn = db::connect();
    // The months held, one index seek each (a DISTINCT over the months
    // asked would pass over every value of them).
    const auto months_held = db::months_held(conn);
    const std::set<std::string> held(months_held.begin(), months_held.end());
    for (const auto& m : earlier) {
        // One missing month is enough to stop. The previous figures then stay empty, as a part of
        // a period would not compare fairly with a whole one.
        if (!held.count(m)) return;
    }

    // Only the variables marked mpdsr are kept, so the second load asks for the death lines and
    // not for the whole form. The shared configuration is the same as in the main run.
    variables::VariableMap deaths;
    for (const auto& [name, v] : rules.variables()) {
        if (v.mpdsr) deaths.set(name, v);
    }
    Rules deaths_rules(std::move(deaths), {}, {}, rules.shared_config());
    // When the months match no standard period, the code is the first and last month with a hyphen
    // between. It serves both to load the data and to name the period in the results.
    const std::string code = core::periods::covering(earlier).value_or(earlier.front() + "-" + earlier.back());
    auto ds = data::load(conn, scope, code, deaths_rules, false);
    conn.close();

    // The earlier figures in the run's layout (the deaths-only rules hold a
    // layout of their own).
    std::vector<Values> maps;
    for (const auto& u : ds.units) {
        for (const auto& [month, v] : ds.period_values(u.name)) {
            // Values are copied by variable name, since the same position can mean another
            // variable in the other layout. Blanks are skipped, so a figure that was not held
            // stays blank in the new row.
            Values row = Values(rules.layout());
            for (std::size_t i = 0; i < v.size(); ++i) {
                double x = v.at(i);
                if (!is_blank(x)) row.set(ds.layout->names()[i], x);
            }
            maps.push_back(std::move(row));
        }
    }
    results.previous_totals = engine::sum_months(maps, rules.layout());
    results.previous_mortality = engine::mortality_rates(results.previous_totals, rules);
    results.previous_period = code;
}

}  // namespace

// Checks the period before opening the store, then loads, evaluates and adds the comparison. Rules
// passed in are used as they are; without them the stored mapping is loaded.
Results run(std::string_view scope_text, std::string_view period, std::optional<Rules> given, const MonthClock& clock) {
    check_period(period, clock);
    const std::string scope = core::dhis2::reference::scope_name(scope_text);
    Rules rules = given ? std::move(*given) : variables::load();

    // The lambda keeps the connection open only for the load, so it is closed before the
    // evaluation starts and before previous_period opens its own.
    data::Dataset ds = [&] {
        db::Connection conn = db::connect();
        auto loaded = data::load(conn, scope, period, rules);
        conn.close();
        return loaded;
    }();
    if (ds.units.empty()) {
        throw ValueError("No facility of " + scope + " was expected to report in " + std::string(period) +
                         " or reported anything in it.");
    }
    // Both arguments are moved away here, so the lines below go through results.
    Results results = evaluate(std::move(ds), std::move(rules));
    // A review of a single month gets no previous period; evaluate judges it against a window of
    // months instead.
    if (results.dataset.months.size() != 1) previous_period(results, scope, results.rules);
    return results;
}

// Works on data already loaded and opens no connection itself. The previous period is left empty
// for run to fill in.
Results evaluate(data::Dataset ds, Rules rules) {
    const std::string scope = ds.scope;

    // The silent register check runs when both death lines are read and
    // every month of its window holds one of them somewhere.
    bool silent_ran = rules.is_mapped(Var::STILLBIRTHS_ALL) && rules.is_mapped(Var::NEONATAL_DEATHS_EARLY);
    if (silent_ran) {
        // For each month one facility with either line filled is enough, and the first month
        // without any turns the check off for the whole run. Otherwise a month that nobody entered
        // would look like silence. If the window is empty, the loop does not run and the check
        // stays on.
        for (const auto& m : ds.silent_months) {
            bool held = false;
            for (const auto& u : ds.units) {
                const MonthValues* per_month = ds.values.find(u.name);
                if (!per_month) continue;
                auto it = per_month->find(m);
                if (it != per_month->end() &&
                    (!is_blank(it->second[Var::STILLBIRTHS_ALL]) || !is_blank(it->second[Var::NEONATAL_DEATHS_EARLY]))) {
                    held = true;
                    break;
                }
            }
            if (!held) {
                silent_ran = false;
                break;
            }
        }
    }

    const bool one_month = ds.months.size() == 1;
    std::vector<engine::UnitResult> units;
    std::vector<engine::Outlier> outliers;
    base::OrderedMap<std::optional<engine::Reporting>> reporting;
    base::OrderedMap<long long> tested;
    std::set<std::string> without_history;
    std::vector<const MonthValues*> histories;
    std::vector<std::pair<std::string, double>> silent;
    std::set<std::string> silent_applies;
    // In the region each district's facilities are judged by the rules its
    // own review uses: a line none of its facilities holds is not on its
    // form, so it is neither required of them nor counted against them, even
    // where other districts fill it.
    std::map<std::string, Rules> district_rules;  // ascending by name
    if (scope == "REGION") {
        for (const auto& u : ds.units) {
            const std::string district = u.district.value_or("");
            // The rules are worked out once per district, at the first of its facilities.
            if (district_rules.count(district)) continue;
            auto [unused, absent] = data::lines_not_held(ds, rules, district);
            Rules own = rules;
            own.set_absent_from_form(std::move(absent));
            own.set_unused(std::move(unused));
            district_rules.emplace(district, std::move(own));
        }
    }
    // Outside the region the map is empty and the run's own rules are returned. The result is a
    // reference into the map, which is complete by now and does not change afterwards.
    auto rules_of = [&](const std::string& district) -> const Rules& {
        auto it = district_rules.find(district);
        return it == district_rules.end() ? rules : it->second;
    };
    for (const auto& u : ds.units) {
        const Rules& own = rules_of(u.district.value_or(""));
        auto months = ds.period_values(u.name);
        auto history = ds.history_values(u.name);
        std::optional<std::vector<Values>> window;
        // The window is handed over only for a one-month review; for longer periods it stays
        // unset.
        if (one_month) window = ds.window_list(ds.window_months, u.name);
        auto result = engine::evaluate_unit(u.name, months, own, u.surgery, window);
        // The grouping by district below reads this entry back without testing for it, so it has
        // to be set for every facility, even as an empty name.
        result.extra.set("district", u.district.value_or(""));
        result.extra.set("health_area", u.health_area.value_or(""));
        units.push_back(std::move(result));
        for (auto& o : engine::outliers(u.name, months, history, own)) outliers.push_back(std::move(o));
        tested.set(u.name, engine::outliers_tested(months, history, own));
        if (!engine::outlier_history(history, own)) without_history.insert(u.name);
        // Points into the dataset, and is null for a facility without values. These pointers are
        // the reason the history gaps are computed before the dataset is moved.
        histories.push_back(ds.values.find(u.name));
        const RateMap* rates = ds.rates.find(u.name);
        // A facility with no rates is passed on with an empty map, so it still gets an entry.
        reporting.set(u.name, engine::reporting(rates ? *rates : RateMap{}, ds.months, ds.rate_window));
        if (silent_ran) {
            // Two separate answers are kept: whether the facility is flagged, and whether the
            // check applies to it at all given its deliveries. quality_ranks needs both.
            auto [flagged, deliveries] = engine::silent(ds.window_list(ds.silent_months, u.name), own);
            if (flagged) silent.emplace_back(u.name, deliveries);
            if (engine::silent_applies(deliveries, own)) silent_applies.insert(u.name);
        }
    }

    std::vector<const Values*> unit_totals;
    // Taking addresses is sound only because the list of units has stopped growing; a later
    // push_back could move them.
    for (const auto& r : units) unit_totals.push_back(&r.totals);
    Values totals = engine::sum_months(unit_totals, rules.layout());

    std::vector<engine::DistrictResult> districts;
    if (scope == "REGION") {
        std::map<std::string, std::vector<std::size_t>> groups;  // ascending by name
        // Facilities are grouped by index, and those without a district fall together under the
        // empty name.
        for (std::size_t i = 0; i < units.size(); ++i) groups[*units[i].extra.find("district")].push_back(i);
        for (const auto& [district, members] : groups) {
            std::optional<Values> window_totals;
            // The district's window is summed from the monthly rows of its facilities. The test on
            // the district name treats a missing one as empty, just as the grouping did.
            if (one_month) {
                std::vector<Values> maps;
                for (const auto& u : ds.units) {
                    if (u.district.value_or("") != district) continue;
                    for (auto& v : ds.window_list(ds.window_months, u.name)) maps.push_back(std::move(v));
                }
                window_totals = engine::sum_months(maps, rules.layout());
            }
            std::vector<engine::UnitResult> group;
            // These are copies, because the full list of units also goes into the results.
            for (std::size_t i : members) group.push_back(units[i]);
            districts.push_back(
                engine::evaluate_district(district, std::move(group), rules_of(district), window_totals));
        }
    }

    auto mortality = engine::mortality_rates(totals, rules);
    auto history_gaps = engine::history_gaps(ds.history_months, histories, rules);
    // The members are filled by position, so this list must follow the order in which Results
    // declares them. The rules are copied and the rest is moved, so the locals must not be read
    // after this.
    Results results{std::move(ds),        rules,
                    std::move(units),     std::move(outliers),
                    std::move(reporting), std::move(silent),
                    std::move(totals),    std::move(mortality),
                    std::move(districts), silent_ran,
                    std::nullopt,         Values(),
                    {},                   {},
                    std::move(tested),    std::move(without_history),
                    std::move(history_gaps), std::move(silent_applies)};
    // Readiness reads the dataset where the results now hold it.
    results.readiness = data::readiness(results.dataset, results.rules);
    return results;
}

// Brings together per facility what evaluate stored in separate places, matched by facility name.
// A facility without outliers or without a tested count goes in with 0.
base::OrderedMap<engine::QualityRank> Results::quality_ranks() const {
    std::map<std::string, long long> outlier_count;
    for (const auto& o : outliers) ++outlier_count[o.unit];
    std::set<std::string> flagged;
    for (const auto& [name, deliveries] : silent) flagged.insert(name);
    base::OrderedMap<engine::QualityRank> out;
    for (const auto& u : units) {
        // Three states are kept apart: unset when the check did not run or does not apply to the
        // facility, false when it applied and found nothing, true when it was flagged.
        std::optional<bool> silent_flag;
        if (silent_ran && silent_applies.count(u.unit)) silent_flag = flagged.count(u.unit) > 0;
        const auto* rep = reporting.find(u.unit);
        const auto* n = tested.find(u.unit);
        auto count = outlier_count.find(u.unit);
        out.set(u.unit, engine::quality_rank(u, rep ? *rep : std::nullopt,
                                             count == outlier_count.end() ? 0 : count->second, n ? *n : 0,
                                             silent_flag));
    }
    return out;
}

namespace {

// Counts bytes, so it suits plain ASCII text. Longer text comes back whole, not cut: "12.5" at
// width 6 on the right gets two leading spaces, while a text of 8 bytes is unchanged.
std::string pad(std::string_view text, std::size_t width, bool right = false) {
    std::string t(text);
    if (t.size() >= width) return t;
    return right ? std::string(width - t.size(), ' ') + t : t + std::string(width - t.size(), ' ');
}

// The first `count` characters (not bytes) of a UTF-8 text.
std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t i = 0, chars = 0;
    while (i < text.size() && chars < count) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length: "é" starts with 0xC3, which
        // shifted right by 5 is 6, so it takes two bytes. The limit on the return keeps a
        // character cut off at the end from reaching past the text.
        i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        ++chars;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
}

std::string pad_chars(std::string_view text, std::size_t width) {
    std::size_t chars = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so accented names line up in
    // the table. "Médé" is 6 bytes but 4 characters, and gets two spaces at width 6.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    std::string t(text);
    if (chars < width) t += std::string(width - chars, ' ');
    return t;
}

}  // namespace

// Only reads the results and writes plain text, so the rules can be checked without building a
// document.
void summary(const Results& r, std::ostream& out) {
    std::vector<std::string> absent(r.dataset.absent_from_form.begin(), r.dataset.absent_from_form.end());
    // Sorted so that the list reads the same whatever order the set holds.
    std::sort(absent.begin(), absent.end());
    std::string absent_text;
    for (std::size_t i = 0; i < absent.size(); ++i) absent_text += (i ? ", " : "") + absent[i];
    out << "  " << r.dataset.scope << " " << r.dataset.period << ": " << r.units.size() << " facilities; "
        << r.rules.required().size() << " required variables (" << absent.size()
        << " absent from the form: " << (absent.empty() ? "none" : absent_text) << ").\n";
    out << "  " << pad("Facility", 42) << " " << pad("status", 10) << " " << pad("compl.", 6, true) << " "
        << pad("DQ", 6, true) << "  flags\n";
    std::vector<const engine::UnitResult*> order;
    for (const auto& u : r.units) order.push_back(&u);
    // Scored facilities come first, lowest score on top, and equal scores go by name. The scores
    // are read only once both are known to exist. Facilities scored 75, none and 40 print as 40,
    // 75, none.
    std::stable_sort(order.begin(), order.end(), [](const engine::UnitResult* a, const engine::UnitResult* b) {
        if (a->scored() != b->scored()) return a->scored();
        if (a->scored() && *a->score != *b->score) return *a->score < *b->score;
        return a->unit < b->unit;
    });
    for (const auto* u : order) {
        std::string flags;
        for (auto e : u->checks) {
            if (!e.value.flagged()) continue;
            if (!flags.empty()) flags += " ";
            // A check id ends in "!" when its status is HARD and in "?" for other flagged ones.
            flags += std::string(e.id) + (e.value.status == engine::Status::HARD ? "!" : "?");
        }
        out << "  " << pad_chars(first_chars(u->unit, 42), 42) << " " << pad(u->status, 10) << " "
            << pad(base::format_fixed(u->completeness_pct, 1), 6, true) << " "
            << pad(u->score ? base::format_fixed(*u->score, 1) : "NS", 6, true) << "  " << flags << "\n";
    }
    out << "  Outliers: " << r.outliers.size() << "; silent reporting: " << r.silent.size() << ".\n";
}

// The streams and the clock are parameters, so a caller can run the whole command with its own
// output and its own current month.
int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const MonthClock& clock) {
    CLI::App app(
        "Run the RH review: read the scope and period, apply every rule, return results.\n"
        "\n"
        "  corvane-rh Dunor 202606\n"
        "  corvane-rh REGION 2026Q1\n"
        "\n"
        "The Word document is built from what the run returns; the summary per\n"
        "facility is enough to check the rules against the store and against DHIS2.",
        "corvane-rh");
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    app.failure_message(core::store::importer::usage_error);
    std::string scope, period, lang = "en";
    bool selftest = false, preview = false, console = false;
    app.add_option("scope", scope, "a district name, or REGION for the whole region");
    app.add_option("period", period, "YYYYMM, YYYYQn, YYYYSn or YYYY");
    app.add_option("--lang", lang)->check(CLI::IsMember({"en", "fr"}));
    app.add_flag("--selftest", selftest, "invented facilities in a separate store, watermarked");
    app.add_flag("--preview-mpdsr", preview, "switch the MPDSR mapping on before the DMO confirms it; watermarked");
    app.add_flag("--console", console, "print a summary, write no document");
    // When the parser returns a status, the command ends there with that status, before the rules
    // or the store are touched.
    if (auto status = core::store::importer::parse_command(app, args, out, err)) return *status;
    base::use_utf8_console();
    Rules rules = variables::load();
    std::string watermark, suffix;
    // The self-test builds its store before the run reads it, and replaces a scope or period given
    // on the command line. It also wins over the preview when both flags are set. Both modes
    // confirm the rules and mark the document with a watermark and a file suffix.
    if (selftest) {
        selftest::build_store();
        scope = std::string(selftest::SCOPE);
        period = std::string(selftest::PERIOD);
        rules = rules.with_confirmed();
        watermark = std::string(core::render::profiles::SELF_TEST_WATERMARK);
        suffix = "_SELFTEST";
    } else if (preview) {
        rules = rules.with_confirmed();
        watermark = std::string(lang == "fr" ? document::PREVIEW_WATERMARK_FR : document::PREVIEW_WATERMARK);
        suffix = "_TEST";
    }
    // Tested only after the self-test has filled in its own scope and period, so that --selftest
    // works alone.
    if (scope.empty() || period.empty()) {
        err << core::store::importer::usage_error(&app, CLI::ValidationError("give a district and a period, or --selftest"));
        return 2;
    }
    // An optional, so that the results can be made inside the try block and used after it. The
    // rules are moved into the run and not read again.
    std::optional<Results> results;
    try {
        results = run(scope, period, std::move(rules), clock);
    } catch (const ValueError& e) {
        out << "  " << e.what() << "\n";
        return 2;
    }
    // Printed and flushed before the document is written, so the figures are on screen even if the
    // writing fails.
    summary(*results, out);
    out.flush();
    if (console) return 0;
    std::map<std::string, std::string> paths;
    try {
        paths = document::write(*results, lang, watermark, suffix, "docx");
    } catch (const ValueError& e) {
        out << "  " << e.what() << "\n";
        return 2;
    }
    out << "  Word: " << paths.at("docx") << "\n";
    return 0;
}

}  // namespace corvane::products::rh::review
