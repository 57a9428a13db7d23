#pragma once
// The one-run fetch: the plan of one fixed run (scope and period) and the
// lookups the bookmark builders share.
#include <string>
#include <string_view>

namespace corvane::core::dhis2::fetch {

// The scope as the fixed-run page writes it into file names: every blank,
// then every hyphen, becomes "_"; nothing else changes (no trimming, case
// kept). "Barrow-Fen" gives "Barrow_Fen".
std::string scope_key(std::string_view scope);

}  // namespace corvane::core::dhis2::fetch
