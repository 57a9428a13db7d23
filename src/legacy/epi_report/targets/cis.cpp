// The CIS population source: one JSON extract a year in the metadata folder,
// district -> values and "_health_areas" -> health-area label -> values,
// read in file order.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/targets/targets.hpp"

namespace corvane::legacy::epi_report::targets {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

fs::path extract_path(std::string_view year) {
    return epi_config::folders().METADATA / base::path_from(cis_file_name(year));
}

// A health-area label without its "AS " (any case), from its fourth
// character on, trimmed; a label without the prefix is kept as it is.
std::string area_label(const std::string& key) {
    if (!base::to_upper(key).starts_with("AS ")) return key;
    std::size_t at = 0;
    for (int n = 0; n < 3 && at < key.size(); ++n) {
        char32_t c = 0;
        at += std::max<std::size_t>(1, base::decode_utf8_at(key, at, c));
    }
    return base::strip(std::string_view(key).substr(std::min(at, key.size())));
}

// A member that holds nothing: null, false, 0, "", [] or {}.
bool holds_nothing(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    return value.empty();
}

}  // namespace

Values cis_values(const Json& record, bool* girls_on_band) {
    Values out;
    std::optional<double> band;
    for (const auto& [field, element] : CIS_FIELDS) {
        const auto member = record.find(element);
        if (member == record.end()) continue;
        const auto v = number(*member);
        if (!v) continue;
        if (field == "adolescent_girls_10_14") band = v;
        // A cohort of nine held as 0 is no target.
        else if ((field == "girls_9y" || field == "boys_9y") && *v == 0) continue;
        else out.set(std::string(field), *v);
    }
    // The band is the nearest the record holds to the girls' cohort; it is
    // no boys' figure.
    if (!out.find("girls_9y") && band && *band != 0) {
        out.set("girls_9y", *band);
        if (girls_on_band) *girls_on_band = true;
    }
    return out;
}

bool cis_extract_held(std::string_view year) {
    std::error_code ec;
    return fs::exists(extract_path(year), ec);
}

Targets load_cis(std::string_view scope, std::string_view year) {
    Targets result{.source = std::string(CIS), .year = std::string(year)};
    fs::path file = extract_path(year);
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        file = extract_path(CIS_FALLBACK_YEAR);
        if (fs::exists(file, ec)) result.year_substituted = std::string(CIS_FALLBACK_YEAR);
    }
    if (!fs::exists(file, ec)) return result;

    // The extract ships without a byte-order mark: one there means a hand
    // edit, and the file is refused as bad JSON is (so the malaria review,
    // which reads the same files, and this source agree).
    const std::string name = base::path_text(file);
    const Json doc = base::parse_json_nan(base::read_file(file), name);
    if (!doc.is_object()) return result;

    const std::string wanted = base::casefold(base::strip(scope));
    const bool region = wanted == "region";
    for (const auto& [key, record] : doc.items()) {
        if (!record.is_object()) continue;
        const std::string district = detail::district_name(key);
        // The regional roll-up: REGION is always summed from the districts.
        if (base::to_upper(district) == "REGION") continue;
        if (!region && base::casefold(district) != wanted) continue;

        const Values values = cis_values(record, &result.girls_on_band);
        if (!values.empty()) {
            // Two labels of one district ("District Dunor", "Dunor") add up.
            Values& held = detail::entry(result.districts, district);
            for (const auto& [field, v] : values) detail::add(held, field, v);
        }

        const auto areas = record.find("_health_areas");
        if (areas == record.end() || holds_nothing(*areas)) continue;
        if (!areas->is_object())
            throw base::ValueError(name + ": \"_health_areas\" of " + key + " is not an object");
        for (const auto& [label, area_record] : areas->items()) {
            if (!area_record.is_object()) continue;
            // A later record of the same area of the district updates the
            // values it carries; one of another district is an area of its own.
            Area& entry = result.add_area(area_label(label), district);
            for (const auto& [field, v] : cis_values(area_record, &result.girls_on_band)) entry.values.set(field, v);
        }
    }

    for (const auto& [district, values] : result.districts)
        for (const auto& [field, v] : values) detail::add(result.scope, field, v);
    return result;
}

}  // namespace corvane::legacy::epi_report::targets
