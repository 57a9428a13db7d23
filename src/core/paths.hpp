#pragma once
// The roots of every path the desktop program reads or writes.
//
// - The resource root RES(): read-only files shipped beside the programs
//   (metadata catalogue, images, the store's schema script, the programme
//   definitions). Nothing ever writes into it.
// - The data home home(): the one writable root of everything the desktop
//   program produces (store, raw copies, fetch pages, reports, inbox, kept
//   reference probe, window settings).
// - The district tool home halvern_home() and the EPI tool home epi_home().
// - The older tools' trees LEGACY_DISTRICT() and LEGACY_EPI(), read by the
//   re-import and the migration.
//
// Data home layout (under home()):
//   corvane.db                      store_file()
//   raw/<YYYYmmdd-HHMMSS>/          raw_dir()      one folder per import run
//   reports/                        reports_dir()
//   reports/figures/                figures_dir()  (<stem>/<n>/: one build's charts)
//   fetch_scripts/                  fetch_dir()
//   inbox/                          inbox_dir()    (+ imported/<stamp>[-<n>]/older, _epi/)
//   reference/dhis2_reference.json
//   app_settings.json
//
// Every folder function reads the environment afresh on each call and never
// caches: a change of CORVANE_HOME during the run is followed at once. Only
// ensure_dirs() touches the file system; the others neither create anything
// nor check that a path exists. Safe to call from any thread.
#include <filesystem>

namespace corvane::core::paths {

// True when the program runs packaged. Our programs are native executables
// that always run from their program folder (installed, or the build's bin/
// folder, which mirrors the installed tree), so this is always true: the
// installed layout applies and the district tool is started as a program
// from the district/ folder beside the resource root.
inline constexpr bool FROZEN = true;

// The resource root: the `corvane` folder beside the running program
// (<program folder>/corvane). Computed once, when the program starts, and
// fixed for the run; it does not depend on FROZEN.
const std::filesystem::path& RES();

// The older district tool's tree, the folder LM-Halvern-Reports in the
// user's home folder. Fixed at start-up; does not follow
// CORVANE_DISTRICT_HOME.
const std::filesystem::path& LEGACY_DISTRICT();

// The older EPI tool's tree, the folder LM-EPI-Reports in the user's home
// folder. Fixed at start-up; does not follow CORVANE_EPI_HOME.
const std::filesystem::path& LEGACY_EPI();

// The data home: CORVANE_HOME when set and non-empty, used exactly as
// written (no ~ expansion, a relative value stays relative); otherwise the
// folder CORVANE in the user's home folder.
std::filesystem::path home();

// home()/corvane.db, the local store.
std::filesystem::path store_file();
// home()/raw, the raw copies of imported files.
std::filesystem::path raw_dir();
// home()/reports, every finished document.
std::filesystem::path reports_dir();
// home()/reports/figures, the chart images of the reports.
std::filesystem::path figures_dir();
// home()/fetch_scripts, the bookmark scripts and their pages.
std::filesystem::path fetch_dir();
// home()/inbox, fetch files saved straight into the data home.
std::filesystem::path inbox_dir();

// The district tool home: CORVANE_DISTRICT_HOME when set and non-empty, as
// written; otherwise LM-Halvern-Reports in the user's home folder.
std::filesystem::path halvern_home();

// The EPI tool home: CORVANE_EPI_HOME when set and non-empty, as written;
// otherwise LM-EPI-Reports in the user's home folder.
std::filesystem::path epi_home();

// RES() joined with any number of relative parts, in order; with no parts,
// RES() itself. res("assets", "app_icon.ico") names the window icon whether
// or not the file exists.
template <class... Parts>
std::filesystem::path res(const Parts&... parts) {
    std::filesystem::path out = RES();
    ((out /= std::filesystem::path(parts)), ...);
    return out;
}

// Creates, in this order, the data home, raw/, reports/, reports/figures/,
// fetch_scripts/ and inbox/ (each from a fresh home(), with missing parents;
// an existing folder is accepted). When one cannot be created the system's
// error (std::filesystem::filesystem_error) reaches the caller: the folders
// made before it remain and the later ones are not attempted.
void ensure_dirs();

}  // namespace corvane::core::paths
