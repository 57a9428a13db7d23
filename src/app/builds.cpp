// The product builds: each runs its review, hands the results to its
// writer and adds the two keys every build gives (draft, notes). Nothing is
// caught here: a refusal or failure reaches the caller unchanged, and the
// files written before it stay.
#include "app/builds.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/smoke.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"
#include "core/render/slides.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/review.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"

namespace corvane::app::actions {

namespace builds {

BuildResult malaria_review(const BuildRequest& request) {
    // `draft` is accepted and ignored: the letter names each missing month
    // and never refuses an incomplete period.
    const auto review = products::malaria::review::run(request.scope, request.period);
    const auto written = products::malaria::document::write(review, request.lang, request.fmt);
    BuildResult out;
    out.markdown = base::path_from(written.markdown);
    if (written.docx) out.docx = base::path_from(*written.docx);
    if (written.pptx) out.pptx = base::path_from(*written.pptx);
    out.slides = written.slides;
    out.draft = false;
    out.notes = std::vector<std::string>{};
    return out;
}

bool test_generation(const products::rh::variables::Rules& rules) {
    for (const auto& [name, v] : rules.variables())
        if (v.mpdsr && !v.parts.empty() && !v.confirmed) return true;
    return false;
}

BuildResult rh_review(const BuildRequest& request) {
    namespace rh = products::rh;
    // `draft` is accepted and ignored: the review never refuses an
    // incomplete period; the readiness notes name what is missing.
    auto rules = rh::variables::load();
    std::string_view watermark;
    std::string_view suffix;
    if (test_generation(rules)) {
        // The death sections are computed and shown before the District
        // Medical Officer signs the mapping off, under a watermark and a name
        // no final report takes.
        rules = rules.with_confirmed();
        watermark = request.lang == "fr" ? rh::document::PREVIEW_WATERMARK_FR : rh::document::PREVIEW_WATERMARK;
        suffix = "_TEST";
    }
    const auto results = rh::review::run(request.scope, request.period, std::move(rules));
    const auto written = rh::document::write(results, request.lang, watermark, suffix, request.fmt);
    BuildResult out;
    const auto text = [&](const char* key) -> std::optional<std::filesystem::path> {
        auto it = written.find(key);
        if (it == written.end() || it->second.empty()) return std::nullopt;
        return base::path_from(it->second);
    };
    out.markdown = text("markdown");
    out.docx = text("docx");
    out.pptx = text("pptx");
    if (auto it = written.find("slides"); it != written.end() && !it->second.empty())
        out.slides = std::stoi(it->second);
    out.draft = false;
    out.notes = readiness_lines(results.readiness, request.scope, request.lang);
    return out;
}

namespace {

EpiDriver& epi_driver_seam() {
    static EpiDriver driver;
    return driver;
}

}  // namespace

void set_epi_driver(EpiDriver driver) { epi_driver_seam() = std::move(driver); }

std::vector<std::string> epi_notes(const legacy::epi_report::epi_report::Generated& result, std::string_view lang) {
    const std::string name = source_label(result.source, lang);
    std::vector<std::string> lines{T(lang, "Denominators: " + name + ".", "D\u00e9nominateurs : " + name + ".")};
    const std::string& year = result.population_year_substituted;
    if (!year.empty())
        lines.push_back(T(lang, "No CIS population is held for this year; the " + year + " population was used.",
                          "Aucune population CIS n'est disponible pour cette ann\u00e9e ; celle de " + year +
                              " a \u00e9t\u00e9 utilis\u00e9e."));
    if (!result.unread_why.empty())
        lines.push_back(T(lang,
                          "The list of the value cells that held no number could not be read (" + result.unread_why +
                              "): the report leaves those cells out of its figures to validate. The next import sets "
                              "the list aside and makes it again.",
                          "La liste des cellules de valeur sans nombre n'a pas pu \u00eatre lue (" + result.unread_why +
                              ") : le rapport ne compte pas ces cellules parmi les chiffres \u00e0 valider. Le "
                              "prochain import la met de c\u00f4t\u00e9 et la refait."));
    return lines;
}

namespace {

// The EPI tree's districts as (UID, name), in tree order; none when the
// tree cannot be read, so that the window still offers the reference's.
std::vector<std::pair<std::string, std::string>> epi_tree_districts() {
    namespace epi_config = legacy::epi_report::epi_config;
    std::vector<std::pair<std::string, std::string>> out;
    try {
        for (const auto& [name, uid] : epi_config::districts()) out.emplace_back(uid, name);
    } catch (const std::system_error&) {
        return {};
    } catch (const base::ValueError&) {
        return {};
    }
    return out;
}

std::optional<std::string> tree_name_of(const std::vector<std::pair<std::string, std::string>>& tree,
                                        std::string_view uid) {
    for (const auto& [id, name] : tree)
        if (id == uid) return name;
    return std::nullopt;
}

}  // namespace

std::vector<std::string> epi_districts() {
    const auto tree = epi_tree_districts();
    std::vector<std::string> out;
    for (const auto& district : core::dhis2::reference::DISTRICTS)
        out.push_back(tree_name_of(tree, district.uid).value_or(std::string(district.name)));
    // In code-point order, as the reference gives its own names.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return base::compare_code_points(a, b) < 0;
    });
    return out;
}

std::string epi_scope(std::string_view scope) {
    if (base::to_upper(scope) == core::dhis2::reference::REGION_SCOPE) return std::string(scope);
    const auto tree = epi_tree_districts();
    // A name the tree holds is that district, even where the reference
    // gives the same name to another UID (two districts that swapped names).
    for (const auto& [id, name] : tree)
        if (name == scope) return name;
    if (const auto uid = core::dhis2::reference::district_id(scope))
        if (auto name = tree_name_of(tree, *uid)) return *name;
    return std::string(scope);
}

BuildResult epi(const BuildRequest& request) {
    namespace epi_config = legacy::epi_report::epi_config;
    namespace epi_report = legacy::epi_report::epi_report;
    namespace targets = legacy::epi_report::targets;
    smoke::epi_tool();
    // The EPI home is read once: every place of this build lies under the
    // same one, even if the environment changes meanwhile.
    const std::filesystem::path home = core::paths::epi_home();
    const std::filesystem::path data = home / "data";
    epi_config::redirect_parsed(data / "parsed");
    // The list's place first: redirecting the reports seeds it there when
    // it is missing, and never overwrites one that stands.
    epi_config::set_non_vaccinating_file(data / "non_vaccinating.json");
    epi_config::redirect_reports(core::paths::reports_dir());

    const std::string_view source = request.source.value_or("") == targets::CIS ? targets::CIS : targets::MICROPLAN;
    const EpiDriver& seam = epi_driver_seam();
    epi_report::Generated made;
    try {
        const std::vector<std::string> outputs{request.fmt};
        // The imported rows carry the tree's names: a district renamed in
        // DHIS2 is found under its new name, whichever name the window had.
        const std::string scope = epi_scope(request.scope);
        made = seam ? seam(scope, request.period, request.lang, source, request.draft, outputs)
                    : epi_report::generate(scope, request.period, request.lang, source, request.draft, outputs);
    } catch (const epi_report::MissingMonths& refusal) {
        // The window offers a draft for this one refusal; an entry of
        // neither shape is refused by epi_gaps instead.
        throw core::periods::IncompletePeriod(epi_gaps(refusal.months), request.lang);
    }
    if (made.markdown.empty()) throw std::runtime_error("the EPI report build wrote no Markdown file");

    BuildResult out;
    out.markdown = base::path_from(made.markdown);
    if (made.docx) out.docx = base::path_from(*made.docx);
    if (made.pptx) out.pptx = base::path_from(*made.pptx);
    out.slides = made.slides;
    out.draft = made.draft;
    out.findings = made.findings;
    out.notes = epi_notes(made, request.lang);
    return out;
}

}  // namespace builds

core::periods::Gaps epi_gaps(const std::vector<std::string>& months) {
    const auto is_month = [](std::string_view word) { return word.size() == 6 && base::is_ascii_digits(word); };
    core::periods::Gaps gaps;
    for (const auto& entry : months) {
        std::vector<std::string> words = base::split_whitespace(entry);
        if (words.size() >= 2 && is_month(words.back())) {
            std::string district = words.front();
            for (std::size_t i = 1; i + 1 < words.size(); ++i) district += " " + words[i];
            gaps[words.back()].push_back(std::move(district));
        } else if (words.size() == 1 && is_month(words.front())) {
            gaps[words.front()].push_back("not imported");
        } else {
            std::string all;
            for (std::size_t i = 0; i < months.size(); ++i) all += (i ? ", " : "") + months[i];
            throw base::ValueError("months with no data: " + all);
        }
    }
    return gaps;
}

BuildResult deck_from_markdown(const std::filesystem::path& markdown, std::string_view lang, std::string_view footer,
                               std::string_view scope, const std::vector<std::string>& skip) {
    std::filesystem::path deck = markdown;
    deck.replace_extension(".pptx");
    const auto written = core::render::slides::from_markdown(markdown, deck, footer, lang, scope, true, skip);
    BuildResult out;
    out.pptx = base::path_from(written.pptx);
    out.slides = static_cast<int>(written.slides);
    return out;
}

}  // namespace corvane::app::actions
