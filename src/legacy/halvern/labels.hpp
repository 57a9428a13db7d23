#pragma once
// English display names for the French names DHIS2 gives data elements,
// population bands, staff, diseases, finance lines, causes and category
// options. A name one of the curated tables holds gets its English name
// whole; any other is cleaned by ordered word rules into a short
// best-effort English form, cut to the width its place allows with "…",
// or left as DHIS2 names it when the rules leave it partly French. In
// French, the causes of the morbidity form alone have names of their own
// (cause_fr); every other name is DHIS2's.
//
//   labels::en("SRAS")                                    // "SARI (severe acute respiratory infection)"
//   labels::en("Nombre total de naissances vivantes")     // "Live births"
#include <cstddef>
#include <limits>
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
// The other data elements the sections and the regional tables show, by
// the name their display rule looks up (the form code gone, a dataset's
// code and underscores too where the name has them).
extern const base::OrderedMap<std::string> ELEMENTS_EN;
// Category options ("<5ans", "Quantité reçue"), looked up by category_en.
extern const base::OrderedMap<std::string> CATEGORIES_EN;

// A width that never cuts: a table head wraps instead.
inline constexpr std::size_t UNCUT = std::numeric_limits<std::size_t>::max();

// The display name of `element_label`, at most `width` code points unless a
// table holds it (width at least 1). A name whose counting phrase ("Nombre
// de", "Méthode de contraception") hides a curated name gets that name. A name the cleaning empties comes back
// as given; so does, whole and uncut, a name the word rules leave partly
// French: a label is English throughout or the DHIS2 name, never a mix.
std::string en(const std::string& element_label, std::size_t width = 60);

// True when one of the element tables holds the name.
bool curated(const std::string& element_label);

// The English name of a category option, the option as DHIS2 names it when
// the table does not hold it.
std::string category_en(const std::string& category);

// A cause of the morbidity form (the name after "Cons_", "Hospi_" or
// "Deces_") as a French report prints it: for a cause CAUSES_EN names, its
// French name with the accents DHIS2's name leaves out ("Maladies
// diarrheiques" -> "Maladies diarrhéiques"); any other as DHIS2 names it.
std::string cause_fr(const std::string& cause);

// True when a cleaned name holds no French letter (é, è, à, ç…) and none of
// the French words the word rules leave behind.
bool reads_english(std::string_view text);

}  // namespace corvane::legacy::halvern::labels
