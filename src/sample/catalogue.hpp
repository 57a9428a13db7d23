#pragma once
// The Lowmarch deployment's catalogue as data: one description per element
// family (which form carries it, its name prefix, its lines, its category
// option combinations and how its values behave), and the org-unit tree of
// the region. The shipped metadata files and every sample export are written
// from these descriptions, so the two always agree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::sample {

enum class Frequency { monthly, weekly, quarterly, yearly };
enum class Season { flat, malaria, rains };

// One line of a family: the element is named prefix + code + "." + label
// (or prefix + code + label when the code ends in a separator of its own).
// `rate` is the expected count per 1,000 inhabitants of the facility's
// catchment per period (month, week or, for population lines, the share in
// per mille). A line with a `parent` (index in the same family) is drawn as
// a share `ratio` of that line's value, combination by combination.
struct Line {
    std::string_view code;
    std::string_view label;
    double rate = 0;
    int parent = -1;
    double ratio = 0;
    // A fixed DHIS2 UID (the reproductive-health register lines the RH
    // self-test and the shipped catalogue share); empty: derived from the name.
    std::string_view uid = {};
};

struct Family {
    std::string_view key;
    std::string_view dataset;    // key in datasets()
    std::string_view prefix;
    std::string_view combo_set;  // key of a combination set
    Frequency frequency;
    Season season;
    // Facilities of this kind only: "" for all, "hospital" for hospitals and
    // medical centres (surgery, admissions).
    std::string_view only;
    std::vector<Line> lines;
    // When set, `rate` is the expected value per facility and period (staff,
    // equipment, temperatures), not per 1,000 inhabitants.
    bool per_facility = false;
    // Drawn by the malaria form's own generator (malaria_form.hpp), not
    // line by line.
    bool malaria_form = false;
    // The months the form carries the family (YYYYMM; 0: no bound). A line
    // replaced by a form change keeps its element, without values after it.
    int from_month = 0;
    int until_month = 0;
    // Catalogue entries that never carry a value (lines set aside on the
    // server, other programmes' copies).
    bool no_data = false;
    // Lines whose zeros DHIS2 does not keep (the death counts): a zero is
    // never written.
    bool zero_not_stored = false;
};

// Values a generator puts in a cell besides counts: a cell not written at
// all, and a zero that is written (zeros are otherwise mostly left out, as
// DHIS2 leaves them out).
inline constexpr long UNWRITTEN = -1;
inline constexpr long STORED_ZERO = -2;

// Whether the family carries values in the month (YYYYMM).
bool carried_in(const Family& family, int month);

// The reproductive-health families (the monthly report's RH sections, the
// weekly death notifications, the IDSR maternal-death line and the decoys
// that share their wording), in catalogue order.
std::vector<Family> rh_families();

// The HIV programme's and the non-communicable disease lines of the monthly
// report, in catalogue order (appended after every other family).
std::vector<Family> hiv_ncd_families();

// The finance lines of the monthly report beyond the first revenue and
// expenditure lines (appended after every other family).
std::vector<Family> finance_families();
// The tracer medicines' stock lines, the hospitals' blood-safety lines and
// the two yearly mass drug administrations (resource_families.cpp).
std::vector<Family> resource_families();
// The lines only the regional activity report reads (civil registration,
// the health voucher), appended after every other family.
std::vector<Family> regional_families();

struct ComboShare {
    std::string_view name;
    double share;
};

struct ComboSet {
    std::string_view key;
    std::string_view name;  // the category combination's name
    std::vector<ComboShare> combos;
};

const std::vector<Family>& families();

// The deployment's datasets: the identifiers' DATASETS, then the bed-net
// mass-campaign dataset (yearly) and the TB programme's treatment-cohort
// dataset (quarterly), whose UIDs are the first of the fetch's campaign and
// TB lists.
struct Dataset {
    std::string_view key;
    std::string_view uid;
    std::string_view name;
};
const std::vector<Dataset>& datasets();
// The key of a dataset UID, or "" for one the deployment does not have.
std::string_view dataset_key(std::string_view uid);
// Seasonal factor in per mille for a calendar month (1 to 12).
int season_factor(Season s, int month);
const std::vector<ComboSet>& combo_sets();

struct Combo {
    std::string name;
    std::string uid;
};

struct Element {
    std::string name;
    std::string uid;
    std::string code;  // short code, for the catalogue's "code" member
    const Family* family = nullptr;
    std::size_t line = 0;
    int parent = -1;                // index in Catalogue::elements, or -1
    std::vector<std::size_t> combos;  // indices in Catalogue::combos
    std::vector<double> shares;       // one per combination
};

struct Catalogue {
    std::vector<Combo> combos;
    std::vector<Element> elements;
    std::size_t default_combo = 0;
    // Index of the element of a family line, or none.
    std::optional<std::size_t> find(std::string_view family, std::string_view code) const;
};

// Built once from the descriptions.
const Catalogue& catalogue();

// A DHIS2 UID (11 letters and digits, a letter first) derived from a kind
// and a name, so an element keeps its UID when others are added.
std::string uid_for(std::string_view kind, std::string_view name);

// The UID of DHIS2's default category option combination (also the default
// attribute option combination).
inline constexpr std::string_view DEFAULT_COMBO_UID = "HllvX50cXC0";
// The UID of the total-population element, written per health area.
inline constexpr std::string_view TOTAL_POPULATION_UID = "leipNkawHrh";

enum class FacilityKind { integrated, centre, hospital, medical_centre, confessional, private_clinic };

struct OrgUnit {
    std::string id;
    std::string name;
    int level = 0;
    int parent = -1;       // index in Tree::units
    int district = -1;     // index in reference DISTRICTS (levels 3 to 5)
    int health_area = -1;  // index in Tree::units (levels 4 and 5)
    FacilityKind kind = FacilityKind::integrated;
    int population = 0;         // catchment (facilities)
    double reliability = 1.0;   // chance of reporting a month
    std::optional<int> closed;  // YYYYMM of the first month it is closed
    std::string opening_date;
};

struct Tree {
    std::vector<OrgUnit> units;  // region, then each district followed by its areas and facilities
    // Facility indices per district (table order of DISTRICTS).
    std::vector<std::vector<int>> facilities_of_district;
};

const Tree& tree();

// The three metadata documents, exactly as shipped.
nlohmann::ordered_json elements_document();
nlohmann::ordered_json bundle_document();
nlohmann::ordered_json tree_document();
// The documents' bytes (indented JSON with a final line feed).
std::string document_text(const nlohmann::ordered_json& doc);

}  // namespace corvane::sample
