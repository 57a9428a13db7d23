#include "products/dqr/build.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <set>

#include <CLI/CLI.hpp>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/indicators/compute.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "core/render/refresh.hpp"
#include "core/render/render.hpp"
#include "core/store/db.hpp"
#include "products/dqr/document.hpp"
#include "products/dqr/feedback.hpp"
#include "products/dqr/workbook.hpp"

namespace corvane::products::dqr {

namespace compute = core::indicators::compute;
namespace registry = core::indicators::registry;
namespace db = core::store::db;
using core::i18n::T;

std::optional<std::string> refusal(std::string_view programme_name) {
    const std::string name = base::to_lower(base::strip(programme_name));
    if (name == "rh") return "Reproductive health uses its own review: corvane-rh <district> <period>";
    if (name == "malaria") return "Malaria uses its own review: corvane-malaria <district> <period>";
    return std::nullopt;
}

namespace {

// The district as the store spells it, when a held month names it in
// other capitals; the scope as typed otherwise.
std::string store_spelling(const std::string& scope, const Coverage& coverage, const std::vector<std::string>& months) {
    const std::string folded = base::casefold(scope);
    for (const auto& m : months) {
        auto it = coverage.find(m);
        if (it == coverage.end()) continue;
        for (const auto& d : it->second)
            if (base::casefold(d) == folded) return d;
    }
    return scope;
}

std::vector<std::string> held(const std::vector<std::string>& months, const Coverage& coverage) {
    std::vector<std::string> out;
    for (const auto& m : months)
        if (coverage.contains(m)) out.push_back(m);
    return out;
}

// The series as the writers read them: the month maps, which only the
// checks need, are left behind (on a regional year they are most of the
// memory the run holds while the documents are built).
SeriesMap without_months(const SeriesMap& series) {
    SeriesMap out;
    for (const auto& [key, s] : series) {
        checks::Series slim(s.indicator);
        slim.element_id = s.element_id;
        slim.element_name = s.element_name;
        slim.candidates = s.candidates;
        slim.by_facility = s.by_facility;
        slim.by_area = s.by_area;
        slim.by_district = s.by_district;
        slim.facility_area = s.facility_area;
        slim.facility_district = s.facility_district;
        out.set(key, std::move(slim));
    }
    return out;
}

void write_lines(const std::filesystem::path& path, const Lines& lines) {
    base::write_file_atomic(path, base::text_file_lines(lines));
}

}  // namespace

BuildResult build(const std::string& programme_name, const std::string& scope, const std::string& period,
                  const std::string& lang, bool draft, std::optional<bool> feedback) {
    BuildResult out;
    auto clock = std::chrono::steady_clock::now();
    auto lap = [&](const char* stage) {
        const auto now = std::chrono::steady_clock::now();
        out.seconds.emplace_back(stage, std::chrono::duration<double>(now - clock).count());
        clock = now;
    };
    core::i18n::set_lang(lang);
    core::paths::ensure_dirs();
    if (auto refused = refusal(programme_name)) throw Refused(*refused);
    const Programme& programme = registry::programme(programme_name);
    const std::vector<std::string> months = core::periods::months_for(period);
    const bool region = is_region(scope);

    Coverage coverage;
    std::vector<std::string> present, absent, baseline_present, last_year;
    Gaps gap_map;
    SeriesMap series, history, previous;
    compute::Rows rows;
    bool last_year_apart = false;
    db::open_store([&](db::Connection& conn) {
        coverage = db::coverage_map(conn);
        for (const auto& m : months) (coverage.contains(m) ? present : absent).push_back(m);
        if (present.empty())
            throw base::ValueError("The store holds no data for " + period + ". Fetch and import it first.");
        gap_map = gaps(scope, months, coverage);
        if (!gap_map.empty() && !draft) throw core::periods::IncompletePeriod(gap_map, lang);
        // The reads filter on the store's own spelling of the district, so a
        // scope typed in other capitals reads the same rows the gap check saw.
        const std::optional<std::string> district =
            region ? std::nullopt : std::optional<std::string>(store_spelling(scope, coverage, present));
        baseline_present = held(baseline_months(period), coverage);
        std::vector<std::string> earlier;
        for (const auto& m : present) earlier.push_back(std::to_string(std::stoi(m.substr(0, 4)) - 1) + m.substr(4));
        last_year = held(earlier, coverage);
        // A year's review compares with the very months of its baseline: the
        // same window, built once.
        last_year_apart = last_year != baseline_present && !last_year.empty();
        // One reading for the three windows: the store's key leads with the
        // element, so a reading passes over every stored month of the
        // elements it reads, whichever months it keeps; each window then
        // takes its own months from the rows. The elements are read in two
        // halves at once.
        std::vector<std::string> wanted = present;
        wanted.insert(wanted.end(), baseline_present.begin(), baseline_present.end());
        if (last_year_apart) wanted.insert(wanted.end(), last_year.begin(), last_year.end());
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        std::vector<const registry::Indicator*> readers;
        for (const auto& [key, ind] : programme.indicators) readers.push_back(&ind);
        rows = compute::rows_read_by_halves(conn, readers, wanted, district);
    });
    // The store is closed (its page cache let go) before the windows are
    // built from the rows read.
    lap("read store");
    series = compute::build_many(rows.only_months(present), programme, present);
    lap("read period");
    compute::ElementPins pins;
    for (const auto& [key, s] : series) pins[key] = s.element_id;
    if (!baseline_present.empty())
        history = compute::build_many(rows.only_months(baseline_present), programme, baseline_present, &pins);
    lap("read baseline");
    if (last_year_apart) previous = compute::build_many(rows.only_months(last_year), programme, last_year, &pins);
    rows = compute::Rows();
    lap("read last year");

    checks::Review review;
    checks::outliers(series, present, history, review);
    checks::run_rules(programme.rules, series, review, "facility", scope, &history, static_cast<int>(months.size()));
    const int year = std::stoi(present.back().substr(0, 4));
    const SeriesMap& earlier_series = last_year == baseline_present ? history : previous;
    std::vector<perf::Result> results;
    for (const auto& m : perf::measures(programme.performance))
        if (auto r = perf::assess(m, series, earlier_series, programme.rules, review, year))
            results.push_back(std::move(*r));
    // The writers read the period's series only: the other windows go now,
    // before the documents are built.
    history.clear();
    previous.clear();
    series = without_months(series);
    // The windows and month maps just let go are most of what the reads
    // took; handed back, the documents start from what is still in use.
    base::release_free_memory();
    lap("engine");

    // The workbook is made on a worker while the Markdown and the Word
    // document are written (the language is set; nothing process-wide is
    // touched there), and saved after them, so that a document that cannot
    // be written leaves no workbook behind, as when the steps ran in turn.
    const Run run{programme, scope, period, lang, series, review, results};
    double workbook_seconds = 0.0;
    std::future<std::string> workbook = std::async(std::launch::async, [&run, &workbook_seconds] {
        const auto start = std::chrono::steady_clock::now();
        std::string bytes = workbook_bytes(run);
        workbook_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return bytes;
    });

    Lines lines = document(programme, scope, period, lang, series, review, present, absent, baseline_present, coverage);
    const Lines seven = section_performance(results, !last_year.empty(), scope, lang);
    lines.insert(lines.end(), seven.begin(), seven.end());

    std::string scope_part = base::safe_file_part(scope);
    std::replace(scope_part.begin(), scope_part.end(), ' ', '_');
    std::string stem = "DQR_" + base::safe_file_part(programme.name) + "_" + scope_part + "_" +
                       base::safe_file_part(period) + "_" + base::safe_file_part(lang);
    if (!gap_map.empty()) stem += "_DRAFT";
    const std::filesystem::path folder = core::paths::reports_dir();
    std::filesystem::create_directories(folder);

    out.markdown = folder / base::path_from(stem + ".md");
    write_lines(out.markdown, lines);
    lines = Lines();  // the renderer reads the file written
    lap("markdown");
    core::render::docx::RenderOptions options;
    core::render::docx::Cover cover;
    cover.programme_en = "Data quality review: " + programme.label_en;
    cover.programme_fr = "Revue de la qualité des données : " + programme.label_fr;
    cover.signatory_en = "Validated by: " + std::string(30, '_');
    cover.signatory_fr = "Validé par : " + std::string(30, '_');
    options.cover = cover;
    if (!gap_map.empty())
        options.watermark = T("DRAFT: the store does not hold the whole period. Not for circulation.",
                              "PROJET : la période n'est pas entièrement disponible. Ne pas diffuser.");
    // The frame of the office's other reports: what the review covers at
    // the top of every page (the cover's included), the page numbers at
    // its foot, and contents lists that are never left to a field update.
    options.running_header = running_header(programme, scope, period, lang);
    options.running_footer = "";
    const bool word = core::render::docx::system_word() != nullptr;
    options.seed_contents = !word;
    out.docx = core::render::docx::render(out.markdown, scope, lang, options);
    if (word) core::render::docx::refresh_fields(out.docx);
    lap("word");

    const std::string book = workbook.get();
    out.seconds.emplace_back("workbook", workbook_seconds);
    out.workbook = save_workbook(folder / base::path_from(stem + "_facilities.xlsx"), book);
    lap("workbook wait+save");
    if (feedback.value_or(!region)) {
        out.feedback = write_feedback(folder, stem, run);
        lap("feedback");
    }

    out.draft = !gap_map.empty();
    for (const auto& [m, missing] : gap_map) out.incomplete_months[m] = missing.size();
    out.programme = programme.name;
    out.scope = scope;
    out.period = period;
    out.lang = lang;
    out.months_present = present;
    out.months_absent = absent;
    out.baseline_months = baseline_present.size();
    for (const auto& [key, s] : series) out.indicators_reported += s.reported();
    out.indicators_defined = series.size();
    out.findings = review.findings.size();
    out.extreme = review.of_severity({"extreme"}).size();
    out.moderate = review.of_severity({"moderate"}).size();
    out.not_assessed = review.not_assessed.size();
    std::set<std::string> units;
    for (const auto& f : review.findings)
        if (f.unit_level == "facility") units.insert(f.unit);
    out.facilities = units.size();
    for (const auto& r : results)
        out.performance.push_back({r.measure.id, {r.graded("met").size(), r.graded("below").size(), r.unreliable().size()}});
    return out;
}

namespace {

std::string list_text(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    return std::to_string(items.size()) + " (" + items.front() + ".." + items.back() + ")";
}

}  // namespace

std::vector<std::string> result_lines(const BuildResult& r) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> feedback;
    for (const auto& p : r.feedback) feedback.push_back(base::path_text(p));
    std::string incomplete = "{";
    for (const auto& [m, n] : r.incomplete_months)
        incomplete += (incomplete.size() > 1 ? ", '" : "'") + m + "': " + std::to_string(n);
    incomplete += "}";
    std::string performance = "{";
    for (const auto& [id, c] : r.performance)
        performance += (performance.size() > 1 ? ", '" : "'") + id + "': {'met': " + std::to_string(c.met) +
                       ", 'below': " + std::to_string(c.below) + ", 'unreliable': " + std::to_string(c.unreliable) + "}";
    performance += "}";
    entries = {{"markdown", base::path_text(r.markdown)},
               {"docx", base::path_text(r.docx)},
               {"workbook", base::path_text(r.workbook)},
               {"feedback", feedback.empty() ? "none" : ""},
               {"draft", r.draft ? "True" : "False"},
               {"incomplete_months", incomplete},
               {"programme", r.programme},
               {"scope", r.scope},
               {"period", r.period},
               {"lang", r.lang},
               {"months_present", list_text(r.months_present)},
               {"months_absent", list_text(r.months_absent)},
               {"baseline_months", std::to_string(r.baseline_months)},
               {"indicators_reported", std::to_string(r.indicators_reported)},
               {"indicators_defined", std::to_string(r.indicators_defined)},
               {"findings", std::to_string(r.findings)},
               {"extreme", std::to_string(r.extreme)},
               {"moderate", std::to_string(r.moderate)},
               {"not_assessed", std::to_string(r.not_assessed)},
               {"facilities", std::to_string(r.facilities)},
               {"performance", performance}};
    std::vector<std::string> out;
    for (const auto& [key, value] : entries) {
        std::string line = "  " + key;
        line.resize(2 + 22, ' ');
        if (key != "feedback" || feedback.empty()) {
            out.push_back(line + " " + value);
            continue;
        }
        // Every sheet written, each on a line of its own under the first.
        out.push_back(line + " " + feedback.front());
        for (std::size_t i = 1; i < feedback.size(); ++i) out.push_back(std::string(2 + 22 + 1, ' ') + feedback[i]);
    }
    return out;
}

int main(const std::vector<std::string>& args) {
    CLI::App app{"The data quality review, for any programme that has a definition file.\n"
                 "Reproductive health and malaria have their own reviews (corvane-rh and corvane-malaria) and are\n"
                 "refused here; the programme left is epi, a command-line check beside the immunisation report that\n"
                 "the window offers. Example:\n"
                 "  corvane-dqr epi Dunor 2026Q1 --lang fr\n"
                 "The document follows the WHO Data Quality Review framework: dimensions 1 and 2 are computed here;\n"
                 "dimension 3 needs survey estimates that the unit supplies and dimension 4 needs both denominator\n"
                 "sources, and each of the two says that it was not assessed rather than being dropped without a word.",
                 "corvane-dqr"};
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    std::string programme, scope, period, lang = "en";
    bool draft = false, feedback = false;
    app.add_option("programme", programme, "epi (rh and malaria have their own reviews)")->required();
    app.add_option("scope", scope, "a district name, or REGION")->required();
    app.add_option("period", period, "YYYYMM, YYYYQn, YYYYSn or YYYY")->required();
    app.add_option("--lang", lang)->check(CLI::IsMember({"en", "fr"}))->capture_default_str();
    app.add_flag("--draft", draft, "build even if the period is incomplete; watermarked");
    app.add_flag("--feedback", feedback, "facility feedback sheets for a regional review too");
    std::vector<std::string> argv(args.rbegin(), args.rend());
    try {
        app.parse(argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << app.help() << "corvane-dqr: error: " << e.what() << "\n";
        return 2;
    }
    if (auto refused = refusal(programme)) {
        std::cout << "  " << *refused << "\n";
        return 2;
    }
    try {
        const BuildResult r = build(programme, scope, period, lang, draft, feedback ? std::optional<bool>(true) : std::nullopt);
        for (const auto& line : result_lines(r)) std::cout << line << "\n";
        return 0;
    } catch (const core::periods::IncompletePeriod& e) {
        std::cout << "  " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "corvane-dqr: error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace corvane::products::dqr

