#pragma once
// The two roots of the immunisation (EPI) report modules: a read-only
// resource root and a writable data root.
//
// Under RES(): metadata/ (orgunit_tree_LM.json, all_dataelements.json,
// meta_bundle.json, cis_population_<year>.json, the seed
// non_vaccinating.json), assets/kolvara_logo.png,
// references/microplan_targets_2026.xlsx and orgunits_2026.json.
// Under DATA(): data/ (raw/, parsed/, fetch_scripts/, non_vaccinating.json)
// and reports/ (figures/). The desktop program points the parsed cache, the
// raw copies, the non-vaccinating list and the reports elsewhere before a
// build; the other folders stay here.
#include <filesystem>

namespace corvane::legacy::epi_report::apppaths {

// True when the program runs packaged. The EPI modules are compiled into
// the desktop program, which always runs from its program folder, so this is
// always true.
inline constexpr bool FROZEN = true;

// The resource root: the program folder (the folder of the running
// program, absolute with links resolved). Fixed for the run.
const std::filesystem::path& RES();

// The data root: since FROZEN holds, the lasting folder LM-EPI-Reports in
// the user's home folder. Fixed for the run; it does not follow
// CORVANE_EPI_HOME.
const std::filesystem::path& DATA();

// RES() joined with the parts, in order (RES() itself with none).
template <class... Parts>
std::filesystem::path res(const Parts&... parts) {
    std::filesystem::path out = RES();
    ((out /= std::filesystem::path(parts)), ...);
    return out;
}

// DATA() joined with the parts, in order (DATA() itself with none).
template <class... Parts>
std::filesystem::path data(const Parts&... parts) {
    std::filesystem::path out = DATA();
    ((out /= std::filesystem::path(parts)), ...);
    return out;
}

}  // namespace corvane::legacy::epi_report::apppaths
