// The immunisation report build: from the parsed cache to the Markdown, the
// Word document and the performance deck of one scope and period.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/district/context_and_coverage.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/quality.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/tracers.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "office/errors.hpp"

namespace corvane::legacy::epi_report::epi_report {

using i18n::T;
using Lines = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is corrected, so a span measured with it
// cannot come out negative.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The block is taken by value and its strings are moved out, so a section's returned lines are
// appended without copying their text. An empty block adds nothing.
void append_block(Lines& lines, Lines block) {
    lines.insert(lines.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
}

bool wants(const std::vector<std::string>& outputs, std::string_view kind) {
    return std::find(outputs.begin(), outputs.end(), kind) != outputs.end();
}

// The sections of a district report after the title and the preamble.
void district_form(Lines& lines, const report_context::Context& ctx, const targets::Targets& target_set,
                   const quality::Findings& findings, const std::shared_ptr<ingest_epi::Cache>& parsed,
                   std::size_t& items_found) {
    namespace s1 = epi_sections;
    namespace s2 = epi_sections2;
    namespace s3 = epi_sections3;
    // The order in this list is the order of the sections in the report. The functions are called
    // through one pointer type, so a section with another signature needs its own call, as the
    // tracer block below has.
    for (auto* section : {&s1::background, &s1::objectives, &s1::communication, &s1::completeness, &s1::sessions,
                          &s1::coverage_by_antigen, &s2::consistency, &s2::zero_dose, &s2::malaria, &s2::hpv,
                          &s2::tetanus, &s2::by_facility, &s2::by_month, &s2::five_years})
        append_block(lines, (*section)(ctx));
    append_block(lines, tracers::section(ctx, T("### 4.1.12 Tracer vaccines compared with previous years",
                                                "### 4.1.12 Vaccins traceurs compar\u00e9s aux ann\u00e9es "
                                                "pr\u00e9c\u00e9dentes")));
    for (auto* section : {&s3::stocks, &s3::surveillance, &s3::outbreak}) append_block(lines, (*section)(ctx));
    // Collected once and passed to all three closing sections, so the conclusion, the
    // recommendations and the action plan start from the same list, and the count handed back is
    // the size of that list.
    const auto items = s3::collect_findings(ctx);
    items_found = items.size();
    for (auto* section : {&s3::conclusion, &s3::recommendations, &s3::action_plan})
        append_block(lines, (*section)(ctx, items));
    // Section 11's parts and the two that follow it share one numbering,
    // this build's own.
    quality::Numbering numbering;
    // The order of these three statements decides the numbers. Each heading is drawn from the
    // numbering in its own statement; two draws as arguments of one call would have no guaranteed
    // order.
    append_block(lines, quality::section(ctx.model, target_set, findings, numbering));
    append_block(lines, dq_ranking::section(ctx, parsed,
                                            quality::next_heading("Data quality ranking by health facility",
                                                                  "Classement de la qualit\u00e9 des donn\u00e9es "
                                                                  "par formation sanitaire",
                                                                  numbering)));
    append_block(lines, dq_ranking::problems_section(
                            ctx, parsed,
                            quality::next_heading("Data quality problems by facility and month",
                                                  "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par formation "
                                                  "et par mois",
                                                  numbering)));
}

// The regional canvas with the ranking, the problems and the tracer block
// at the end of its section 6.
void regional_form(Lines& lines, const report_context::Context& ctx, std::string_view source,
                   const std::shared_ptr<ingest_epi::Cache>& parsed, std::size_t& items_found) {
    Lines canvas = epi_regional::build(ctx, source);
    // The numbers 6.3, 6.4 and 6.5 are written into the headings, not counted, so moving one of
    // the three blocks means renumbering the others by hand.
    Lines ranking = dq_ranking::section(ctx, parsed,
                                        T("### 6.3 Data quality ranking by district",
                                          "### 6.3 Classement de la qualit\u00e9 des donn\u00e9es par district"));
    append_block(ranking,
                 dq_ranking::problems_section(ctx, parsed,
                                              T("### 6.4 Data quality problems by district and month",
                                                "### 6.4 Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par "
                                                "district et par mois")));
    append_block(ranking, tracers::section(ctx, T("### 6.5 Tracer vaccines compared with previous years",
                                                  "### 6.5 Vaccins traceurs compar\u00e9s aux ann\u00e9es "
                                                  "pr\u00e9c\u00e9dentes")));
    append_block(lines, _with_ranking(std::move(canvas), std::move(ranking)));
    // The regional form has no closing sections here to pass the findings to; they are collected
    // for their number alone, which ends up in the build's result.
    items_found = epi_sections3::collect_findings(ctx).size();
}

}  // namespace

// Gaps are tested from the widest down: months absent for the whole scope first, then months
// absent for single districts. The first kind found decides the note or the exception, so district
// gaps go unmentioned while a whole month is missing. No gap gives no note, whatever allow_draft
// says.
std::optional<std::string> _draft_note(const epi_data::Model& model, std::string_view lang, bool allow_draft) {
    if (!model.months_absent.empty()) {
        if (!allow_draft) throw MissingMonths(model.months_absent);
        std::string missing;
        for (const auto& month : model.months_absent) {
            if (!missing.empty()) missing += ", ";
            missing += periods::label(month, lang);
        }
        // The month labels follow the lang argument while T takes no language and goes by the one
        // set earlier, so the caller has to pass the language that set_lang returned or the
        // sentence could mix two.
        return T("DRAFT \u2014 no data for " + missing + ". Percentages understate the period.",
                 "PROJET \u2014 aucune donn\u00e9e pour " + missing +
                     ". Les pourcentages sous-estiment la p\u00e9riode.");
    }
    if (model.district_months_absent.empty()) return std::nullopt;
    if (!allow_draft) {
        // The exception carries every pair with the month as the model holds it. The six-name
        // limit and the readable month labels below apply to the note alone.
        std::vector<std::string> pairs;
        for (const auto& [district, month] : model.district_months_absent) pairs.push_back(district + " " + month);
        throw MissingMonths(std::move(pairs));
    }
    constexpr std::size_t kNamed = 6;
    std::string named;
    const auto& pairs = model.district_months_absent;
    for (std::size_t i = 0; i < std::min(pairs.size(), kNamed); ++i) {
        if (i) named += ", ";
        named += pairs[i].first + " " + periods::label(pairs[i].second, lang);
    }
    // With 8 missing pairs the loop names the first 6 and this adds " and 2 more"; with exactly 6
    // it adds nothing. The test also keeps the unsigned subtraction from wrapping round when there
    // are fewer than 6.
    if (pairs.size() > kNamed) named += " and " + std::to_string(pairs.size() - kNamed) + " more";
    return T("DRAFT - no data for " + named + ". Regional totals for those months are understated.",
             "PROJET - aucune donn\u00e9e pour " + named + ". Les totaux r\u00e9gionaux de ces mois sont sous-estim\u00e9s.");
}

// The Markdown file, the deck and the figures of a build all take this stem, so a second build
// with the same arguments writes to the same names. The fixture prefix keeps self-test output from
// replacing a real report.
std::string _stem(std::string_view scope, std::string_view period, std::string_view source, std::string_view lang,
                  bool fixture) {
    std::string stem = fixture ? "FIXTURE_LM_EPI_" : "LM_EPI_";
    stem += base::safe_file_part(_slug(scope));
    stem += "_" + base::safe_file_part(period);
    stem += "_" + base::safe_file_part(source);
    stem += "_" + base::safe_file_part(lang);
    return stem;
}

std::vector<std::string> _with_ranking(std::vector<std::string> canvas, std::vector<std::string> ranking) {
    // The first line beginning "## 7." marks the place. The test is on the start of the line, so
    // "### 7.1" or "## 17." does not match. When there is no such line, the iterator is the end
    // and the ranking goes after the whole canvas.
    const auto at = std::find_if(canvas.begin(), canvas.end(),
                                 [](const std::string& line) { return line.starts_with("## 7."); });
    // The canvas is wrapped around the ranking: the part before section 7 goes in front, the rest
    // behind. A canvas of A, "## 7. B", C with a ranking of R gives A, R, "## 7. B", C. Moving
    // strings out does not resize the canvas, so the iterator still holds for the second insert.
    ranking.insert(ranking.begin(), std::make_move_iterator(canvas.begin()), std::make_move_iterator(at));
    ranking.insert(ranking.end(), std::make_move_iterator(at), std::make_move_iterator(canvas.end()));
    return ranking;
}

namespace {

// The deck's label of the denominator source, in the report language: the
// record the run loaded, with the year of its figures.
std::string deck_source_label(std::string_view source, const targets::Targets* held) {
    if (held) return narrative::targets_name(held);
    const std::string year(targets::MICROPLAN_YEAR);
    return source == targets::MICROPLAN ? T(year + " microplan", "microplan " + year)
                                        : T("CIS population", "population CIS");
}

// Both public generate functions end here. The cache comes through a callback so that its loading
// falls inside the measured time. Missing data raises an exception before the report files are
// written.
Generated build_report(const std::function<std::shared_ptr<ingest_epi::Cache>()>& load, std::string_view scope,
                       std::string_view period, std::string_view lang, std::string_view source, bool allow_draft,
                       const std::vector<std::string>& outputs, Timings* timings) {
    const auto started = Clock::now();
    Timings spent;
    epi_config::ensure_dirs();
    // This has to come before the first T call, which takes its language from here. The returned
    // value serves the labels and the context, while the file stem and the result keep lang as the
    // caller wrote it.
    const std::string language = i18n::set_lang(lang);

    const auto loading = Clock::now();
    const std::shared_ptr<ingest_epi::Cache> parsed = load();
    spent.load_seconds = seconds_since(loading);
    const bool fixture = parsed->fixture;

    // One memo per build: the run's model, its history and every model or
    // denominator a section asks for again are made once.
    report_context::Memo memo(parsed);
    // The shared pointer keeps the model alive to the end of the function; the plain reference
    // below depends on it.
    const std::shared_ptr<const epi_data::Model> held = memo.shared_model(scope, period);
    const epi_data::Model& model = *held;

    // A period with no data at all is refused even when drafts are allowed: a draft needs at least
    // one month present.
    if (model.months_present.empty())
        throw base::ValueError("No imported data covers " + std::string(period) + " for " + std::string(scope) +
                               ". Fetch and import it first.");
    std::optional<std::string> draft_note = _draft_note(model, language, allow_draft);

    const targets::Targets& target_set = memo.targets(source, scope, periods::year_of(period));
    const quality::Findings findings = quality::assess(model, target_set);

    const std::string stem = _stem(scope, period, source, lang, fixture);
    figures::Figures drawn(scope, period, stem);

    History history = build_history(memo, scope, period);
    // The targets, findings, figures and memo are passed as bare addresses of objects held by this
    // call, so the context must not be kept after the build returns. Designated initialisers must
    // stay in the order in which the struct declares its fields.
    report_context::Context ctx{.model = model,
                                .targets = &target_set,
                                .findings = &findings,
                                .figures = &drawn,
                                .scope = std::string(scope),
                                .period = std::string(period),
                                .lang = language,
                                .history = std::move(history),
                                .memo = &memo};

    Lines lines = epi_vocabulary::title_block(ctx);
    append_block(lines, _preamble(ctx, source));
    std::size_t items = 0;
    // The scope is compared in upper case, so "Region" also selects the regional form. Any other
    // scope is handled as a district.
    if (base::to_upper(scope) == "REGION")
        regional_form(lines, ctx, source, parsed, items);
    else
        district_form(lines, ctx, target_set, findings, parsed, items);

    if (fixture) {
        const std::string synthetic = T("SELF-TEST FIXTURE DATA. These figures are invented. Not a report.",
                                        "DONN\u00c9ES DE TEST. Ces chiffres sont fictifs. Ceci n'est pas un "
                                        "rapport.");
        // The fixture warning goes in front of a missing-months note and does not replace it. With
        // no such note the warning stands alone.
        draft_note = draft_note && !draft_note->empty() ? synthetic + "  " + *draft_note : synthetic;
    }

    const fs::path reports = epi_config::folders().REPORTS;
    const fs::path markdown = reports / base::path_from(stem + ".md");
    const std::string text = base::text_file_lines(lines);
    // The Markdown is saved whatever the outputs list asks for; the list governs the Word document
    // and the deck.
    office::save_replacing(markdown, text);
    drawn.clear_others();

    Generated out;
    out.markdown = base::path_text(markdown);
    if (wants(outputs, "docx")) {
        epi_docx::Renderer renderer;
        // From the text this build wrote: another build of the same report
        // may have replaced the file since.
        out.docx = base::path_text(renderer.render_text(markdown, text, scope, lang, draft_note));
    }
    if (wants(outputs, "pptx")) {
        // This is a view into draft_note, not a copy, so the string must stay unchanged until the
        // deck is built.
        const std::optional<std::string_view> deck_note =
            draft_note ? std::optional<std::string_view>(*draft_note) : std::nullopt;
        const epi_pptx::BuildResult deck = epi_pptx::build(
            ctx, deck_source_label(source, ctx.targets), reports / base::path_from(stem + ".pptx"), parsed, deck_note);
        out.pptx = deck.pptx;
        out.slides = static_cast<int>(deck.slides);
        out.deck_charts = deck.charts;
    }
    out.figures = drawn.count();
    out.scope = std::string(scope);
    out.period = std::string(period);
    out.source = std::string(source);
    out.lang = std::string(lang);
    // A fixture build counts as a draft too, even with no month missing, because its warning has
    // been put into the same note.
    out.draft = draft_note && !draft_note->empty();
    out.fixture = fixture;
    out.population_year_substituted = target_set.year_substituted;
    out.unread_why = parsed->unread_why;
    // Absent months can reach the result only when drafts are allowed; otherwise _draft_note has
    // already thrown.
    out.months_absent = model.months_absent;
    for (const auto& [district, month] : model.district_months_absent)
        out.district_months_absent.push_back(district + " " + month);
    out.findings = static_cast<int>(items);
    out.areas = static_cast<int>(model.area_names().size());
    out.facilities = static_cast<int>(model.facility_names().size());

    // The memo's counters are read last, so that models first asked for by the Word document or
    // the deck are counted as well.
    spent.model_seconds = memo.model_seconds();
    spent.models_built = memo.models_built();
    spent.total_seconds = seconds_since(started);
    if (timings) *timings = spent;
    return out;
}

}  // namespace

// The cache is read inside the callback, once the folders and the language are set. Timings are
// not handed back from this form.
Generated generate(std::string_view scope, std::string_view period, std::string_view lang, std::string_view source,
                   bool allow_draft, const std::vector<std::string>& outputs) {
    return build_report([] { return std::make_shared<ingest_epi::Cache>(ingest_epi::load_parsed()); }, scope,
                        period, lang, source, allow_draft, outputs, nullptr);
}

// The cache must not be null, since the build reads its fixture flag at once. Capturing the
// parameter by reference is sound because the callback is used only while this call is running.
Generated generate(std::shared_ptr<ingest_epi::Cache> parsed, std::string_view scope, std::string_view period,
                   std::string_view lang, std::string_view source, bool allow_draft,
                   const std::vector<std::string>& outputs, Timings* timings) {
    return build_report([&parsed] { return parsed; }, scope, period, lang, source, allow_draft, outputs, timings);
}

}  // namespace corvane::legacy::epi_report::epi_report
