// Two builds of one report (a district's, the region's), scope and period
// in one small data home at the same time (the window's build and a command
// line's), each up to its Word document: each document shows the pictures
// its own build drew, every one of them.
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "plot/text.hpp"
#include "support/gate.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
using corvane::testing::Gate;
using corvane::base::path_text;
using Json = nlohmann::json;

namespace {

// The pictures a report's text links to, read from the files (path ->
// bytes), relative to the reports folder.
std::map<std::string, std::string> linked_pictures(const fs::path& reports, const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("![")) continue;
        const auto open = line.rfind("](");
        if (open == std::string::npos || !line.ends_with(")")) continue;
        const std::string rel = line.substr(open + 2, line.size() - open - 3);
        const fs::path file = reports / corvane::base::path_from(rel);
        out[rel] = fs::exists(file) ? corvane::base::read_file(file) : std::string();
    }
    return out;
}

// Every value of a period's document halved (its facilities' or its
// districts'): the second build draws other pictures than the first, as
// after a new export.
void halve_the_quarter(const fs::path& document) {
    Json doc = Json::parse(corvane::base::read_file(document));
    for (Json& entry : doc.at("indicators")) {
        if (entry.contains("total") && entry["total"].is_number()) entry["total"] = entry["total"].get<double>() / 2;
        for (const char* places : {"facilities", "districts"})
            if (auto f = entry.find(places); f != entry.end() && f->is_object())
                for (auto& item : f->items())
                    if (item.value().is_number()) item.value() = item.value().get<double>() / 2;
    }
    corvane::base::write_file_atomic(document, doc.dump(1));
}

// Sets a folder and what it holds an hour back, as a build that has long
// finished drawing leaves it, so that only the build's hold keeps it from
// the next build's clearing. Where a system does not set a folder's time
// the folder stays as new as it is (the check is then only weaker).
void age_by_an_hour(const fs::path& folder) {
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder)) fs::last_write_time(entry.path(), then, ec);
    fs::last_write_time(folder, then, ec);
}

struct AtOnceRun {
    halvern::report::Written written;
    std::map<std::string, std::string> drawn;  // its pictures right after its build
    fs::path docx;                             // its document, copied aside
    std::string printed;
};

// One report of a small data home the two builds make.
struct AtOnceCase {
    std::string what;
    std::string fixture;   // the tree under the fixtures
    std::string document;  // the period's document the second build finds changed
    std::string stem;      // the report's Markdown and document stem
    std::function<halvern::report::Written(std::ostream&)> build;
};

// Two builds of the case's report in a tree of its own, in the worst order
// they can take; each build's pictures as drawn and its document.
std::pair<AtOnceRun, AtOnceRun> build_twice_at_once(const AtOnceCase& c) {
    const t::halvern::ScratchTree tree;
    fs::copy(t::halvern::fixtures() / c.fixture / "tree", tree.root(), fs::copy_options::recursive);
    halvern::rates::forget();
    const fs::path kept = t::own_output_dir("halvern/builds-at-once");
    const fs::path reports = tree.root() / "reports";

    AtOnceRun first, second;
    Gate first_drawn, second_drawn, first_rendered;
    const auto open_all = [&] {
        first_drawn.open();
        second_drawn.open();
        first_rendered.open();
    };
    // One build up to its document: `between` runs after the Markdown is
    // written and before the document is made.
    const auto build = [&](AtOnceRun& run, const std::string& name, const std::function<void()>& between) {
        std::ostringstream out;
        run.written = c.build(out);
        run.drawn = linked_pictures(reports, run.written.text);
        between();
        halvern::generate::render_docx(run.written, out);
        run.docx = kept / (c.stem + "_" + name + ".docx");
        fs::copy_file(reports / (c.stem + ".docx"), run.docx, fs::copy_options::overwrite_existing);
        run.printed = out.str();
    };
    std::exception_ptr failed_first, failed_second;
    std::thread one([&] {
        try {
            build(first, "first", [&] {
                if (!first.drawn.empty())
                    age_by_an_hour((reports / corvane::base::path_from(first.drawn.begin()->first)).parent_path());
                first_drawn.open();
                second_drawn.wait();
            });
        } catch (...) {
            failed_first = std::current_exception();
            open_all();
        }
        first_rendered.open();
        corvane::plot::release_thread_text();
    });
    std::thread two([&] {
        try {
            first_drawn.wait();
            halve_the_quarter(tree.root() / corvane::base::path_from(c.document));
            build(second, "second", [&] {
                second_drawn.open();
                first_rendered.wait();
            });
        } catch (...) {
            failed_second = std::current_exception();
            open_all();
        }
        corvane::plot::release_thread_text();
    });
    one.join();
    two.join();
    halvern::rates::forget();
    if (failed_first) std::rethrow_exception(failed_first);
    if (failed_second) std::rethrow_exception(failed_second);
    // Read while the tree stands: the pictures are still there for the
    // Markdown that links to them.
    for (AtOnceRun* run : {&first, &second})
        for (auto& [rel, bytes] : run->drawn) {
            const fs::path file = reports / corvane::base::path_from(rel);
            if (!fs::exists(file) || corvane::base::read_file(file) != bytes) bytes = "gone: " + bytes;
        }
    return {std::move(first), std::move(second)};
}

}  // namespace

// The worst order two builds can take: the second starts once the first has
// drawn (and the first's folder looks long settled), the first renders once
// the second has drawn and written its Markdown over the first's, and the
// second renders last. The second finds the period's document changed, so
// that it draws other pictures than the first.
TEST(HalvernBuildsAtOnce, EachDocumentShowsItsOwnBuildsPictures) {
    halvern::i18n::set_lang("en");
    xmlInitParser();
    halvern::report::Options options;
    options.profile_file = t::halvern::fixtures() / "report" / "profiles_10.json";
    const std::vector<AtOnceCase> cases = {
        {"a district's quarter", "report", "2026Q1/out/District_Dunor.json", "District_Dunor_2026Q1",
         [&](std::ostream& out) {
             return halvern::report::main("District_Dunor", "2026Q1", std::nullopt, "en", out, options);
         }},
        {"the region's quarter", "region", "2026Q1/out/REGION.json", "REGION_2026Q1",
         [](std::ostream& out) { return halvern::regional_report::main("2026Q1", std::nullopt, "en", out); }},
    };
    for (const AtOnceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, second] = build_twice_at_once(c);
        // The two builds drew different pictures, so a document showing the
        // other build's is told apart.
        ASSERT_NE(first.drawn, second.drawn);
        for (const AtOnceRun* run : {&first, &second}) {
            SCOPED_TRACE(run == &first ? "first" : "second");
            ASSERT_GE(run->drawn.size(), 3u) << run->printed;
            std::vector<std::string> media;
            for (const auto& [name, bytes] : t::ooxml::unzip(run->docx))
                if (name.starts_with("word/media/")) media.push_back(bytes);
            const t::ooxml::Xml doc(run->docx, "word/document.xml");
            EXPECT_GE(doc.count("//w:body//w:drawing"), static_cast<int>(run->drawn.size()));
            for (const auto& [rel, bytes] : run->drawn) {
                ASSERT_FALSE(bytes.empty()) << rel << " was not there once its build had drawn it";
                EXPECT_FALSE(bytes.starts_with("gone: ")) << rel << " is gone or changed after both builds";
                const std::string drawn = bytes.starts_with("gone: ") ? bytes.substr(6) : bytes;
                EXPECT_NE(std::find(media.begin(), media.end(), drawn), media.end())
                    << rel << ": the document does not show the picture its build drew";
            }
        }
    }
}
