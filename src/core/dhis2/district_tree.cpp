/*
 * Sorts exported files into a directory tree by the shape of their names and derives one
 * reporting-rates CSV from the district rows of the rates exports. While place() copies, it
 * gathers the months it has touched; afterwards it calls district_rates() for the rates file and
 * then clears the JSON outputs of the periods those months belong to. The clearing depends on the
 * gathered months, so the copy loop has to run first.
 */
#include "core/dhis2/district_tree.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/reference.hpp"

namespace corvane::core::dhis2::district_tree {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view RATES_HEADER = "dx,period,orgunit,district,value";


std::string file_name(const fs::path& path) { return base::path_text(path.filename()); }

}  // namespace

std::string district_rates(const std::vector<fs::path>& rates_files) {
    // Maps a district uid to its name. The transparent comparator lets the string views from the
    // reader be looked up without building a string for each row.
    std::map<std::string, std::string, std::less<>> district_of;
    for (const auto& d : reference::DISTRICTS) district_of.emplace(std::string(d.uid), std::string(d.name));
    std::string out(RATES_HEADER);
    out += '\n';
    base::CsvWriter writer(out, base::Quoting::minimal, "\n");
    for (const fs::path& file : rates_files) {
        const std::string text = base::read_file(file);
        if (!base::is_valid_utf8(text))
            throw base::ValueError("the rates export " + base::path_text(file) + " is not UTF-8 text");
        base::CsvReader reader(text, "the rates export " + base::path_text(file));
        std::map<std::string, std::size_t, std::less<>> column;
        bool header = true;
        while (reader.next()) {
            // Empty records are skipped before the header test, so a blank record ahead of the
            // column names is not taken for the header.
            if (reader.size() == 0) continue;
            if (header) {
                // The names are copied because they are needed long after the reader has left this
                // row. When two columns share a name, emplace keeps the first.
                for (std::size_t i = 0; i < reader.size(); ++i) column.emplace(std::string(reader[i]), i);
                header = false;
                continue;
            }
            // Tells two cases apart: nullopt when the header has no such column, an empty view
            // when the row is too short. With five header columns and a row of three cells, the
            // fifth cell reads as empty.
            auto cell = [&](std::string_view name) -> std::optional<std::string_view> {
                auto it = column.find(name);
                if (it == column.end()) return std::nullopt;
                return it->second < reader.size() ? reader[it->second] : std::string_view{};
            };
            const auto unit = cell("orgunit");
            auto found = district_of.find(unit.value_or(std::string_view{}));
            if (found == district_of.end() || found->second.empty()) continue;
            std::array<std::string_view, 3> fields;
            constexpr std::array<std::string_view, 3> needed{"dx", "period", "value"};
            for (std::size_t i = 0; i < needed.size(); ++i) {
                auto value = cell(needed[i]);
                // Checked only once a district row turns up, so an export without district rows
                // passes even if it lacks these columns.
                if (!value)
                    throw base::ValueError("the rates export " + base::path_text(file) + " has no column '" +
                                           std::string(needed[i]) + "'");
                fields[i] = *value;
            }
            // The fields are views of the reader's current row, so they are written out before
            // next() is called again.
            writer.row({fields[0], fields[1], *unit, std::string_view(found->second), fields[2]});
        }
    }
    return out;
}

std::vector<std::string> place(const std::vector<fs::path>& files, const std::vector<fs::path>& rates_files,
                               const std::string& label, const fs::path& home) {
    // Both letters are optional, so LM_, LMW_, LMK_ and LMWK_ all match; LM_202608_x.csv yields
    // 202608.
    static const base::Regex monthly(R"(^LMW?K?_(\d{6})_)");
    static const base::Regex campaign(R"(^CAMP_(\d{4})_)");
    std::vector<std::string> placed;
    std::set<std::string> touched;
    for (const fs::path& file : files) {
        const std::string name = file_name(file);
        fs::path target;
        if (auto m = monthly.match(name)) {
            target = home / m->str(1);
            touched.insert(m->str(1));
        } else if (auto c = campaign.match(name)) {
            // The year is not added to touched, so a campaign file by itself clears no outputs.
            target = home / c->str(1);
        } else if (name.starts_with("PNLT_")) {
            target = home / "_pnlt";
        } else if (name.starts_with("MAPEWK_")) {
            target = home / "_weekly";
        } else if (name.starts_with("POPULATION_")) {
            target = home / "_metadata";
        } else {
            continue;
        }
        fs::create_directories(target);
        base::copy_file_keep_time(file, target / file.filename());
        placed.push_back(name);
    }
    if (!placed.empty() && !rates_files.empty()) {
        std::string text = district_rates(rates_files);
        // The header line accounts for one line end, so a count above one means at least one
        // district row. A text with the header alone is not written.
        if (std::count(text.begin(), text.end(), '\n') > 1) {
            // The district tool reads its rates file in text mode.
            text = base::text_file_line_ends(text);
            const fs::path metadata = home / "_metadata";
            fs::create_directories(metadata);
            const std::string rates_name = "reporting_rates_" + label + ".csv";
            base::write_file_atomic(metadata / base::path_from(rates_name), text);
            placed.push_back(rates_name);
        }
    }
    for (const std::string& month : touched) {
        const std::string year = month.substr(0, 4);
        const int n = std::stoi(month.substr(4, 2));
        // The month, year, quarter and half-year that contain the month. For 202608, n is 8, (8 -
        // 1) / 3 + 1 gives 3, and the codes are 202608, 2026, 2026Q3 and 2026S2.
        const std::array<std::string, 4> codes{month, year, year + "Q" + std::to_string((n - 1) / 3 + 1),
                                               year + "S" + (n <= 6 ? "1" : "2")};
        for (const std::string& code : codes) {
            const fs::path out = home / code / "out";
            std::error_code ec;
            // Many periods have no out directory; the error_code overload lets them be skipped
            // without an exception.
            if (!fs::is_directory(out, ec)) continue;
            for (const auto& entry : fs::directory_iterator(out, ec)) {
                // "*.json", as the platform matches names.
                if (base::file_name_key(file_name(entry.path())).ends_with(base::file_name_key(".json"))) {
                    std::error_code ignored;
                    fs::remove(entry.path(), ignored);
                }
            }
        }
    }
    return placed;
}

}  // namespace corvane::core::dhis2::district_tree
