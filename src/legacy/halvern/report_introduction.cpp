// Section 1 of the report, which the entry writes itself before the outline:
// the introduction (geography, administrative divisions, demography) and its
// last sub-section, the human resources. Section 2 is in
// report_completeness_timeliness.cpp, the key coverage block in
// report_key_coverage.cpp.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "base/error.hpp"
#include "base/markdown_safe.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/read/denominators.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"

namespace corvane::legacy::halvern::report {

namespace {

using i18n::T;
using i18n::TT;

// The six population bands of the demographic table, in column order.
constexpr std::array<std::string_view, 6> BANDS = {
    "Population_Totale (les deux sexe)",     "Population_LiveBirths (Naissance vivante)",
    "Population_0-11 mois",                  "Population_Femmes enceintes attendues",
    "Population_enfants 0-59 mois",          "Population_enfants 12-23 mois",
};

std::string count(std::size_t n) { return std::to_string(n); }

// A number of the data as fmt writes it: a JSON number, or a text holding
// one; anything else ends the build as fmt would.
// A population as printed: a band that is absent or null was not given
// and shows the dash, never 0.
std::string fmt_value(const Json& v) {
    if (v.is_null()) return "\u2014";
    if (v.is_number()) return fmt(v.get<double>());
    if (v.is_string()) return fmt(v.get<std::string>());
    throw base::ValueError("not a number: " + v.dump());
}

// A band of a band map through fmt, the dash when the map has no such band.
std::string intro_band_value(const Json& bands, std::string_view band) {
    auto it = bands.find(band);
    return it == bands.end() ? fmt_value(nullptr) : fmt_value(*it);
}

// A text field of the profile or of one of its facility entries: absent or
// null reads as the empty text, another JSON type ends the build.
std::string text_field(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    if (!it->is_string()) throw base::ValueError(std::string("district profile: '") + key + "' is not a text");
    return it->get<std::string>();
}

// The statuses and categories a district profile gives its facilities, in
// French for the French report; another value is the district's own word
// and stays as written.
const std::map<std::string, std::string, std::less<>> FACILITY_WORDS_FR = {
    {"Public", "Public"},
    {"Private", "Privé"},
    {"Confessional", "Confessionnel"},
    {"District Hospital", "Hôpital de district"},
    {"Sub-divisional Medical Centre (CMA)", "Centre médical d'arrondissement (CMA)"},
    {"Integrated Health Centre", "Centre de santé intégré"},
    {"Health Centre", "Centre de santé"},
    {"Confessional Health Centre", "Centre de santé confessionnel"},
    {"Private Clinic", "Clinique privée"},
};

std::string facility_word(const std::string& word) {
    if (!i18n::is_fr()) return word;
    if (auto it = FACILITY_WORDS_FR.find(word); it != FACILITY_WORDS_FR.end()) return it->second;
    if (word.starts_with("Closed since ")) return "Fermée depuis " + word.substr(13);
    return word;
}

// A description of the profile in the report's language: the French report
// reads "<key>_fr", so that no English paragraph stands in it.
std::string profile_text(const Json& profile, const std::string& key) {
    return text_field(profile, (i18n::is_fr() ? key + "_fr" : key).c_str());
}

}  // namespace

std::string population_note(const Json& bands, std::string_view year_view) {
    const auto it = bands.find(std::string(denominators::SOURCES));
    if (it == bands.end() || !it->is_array()) return {};
    std::string names;
    for (const Json& name : *it)
        if (name.is_string()) names += (names.empty() ? "" : ", ") + base::line_safe(name.get<std::string>());
    if (names.empty()) return {};
    const std::string year(year_view);
    const std::string text = T("Population figures and coverage targets: " + names + " (" + year + ").",
                               "Population et cibles de couverture : " + names + " (" + year + ").");
    // The Word document sets a line in italics only when its two underscores
    // are its only ones: a file name that holds one ("POPULATION_2026_LM.csv")
    // keeps the note upright rather than show its marks.
    return names.find('_') == std::string::npos ? "_" + text + "_" : text;
}

namespace {

// Whether the profile says a facility was closed before the period began:
// it is no facility of the period's, neither expected nor silent. One that
// closed within the period was open in its first months.
bool closed_before(const Context& ctx, const std::string& facility) {
    const auto at = ctx.trend->closures().find(facility);
    if (at == ctx.trend->closures().end()) return false;
    const std::vector<std::string> months = Trend::months_of(ctx.period);
    const std::string first = months.empty() ? ctx.period : months.front();
    return at->second <= first;
}

}  // namespace

void introduction(Context& ctx) {
    auto& L = ctx.L;
    const std::string district_name = base::line_safe(title_case(ctx.dname));
    std::size_t open_count = 0;
    for (const auto& item : ctx.prof_facs.items())
        if (!closed_before(ctx, item.key())) ++open_count;
    const std::size_t fac_count = ctx.prof_facs.empty() ? ctx.facs.size() : open_count;

    L.push_back(H2("1. INTRODUCTION"));
    L.push_back(H3("Geographical Aspect"));
    // Each noun agrees with its count: the singular for 1 (French, below 2).
    const auto fr_agree = [](std::size_t n, std::string_view one, std::string_view many) {
        return std::string(i18n::agree(static_cast<double>(n), one, many));
    };
    const std::size_t area_count = ctx.areas.size();
    std::string ending = ".";
    if (!ctx.prof_facs.empty())
        ending = T(", of which " + count(ctx.facs.size()) + " reported activity during " + ctx.plabel + ".",
                   ", dont " + count(ctx.facs.size()) + " " + fr_agree(ctx.facs.size(), "a", "ont") +
                       " transmis des données durant " + ctx.plabel + ".");
    L.push_back(T("The " + district_name +
                      " Health District is one of the 21 districts in the Lowmarch Region, home to a total "
                      "population of **" +
                      fmt_value(ctx.pop) + "** inhabitants. It comprises **" + count(area_count) +
                      (area_count == 1 ? " health area** and **" : " health areas** and **") + count(fac_count) +
                      (fac_count == 1 ? " health facility**" : " health facilities**") + ending,
                  "Le District de Santé de " + district_name +
                      " est l'un des 21 districts de la Région du Basmarche, avec une population totale de **" +
                      fmt_value(ctx.pop) + "** habitants. Il compte **" + count(area_count) + " " +
                      fr_agree(area_count, "aire de santé", "aires de santé") + "** et **" + count(fac_count) + " " +
                      fr_agree(fac_count, "formation sanitaire", "formations sanitaires") + "**" + ending));
    if (const std::string note = population_note(ctx.dpop, ctx.year); !note.empty()) L.push_back(note);
    const std::string geography = profile_text(ctx.profile, "geography");
    const std::string borders = profile_text(ctx.profile, "borders");
    if (!geography.empty()) L.push_back(base::line_safe(geography));
    if (!borders.empty()) L.push_back(base::line_safe(borders));
    if (geography.empty())
        L.push_back(T("_[Geographical description of the district to be completed: borders, surface area, climate, "
                      "accessibility.]_",
                      "_[Description géographique du district à compléter : limites, superficie, climat, "
                      "accessibilité.]_"));

    L.push_back("");
    L.push_back(H3("Administrative Divisions"));
    L.push_back(TT("| S/N | HEALTH AREA | HEALTH FACILITY | STATUS | CATEGORY | REMARK |"));
    L.push_back("|---|---|---|---|---|---|");
    if (!ctx.prof_facs.empty()) {
        struct Row {
            std::string area, name, status, category, remark;
        };
        std::vector<Row> rows;
        std::vector<std::string> silent;
        for (const auto& item : ctx.prof_facs.items()) {
            if (!item.value().is_object())
                throw base::ValueError("district profile: the facility '" + item.key() + "' is not an object");
            rows.push_back({text_field(item.value(), "health_area"), item.key(),
                            facility_word(text_field(item.value(), "status")),
                            facility_word(text_field(item.value(), "category")),
                            facility_word(text_field(item.value(), "remark"))});
            if (!std::binary_search(ctx.facs.begin(), ctx.facs.end(), item.key()) && !closed_before(ctx, item.key()))
                silent.push_back(item.key());
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::tie(a.area, a.name) < std::tie(b.area, b.name);
        });
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            L.push_back("| " + count(i + 1) + " | " + base::cell_safe(r.area) + " | " + base::cell_safe(r.name) +
                        " | " + base::cell_safe(r.status) + " | " + base::cell_safe(r.category) + " | " +
                        base::cell_safe(r.remark) + " |");
        }
        if (!silent.empty()) {
            std::sort(silent.begin(), silent.end());
            std::string names;
            for (std::size_t i = 0; i < silent.size() && i < 10; ++i)
                names += (i ? ", " : "") + base::line_safe(silent[i]);
            // The count stated is the list's: the names past the tenth are
            // counted, not left out unsaid.
            if (silent.size() > 10) {
                const std::size_t more = silent.size() - 10;
                names += more == 1 ? T(" and 1 other", " et 1 autre")
                                   : T(" and " + count(more) + " others", " et " + count(more) + " autres");
            }
            const std::string n_prof = count(fac_count), n_silent = count(silent.size());
            L.push_back("");
            const bool one = silent.size() == 1;
            const bool one_of = fac_count == 1;
            L.push_back(T("Of the " + n_prof + (one_of ? " facility" : " facilities") + " of the district, **" +
                              n_silent + " did not report any data in " + ctx.plabel + "**: " + names +
                              (one ? ". Its status should be verified." : ". Their status should be verified."),
                          (one_of ? "Sur " + n_prof + " formation sanitaire du district, **"
                                  : "Sur les " + n_prof + " formations sanitaires du district, **") + n_silent +
                              (one ? " n'a" : " n'ont") + " transmis aucune donnée durant " + ctx.plabel +
                              "** : " + names + (one ? ". Son statut devrait être vérifié." :
                                                       ". Leur statut devrait être vérifié.")));
        }
    } else {
        for (std::size_t i = 0; i < ctx.facs.size(); ++i)
            L.push_back("| " + count(i + 1) + " |  | " + base::cell_safe(ctx.facs[i]) + " |  |  |  |");
    }

    auto ha = ctx.dpop.find("_health_areas");
    if (ha == ctx.dpop.end() || !ha->is_object() || ha->empty()) return;
    L.push_back("");
    L.push_back(H3("Demographic Information"));
    std::string header = "| " + TT("Health area");
    std::string separator = "|---|";
    for (std::string_view band : BANDS) {
        header += " | " + TT(labels::POP_BANDS_EN.at(std::string(band)));
        separator += "---|";
    }
    L.push_back(header + " |");
    L.push_back(separator);
    std::vector<std::string> areas;
    for (const auto& item : ha->items()) areas.push_back(item.key());
    std::sort(areas.begin(), areas.end());
    for (const std::string& area : areas) {
        std::string shown = area;
        for (std::size_t at; (at = shown.find("AS ")) != std::string::npos;) shown.erase(at, 3);
        std::string row = "| " + base::cell_safe(shown);
        const Json& bands = (*ha)[area];
        for (std::string_view band : BANDS) row += " | " + (bands.is_object() ? intro_band_value(bands, band) : fmt_value(nullptr));
        L.push_back(row + " |");
    }
    std::string district_row = "| **" + base::cell_safe(ctx.dname) + " " + T("HD", "DS") + "**";
    for (std::string_view band : BANDS) district_row += " | **" + intro_band_value(ctx.dpop, band) + "**";
    L.push_back(district_row + " |");
    // The areas whose facilities report but whose population the file
    // lacks: said under the table, not left out silently.
    if (const std::string gap = population_gap_reason(areas_without_population(ctx.dpop, ctx.profile, ctx.doc));
        !gap.empty()) {
        L.push_back("");
        L.push_back(figure_to_validate(T("the demography is ", "la démographie est ") + gap));
    }
}

void human_resources(Context& ctx) {
    const base::Regex inpost_rx(R"(En\s*[Pp]oste)", base::Regex::IGNORECASE);
    auto in_post = [&](const Json& entry) {
        return STAFF_RX().match(entry.at("element").get_ref<const std::string&>()) &&
               inpost_rx.contains(entry.at("category").get_ref<const std::string&>());
    };

    // A head count is a count at a date: each staff line as of the latest
    // month that records it, as the regional report takes it.
    Trend& trend = *ctx.trend;
    MonthDocs latest_first;
    if (trend.months().empty()) {
        latest_first.emplace_back(ctx.period, &ctx.doc);
    } else {
        for (auto m = trend.months().rbegin(); m != trend.months().rend(); ++m)
            if (const Json* d = trend.doc(*m); d && !d->empty()) latest_first.emplace_back(*m, d);
    }
    std::vector<Key> lines;  // in the order first met, latest month first
    for (const auto& [month, d] : latest_first)
        for (const Json* entry : Entries(indicators(*d)))
            if (in_post(*entry) && std::find(lines.begin(), lines.end(), key_of(*entry)) == lines.end())
                lines.push_back(key_of(*entry));

    // Category -> its head count, the month it is as of (the earliest of its
    // lines') and the facilities whose staff the count adds: those listing a
    // number on its lines in the month each line is read at, so that the
    // column beside the count and the notes under the table tell of the
    // same facility-months.
    struct Staff {
        double count = 0;
        std::string month;
        std::set<std::string> facilities;
    };
    base::OrderedMap<Staff> categories;
    for (const Key& line : lines) {
        const std::optional<DatedValue> v = latest_recorded(latest_first, line);
        if (!v || v->value == 0) continue;
        const std::string c = disp(line.first);
        Staff* held = categories.find(c);
        if (!held) held = &categories.set(c, {0, v->month, {}});
        held->count += v->value;
        held->month = std::min(held->month, v->month);
        const auto read_in = std::find_if(latest_first.begin(), latest_first.end(),
                                          [&](const auto& m) { return m.first == v->month; });
        for (const Json* entry : Entries(indicators(*read_in->second))) {
            if (key_of(*entry) != line) continue;
            const auto f = entry->find("facilities");
            if (f == entry->end() || !f->is_object()) continue;
            for (const auto& [name, value] : f->items())
                if (value.is_number()) held->facilities.insert(name);
        }
    }
    if (categories.size() == 0) return;

    // A category whose lines of the period hold what cannot be (a count
    // below zero, one no register holds, a cell that held no number) is
    // marked where it stands and not ranked; the total counting it is marked.
    std::set<std::string> doubtful;
    for (const Json* entry : Entries(indicators(ctx.doc)))
        if (in_post(*entry) && !lines_doubt(ctx.doc, Rows{entry}).empty()) doubtful.insert(disp(key_of(*entry).first));
    const std::string staff_tag = validate_tag(!doubtful.empty());

    std::vector<std::pair<std::string, Staff>> rows(categories.begin(), categories.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    // The stable sort keeps the first of equal counts first.
    const auto top_at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return !doubtful.contains(r.first); });
    std::vector<std::string> unranked;
    for (const auto& [name, staff] : rows)
        if (doubtful.contains(name)) unranked.push_back(name);
    double total = 0;
    std::string as_of;  // the latest month a count is taken at
    for (const auto& [name, staff] : rows) {
        total += staff.count;
        as_of = std::max(as_of, staff.month);
    }
    const std::string total_staff = std::to_string(round_half_even(total));
    const std::string when = month_text(as_of);

    auto& L = ctx.L;
    L.push_back("");
    L.push_back(H3("Human Resources"));
    if (top_at == rows.end())
        L.push_back(T("The district counts **" + total_staff + "**" + staff_tag + " health personnel (staffing as of " + when + ")." +
                          not_ranked_sentence(unranked) + " Staffing per category is shown below.",
                      "Le district compte **" + total_staff + "**" + staff_tag + " personnels de santé (effectif en date " +
                          i18n::elide("de", when) + ")." + not_ranked_sentence(unranked) +
                          " L'effectif par catégorie est présenté ci-dessous."));
    else {
        const std::string top_name = base::line_safe(top_at->first);
        const std::string top_count = fmt(static_cast<double>(round_half_even(top_at->second.count)));
        L.push_back(T("The district counts **" + total_staff + "**" + staff_tag + " health personnel (staffing as of " + when +
                          "), the largest category being **" + top_name + "** (" + top_count + ")." +
                          not_ranked_sentence(unranked) + " Staffing per category is shown below.",
                      "Le district compte **" + total_staff + "**" + staff_tag + " personnels de santé (effectif en date " +
                          i18n::elide("de", when) + "), la catégorie la plus nombreuse étant **" + top_name + "** (" +
                          top_count + ")." + not_ranked_sentence(unranked) + " L'effectif par catégorie est présenté ci-dessous."));
    }
    L.push_back(TT("| Category | Count | Facilities |"));
    L.push_back("|---|---|---|");
    std::string earlier;  // the categories that recorded nothing then, with their latest month
    for (const auto& [name, staff] : rows) {
        L.push_back("| " + base::cell_safe(name) + " | " + fmt(static_cast<double>(round_half_even(staff.count))) +
                    validate_tag(doubtful.contains(name)) + " | " + std::to_string(staff.facilities.size()) +
                    validate_tag(doubtful.contains(name)) + " |");
        if (staff.month != as_of)
            earlier += (earlier.empty() ? "" : ", ") + base::line_safe(name) + " (" + month_text(staff.month) + ")";
    }
    if (!earlier.empty())
        L.push_back(T("_Staffing as of " + when + "; a category that recorded none then shows its latest month: " +
                          earlier + "._",
                      "_Effectif en date " + i18n::elide("de", when) +
                          " ; une catégorie qui n'en a rien enregistré montre son dernier mois : " + earlier + "._"));
    // The month's count leaves out the facilities that did not report then:
    // named, with what their last report held. A month's own report looks
    // for them in the year before it, as a longer period's in its months.
    const auto staff_line = [&](const Json& entry) { return in_post(entry); };
    std::function<std::optional<Json>(const std::string&)> year_before;
    if (trend.months().empty() && is_month_code(ctx.period))
        year_before = [&](const std::string& month) { return load(ctx.district, month); };
    const StaffLeftOut left_out = staff_left_out(latest_first, year_before, staff_line, as_of, trend.closures());
    // A facility whose staff cells held no number is among them: the note
    // is to validate with the count.
    if (const std::string note = missing_note(left_out.missing, as_of, "staff", "personnels"); !note.empty())
        L.push_back(note + staff_tag);
    // The staff cells the month's forms left blank, counted as nothing: named
    // with their categories, but for the facilities named above (none of
    // whose staff the month counts).
    if (const std::string note = blank_table_note(left_out.blank, blank_facilities(left_out.blank)); !note.empty())
        L.push_back(note);
    // The facilities of the month that sent lines but none of staff, and
    // no staff line before either: the count holds nothing of theirs.
    if (const std::string note = staff_without_lines_note(left_out.without_lines, as_of); !note.empty())
        L.push_back(note + staff_tag);
}

}  // namespace corvane::legacy::halvern::report
