#pragma once
// The one command of the district tool: saved DHIS2 exports in, finished
// reports out.
//
//   generate::main({"Dunor", "2026Q1", "fr"});
//   // sweeps Downloads, parses 202601..202603 where needed, merges 2026Q1,
//   // then writes DATA()/reports/District_Dunor_2026Q1_fr.md and .docx
//
// When a district's months are missing it writes the browser-console fetch
// script instead, prints how to run it in a logged-in DHIS2 tab and returns
// normally (status 0): halvern never logs in to DHIS2 itself. Nothing is
// caught here: a refused period or an unknown district is a Stop, any other
// failure reaches the entry, and what was written before it stays for the
// next run, but for the run's sweep: after any failure other than a Stop,
// the exports it moved over the tree's go back to Downloads and the tree's
// earlier ones are put back (SweptFiles). Every step reads the disk afresh.
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::generate {

// What a run is asked for: the scope as typed, the period label, "en" or
// "fr".
struct Command {
    std::string scope, period, lang;
};

// The command words after the data home: SCOPE PERIOD LANG, as typed. A
// last word "en" or "fr" (any case) is the language; else a third word is
// the language, and one that is neither is refused; one word is the scope
// with the period 202601; no word asks the three questions on `out`,
// reading each answer as one line of `in`. Stop "unrecognised period '…'"
// for a period that is no YYYYMM, YYYY, YYYYQn or YYYYSn (or names no
// quarter or semester), Stop "unknown language '…' (use en or fr)" for a
// language word that is neither. Reads and writes no file: the entry
// checks the words before the setup and the sweep write anything.
Command read_command(const std::vector<std::string>& argv, std::istream& in, std::ostream& out);

// A district the org-unit tree does not hold is refused before the setup
// and the sweep write anything, with the Stop the fetch script writer
// gives ("unknown district '…'; known: …"). The tree is the data home's
// reference file, else `bundled_tree` (the one the setup would copy there).
// ALL and REGION pass, so does a district the period's documents already
// hold, and so does every scope when no tree file can be read: the run then
// says what is missing.
void check_scope(const Command& command, const std::filesystem::path& bundled_tree);

// The run of checked words: the sweep, the period's documents, the
// reports.
void main(const Command& command, std::ostream& out = std::cout);
// While a run moves exports into the data tree and makes the period's
// documents it holds the tree (the lock file TREE_LOCK_FILE in it): a
// second run on the same tree waits, saying so on a "[ingest]" line, and
// after `set_tree_wait` (20 minutes) stops with a Stop that says another
// run is updating the tree and to run it again; it changed nothing then.
inline constexpr const char* TREE_LOCK_FILE = ".halvern.lock";
void set_tree_wait(std::chrono::milliseconds wait);

// read_command, then the run.
void main(const std::vector<std::string>& argv, std::istream& in, std::ostream& out);
void main(const std::vector<std::string>& argv);

// Makes the period's indicator documents exist: reused when its output
// folder holds one counted under this rule (DOCUMENT_RULE), else parsed (a
// month with exports) or merged from the months that have data; documents
// of an earlier rule are reused only when no export is left to count them
// again, with a "[warn]" line. False when nothing could be made (a fetch
// is needed). Prints the "[parse]", "[warn]" and "[aggregate]" lines.
bool ensure_period(std::string_view period, std::ostream& out = std::cout);

// Writes the fetch script of the district (as typed) for the period's
// missing months, the population export included when the year has no
// denominators file, prints the "DATA NEEDED" box and returns the script's
// path as text. Stop, before any box, for a district the script writer
// does not know.
std::string emit_fetch_script(std::string_view district, std::string_view period, std::ostream& out = std::cout);

// The district report (base name such as District_Dunor), then its prose
// rewrite and its Word document.
void run_district(std::string_view district, std::string_view period, const std::optional<std::string>& prev,
                  std::string_view lang = "en", std::ostream& out = std::cout);
// The regional report (REGION_<period>), then its prose rewrite and its
// Word document. Stop when the period has no regional document.
void run_region(std::string_view period, const std::optional<std::string>& prev, std::string_view lang = "en",
                std::ostream& out = std::cout);
// The prose rewrite of the Markdown a build wrote (the file written again
// when it changes), then its Word document beside it, made from that text
// while the build's figures are still held: a build of the same report
// running at the same time never puts its text or pictures into this one.
void render_docx(const report::Written& written, std::ostream& out = std::cout);

// One report of a region-wide run. `ready` reads the documents the report
// starts from and tells whether they can be read (false, not an exception,
// when they cannot); `build` writes the report, printing on the stream it
// is given. `name` is what a failure line calls the report.
struct ReportJob {
    std::function<bool()> ready;
    std::function<void(std::ostream&)> build;
    std::string name;
};

// What `ALL` builds: every district's report, then the regional one, each
// with its prose rewrite and Word document (run_district, run_region).
std::vector<ReportJob> region_jobs(std::string_view period, const std::optional<std::string>& prev,
                                   std::string_view lang);

// Builds the jobs on up to report_workers() threads (joined before this
// returns) and prints what each printed, in job order, as one thread
// building them in turn would; the files are the same as such a run
// writes. The jobs before the first that is not `ready` are built side by
// side; that one is then built alone, on this thread (it fails as it would
// in turn: none after it is built then; else the rest go on the same way).
// A job that fails otherwise stops the taking of further jobs; what every
// built job printed is printed, in job order, the failed one's place
// holding "failed: <name>: <message>", then the first failure is thrown
// (jobs after it that were already under way finish, and their reports
// are on the disk: the user is told of each one). The
// report language `lang` of every job is set here before any worker
// starts; the other settings they share (the data home) are the caller's
// to make before: the workers only read them.
void run_jobs(const std::vector<ReportJob>& jobs, std::string_view lang, std::ostream& out = std::cout);

// The threads run_jobs uses: 0 (the start) for one per core the machine
// reports, at most 4; 1 builds every report on the calling thread. Set on
// the main thread, never while reports are being built.
void set_report_workers(unsigned count);
unsigned report_workers();

// A command as the user would type it into this system's console: the
// words joined by blanks, each quoted only when it needs to be (double
// quotes as the Windows command line takes them; single quotes for a POSIX
// shell).
std::string console_command(const std::vector<std::string>& words);

}  // namespace corvane::legacy::halvern::generate
