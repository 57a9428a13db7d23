/*
 * Decides which figures of a report are to be validated and writes the English and French wording
 * that says so. For count lines, lines_doubt gathers reasons as text and an empty text means no
 * doubt; lines_doubtful turns that into a flag and adds the checks between paired lines. The
 * Checked functions carry the flag beside the value, so a share or rate inherits the doubt of its
 * counts. Population gaps travel inside the bands object under reserved keys, so these must be
 * written before the year functions and population_gap read them. The coverage and caption
 * functions then keep flagged figures out of picks, grades and rankings, or tag them.
 */
#include "legacy/halvern/toolkit/to_validate.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/markdown_safe.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// A line as a note names it: its display name, and its category where it
// has one ("HPV [Received]"), as below_zero names it.
std::string line_name(const Json& item) {
    std::string line = disp(item.value("element", ""));
    // The category "default" is treated like an empty one, so such a line is named by its element
    // alone.
    if (const std::string category = item.value("category", ""); !category.empty() && category != "default")
        line += " [" + shown_category(category) + "]";
    // The cleaning covers the joined name, element and category together, so callers add the
    // result to their lists as it is.
    return base::line_safe(line);
}

// A data period as a sentence names it: "Jan 2026" for a month, the code
// itself for another (a week).
std::string period_text(const std::string& period) {
    return is_month_code(period) ? month_text(period) : base::line_safe(period);
}

// The cells of `doc` that held no number whose element `on_line` takes, as
// a note lists them; in the region's document each with its district.
template <class OnLine>
std::string no_number_cells(const Json& doc, const OnLine& on_line, std::string_view within) {
    // A document without this key, or with something other than an array under it, gives an empty
    // text, which callers take as no such cells.
    const auto cells = doc.find(std::string(parse::NO_NUMBER_CELLS));
    if (cells == doc.end() || !cells->is_array()) return {};
    std::string out;
    for (const Json& cell : *cells) {
        if (!cell.is_object() || !on_line(cell.value("element", ""))) continue;
        // The cell's own district comes first and `within` stands in only where the cell has none.
        // With both empty the text starts at the facility, without a stray comma.
        const std::string district = cell.value("district", std::string(within));
        const std::string in = district.empty() ? std::string() : base::line_safe(district) + ", ";
        out += (out.empty() ? "" : ", ") + in + base::line_safe(cell.value("facility", "")) + ", " +
               line_name(cell) + ", " + period_text(cell.value("data_period", "")) + i18n::T(": ", " : ") +
               base::quote_text(base::line_safe(cell.value("value", "")));
    }
    return out;
}

// Shared by lines_doubt and no_number_note, so both give this reason in the same words. `cells` is
// the finished list and must not be empty, or the sentence ends at its colon.
std::string no_number_reason(const std::string& cells) {
    return i18n::T("values that held no number, left out of the figures: " + cells,
                   "valeurs qui ne sont pas des nombres, laissées hors des chiffres : " + cells);
}

// The lines of `rows` whose total no register holds.
std::string implausible_counts(const Rows& rows) {
    std::string out;
    for (const Json* entry : rows) {
        // Unlike the lenient value() used on cells, at() and get_ref throw where the element is
        // absent or is not text, so every row passed in must carry one.
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        // Finance and STRING_RX lines are not held to the ceiling, which is meant for counts.
        if (FINANCE_RX().match(element) || STRING_RX().contains(element)) continue;
        const auto total = entry->find("total");
        // A row that stands for a no-number cell has no total and is passed over here. The ceiling
        // itself is already too much: a total equal to SUSPECT_VALUE is listed.
        if (total == entry->end() || !total->is_number() || total->get<double>() < SUSPECT_VALUE) continue;
        out += (out.empty() ? "" : i18n::T("; ", " ; ")) + line_name(*entry) + " (" + fmt(total->get<double>()) + ")";
    }
    return out;
}

// Searches the pattern anywhere in the element and keeps pointers rather than copies, in the order
// of the entries.
Rows rows_of(const Json& doc, const base::Regex& rx) {
    Rows rows;
    for (const Json* entry : Entries(indicators(doc)))
        if (rx.contains(entry->at("element").get_ref<const std::string&>())) rows.push_back(entry);
    return rows;
}

// `rows` and the no-number cells of `doc` whose element `rx` finds: a line
// whose every value held no number has no entry, and its cells, an element
// with no value, stand for it.
Rows with_cells_of(const Json& doc, const base::Regex& rx, Rows rows) {
    // The pointers added below lead into `doc` itself, so the document must outlive the rows and
    // stay unchanged while they are in use.
    const auto cells = doc.find(std::string(parse::NO_NUMBER_CELLS));
    if (cells == doc.end() || !cells->is_array()) return rows;
    for (const Json& cell : *cells)
        if (cell.is_object() && rx.contains(cell.value("element", ""))) rows.push_back(&cell);
    return rows;
}

}  // namespace

// Runs three checks in a fixed order: counts below zero, cells with no number, totals past the
// ceiling. Callers test the result for emptiness, so a new check must add nothing when it finds
// nothing.
std::string lines_doubt(const Json& doc, const Rows& rows, std::string_view places, std::string_view within) {
    std::vector<std::string> what;
    if (const std::string below = below_zero(rows, places, within); !below.empty())
        what.push_back(i18n::T("counts below zero, which no count can be: " + below,
                               "effectifs inférieurs à zéro, ce qu'aucun effectif ne peut être : " + below));
    // A cell counts only if its element equals that of a row. Rows built from entries alone
    // therefore miss a line that has cells but no entry, which is why with_cells_of runs first.
    // The category is not compared: a bad cell in one category casts doubt on the rows of that
    // element in the others too.
    const auto on_rows = [&](const std::string& element) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const Json* entry) { return entry->value("element", "") == element; });
    };
    if (const std::string cells = no_number_cells(doc, on_rows, within); !cells.empty())
        what.push_back(no_number_reason(cells));
    if (const std::string large = implausible_counts(rows); !large.empty())
        what.push_back(i18n::T("counts of " + fmt(SUSPECT_VALUE) + " or more, which no register holds: " + large,
                               "effectifs de " + fmt(SUSPECT_VALUE) + " ou plus, qu'aucun registre ne compte : " + large));
    return reasons_text(what);
}

std::string lines_doubt(const Json& doc, const base::Regex& rx, std::string_view places) {
    return lines_doubt(doc, with_cells_of(doc, rx, rows_of(doc, rx)), places);
}

// The pair checks below raise the flag without adding a reason to lines_doubt, so a figure can be
// tagged while lines_to_validate_note has nothing to say about it. They apply to facilities only;
// for other places the text reasons alone decide.
bool lines_doubtful(const Json& doc, const Rows& rows, std::string_view places) {
    if (!lines_doubt(doc, rows, places).empty()) return true;
    // A line is doubted by every declared pair it enters: as the part past
    // its whole, as a whole left blank beside its part, and as the whole a
    // part exceeds (which of the two holds the error is not known, and every
    // share taken of that whole counts it); a Penta 3 line, too, where a
    // facility's third doses are past what its first ones explain.
    return places == "facilities" && (!parts_past_whole(doc, rows).empty() || !wholes_left_blank(doc, rows).empty() ||
                                      !wholes_past(doc, rows).empty() || !third_doses_doubted(doc, rows).empty());
}

bool lines_doubtful(const Json& doc, const base::Regex& rx, std::string_view places) {
    return lines_doubtful(doc, with_cells_of(doc, rx, rows_of(doc, rx)), places);
}

std::string lines_to_validate_note(const Json& doc, const base::Regex& rx, std::string_view places) {
    const std::string doubt = lines_doubt(doc, rx, places);
    return doubt.empty() ? std::string() : figure_to_validate(doubt);
}

// Tests each entry once against all the patterns, so a line that two of them find enters the rows
// once. Calling the single-pattern form for each pattern would name it twice.
std::string lines_to_validate_note(const Json& doc, const std::vector<const base::Regex*>& lines) {
    const auto of_lines = [&](const std::string& element) {
        return std::any_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return rx->contains(element); });
    };
    Rows rows;
    for (const Json* entry : Entries(indicators(doc)))
        if (of_lines(entry->at("element").get_ref<const std::string&>())) rows.push_back(entry);
    // Adds the cells by the same test, so that a line left without an entry can still be doubted.
    const auto cells = doc.find(std::string(parse::NO_NUMBER_CELLS));
    if (cells != doc.end() && cells->is_array())
        for (const Json& cell : *cells)
            if (cell.is_object() && of_lines(cell.value("element", ""))) rows.push_back(&cell);
    const std::string doubt = lines_doubt(doc, rows);
    return doubt.empty() ? std::string() : figure_to_validate(doubt);
}

// Goes straight to the cells without building rows, so counts below zero or past the ceiling are
// not mentioned here.
std::string no_number_note(const Json& doc, const std::vector<const base::Regex*>& lines) {
    const std::string cells = no_number_cells(
        doc,
        [&](const std::string& element) {
            return std::any_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return rx->contains(element); });
        },
        {});
    return cells.empty() ? std::string() : figure_to_validate(no_number_reason(cells));
}

// Gives an empty text for an empty list, which is how lines_doubt reports that nothing is doubted.
std::string reasons_text(const std::vector<std::string>& reasons) {
    std::string out;
    for (const std::string& r : reasons) out += (out.empty() ? "" : i18n::T("; ", " ; ")) + r;
    return out;
}

// The value is passed on unchanged even when doubted; only the flag tells the two cases apart, so
// a caller must look at it before judging the figure.
Checked checked_value(double value, const Json& doc, const base::Regex& rx) {
    return {value, lines_doubtful(doc, rx)};
}

Checked checked_count(const Json& doc, const base::Regex& rx) {
    // The same pattern serves the total and the doubt, so the flag speaks of the lines the total
    // was asked for.
    return checked_value(rows_total(indicators(doc), rx), doc, rx);
}

Checked checked_count_all(const Json& doc, const base::Regex& rx) {
    return checked_value(rows_total_all(indicators(doc), rx), doc, rx);
}

Checked checked_share(const Checked& part, const Checked& whole, bool bounded) {
    // The doubt of either side is taken before any value is worked out, so a share that cannot be
    // computed still keeps its flag.
    Checked out{std::nullopt, part.to_validate || whole.to_validate};
    // A whole of zero, or a missing side, leaves the share without a value, which share_text
    // writes as "n/a".
    if (!part.value || !whole.value || *whole.value == 0) return out;
    // Of a whole below zero, as computed: a figure to validate, as the
    // count it is taken of.
    out.value = 100.0 * *part.value / *whole.value;
    // With 120 of 80 the share is 150: flagged if `bounded`, left alone if not, as for a ratio
    // that may pass 100. With 10 of -50 the share is -20 and is flagged in both cases, because the
    // whole is below zero.
    if (*whole.value < 0 || (bounded && share_cannot_be(*out.value))) out.to_validate = true;
    return out;
}

Checked checked_rate(const Checked& count, double per, double population) {
    Checked out{std::nullopt, count.to_validate};
    // For 30 cases, `per` 1000 and a population of 12000, the rate is 2.5. A population of zero or
    // less gives no value, whereas checked_share still computes on a negative whole.
    if (count.value && population > 0) out.value = per * *count.value / population;
    return out;
}

// Walks the facilities that have a Penta 1 total, so one without that total is not reported, and
// one without a Penta 3 total reads as zero. The floor is inclusive and the ratio strict: with a
// ratio of 2 and first doses of 50 at or above the floor, 100 third doses pass and 101 are
// reported.
std::vector<ThirdPastFirst> third_doses_past_first(const Entries& indicators) {
    const FacilityMap first = facility_totals_rx(indicators, PENTA1_RX());
    const FacilityMap third = facility_totals_rx(indicators, PENTA3_RX());
    std::vector<ThirdPastFirst> out;
    for (const auto& [facility, doses] : first)
        if (const double later = value_or_zero(third, facility);
            doses >= THIRD_DOSES_FIRST_FLOOR && later > THIRD_DOSES_OVER_FIRST * doses)
            out.push_back({facility, doses, later});
    return out;
}

std::set<std::string> third_doses_doubted(const Json& doc, const Rows& rows) {
    // The rows only decide whether the question matters: without a Penta 3 line among them nothing
    // is doubted. The comparison itself then uses the whole document, since the first doses need
    // not be among the rows.
    if (std::none_of(rows.begin(), rows.end(),
                     [](const Json* entry) { return PENTA3_RX().contains(entry->value("element", "")); }))
        return {};
    std::set<std::string> out;
    for (const ThirdPastFirst& past : third_doses_past_first(Entries(indicators(doc)))) out.insert(past.facility);
    return out;
}

std::string third_doses_listed(const Entries& indicators, std::string_view within) {
    std::string list;
    // Each item reads like "District, Facility (101 of 50)", third doses before first; the
    // district is left out when `within` is empty.
    for (const ThirdPastFirst& past : third_doses_past_first(indicators))
        list += (list.empty() ? "" : ", ") + (within.empty() ? "" : base::line_safe(within) + ", ") +
                base::line_safe(past.facility) + " (" + fmt(past.third) + i18n::T(" of ", " sur ") + fmt(past.first) +
                ")";
    return list;
}

std::string third_doses_note(std::string_view listed) {
    const std::string list(listed);
    if (list.empty()) return {};
    // The words "more than twice" are fixed in the text while the test uses
    // THIRD_DOSES_OVER_FIRST, so the two must be changed together.
    return figure_to_validate(i18n::T("more Penta 3 doses than the Penta 1 doses they follow can explain (more "
                                      "than twice as many), which every Penta 3 figure counts: " + list,
                                      "plus de doses de Penta 3 que n'en expliquent les doses de Penta 1 "
                                      "qu'elles suivent (plus du double), que compte chaque chiffre du "
                                      "Penta 3 : " + list));
}

// `places` is both the key read in each entry, "facilities" or "districts", and the choice of
// which extra checks run. The result holds raw names as the document spells them, so they can be
// matched against map keys.
std::set<std::string> places_to_validate(const Json& doc, const base::Regex& rx, std::string_view places) {
    std::set<std::string> out;
    for (const Json* entry : rows_of(doc, rx)) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        // A value below zero is doubtful on any line, but the ceiling applies to counts only: a
        // large finance amount does not mark its place.
        const bool counts = !FINANCE_RX().match(element) && !STRING_RX().contains(element);
        const auto at = entry->find(std::string(places));
        if (at == entry->end() || !at->is_object()) continue;
        // Each place is tested by its own value, so one bad facility is marked without marking the
        // others that share the line.
        for (const auto& [place, value] : at->items())
            if (value.is_number() && (value.get<double>() < 0 || (counts && value.get<double>() >= SUSPECT_VALUE)))
                out.insert(place);
    }
    // A facility that left blank a whole whose part it counts, or whose
    // third Penta doses the lines count past its first ones.
    if (places == "facilities") {
        const Rows rows = rows_of(doc, rx);
        out.merge(wholes_left_blank(doc, rows));
        out.merge(third_doses_doubted(doc, rows));
    }
    const auto cells = doc.find(std::string(parse::NO_NUMBER_CELLS));
    if (cells == doc.end() || !cells->is_array()) return out;
    // A cell can name both its district and its facility; the one inserted must be of the same
    // kind as the places asked for, or the set would mix the two.
    const bool by_district = places == "districts";
    for (const Json& cell : *cells)
        if (cell.is_object() && rx.contains(cell.value("element", "")))
            out.insert(cell.value(by_district ? "district" : "facility", ""));
    return out;
}

std::set<std::string> places_to_validate(const Json& doc, const std::vector<const base::Regex*>& lines,
                                         std::string_view places) {
    std::set<std::string> out;
    // The sets are merged, so a place doubted under several patterns appears once.
    for (const base::Regex* rx : lines) out.merge(places_to_validate(doc, *rx, places));
    return out;
}

std::string suspect_places_note(const Json& doc, const std::vector<const base::Regex*>& lines,
                                std::string_view places) {
    std::set<const Json*> seen;  // a line several patterns find, named once
    std::string list;
    for (const base::Regex* rx : lines)
        for (const Json* entry : rows_of(doc, *rx)) {
            // Entries are told apart by address, not by name, so two categories of one element are
            // both listed.
            if (!seen.insert(entry).second) continue;
            const std::string& element = entry->at("element").get_ref<const std::string&>();
            if (FINANCE_RX().match(element) || STRING_RX().contains(element)) continue;
            const auto at = entry->find(std::string(places));
            if (at == entry->end() || !at->is_object()) continue;
            for (const auto& [place, value] : at->items())
                if (value.is_number() && value.get<double>() >= SUSPECT_VALUE)
                    list += (list.empty() ? "" : ", ") + line_name(*entry) + " (" + base::line_safe(place) +
                            i18n::T(": ", " : ") + fmt(value.get<double>()) + ")";
        }
    if (list.empty()) return {};
    return figure_to_validate(
        i18n::T("counts of " + fmt(SUSPECT_VALUE) + " or more, which no register holds: " + list,
                "effectifs de " + fmt(SUSPECT_VALUE) + " ou plus, qu'aucun registre ne compte : " + list));
}

// Builds a new map and leaves the given one as it was. Names in `doubtful` that the map does not
// hold have no effect.
FacilityMap without_places(const FacilityMap& map, const std::set<std::string>& doubtful) {
    FacilityMap out;
    for (const auto& [place, value] : map)
        if (!doubtful.contains(place)) out.set(place, value);
    return out;
}

// Joins three sources: the areas that have a population, the facilities that appear in the
// document, and the profile that ties a facility to its area. Each area is returned once, in the
// order the profile first gives it.
std::vector<std::string> areas_without_population(const Json& bands, const Json& profile, const Json& doc) {
    std::vector<std::string> out;
    if (!bands.is_object() || !profile.is_object()) return out;
    const auto held = bands.find("_health_areas");
    const auto facilities = profile.find("facilities");
    // With no area figures at all the answer is empty: a population not split by area is taken as
    // having no known gap, not as lacking every area.
    if (held == bands.end() || !held->is_object() || held->empty() || facilities == profile.end() ||
        !facilities->is_object())
        return out;
    // The areas the population holds with a figure, without "AS ".
    std::set<std::string> peopled;
    for (const auto& [area, area_bands] : held->items()) {
        // One band above zero is enough. An area whose bands are all zero, or not numbers, counts
        // as having no population.
        bool any = false;
        if (area_bands.is_object())
            for (const auto& [band, value] : area_bands.items()) any = any || (value.is_number() && value.get<double>() > 0);
        std::string shown = area;
        // Turns "AS Nord" into "Nord". Each pass shortens the text by three characters and
        // searches again from the start, so the loop ends.
        for (std::size_t at; (at = shown.find("AS ")) != std::string::npos;) shown.erase(at, 3);
        if (any) peopled.insert(shown);
    }
    std::set<std::string> counted;
    // An area matters only if one of its facilities appears in the counts, since only then are
    // those counts divided by a population that leaves it out. Every entry must have "facilities",
    // as at() throws without it.
    for (const Json* entry : Entries(indicators(doc)))
        for (const auto& [facility, value] : entry->at("facilities").items()) counted.insert(facility);
    for (const auto& [facility, record] : facilities->items()) {
        if (!record.is_object() || !counted.contains(facility)) continue;
        const auto area = record.find("health_area");
        if (area == record.end() || !area->is_string() || area->get<std::string>().empty()) continue;
        // The profile's name is compared as it stands, so it must already be written without the
        // "AS " that was removed above.
        const std::string name = area->get<std::string>();
        if (!peopled.contains(name) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

// Shared by mark_population_gap and population_gap, so the gap travels with the bands and needs no
// extra parameter.
constexpr std::string_view POPULATION_GAP_KEY = "_areas_without_population";

void mark_population_gap(Json& bands, const std::vector<std::string>& areas) {
    // Nothing is written for an empty list, so bands with no gap do not gain the key.
    if (areas.empty() || !bands.is_object()) return;
    bands[std::string(POPULATION_GAP_KEY)] = areas;
}

std::vector<std::string> population_gap(const Json& bands) {
    std::vector<std::string> out;
    if (!bands.is_object()) return out;
    const auto at = bands.find(std::string(POPULATION_GAP_KEY));
    if (at == bands.end() || !at->is_array()) return out;
    for (const Json& area : *at)
        if (area.is_string()) out.push_back(area.get<std::string>());
    return out;
}

// Gives a phrase, not a sentence, so that it can be set inside a longer note, as years_gap_note
// does.
std::string population_gap_reason(const std::vector<std::string>& areas) {
    std::string list;
    for (const std::string& area : areas) list += (list.empty() ? "" : ", ") + base::line_safe(area);
    if (list.empty()) return {};
    return i18n::T("a population that lacks the health areas " + list + ", whose facilities' counts it divides",
                   "une population qui ne compte pas les aires de santé " + list +
                       ", dont elle divise les effectifs des formations");
}

constexpr std::string_view FACILITY_AREAS_KEY = "_facility_areas";

// Stores in the bands the one part of the profile that year_population_gap needs, so that function
// can work without the profile.
void keep_facility_areas(Json& bands, const Json& profile) {
    if (!bands.is_object() || !profile.is_object()) return;
    const auto facilities = profile.find("facilities");
    if (facilities == profile.end() || !facilities->is_object()) return;
    Json kept = Json::object();
    for (const auto& [facility, record] : facilities->items()) {
        if (!record.is_object()) continue;
        const auto area = record.find("health_area");
        // Keeps the nesting of a profile record, {"health_area": ...}, because
        // areas_without_population reads the copy as if it were the profile.
        if (area != record.end() && area->is_string()) kept[facility] = Json{{"health_area", *area}};
    }
    bands[std::string(FACILITY_AREAS_KEY)] = std::move(kept);
}

std::vector<std::string> year_population_gap(const Json& bands, const Json& year_bands, const Json& year_doc) {
    if (!bands.is_object()) return {};
    // keep_facility_areas must have run on these bands first; without the key the answer is empty,
    // which reads as no gap. The facility areas come from `bands`, while the population and the
    // counts come from the year under test.
    const auto kept = bands.find(std::string(FACILITY_AREAS_KEY));
    if (kept == bands.end() || !kept->is_object()) return {};
    const Json profile{{"facilities", *kept}};
    return areas_without_population(year_bands, profile, year_doc);
}

std::string year_absent_text(const YearFigure& year) {
    if (year.absent.empty()) return {};
    std::string months;
    for (const std::string& month : year.absent) months += (months.empty() ? "" : ", ") + month_text(month);
    // Starts with a space so that it can follow the figure directly, and is empty when no month is
    // missing.
    return i18n::T(" (no form received for " + months + ")", " (aucun formulaire reçu pour " + months + ")");
}

bool year_to_validate(const YearFigure& year) {
    // A few missing months alone do not cast doubt: they are named beside the figure, and only a
    // year that is mostly absent is to be validated.
    return !year.gap.empty() || year.doubtful || year.mostly_absent();
}

std::string year_figure_text(const YearFigure& year, const std::string& shown) {
    return shown + year_absent_text(year) + year.lacking + validate_tag(year_to_validate(year));
}

bool any_population_gap(const std::vector<YearFigure>& years) {
    return std::any_of(years.begin(), years.end(), [](const YearFigure& y) { return !y.gap.empty(); });
}

// Leaves out the population gap, which any_population_gap covers; together the two match what
// year_to_validate tests.
bool any_year_doubtful(const std::vector<YearFigure>& years) {
    return std::any_of(years.begin(), years.end(), [](const YearFigure& y) { return y.doubtful || y.mostly_absent(); });
}

bool any_year_absent_months(const std::vector<YearFigure>& years) {
    return std::any_of(years.begin(), years.end(), [](const YearFigure& y) { return !y.absent.empty(); });
}

std::string years_caption_to_validate(const std::vector<YearFigure>& years) {
    std::vector<std::string> labels;
    for (const YearFigure& year : years)
        if (year_to_validate(year)) labels.push_back(year.label);
    return caption_to_validate(labels);
}

std::string years_gap_note(const std::vector<YearFigure>& years, std::string_view figures_en,
                           std::string_view figures_fr) {
    // The years that lack the same areas are named together, in the
    // series' order.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> groups;  // areas -> years
    for (const YearFigure& year : years) {
        if (year.gap.empty()) continue;
        auto at = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == year.gap; });
        if (at == groups.end()) {
            groups.push_back({year.gap, {}});
            // Adding to the vector may move its elements, so the iterator is taken again before
            // use.
            at = groups.end() - 1;
        }
        at->second.push_back(year.label);
    }
    if (groups.empty()) return {};
    std::string parts;
    for (const auto& [areas, labels] : groups) {
        std::string list;
        for (const std::string& label : labels) list += (list.empty() ? "" : ", ") + label;
        parts += (parts.empty() ? "" : i18n::T("; ", " ; ")) + i18n::T(std::string(figures_en), std::string(figures_fr)) +
                 i18n::T(" of ", " de ") + list +
                 i18n::T(", counted against " + population_gap_reason(areas),
                         " (dénominateur : " + population_gap_reason(areas) + ")");
    }
    return figure_to_validate(parts + i18n::T("; no trend is drawn from them", " ; aucune tendance n'en est tirée"));
}

// The sentence brings its own leading space and full stop, so it can be added to the end of a
// paragraph, and it is empty when there is nobody to name.
std::string not_ranked_sentence(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + base::line_safe(name);
    if (list.empty()) return {};
    return names.size() == 1 ? i18n::T(" Not ranked, as a figure to validate: ", " Hors classement, chiffre à valider : ") +
                                   list + "."
                             : i18n::T(" Not ranked, as figures to validate: ", " Hors classement, chiffres à valider : ") +
                                   list + ".";
}

std::string no_category_sentence(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + base::line_safe(name);
    if (list.empty()) return {};
    return names.size() == 1
               ? i18n::T(" Given no category, as a figure to validate: ", " Sans catégorie, chiffre à valider : ") +
                     list + "."
               : i18n::T(" Given no category, as figures to validate: ", " Sans catégorie, chiffres à valider : ") +
                     list + ".";
}

// Finds the count lines behind a coverage by its label. An item whose label matches no pair is not
// doubted here, so a label changed in one place only would silently drop this check.
bool coverage_count_doubtful(const Json& doc, const CoverageItem& item, std::string_view places) {
    for (const CoveragePair& pair : COVERAGE_PAIRS)
        if (pair.label == item.label &&
            lines_doubtful(doc, base::Regex(pair.pattern, base::Regex::IGNORECASE), places))
            return true;
    return false;
}

// Returns one flag for each item, in the same order; the picks below match them by index, so the
// items must not be sorted or filtered in between. A coverage of exactly 100 or 0 is not flagged
// for its value.
std::vector<bool> coverage_to_validate_flags(const Json& doc, const std::vector<CoverageItem>& items,
                                             std::string_view places) {
    std::vector<bool> flags;
    flags.reserve(items.size());
    for (const CoverageItem& item : items)
        flags.push_back(item.coverage > 100 || item.coverage < 0 || coverage_count_doubtful(doc, item, places));
    return flags;
}

namespace {
template <class Better>
const CoverageItem* coverage_by(const std::vector<CoverageItem>& items, const std::vector<bool>& flags, Better better) {
    const CoverageItem* pick = nullptr;
    // An item beyond the end of `flags` counts as not flagged. Both comparisons passed in are
    // strict, so the first of equal coverages is kept. The result is null when no item qualifies,
    // and otherwise points into `items`, which must stay alive and unchanged.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!(i < flags.size() && flags[i]) && (!pick || better(items[i].coverage, pick->coverage))) pick = &items[i];
    return pick;
}
}  // namespace

const CoverageItem* strongest_coverage(const std::vector<CoverageItem>& items, const std::vector<bool>& flags) {
    return coverage_by(items, flags, [](double v, double best) { return v > best; });
}

const CoverageItem* weakest_coverage(const std::vector<CoverageItem>& items, const std::vector<bool>& flags) {
    return coverage_by(items, flags, [](double v, double worst) { return v < worst; });
}

bool share_cannot_be(double share) { return share > 100 || share < 0; }

std::string graded_share(std::string_view text, double value, double green_at, double amber_at, bool reverse) {
    // A share outside 0 to 100 is not graded, since a colour would pass judgement on a figure that
    // cannot be right; it keeps its text and gains the tag.
    if (share_cannot_be(value)) return std::string(text) + validate_tag(true);
    return grade(text, value, green_at, amber_at, reverse);
}

std::vector<std::string> shares_to_validate(const FacilityMap& shares) {
    std::vector<std::string> out;
    for (const auto& [name, share] : shares)
        if (share_cannot_be(share)) out.push_back(name);
    return out;
}

std::string caption_to_validate(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + base::line_safe(name);
    // With no names the caption gains nothing, so callers can add the result without testing it.
    if (list.empty()) return {};
    return i18n::T(" \u2014 figure to validate: ", " \u2014 chiffre à valider : ") + list;
}

std::string validate_tag(bool to_validate) {
    return to_validate ? i18n::T(" (figure to validate)", " (chiffre à valider)") : std::string();
}

std::string validate_tag(const Checked& figure) { return validate_tag(figure.to_validate); }

std::string bold_share(const Checked& share, int decimals) {
    // The tag stays outside the bold marks, so only the figure is emphasised. A share without a
    // value still gives a bold "n/a".
    return "**" + share_text(share, decimals) + "**" + validate_tag(share);
}

// Once this is true the value is present and can be read without another test.
bool may_judge(const Checked& figure) { return !figure.to_validate && figure.value; }

std::string share_text(const Checked& share, int decimals) {
    if (!share.value) return i18n::T("n/a", "n/d");
    // A share just above 100 takes one more decimal than would write it
    // 100, as the notes to validate write it.
    const double scale = std::pow(10.0, decimals);
    // With no decimals, 100.3 would round to 100 and hide that it is past the bound, so it is
    // written with one decimal as 100.3; 100.6 rounds to 101 and needs no change.
    if (*share.value > 100 && std::round(*share.value * scale) <= 100 * scale) ++decimals;
    return i18n::fpct(*share.value, decimals);
}

}  // namespace corvane::legacy::halvern::report
