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
#include <iosfwd>

namespace corvane::legacy::halvern::generate {

// Moves what the Downloads folder holds, deletes the stale documents, runs
// the denominators step and returns the number of files moved. Prints
// "[ingest] moved N freshly-fetched file(s) into the data tree" when N > 0.
// A failure to list, to make a folder or to move a file ends the sweep with
// that error (std::filesystem::filesystem_error): what moved before it
// stays, and the stale documents of the months it touched are deleted first.
int ingest_downloads(std::ostream& out);
int ingest_downloads();

// Builds the denominators file of every year whose population exports in
// META() have none, or a newer export than it, once META() holds the
// org-unit tree and the element catalogue; prints
// "[denominators] built denominators_<year>.json", or
// "[denominators] could not build <year>: <reason>" and goes on.
void build_missing_denominators(std::ostream& out);

}  // namespace corvane::legacy::halvern::generate
