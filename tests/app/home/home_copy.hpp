#pragma once
// A data home of one test's own, over a copy of the store of the Dunor
// sample home (the fixture app_dunor_home). The tests of this folder run side
// by side and each writes reports: in one shared reports folder they wrote
// documents of the same names at once, and on Windows one test's save was
// refused while another had the document open.
#include <filesystem>
#include <string>

#include "support/support.hpp"

namespace corvane::testing {

inline std::filesystem::path dunor_home_copy(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path home = output_dir("app") / name;
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy_file(fs::path(CORVANE_APP_HOME) / "corvane.db", home / "corvane.db");
    return home;
}

// A copy of the district program's tree of the Dunor sample home, for one
// test: the program writes its reports (and sweeps what it finds) there.
inline std::filesystem::path dunor_district_home_copy(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path home = output_dir("app") / name;
    fs::remove_all(home);
    fs::create_directories(home.parent_path());
    fs::copy(fs::path(CORVANE_APP_DISTRICT_HOME), home, fs::copy_options::recursive);
    return home;
}

// The parsed cache of the Dunor sample home's EPI home (fed by the intake)
// copied into the EPI home `home`, at data/parsed.
inline void copy_dunor_epi_cache(const std::filesystem::path& home) {
    namespace fs = std::filesystem;
    fs::create_directories(home / "data");
    fs::copy(fs::path(CORVANE_APP_EPI_HOME) / "data" / "parsed", home / "data" / "parsed", fs::copy_options::recursive);
}

// A copy of that EPI home for one test: a build seeds its list of
// facilities that do not vaccinate there.
inline std::filesystem::path dunor_epi_home_copy(const std::string& name) {
    const std::filesystem::path home = output_dir("app") / name;
    std::filesystem::remove_all(home);
    copy_dunor_epi_cache(home);
    return home;
}

}  // namespace corvane::testing
