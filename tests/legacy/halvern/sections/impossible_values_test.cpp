// The district report on a small month export of two facilities whose
// headline line of a section takes, one at a time, a value no register can
// hold (a count below zero, a part larger than its whole), a far-off one or
// one with blanks: the export is parsed and the report written every time,
// no such figure is printed without the mark to validate, and no figure is
// missing without its note. Then the lines other sections' figures are
// computed from take a value that is no number (not finite, or too large to
// count with), -0, a count below zero or one no register holds: the mark
// stands in every section that shows a figure built on the changed value.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/report.hpp"

namespace fs = std::filesystem;
namespace report = corvane::legacy::halvern::report;
namespace rates = corvane::legacy::halvern::rates;
namespace parse = corvane::legacy::halvern::parse;
using corvane::testing::halvern::fixtures;
using corvane::testing::halvern::ScratchTree;
using Json = nlohmann::ordered_json;

namespace {

// A line of the month: its element, CSI Alpha's and CSI Beta's values, and
// the line it is a part of (empty for none).
struct Line {
    const char* element;
    double alpha, beta;
    const char* whole;
};

const Line MONTH[] = {
    {"RMA2026_2.1_1.Nombre de femmes enceintes enregistrées en CPN1", 900, 900, ""},
    {"RMA2026_2.1_5.Nombre total de femmes en CPN ayant effectue un test de syphilis", 800, 850,
     "RMA2026_2.1_1.Nombre de femmes enceintes enregistrées en CPN1"},
    {"RMA2026_3.1_1.Nombre total d'accouchements effectues dans la formation sanitaire", 300, 250, ""},
    {"RMA2026_3.1.2_3.Naissances vivantes enregistrees dans la formation sanitaire", 290, 245, ""},
    {"RMA2026_3.1.2_5.Nombre de déclarations de naissances transmises", 200, 180, ""},
    {"RMA2026_3.1.2_18.Nombre de femmes ayant accouché et ayant passé au moins 48 heures dans la formation", 250,
     200, ""},
    {"RMA2026_3.1.4_2.Nombre de femmes ayant bénéficié d'une consultation post natale entre le 6e et le 10e jour",
     200, 150, ""},
    {"RMA2026_3.1.4_4.Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48h",
     280, 240, ""},
    {"RMA2026_6.1_1.Nombre de cas suspects de paludisme (simple ou grave)", 500, 400, ""},
    {"RMA2026_6.1_2.Nombre de cas suspects de paludisme ayant été testés (tout type de test)", 480, 390, ""},
    {"RMA2026_6.1_3.Nombre de cas de paludisme simple avec test positif", 200, 150,
     "RMA2026_6.1_2.Nombre de cas suspects de paludisme ayant été testés (tout type de test)"},
    {"CNLS_5.2.1_1. Nombre de personnes testees dans le mois", 100, 120, ""},
    {"RMA2026_5.6_1.Nombre de personnes chez qui on a recherché la TB", 60, 40, ""},
    {"RMA2026_5.6_2.Nombre de cas présumés de TB parmi les personnes recherchées", 10, 8, ""},
    {"RMA2026_5.6_4.Nombre de cas présumés de TB testés au Laboratoire", 5, 3, ""},
    {"RMA2026_5.6_5.Nombre de cas présumés de TB testés positifs", 2, 2,
     "RMA2026_5.6_4.Nombre de cas présumés de TB testés au Laboratoire"},
    {"RMA2026_5.6_6.Nombre de patients TB mis sous traitement", 2, 1, ""},
    {"RMA2026_1.1_1.Nombre total de consultations", 1500, 1200, ""},
    {"RMA2026_5.1_1.Cons_Paludisme", 300, 200, ""},
    {"RMA2026_5.1_2.Cons_Diarrhée", 80, 60, ""},
    {"RMA2026_5.1_3.Cons_Pneumonie", 70, 50, ""},
};

// The headline line of each section, by its heading's number.
const std::map<std::string, std::vector<std::string>> HEADLINES = {
    {"3.", {"RMA2026_2.1_1.", "RMA2026_2.1_5."}},
    {"4.", {"RMA2026_3.1_1."}},
    {"8.", {"RMA2026_6.1_1.", "RMA2026_6.1_3."}},
    {"9.", {"CNLS_5.2.1_1."}},
    {"10.", {"RMA2026_5.6_1.", "RMA2026_5.6_5."}},
    {"14.", {"RMA2026_1.1_1.", "RMA2026_5.1_1."}},
};

// The lines other sections' figures are computed from, and the sections
// (by their heading's number; "2." holds the key coverage indicators) that
// show a figure built on each: a share, a rate, a coverage.
const std::map<std::string, std::vector<std::string>> BUILT_ON = {
    {"RMA2026_3.1_1.", {"2.", "4.", "5."}},          // facility deliveries
    {"RMA2026_3.1.2_3.", {"4.", "6.", "13."}},       // facility live births
    {"RMA2026_3.1.2_5.", {"4.", "13."}},             // birth declarations
    {"RMA2026_3.1.2_18.", {"5."}},                   // 48 hours after delivery
    {"RMA2026_3.1.4_2.", {"5."}},                    // post-natal consultation of the mother
    {"RMA2026_3.1.4_4.", {"6."}},                    // post-natal consultation of the newborn
    {"RMA2026_5.6_6.", {"10."}},                     // TB patients on treatment
    {"RMA2026_1.1_1.", {"8.", "14."}},               // all consultations
};

const Line& line_of(const std::string& prefix) {
    for (const Line& line : MONTH)
        if (std::string(line.element).starts_with(prefix)) return line;
    throw std::runtime_error("no line " + prefix);
}

// The month's export with CSI Alpha's value of one line written as
// `alpha` (a text, as the export holds it): one row per line and facility,
// the elements M0, M1, ... in the order of MONTH.
std::string month_export(const std::string& changed, const std::string& alpha) {
    std::string csv = "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value,storedby,"
                      "lastupdated,comment,followup,deleted\n";
    const auto value = [](double v) {
        std::ostringstream out;
        out << v;
        return out.str();
    };
    for (std::size_t i = 0; i < std::size(MONTH); ++i) {
        const Line& line = MONTH[i];
        const std::string id = "M" + std::to_string(i);
        const std::string a = std::string(line.element).starts_with(changed) && !changed.empty()
                                  ? "\"" + alpha + "\""
                                  : value(line.alpha);
        csv += id + ",202601,F1,C1,C1," + a + ",u,2026-02-01,,false,false\n";
        csv += id + ",202601,F2,C1,C1," + value(line.beta) + ",u,2026-02-01,,false,false\n";
    }
    return csv;
}

// The report's sections ("## " headings) by their number, each the text
// under its heading.
std::map<std::string, std::string> sections_of(const std::string& md) {
    std::map<std::string, std::string> out;
    std::istringstream lines(md);
    std::string line, key;
    while (std::getline(lines, line)) {
        if (line.starts_with("## ")) {
            key = line.substr(3, line.find(' ', 3) - 3);
            continue;
        }
        if (!key.empty()) out[key] += line + "\n";
    }
    return out;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class HalvernImpossibleValues : public ::testing::Test {
protected:
    // The fixture metadata (District Dunor's CSI Alpha F1 and CSI Beta F2,
    // the default combination C1), the month's elements, and the report
    // fixtures' denominators and reporting rates.
    HalvernImpossibleValues() {
        corvane::testing::halvern::put_fixture_metadata(tree);
        Json elements = Json::array();
        for (std::size_t i = 0; i < std::size(MONTH); ++i)
            elements.push_back({{"id", "M" + std::to_string(i)}, {"name", MONTH[i].element}});
        tree.put("_metadata/all_dataelements.json", elements.dump());
        for (const char* file : {"denominators_2026.json", "reporting_rates_2026.csv"})
            fs::copy_file(fixtures() / "report" / "tree" / "_metadata" / file, tree.meta() / file);
        rates::forget();
    }
    ~HalvernImpossibleValues() override { rates::forget(); }

    // Writes the month's export, parses it and builds its report; the
    // Markdown.
    std::string run(const std::string& changed = "", const std::string& alpha = "") {
        tree.put("202601/LM_202601_Dunor.csv", month_export(changed, alpha));
        std::ostringstream out;
        parse::aggregate("202601", out);
        parsed = out.str();
        report::Options options;
        options.profile_file = fixtures() / "report" / "profiles_10.json";
        report::main("District_Dunor", "202601", std::nullopt, "en", out, options);
        // Each build draws into a folder of its own: the reports of two
        // builds are compared with the folder's number left out.
        return corvane::testing::halvern::figures_as_any_build(
            corvane::base::read_file(tree.root() / "reports" / "District_Dunor_202601.md"));
    }

    ScratchTree tree;
    std::string parsed;  // what the parse printed
};

TEST_F(HalvernImpossibleValues, AReportIsWrittenAndEveryImpossibleFigureMarked) {
    const std::map<std::string, std::string> before = sections_of(run());
    // A bold count below zero or a cell holding one.
    static const corvane::base::Regex negative(R"((\*\*|\| )-[0-9])");
    for (const auto& [section, text] : before) EXPECT_FALSE(negative.contains(text)) << section;

    for (const auto& [section, headlines] : HEADLINES)
        for (const std::string& prefix : headlines) {
            const Line& line = line_of(prefix);
            // The value as the export holds it, and as the reader takes it
            // (none: not a number, the facility sent no value).
            std::vector<std::pair<std::string, std::optional<double>>> values = {
                {"-5000", -5000}, {"-500", -500}, {"-1", -1}, {"1000000000000", 1e12}, {" 50 ", 50}, {"1 000", {}}};
            // A part larger than its whole, the whole's total and more.
            if (*line.whole) {
                const Line& whole = line_of(line.whole);
                const double over = whole.alpha + whole.beta + 5000;
                values.emplace_back(std::to_string(static_cast<long>(over)), over);
            }
            for (const auto& [text, read] : values) {
                SCOPED_TRACE(std::string(line.element) + " = \"" + text + "\"");
                const double value = read.value_or(0);
                std::string md;
                ASSERT_NO_THROW(md = run(prefix, text));
                const std::map<std::string, std::string> after = sections_of(md);
                ASSERT_TRUE(after.contains(section));
                const std::string& text = after.at(section);
                const bool impossible =
                    read && (value < 0 || (*line.whole && value + line.beta > line_of(line.whole).alpha +
                                                                                  line_of(line.whole).beta));
                if (impossible) EXPECT_NE(text.find("Figure to validate"), std::string::npos) << text;
                // No section prints a count below zero without the mark.
                for (const auto& [other, other_text] : after)
                    if (negative.contains(other_text))
                        EXPECT_NE(other_text.find("Figure to validate"), std::string::npos) << other << "\n"
                                                                                            << other_text;
                // A value that is no number is no value: the facility sent
                // none, and the charts of two facilities or more may go.
                if (!read) {
                    EXPECT_NE(parsed.find("(1 non-numeric skipped)"), std::string::npos) << parsed;
                    continue;
                }
                // Every figure the report drew before is there, or its note.
                for (const auto& [other, other_text] : before)
                    EXPECT_GE(count_of(after.at(other), "![Figure ") + count_of(after.at(other), "_Figure left out: "),
                              count_of(other_text, "![Figure "))
                        << other << "\n" << after.at(other);
            }
        }
}

}  // namespace

namespace {

// The text less every quoted naming of `value`, as a note to validate names
// the cell that held it.
std::string without_named(std::string text, const std::string& value) {
    const std::string named = "'" + value + "'";
    for (std::size_t at; (at = text.find(named)) != std::string::npos;) text.erase(at, named.size());
    return text;
}

}  // namespace

TEST_F(HalvernImpossibleValues, FiguresBuiltOnAValueToValidateCarryTheMark) {
    // A value no number: not finite, or too large for the report's sums and
    // rates to stay finite; -0, which is 0; a count below zero and one no
    // register holds.
    struct Value {
        const char* text;
        bool no_number;
    };
    const Value values[] = {{"inf", true},  {"-inf", true},  {"-Infinity", true}, {"nan", true},  {"1e400", true},
                            {"1e308", true}, {"-0", false}, {"-5000", false},     {"1e20", false}};
    static const corvane::base::Regex no_number_word(R"(\b(nan|inf|infinity)\b)", corvane::base::Regex::IGNORECASE);
    static const corvane::base::Regex negative_zero(R"((\*\*|\| |\()-0(\.0+)?(%|\)|\*\*| \|))");
    static const corvane::base::Regex negative_share(R"(-[0-9][0-9.,]*%)");
    const auto marked_in = [](const std::string& text) { return text.find("igure to validate") != std::string::npos; };
    // The marks the unchanged month already carries (a key coverage above
    // its target in section 2): a change adds its own.
    const std::map<std::string, std::string> unchanged = sections_of(run());
    const auto marks = [](const std::string& text) { return count_of(text, "igure to validate"); };
    for (const auto& [prefix, sections] : BUILT_ON)
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(line_of(prefix).element) + " = \"" + v.text + "\"");
            std::string md;
            ASSERT_NO_THROW(md = run(prefix, v.text));
            const std::string shown = without_named(md, v.text);
            EXPECT_FALSE(no_number_word.contains(shown)) << shown;
            EXPECT_FALSE(negative_zero.contains(shown)) << shown;
            std::istringstream lines(shown);
            for (std::string line; std::getline(lines, line);) {
                // A share below zero only as a figure to validate.
                if (negative_share.contains(line))
                    EXPECT_NE(line.find("igure to validate"), std::string::npos) << line;
                if (v.no_number) EXPECT_FALSE(negative_share.contains(line)) << line;
            }
            if (v.no_number) {
                EXPECT_NE(parsed.find("[warn] 202601: '" + std::string(v.text) + "' is no number"), std::string::npos)
                    << parsed;
                EXPECT_NE(parsed.find("(1 non-numeric skipped)"), std::string::npos) << parsed;
            }
            // -0 is 0: the report is the one of a 0.
            if (std::string(v.text) == "-0") {
                EXPECT_EQ(md, run(prefix, "0"));
                continue;
            }
            const std::map<std::string, std::string> after = sections_of(md);
            for (const std::string& section : sections) {
                ASSERT_TRUE(after.contains(section)) << section;
                const std::string& text = after.at(section);
                EXPECT_TRUE(marked_in(text)) << section << "\n" << text;
                ASSERT_TRUE(unchanged.contains(section)) << section;
                EXPECT_GT(marks(text), marks(unchanged.at(section))) << section << ": no mark of the change\n" << text;
                // The note names the cell: its facility and its value.
                if (v.no_number && section != "2.")
                    EXPECT_NE(text.find("CSI Alpha, "), std::string::npos) << section << "\n" << text;
                if (v.no_number && section != "2.")
                    EXPECT_NE(text.find("'" + std::string(v.text) + "'"), std::string::npos) << section << "\n"
                                                                                               << text;
            }
        }
}
