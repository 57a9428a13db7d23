#pragma once
// The district tool's district profiles (district_profiles.json, shipped in
// its program folder): for every district of the sample tree, keyed by the
// district's org-unit name ("District Dunor"), its health facilities by
// org-unit name with their health area (without "AS "), status, category
// and remark (closed facilities are marked), its health areas, and for a
// few districts a geographical description and the district's limits.
#include <string>

namespace corvane::sample {

// The file's bytes: indented UTF-8 JSON without a byte-order mark, with a
// final line feed.
std::string district_profiles_text();

}  // namespace corvane::sample
