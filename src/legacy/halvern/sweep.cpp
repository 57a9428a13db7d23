/*
 * Moves CSV exports from Downloads into the data tree and deletes the JSON documents their arrival
 * makes stale. ingest_downloads lists the files by prefix, moves them under their cleaned names
 * into a month, year or fixed folder, and remembers the months that received one. Those months
 * drive the deletion, which runs both when the moves finish and when one of them throws. After a
 * complete run, build_missing_denominators goes through the years named by the POPULATION_ files
 * in META and builds those that denominators::needs_build asks for.
 */
#include "legacy/halvern/sweep.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/apppaths.hpp"
#include "legacy/halvern/denominators.hpp"
#include "legacy/halvern/readiness.hpp"
#include "legacy/halvern/tree_files.hpp"

namespace corvane::legacy::halvern::generate {

namespace fs = std::filesystem;

namespace {

struct Download {
    fs::path path;
    std::string name;   // as saved
    std::string clean;  // without a browser's copy number
    fs::file_time_type time;
};

// One listing of Downloads, copies of one clean name oldest first.
std::vector<Download> listed(std::string_view prefix) {
    std::vector<Download> out;
    for (const fs::path& p : list_matching(apppaths::DOWNLOADS(), prefix, ".csv")) {
        const std::string name = file_name(p);
        out.push_back({p, name, base::without_copy_number(name), fs::last_write_time(p)});
    }
    // Copies of one clean name share a destination in move_into, so the newest has to come last.
    // Sorting by clean name first puts a file saved at 9:00 and its copy saved at 10:00 side by
    // side, in that order.
    std::stable_sort(out.begin(), out.end(), [](const Download& a, const Download& b) {
        if (a.clean != b.clean) return a.clean < b.clean;
        return a.time < b.time;
    });
    return out;
}

// Deletes the *.json documents of the month's period, year, quarter and
// semester; a document the system refuses to delete (open elsewhere) is
// passed over.
void delete_stale_documents(const std::set<std::string>& months) {
    for (const std::string& month : months) {
        const std::string year = month.substr(0, 4);
        // Month 202405 gives n = 5 and quarter (5 - 1) / 3 + 1 = 2, so the documents under 202405,
        // 2024, 2024Q2 and 2024S1 go. The text must hold six digits, which monthly_rule ensures
        // for the months collected below.
        const int n = std::stoi(month.substr(4, 2));
        // The floor of (n - 1) / 3, so that month 00 gives quarter 0.
        const int quarter = (n - 1 >= 0 ? (n - 1) / 3 : -1) + 1;
        for (const std::string& label :
             {month, year, year + "Q" + std::to_string(quarter), year + "S" + (n <= 6 ? "1" : "2")}) {
            for (const fs::path& doc : list_matching(out_dir(label), "", ".json")) {
                std::error_code ignored;
                fs::remove(doc, ignored);
            }
        }
    }
}

}  // namespace

int ingest_downloads(std::ostream& out) {
    static const base::Regex monthly_rule(R"(^LMW?K?_([0-9]{6})_)");
    static const base::Regex campaign_rule(R"(^CAMP_([0-9]{4})_)");
    const fs::path root = apppaths::ROOT();
    const fs::path meta = apppaths::META();
    int moved = 0;
    std::set<std::string> touched;
    // The count rises after the move, so a move that throws is not counted.
    const auto move_into = [&](const Download& d, const fs::path& folder, bool create) {
        if (create) fs::create_directories(folder);
        base::move_file(d.path, folder / base::path_from(d.clean));
        ++moved;
    };
    try {
        std::vector<Download> monthly = listed("LM_");
        for (Download& d : listed("LMWK_")) monthly.push_back(std::move(d));
        for (const Download& d : monthly) {
            // LM_202405_a.csv and LMWK_202405_b.csv both give the folder 202405. A name without
            // the six digits is left in Downloads.
            const auto m = monthly_rule.match(d.name);
            if (!m) continue;
            move_into(d, root / base::path_from(m->str(1)), true);
            // Recorded once the move has succeeded, so the set holds just the months whose folder
            // received a file.
            touched.insert(m->str(1));
        }
        for (const Download& d : listed("CAMP_")) {
            const auto m = campaign_rule.match(d.name);
            if (!m) continue;
            move_into(d, root / base::path_from(m->str(1)), true);
        }
        for (const Download& d : listed("PNLT_")) move_into(d, root / "_pnlt", true);
        for (const Download& d : listed("MAPEWK_")) move_into(d, root / "_weekly", true);
        for (const Download& d : listed("reporting_rates_")) move_into(d, meta, false);
        for (const Download& d : listed("POPULATION_")) move_into(d, meta, false);
    } catch (...) {
        // The months moved so far must not keep documents built without
        // their new exports.
        delete_stale_documents(touched);
        throw;
    }
    if (moved > 0) out << "[ingest] moved " << moved << " freshly-fetched file(s) into the data tree\n";
    delete_stale_documents(touched);
    build_missing_denominators(out);
    return moved;
}

int ingest_downloads() {
    const int moved = ingest_downloads(std::cout);
    std::cout.flush();
    return moved;
}

void build_missing_denominators(std::ostream& out) {
    static const base::Regex year_rule(R"(^POPULATION_([0-9]{4})_)");
    const fs::path meta = apppaths::META();
    // With an error_code, exists does not throw: a path that cannot be examined counts as absent,
    // and nothing is built unless both files are there.
    std::error_code ec;
    if (!fs::exists(meta / "orgunit_tree_LM.json", ec) || !fs::exists(meta / "all_dataelements.json", ec)) return;
    std::vector<std::string> years;
    for (const fs::path& file : list_matching(meta, "POPULATION_", ".csv")) {
        const std::string name = file_name(file);  // the match views it
        const auto m = year_rule.match(name);
        if (!m) continue;
        // A year with several population files is kept once.
        if (std::find(years.begin(), years.end(), m->str(1)) == years.end()) years.push_back(m->str(1));
    }
    for (const std::string& year : years) {
        if (!denominators::needs_build(year)) continue;
        // A failure is written to out for its own year, and the years after it still get their
        // turn.
        try {
            denominators::main(year, out);
            out << "[denominators] built denominators_" << year << ".json\n";
        } catch (const std::exception& e) {
            out << "[denominators] could not build " << year << ": " << e.what() << "\n";
        }
    }
}

}  // namespace corvane::legacy::halvern::generate
