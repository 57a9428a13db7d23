#pragma once
// The rows the export readers hand to the store importer, and the org-unit
// row of the metadata catalogue. This header is where these types live; the
// store binds their fields, in this order, to the columns of its tables
// data_value, reporting_rate and orgunit.
#include <optional>
#include <string>

namespace corvane::core::dhis2 {

// One DHIS2 data value. Key: (element_id, orgunit_id, period, combo_id),
// the period as exported; month is not part of it.
struct DataValueRow {
    std::string element_id;
    std::string orgunit_id;
    std::string period;                // exactly as exported: 202401, 2024W5, 2024Q1, ...
    std::string combo_id;              // "default" when the export has none
    double value = 0.0;                // never absent: a blank cell gives no row
    std::optional<std::string> month;  // YYYYMM the period counts for; none when the
                                       // period is neither six digits nor an ISO week
    bool operator==(const DataValueRow&) const = default;
};

// One reporting-rate figure of an analytics extract.
struct RateRow {
    std::string dataset_id;  // the dx cell before its first "."
    std::string metric;      // after it; REPORTING_RATE when that is empty
    std::string period;
    std::string orgunit_id;
    double value = 0.0;
    bool operator==(const RateRow&) const = default;
};

// A key that one export text carried twice with two different values; the
// first value is the one kept.
struct Clash {
    struct Key {
        std::string element_id;
        std::string orgunit_id;
        std::string period;
        std::string combo_id;
        bool operator==(const Key&) const = default;
    };
    Key key;
    double held = 0.0;   // the value met first (returned and stored)
    double found = 0.0;  // the later, different value
    bool operator==(const Clash&) const = default;
};

// One unit of the org-unit tree as the store's orgunit table holds it.
struct OrgUnitRow {
    std::string id;
    std::string name;                         // trimmed; empty when the unit has none
    std::optional<int> level;                 // 2 region, 3 district, 4 health area, 5 facility
    std::optional<std::string> parent_id;
    std::optional<std::string> district;      // as the district table writes it
    std::optional<std::string> health_area;   // without its first "AS "
    bool operator==(const OrgUnitRow&) const = default;
};

}  // namespace corvane::core::dhis2
