// TB cohorts: outcome counts and cohort sizes of the district's PNLT export,
// falling back to the two years before the report year.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "legacy/halvern/read/pnlt.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/reader_fixture.hpp"

namespace pnlt = corvane::legacy::halvern::pnlt;
using corvane::legacy::halvern::programme_files::FileNotFound;

namespace {

// Same column order as row() writes below, so the two have to change together.
const char* HEADER = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";

// Fields are joined without quoting, so a comma inside an argument would shift the columns after
// it. Left out, deleted gives an empty last field, which counts as a live row.
std::string row(const std::string& element, const std::string& period, const std::string& coc,
                const std::string& value, const std::string& deleted = "") {
    return element + "," + period + ",ou1," + coc + "," + value + "," + deleted + "\n";
}

// gtest builds a new fixture for each test, so the catalogue and the bundle are written again even
// after a test has removed or replaced one.
class HalvernPnlt : public corvane::testing::ReaderTree {
protected:
    HalvernPnlt() {
        // The names decide what a row counts for. The two bacteriological names differ in accents
        // (confirmés, confirmes) and both must be recognised. The last two must stay out: one has
        // its prefix in lower case, the other belongs to 4.1.
        catalogue({{"cohB", "PNLT_4.2_TB_R Cohorte nouveaux cas confirmés bactériologiquement"},
                   {"cohC", "PNLT_4.2_TB_R cohorte cliniques"},
                   {"resB", "PNLT_4.2_TB_R Résultats cas confirmes bactériologiquement"},
                   {"resC", "PNLT_4.2_TB_R Résultats cas cliniques"},
                   {"lowerset", "pnlt_4.2_tb_r Cohorte"},
                   {"other", "PNLT_4.1 Cas notifiés"}});
        // The outcome is read from these names, not from the ids. One is padded and in capitals,
        // and the last puts the outcome after the sex, where it does not count.
        write("_metadata/meta_bundle.json",
              "{\"categoryOptionCombos\": [{\"id\": \"gue\", \"name\": \"Guéri, Masculin\"},"
              " {\"id\": \"ter\", \"name\": \"Traitement terminé\"},"
              " {\"id\": \"dec\", \"name\": \"  DÉCÉDÉ \"},"
              " {\"id\": \"tra\", \"name\": \"Transféré\"},"
              " {\"id\": \"late\", \"name\": \"Masculin, Guéri\"}]}");
    }
};

}  // namespace

TEST_F(HalvernPnlt, OutcomeLabels) {
    struct Case {
        const char* name;
        std::optional<std::string> label;
    };
    // Case, accents and outer blanks make no difference, and endings may vary (Décédé, Décès). The
    // outcome has to open the name: "Gueri, Féminin" is Cured, while "Masculin, Guéri" has no
    // label.
    const Case cases[] = {
        {"Guérison", "Cured"},
        {"Gueri, Féminin", "Cured"},
        {"GUÉRI", "Cured"},
        {"Traitement terminé", "Completed"},
        {"Traitement achevé, 0-14 ans", "Completed"},
        {"Décédé", "Died"},
        {"Décès", "Died"},
        {"deces", "Died"},
        {"ÉCHEC", "Failed"},
        {"Echec thérapeutique", "Failed"},
        {"Perdu de vue", "Lost to follow-up"},
        {"perdus", "Lost to follow-up"},
        {"Non évalué", "Not evaluated"},
        {"non evalue", "Not evaluated"},
        {"Transféré", "Transferred"},
        {"  guéri  ", "Cured"},
        {"Masculin, Guéri", std::nullopt},
        {"Masculin", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unknown name must give an empty optional; an empty string would not compare equal to
        // nullopt.
        EXPECT_EQ(pnlt::outcome(c.name), c.label);
    }
}

TEST_F(HalvernPnlt, CohortAndOutcomes) {
    // Cohorts are 30 + 10 = 40, though their combination "any" is not in the bundle. Cured is 20 +
    // 5 + 1 = 26: quarters and months both count, and "TRUE" does not mark a row as deleted, as
    // "true" does. The rows worth 50 must all drop out, so one let through shows at once in a
    // total. An empty value and "x" add nothing.
    write("_pnlt/PNLT_2025_Ash_Vale.csv",
          std::string(HEADER) + row("cohB", "2025Q1", "any", "30") + row("cohC", "2025", "any", "10") +
              row("resB", "2025Q1", "gue", "20") + row("resC", "202503", "gue", "5") +
              row("resB", "2025Q2", "ter", "4") + row("resC", "2025Q2", "dec", "1") +
              row("resC", "2025Q2", "tra", "2") + row("resC", "2025Q2", "tra", "2") +
              row("resB", "2025Q2", "late", "50") + row("resB", "2025Q2", "unknown", "50") +
              row("resB", "2024Q4", "gue", "50") + row("resB", "2025Q3", "gue", "50", "true") +
              row("resB", "2025Q3", "gue", "1", "TRUE") + row("resB", "2025Q3", "gue", "") +
              row("resB", "2025Q3", "gue", "x") + row("lowerset", "2025", "any", "50") +
              row("other", "2025", "gue", "50") + row("missing", "2025", "gue", "50"));
    const auto c = pnlt::load("Ash Vale", "2025");
    // ASSERT rather than EXPECT, since the lines below dereference the optional.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->year, 2025);
    EXPECT_DOUBLE_EQ(c->cohort_all, 40);
    EXPECT_DOUBLE_EQ(c->cohort_bact, 30);
    // The confirmed cases alone, 20 + 1; the 5 cured clinical cases are in the outcomes but not
    // here.
    EXPECT_DOUBLE_EQ(c->cured_bact, 21);
    // Outcomes without a counted row, such as Failed, are absent instead of being listed as zero.
    ASSERT_EQ(c->outcomes.size(), 4u);
    std::vector<std::string> labels;
    for (const auto& [label, v] : c->outcomes) labels.push_back(label);
    // The order matters and is not alphabetical, which would put Completed first.
    EXPECT_EQ(labels, (std::vector<std::string>{"Cured", "Completed", "Died", "Transferred"}));
    EXPECT_DOUBLE_EQ(*c->outcomes.find("Cured"), 26);
    // The transfer exported twice is one value.
    EXPECT_DOUBLE_EQ(*c->outcomes.find("Transferred"), 2);
    // The key is the file's: the name as given finds nothing.
    EXPECT_FALSE(pnlt::load("Ash_Vale ", "2025"));
    // A name with path parts finds nothing either, even though it ends like the name of a file
    // that is there.
    EXPECT_FALSE(pnlt::load("../_pnlt/PNLT_2025_Ash Vale", "2025"));
}

TEST_F(HalvernPnlt, FallsBackTwoYearsAtMost) {
    write("_pnlt/PNLT_2024_Dunor.csv", std::string(HEADER) + row("resB", "2024Q1", "gue", "12"));
    // A year whose rows are all outside the set or deleted is no data.
    write("_pnlt/PNLT_2025_Dunor.csv",
          std::string(HEADER) + row("other", "2025Q1", "gue", "5") + row("resB", "2025Q1", "gue", "5", "true"));
    // The 2025 file exists but yields nothing, so the search goes on to 2024, and year tells which
    // one was used.
    auto c = pnlt::load("Dunor", "2025");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->year, 2024);
    EXPECT_DOUBLE_EQ(*c->outcomes.find("Cured"), 12);
    // Text after the four digits is ignored. 2026 has no file and 2025 no data, so 2024 is reached
    // as the second and last step back.
    c = pnlt::load("Dunor", "2026 annual");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->year, 2024);
    // From 2027 the search ends at 2025, one year short of the data.
    EXPECT_FALSE(pnlt::load("Dunor", "2027"));
    // With 2022 as the nearest data, 2025 stops at 2023 and finds nothing, while 2024 just reaches
    // it. The changed files are seen at once, so load keeps nothing between calls.
    std::filesystem::remove(root() / "_pnlt" / "PNLT_2024_Dunor.csv");
    write("_pnlt/PNLT_2022_Dunor.csv", std::string(HEADER) + row("resB", "2022Q1", "gue", "12"));
    EXPECT_FALSE(pnlt::load("Dunor", "2025"));
    EXPECT_EQ(pnlt::load("Dunor", "2024")->year, 2022);
}

TEST_F(HalvernPnlt, ZerosAndCohortsOnly) {
    // A reported zero is data: the outcome is present with 0 and the year counts as found.
    write("_pnlt/PNLT_2025_Dunor.csv", std::string(HEADER) + row("resB", "2025Q1", "gue", "0"));
    auto c = pnlt::load("Dunor", "2025");
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(*c->outcomes.find("Cured"), 0);
    EXPECT_DOUBLE_EQ(c->cohort_all, 0);
    // A cohort row alone is enough for a result, even without outcomes. Clinical cases go into
    // cohort_all but not into cohort_bact.
    write("_pnlt/PNLT_2025_Dunor.csv", std::string(HEADER) + row("cohC", "2025Q1", "x", "7"));
    c = pnlt::load("Dunor", "2025");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->outcomes.size(), 0u);
    EXPECT_DOUBLE_EQ(c->cohort_all, 7);
    EXPECT_DOUBLE_EQ(c->cohort_bact, 0);
}

TEST_F(HalvernPnlt, PeriodsThatAreNoYear) {
    // Nothing is read: even a missing catalogue raises nothing.
    std::filesystem::remove(root() / "_metadata" / "all_dataelements.json");
    // The year has to be the first four characters, all digits; a year later in the text is not
    // searched for.
    for (const char* period : {"", "Q1 2025", "20x5", "abcd2025"}) {
        SCOPED_TRACE(period);
        EXPECT_FALSE(pnlt::load("Dunor", period));
    }
}

TEST_F(HalvernPnlt, MetadataAndColumnsAreNeeded) {
    // Valid data comes first, so the failures below stem from the metadata alone.
    write("_pnlt/PNLT_2025_Dunor.csv", std::string(HEADER) + row("resB", "2025Q1", "gue", "3"));
    std::filesystem::remove(root() / "_metadata" / "meta_bundle.json");
    EXPECT_THROW(pnlt::load("Dunor", "2025"), FileNotFound);
    // A missing bundle is FileNotFound, but one without the combination list, or with an entry
    // lacking its name, is a ValueError.
    write("_metadata/meta_bundle.json", "{\"organisationUnits\": []}");
    EXPECT_THROW(pnlt::load("Dunor", "2025"), corvane::base::ValueError);
    write("_metadata/meta_bundle.json", "{\"categoryOptionCombos\": [{\"id\": \"gue\"}]}");
    EXPECT_THROW(pnlt::load("Dunor", "2025"), corvane::base::ValueError);
    write("_metadata/meta_bundle.json", "{\"categoryOptionCombos\": [{\"id\": \"gue\", \"name\": \"Guéri\"}]}");
    EXPECT_DOUBLE_EQ(*pnlt::load("Dunor", "2025")->outcomes.find("Cured"), 3);
    // Without the combination column no outcome can be told, so the load fails instead of falling
    // back a year.
    write("_pnlt/PNLT_2025_Dunor.csv", "dataelement,period,value\nresB,2025Q1,3\n");
    EXPECT_THROW(pnlt::load("Dunor", "2025"), corvane::base::ValueError);
    // The needed columns are here, in another order and without orgunit or deleted. With no rows
    // this is a year without data, not an error.
    write("_pnlt/PNLT_2025_Dunor.csv", "dataelement,period,value,categoryoptioncombo\n");
    EXPECT_FALSE(pnlt::load("Dunor", "2025"));
}
