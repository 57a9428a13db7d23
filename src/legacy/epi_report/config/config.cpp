/*
 * Keeps one process-wide set of folder paths behind a mutex: readers take a copy, setters replace
 * fields under the lock. Folders are created and the seed copied only after the lock is released,
 * so slow disk calls hold up no reader. The redirect functions change the paths first, then create
 * folders from them.
 */
#include "legacy/epi_report/config/config.hpp"

#include <mutex>
#include <system_error>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/apppaths.hpp"

namespace corvane::legacy::epi_report::epi_config {

namespace fs = std::filesystem;

namespace {

struct State {
    std::mutex lock;
    Folders values;
};

State& state() {
    // Built once, at the first call, so later changes to apppaths' roots have no effect here.
    static State instance{{}, folders_for(apppaths::RES(), apppaths::DATA())};
    return instance;
}

// Copies the seed of the non-vaccinating list into place when no list file
// stands there. The list's folder is not made here: a list pointed into a
// folder that does not exist simply gets no copy.
void copy_seed(const fs::path& list, const fs::path& seed) {
    std::string text;
    try {
        // An existing list returns before the seed is read, so a malformed seed matters only when
        // the list is missing.
        if (fs::exists(list) || !fs::exists(seed)) return;
        text = base::read_file(seed);
    } catch (const std::system_error&) {
        return;
    }
    // Stands outside both try blocks, so the error reaches the caller of ensure_dirs().
    if (!base::is_valid_utf8(text))
        throw base::ValueError(base::path_text(seed) + ": not UTF-8 text");
    try {
        base::write_file_atomic(list, text);
    } catch (const std::system_error&) {
    }
}

}  // namespace

Folders folders_for(const fs::path& resource_root, const fs::path& data_root) {
    Folders f;
    f.HERE = resource_root;
    f.METADATA = resource_root / "metadata";
    f.ASSETS = resource_root / "assets";
    f.DATA_HOME = data_root / "data";
    // Builds on DATA_HOME, which must be set first: data root "/srv/epi" gives
    // "/srv/epi/data/raw".
    f.RAW = f.DATA_HOME / "raw";
    f.PARSED = f.DATA_HOME / "parsed";
    f.FETCH_SCRIPTS = f.DATA_HOME / "fetch_scripts";
    f.REPORTS = data_root / "reports";
    f.FIGURES = f.REPORTS / "figures";
    f.NON_VACCINATING_FILE = f.DATA_HOME / "non_vaccinating.json";
    f.NON_VACCINATING_SEED = f.METADATA / "non_vaccinating.json";
    return f;
}

Folders folders() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.values;
}

void set_folders(const Folders& values) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.values = values;
}

void set_raw(const fs::path& folder) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.values.RAW = folder;
}

void set_non_vaccinating_file(const fs::path& file) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.values.NON_VACCINATING_FILE = file;
}

void ensure_dirs() {
    const Folders f = folders();
    for (const fs::path* dir : {&f.DATA_HOME, &f.RAW, &f.PARSED, &f.FETCH_SCRIPTS, &f.REPORTS, &f.FIGURES})
        fs::create_directories(*dir);
    copy_seed(f.NON_VACCINATING_FILE, f.NON_VACCINATING_SEED);
}

void redirect_parsed(const fs::path& folder) {
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        s.values.PARSED = folder;
    }
    fs::create_directories(folder);
}

void redirect_reports(const fs::path& folder) {
    {
        // The inner block must end before ensure_dirs(), which locks the same non-recursive mutex
        // through folders() and would otherwise deadlock.
        State& s = state();
        std::lock_guard guard(s.lock);
        s.values.REPORTS = folder;
        s.values.FIGURES = folder / "figures";
    }
    ensure_dirs();
}

}  // namespace corvane::legacy::epi_report::epi_config
