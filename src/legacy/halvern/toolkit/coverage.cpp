// The analytic paragraph of a section without a builder of its own, and
// counts set against population targets.
#include <cmath>
#include <system_error>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/markdown_safe.hpp"
#include "base/text_forms.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;

// ---- narrative

std::string narrative(const Entries& rows, const KeyTotals& by_el, const std::vector<Key>& cols,
                      const Json* prev_doc, std::string_view plabel) {
    // The paragraph is built from the first column alone. Later columns do not reach the text, so
    // the order of `cols` decides what the section leads with.
    if (cols.empty()) return "";
    const Key& key = cols.front();
    const double tot = by_el(key);
    const std::string lead = base::line_safe(labels::en(label(key.first), 80));
    const FacilityMap fac_tot = facility_totals(rows, key);

    std::string text = "**" + lead + "** totalled **" + fmt(tot) + "** for the district in " + std::string(plabel) + ".";

    // Highest and lowest are compared only from two facilities up, since with one both ends would
    // name the same place. An empty map adds no sentence, so a document that lists no facility
    // keeps just the district total.
    if (fac_tot.size() > 1) {
        // Every facility of a tie is named, at the top and at the bottom.
        const std::vector<std::string> highest = largest_keys(fac_tot), lowest = smallest_keys(fac_tot);
        const double hi_value = fac_tot.at(highest.front()), lo_value = fac_tot.at(lowest.front());
        // When the top tie holds every facility, the bottom tie is the same list, and one sentence
        // replaces the contrast. With A 5, B 5, C 2 the highest are A and B and the lowest is C;
        // with A 5, B 5 the sentence says both recorded the same figure.
        if (highest.size() == fac_tot.size())
            text += " " + names_joined(highest, "**") + " recorded the same figure (" + fmt(hi_value) + ").";
        else
            text += std::string(highest.size() == 1 ? " The highest contribution came from "
                                                    : " The highest contributions came from ") +
                    names_joined(highest, "**") + " (" + fmt(hi_value) + ", " + share(hi_value, tot) +
                    (highest.size() == 1 ? " of the district total" : " of the district total each") +
                    "), while the lowest was recorded in " + names_joined(lowest, "") + " (" + fmt(lo_value) +
                    (lowest.size() == 1 ? ")." : " each).");
    } else if (fac_tot.size() == 1) {
        text += " This was reported by " + base::line_safe(fac_tot[0].first) +
                " only \u2014 other facilities should verify whether this activity is truly absent or simply "
                "unreported.";
    }

    if (prev_doc != nullptr) {
        KeyTotals prev;
        // Totals are gathered under the key `key_of` gives, the same kind of key `cols` holds, so
        // the two periods are matched on that key and not on their position. An entry with no
        // numeric "total" throws here.
        for (const Json& entry : indicators(*prev_doc)) prev.add(key_of(entry), entry.at("total").get<double>());
        const double p = prev(key);
        // A key the previous period lacks, or one that totalled zero, gives no base for a
        // percentage, so the sentence is left out. From 80 to 100, d = 100 * 20 / 80 = 25 and the
        // text says an increase of 25.0%.
        if (prev.contains(key) && p != 0) {
            const double d = 100.0 * (tot - p) / p;
            const char* word = d >= 0 ? "an increase" : "a decrease";
            // The word already carries the direction, so the figure is printed without its sign: d
            // = -12.5 reads as a decrease of 12.5%.
            text += " Compared with the previous period (" + fmt(p) + "), this represents " + word + " of **" +
                    base::format_fixed(std::fabs(d), 1) + "%**.";
        }
    }
    return text;
}

// ---- coverage

namespace {

// COVERAGE_PAIRS' patterns, compiled once, case-insensitive.
const std::vector<base::Regex>& coverage_patterns() {
    // Built on the first call and kept for the life of the program. Entry r belongs to row r of
    // COVERAGE_PAIRS, and `coverage_items` indexes both with the same r, so no row may be skipped
    // or reordered here.
    static const std::vector<base::Regex> compiled = [] {
        std::vector<base::Regex> out;
        for (const CoveragePair& row : COVERAGE_PAIRS) out.emplace_back(row.pattern, base::Regex::IGNORECASE);
        return out;
    }();
    return compiled;
}

// A band's value in a band map: none when missing, null, zero or not a number.
std::optional<double> band_value(const Json& band_map, std::string_view band) {
    if (!band_map.is_object()) return std::nullopt;
    auto at = band_map.find(std::string(band));
    if (at == band_map.end() || !at->is_number()) return std::nullopt;
    const double v = at->get<double>();
    // Zero counts as no value, which lets `yearly_coverage_rows` divide by the result without a
    // test of its own.
    if (v == 0) return std::nullopt;
    return v;
}

// The age band in months ("0-11") whose doses a population band's target
// counts; none for a target of no age in months.
std::optional<std::string> dose_band(std::string_view band) {
    // The prefix is tested before the month pattern, so a live-births band gives "0-11" whatever
    // follows the prefix. For other bands the two bounds found in the name are joined, 12 and 23
    // giving "12-23".
    if (band.starts_with("Population_LiveBirths")) return "0-11";
    if (const auto m = MONTH_BAND_RX().search(band)) return m->str(1) + "-" + m->str(2);
    return std::nullopt;
}

}  // namespace

// Selects the entries whose doses may be set against the band's target. A band with no age in
// months keeps every entry. The rows are the same pointers as in `indicators`, so the document
// behind them must outlive the result.
Rows target_rows(const Entries& indicators, std::string_view band) {
    const std::optional<std::string> wanted = dose_band(band);
    Rows out;
    for (const Json* entry : indicators) {
        const std::string& category = entry->at("category").get_ref<const std::string&>();
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (wanted) {
            // Each band the category or the line's name gives is the target's.
            bool banded = false, other = false;
            for (const std::string* text : {&category, &element})
                if (const auto m = MONTH_BAND_RX().search(*text)) {
                    banded = true;
                    other = other || m->str(1) + "-" + m->str(2) != *wanted;
                }
            const bool outside = OUTSIDE_ROUTINE_RX().contains(category) || OUTSIDE_ROUTINE_RX().contains(element);
            // With "0-11" wanted, an entry that names "12-23" in either its category or its
            // element is dropped, even if the other text says "0-11". An entry that names the
            // wanted band is dropped only when it also matches the outside-routine pattern. One
            // that names no band is kept, whether or not it matches that pattern.
            if (other || (banded && outside)) continue;
        }
        out.push_back(entry);
    }
    return out;
}

// The three rows are picked by position, so inserting or moving a row of COVERAGE_PAIRS changes
// which items this accepts. Review indexes 3 to 5 with any change to that table.
bool dose_coverage(const CoverageItem& item) {
    return item.label == COVERAGE_PAIRS[3].label || item.label == COVERAGE_PAIRS[4].label ||
           item.label == COVERAGE_PAIRS[5].label;
}

// Gives at most one item per row of COVERAGE_PAIRS, in table order. A row with no usable
// population, or with no matching line in the period, yields no item instead of a coverage of
// zero.
std::vector<CoverageItem> coverage_items(const Entries& indicators, const Json& dpop, double months) {
    std::vector<CoverageItem> out;
    for (std::size_t r = 0; r < COVERAGE_PAIRS.size(); ++r) {
        const CoveragePair& row = COVERAGE_PAIRS[r];
        const auto population = band_value(dpop, row.band);
        if (!population) continue;
        const Rows rows = target_rows(indicators, row.band);
        const base::Regex& rx = coverage_patterns()[r];
        const FacilityMap per_element = first_form_lines(element_totals(rows, rx), rx);
        if (per_element.empty()) continue;
        // Lines matching one pattern are not added together: the largest stands for the figure.
        // Lines of 120 and 90 give 120, not 210.
        double achieved = largest(per_element);
        CoverageItem item;
        item.label = std::string(row.label);
        // A figure two forms carry is counted per facility-month on either
        // line, as the sections count it (a document of districts, which
        // lists no facility, on its line as it stands).
        const bool of_facilities = std::all_of(rows.begin(), rows.end(),
                                               [](const Json* entry) { return entry->contains("facilities"); });
        const FacilityMap both =
            read_on_two_forms(rx) && of_facilities ? facility_totals_rx(rows, rx) : FacilityMap{};
        // An empty map means the figure is not read on two forms, the rows lack facilities, or
        // nothing matched; the largest line then stands. Otherwise the facility sum replaces it
        // and `item.line` stays empty, because no single line holds that figure.
        if (!both.empty()) {
            achieved = sum(both);
            item.on_two_forms = true;
        } else {
            // Exact comparison of doubles works here because `achieved` was taken from this same
            // map without arithmetic. On a tie the first line in map order is named.
            for (const auto& [element, total] : per_element)
                if (total == achieved) {
                    item.line = element;
                    break;
                }
        }
        item.achieved = achieved;
        // The population is annual, so the target is cut to the months covered: 1200 over 3 months
        // gives 300, and 240 achieved is then 80%. Zero months gives a zero target, for which the
        // next step reports 0 instead of dividing.
        item.target = *population * months / 12.0;
        item.band = std::string(row.band);
        item.coverage = item.target != 0 ? 100.0 * achieved / item.target : 0.0;
        out.push_back(std::move(item));
    }
    return out;
}

// Accepts six digits whose last two are 01 to 12: "202403" passes, "202413" and "202400" do not.
bool is_month_code(std::string_view period) {
    if (period.size() != 6) return false;
    for (char c : period)
        if (c < '0' || c > '9') return false;
    const int m = (period[4] - '0') * 10 + (period[5] - '0');
    return m >= 1 && m <= 12;
}

// Share of a year the period covers, used to scale an annual denominator. The months
// `Trend::months_of` finds are counted first, so three give 0.25; a plain month code gives 1/12. A
// code of four characters or fewer, or one not recognised, counts as a full year. The result is
// never zero.
double months_fraction(std::string_view period) {
    if (period.size() > 4) {
        const std::size_t n = Trend::months_of(period).size();
        if (n > 0) return static_cast<double>(n) / 12.0;
        if (is_month_code(period)) return 1.0 / 12.0;
    }
    return 1.0;
}

std::vector<std::pair<std::string, double>> yearly_coverage(std::string_view district_file, const base::Regex& rx,
                                                            std::string_view band,
                                                            std::optional<std::string_view> period, int span) {
    std::vector<std::pair<std::string, double>> out;
    // The rows are a temporary that lives until the loop ends, so their labels can be moved out.
    for (YearFigure& year : yearly_coverage_rows(district_file, rx, band, period, span))
        out.emplace_back(std::move(year.label), year.value);
    return out;
}

// Walks the years from oldest to newest and reads the same part of each. A year is left out when
// its document, its denominators or its count is missing, so the result may be shorter than `span`
// and callers must go by the labels, not by position. No period, or a span below one, gives an
// empty result.
std::vector<YearFigure> yearly_coverage_rows(std::string_view district_file, const base::Regex& rx,
                                             std::string_view band, std::optional<std::string_view> period,
                                             int span, const Json* bands, YearsOnAnotherLine* other_line,
                                             const YearDoubt& doubtful) {
    std::vector<YearFigure> out;
    const std::string_view code = period.value_or("");
    if (code.size() < 4) return out;
    // Checking the four digits first keeps `std::stoi` from throwing on a malformed code.
    for (std::size_t i = 0; i < 4; ++i)
        if (code[i] < '0' || code[i] > '9') return out;
    const int year = std::stoi(std::string(code.substr(0, 4)));
    // Whatever follows the year is carried to each year compared: "202403" with a span of 3 reads
    // 202203, 202303 and 202403. One fraction therefore serves all of them.
    const std::string suffix(code.substr(4));
    const double fraction = months_fraction(code);

    for (int y = year - span + 1; y <= year; ++y) {
        const std::string year_code = std::to_string(y) + suffix;
        auto doc = load_period_doc(district_file, year_code);
        if (!doc) continue;
        if (doubtful) keep_months_past_whole(*doc, district_file, year_code);
        // Denominators are looked up by calendar year, not by the period's code, so a month and a
        // full year use the same annual file.
        const fs::path file = apppaths::META() / base::path_from("denominators_" + std::to_string(y) + ".json");
        std::error_code ec;
        // With the error code passed in, a path that cannot be examined skips the year instead of
        // throwing.
        if (!fs::exists(file, ec)) continue;
        const Json denominators = base::parse_json_nan(base::read_file(file), base::path_text(file));
        const std::string& orgunit = doc->at("orgunit").get_ref<const std::string&>();
        // The presence test has to come before `denominators[orgunit]`: the object is const, so
        // indexing it cannot add a missing key.
        if (!denominators.is_object() || !denominators.contains(orgunit)) continue;
        const auto den = band_value(denominators[orgunit], band);
        if (!den) continue;
        const Rows rows = target_rows(indicators(*doc), band);
        const double count = sum(facility_totals_rx(rows, rx));
        const std::string label = suffix.empty() ? std::to_string(y) : part_of_year(suffix) + " " + std::to_string(y);
        // A year with no count is skipped, not shown as 0%. If the caller supplied a family of
        // related lines and those do hold a count, the year's label is handed back through
        // `other_line`, so the caller can tell the two cases apart.
        if (count == 0) {
            if (other_line && other_line->family && sum(totals_rx_all(rows, *other_line->family)) != 0)
                other_line->labels.push_back(label);
            continue;
        }
        // The initialiser follows the field order of YearFigure, so a field added or moved there
        // must be matched here. The annual population is scaled by the fraction: 45 counted
        // against 720 over a quarter is 100 * 45 / (720 * 0.25) = 25%.
        YearFigure figure{label, 100.0 * count / (*den * fraction), *den,
                          bands ? year_population_gap(*bands, denominators[orgunit], *doc) : std::vector<std::string>{},
                          doubtful && doubtful(*doc, year_code), {}, 0, {}};
        // A month of the year with no document counts as nothing for every
        // facility: named beside the year's figure, which is to validate
        // when most of its months have none.
        figure.absent = months_without_document(district_file, year_code, first_month_of(code), *doc);
        figure.months = Trend::months_of(year_code).size();
        out.push_back(std::move(figure));
    }
    return out;
}

}  // namespace corvane::legacy::halvern::report
