// A month of exports into its indicator documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"

namespace fs = std::filesystem;
namespace parse = corvane::legacy::halvern::parse;
using corvane::legacy::halvern::district_document_name;
using corvane::legacy::halvern::Stop;
using corvane::testing::halvern::expect_golden;
using corvane::testing::halvern::fixtures;
using corvane::testing::halvern::put_fixture_metadata;
using corvane::testing::halvern::ScratchTree;
using Json = nlohmann::ordered_json;

namespace {
// Copies the files of the fixture month but not its subfolders, so a tree starts without an "out"
// folder. Needs a tree that does not hold these files yet, as copy_file does not overwrite.
void put_fixture_month(const ScratchTree& tree) {
    fs::create_directories(tree.root() / "202601");
    for (const auto& entry : fs::directory_iterator(fixtures() / "202601"))
        fs::copy_file(entry.path(), tree.root() / "202601" / entry.path().filename());
}
}  // namespace

TEST(HalvernParse, MonthEqualsItsGoldenDocuments) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    put_fixture_month(tree);
    std::ostringstream out;
    parse::aggregate("202601", out);
    const fs::path dir = tree.root() / "202601" / "out";
    // Ash Vale's export repeats three keys: each counts once. Its "nan" is
    // no number: named, and listed in its district's document.
    EXPECT_EQ(out.str(), "[warn] 202601: 'nan' is no number \u2014 left out of District Ash Vale, CSI Gamma, "
                         "Adresses visit\u00e9es (default), 202601\n"
                         "parsed 19 numeric values from 3 files (5 non-numeric skipped)\n"
                         "districts written: 3, region indicators: 8\n"
                         "output: " + corvane::base::path_text(dir) + "\n");
    expect_golden(dir / "District_Dunor.json", "parse/District_Dunor.json");
    expect_golden(dir / "District_Ash_Vale.json", "parse/District_Ash_Vale.json");
    expect_golden(dir / "District_Up_Down.json", "parse/District_Up_Down.json");
    expect_golden(dir / "REGION.json", "parse/REGION.json");
    // The name's "/" reached no other folder: the four documents and the
    // stamp of the rule they were counted under.
    EXPECT_FALSE(fs::exists(dir / "District_Up"));
    // Counts every entry of the folder, so a document written under an unexpected name is noticed
    // even though no check above looks for it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 5u);
    EXPECT_TRUE(corvane::legacy::halvern::document_set_of_this_rule(dir));
}

TEST(HalvernParse, DocumentNamesOfDistricts) {
    struct Case {
        const char* orgunit;
        const char* file;
    };
    for (const Case& c : {Case{"District Dunor", "District_Dunor.json"}, Case{"District Ash Vale", "District_Ash_Vale.json"},
                          Case{"District Évry-l'Île", "District_Évry-l'Île.json"}, Case{"District A/B", "District_A_B.json"},
                          Case{"..", "__.json"}, Case{"District ..\\x", "District_.._x.json"},
                          Case{"District a:b*?", "District_a_b__.json"}})
        EXPECT_EQ(district_document_name(c.orgunit), c.file) << c.orgunit;
}

// Case and accents do not matter, but word forms do: "Adresse" marks a contact field and
// "Adresses" does not, "Email" does and "Emails" does not, while "Responsables" still does. The
// plural "Adresses visitées" is a count, and the golden month warns about its "nan" for that
// reason; taken for a contact field, it would lose that warning.
TEST(HalvernParse, ContactFields) {
    struct Case {
        const char* name;
        bool contact;
    };
    for (const Case& c : {Case{"Téléphone du responsable", true}, Case{"TELEPHONE", true}, Case{"telephone", true},
                          Case{"Responsables formés", true}, Case{"Adresse du centre", true},
                          Case{"Adresses visitées", false}, Case{"E-mail", true}, Case{"Email", true},
                          Case{"e mail", true}, Case{"Emails", false}, Case{"Consultations", false}})
        EXPECT_EQ(parse::contact_type(c.name), c.contact) << c.name;
}

TEST(HalvernParse, AMonthWithoutExportsStopsAndWritesNothing) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    // The file lies in the folder of 202603 but is named for 202602, so it is not an export of
    // this month. A CSV file in the folder is not enough; the name has to carry the month as well.
    tree.put("202603/LM_202602_Dunor.csv", "x");
    std::ostringstream out;
    try {
        parse::aggregate("202603", out);
        ADD_FAILURE() << "parsed";
    } catch (const Stop& e) {
        // A month without exports is a Stop, a different type from the ValueError that bad input
        // gives, and the message names the folder that was searched.
        EXPECT_EQ(std::string(e.what()), "No CSV files found in " + corvane::base::path_text(tree.root() / "202603"));
    }
    // The output folder is not made either, so an empty month leaves no trace that could pass for
    // a parsed one.
    EXPECT_FALSE(fs::exists(tree.root() / "202603" / "out"));
}

TEST(HalvernParse, NoSurvivingRowWritesAnEmptyRegionDocument) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    // Three rows, each dropped for its own reason: the first is deleted, the second names a unit
    // that is not placed, the third has a blank value. Just the blank one is counted as
    // non-numeric, hence the 1 in the summary.
    tree.put("202604/LM_202604_Dunor.csv", "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n"
                                           "E1,202604,F1,C1,5,true\nE1,202604,XX,C1,5,false\nE1,202604,F1,C1,,false\n");
    std::ostringstream out;
    parse::aggregate("202604", out);
    // The text is cut before "output" because the path after it differs with each scratch tree.
    EXPECT_EQ(out.str().substr(0, out.str().find("output")),
              "parsed 0 numeric values from 1 files (1 non-numeric skipped)\ndistricts written: 0, region indicators: 0\n");
    // A month with no surviving row still gets its region document, with a count of 0 and an empty
    // list. The "generated" time is part of the comparison, so it has to be the same on every run
    // of the test.
    EXPECT_EQ(corvane::base::read_file(tree.root() / "202604" / "out" / "REGION.json"),
              corvane::base::text_file_line_ends("{\n \"period\": \"202604\",\n \"orgunit\": \"Region Basmarche\",\n"
                                                 " \"level\": \"region\",\n \"generated\": \"2026-02-03T04:05:06\",\n"
                                                 " \"indicator_count\": 0,\n \"indicators\": []\n}"));
}

TEST(HalvernParse, TextThatIsNoNumberIsNamedAsAValueNotFiniteIs) {
    // A value a facility sent that reads as no number is named, whatever it
    // holds; a blank cell holds no value, and a contact field's text is no
    // count to lack.
    struct Case {
        const char* value;
        bool named;
    };
    // The quoted "1,5" is a single CSV cell with a comma in it, not two cells. Text of nothing but
    // spaces is treated like an empty cell.
    for (const Case& c : {Case{"12abc", true}, Case{"1 000", true}, Case{"x", true}, Case{"\"1,5\"", true},
                          Case{"nan", true}, Case{"", false}, Case{"  ", false}}) {
        SCOPED_TRACE(c.value);
        ScratchTree tree;
        put_fixture_metadata(tree);
        // F2's 7 gives the district a real figure in every case, so its document is written
        // whatever F1 holds. The E2 row is a contact field, whose text must be skipped without a
        // warning.
        tree.put("202604/LM_202604_Dunor.csv", std::string("dataelement,period,orgunit,categoryoptioncombo,value\n"
                                                           "E1,202604,F2,C1,7\nE1,202604,F1,C1,") +
                                                   c.value + "\nE2,202604,F1,C1,ward five\n");
        std::ostringstream out;
        parse::aggregate("202604", out);
        std::string shown = c.value;
        // The quotes belong to the CSV, not to the value, so the warning is expected without them:
        // from the five characters of "1,5" with its quotes, substr(1, 3) leaves 1,5.
        if (shown.starts_with('"')) shown = shown.substr(1, shown.size() - 2);
        const std::string warn = "[warn] 202604: '" + shown + "' is no number \u2014 left out of District Dunor, "
                                 "CSI Alpha, Consultations totales (default), 202604\n";
        EXPECT_EQ(out.str().find(warn) != std::string::npos, c.named) << out.str();
        // One warning at most: the contact field's text is not one.
        EXPECT_EQ(out.str().find("ward five"), std::string::npos) << out.str();
        // Always 2: the cell under test and the contact text. A blank cell is skipped and counted
        // like the others; what differs is that it is not named.
        EXPECT_NE(out.str().find("(2 non-numeric skipped)"), std::string::npos) << out.str();
        const Json doc = corvane::base::parse_json_nan(
            corvane::base::read_file(tree.root() / "202604" / "out" / "District_Dunor.json"), "District_Dunor.json");
        const auto cells = doc.find("values_no_number");
        // The list is left out when there is nothing to name, so a reader has to treat a missing
        // "values_no_number" as no such cells.
        ASSERT_EQ(cells != doc.end(), c.named) << doc.dump();
        if (c.named) {
            // Exactly one entry shows that the contact field's text is kept out of the document's
            // list as well as out of the warnings.
            ASSERT_EQ(cells->size(), 1u) << doc.dump();
            EXPECT_EQ(cells->at(0).value("value", ""), shown);
            EXPECT_EQ(cells->at(0).value("facility", ""), "CSI Alpha");
        }
    }
}

// The exports are read and checked in full before the first document is written. A refused month
// therefore keeps the documents it had, and its region document does not appear.
TEST(HalvernParse, BadInputFailsBeforeAnyDocumentIsWritten) {
    struct Case {
        const char* what;
        std::string csv;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no value column", "dataelement,period,orgunit,categoryoptioncombo\nE1,202605,F1,C1\n", "no column 'value'"},
        {"no period column", "dataelement,orgunit,categoryoptioncombo,value\nE1,F1,C1,4\n", "no column 'period'"},
        {"not UTF-8", "dataelement,period,orgunit,categoryoptioncombo,value\nE1,202605,F1,C1,4\xff\n", "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchTree tree;
        put_fixture_metadata(tree);
        // Stands for the result of a previous run; its text must survive the failed one unchanged.
        tree.put("202605/out/District_Dunor.json", "earlier");
        tree.put("202605/LM_202605_Dunor.csv", c.csv);
        std::ostringstream out;
        try {
            parse::aggregate("202605", out);
            ADD_FAILURE() << "parsed";
        } catch (const corvane::base::ValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(corvane::base::read_file(tree.root() / "202605" / "out" / "District_Dunor.json"), "earlier");
        EXPECT_FALSE(fs::exists(tree.root() / "202605" / "out" / "REGION.json"));
    }
    // A unit on the walk without a level.
    ScratchTree tree;
    put_fixture_metadata(tree);
    // Replaces the unit tree with one whose only unit has no "level", so it must come after
    // put_fixture_metadata. The export itself is sound; the fault lies in the metadata alone and
    // still gives a ValueError.
    corvane::testing::halvern::write_bytes(tree.meta() / "orgunit_tree_LM.json", R"([{"id": "F1", "name": "x"}])");
    tree.put("202605/LM_202605_Dunor.csv", "dataelement,period,orgunit,categoryoptioncombo,value\nE1,202605,F1,C1,4\n");
    std::ostringstream out;
    EXPECT_THROW(parse::aggregate("202605", out), corvane::base::ValueError);
}

TEST(HalvernParse, ParsingAgainReplacesAndKeepsADistrictWithoutDataNow) {
    ScratchTree tree;
    put_fixture_metadata(tree);
    // F1 lies in Dunor and F3 in Ash Vale, so the first parse writes both districts' documents.
    tree.put("202606/LM_202606_Dunor.csv",
             "dataelement,period,orgunit,categoryoptioncombo,value\nE1,202606,F1,C1,4\nE1,202606,F3,C1,1\n");
    std::ostringstream out;
    parse::aggregate("202606", out);
    // The same file name, so the export is replaced and not joined by a second one. F3's row is
    // gone, and with it all data of Ash Vale.
    tree.put("202606/LM_202606_Dunor.csv", "dataelement,period,orgunit,categoryoptioncombo,value\nE1,202606,F1,C1,6\n");
    parse::aggregate("202606", out);
    const std::string dunor = corvane::base::read_file(tree.root() / "202606" / "out" / "District_Dunor.json");
    // 6.0 and not 10.0: a new parse starts from the exports and does not add to the document that
    // is there.
    EXPECT_NE(dunor.find("\"total\": 6.0"), std::string::npos);
    // Ash Vale has no row any more, yet its document keeps the 1.0 of the first parse. The output
    // folder can therefore hold districts that the current exports do not mention.
    const std::string ash = corvane::base::read_file(tree.root() / "202606" / "out" / "District_Ash_Vale.json");
    EXPECT_NE(ash.find("\"total\": 1.0"), std::string::npos);
}

TEST(HalvernParse, AParseCutShortIsDoneAgain) {
    // The run stops after some of the month's documents (here the region's
    // document cannot be written, as when the run is killed there): the
    // next run takes the month as not parsed and writes the whole set.
    ScratchTree tree;
    put_fixture_metadata(tree);
    put_fixture_month(tree);
    const fs::path dir = tree.root() / "202601" / "out";
    // A folder under the document's name makes the write fail at exactly that point, without any
    // change to the code being tested.
    fs::create_directories(dir / "REGION.json");
    std::ostringstream cut;
    EXPECT_ANY_THROW(parse::aggregate("202601", cut));
    // The districts are written before the region, so at least this one exists when the run breaks
    // off.
    EXPECT_TRUE(fs::exists(dir / "District_Dunor.json"));
    fs::remove(dir / "REGION.json");
    // District documents alone do not make a month count as parsed; otherwise the next run would
    // reuse an incomplete set.
    EXPECT_FALSE(corvane::legacy::halvern::generate::has_output("202601"));

    std::ostringstream out;
    EXPECT_TRUE(corvane::legacy::halvern::generate::ensure_period("202601", out));
    // Starting with the "[parse]" line proves that the month was counted again and not taken from
    // the folder.
    EXPECT_TRUE(out.str().starts_with("[parse] 202601\n[warn] 202601: 'nan' is no number")) << out.str();
    expect_golden(dir / "REGION.json", "parse/REGION.json");
    EXPECT_TRUE(corvane::legacy::halvern::generate::has_output("202601"));
    // A merge cut short the same way is merged again.
    fs::create_directories(tree.root() / "2026Q1" / "out" / "REGION.json");
    std::ostringstream merge_cut;
    // January is already complete here, so what fails is the merge of the quarter at its own
    // region document.
    EXPECT_ANY_THROW(corvane::legacy::halvern::generate::ensure_period("2026Q1", merge_cut));
    fs::remove(tree.root() / "2026Q1" / "out" / "REGION.json");
    EXPECT_FALSE(corvane::legacy::halvern::generate::has_output("2026Q1"));
    std::ostringstream merged;
    EXPECT_TRUE(corvane::legacy::halvern::generate::ensure_period("2026Q1", merged));
    EXPECT_TRUE(fs::exists(tree.root() / "2026Q1" / "out" / "REGION.json"));
}

// The writer of a document and the search for a district must arrive at the same file name, or a
// district would be written and then not found. It is tried with a name too long for a file, one
// with a slash and one with brackets.
TEST(HalvernParse, ALongOrSlashedDistrictNameIsWrittenAndFoundUnderOneName) {
    std::string long_name = "Dunor";
    while (long_name.size() < 300) long_name += " Kelby Ashmoor Pellham";
    // The name is plain ASCII, so cutting it at 300 bytes cannot split a character.
    long_name.resize(300);
    for (const std::string& name : {long_name, std::string("Dunor/Kelby"), std::string("Dunor (Nord)")}) {
        SCOPED_TRACE(name);
        ScratchTree tree;
        put_fixture_metadata(tree);
        put_fixture_month(tree);
        const fs::path tree_file = tree.meta() / "orgunit_tree_LM.json";
        std::string text = corvane::base::read_file(tree_file);
        // 16 is the length of "District Dunor" with both quotes: 8 + 1 + 5 + 2. Searching with the
        // quotes finds the whole name and not a longer one that begins the same way.
        text.replace(text.find("\"District Dunor\""), 16, "\"District " + name + "\"");
        corvane::testing::halvern::write_bytes(tree_file, text);
        std::ostringstream out;
        parse::aggregate("202601", out);
        const std::string file = district_document_name("District " + name);
        // The limit is in bytes and includes the five of ".json", which leaves at most 96 for the
        // name itself.
        EXPECT_LE(file.size(), 101u);
        EXPECT_TRUE(fs::exists(tree.root() / "202601" / "out" / corvane::base::path_from(file)));
        // find_district takes the name without "District " in front and returns the document's
        // name without ".json", so the extension is added back before comparing.
        const auto found = corvane::legacy::halvern::generate::find_district(name, "202601");
        ASSERT_TRUE(found);
        EXPECT_EQ(*found + ".json", file);
    }
}

TEST(HalvernParse, OneValuePerDhis2Key) {
    // DHIS2 holds one value per element, period, org unit, category and
    // attribute option combination: exported twice, in one file or in two,
    // it counts once, and met again with another value the first stays.
    // Dunor's E1 under C1 ("Consultations totales").
    const std::string head = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,deleted\n";
    // `total` and `alpha` hold JSON text and are compared with dump(), so "10.0" also requires
    // that the figure is written as a decimal and not as 10. `counted` is the number of values
    // that entered the sums, after repeats are dropped.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* total;
        const char* alpha;  // CSI Alpha's sum in the document
        int counted;
    };
    // A deleted row or a value that is no number does not take the key, so the 10 after it counts.
    // F1 and F5 are different units that share the name CSI Alpha: both values count, and their 10
    // + 5 meet under one facility name as 15.0. Without an attribute column two rows of the same
    // key still repeat each other, even across files with different prefixes.
    const std::vector<Case> cases = {
        {"the same value twice in one file",
         {{"LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,10,false\nE1,202607,F1,C1,A1,10,false\n"}}, "10.0", "10.0",
         1},
        {"the same value in two files",
         {{"LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,10,false\n"},
          {"LM_202607_Dunor_again.csv", head + "E1,202607,F1,C1,A1,10,false\n"}},
         "10.0", "10.0", 1},
        {"met again with another value, the first stays",
         {{"LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,10,false\n"},
          {"LM_202607_Dunor_later.csv", head + "E1,202607,F1,C1,A1,12,false\n"}},
         "10.0", "10.0", 1},
        {"a deleted row, then the value",
         {{"LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,99,true\nE1,202607,F1,C1,A1,10,false\n"}}, "10.0", "10.0",
         1},
        {"a value that is no number, then the value",
         {{"LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,x,false\nE1,202607,F1,C1,A1,10,false\n"}}, "10.0", "10.0",
         1},
        {"two attribute option combinations: two values",
         {{"LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,10,false\nE1,202607,F1,C1,A2,5,false\n"}}, "15.0",
         "15.0", 2},
        {"two org units of one name: two values",
         {{"LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,10,false\nE1,202607,F5,C1,A1,5,false\n"}}, "15.0",
         "15.0", 2},
        {"an export without the attribute column, twice",
         {{"LM_202607_Dunor.csv", "dataelement,period,orgunit,categoryoptioncombo,value\nE1,202607,F1,C1,10\n"},
          {"LMWK_202607_Dunor.csv", "dataelement,period,orgunit,categoryoptioncombo,value\nE1,202607,F1,C1,10\n"}},
         "10.0", "10.0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchTree tree;
        put_fixture_metadata(tree);
        for (const auto& [name, text] : c.files) tree.put("202607/" + name, text);
        std::ostringstream out;
        parse::aggregate("202607", out);
        EXPECT_TRUE(out.str().starts_with("parsed " + std::to_string(c.counted) + " numeric values")) << out.str();
        const auto doc = corvane::base::read_json(tree.root() / "202607" / "out" / "District_Dunor.json");
        // One indicator in every case: values of several attribute combinations or units add up
        // within an entry and do not open a second one.
        ASSERT_EQ(doc.at("indicators").size(), 1u);
        const auto& entry = doc.at("indicators").at(0);
        EXPECT_EQ(entry.at("total").dump(), c.total);
        EXPECT_EQ(entry.at("facilities").at("CSI Alpha").dump(), c.alpha);
        // The region's figure is the district's.
        const auto region = corvane::base::read_json(tree.root() / "202607" / "out" / "REGION.json");
        EXPECT_EQ(region.at("indicators").at(0).at("total").dump(), c.total);
    }
}

TEST(HalvernParse, DocumentsOfAnEarlierRuleAreCountedAgain) {
    // A month parsed by the earlier rule (each row added, so its value
    // exported twice counted twice) holds no stamp of this rule: with its
    // exports there it is parsed again, and its quarter merged again; with
    // none left it is used as it is, and the run says so.
    namespace generate = corvane::legacy::halvern::generate;
    ScratchTree tree;
    put_fixture_metadata(tree);
    // The row is exported twice with the same key: counted by key it gives 10, counted by row it
    // would give 20.
    const std::string csv = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value\n"
                            "E1,202607,F1,C1,A1,10\nE1,202607,F1,C1,A1,10\n";
    tree.put("202607/LM_202607_Dunor.csv", csv);
    std::ostringstream first;
    // Asking for the quarter is enough: July is parsed on the way and then merged.
    ASSERT_TRUE(generate::ensure_period("2026Q3", first));
    const fs::path month = tree.root() / "202607" / "out", quarter = tree.root() / "2026Q3" / "out";
    EXPECT_TRUE(corvane::legacy::halvern::document_set_of_this_rule(month));
    EXPECT_TRUE(corvane::legacy::halvern::document_set_of_this_rule(quarter));
    // The documents as the earlier rule left them: 20, and no stamp.
    for (const fs::path& out : {month, quarter}) {
        // The stamp is a file of its own beside the documents, so removing it changes how the set
        // is judged without touching a figure.
        fs::remove(out / ".rule");
        std::string text = corvane::base::read_file(out / "District_Dunor.json");
        // Replaces every "10.0", the total and the facility's figure alike. The loop ends because
        // "20.0" does not contain the text it searches for.
        for (std::size_t at; (at = text.find("10.0")) != std::string::npos;) text.replace(at, 4, "20.0");
        corvane::testing::halvern::write_bytes(out / "District_Dunor.json", text);
    }
    // Complete documents count as output even without a stamp. Whether they are still of the
    // current rule is a separate question, which ensure_period settles below.
    EXPECT_TRUE(generate::has_output("2026Q3"));
    std::ostringstream again;
    ASSERT_TRUE(generate::ensure_period("2026Q3", again));
    EXPECT_NE(again.str().find("[parse] 202607\n"), std::string::npos) << again.str();
    // The quarter has to follow the month: merged figures taken from the old July would stay at 20
    // even after July itself was corrected.
    EXPECT_NE(again.str().find("[aggregate] 2026Q3 <- 1 months\n"), std::string::npos) << again.str();
    for (const fs::path& out : {month, quarter}) {
        const auto doc = corvane::base::read_json(out / "District_Dunor.json");
        EXPECT_EQ(doc.at("indicators").at(0).at("total").dump(), "10.0") << corvane::base::path_text(out);
        EXPECT_TRUE(corvane::legacy::halvern::document_set_of_this_rule(out));
    }
    // Of this rule: reused as it is, nothing parsed.
    std::ostringstream reused;
    ASSERT_TRUE(generate::ensure_period("2026Q3", reused));
    EXPECT_EQ(reused.str(), "");

    // No export left: the earlier documents stand, said in a warning.
    fs::remove(month / ".rule");
    // The stamps are removed again because the recount has just renewed them, and the export goes
    // too, so that nothing is left to count from.
    fs::remove(quarter / ".rule");
    fs::remove(tree.root() / "202607" / "LM_202607_Dunor.csv");
    std::ostringstream kept;
    ASSERT_TRUE(generate::ensure_period("202607", kept));
    EXPECT_EQ(kept.str(), "[warn] 202607: documents counted under an earlier rule and no export left to count them "
                          "again \u2014 used as they are.\n");
}

TEST(HalvernParse, AMonthParsedBeforeBlankCellsWereListedIsParsedAgainAndListsThem) {
    // The rule before this one kept no list of the cells exported blank: a
    // month stamped with it says nothing of CSI Alpha's blank cell, so it is
    // parsed again from its export, and then lists it.
    namespace generate = corvane::legacy::halvern::generate;
    ScratchTree tree;
    put_fixture_metadata(tree);
    // C1 has a value and C2 is exported blank for the same unit, so the district has both a figure
    // and a cell to list.
    tree.put("202607/LM_202607_Dunor.csv", "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value\n"
                                           "E1,202607,F1,C1,A1,10\nE1,202607,F1,C2,A1,\n");
    std::ostringstream first;
    ASSERT_TRUE(generate::ensure_period("202607", first));
    const fs::path out = tree.root() / "202607" / "out";
    // Reads the document from disk at each call, so it can be asked both before and after the
    // second parse.
    const auto listed = [&] {
        return corvane::base::read_json(out / "District_Dunor.json").contains(std::string(parse::BLANK_CELLS));
    };
    ASSERT_TRUE(listed());
    // The documents as the earlier rule left them: no list, its stamp.
    auto doc = corvane::base::read_json(out / "District_Dunor.json");
    doc.erase(std::string(parse::BLANK_CELLS));
    corvane::testing::halvern::write_bytes(out / "District_Dunor.json", doc.dump(2));
    // A stamp that is present but holds the text of another rule counts as no stamp of this one:
    // what matters is its content, not that the file exists.
    corvane::testing::halvern::write_bytes(out / ".rule", "3: one value per key, a value no number named");
    std::ostringstream again;
    ASSERT_TRUE(generate::ensure_period("202607", again));
    EXPECT_NE(again.str().find("[parse] 202607\n"), std::string::npos) << again.str();
    // The list was erased from the document above, so its presence now can come from nothing but
    // the new parse.
    EXPECT_TRUE(listed());
    EXPECT_TRUE(corvane::legacy::halvern::document_set_of_this_rule(out));
}

TEST(HalvernParse, APeriodMergedFromADocumentOfAnEarlierRuleIsNotStamped) {
    // July was counted under the earlier rule and its export is gone; August
    // has its export. The quarter merged from them holds July's figures as
    // they are: it is not stamped, so that every run says so again.
    namespace generate = corvane::legacy::halvern::generate;
    using corvane::legacy::halvern::document_set_of_this_rule;
    ScratchTree tree;
    put_fixture_metadata(tree);
    const std::string head = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value\n";
    tree.put("202607/LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,10\n");
    std::ostringstream parsed;
    parse::aggregate("202607", parsed);
    const fs::path july = tree.root() / "202607" / "out", quarter = tree.root() / "2026Q3" / "out";
    // Without its stamp and its export July can be neither trusted as current nor counted again,
    // so its 10 is used as it stands.
    fs::remove(july / ".rule");
    fs::remove(tree.root() / "202607" / "LM_202607_Dunor.csv");
    tree.put("202608/LM_202608_Dunor.csv", head + "E1,202608,F1,C1,A1,5\n");
    const std::string warning = "[warn] 202607: documents counted under an earlier rule and no export left to count "
                                "them again \u2014 used as they are.\n";
    // Two runs, because the second is the real test: had the first one stamped the quarter, the
    // second would reuse it in silence and the warning about July would be lost.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::ostringstream out;
        ASSERT_TRUE(generate::ensure_period("2026Q3", out));
        EXPECT_NE(out.str().find(warning), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("[aggregate] 2026Q3 <- 2 months\n"), std::string::npos) << out.str();
        EXPECT_FALSE(document_set_of_this_rule(quarter));
        // August is judged by itself and keeps its stamp; one old month holds back the stamp of
        // the quarter, not that of its neighbours.
        EXPECT_TRUE(document_set_of_this_rule(tree.root() / "202608" / "out"));
        const auto doc = corvane::base::read_json(quarter / "District_Dunor.json");
        // July's 10 and August's 5 on both runs: merging again rebuilds the quarter and does not
        // add to it.
        EXPECT_EQ(doc.at("indicators").at(0).at("total").dump(), "15.0");
    }
    // July counted again from a new export: the quarter is of this rule.
    tree.put("202607/LM_202607_Dunor.csv", head + "E1,202607,F1,C1,A1,10\nE1,202607,F1,C1,A1,10\n");
    // The new July export repeats its row, which counts once. With every month of the quarter now
    // under the current rule, the warning goes and the quarter gets its stamp.
    std::ostringstream recounted;
    ASSERT_TRUE(generate::ensure_period("2026Q3", recounted));
    EXPECT_EQ(recounted.str().find("[warn] 202607"), std::string::npos) << recounted.str();
    EXPECT_TRUE(document_set_of_this_rule(quarter));
    EXPECT_TRUE(document_set_of_this_rule(july));
}
