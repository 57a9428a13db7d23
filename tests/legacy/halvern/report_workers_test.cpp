// `ALL` builds its reports on several threads: every file it writes and
// every line it prints are the same as when one thread builds them in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "support/ooxml.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
using corvane::base::path_text;

namespace {

// A Word document's parts, its save time (the created and modified stamps
// of its core properties, the one part that depends on when it was written)
// left out.
std::map<std::string, std::string> word_parts(const fs::path& docx) {
    std::map<std::string, std::string> parts = t::ooxml::unzip(docx);
    std::string& core = parts.at("docProps/core.xml");
    for (const std::string tag : {"dcterms:created", "dcterms:modified"}) {
        const std::size_t open = core.find("<" + tag);
        const std::size_t from = core.find('>', open), to = core.find("</" + tag + ">", open);
        if (open != std::string::npos && from < to) core.erase(from + 1, to - from - 1);
    }
    return parts;
}

// What one run left: its printed lines, its failure's message, and every
// file of the reports folder (relative path -> bytes; the Word documents
// apart, as their parts).
struct Outcome {
    std::string printed;
    std::string failure;
    std::map<std::string, std::string> files;
    std::map<std::string, std::map<std::string, std::string>> word;
};

class HalvernReportWorkers : public ::testing::Test {
protected:
    HalvernReportWorkers() {
        // Dunor's documents, the same under three more district names, and
        // the regional document of the quarter and of the one before.
        fs::copy(t::halvern::fixtures() / "report" / "tree", tree.root(), fs::copy_options::recursive);
        for (const auto& period : fs::directory_iterator(tree.root())) {
            const fs::path dunor = period.path() / "out" / "District_Dunor.json";
            if (!fs::exists(dunor)) continue;
            const std::string text = corvane::base::read_file(dunor);
            for (const std::string name : {"Ash Vale", "Brindle", "Hollin"}) {
                std::string copy = text;
                copy.replace(copy.find("\"District Dunor\""), 16, "\"District " + name + "\"");
                std::string stem = "District_" + name;
                std::replace(stem.begin(), stem.end(), ' ', '_');
                t::halvern::write_bytes(period.path() / "out" / (stem + ".json"), copy);
            }
        }
        for (const char* period : {"2026Q1", "2025Q4"})
            t::halvern::write_bytes(tree.root() / period / "out" / "REGION.json",
                                    corvane::base::read_file(t::halvern::fixtures() / "region" / "tree" / period /
                                                             "out" / "REGION.json"));
    }
    ~HalvernReportWorkers() override {
        halvern::generate::set_report_workers(0);
        halvern::rates::forget();
        halvern::i18n::set_lang("en");
    }

    fs::path reports() const { return tree.root() / "reports"; }

    // `ALL 2026Q1 <lang>` on `workers` threads, from an empty reports folder.
    Outcome build_all(unsigned workers, const std::string& lang) const {
        fs::remove_all(reports());
        halvern::rates::forget();
        halvern::generate::set_report_workers(workers);
        Outcome r;
        std::istringstream in;
        std::ostringstream out;
        try {
            halvern::generate::main({"ALL", "2026Q1", lang}, in, out);
        } catch (const std::exception& e) {
            r.failure = e.what();
        }
        r.printed = out.str();
        if (fs::exists(reports()))
            for (const auto& entry : fs::recursive_directory_iterator(reports()))
                if (entry.is_regular_file()) {
                    const std::string name = path_text(entry.path().lexically_relative(reports()));
                    if (name.ends_with(".docx"))
                        r.word[name] = word_parts(entry.path());
                    else
                        r.files[name] = corvane::base::read_file(entry.path());
                }
        return r;
    }

    static void expect_same(const Outcome& one, const Outcome& several) {
        EXPECT_EQ(several.printed, one.printed);
        EXPECT_EQ(several.failure, one.failure);
        std::vector<std::string> names_one, names_several;
        for (const auto& [name, bytes] : one.files) names_one.push_back(name);
        for (const auto& [name, bytes] : several.files) names_several.push_back(name);
        ASSERT_EQ(names_several, names_one);
        for (const auto& [name, bytes] : one.files) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(several.files.at(name) == bytes) << "the file differs";
        }
        ASSERT_EQ(several.word.size(), one.word.size());
        for (const auto& [name, parts] : one.word) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(several.word.count(name));
            EXPECT_TRUE(several.word.at(name) == parts) << "the Word document differs";
        }
    }

    t::halvern::ScratchTree tree;
};

TEST_F(HalvernReportWorkers, SeveralThreadsWriteWhatOneWrites) {
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const Outcome one = build_all(1, lang);
        ASSERT_EQ(one.failure, "");
        const std::string suffix = lang == "fr" ? "_fr" : "";
        // Five reports, their Word documents and figures.
        std::size_t md = 0, png = 0;
        for (const auto& [name, bytes] : one.files) {
            md += name.ends_with(".md");
            png += name.ends_with(".png");
        }
        EXPECT_EQ(md, 5u);
        EXPECT_EQ(one.word.size(), 5u);
        EXPECT_GT(png, 10u);
        // The printed lines in report order: the districts by name, then
        // the region.
        std::vector<std::size_t> at;
        for (const std::string stem : {"District_Ash_Vale", "District_Brindle", "District_Dunor", "District_Hollin",
                                       "REGION"})
            at.push_back(one.printed.find("report: " + path_text(reports() / (stem + "_2026Q1" + suffix + ".md"))));
        for (std::size_t i = 0; i < at.size(); ++i) {
            ASSERT_NE(at[i], std::string::npos) << one.printed;
            if (i) EXPECT_LT(at[i - 1], at[i]);
        }
        for (unsigned workers : {2u, 4u}) {
            SCOPED_TRACE(workers);
            expect_same(one, build_all(workers, lang));
        }
    }
}

TEST_F(HalvernReportWorkers, AReportThatCannotBeReadStopsTheRunWhereOneThreadStops) {
    // Brindle's quarter is no JSON: Ash Vale's report is written, then the
    // run fails; Dunor, Hollin and the region are never built.
    t::halvern::write_bytes(tree.root() / "2026Q1" / "out" / "District_Brindle.json", "[");
    const Outcome one = build_all(1, "en");
    EXPECT_NE(one.failure, "");
    EXPECT_TRUE(one.word.count("District_Ash_Vale_2026Q1.docx"));
    EXPECT_EQ(one.word.size(), 1u);
    for (const auto& [name, bytes] : one.files) EXPECT_TRUE(name.find("Ash_Vale") != std::string::npos) << name;
    expect_same(one, build_all(4, "en"));
}

TEST_F(HalvernReportWorkers, AMalformedDocumentIsNamedAndEveryReportWrittenIsPrinted) {
    // Ash Vale's quarter reads as JSON but holds no indicator list: its
    // report fails once under way, while the workers beside it may finish
    // the reports after it.
    t::halvern::write_bytes(tree.root() / "2026Q1" / "out" / "District_Ash_Vale.json",
                            "{\"district\": \"District Ash Vale\", \"indicators\": 7}");
    for (unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        const Outcome r = build_all(workers, "en");
        EXPECT_NE(r.failure, "");
        EXPECT_NE(r.printed.find("failed: District_Ash_Vale 2026Q1: "), std::string::npos) << r.printed;
        for (const auto& [name, bytes] : r.files)
            if (name.ends_with(".md"))
                EXPECT_NE(r.printed.find("report: " + path_text(reports() / name)), std::string::npos)
                    << name << " was written and not printed:\n"
                    << r.printed;
    }
}

TEST_F(HalvernReportWorkers, AMissingRegionalDocumentFailsAfterEveryDistrict) {
    fs::remove(tree.root() / "2026Q1" / "out" / "REGION.json");
    const Outcome one = build_all(1, "en");
    EXPECT_EQ(one.failure, "missing REGION.json for 2026Q1 \u2014 run parse first");
    EXPECT_TRUE(one.word.count("District_Hollin_2026Q1.docx"));
    EXPECT_EQ(one.word.size(), 4u);
    expect_same(one, build_all(4, "en"));
}

TEST(HalvernReportWorkerCount, OnePerCoreAtMostFourUnlessSet) {
    halvern::generate::set_report_workers(0);
    const unsigned automatic = halvern::generate::report_workers();
    EXPECT_GE(automatic, 1u);
    EXPECT_LE(automatic, 4u);
    halvern::generate::set_report_workers(7);
    EXPECT_EQ(halvern::generate::report_workers(), 7u);
    halvern::generate::set_report_workers(0);
}

}  // namespace
