#pragma once
// The fetch-all bookmark: the one bookmark that downloads, in one run, what
// every chosen report needs, and the names its files carry.
#include <string>
#include <string_view>

namespace corvane::core::dhis2::fetch_all {

// A district's name as the fetch files write it: every blank becomes "_";
// hyphens, letter case and everything else stay ("Ash Vale" gives
// "Ash_Vale", "Barrow-Fen" stays). The district tool writes its file names
// the same way, so fetched files never need renaming.
std::string legacy_key(std::string_view district);

}  // namespace corvane::core::dhis2::fetch_all
