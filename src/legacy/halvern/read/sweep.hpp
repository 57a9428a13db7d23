#pragma once
// The sweep of the user's Downloads folder into the data tree, at the start
// of every run, and the denominators step that ends it.
//
// What moves where, row by row (names as the platform compares them; the
// name rules count letter case):
//   LM_*.csv, LMWK_*.csv  named ^LMW?K?_([0-9]{6})_  -> ROOT()/<six digits>
//   CAMP_*.csv            named ^CAMP_([0-9]{4})_    -> ROOT()/<four digits>
//   PNLT_*.csv                                    -> ROOT()/_pnlt
//   MAPEWK_*.csv                                  -> ROOT()/_weekly
//   reporting_rates_*.csv, POPULATION_*.csv       -> META() (not created)
// A file failing its name rule stays in Downloads (digits are ASCII ones:
// the month number is read from them). A browser's copy of a
// repeated download, "NAME (N).csv", moves under its clean name; copies of
// one name move oldest first, so the newest replaces the others as a
// same-name download does and a month is never counted twice. The *.json
// documents of every month a monthly export touched, and of its year,
// quarter and semester, are deleted so the pipeline builds them again.
//
// Each export but the population ones (which the denominators step refuses
// with its own line) is first read as the step that takes it reads it; a file that
// step would refuse (not UTF-8, a missing column, a malformed row) never
// replaces the tree's export of that name: it is renamed in Downloads to
// "refused-<name>" and the line
// "[ingest] refused <file>: <reason> — set aside as <new name>; the data
// tree keeps <tree file>" ("nothing was written to <tree file>" when the
// tree has none) says so. A file that is gone between the listing and its
// move was taken by another run sweeping the same folder: it is passed over.
//
// When the run ends with an error, whatever failed (a stop that refuses its
// words aside), the files of the tree that its sweep replaced are put back
// and the downloads that replaced them wait in Downloads again
// (SweptFiles): an earlier export is never lost to the file that replaced
// it before that file was read through a whole run.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::legacy::halvern::generate {

// What one run's sweep moved into the tree, so that the run can undo it:
// each file the sweep moved, and the tree's file of that name that it
// replaced, kept beside it as "<name>.earlier" (or the first free name like
// it; no reader lists such a name) until the run ends.
class SweptFiles {
public:
    SweptFiles() = default;
    SweptFiles(const SweptFiles&) = delete;
    SweptFiles& operator=(const SweptFiles&) = delete;

    // The run ended normally: the earlier files are let go.
    void keep();
    // The run ended with an error: each file moved that replaced one of the
    // tree's goes back to Downloads under the name it was downloaded as (the
    // first free name like it when another stands there) and the tree's
    // earlier file is put back, the latest move first; a file that replaced
    // none stays, no export being lost to it. The documents of the months
    // moved are deleted, so that the next run counts them from the exports
    // the tree holds. One line each file taken back: "[ingest] the run ended
    // with an error: <download> is back in Downloads; the data tree keeps
    // its earlier <file>". Nothing is thrown: a file that cannot be put back
    // is said so on its line.
    void take_back(std::ostream& out);

    // Used by the sweep: the tree's file at `target`, when there is one, set
    // aside before a download replaces it (its place, or none); the move
    // done; or failed, the file set aside put back at once.
    std::optional<std::filesystem::path> set_aside(const std::filesystem::path& target);
    void moved(const std::filesystem::path& download, const std::filesystem::path& target,
               std::optional<std::filesystem::path> aside, const std::string& month);
    static void put_back(const std::optional<std::filesystem::path>& aside, const std::filesystem::path& target);

private:
    struct Move {
        std::filesystem::path download, target;
        std::optional<std::filesystem::path> aside;  // the file it replaced
    };
    std::vector<Move> moves_;  // in the order moved
    std::set<std::string> months_;
};

// Moves what the Downloads folder holds, deletes the stale documents, runs
// the denominators step and returns the number of files moved. Prints
// "[ingest] moved N freshly-fetched file(s) into the data tree" when N > 0.
// With `swept`, what it moves is recorded there, each replaced file kept
// until the run keeps or takes back the sweep. A failure to list, to make a
// folder or to move a file ends the sweep with that error
// (std::filesystem::filesystem_error): what moved before it stays, and the
// stale documents of the months it touched are deleted first.
int ingest_downloads(std::ostream& out, SweptFiles* swept = nullptr);
int ingest_downloads();

// Builds the denominators file of every year whose population exports in
// META() have none, or a newer export than it, once META() holds the
// org-unit tree and the element catalogue; prints
// "[denominators] built denominators_<year>.json", or
// "[denominators] could not build <year>: <reason>" and goes on.
void build_missing_denominators(std::ostream& out);

}  // namespace corvane::legacy::halvern::generate
