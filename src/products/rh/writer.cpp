// The review's files: the stem, the Markdown, the Word document with its
// cover, or the deck (saved once more under a time-stamped name when the
// target is held open).
#include <algorithm>
#include <cctype>
#include <memory>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "core/render/refresh.hpp"
#include "core/render/render.hpp"
#include "office/errors.hpp"
#include "products/rh/deck.hpp"
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/regional.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using parts::two;
namespace fs = std::filesystem;
namespace render = core::render::docx;

namespace {

// Only the whole word matches, in any letter case: "Region" does, "Region East" does not. The cast
// to unsigned char is needed because `toupper` is undefined for negative values, which the bytes
// of accented letters can be.
bool regional(std::string_view scope) {
    std::string upper(scope);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper == "REGION";
}


}  // namespace

// Spaces become underscores before the general clean-up. The suffix is joined without a separator,
// so it must bring its own, as "_SELFTEST" does. Scope "North Bay", period "202401", language "en"
// and no suffix give "RH_DQ_North_Bay_202401_en", provided `safe_file_part` leaves the parts
// unchanged.
std::string stem(std::string_view scope, std::string_view period, std::string_view lang, std::string_view suffix) {
    std::string part(scope);
    std::replace(part.begin(), part.end(), ' ', '_');
    // A leading dot would hide the file (or climb a folder with "..").
    part = base::safe_file_part(part);
    if (!part.empty() && part.front() == '.') part.front() = '_';
    return "RH_DQ_" + part + "_" + base::safe_file_part(period) + "_" + base::safe_file_part(lang) +
           base::safe_file_part(suffix);
}

// Both kinds come back as a `Builder`, so `write` runs the same steps for a region and a district;
// only the scope decides which one is made.
std::unique_ptr<Builder> make_builder(const Results& results, std::string_view lang, std::string stem) {
    if (regional(results.dataset.scope))
        return std::make_unique<regional::RegionalBuilder>(results, std::string(lang), std::move(stem));
    return std::make_unique<Builder>(results, std::string(lang), std::move(stem));
}

std::vector<std::pair<std::string, std::string>> cover_details(const Results& results, std::string_view lang,
                                                               const std::tm& now) {
    const auto& ds = results.dataset;
    std::size_t held = 0;
    for (const auto& m : ds.months)
        held += std::find(ds.months_held.begin(), ds.months_held.end(), m) != ds.months_held.end();
    std::string months = std::to_string(ds.months.size()), held_text = std::to_string(held);
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back(T("Data source", "Source des données"),
                      T("DHIS2 RMA monthly and MAPE weekly reports (aggregate); " + held_text + " of " + months +
                            " month(s) held",
                        "DHIS2 RMA mensuels et MAPE hebdomadaires (agrégés) ; " + held_text + " mois sur " + months +
                            " disponibles"));
    // The choice follows the presence of district results, not the scope text, so the district
    // count is shown only when there is something to count.
    if (!results.districts.empty())
        rows.emplace_back(T("Districts / facilities", "Districts / formations"),
                          std::to_string(results.districts.size()) + " / " + std::to_string(results.units.size()));
    else
        rows.emplace_back(T("Facilities", "Formations"), std::to_string(results.units.size()));
    // Stays empty when the settings have no "report" object or no text under the key for this
    // language. The row is still added, so the cover keeps the same lines. Any language other than
    // "fr" reads the English key.
    std::string prepared;
    const auto& config = results.rules.config();
    if (config.is_object()) {
        auto report = config.find("report");
        if (report != config.end() && report->is_object()) {
            auto key = report->find(lang == "fr" ? "prepared_by_fr" : "prepared_by_en");
            if (key != report->end() && key->is_string()) prepared = key->get<std::string>();
        }
    }
    rows.emplace_back(T("Prepared by", "Préparé par"), prepared);
    // `tm_year` counts from 1900 and `tm_mon` from 0, hence the two additions: 124 and 0 stand for
    // January 2024.
    rows.emplace_back(T("Generated", "Généré"), std::to_string(now.tm_year + 1900) + "-" + two(now.tm_mon + 1) + "-" +
                                                     two(now.tm_mday) + ", Velmora AI-Corvane");
    return rows;
}

// Writes the Markdown in every case, then a deck when `fmt` is exactly "pptx" and a Word document
// for any other value. The returned map holds the path of the Markdown and the result of the
// second step. An error in that second step leaves the Markdown on disk.
std::map<std::string, std::string> write(const Results& results, std::string_view lang, std::string_view watermark,
                                         std::string_view suffix, std::string_view fmt, const WriteHooks& hooks) {
    // Must come first: `T` is given only the two texts and no language, so it depends on the
    // language set here.
    core::i18n::set_lang(lang);
    core::paths::ensure_dirs();
    const std::string& scope = results.dataset.scope;
    bool region = regional(scope);
    std::string name = stem(scope, results.dataset.period, lang, suffix);
    // One clock serves the builder, the cover date and the time-stamped deck name, so a caller
    // that supplies its own controls all three.
    auto clock = hooks.clock ? hooks.clock : [] { return base::local_time_now(); };

    auto builder = make_builder(results, lang, name);
    builder->clock = clock;
    const auto& md_lines = builder->build();
    std::string text;
    for (const auto& line : md_lines) {
        text += line;
        text += '\n';
    }
    fs::path md = core::paths::reports_dir() / base::path_from(name + ".md");
    // The file must be complete before the Word step, because `render` is handed its path and not
    // the text.
    base::write_file_atomic(md, text);
    builder->clear_other_figures();

    std::map<std::string, std::string> out{{"markdown", base::path_text(md)}};
    if (fmt == "pptx") {
        WriteHooks::Deck deck_writer = hooks.deck ? hooks.deck
                                      : [](Builder& b, const fs::path& path, std::string_view l, std::string_view w) {
                                            return deck::write(b, path, l, w);
                                        };
        fs::path target = core::paths::reports_dir() / base::path_from(name + ".pptx");
        std::map<std::string, std::string> written;
        try {
            written = deck_writer(*builder, target, lang, watermark);
        } catch (const office::FileLockedError&) {
            std::tm now = clock();
            target = core::paths::reports_dir() / base::path_from(name + "_" + two(now.tm_hour) + two(now.tm_min) +
                                                                   ".pptx");
            written = deck_writer(*builder, target, lang, watermark);
        }
        // The key is kept with an empty value, so callers can read "docx" for either format and
        // see that no Word document was made.
        out["docx"] = "";
        out["pptx"] = written["pptx"];
        out["slides"] = written["slides"];
        return out;
    }

    std::string period_label = core::periods::label(results.dataset.period, lang);
    render::Cover cover;
    // Both language versions are filled in whatever `lang` is. The French district line goes
    // through `de_name`, since the form of "de" depends on the name that follows.
    if (region) {
        cover.programme_en = "Lowmarch Region \u00B7 " + period_label;
        cover.programme_fr = "Région du Basmarche \u00B7 " + period_label;
    } else {
        cover.programme_en = scope + " Health District \u00B7 " + period_label;
        cover.programme_fr = "District de santé " + core::i18n::de_name(scope) + " \u00B7 " + period_label;
    }
    cover.fallback_title_en = "REPRODUCTIVE HEALTH: PERFORMANCE AND DATA QUALITY";
    cover.fallback_title_fr = "SANTÉ DE LA REPRODUCTION : PERFORMANCE ET QUALITÉ DES DONNÉES";
    cover.contents = true;
    cover.details = cover_details(results, lang, clock());
    std::string where = region ? T("Lowmarch Region", "Région du Basmarche") : scope;
    render::RenderOptions options;
    options.cover = cover;
    // An empty watermark leaves the option at its default instead of setting an empty text.
    if (!watermark.empty()) options.watermark = std::string(watermark);
    options.profile = render::ACTION_PROFILE;
    options.running_header =
        T("RH performance and data quality \u2013 ", "Performance et qualité des données SR \u2013 ") + where +
        " \u2013 " + period_label;
    options.running_footer =
        T("Aggregate data only \u2013 no patient-level data", "Données agrégées uniquement \u2013 aucune donnée individuelle");
    fs::path docx = render::render(md, scope, lang, options);
    // The field refresh is a separate pass over the finished document, and output with the
    // "_SELFTEST" suffix goes without it.
    if (suffix != "_SELFTEST") render::refresh_fields(docx);
    out["docx"] = base::path_text(docx);
    return out;
}

}  // namespace corvane::products::rh::document
