#include "legacy/halvern/read/sweep.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/denominators.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/tree_files.hpp"

namespace corvane::legacy::halvern::generate {

namespace fs = std::filesystem;

namespace {

struct Download {
    fs::path path;
    std::string name;   // as saved
    std::string clean;  // without a browser's copy number
    fs::file_time_type time;
};

// Whether a listed download is no longer there: another run of the tool,
// sweeping the same folder at the same time, moved it first.
bool gone(const fs::path& file) {
    std::error_code ec;
    return !fs::exists(fs::symlink_status(file, ec));
}

// Whether a download whose move failed is being taken by another run: on
// Windows a move fails while another process's move of the same file is
// still under way, before the file has left Downloads, so the file is
// given a moment to go.
bool taken_by_another_run(const fs::path& file) {
    for (int tries = 0; tries < 20; ++tries) {
        if (gone(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return gone(file);
}

// One listing of Downloads, copies of one clean name oldest first.
std::vector<Download> listed(std::string_view prefix) {
    std::vector<Download> out;
    for (const fs::path& p : list_matching(apppaths::DOWNLOADS(), prefix, ".csv")) {
        const std::string name = file_name(p);
        std::error_code ec;
        const fs::file_time_type time = fs::last_write_time(p, ec);
        // Taken by another run sweeping the same folder since it was listed.
        if (ec && gone(p)) continue;
        if (ec) throw fs::filesystem_error("cannot read the time of", p, ec);
        out.push_back({p, name, base::without_copy_number(name), time});
    }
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

// Each kind's check: the refusals of the reader that takes the kind, made
// before the file may replace the export the tree holds.
using Check = void (*)(const fs::path&);
void check_monthly(const fs::path& file) {
    programme_files::check_export(file, {"value", "orgunit", "dataelement", "categoryoptioncombo", "period"});
}
void check_campaign(const fs::path& file) { programme_files::check_export(file, {"value", "dataelement", "orgunit"}); }
void check_tb(const fs::path& file) {
    programme_files::check_export(file, {"period", "value", "dataelement", "categoryoptioncombo"});
}
void check_weekly(const fs::path& file) {
    programme_files::check_export(file, {"value", "dataelement", "period", "orgunit"});
}

// A refused download is renamed in Downloads, under a name that says why
// and that no listing of the sweep takes, so that the next runs do not meet
// it again; the tree's file of that name stays as it was.
void set_aside(const Download& d, const fs::path& target, std::string reason, std::ostream& out) {
    // The readers' messages begin with the file's name, said once here.
    if (reason.starts_with(d.name + ": ")) reason.erase(0, d.name.size() + 2);
    const fs::path aside = base::first_free_name(apppaths::DOWNLOADS(), base::path_from("refused-" + d.name));
    std::error_code ec;
    fs::rename(d.path, aside, ec);
    std::error_code ignored;
    const bool earlier = fs::exists(target, ignored);
    out << "[ingest] refused " << base::path_text(d.path) << ": " << reason << " \u2014 "
        << (ec ? std::string("left in Downloads") : "set aside as " + base::path_text(aside)) << "; "
        << (earlier ? "the data tree keeps " + base::path_text(target)
                    : "nothing was written to " + base::path_text(target))
        << "\n";
}

}  // namespace

std::optional<fs::path> SweptFiles::set_aside(const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(target, ec)) return std::nullopt;
    const fs::path aside =
        base::first_free_name(target.parent_path(), base::path_from(file_name(target) + ".earlier"));
    fs::rename(target, aside);
    return aside;
}

void SweptFiles::put_back(const std::optional<fs::path>& aside, const fs::path& target) {
    if (aside) fs::rename(*aside, target);
}

void SweptFiles::moved(const fs::path& download, const fs::path& target, std::optional<fs::path> aside,
                       const std::string& month) {
    moves_.push_back({download, target, std::move(aside)});
    if (!month.empty()) months_.insert(month);
}

void SweptFiles::keep() {
    for (const Move& move : moves_)
        if (move.aside) {
            std::error_code ignored;
            fs::remove(*move.aside, ignored);
        }
    moves_.clear();
    months_.clear();
}

void SweptFiles::take_back(std::ostream& out) {
    // The latest move first: a download that replaced another download of
    // this run gives its place back to it before that one goes.
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
        if (!move->aside) continue;
        const fs::path back = base::first_free_name(move->download.parent_path(), move->download.filename());
        std::string said;
        try {
            base::move_file(move->target, back);
            put_back(move->aside, move->target);
            said = base::path_text(back) + " is back in Downloads; the data tree keeps its earlier " +
                   base::path_text(move->target);
        } catch (const fs::filesystem_error& e) {
            said = base::path_text(move->target) + " could not be put back (" + e.what() + ")";
        }
        out << "[ingest] the run ended with an error: " << said << "\n";
    }
    // Documents made from the files taken back.
    try {
        delete_stale_documents(months_);
    } catch (const fs::filesystem_error&) {
    }
    moves_.clear();
    months_.clear();
}

int ingest_downloads(std::ostream& out, SweptFiles* swept) {
    static const base::Regex monthly_rule(R"(^LMW?K?_([0-9]{6})_)");
    static const base::Regex campaign_rule(R"(^CAMP_([0-9]{4})_)");
    const fs::path root = apppaths::ROOT();
    const fs::path meta = apppaths::META();
    int moved = 0;
    std::set<std::string> touched;
    // True when the file went into the folder; a refused file, or one that
    // another run took first, leaves the tree as it was.
    const auto move_into = [&](const Download& d, const fs::path& folder, bool create, Check check,
                               const std::string& month = {}) {
        const fs::path target = folder / base::path_from(d.clean);
        try {
            if (check) check(d.path);
        } catch (const base::ValueError& e) {
            if (gone(d.path)) return false;
            set_aside(d, target, e.what(), out);
            return false;
        } catch (...) {
            // Windows refuses to open a file another run is moving.
            if (taken_by_another_run(d.path)) return false;
            throw;
        }
        if (create) fs::create_directories(folder);
        const std::optional<fs::path> aside = swept ? swept->set_aside(target) : std::nullopt;
        try {
            base::move_file(d.path, target);
        } catch (const fs::filesystem_error&) {
            SweptFiles::put_back(aside, target);
            if (taken_by_another_run(d.path)) return false;
            throw;
        }
        if (swept) swept->moved(d.path, target, aside, month);
        ++moved;
        return true;
    };
    try {
        std::vector<Download> monthly = listed("LM_");
        for (Download& d : listed("LMWK_")) monthly.push_back(std::move(d));
        for (const Download& d : monthly) {
            const auto m = monthly_rule.match(d.name);
            if (!m) continue;
            if (move_into(d, root / base::path_from(m->str(1)), true, check_monthly, m->str(1)))
                touched.insert(m->str(1));
        }
        for (const Download& d : listed("CAMP_")) {
            const auto m = campaign_rule.match(d.name);
            if (!m) continue;
            move_into(d, root / base::path_from(m->str(1)), true, check_campaign);
        }
        for (const Download& d : listed("PNLT_")) move_into(d, root / "_pnlt", true, check_tb);
        for (const Download& d : listed("MAPEWK_")) move_into(d, root / "_weekly", true, check_weekly);
        for (const Download& d : listed("reporting_rates_")) move_into(d, meta, false, rates::check_file);
        // The denominators step reads a population export and says why it
        // cannot build its year; the year's earlier denominators stay.
        for (const Download& d : listed("POPULATION_")) move_into(d, meta, false, nullptr);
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
    std::error_code ec;
    if (!fs::exists(meta / "orgunit_tree_LM.json", ec) || !fs::exists(meta / "all_dataelements.json", ec)) return;
    std::vector<std::string> years;
    for (const fs::path& file : list_matching(meta, "POPULATION_", ".csv")) {
        const std::string name = file_name(file);  // the match views it
        const auto m = year_rule.match(name);
        if (!m) continue;
        if (std::find(years.begin(), years.end(), m->str(1)) == years.end()) years.push_back(m->str(1));
    }
    for (const std::string& year : years) {
        if (!denominators::needs_build(year)) continue;
        try {
            denominators::main(year, out);
            out << "[denominators] built denominators_" << year << ".json\n";
        } catch (const std::exception& e) {
            out << "[denominators] could not build " << year << ": " << e.what() << "\n";
        }
    }
}

}  // namespace corvane::legacy::halvern::generate
