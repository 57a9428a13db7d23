#pragma once
// The roots of every path of the district tool.
//
// - RES(): the program's own folder, read-only: bootstrap/_metadata (the
//   reference bundle for a new data tree), district_profiles.json, assets/.
// - DATA(): the data home, the first word of the command line. It receives
//   the reports, figures and fetch scripts and holds ai_config.json.
// - ROOT(): the data tree (exports, indicator documents, _metadata). It is
//   the data home: AI-Corvane hands halvern the tree its intake fills as
//   the data home, so the two programs see one tree. By default both are
//   LM-Halvern-Reports in the user's home folder.
//
// Nothing here checks, creates or makes absolute a path: a relative data
// home stays relative, an empty one is the working folder. The entry sets
// the data home once, on the main thread, before any step runs.
#include <filesystem>

namespace corvane::legacy::halvern::apppaths {

// The program always runs packaged: the built program in its program
// folder (bin/district in the build, district/ installed).
inline constexpr bool FROZEN = true;

// The program's folder, absolute with links resolved; fixed for the run.
const std::filesystem::path& RES();

// The data home: what set_DATA() gave, else LM-Halvern-Reports in the
// current user's home folder (read afresh until it is set).
std::filesystem::path DATA();
// Sets the data home for the rest of the run.
void set_DATA(const std::filesystem::path& data_home);
// Back to the default (tests).
void reset_DATA();

// The data tree and its _metadata folder: DATA() and DATA()/_metadata,
// read at each call.
std::filesystem::path ROOT();
std::filesystem::path META();
// The user's Downloads folder, where the browser saves the fetched
// exports: the home folder joined with Downloads, whatever DATA() is.
std::filesystem::path DOWNLOADS();

// RES() joined with the parts, in order (RES() itself with none).
template <class... Parts>
std::filesystem::path res(const Parts&... parts) {
    std::filesystem::path out = RES();
    ((out /= std::filesystem::path(parts)), ...);
    return out;
}

// DATA(), read at the call, joined with the parts (DATA() itself with none).
template <class... Parts>
std::filesystem::path data(const Parts&... parts) {
    std::filesystem::path out = DATA();
    ((out /= std::filesystem::path(parts)), ...);
    return out;
}

}  // namespace corvane::legacy::halvern::apppaths
