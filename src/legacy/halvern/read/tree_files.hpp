#pragma once
// What every step of the district tool shares about the files of its data
// tree: how a folder is listed by a wildcard, how a district's document is
// named, the time stamp of a written document, and the stop that ends a
// run with a message.
//
// Listings are in code-point order of the names, so that a run is the same
// on every platform; names are matched as the platform compares them
// (letter case ignored on Windows).
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::legacy::halvern {

// Ends the run: the entry prints the message alone on the error stream and
// exits with status 1.
class Stop : public std::runtime_error {
public:
    explicit Stop(const std::string& message) : std::runtime_error(message) {}
};

// The regular files directly inside `folder` whose names match the
// wildcard `prefix` + "*" + `suffix`, as the platform compares names; names
// beginning with "." only when `prefix` does. In code-point order of the
// names; a folder that does not exist lists nothing.
std::vector<std::filesystem::path> list_matching(const std::filesystem::path& folder, std::string_view prefix,
                                                 std::string_view suffix);

// The file name of a path as UTF-8.
std::string file_name(const std::filesystem::path& path);

// The file name of a district's indicator document: the org-unit name with
// every space as "_", through the shared sanitiser (so "/" or ".." can never
// reach another folder), and ".json". "District Dunor" gives
// "District_Dunor.json"; accents, apostrophes and hyphens stay.
std::string district_document_name(std::string_view orgunit_name);
// The same name without ".json": what every file of the district is named
// by (its report, its figures folder, its Word document). A long name is
// bounded by the sanitiser, the same way on writing and on reading.
std::string district_stem(std::string_view orgunit_name);

// A period's documents are written as one set. open_document_set() puts a
// marker into the period's out folder (created if needed) before the first
// document is written, close_document_set() removes it after the last; a
// folder that still holds the marker was cut short (the run killed, the
// disk full) and its documents count as absent, so that the next run
// writes the set again. Folders written before the marker existed hold
// none and keep counting as written.
//
// close_document_set() also stamps the folder with the rule its documents
// were counted under (DOCUMENT_RULE); documents of another rule or of none
// (written before the stamp) are made again from the exports where they
// are there, so that a period never adds figures of two rules. A set merged
// from a document of another rule (used as it was, its exports gone) is
// `of_this_rule` false: it gets no stamp, and loses the one it had, so that
// every run that reads it finds it of another rule and says so.
// open_document_set() also clears the folder of the temporaries a killed
// run's writes left there (clear_abandoned_temporaries).
void open_document_set(const std::filesystem::path& out_folder);
void close_document_set(const std::filesystem::path& out_folder, bool of_this_rule = true);
bool document_set_cut_short(const std::filesystem::path& out_folder);
bool document_set_of_this_rule(const std::filesystem::path& out_folder);

// The rule the indicator documents are counted under, as the stamp holds
// it: changed whenever what the parse or the merge counts changes.
// The earlier rules: 3 did not list the cells exported blank
// (parse::BLANK_CELLS), so a month of it names none.
inline constexpr std::string_view DOCUMENT_RULE = "4: one value per key, a value no number named, a cell left blank listed";

// Removes the temporaries ".<name>.<n>.tmp" that writes killed part way (a
// run stopped with kill -9, a machine switched off) left in a folder this
// run writes into; a write still running holds its own, which stays. Never
// throws: a folder that cannot be listed is left as it is.
void clear_abandoned_temporaries(const std::filesystem::path& folder);

// The local date and time, YYYY-MM-DDTHH:MM:SS, of the clock in force.
std::string local_stamp();
// Replaces the clock (tests); an empty function goes back to the system's.
void set_clock(std::function<std::tm()> clock);

}  // namespace corvane::legacy::halvern
