// The import on the sample deployment's own files: a fetch bundle written by
// corvane-sample, a plain monthly export and a rates file as a Windows
// spreadsheet saves them, against the golden cache and statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "legacy/epi_report/config/apppaths.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace config = corvane::legacy::epi_report::epi_config;
namespace apppaths = corvane::legacy::epi_report::apppaths;
using corvane::base::path_text;
using corvane::base::read_file;
using corvane::testing::TempDir;
using json = nlohmann::ordered_json;

namespace {

// Runs the import end to end on files a separate sample program generates, and compares the cache
// and the statistics with stored goldens. The fixture points the configured folders at a temporary
// directory; those folders and the loaded metadata are shared state, so it resets both around the
// test. The test trims and alters the generated text line by line, writes it to a downloads
// folder, imports the three files in one call, then reads back the cache, the statistics and the
// raw copies.
fs::path golden_dir() { return corvane::testing::source_dir() / "tests/legacy/epi_report/golden"; }

// The text against its golden file; CORVANE_UPDATE_GOLDEN=1 writes the
// golden instead.
void expect_golden(const std::string& text, const std::string& name) {
    const fs::path file = golden_dir() / name;
    if (corvane::base::env_text("CORVANE_UPDATE_GOLDEN") == "1") {
        fs::create_directories(golden_dir());
        corvane::base::write_file_atomic(file, text);
    }
    // A fatal failure here returns from this helper only; the calling test goes on to its later
    // checks.
    ASSERT_TRUE(fs::exists(file)) << file;
    // Compared inside EXPECT_TRUE so that a difference prints the two sizes and not two whole
    // files.
    EXPECT_TRUE(read_file(file) == text) << name << " differs from its golden (" << text.size() << " bytes against "
                                         << fs::file_size(file) << ")";
}

// A final newline adds no empty line: "a\nb\n" gives a and b. An empty line in the middle is kept,
// and empty text gives no line at all.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// N commas give N + 1 cells, empty ones included, so even an empty line has one cell and c[0] can
// be read. Quotes have no meaning here.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto end = line.find(',', start);
        out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The inverse of cells: a line split, changed in one cell and joined keeps its other columns in
// place.
std::string joined(const std::vector<std::string>& c) {
    std::string out;
    for (std::size_t i = 0; i < c.size(); ++i) out += (i ? "," : "") + c[i];
    return out;
}

class EpiSampleImport : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = config::folders();
        config::set_folders(config::folders_for(apppaths::RES(), tmp_.path() / "LM-EPI-Reports"));
        // Dropped after the folders change, so that nothing loaded under earlier folders serves
        // this test.
        ingest::detail::forget_metadata();
    }
    void TearDown() override {
        ingest::detail::forget_metadata();
        config::set_folders(saved_);
    }
    fs::path sample(const std::string& sub, const std::string& args) {
        const fs::path out = tmp_.path() / sub;
        auto words = corvane::testing::words("exports --out " + path_text(out) + " " + args);
        const auto r = corvane::testing::run_program(corvane::testing::program_path("corvane-sample"), words);
        // A failed run is only recorded here; the folder is returned anyway, and the later reads
        // depend on what was written there.
        EXPECT_EQ(r.status, 0) << r.output;
        return out;
    }
    TempDir tmp_{"epi-sample-import"};
    config::Folders saved_;
};

}  // namespace

TEST_F(EpiSampleImport, BundlePlainExportAndRatesGiveTheGolden) {
    // Starts with a space because it is appended directly to other arguments.
    const std::string quiet = " --no-gas --no-weekly --no-population --no-manifest";
    const fs::path bundles = sample("bundles", "--scope Dunor --from 202601 --to 202601 --bundles" + quiet);
    // The bundle as the sample writes it, each section cut to its first 150
    // records so that the golden stays small; of a monthly report, its first
    // 150 records of elements the EPI report reads (the monthly report
    // carries every programme's lines).
    const fs::path written = bundles / "CORVANE_202601_Dunor_part1.csv";
    ASSERT_TRUE(fs::exists(written));
    const auto& meta = ingest::metadata();
    const auto epi_record = [&](const std::string& line) {
        const auto c = cells(line);
        if (c.empty()) return false;
        const auto it = meta.elements.find(c[0]);
        return it != meta.elements.end() && ingest::is_readable(it->second);
    };
    std::string cut;
    // -1 until the first FILE line; after that, the number of lines kept in the current section,
    // its column heading included.
    int in_section = -1;
    bool monthly = false;
    for (const auto& l : split_lines(read_file(written))) {
        // Marker lines are copied whatever the count, so the cut bundle keeps its structure; a
        // FILE line also restarts the count.
        if (l.starts_with("#### ")) {
            if (l.starts_with("#### FILE: ")) {
                in_section = 0;
                monthly = l.starts_with("#### FILE: LM_");
            }
        } else if (in_section >= 0) {
            // Tested before the count goes up, so that skipped records do not use up the 150. The
            // heading, at count 0, passes unfiltered, since its first cell is no element id.
            if (in_section > 0 && monthly && !epi_record(l)) continue;
            // 151 is the heading and 150 records.
            if (++in_section > 151) continue;
        }
        cut += l + "\n";
    }
    const fs::path bundle = tmp_.path() / "downloads" / "CORVANE_202601_Dunor_part1.csv";
    fs::create_directories(bundle.parent_path());
    corvane::base::write_file_atomic(bundle, cut);
    const fs::path plain = sample("plain", "--scope Dunor --from 202602 --to 202602" + quiet);

    // The plain export, cut to its first 200 records and saved as a Windows
    // spreadsheet would (a byte-order mark, CR LF): one readable row
    // deleted, one turned into an element the catalogue lacks, one moved to
    // ISO week 14 of 2026, whose Monday is in March and Thursday in April.
    auto lines = split_lines(read_file(plain / "LM_202602_Dunor.csv"));
    // resize would pad a shorter file with empty lines, so the length is checked first; 201 is the
    // heading and 200 records.
    ASSERT_GT(lines.size(), 200u);
    lines.resize(201);
    std::vector<std::size_t> readable;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto c = cells(lines[i]);
        auto it = meta.elements.find(c[0]);
        // Cell 5 is the value and the last cell the deleted mark: these are the rows the import
        // should keep, which the count further down relies on.
        if (it != meta.elements.end() && ingest::is_readable(it->second) && ingest::number(c[5]) &&
            c.back() != "true") readable.push_back(i);
    }
    // Three different rows are altered below.
    ASSERT_GE(readable.size(), 3u);
    auto deleted = cells(lines[readable[0]]);
    deleted.back() = "true";
    lines[readable[0]] = joined(deleted);
    auto unknown = cells(lines[readable[1]]);
    unknown[0] = "unknownEl01";
    lines[readable[1]] = joined(unknown);
    auto week = cells(lines[readable[2]]);
    week[1] = "2026W14";
    lines[readable[2]] = joined(week);
    std::string windows = "\xEF\xBB\xBF";
    for (const auto& l : lines) windows += l + "\r\n";
    const fs::path downloads = tmp_.path() / "downloads";
    const fs::path export_file = downloads / "LM_202602_Dunor.csv";
    corvane::base::write_file_atomic(export_file, windows);
    std::string rates = "\xEF\xBB\xBF";
    auto rate_lines = split_lines(read_file(plain / "CORVANE_rates_202602_Dunor.csv"));
    // The rates file may be shorter than 101 lines, and resize must not add empty ones.
    rate_lines.resize(std::min<std::size_t>(rate_lines.size(), 101));
    for (const auto& l : rate_lines) rates += l + "\r\n";
    const fs::path rates_file = downloads / "rates_202602_Dunor.csv";
    corvane::base::write_file_atomic(rates_file, rates);

    const auto stats = ingest::import_paths({bundle, export_file, rates_file});
    const auto cache = ingest::load_parsed();
    expect_golden(read_file(ingest::cache_file()), "epi_values.json");
    json stats_json = stats.to_json();
    // Replaced by a fixed name so that the golden does not depend on the folder of this run.
    stats_json["file"] = "epi_values.json";
    expect_golden(stats_json.dump(1) + "\n", "epi_stats.json");

    // What the golden holds, told outright.
    EXPECT_EQ(stats.months, (std::vector<std::string>{"202601", "202602", "202604"}));
    EXPECT_EQ(stats.districts, std::vector<std::string>{"Dunor"});
    EXPECT_EQ(stats.districts_missing.size(), 20u);
    EXPECT_EQ(cache.scopes, std::vector<std::string>{"Dunor"});
    // Only the bundle states a period; the two plain files add none.
    EXPECT_EQ(cache.bundle_periods, std::vector<std::string>{"202601"});
    // Two sections from the bundle, one from the export and one from the rates file.
    EXPECT_EQ(stats.sections.size(), 4u);
    EXPECT_GT(stats.sections.at("LM_202601_Dunor.csv"), 0);
    EXPECT_GT(stats.sections.at("rates_202601_Dunor.csv"), 0);
    // The deleted row and the unknown element drop out, while the weekly row still counts: 60
    // readable rows would give 58.
    EXPECT_EQ(stats.sections.at("LM_202602_Dunor.csv"), static_cast<std::int64_t>(readable.size()) - 2);
    EXPECT_GT(stats.sections.at("rates_202602_Dunor.csv"), 0);
    std::size_t weekly = 0;
    for (const auto& r : cache.values) {
        EXPECT_NE(cache.text(cache.element_id(r)), "unknownEl01");
        if (cache.text(cache.period(r)) == "2026W14") {
            ++weekly;
            // The week's Thursday, 2 April 2026, sets the month, not its Monday, 30 March.
            EXPECT_EQ(cache.text(cache.month(r)), "202604");
        }
    }
    EXPECT_EQ(weekly, 1u);
    // The raw copies are the files' bytes.
    EXPECT_EQ(read_file(config::folders().RAW / "LM_202602_Dunor.csv"), windows);
    EXPECT_EQ(read_file(config::folders().RAW / "CORVANE_202601_Dunor_part1.csv"), read_file(bundle));
}
