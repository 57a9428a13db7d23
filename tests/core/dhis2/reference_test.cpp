/*
 * Checks the fixed DHIS2 tables and the lookups built on them. User input is reduced to a matching
 * key that ignores case, blanks and hyphens, and that key leads to the district's table name or
 * UID. The table tests guard what these lookups rely on, above all that no two districts share a
 * key. The remaining tests pin dataset UIDs, levels and the form of the host address, so changing
 * one of those constants means changing its expected value here too.
 */
#include "core/dhis2/reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/unicode.hpp"

namespace ref = corvane::core::dhis2::reference;

namespace {

// Accepts 11 ASCII letters or digits, starting with a letter. The length test comes first, which
// makes reading uid[0] at the end valid for empty input.
bool is_uid(std::string_view uid) {
    if (uid.size() != 11) return false;
    for (char c : uid)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return (uid[0] >= 'a' && uid[0] <= 'z') || (uid[0] >= 'A' && uid[0] <= 'Z');
}

// Reads the UID from the table so that tests need not repeat it. It is empty when the district is
// absent, which DistrictTableShape rules out.
std::string dunor_uid() {
    for (const auto& d : ref::DISTRICTS)
        if (d.name == "Dunor") return std::string(d.uid);
    return {};
}

}  // namespace

TEST(Reference, DistrictTableShape) {
    std::set<std::string> keys, uids;
    int blank = 0, hyphen = 0;
    std::string previous;
    for (const auto& d : ref::DISTRICTS) {
        EXPECT_TRUE(is_uid(d.uid)) << d.name;
        EXPECT_TRUE(uids.insert(std::string(d.uid)).second) << d.uid;
        // Two names with one key, such as "Ash Vale" and "Ash-Vale", would make a lookup
        // ambiguous.
        EXPECT_TRUE(keys.insert(ref::matching_key(d.name)).second) << d.name;
        EXPECT_NE(d.uid, ref::REGION_ID);
        // The empty starting value sorts before any name, so the first entry passes. The strict
        // comparison also rules out repeated names.
        EXPECT_LT(previous, std::string(d.name)) << "table not in alphabetical order at " << d.name;
        previous = std::string(d.name);
        // Adds a bool, so this counts the names that contain at least one blank, not the blanks
        // themselves.
        blank += d.name.find(' ') != std::string_view::npos;
        hyphen += d.name.find('-') != std::string_view::npos;
        EXPECT_TRUE(d.name[0] >= 'A' && d.name[0] <= 'Z') << d.name;
    }
    EXPECT_EQ(ref::DISTRICTS.size(), 21u);
    EXPECT_GE(blank, 2);
    EXPECT_GE(hyphen, 2);
    EXPECT_FALSE(dunor_uid().empty());
    EXPECT_TRUE(is_uid(ref::REGION_ID));
}

TEST(Reference, DistrictMatching) {
    struct Case {
        std::optional<std::string_view> input;
        std::optional<std::string> expected;
    };
    // Blanks and hyphens vanish from both sides, so "D-u n-o r" and "Dunor" reduce to the same
    // key. Tabs and line breaks are dropped only at the ends: "\tDunor\n" matches, but "Ash\tVale"
    // does not.
    const Case cases[] = {
        {"Dunor", "Dunor"},
        {"dunor", "Dunor"},
        {"  DUNOR  ", "Dunor"},
        {"\tDunor\n", "Dunor"},
        {"Du-nor", "Dunor"},
        {"Du nor", "Dunor"},
        {"dUnOr", "Dunor"},
        {"D-u n-o r", "Dunor"},
        // A key with a hyphen, found from a blank, nothing or a hyphen.
        {"barrow fen", "Barrow-Fen"},
        {"BARROWFEN", "Barrow-Fen"},
        {"Barrow-Fen", "Barrow-Fen"},
        {"barrow - fen", "Barrow-Fen"},
        {"garth oriel", "Garth-Oriel"},
        // A key with a blank, found from a hyphen or nothing.
        {"ash-vale", "Ash Vale"},
        {"ASHVALE", "Ash Vale"},
        {"Ash  Vale", "Ash Vale"},
        {"kestrel-ford", "Kestrel Ford"},
        // Underscores and tabs inside are not blanks.
        {"Ash_Vale", std::nullopt},
        {"Barrow_Fen", std::nullopt},
        {"Ash\tVale", std::nullopt},
        {"Barrow\tFen", std::nullopt},
        // Other changes are not forgiven.
        {"Dunor.", std::nullopt},
        {"Dünor", std::nullopt},
        {"Dunorr", std::nullopt},
        {"District Dunor", std::nullopt},
        {"REGION", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string shown = c.input ? std::string(*c.input) : "<missing>";
        EXPECT_EQ(ref::district_name(c.input), c.expected) << shown;
        if (c.expected) {
            // Takes the expected UID from the table by exact name, which shows that district_id()
            // forgives the same spellings as district_name().
            std::optional<std::string> uid;
            for (const auto& d : ref::DISTRICTS)
                if (d.name == *c.expected) uid = std::string(d.uid);
            EXPECT_EQ(ref::district_id(c.input), uid) << shown;
        } else {
            EXPECT_EQ(ref::district_id(c.input), std::nullopt) << shown;
        }
    }
    // An empty optional never equals a string, so this also proves that a UID was found.
    EXPECT_EQ(ref::district_id("dunor"), dunor_uid());
}

TEST(Reference, FullCaseFoldingInMatchingKey) {
    // Full folding: a sharp s matches "ss" and the Kelvin sign folds to k.
    EXPECT_EQ(ref::matching_key("Straße-Ost"), ref::matching_key("STRASSE OST"));
    EXPECT_EQ(ref::matching_key("\u212Aestrel Ford"), ref::matching_key("kestrelford"));
    EXPECT_EQ(ref::district_name("\u212AESTREL FORD"), "Kestrel Ford");
}

TEST(Reference, ScopeName) {
    struct Case {
        std::optional<std::string_view> input;
        std::string expected;
    };
    // The region word comes back in capitals and a district in its table spelling. Other text is
    // only trimmed and keeps its case, so " région " gives "région": the accent stops it from
    // matching REGION.
    const Case cases[] = {
        {"REGION", "REGION"},
        {"region", "REGION"},
        {"  Region  ", "REGION"},
        {"\tREGION\n", "REGION"},
        {"RÉGION", "RÉGION"},
        {" région ", "région"},
        {"  dunor ", "Dunor"},
        {"ash-vale", "Ash Vale"},
        {"  Nowhere Town  ", "Nowhere Town"},
        {"nowhere", "nowhere"},
        {"Ash_Vale", "Ash_Vale"},
        {"", ""},
        {"   ", ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ref::scope_name(c.input), c.expected) << (c.input ? std::string(*c.input) : "<missing>");
}

TEST(Reference, DistrictNames) {
    auto names = ref::district_names();
    ASSERT_EQ(names.size(), 21u);
    // Neighbours are compared from the second name on. A result strictly below zero proves both
    // the code point order and the absence of duplicates.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(corvane::base::compare_code_points(names[i - 1], names[i]), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "Dunor"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "REGION"), names.end());
    // A new list each time: changing it leaves the table alone.
    names.clear();
    EXPECT_EQ(ref::district_names().size(), 21u);
    EXPECT_EQ(ref::DISTRICTS[0].name, "Ash Vale");
    EXPECT_EQ(ref::district_of_uid(dunor_uid()), "Dunor");
    // Has the shape of a UID but is not in the table, so the reverse lookup gives nothing instead
    // of echoing the input.
    EXPECT_EQ(ref::district_of_uid("vb7kuddwdm8"), std::nullopt);
}

TEST(Reference, DatasetsAndConstants) {
    EXPECT_EQ(ref::DATASETS.size(), 10u);
    std::set<std::string_view> uids;
    for (const auto& d : ref::DATASETS) {
        EXPECT_TRUE(is_uid(d.uid)) << d.key;
        EXPECT_TRUE(uids.insert(d.uid).second) << d.key;
    }
    EXPECT_EQ(ref::RMA_DATASETS[0], "uMHYwNtFfLy");
    EXPECT_EQ(ref::RMA_DATASETS[1], "m6NgYco0pWd");
    EXPECT_EQ(ref::RMA_DATASETS[2], "kjcYuq9TbbQ");
    EXPECT_EQ(ref::GAS_DATASETS.size(), 1u);
    EXPECT_EQ(ref::GAS_DATASETS[0], "ID0UyBC3Cs9");
    ASSERT_EQ(ref::RATE_DATASETS.size(), 4u);
    // The rate list is the three RMA datasets in the same order followed by the one GAS dataset, 3
    // + 1 = 4. The fatal size check above keeps these indexes in range.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ref::RATE_DATASETS[i], ref::RMA_DATASETS[i]);
    EXPECT_EQ(ref::RATE_DATASETS[3], ref::GAS_DATASETS[0]);
    EXPECT_EQ(ref::WEEKLY_DATASETS[0], "CU76ZDS1fYv");
    EXPECT_EQ(ref::WEEKLY_DATASETS[1], "RWPCsYjjfkV");
    EXPECT_EQ(ref::dataset_uid("population"), "SJQJQSkVjNl");
    EXPECT_EQ(ref::RATE_METRICS[0], "REPORTING_RATE");
    EXPECT_EQ(ref::RATE_METRICS[4], "EXPECTED_REPORTS");
    EXPECT_EQ(ref::LEVEL_REGION, 2);
    EXPECT_EQ(ref::LEVEL_FACILITY, 5);
    EXPECT_EQ(ref::FETCH_BATCH_SIZE, 5);
}

TEST(Reference, HostAndApi) {
    const std::string& host = ref::DHIS_HOST;
    // rfind() with position 0 can match only at the start, so this is a prefix test.
    EXPECT_TRUE(host.rfind("https://", 0) == 0 || host.rfind("http://", 0) == 0) << host;
    const auto after_scheme = host.find("://") + 3;
    // This refuses a trailing slash as well as a path, since API appends "/api" directly and the
    // slash would be doubled.
    EXPECT_EQ(host.find('/', after_scheme), std::string::npos) << "host carries a path: " << host;
    EXPECT_EQ(ref::API, host + "/api");
}
