#pragma once
// English display names for the French names DHIS2 gives data elements,
// population bands, staff, diseases, finance lines and causes. A name one
// of the curated tables holds gets its English name whole; any other is
// cleaned by ordered word rules into a short best-effort English form, cut
// to the width its place allows with "…". English only.
//
//   labels::en("SRAS")                                    // "SARI (severe acute respiratory infection)"
//   labels::en("Nombre total de naissances vivantes")     // "Live births"
#include <cstddef>
#include <string>
#include <string_view>

#include "base/ordered_map.hpp"

namespace corvane::legacy::halvern::labels {

// Exact French name -> English display name, in their stored order; looked
// up by en() in this order.
extern const base::OrderedMap<std::string> INDICATORS_EN;
extern const base::OrderedMap<std::string> POP_BANDS_EN;
extern const base::OrderedMap<std::string> STAFF_EN;
extern const base::OrderedMap<std::string> DISEASES_EN;
extern const base::OrderedMap<std::string> FINANCE_EN;
extern const base::OrderedMap<std::string> CAUSES_EN;

// The display name of `element_label`, at most `width` code points unless a
// table holds it (width at least 1). A name the cleaning empties comes back
// as given; so does, whole and uncut, a name the word rules leave partly
// French: a label is English throughout or the DHIS2 name, never a mix.
std::string en(const std::string& element_label, std::size_t width = 60);

// True when one of the tables holds the name.
bool curated(const std::string& element_label);

// True when a cleaned name holds no French letter (é, è, à, ç…) and none of
// the French words the word rules leave behind.
bool reads_english(std::string_view text);

}  // namespace corvane::legacy::halvern::labels
