// Section 7 (child health and immunisation): antigen coverage against the
// period's target population, Penta 3 brought down to the health areas and
// their access/utilisation categories, the tracer vaccines month by month
// and across years; then the tables of immunization_tables.cpp.
#include <algorithm>
#include <tuple>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "base/error.hpp"
#include "base/markdown_safe.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/immunization_blocks.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::fpct;
using i18n::T;

namespace immunization {

std::string antigen_name(std::string_view antigen, bool fr) {
    if (!fr) return std::string(antigen);
    static const std::map<std::string_view, std::string_view> ANT_FR = {
        {"MR1", "RR1"}, {"MR2", "RR2"}, {"Yellow fever", "Fièvre jaune"}, {"Measles/RR", "Rougeole/RR"}};
    const auto it = ANT_FR.find(antigen);
    return std::string(it == ANT_FR.end() ? antigen : it->second);
}

std::string Section::af(std::string_view antigen) const { return antigen_name(antigen, fr); }

std::set<std::string> Section::doubtful(std::initializer_list<const base::Regex*> lines) const {
    if (doc == nullptr) return {};
    return places_to_validate(*doc, std::vector<const base::Regex*>(lines));
}

std::vector<DoseLine> dose_lines(bool fr) {
    static const auto compiled = [] {
        std::vector<base::Regex> out;
        for (const Antigen& a : ANTIGENS) out.emplace_back(a.pat, base::Regex::IGNORECASE);
        return out;
    }();
    std::vector<DoseLine> out;
    for (std::size_t i = 0; i < ANTIGENS.size(); ++i) out.push_back({antigen_name(ANTIGENS[i].name, fr), &compiled[i]});
    out.push_back({"OPV1", &OPV1_RX()});
    out.push_back({"PCV13-1", &PCV1_RX()});
    out.push_back({"Penta 1", &PENTA1_RX()});
    out.push_back({"Penta 3", &PENTA3_RX()});
    out.push_back({antigen_name("MR1", fr), &MR1_RX()});
    out.push_back({antigen_name("MR2", fr), &MR2_RX()});
    return out;
}

BlankCells dose_cells_left_blank(Trend& trend, bool fr, const Entries& counted, std::string_view band) {
    const std::vector<DoseLine> lines = dose_lines(fr);
    // The form came when it held a value on any dose line.
    std::vector<const base::Regex*> form;
    for (const DoseLine& line : lines) form.push_back(line.rx);
    // A dose's cells are those of the one line its figures count, under any
    // year of its form's code, not of the dose's other lines (vulnerable
    // populations, catch-up), which no dose figure counts.
    const Rows of_band = band.empty() ? Rows{} : target_rows(counted, band);
    const Entries read = band.empty() ? counted : Entries(of_band);
    std::vector<base::Regex> own;
    own.reserve(lines.size());
    std::vector<std::string> names;
    for (const DoseLine& line : lines)
        if (const std::optional<std::string> element = counted_element(read, *line.rx)) {
            own.push_back(line_any_year_rx(*element));
            names.push_back(line.name);
        }
    std::vector<DoseLine> counted_lines;
    for (std::size_t i = 0; i < own.size(); ++i) counted_lines.push_back({names[i], &own[i]});
    if (counted_lines.empty()) return {};
    return cells_left_blank(trend, counted_lines, form, band);
}

void Section::find_blank_cells() {
    if (trend == nullptr) return;
    blank = dose_cells_left_blank(*trend, fr, ind);
    // A cell blank in a band is blank over every band.
    if (blank.of.empty()) return;
    for (const Antigen& a : ANTIGENS)
        if (!blank_in_band.contains(std::string(a.band)))
            blank_in_band.emplace(std::string(a.band), dose_cells_left_blank(*trend, fr, ind, a.band));
}

const BlankCells& Section::blank_of_band(std::string_view band) const {
    static const BlankCells NONE;
    const auto at = blank_in_band.find(std::string(band));
    return at == blank_in_band.end() ? NONE : at->second;
}

bool Section::counts_blank(const std::vector<std::string_view>& doses, std::string_view band) const {
    return !(band.empty() ? blank : blank_of_band(band)).of_doses(doses).of.empty();
}

std::string joined(const std::vector<std::string>& items, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? std::string(sep) : "") + items[i];
    return out;
}

}  // namespace immunization

namespace {

using immunization::joined;
using immunization::Section;

constexpr std::string_view INFANT_BAND = "Population_0-11 mois";

const Antigen& antigen_row(std::string_view name) {
    for (const Antigen& a : ANTIGENS)
        if (a.name == name) return a;
    throw base::ValueError("no antigen " + std::string(name));
}

base::Regex compiled(std::string_view pattern) { return base::Regex(pattern, base::Regex::IGNORECASE); }

// ---- block 1: antigen coverage

struct CoverageRow {
    std::string antigen;
    double doses = 0;
    double coverage = 0;
    // Counted from lines that hold what cannot be: no target reading.
    bool to_validate = false;
};

struct Coverage {
    std::vector<CoverageRow> rows;
    base::OrderedMap<FacilityMap> fac_by_ant;
};

// Whether an antigen's doses are figures to validate: their lines hold what
// cannot be, or a cell of its band left blank is counted as nothing. Its
// coverage is marked for them (and for a population lacking areas).
bool doses_to_validate(const Section& s, const Antigen& a) {
    const base::Regex rx = compiled(a.pat);
    return !s.doubtful({&rx}).empty() || s.counts_blank({s.af(a.name)}, a.band);
}

Coverage antigen_coverage(const Section& s, const Json& dpop, int months, bool population_gap) {
    Coverage c;
    for (const Antigen& a : ANTIGENS) {
        FacilityMap fac = antigen_doses(s.ind, a.name);
        const double doses = sum(fac);
        const double target = period_target(dpop, a.band, months);
        if (doses == 0 || target == 0) continue;
        c.rows.push_back({std::string(a.name), doses, doses * 100.0 / target, population_gap || doses_to_validate(s, a)});
        c.fac_by_ant.set(std::string(a.name), std::move(fac));
    }
    return c;
}

// Whether an antigen holds doses whose target population the band map
// lacks: its coverage is missing, not a section without data.
bool immunization_doses_without_target(const Section& s, const Json& dpop, int months) {
    for (const Antigen& a : ANTIGENS)
        if (sum(antigen_doses(s.ind, a.name)) != 0 && period_target(dpop, a.band, months) == 0) return true;
    return false;
}

std::string opening_paragraph(const Section& s, const std::vector<CoverageRow>& rows) {
    std::vector<std::string> sentences;
    for (const CoverageRow& r : rows) {
        if (r.antigen != "Penta 3") continue;
        const double p3 = r.coverage;
        const std::string v = fpct(p3, 0);
        std::string en_end, fr_end;
        if (r.to_validate) {
            en_end = validate_tag(true) + ".";
            fr_end = validate_tag(true) + ".";
        } else if (p3 < 70) {
            en_end = ", far less than the country target of at least 90%.";
            fr_end = ", bien en deçà de la cible nationale d'au moins 90 %.";
        } else if (p3 < 90) {
            en_end = ", below the 90% target.";
            fr_end = ", en deçà de la cible de 90 %.";
        } else {
            en_end = ", meeting the 90% target.";
            fr_end = ", atteignant la cible de 90 %.";
        }
        sentences.push_back(T("The vaccination coverage of the district for **Penta 3 is " + v + "**" + en_end,
                              "La couverture vaccinale du district pour le **Penta 3 est de " + v + "**" + fr_end));
    }
    std::vector<std::string> low, high;
    for (const CoverageRow& r : rows)
        if (r.coverage < 50 && !r.to_validate) low.push_back(s.af(r.antigen));
    for (const CoverageRow& r : rows)
        if (r.coverage > 105 && !r.to_validate) high.push_back(s.af(r.antigen));
    if (!low.empty()) {
        const std::string names = joined(low, ", ");
        sentences.push_back(T("Coverage is low across several antigens (" + names + " below 50%).",
                              "La couverture est faible pour plusieurs antigènes (" + names + " sous 50 %)."));
    }
    // A coverage counted from doses that cannot be is read against no
    // target, and said so.
    std::vector<std::string> doubtful;
    for (const CoverageRow& r : rows)
        if (r.to_validate && r.antigen != "Penta 3") doubtful.push_back(s.af(r.antigen));
    if (!doubtful.empty())
        sentences.push_back(T("Coverage of " + joined(doubtful, ", ") + validate_tag(true) +
                                  " is read against no target.",
                              "La couverture " + i18n::elide("de", joined(doubtful, ", ")) + validate_tag(true) +
                                  " n'est lue par rapport à aucune cible."));
    if (!high.empty()) {
        const std::string names = joined(high, ", ");
        sentences.push_back(
            T(names + " exceed" + (high.size() == 1 ? "s" : "") +
                  " 100% coverage, suggesting either catch-up of older children, an underestimated target "
                  "population, or data inconsistencies that need investigation.",
              names + " dépasse" + (high.size() > 1 ? "nt" : "") +
                  " 100 % de couverture, suggérant soit un rattrapage d'enfants plus âgés, une population cible "
                  "sous-estimée, ou des incohérences de données à investiguer."));
    }
    return paragraph(sentences);
}

void coverage_chart(Section& s, const std::vector<CoverageRow>& rows, Figures& figs, const std::string& plabel,
                    const std::string& dname) {
    charts::Items items;
    std::vector<std::string> to_validate;
    for (const CoverageRow& r : rows) {
        items.emplace_back(s.af(r.antigen), r.coverage);
        if (r.to_validate) to_validate.push_back(s.af(r.antigen));
    }
    const std::string district = title_case(dname);
    const std::string title = T("Coverage of routine antigens, " + district + " HD, " + plabel,
                                "Couverture des antigènes de routine, " + district + " DS, " + plabel);
    add_figure(figs, s.out,
               T("Coverage of the various antigens against target population, " + plabel,
                 "Couverture des différents antigènes par rapport à la population cible, " + plabel) +
                   caption_to_validate(to_validate),
               [&](const fs::path& png) { return charts::coverage_bars(items, title, png, 90.0, to_validate); });
}

// The dose cells left blank that the coverages count, each antigen's in
// its target's age band, named under the chart: each coverage counts them
// as nothing.
std::string coverage_blank_note(const Section& s, const std::vector<CoverageRow>& rows) {
    BlankCells counted;
    for (const CoverageRow& r : rows) {
        const Antigen& a = antigen_row(r.antigen);
        counted.add(s.blank_of_band(a.band).of_doses({s.af(a.name)}));
    }
    return blank_table_note(counted, blank_facilities(counted));
}

// ---- block 2: health areas

// Doses credited to the health area the profile gives each facility ("?"
// for a facility it does not list).
void credit(const FacilityMap& fac, const base::OrderedMap<std::string>& fac_ha, FacilityMap& by_area) {
    for (const auto& [facility, doses] : fac) {
        const std::string* area = fac_ha.find(facility);
        const std::string key = area ? *area : "?";
        if (double* held = by_area.find(key))
            *held += doses;
        else
            by_area.set(key, doses);
    }
}

std::string without_as(std::string name) {
    for (std::size_t at = name.find("AS "); at != std::string::npos; at = name.find("AS ", at)) name.erase(at, 3);
    return name;
}

struct Category {
    char letter;
    std::string_view marker, en, fr;
};

const Category& category_of(double coverage, double drop) {
    static const Category CATS[] = {
        {'A', "{{G}}", "Good access and usage", "Bon accès et bonne utilisation"},
        {'B', "{{Y}}", "Usage problem (dropout)", "Problème d'utilisation (abandon)"},
        {'C', "{{Y}}", "Access problem", "Problème d'accès"},
        {'D', "{{R}}", "Access + usage — PRIORITY", "Accès + utilisation — PRIORITÉ"},
    };
    if (coverage >= 80) return drop <= 10 ? CATS[0] : CATS[1];
    return drop <= 10 ? CATS[2] : CATS[3];
}

void health_areas(Section& s, const Json& dpop, const Json& profile, int months,
                  const base::OrderedMap<FacilityMap>& fac_by_ant, Figures& figs, const std::string& plabel,
                  Trend& trend) {
    static const Json EMPTY = Json::object();
    const auto member = [](const Json& j, const char* key) -> const Json& {
        if (!j.is_object()) return EMPTY;
        const auto it = j.find(key);
        return it != j.end() && it->is_object() ? *it : EMPTY;
    };
    const Json& ha_pop = member(dpop, "_health_areas");
    base::OrderedMap<std::string> fac_ha;
    for (const auto& [facility, record] : member(profile, "facilities").items()) {
        std::string area;
        if (record.is_object()) {
            const auto it = record.find("health_area");
            if (it != record.end() && it->is_string()) area = it->get<std::string>();
        }
        fac_ha.set(facility, area);
    }
    const FacilityMap* p3 = fac_by_ant.find("Penta 3");
    if (ha_pop.empty() || fac_ha.empty() || p3 == nullptr) return;

    FacilityMap ha_doses;
    credit(*p3, fac_ha, ha_doses);
    // An area credited with a facility's dose count that cannot be is to
    // validate: neither ranked nor given a category.
    std::set<std::string> doubtful_areas;
    for (const std::string& facility : s.doubtful({&PENTA1_RX(), &PENTA3_RX()})) {
        const std::string* area = fac_ha.find(facility);
        doubtful_areas.insert(without_as(area ? *area : "?"));
    }
    // The months a facility sent no dose of the area's total, named where
    // the area is ranked or put in a category; an area most of whose
    // facility-months are missing is to validate.
    std::map<std::string, std::vector<std::string>> area_facilities;
    for (const auto& [facility, area] : fac_ha) area_facilities[without_as(area)].push_back(facility);
    const MissingMonths p3_gaps = missing_months(trend, PENTA3_RX());
    const MissingMonths dose_gaps = missing_months(trend, {&PENTA1_RX(), &PENTA3_RX()});
    const auto gap_of = [&](const MissingMonths& gaps, const std::string& area) {
        const auto at = area_facilities.find(area);
        return at == area_facilities.end() ? std::string() : missing_note(gaps, at->second);
    };
    // An area whose facility left a cell of its Penta 3 doses blank in a
    // month it sent counts that cell as nothing: its coverage and dropout
    // are to validate, neither ranked nor given a category. A Penta 1 cell
    // left blank enters the dropout alone: the coverage stands and is
    // ranked, the dropout is to validate and no category is drawn.
    const BlankCells p_blank = s.blank_of_band(INFANT_BAND).of_doses({"Penta 1", "Penta 3"});
    const BlankCells p3_blank = s.blank_of_band(INFANT_BAND).of_doses({"Penta 3"});
    std::vector<std::pair<std::string, std::string>> blank_areas;  // area, its cells
    std::vector<std::pair<std::string, std::string>> first_dose_blank_areas;  // area, its cells
    for (const auto& [area, facilities] : area_facilities) {
        if (!p_blank.any_of(facilities)) continue;
        const std::string named = base::line_safe(area) + " (" + blank_cells_text(p_blank, facilities) + ")";
        if (p3_blank.any_of(facilities)) {
            doubtful_areas.insert(area);
            blank_areas.emplace_back(area, named);
        } else {
            first_dose_blank_areas.emplace_back(area, named);
        }
    }
    // An area credited with the doses of a facility that gave more Penta 3
    // doses than Penta 1 ones (its rate below zero, marked in the dropout
    // table) counts that pair in its dropout: the dropout is to validate and
    // no category is drawn from it, as the district's rate is
    // (pair_below_zero_at_a_facility); the doses are timing and the
    // coverage stands, as an area's own negative dropout leaves it.
    // Of the doses of the age band the area's dropout counts.
    std::map<std::string, std::vector<std::string>> below_zero_areas;  // area -> its facilities
    const Rows infant_rows = target_rows(s.ind, INFANT_BAND);
    for (const std::string& facility :
         immunization::facilities_pair_below_zero(Entries(infant_rows), PENTA1_RX(), PENTA3_RX())) {
        const std::string* area = fac_ha.find(facility);
        below_zero_areas[without_as(area ? *area : "?")].push_back(facility);
    }
    // An area credited with the doses of a facility that administered more
    // Penta doses than its stock card gives as consumed counts those doses
    // in its dropout: the dropout is to validate and no category is drawn
    // from it. Which register is wrong is not known: the coverage stands.
    std::map<std::string, std::vector<std::string>> past_consumed_areas;  // area -> its facilities
    for (const std::string& facility : s.doses_past_consumed({"Penta"})) {
        const std::string* area = fac_ha.find(facility);
        past_consumed_areas[without_as(area ? *area : "?")].push_back(facility);
    }
    std::vector<std::string> mostly_missing_areas;
    for (const auto& [area, facilities] : area_facilities)
        if (mostly_missing(dose_gaps, facilities)) {
            doubtful_areas.insert(area);
            const std::string gap = gap_of(dose_gaps, area);
            mostly_missing_areas.push_back(base::line_safe(area) + " (" + gap.substr(gap.find(';') + 2) + ")");
        }
    FacilityMap ha_cov;
    for (const auto& [name, bands] : ha_pop.items()) {
        const double target = period_target(bands, INFANT_BAND, months);
        if (target == 0) continue;
        const std::string shown = without_as(name);
        ha_cov.set(shown, 100.0 * value_or_zero(ha_doses, shown) / target);
    }
    if (ha_cov.size() < 2) return;

    FacilityMap p1_ha, p3_ha;
    // The first doses counted as the third are, so that the dropout compares
    // one age band.
    credit(facility_totals_rx(target_rows(s.ind, INFANT_BAND), PENTA1_RX()), fac_ha, p1_ha);
    credit(*p3, fac_ha, p3_ha);
    // A coverage above 100 % counts more doses than children of the target:
    // a figure to validate, neither ranked, graded nor given a category. A
    // negative dropout counts more third doses than first ones: the dropout
    // is to validate and no category is drawn from it, while the coverage
    // stands unless a facility's third doses are past what its first ones
    // explain (third_doses_doubted, in doubtful_counts): a few more third
    // doses than first ones is timing, as the district's coverage reads it.
    std::set<std::string> coverage_past, dropout_negative;
    FacilityMap negative_drops;
    for (const auto& [name, coverage] : ha_cov) {
        if (coverage > 100) coverage_past.insert(name);
        const auto drop = dropout(value_or_zero(p1_ha, name), value_or_zero(p3_ha, name));
        if (drop && *drop < 0) {
            dropout_negative.insert(name);
            negative_drops.set(name, *drop);
        }
    }
    const std::set<std::string> doubtful_counts = doubtful_areas;
    doubtful_areas.insert(coverage_past.begin(), coverage_past.end());
    // The areas given no category: those whose coverage is to validate, and
    // those whose dropout alone is.
    for (const auto& item : below_zero_areas) dropout_negative.insert(item.first);
    for (const auto& item : past_consumed_areas) dropout_negative.insert(item.first);
    for (const auto& item : first_dose_blank_areas) dropout_negative.insert(item.first);
    std::set<std::string> uncategorised_areas = doubtful_areas;
    uncategorised_areas.insert(dropout_negative.begin(), dropout_negative.end());

    const FacilityMap rankable = without_places(ha_cov, doubtful_areas);
    std::vector<std::pair<std::string, double>> ranked(rankable.begin(), rankable.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<std::string> areas_to_validate;
    for (const auto& [name, coverage] : ha_cov)
        if (doubtful_areas.contains(name)) areas_to_validate.push_back(name);
    // Every area ranked at one coverage: none is the poorest.
    if (ranked.size() >= 2 && ranked.front().second != ranked.back().second) {
        // The two poorest areas, with every area tied with the second; the
        // leading area with every area tied with it. An area that leads is
        // never called poorest as well: with two areas, the poorest is one.
        const double top = ranked.back().second;
        std::vector<std::string> weak;
        for (const auto& [name, coverage] : ranked) {
            if (coverage == top) break;
            if (weak.size() < 2 || coverage == rankable.at(weak[1])) weak.push_back(name);
            else break;
        }
        const std::vector<std::string> leading = largest_keys(rankable);
        const std::string weakest = names_joined(weak, "");
        const bool one_weak = weak.size() == 1;
        // With a month missing, each coverage is named by its area.
        const bool gapped = !one_weak && std::any_of(weak.begin(), weak.end(), [&](const std::string& name) {
            return !gap_of(p3_gaps, name).empty();
        });
        std::string covs;
        for (const std::string& name : weak)
            covs += (covs.empty() ? "" : gapped ? " \u2014 " : ", ") +
                    (gapped ? base::line_safe(name) + " " + fpct(rankable.at(name), 0) + gap_of(p3_gaps, name)
                            : fpct(rankable.at(name), 0) + (one_weak ? gap_of(p3_gaps, name) : std::string()));
        const bool one_lead = leading.size() == 1;
        const std::string lead = one_lead ? base::line_safe(leading.front())
                                          : tied_names(leading, "", [&](const std::string& name) {
                                                return gap_of(p3_gaps, name);
                                            });
        const std::string lead_cov =
            fpct(rankable.at(leading.front()), 0) + (one_lead ? gap_of(p3_gaps, leading.front()) : std::string());
        s.out.push_back(T("The poorest Penta 3 performance is observed in **" + weakest +
                              (one_weak ? "** Health Area (" : "** Health Areas (") + covs +
                              ") — accessibility and facility functionality should be reviewed there — while " + lead +
                              (one_lead ? " leads with " : " lead with ") + lead_cov + ".",
                          std::string("La plus faible performance Penta 3 est observée dans ") +
                              (one_weak ? "l'aire de santé **" : "les aires de santé **") + weakest + "** (" +
                              covs +
                              ") — l'accessibilité et la fonctionnalité des formations devraient y être revues — "
                              "tandis " +
                              i18n::elide("que", lead) + (one_lead ? " est en tête avec " : " sont en tête avec ") +
                              lead_cov + ".") +
                        not_ranked_sentence(areas_to_validate));
    }
    const std::string title =
        T("Penta 3 coverage by health area (%), " + plabel, "Couverture Penta 3 par aire de santé (%), " + plabel);
    add_figure(figs, s.out,
               T("Mapping of health areas by Penta 3 coverage, " + plabel,
                 "Cartographie des aires de santé par couverture Penta 3, " + plabel) +
                   caption_to_validate(areas_to_validate),
               [&](const fs::path& png) { return charts::barh_facilities(ha_cov, title, png, areas_to_validate); });
    // The areas given no rank nor category for what their counts lack,
    // each reason in a note of its own under the chart.
    const auto areas_note = [&](const std::vector<std::string>& areas, const std::string& en, const std::string& fr) {
        if (areas.empty()) return;
        const std::string list = joined(areas, ", ");
        s.out.emplace_back();
        s.out.push_back(figure_to_validate(T(en + list, fr + list)));
    };
    areas_note(mostly_missing_areas,
               "the health areas most of whose facility-months of Penta doses were not received, neither ranked nor "
               "given a category: ",
               "les aires de santé dont la plupart des mois-formations de doses de Penta n'ont pas été reçus, ni "
               "classées ni catégorisées : ");
    // The notes of the areas the chart shows.
    const auto shown = [&](const std::vector<std::pair<std::string, std::string>>& areas) {
        std::vector<std::string> out;
        for (const auto& [area, text] : areas)
            if (ha_cov.contains(area)) out.push_back(text);
        return out;
    };
    areas_note(shown(blank_areas),
               "the health areas whose facilities left a cell of their Penta doses blank in a month they sent, "
               "counted as nothing, neither ranked nor given a category: ",
               "les aires de santé dont les formations ont laissé vide une cellule de leurs doses de Penta un mois "
               "envoyé, comptée comme nulle, ni classées ni catégorisées : ");
    areas_note(shown(first_dose_blank_areas),
               "the dropout of the health areas whose facilities left a cell of their Penta 1 doses blank in a month "
               "they sent, counted as nothing, given no category: ",
               "l'abandon des aires de santé dont les formations ont laissé vide une cellule de leurs doses de Penta 1 "
               "un mois envoyé, comptée comme nulle, sans catégorie : ");
    // Each area shown with the facilities it is credited with: "Wilgal
    // (Lenoro Health Centre)"; an area whose own dropout is below zero is
    // named with it below.
    const auto areas_with = [&](const auto& credited, bool skip_negative) {
        std::vector<std::string> listed;
        for (const auto& [area, facilities] : credited)
            if (ha_cov.contains(area) && !(skip_negative && negative_drops.contains(area))) {
                std::vector<std::string> named;
                for (const std::string& facility : facilities) named.push_back(base::line_safe(facility));
                listed.push_back(base::line_safe(area) + " (" + joined(named, ", ") + ")");
            }
        return listed;
    };
    areas_note(areas_with(below_zero_areas, true),
               "the dropout of the health areas credited with the doses of a facility that gave more Penta 3 doses "
               "than Penta 1 doses, a negative dropout, given no category: ",
               "l'abandon des aires de santé créditées des doses d'une formation qui a donné plus de doses de Penta 3 "
               "que de Penta 1, un abandon négatif, sans catégorie : ");
    areas_note(areas_with(past_consumed_areas, false),
               "the dropout of the health areas credited with the doses of a facility that administered more Penta "
               "doses than its stock card gives as consumed, given no category: ",
               "l'abandon des aires de santé créditées des doses d'une formation qui a administré plus de doses de "
               "Penta que sa fiche de stock n'en donne comme consommées, sans catégorie : ");
    if (const std::string over = above_hundred(ha_cov); !over.empty()) {
        s.out.emplace_back();
        s.out.push_back(
            figure_to_validate(T("more Penta 3 doses than children of the target in the health areas " + over,
                                 "plus de doses de Penta 3 que d'enfants de la cible dans les aires de santé " + over)));
    }

    if (!negative_drops.empty()) {
        std::string list;
        for (const auto& [name, drop] : negative_drops)
            list += (list.empty() ? "" : ", ") + base::line_safe(name) + " (" + deviation_text(drop) + ")";
        s.out.emplace_back();
        s.out.push_back(figure_to_validate(
            T("more Penta 3 doses than Penta 1 doses, a negative dropout, in the health areas " + list,
              "plus de doses de Penta 3 que de Penta 1, un abandon négatif, dans les aires de santé " + list)));
    }

    std::vector<std::string> names;
    for (const auto& item : ha_cov) names.push_back(item.first);
    std::sort(names.begin(), names.end());
    std::vector<std::string> rows, prio, uncategorised;
    for (const std::string& name : names) {
        const double coverage = ha_cov.at(name);
        const auto drop = dropout(value_or_zero(p1_ha, name), value_or_zero(p3_ha, name));
        if (!drop) continue;
        if (uncategorised_areas.contains(name)) {
            uncategorised.push_back(name);
            // A coverage above 100 % alone leaves the dropout as it stands,
            // a negative dropout alone the coverage.
            const bool drop_doubt = doubtful_counts.contains(name) || dropout_negative.contains(name) ||
                                    !coverage_past.contains(name);
            const std::string coverage_cell = doubtful_areas.contains(name)
                                                  ? fpct(coverage, 0) + validate_tag(true)
                                                  : grade(fpct(coverage, 0), coverage, 80, 50);
            // A coverage graded beside no category still names the
            // facility-months its doses lack, as a categorised one does.
            rows.push_back("| " + base::cell_safe(name) + " | " + coverage_cell + " | " +
                           (drop_doubt ? deviation_text(*drop) + validate_tag(true) : grade_dev(drop)) + " | " +
                           T("To validate", "À valider") +
                           (doubtful_areas.contains(name) ? std::string() : base::cell_safe(gap_of(dose_gaps, name))) +
                           " |");
            continue;
        }
        const Category& cat = category_of(coverage, *drop);
        const std::string gap = gap_of(dose_gaps, name);
        rows.push_back("| " + base::cell_safe(name) + " | " + grade(fpct(coverage, 0), coverage, 80, 50) + " | " +
                       grade_dev(drop) + " | " + std::string(cat.marker) + cat.letter + " — " +
                       T(cat.en, cat.fr) + base::cell_safe(gap) + " |");
        if (cat.letter == 'D') prio.push_back(base::line_safe(name) + (gap.empty() ? "" : " (" + gap.substr(gap.find(';') + 2) + ")"));
    }
    if (rows.empty()) return;
    s.out.emplace_back();
    s.out.push_back(T("| Health area | Penta 3 coverage | Penta1→Penta3 dropout | Category |",
                      "| Aire de santé | Couverture Penta 3 | Abandon Penta1→Penta3 | Catégorie |"));
    s.out.emplace_back("|---|---|---|---|");
    s.out.insert(s.out.end(), rows.begin(), rows.end());
    if (prio.empty()) return;
    const std::string list = joined(prio, ", ");
    // The areas given no category are named after the judgement: one of
    // them might have stood in category D, and a list that drops it unsaid
    // reads as the district's whole.
    const std::string left_out = no_category_sentence(uncategorised);
    if (prio.size() == 1)
        s.out.push_back(T("Health area **" + list +
                              "** falls in category D (low coverage AND high dropout) and requires urgent combined "
                              "interventions on both access and usage.",
                          "L'aire de santé **" + list +
                              "** relève de la catégorie D (faible couverture ET fort abandon) et nécessite des "
                              "interventions combinées urgentes sur l'accès et l'utilisation.") +
                        left_out);
    else
        s.out.push_back(T("Health areas **" + list +
                              "** fall in category D (low coverage AND high dropout) and require urgent combined "
                              "interventions on both access and usage.",
                          "Les aires de santé **" + list +
                              "** relèvent de la catégorie D (faible couverture ET fort abandon) et nécessitent des "
                              "interventions combinées urgentes sur l'accès et l'utilisation.") +
                        left_out);
}

// ---- blocks 3 and 4: tracer vaccines

constexpr std::array<std::string_view, 3> TRACERS = {"BCG", "Penta 3", "MR1"};

// A tracer's doses month by month as its coverage counts them: the line the
// period's rows of its target's age band count, every strategy of the band
// (target_rows), in each month that has a document, and the same per
// facility; the months add up to the doses the coverage counts.
struct TracerMonths {
    std::vector<std::string> labels;
    std::vector<double> values;
    std::vector<FacilityMap> by_facility;
    std::optional<base::Regex> line;  // the line counted
};

TracerMonths tracer_months(const Section& s, Trend& trend, const Antigen& a) {
    TracerMonths out;
    const std::optional<std::string> element = counted_element(target_rows(s.ind, a.band), compiled(a.pat));
    if (!element) return out;
    out.line.emplace(one_line_rx(*element));
    for (const std::string& month : trend.months()) {
        const Json* month_doc = trend.doc(month);
        if (month_doc == nullptr) continue;
        const Rows rows = target_rows(indicators(*month_doc), a.band);
        double total = 0;
        for (const Json* entry : rows)
            if (entry->at("element").get_ref<const std::string&>() == *element) total += entry->at("total").get<double>();
        out.labels.push_back(month_abbr(std::stoi(month.substr(4, 2))));
        out.values.push_back(total);
        out.by_facility.push_back(facility_totals_rx(rows, *out.line));
    }
    return out;
}

void monthly_tracers(Section& s, Figures& figs, Trend& trend, const std::string& plabel) {
    if (trend.months().empty()) return;
    base::OrderedMap<TracerMonths> series;
    std::vector<std::string> labels;
    for (std::string_view tracer : TRACERS) {
        TracerMonths got = tracer_months(s, trend, antigen_row(tracer));
        // A tracer of no dose in the period draws no line.
        if (got.values.size() < 2 ||
            std::none_of(got.values.begin(), got.values.end(), [](double v) { return v != 0; }))
            continue;
        labels = got.labels;
        series.set(std::string(tracer), std::move(got));
    }
    if (series.empty()) return;

    charts::NamedSeries named;
    std::vector<std::string> to_validate;
    for (const auto& [tracer, months] : series) {
        named.set(s.af(tracer), std::vector<std::optional<double>>(months.values.begin(), months.values.end()));
        if (doses_to_validate(s, antigen_row(tracer))) to_validate.push_back(s.af(tracer));
    }
    const std::string title =
        T("Monthly trend of tracer vaccines, " + plabel, "Tendance mensuelle des vaccins traceurs, " + plabel);
    Lines figure;
    if (!add_figure(figs, figure, title + caption_to_validate(to_validate),
                    [&](const fs::path& png) { return charts::multi_line(labels, named, title, png, "doses"); })) {
        s.out.insert(s.out.end(), figure.begin(), figure.end());
        return;
    }
    std::string spike;
    for (const auto& [tracer, months] : series) {
        // A spike read from a month's count that cannot be is no campaign.
        const Antigen& a = antigen_row(tracer);
        if (doses_to_validate(s, a)) continue;
        // Read over the facilities that sent the vaccine in every month: a
        // month another one left unsent counts as nothing and would lower
        // the others.
        const LikeForLike compared = every_month(missing_months(trend, *months.line));
        std::vector<double> counted = months.values;
        if (!compared.alike) {
            counted.clear();
            for (const FacilityMap& doses : months.by_facility) {
                double held = 0;
                for (const std::string& facility : compared.held_by_both) held += value_or_zero(doses, facility);
                counted.push_back(held);
            }
        }
        std::vector<double> sorted = counted;
        std::sort(sorted.begin(), sorted.end());
        const double med = sorted[sorted.size() / 2];
        const auto hi = std::size_t(std::max_element(counted.begin(), counted.end()) - counted.begin());
        if (med != 0 && counted[hi] > 2.2 * med) {
            const std::string& month = labels[hi];
            const std::string ant = s.af(tracer);
            if (compared.alike)
                spike = T(" The spike in " + month + " for " + ant +
                              " likely reflects a mass immunization campaign; routine uptake in the other months "
                              "must be sustained.",
                          " Le pic en " + month_in_text(month) + " pour " + ant +
                              " reflète probablement une campagne de vaccination de masse ; l'utilisation de "
                              "routine des autres mois doit être maintenue.");
            else
                spike = T(" Over the facilities that sent " + ant + " in every month, the spike in " + month +
                              " likely reflects a mass immunization campaign; routine uptake in the other months "
                              "must be sustained (not counted: " + left_out_text(compared) + ").",
                          " Sur les formations qui ont envoyé le " + ant + " chaque mois, le pic en " +
                              month_in_text(month) +
                              " reflète probablement une campagne de vaccination de masse ; l'utilisation de "
                              "routine des autres mois doit être maintenue (non comptées : " +
                              left_out_text(compared) + ").");
            break;
        }
    }
    const std::string num = std::to_string(figs.n);
    s.out.push_back(T("Monthly administration of the tracer vaccines is shown in figure " + num + "." + spike,
                      "L'administration mensuelle des vaccins traceurs est présentée à la figure " + num + "." +
                          spike));
    s.out.insert(s.out.end(), figure.begin(), figure.end());
}

// Penta 3 of this period against the same period of the year `first`
// (its label) where the two totals lack different facility-months: the
// doses counted over the facilities that sent the line in every month of
// both, the others named; none such, no change. None when the two lack the
// same months (the coverages then compare as they stand) or the year has
// no document. Both years count the rows of the coverage's age band
// (`band`, target_rows), as the coverages they stand beside do: the doses
// of older children are no part of either.
std::optional<std::string> penta3_against_first_year(const Section& s, const std::string& period,
                                                     const std::string& first, const base::Regex& line,
                                                     std::string_view band) {
    const std::optional<std::string> first_period = same_period_in_year(period, first);
    if (!first_period) return std::nullopt;
    const std::optional<Json> first_doc = load_period_doc(s.dfile, *first_period);
    if (!first_doc || !first_doc->contains("indicators")) return std::nullopt;
    Trend first_trend = s.trend->of_period(*first_period);
    const LikeForLike compared = like_for_like(missing_months(*s.trend, line), missing_months(first_trend, line));
    if (compared.alike) return std::nullopt;
    const FacilityMap now = facility_totals_rx(target_rows(s.ind, band), line),
                      before = facility_totals_rx(target_rows(indicators(*first_doc), band), line);
    double held_now = 0, held_before = 0;
    for (const std::string& facility : compared.held_by_both) {
        held_now += value_or_zero(now, facility);
        held_before += value_or_zero(before, facility);
    }
    const std::string left_out = left_out_text(compared);
    if (held_before == 0)
        return T(" Penta 3 doses against " + first + ": " + fmt(sum(before)) + " → " + fmt(sum(now)) +
                     "; the two totals lack different facility-months (" + left_out + "), so no change is drawn.",
                 " Doses de Penta 3 par rapport à " + first + " : " + fmt(sum(before)) + " → " + fmt(sum(now)) +
                     " ; les deux totaux n'ont pas les mêmes mois de formation manquants (" + left_out +
                     ") : aucune évolution n'est tirée.");
    const double d = 100.0 * (held_now - held_before) / held_before;
    const std::string change = fpct(std::fabs(d));
    return T(" Over the facilities that sent Penta 3 in every month of both periods, doses " +
                 std::string(d >= 0 ? "rose" : "fell") + " by **" + change + "** against " + first + " (" +
                 fmt(held_before) + " → " + fmt(held_now) + "); not counted: " + left_out + ".",
             " Sur les formations qui ont envoyé le Penta 3 chaque mois des deux périodes, les doses " +
                 std::string(d >= 0 ? "ont augmenté" : "ont baissé") + " de **" + change + "** par rapport à " +
                 first + " (" + fmt(held_before) + " → " + fmt(held_now) + ") ; non comptées : " + left_out + ".");
}

// The same part of the year across up to five years. Drawn only when every
// tracer kept has the same years and Penta 3 is among them: series of equal
// length but other years would be drawn against the wrong labels, and the
// judgement is made on Penta 3.
void tracers_across_years(Section& s, const Json& doc, const Json& dpop, Figures& figs) {
    const auto p = doc.find("period");
    if (p == doc.end() || !p->is_string() || p->get<std::string>().empty()) return;
    const std::string period = p->get<std::string>();

    base::OrderedMap<std::vector<double>> multi;
    std::optional<std::vector<std::string>> years;
    std::vector<YearFigure> p3_years;
    // The years counted against a population that lacks areas whose
    // facilities they count, or whose own report marks a tracer's
    // coverage: marked in the caption, the first named in the note.
    std::vector<YearFigure> gap_years;
    // The years each tracer's comparison leaves out for holding it on
    // another line only: named under the sentence.
    std::vector<std::pair<std::string, std::vector<std::string>>> on_another_line;
    std::optional<base::Regex> p3_line;  // the line Penta 3 is counted on
    // Each year's dose cells left blank in a month its facility sent, over
    // an age band, read once a year and band: a year whose coverage counts
    // one is marked, as this period's is.
    std::map<std::string, BlankCells> year_blank;
    const auto blank_of_year = [&](const Json& year_doc, const std::string& code,
                                   std::string_view band) -> const BlankCells& {
        static const BlankCells NONE;
        if (s.trend == nullptr) return NONE;
        const std::string key = code + '\x1f' + std::string(band);
        auto at = year_blank.find(key);
        if (at == year_blank.end()) {
            Trend year = s.trend->of_period(code);
            at = year_blank.emplace(key, immunization::dose_cells_left_blank(year, s.fr, indicators(year_doc), band)).first;
        }
        return at->second;
    };
    // The cells left blank each past year's coverage of a tracer counts, by
    // the year's period: named under the chart (this period's are named
    // under its own tables).
    std::vector<std::tuple<std::string, std::string_view, BlankCells>> past_blank;
    for (std::string_view tracer : TRACERS) {
        const Antigen& a = antigen_row(tracer);
        // Every year counts the line this period counts: a year that holds
        // only the other line stands out of the comparison.
        const base::Regex pattern = compiled(a.pat);
        const std::optional<std::string> counted = counted_element(target_rows(indicators(doc), a.band), pattern);
        YearsOnAnotherLine other_line{&pattern, {}};
        // Each year read as its own report reads it: a year whose coverage
        // of the tracer that report marks is marked in the series too.
        auto hist = yearly_coverage_rows(
            s.dfile, counted ? one_line_rx(*counted) : compiled(a.pat), a.band, period, 5, &dpop, &other_line,
            [&](const Json& year_doc, const std::string& year_period) {
                BlankCells blank = blank_of_year(year_doc, year_period, a.band).of_doses({s.af(tracer)});
                const bool counts_blank = !blank.of.empty();
                if (counts_blank && year_period != period) past_blank.emplace_back(year_period, tracer, std::move(blank));
                return !places_to_validate(year_doc, {&pattern}).empty() || counts_blank;
            });
        if (hist.size() < 3) continue;
        if (!other_line.labels.empty()) on_another_line.emplace_back(std::string(tracer), std::move(other_line.labels));
        std::vector<std::string> labels;
        for (const auto& year : hist) labels.push_back(year.label);
        if (years && *years != labels) return;
        years = std::move(labels);
        multi.set(std::string(tracer), values_of(hist));
        for (const YearFigure& year : hist) {
            if (year.gap.empty() && !year.doubtful && !year.mostly_absent()) continue;
            const auto held = std::find_if(gap_years.begin(), gap_years.end(),
                                           [&](const YearFigure& y) { return y.label == year.label; });
            if (held == gap_years.end())
                gap_years.push_back(year);
            else
                held->doubtful = held->doubtful || year.doubtful;
        }
        if (tracer == "Penta 3") {
            p3_years = std::move(hist);
            p3_line = counted ? one_line_rx(*counted) : compiled(a.pat);
        }
    }
    const std::vector<double>* p3 = multi.find("Penta 3");
    if (p3 == nullptr) return;
    // The years marked by any tracer, in the series' order.
    const auto position = [&](const YearFigure& y) { return std::find(years->begin(), years->end(), y.label); };
    std::stable_sort(gap_years.begin(), gap_years.end(),
                     [&](const YearFigure& a, const YearFigure& b) { return position(a) < position(b); });
    // The first year's Penta 3, which the comparison reads, names what its
    // total lacks as this period's does: the facility-months no form came
    // in and its dose cells left blank, counted as nothing.
    if (p3_line && s.trend != nullptr)
        if (const std::optional<std::string> first_period = same_period_in_year(period, p3_years.front().label))
            if (const std::optional<Json> first_doc = load_period_doc(s.dfile, *first_period);
                first_doc && first_doc->contains("indicators")) {
                Trend first_trend = s.trend->of_period(*first_period);
                const BlankCells blank =
                    immunization::dose_cells_left_blank(first_trend, s.fr, indicators(*first_doc), antigen_row("Penta 3").band)
                        .of_doses({s.af("Penta 3")});
                p3_years.front().lacking = bracketed(
                    total_gaps_note(without_cells_named(missing_months(first_trend, *p3_line), blank), blank));
            }
    // The past years' cells but the first year's Penta 3 ones, which stand
    // beside its figure.
    const std::optional<std::string> first_code = same_period_in_year(period, p3_years.front().label);
    BlankCells past_cells;
    for (const auto& [code, tracer, blank] : past_blank)
        if (!(tracer == "Penta 3" && first_code && code == *first_code)) past_cells.add(blank);
    // Set against this period like for like, the first year names what it
    // lacks among the facilities not counted.
    YearFigure first_alike = p3_years.front();
    first_alike.lacking.clear();

    const std::string& from = years->front();
    const std::string& to = years->back();
    charts::NamedSeries named;
    for (const auto& [tracer, values] : multi)
        named.set(s.af(tracer), std::vector<std::optional<double>>(values.begin(), values.end()));
    const std::string title = T("Tracer vaccine coverage " + from + "–" + to + " (%)",
                                "Couverture des vaccins traceurs " + from + "–" + to + " (%)");
    const std::string caption = T("Tracer vaccine coverage — same period compared across years, " + from + " to " + to,
                                  "Couverture des vaccins traceurs — même période comparée entre années, " + from +
                                      " à " + to) +
                                years_caption_to_validate(gap_years);
    Lines figure;
    if (!add_figure(figs, figure, caption,
                    [&](const fs::path& png) { return charts::multi_line(*years, named, title, png, "%"); })) {
        s.out.insert(s.out.end(), figure.begin(), figure.end());
        return;
    }
    // A decline or an improvement only when every year goes that way, a
    // plateau only when every year stays near the first.
    const double first = p3->front(), last = p3->back();
    const auto [low, high] = std::minmax_element(p3->begin(), p3->end());
    const Course course = course_of(*p3);
    const bool flat = *low >= 0.9 * first && *high <= 1.1 * first;
    const bool uneven = last < 0.9 * first ? course != Course::falling
                        : last > 1.1 * first ? course != Course::rising
                                             : !flat;
    // This period's coverage counted from doses that cannot be, a year its
    // own report marks or one counted against a population that lacks
    // counted areas: no course is read from the series.
    const bool gap = any_population_gap(gap_years);
    const bool now_doubt =
        !s.doubtful({&PENTA3_RX()}).empty() || s.counts_blank({"Penta 3"}, antigen_row("Penta 3").band);
    const bool doubt = gap || any_year_doubtful(gap_years) || now_doubt;
    YearFigure last_year = p3_years.back();
    last_year.doubtful = last_year.doubtful || now_doubt;
    const std::string shows =
        uneven             ? T("shows **no steady trend**", "ne montre **aucune tendance régulière**")
        : last < 0.9 * first ? T("shows **a consistent decline**", "montre **une baisse constante**")
        : last > 1.1 * first ? T("shows **an improvement**", "montre **une amélioration**")
                             : T("shows **a plateau**", "montre **un plateau**");
    const std::string span = uneven ? T("; lowest " + fpct(*low, 0) + ", highest " + fpct(*high, 0),
                                        " ; au plus bas " + fpct(*low, 0) + ", au plus haut " + fpct(*high, 0))
                                    : "";
    // The first year's Penta 3 against this period's like for like: where
    // the two totals lack different facility-months, no course is read from
    // their coverages; the doses are compared over the facilities that sent
    // the line in every month of both, the others named.
    // A first year some of whose months have no document lacks them at
    // every facility: no dose is held by both, and the years' own check
    // below names it.
    if (const std::optional<std::string> unlike = doubt || !p3_line || !s.trend || !p3_years.front().absent.empty()
                                                      ? std::nullopt
                                                      : penta3_against_first_year(s, period, from, *p3_line,
                                                                                  antigen_row("Penta 3").band)) {
        s.out.push_back(T("Comparing the same period across years (" + from + "–" + to +
                              "), Penta 3 coverage went from " + year_figure_text(first_alike, fpct(first, 0)) +
                              " to " + year_figure_text(p3_years.back(), fpct(last, 0)) + ".",
                          "En comparant la même période entre les années (" + from + "–" + to +
                              "), la couverture en Penta 3 est passée de " +
                              year_figure_text(first_alike, fpct(first, 0)) + " à " +
                              year_figure_text(p3_years.back(), fpct(last, 0)) + ".") +
                        *unlike);
    } else if (const std::vector<std::string> between =
                   doubt || !p3_line || !s.trend || years->size() < 3
                       ? std::vector<std::string>{}
                       : years_lacking_months(*s.trend, period, *years, *p3_line);
               !between.empty()) {
        // No course is read through a year whose total lacks
        // facility-months (the first and the last are alike here, or one of
        // them holds no month document to tell).
        s.out.push_back(T("Comparing the same period across years (" + from + "–" + to +
                              "), Penta 3 coverage went from " + year_figure_text(p3_years.front(), fpct(first, 0)) +
                              " to " + year_figure_text(p3_years.back(), fpct(last, 0)),
                          "En comparant la même période entre les années (" + from + "–" + to +
                              "), la couverture en Penta 3 est passée de " +
                              year_figure_text(p3_years.front(), fpct(first, 0)) + " à " +
                              year_figure_text(p3_years.back(), fpct(last, 0))) +
                        years_lacking_text(between));
    } else if (doubt) {
        const std::string why =
            gap ? T("; no trend is drawn from years whose population lacks health areas whose facilities are counted.",
                    " ; aucune tendance n'est tirée d'années dont la population ne compte pas des aires de santé dont "
                    "les formations sont comptées.")
                : T("; no trend is drawn from a figure to validate.", " ; aucune tendance n'est tirée d'un chiffre à valider.");
        s.out.push_back(T("Comparing the same period across years (" + from + "–" + to +
                              "), Penta 3 coverage went from " + year_figure_text(p3_years.front(), fpct(first, 0)) +
                              " to " + year_figure_text(last_year, fpct(last, 0)),
                          "En comparant la même période entre les années (" + from + "–" + to +
                              "), la couverture en Penta 3 est passée de " +
                              year_figure_text(p3_years.front(), fpct(first, 0)) + " à " +
                              year_figure_text(last_year, fpct(last, 0))) +
                        why);
    } else {
        s.out.push_back(T("Comparing the same period across years (" + from + "–" + to + "), tracer coverage " + shows +
                              " (Penta 3: " + year_figure_text(p3_years.front(), fpct(first, 0)) + " → " +
                              year_figure_text(p3_years.back(), fpct(last, 0)) + span +
                              "), underlining the need for sustained routine immunization efforts.",
                          "En comparant la même période entre les années (" + from + "–" + to +
                              "), la couverture des traceurs " + shows + " (Penta 3 : " +
                              year_figure_text(p3_years.front(), fpct(first, 0)) + " → " +
                              year_figure_text(p3_years.back(), fpct(last, 0)) + span +
                              "), soulignant le besoin d'efforts soutenus de vaccination de routine.") +
                          target_jump_sentence(p3_years, "the coverage", "la couverture"));
    }
    if (!on_another_line.empty()) {
        std::string listed;
        for (const auto& [tracer, left_out] : on_another_line) {
            std::string years;
            for (const std::string& label : left_out) years += (years.empty() ? "" : ", ") + label;
            listed += (listed.empty() ? "" : T("; ", " ; ")) + s.af(tracer) + " (" + years + ")";
        }
        s.out.back() += T(" The years compared count this period's line of each vaccine; left out for holding the "
                          "vaccine on another form's line only: " + listed + ".",
                          " Les années comparées comptent la ligne de cette période pour chaque vaccin ; hors de la "
                          "comparaison, car elles ne tiennent le vaccin que sur la ligne d'un autre formulaire : " +
                              listed + ".");
    }
    s.out.insert(s.out.end(), figure.begin(), figure.end());
    if (gap) {
        s.out.emplace_back();
        s.out.push_back(years_gap_note(gap_years, "the tracer coverages", "les couvertures des traceurs"));
    }
    if (const std::string note = blank_table_note(past_cells, blank_facilities(past_cells)); !note.empty()) {
        s.out.emplace_back();
        s.out.push_back(note);
    }
}

}  // namespace

namespace immunization {

bool antigen_doses_to_validate(const Json& doc, Trend& trend, std::string_view antigen) {
    Section s{indicators(doc), district_file(doc.value("orgunit", "")), i18n::is_fr(), {}, &doc, &trend, {}, {}, {}};
    s.find_blank_cells();
    return doses_to_validate(s, antigen_row(antigen));
}

}  // namespace immunization

Lines immunization_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                           const PrevDoc&, const std::string& plabel, const std::string& dname,
                           const Json& profile) {
    Section s{indicators(doc), district_file(doc.value("orgunit", "")), i18n::is_fr(), {}, &doc, &trend, {}, {}, {}};
    // Over a population that lacks areas whose facilities are counted,
    // every coverage is to validate, and the note under it names them.
    const std::vector<std::string> gap = areas_without_population(dpop, profile, doc);
    // The cells left blank first: a coverage that counts one is to validate.
    s.find_blank_cells();
    s.find_doses_past_consumed();
    const Coverage cov = antigen_coverage(s, dpop, months, !gap.empty());
    // Doses recorded against no population are said to be so: the
    // coverages are missing, the doses are not.
    if (cov.rows.empty() && immunization_doses_without_target(s, dpop, months))
        return {T("_Immunization doses are recorded for this period, but the population file holds no target "
                  "population of the district: its coverages are missing, not zero, and none is computed._",
                  "_Des doses de vaccination sont enregistrées pour cette période, mais le fichier de population ne "
                  "donne aucune population cible du district : ses couvertures manquent (elles ne sont pas nulles) "
                  "et aucune n'est calculée._")};
    if (cov.rows.empty())
        return {T("_No immunization data reported in DHIS2 for this period._",
                  "_Aucune donnée de vaccination rapportée dans DHIS2 pour cette période._")};

    s.out.push_back(opening_paragraph(s, cov.rows));
    coverage_chart(s, cov.rows, figs, plabel, dname);
    // The note stands apart from the paragraph that follows it.
    if (const std::string note = coverage_blank_note(s, cov.rows); !note.empty()) s.out.insert(s.out.end(), {"", note, ""});
    // The facilities whose third doses are past their first ones, which the
    // Penta 3 coverage and every figure counted from it count.
    if (std::any_of(cov.rows.begin(), cov.rows.end(), [](const CoverageRow& r) { return r.antigen == "Penta 3"; }))
        if (const std::string note = third_doses_note(third_doses_listed(s.ind)); !note.empty())
            s.out.insert(s.out.end(), {"", note, ""});
    if (!gap.empty()) {
        s.out.emplace_back();
        s.out.push_back(figure_to_validate(T("every coverage, counted against ", "chaque couverture, rapportée à ") +
                                           population_gap_reason(gap)));
    }
    health_areas(s, dpop, profile, months, cov.fac_by_ant, figs, plabel, trend);
    monthly_tracers(s, figs, trend, plabel);
    tracers_across_years(s, doc, dpop, figs);
    const auto drops = immunization::dropout_rates(s);
    if (drops.any_rate) {
        // The stock cards month by month: a month's own document, a longer
        // period's from its months.
        std::vector<immunization::MonthEntries> stock_months;
        if (const std::string period = doc.value("period", ""); trend.months().empty() && is_month_code(period))
            stock_months.push_back({period, s.ind});
        for (const std::string& month : trend.months())
            if (const Json* month_doc = trend.doc(month)) stock_months.push_back({month, indicators(*month_doc)});
        immunization::vaccine_wastage(s, stock_months);
    }
    immunization::same_visit_and_sessions(s, drops.p1_fac);
    return std::move(s.out);
}

}  // namespace corvane::legacy::halvern::report
