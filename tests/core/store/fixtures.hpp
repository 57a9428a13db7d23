#pragma once
// Fixture exports for the importer tests, on a small catalogue of their own
// (data/metadata: two districts of the region with one facility each, three
// elements) and one definition file (data/definitions) that reads two of
// the three elements.
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::testing::store {

// Identifiers of the fixture catalogue.
inline const std::string ELEMENT = "elMalConf01";   // read by a definition
inline const std::string ELEMENT2 = "elAnc1Visit";  // read by a definition
inline const std::string UNREAD = "elOffice001";    // read by none
inline const std::string FACILITY_A = "fcDunorAlp1";
inline const std::string DISTRICT_A = "Dunor";
inline const std::string FACILITY_B = "fcHollinBe1";
inline const std::string DISTRICT_B = "Hollin";
inline const std::string DATASET = "uMHYwNtFfLy";

// The folder of the fixture catalogue and definitions (tests/core/store/data).
std::filesystem::path data_dir();
// Points the metadata catalogue and the indicator registry at the fixture
// folders (and forgets what they held).
void use_fixture_catalogue();
// Points them back at the shipped resources.
void use_shipped_catalogue();

struct Value {
    std::string element;
    std::string period;
    std::string orgunit;
    std::string value;
    std::string combo = "";
    std::string deleted = "false";
    std::string comment = "";  // the comment cell as written (plain_values_csv)
};
// A dataValueSets export as DHIS2 writes it: its header, every field quoted,
// CR LF line ends.
std::string values_csv(const std::vector<Value>& values);
// The other form DHIS2 writes: no quotes but those a cell holds, LF line
// ends, no line end after the last row; each row's comment cell as given.
std::string plain_values_csv(const std::vector<Value>& values);

struct Rate {
    std::string dx;  // dataset.metric
    std::string period;
    std::string orgunit;
    std::string value;
};
// An analytics reporting-rate extract.
std::string rates_csv(const std::vector<Rate>& rates);

// Writes bytes to a file, creating its folder; returns the file.
std::filesystem::path write(const std::filesystem::path& file, const std::string& bytes);

// A reference-metadata probe file with `elements` data elements.
std::string probe_json(int elements);

// A program folder for the command-line tests: copies of the built
// programs `names` beside a resource root that holds the store schema
// (unless with_schema is false), the fixture catalogue and definitions.
std::filesystem::path program_folder(const std::filesystem::path& where, const std::vector<std::string>& names,
                                     bool with_schema = true);

}  // namespace corvane::testing::store
