/*
 * Writes feedback for health facilities, one sheet per facility gathered into one document per
 * district. write_feedback() sets the run language, groups the facilities by district with case
 * ignored, has sheet() build each page, saves the pages as Markdown and passes that file to the
 * docx renderer. sheet() only reads the run and returns lines, but its paired texts depend on the
 * language being set first, so a direct caller has to do that itself.
 */
#include "products/dqr/feedback.hpp"

#include <algorithm>
#include <map>

#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "core/render/markdown.hpp"
#include "core/render/render.hpp"
#include "products/dqr/workbook.hpp"

namespace corvane::products::dqr {

using core::i18n::T;
using core::render::markdown::cell_safe;
using core::render::markdown::line_safe;

// The unit must be spelled exactly as in the results, findings and series, since all three are
// matched by plain equality. The district is used for display only.
Lines sheet(const std::string& unit, const std::string& district, const std::optional<std::string>& area, const Run& run) {
    const std::string& lang = run.lang;
    const std::string plang = lang.starts_with("fr") ? "fr" : "en";
    const std::string d = district.empty() ? std::string(DASH) : line_safe(district);
    const std::string a = area && !area->empty() ? line_safe(*area) : std::string(DASH);
    const std::string period = core::periods::label(run.period, plang);
    Lines out{"## " + line_safe(unit), "",
              T(d + " Health District, health area " + a + ". Period: " + period + ".",
                "District de santé " + core::i18n::de_name(d) + ", aire de santé " + a + ". Période : " + period + "."),
              ""};

    // Rows are collected first so that the heading and table header are written only if at least
    // one measure applies to this facility.
    Lines table;
    for (const auto& r : run.results) {
        // Points into the run's own results and stays null when the measure has no row for this
        // facility. The search stops at the first match.
        const perf::Row* row = nullptr;
        for (const auto& f : r.facilities)
            if (f.unit == unit) {
                row = &f;
                break;
            }
        // A row with no value is still kept when it is marked unreliable, so the facility sees
        // that a failed check is the reason it has no grade.
        if (row == nullptr || (!row->value && !row->unreliable)) continue;
        const std::string value = row->value ? core::i18n::fnum(*row->value, 1) : std::string(DASH);
        const std::string target = r.target ? core::i18n::fnum(r.target->second, 1) : std::string(DASH);
        std::string verdict(DASH);
        // Unreliable is tested before the grade and wins over it. A row with neither keeps the
        // dash, for example when it has a value but no grade.
        if (row->unreliable) verdict = T("not graded: a data check failed", "non appréciée : contrôle échoué");
        else if (row->grade) verdict = target_verdict(r.measure, *row->grade);
        table.push_back("| " + cell_safe(r.measure.label(lang)) + " | " + value + " | " + target + " | " + verdict + " |");
    }
    if (!table.empty()) {
        out.push_back("**Performance**");
        out.push_back("");
        out.push_back(T("| Measure | This period | National target | Against target |",
                        "| Mesure | Cette période | Cible nationale | Par rapport à la cible |"));
        out.push_back("|---|---:|---:|---|");
        out.insert(out.end(), table.begin(), table.end());
        out.push_back("");
    }

    out.push_back(T("**Findings to look at**", "**Constats à examiner**"));
    out.push_back("");
    // Unlike the performance table, this part is always written, with "None this period" when the
    // list is empty, so its absence is never left to interpretation.
    std::vector<const checks::Finding*> mine;
    for (const auto& f : run.review.findings)
        if (f.unit == unit) mine.push_back(&f);
    // Extreme findings come first, then the rest, each ordered by check name. Because the list is
    // cut below, this order also decides which findings are left out: the extreme ones are the
    // last to go.
    std::stable_sort(mine.begin(), mine.end(), [](auto* x, auto* y) {
        const bool ex = x->severity == "extreme", ey = y->severity == "extreme";
        if (ex != ey) return ex;
        return x->check < y->check;
    });
    if (mine.empty()) {
        out.push_back(T("None this period.", "Aucun pour cette période."));
    } else {
        for (std::size_t i = 0; i < mine.size() && i < MAX_FINDINGS_PER_SHEET; ++i) {
            // A finding about one month says which: one facility's outliers
            // of one indicator differ by little else.
            const std::string month = finding_month(*mine[i], lang);
            // A finding with no month gets no prefix. The French separator carries a space before
            // the colon, as French typography expects.
            out.push_back("- " + (month.empty() ? std::string() : month + T(": ", " : ")) +
                          line_safe(mine[i]->describe(lang)));
        }
        if (mine.size() > MAX_FINDINGS_PER_SHEET) {
            const std::string n = std::to_string(mine.size() - MAX_FINDINGS_PER_SHEET);
            out.push_back(T("- and " + n + " more, listed in the district's facility tables.",
                            "- et " + n + " autres, listés dans les tableaux par formation du district."));
        }
    }
    out.push_back("");

    // Lists indicators that at least one facility reported and this one did not. Those that nobody
    // reported are left out, since they say nothing about this facility in particular.
    std::vector<std::string> missing;
    for (const auto& [key, s] : run.series)
        if (s.reported() && !s.by_facility.contains(unit)) missing.push_back(line_safe(s.indicator.label(lang)));
    if (!missing.empty()) {
        std::string shown;
        for (std::size_t i = 0; i < missing.size() && i < MAX_MISSING_PER_SHEET; ++i) shown += (i ? ", " : "") + missing[i];
        // The sizes are unsigned, so subtracting without the test would wrap to a huge number for
        // a short list. An `extra` of 0 ends the sentence with a full stop; otherwise the
        // remainder is stated.
        const std::size_t extra = missing.size() > MAX_MISSING_PER_SHEET ? missing.size() - MAX_MISSING_PER_SHEET : 0;
        const std::string n = std::to_string(extra);
        out.push_back(T("**Not reported this period** (reported by other facilities): " + shown +
                            (extra ? ", and " + n + " more." : std::string(".")),
                        "**Non rapporté pour cette période** (rapporté par d'autres formations) : " + shown +
                            (extra ? ", et " + n + " autres." : std::string("."))));
        out.push_back("");
    }

    out.push_back(T("**Response from the facility head**", "**Réponse du responsable de la formation**"));
    out.push_back("");
    out.push_back("[" + T("To be completed by the facility", "À compléter par la formation") + "]");
    out.push_back("");
    // Three ruled lines for a handwritten answer. The blank line after each keeps them from
    // running together as one paragraph.
    for (int i = 0; i < 3; ++i) {
        out.push_back(std::string(62, '_'));
        out.push_back("");
    }
    out.push_back(T("Name: ____________________   Signature: ____________   Date: __________",
                    "Nom : ____________________   Signature : ____________   Date : __________"));
    out.push_back("");
    return out;
}

// The general clean-up of the name comes first, then spaces become underscores, so "North Bank"
// ends up as "North_Bank" if the first step leaves it unchanged.
std::string district_file_part(std::string_view district) {
    std::string out = base::safe_file_part(district);
    std::replace(out.begin(), out.end(), ' ', '_');
    return out;
}

std::vector<std::filesystem::path> write_feedback(const std::filesystem::path& folder, const std::string& stem,
                                                  const Run& run) {
    // Has to come before the first T() call, here or in sheet(), or the texts would follow
    // whatever language was set earlier.
    core::i18n::set_lang(run.lang);
    const auto places = facilities(run.series);
    const bool region = is_region(run.scope);
    // Folded once so that a district scope matches its facilities however either of them is
    // capitalised.
    const std::string scope_folded = base::casefold(run.scope);
    // Folded district -> (spellings met, facilities in mapping order).
    struct Group {
        std::vector<std::string> spellings;
        std::vector<std::string> facilities;
    };
    std::map<std::string, Group> groups;
    for (const auto& [name, place] : places) {
        // Files are made per district, so a facility with no district recorded is given no sheet.
        if (!place.district || place.district->empty()) continue;
        const std::string folded = base::casefold(*place.district);
        if (!region && folded != scope_folded) continue;
        Group& g = groups[folded];
        // Keeps each distinct spelling once. Facilities filed under "Buea" and "BUEA" share one
        // group, and both spellings are remembered for choosing the name to show.
        if (std::find(g.spellings.begin(), g.spellings.end(), *place.district) == g.spellings.end())
            g.spellings.push_back(*place.district);
        g.facilities.push_back(name);
    }
    std::vector<std::pair<std::string, Group*>> order;
    // The shown name is the smallest spelling in byte order, so "BUEA" is chosen over "Buea"
    // whatever order they were met in. The pointers stay valid because the map is not changed
    // after this point.
    for (auto& [folded, g] : groups) order.emplace_back(*std::min_element(g.spellings.begin(), g.spellings.end()), &g);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const std::string plang = run.lang.starts_with("fr") ? "fr" : "en";
    std::vector<std::filesystem::path> written;
    for (auto& [district, g] : order) {
        Lines lines{T("# Facility feedback: " + run.programme.label_en, "# Retour aux formations : " + run.programme.label_fr),
                    ""};
        std::vector<std::pair<std::string, std::string>> names;
        // Facilities are sorted by folded name so that capitals do not affect the order, while the
        // original spelling is kept beside it for the lookups.
        for (const auto& f : g->facilities) names.emplace_back(base::casefold(f), f);
        std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The break marker goes between sheets only, so the document does not begin with one.
            if (i) {
                lines.push_back("[[BREAK]]");
                lines.push_back("");
            }
            // The name was taken from this same map, so at() finds it.
            const Place& place = places.at(names[i].second);
            // Passes the group's shown name rather than the facility's own spelling, so every
            // sheet in a file names the district in the same way.
            const Lines page = sheet(names[i].second, district, place.area, run);
            lines.insert(lines.end(), page.begin(), page.end());
        }
        const std::filesystem::path md = folder / base::path_from(stem + "_feedback_" + district_file_part(district) + ".md");
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        // The Markdown must be on disk before the render call below, which is given its path and
        // not the text.
        base::write_file_atomic(md, text);
        core::render::docx::Cover cover;
        // Both language versions of the cover are filled in with the language named outright;
        // run.lang is passed to the renderer along with them.
        cover.programme_en = core::periods::label(run.period, "en") + ". One page per facility.";
        cover.programme_fr = core::periods::label(run.period, "fr") + ". Une page par formation.";
        cover.signatory_en = "District Medical Officer: " + std::string(30, '_');
        cover.signatory_fr = "Médecin Chef de District : " + std::string(30, '_');
        cover.contents = false;
        // The returned list holds what the renderer gives back for each district, in the sorted
        // order, and not the Markdown paths.
        written.push_back(core::render::docx::render(md, district, run.lang, {.cover = cover}));
    }
    return written;
}

}  // namespace corvane::products::dqr
