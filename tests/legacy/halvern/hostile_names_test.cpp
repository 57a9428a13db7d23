// DHIS2 district names that a file name or a figure line cannot hold as
// they are ("Dunor (Nord)", "Dunor/Kelby", a name of 300 characters),
// through the district and the regional reports and their Word documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "base/files.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "support/ooxml.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
using corvane::base::path_text;

namespace {

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A name of 300 characters, as a mutated org-unit tree gave one.
std::string long_name() {
    std::string name = "Dunor";
    while (name.size() < 300) name += " Kelby Ashmoor Pellham";
    return name.substr(0, 300);
}

// The report fixtures' documents with Dunor renamed, the regional
// documents of the quarter and the one before with it.
class HalvernHostileNames : public ::testing::TestWithParam<std::string> {
protected:
    HalvernHostileNames() {
        const std::string name = "District " + GetParam();
        fs::copy(t::halvern::fixtures() / "report" / "tree", tree.root(), fs::copy_options::recursive);
        for (const auto& period : fs::directory_iterator(tree.root())) {
            const fs::path dunor = period.path() / "out" / "District_Dunor.json";
            if (!fs::exists(dunor)) continue;
            const std::string text = replaced(corvane::base::read_file(dunor), "\"District Dunor\"", "\"" + name + "\"");
            fs::remove(dunor);
            t::halvern::write_bytes(period.path() / "out" / corvane::base::path_from(halvern::district_document_name(name)),
                                    text);
        }
        for (const char* period : {"2026Q1", "2025Q4"})
            t::halvern::write_bytes(
                tree.root() / period / "out" / "REGION.json",
                replaced(corvane::base::read_file(t::halvern::fixtures() / "region" / "tree" / period / "out" /
                                                  "REGION.json"),
                         "\"District Dunor\"", "\"" + name + "\""));
    }
    ~HalvernHostileNames() override {
        halvern::rates::forget();
        halvern::i18n::set_lang("en");
    }

    std::string run(const std::vector<std::string>& words) {
        halvern::rates::forget();
        std::istringstream in;
        std::ostringstream out;
        halvern::generate::main(words, in, out);
        return out.str();
    }

    // The Markdown's figure lines and the pictures its Word document holds:
    // one picture each, and no figure line left as text.
    void expect_pictures(const std::string& stem) {
        const fs::path md = tree.root() / "reports" / corvane::base::path_from(stem + ".md");
        const fs::path docx = tree.root() / "reports" / corvane::base::path_from(stem + ".docx");
        ASSERT_TRUE(fs::exists(md)) << stem;
        ASSERT_TRUE(fs::exists(docx)) << stem;
        std::size_t figures = 0;
        for (const std::string& line : t::halvern::file_lines(md)) figures += line.starts_with("![Figure ") ? 1 : 0;
        EXPECT_GT(figures, 0u);
        const std::string body = t::ooxml::unzip(docx).at("word/document.xml");
        // The letterhead's emblem, then one picture per figure.
        EXPECT_EQ(count_of(body, "<pic:pic"), figures + 1);
        EXPECT_EQ(body.find("![Figure"), std::string::npos) << "a figure line printed as text";
    }

    t::halvern::ScratchTree tree;
};

TEST_P(HalvernHostileNames, DistrictAndRegionalReportsKeepTheirFigures) {
    const std::string stem = halvern::district_stem("District " + GetParam());
    EXPECT_LE(stem.size(), 100u);
    const std::string district = run({GetParam(), "2026Q1"});
    EXPECT_EQ(district.find("DATA NEEDED"), std::string::npos) << district;
    EXPECT_NE(district.find("Word report: "), std::string::npos) << district;
    expect_pictures(stem + "_2026Q1");
    const std::string region = run({"REGION", "2026Q1"});
    EXPECT_NE(region.find("Word report: "), std::string::npos) << region;
    expect_pictures("REGION_2026Q1");
}

INSTANTIATE_TEST_SUITE_P(Names, HalvernHostileNames,
                         ::testing::Values(std::string("Dunor (Nord)"), std::string("Dunor/Kelby"), long_name()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.index == 0 ? std::string("Parenthesis")
                                    : info.index == 1 ? std::string("Slash")
                                                      : std::string("LongName");
                         });

}  // namespace
