// The denominator record, its look-ups and prorating, the antigen rule, the
// join key and the reading of a value as a number.
#include "legacy/epi_report/targets/targets.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"

namespace corvane::legacy::epi_report::targets {

std::string microplan_file_name() { return "microplan_targets_" + std::string(MICROPLAN_YEAR) + ".xlsx"; }

std::string cis_file_name(std::string_view year) { return "cis_population_" + std::string(year) + ".json"; }

// ---------------------------------------------------------------------------
// The record

namespace {

// A name missing from STOCK_FIELDS, even a misspelt one, counts as an annual cohort and gets
// prorated.
bool is_stock(std::string_view field) {
    return std::find(STOCK_FIELDS.begin(), STOCK_FIELDS.end(), field) != STOCK_FIELDS.end();
}

// The one place a period share is worked out, for scope, district and area alike. The months test
// comes before the stock test, so a stock field also gives none for 0 months. For 3 months an
// annual 1200 gives 1200 * 3 / 12 = 300, while a total population of 1200 stays 1200.
std::optional<double> prorate(std::optional<double> annual, std::string_view field, int months) {
    if (!annual || months <= 0) return std::nullopt;
    if (is_stock(field)) return annual;
    return *annual * months / 12.0;
}

// Turns the map's null pointer into an empty optional, so that a held zero stays distinct from an
// absent field.
std::optional<double> value_of(const Values& values, std::string_view field) {
    const double* v = values.find(field);
    return v ? std::optional<double>(*v) : std::nullopt;
}

}  // namespace

std::optional<double> Area::value(std::string_view field_name) const { return value_of(values, field_name); }

std::optional<double> Area::prorated(std::string_view field_name, int months) const {
    return prorate(value(field_name), field_name, months);
}

std::optional<double> Targets::get(std::string_view name) const { return value_of(scope, name); }

std::string Targets::figures_year() const {
    // The source is compared case-folded; anything but CIS counts as the microplan, whose figures
    // are of its own year even when `year` says otherwise.
    if (base::casefold(source) != CIS) return std::string(MICROPLAN_YEAR);
    return year_substituted.empty() ? year : year_substituted;
}

namespace {

// Only case is evened out here: unlike in join_key, accents, blanks and punctuation still tell two
// districts apart.
std::string district_part(std::string_view district) { return base::casefold(district); }

}  // namespace

// "AS Porta" in "Dunor" gives "porta|dunor". Since join_key lets no "|" through, such a key cannot
// equal the plain key of another area.
std::string area_key(std::string_view name, std::string_view district) {
    return join_key(name) + "|" + district_part(district);
}

const Area* Targets::area_entry(std::string_view area_name, std::string_view district) const {
    // The first district to hold a name holds its plain key; every other
    // one of that name is under area_key.
    const std::string key = join_key(area_name);
    const Area* first = areas.find(key);
    if (!first) return nullptr;
    // With a district given, the plain entry answers only if it belongs to that district;
    // otherwise the composite key is tried, and a miss there gives null rather than the other
    // district's area.
    if (!district.empty())
        return district_part(first->district) == district_part(district) ? first
                                                                          : areas.find(area_key(area_name, district));
    // The bar ends the name part, so "porta|" finds "porta|dunor" but not a longer name such as
    // "portanova". One hit means a second district holds the name, and null is returned rather
    // than a guess between them.
    const std::string elsewhere = key + "|";
    for (const auto& [held, area] : areas)
        if (held.starts_with(elsewhere)) return nullptr;
    return first;
}

// Relies on the same key order as area_entry: plain key first, then area_key. An entry already
// held is returned as it is, with its first spelling of name and district, so adding an area twice
// merges into one record.
Area& Targets::add_area(std::string name, std::string district) {
    const std::string key = join_key(name);
    Area* first = areas.find(key);
    if (!first) return areas.set(key, Area{{}, std::move(name), std::move(district)});
    if (district_part(first->district) == district_part(district)) return *first;
    // Built before `name` and `district` are moved from below.
    const std::string other = area_key(name, district);
    if (Area* held = areas.find(other)) return *held;
    return areas.set(other, Area{{}, std::move(name), std::move(district)});
}

std::optional<double> Targets::area(std::string_view area_name, std::string_view field_name) const {
    const Area* entry = area_entry(area_name);
    return entry ? entry->value(field_name) : std::nullopt;
}

// Tests presence, not size: a field held as 0 counts as carried. The scope is asked first, then
// the districts, then the areas.
bool Targets::carries(std::string_view name) const {
    if (get(name)) return true;
    for (const auto& [district, values] : districts)
        if (value_of(values, name)) return true;
    for (const auto& [key, entry] : areas)
        if (value_of(entry.values, name)) return true;
    return false;
}

std::optional<double> Targets::prorated(std::string_view name, int months) const {
    return prorate(get(name), name, months);
}

// A name held by two districts gives none here, since area_entry is asked without a district.
std::optional<double> Targets::area_prorated(std::string_view area_name, std::string_view field_name,
                                             int months) const {
    const Area* entry = area_entry(area_name);
    return entry ? entry->prorated(field_name, months) : std::nullopt;
}

std::optional<double> Targets::district_value(std::string_view district, std::string_view field_name) const {
    const std::string wanted = district_part(district);
    for (const auto& [name, values] : districts)
        if (district_part(name) == wanted) return value_of(values, field_name);
    return std::nullopt;
}

namespace {

// The areas of a district that share its printed target: those holding the
// field, less the source's areas the tree lacks (they stand in no table).
std::vector<const Area*> sharing_areas(const Targets& targets, std::string_view district, std::string_view field) {
    // Compared by join key, so a spelling in the unmatched list need not equal the area's own.
    std::set<std::string> outside;
    for (const auto& name : targets.unmatched_workbook) outside.insert(join_key(name));
    std::vector<const Area*> out;
    const std::string wanted = district_part(district);
    for (const auto& [key, area] : targets.areas) {
        if (district_part(area.district) != wanted || !area.value(field)) continue;
        if (outside.contains(join_key(area.name.empty() ? key : area.name))) continue;
        out.push_back(&area);
    }
    return out;
}

// Three areas of 100, 101 and 99 add up to 300 and may miss the district by 1.5: a district figure
// of 301 passes, 302 does not. The areas passed in must all hold the field, as sharing_areas
// ensures, because each value is dereferenced unchecked.
bool make_whole(const std::vector<const Area*>& areas, std::optional<double> own, std::string_view field) {
    if (!own || areas.empty()) return false;
    double sum = 0;
    for (const Area* area : areas) sum += *area->value(field);
    // Each of the source's area figures is a whole number rounded on its
    // own: their sum may miss the district's by up to half a unit each.
    return std::abs(sum - *own) <= 0.5 * static_cast<double>(areas.size());
}

}  // namespace

bool Targets::areas_make_district(std::string_view district, std::string_view field_name) const {
    return make_whole(sharing_areas(*this, district, field_name), district_value(district, field_name), field_name);
}

std::optional<double> Targets::area_printed(const Area& entry, std::string_view field_name, int months) const {
    const std::optional<double> own = entry.prorated(field_name, months);
    if (!own) return std::nullopt;
    const std::vector<const Area*> areas = sharing_areas(*this, entry.district, field_name);
    // Found by address, not by value: `entry` must be the element inside `areas`. A copy of it
    // would not be found and would be rounded alone, outside the shared total.
    const auto at = std::find(areas.begin(), areas.end(), &entry);
    // An area outside the shared list (one the tree lacks) is rounded alone.
    if (at == areas.end()) return base::round_half_even(*own, 0);
    std::vector<std::optional<double>> parts;
    parts.reserve(areas.size());
    for (const Area* area : areas) parts.push_back(area->prorated(field_name, months));
    std::optional<double> whole;
    // Decided on the annual figures, so the choice is the same whatever the period. Areas of 10
    // and 11 in a district of 22 pass (1 off, 1 allowed); over 12 months they print 10 and 12,
    // which make 22.
    if (make_whole(areas, district_value(entry.district, field_name), field_name))
        whole = prorate(district_value(entry.district, field_name), field_name, months);
    else
        for (const auto& part : parts) whole = whole.value_or(0.0) + *part;
    // `parts` was filled in the order of `areas`, so the entry's position there is also its
    // position in the result.
    return apportion(parts, whole)[static_cast<std::size_t>(at - areas.begin())];
}

// Adds up the figures as printed, not the raw shares, so a total row agrees with the rows above
// it. With no months each area gives none and the total stays none.
std::optional<double> Targets::areas_printed_total(std::string_view district, std::string_view field_name,
                                                  int months) const {
    std::optional<double> total;
    for (const Area* area : sharing_areas(*this, district, field_name))
        if (const auto printed = area_printed(*area, field_name, months)) total = total.value_or(0.0) + *printed;
    return total;
}

std::vector<std::optional<double>> apportion(const std::vector<std::optional<double>>& parts,
                                             std::optional<double> whole) {
    std::vector<std::optional<double>> out(parts.size());
    double sum = 0;
    for (const auto& part : parts)
        if (part) sum += *part;
    // Written as !(sum > 0) so that a NaN sum also lands here, along with zero and negative ones,
    // before the division by `sum` below.
    if (!whole || !std::isfinite(*whole) || !(sum > 0)) {
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i]) out[i] = base::round_half_even(*parts[i], 0);
        return out;
    }
    const double total = base::round_half_even(*whole, 0);
    std::vector<std::pair<double, std::size_t>> fractions;  // cut off, part
    double given = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) continue;
        const double quota = *parts[i] * total / sum;
        const double cut = std::floor(quota);
        out[i] = cut;
        given += cut;
        fractions.emplace_back(quota - cut, i);
    }
    // The largest fraction first; on a tie the earlier part.
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Hands out the units lost to cutting. Parts 10.5, 10.5 and 4 with a whole of 25 are cut to
    // 10, 10 and 4, one short; the first two tie at 0.5, so the first takes it: 11, 10, 4. Rounded
    // singly they would give 10, 10, 4. The bound on k keeps floating-point error from running
    // past the list.
    for (std::size_t k = 0; given < total && k < fractions.size(); ++k, given += 1) *out[fractions[k].second] += 1;
    return out;
}

// ---------------------------------------------------------------------------
// Look-ups and readings

namespace {

// A key absent from the table and a key listed with no field both come back as none.
std::optional<std::string_view> denominator_for(std::string_view key) {
    for (const auto& [k, field] : DENOMINATOR_FOR)
        if (k == key) return field;
    return std::nullopt;
}

}  // namespace

// Exact codes must be tested before the prefixes that cover them: "RTSS4" also starts with "RTSS".
// An unknown or differently cased code falls through to surviving infants, not to none.
std::optional<std::string_view> denominator_name(std::string_view antigen) {
    // The first rule that applies decides: MR2 and RTSS4 before the other
    // malaria doses, so the fourth dose is measured against 12-23 months.
    if (antigen == "HepB0") return std::nullopt;
    if (antigen == "BCG" || antigen == "OPV0") return denominator_for(antigen);
    if (antigen.starts_with("Td")) return denominator_for("tetanus");
    if (antigen.starts_with("HPV")) return denominator_for("hpv");
    if (antigen == "MR2" || antigen == "RTSS4") return denominator_for("MR2");
    if (antigen.starts_with("RTSS")) return denominator_for("malaria");
    return denominator_for("default_infant");
}

std::string join_key(std::string_view name) {
    // The workbook, the extract and the tree each write an area their own
    // way ("AS PORTA", "AS Porta", "Porta", "Bétou", "BETOU"); one area must
    // give one key whichever of them a look-up or a merge starts from.
    std::string lower = base::strip(base::to_lower(base::strip_accents(name)));
    // Done while the blank is still there, as it alone tells "as porta" from a name like "asanti",
    // which keeps its first letters. Accents went earlier because the filter below drops non-ASCII
    // bytes: "Bétou" would otherwise become "btou". The size test also guarantees that lower[2]
    // exists.
    if (lower.size() > 3 && lower.compare(0, 2, "as") == 0 && base::is_space(static_cast<unsigned char>(lower[2])))
        lower.erase(0, 3);
    std::string out;
    out.reserve(lower.size());
    for (char c : lower)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
    return out;
}

// "12 500" and "12,500" both read as 12500; a decimal comma is not understood, so "12,5" reads as
// 125.
std::optional<double> number(std::string_view text) {
    if (base::strip(text).empty()) return std::nullopt;
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != ',') plain.push_back(c);
    double out = 0;
    // parse_double also reads "inf" and "nan"; neither is a population.
    if (!base::parse_double(plain, out) || !std::isfinite(out)) return std::nullopt;
    return out;
}

std::optional<double> number(const office::XlsxCell& cell) {
    switch (cell.kind()) {
        case office::XlsxCell::Kind::Number: {
            const double v = *cell.as_number();
            return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
        }
        case office::XlsxCell::Kind::Text:
            return number(std::string_view(cell.as_text()));
        default:
            // Empty, or a date, a truth value or an error: its text form is
            // no number.
            return std::nullopt;
    }
}

// JSON true and false are not numbers to the library and give none, as do null, arrays and
// objects.
std::optional<double> number(const nlohmann::ordered_json& value) {
    if (value.is_number()) {
        const double v = value.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (value.is_string()) return number(std::string_view(value.get_ref<const std::string&>()));
    return std::nullopt;
}

namespace detail {

std::string district_name(std::string_view label) {
    std::string text(label);
    constexpr std::string_view word = "District ";
    // The search resumes where the text was cut, so a repeat that slid into that place is found
    // too: "District District Dunor" becomes "Dunor". Matching is case-sensitive.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at)) text.erase(at, word.size());
    return base::strip(text);
}

// Keeps case and accents for display, unlike join_key; "As Porta" stays whole here, yet still
// joins "AS Porta" by key.
std::string area_name(std::string_view label) {
    std::string text(label);
    if (const auto at = text.find("AS "); at != std::string::npos) text.erase(at, 3);
    return base::strip(text);
}

// Blanks are not trimmed here, so "REGION " does not match unless the caller strips it first.
bool is_region(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

// Calling this creates the field even when v is 0, so a caller summing districts must skip missing
// values or an absent field turns into a zero.
void add(Values& values, const std::string& field, double v) { entry(values, field) += v; }

}  // namespace detail

// ---------------------------------------------------------------------------
// Loading

Targets load(std::string_view source, std::string_view scope, std::string_view year) {
    // Compared byte for byte, without the case folding that figures_year applies.
    if (source == CIS) return load_cis(scope, year);
    return load_microplan(scope, year);
}

}  // namespace corvane::legacy::epi_report::targets
