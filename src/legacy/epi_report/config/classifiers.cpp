// The EPI configuration's classifiers: antigen doses and the routine-dose
// rule, activities, defaulters, the cold chain, adverse events and stock.
#include <unicode/uchar.h>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"

namespace corvane::legacy::epi_report::epi_config {

namespace {

using Table = std::vector<std::pair<std::string, std::string>>;

// A missing name is read as empty text, so the callers need no separate branch for it: it fails
// tests such as "^default$" and ends as no match.
std::string_view text_of(std::optional<std::string_view> text) { return text.value_or(std::string_view()); }

// The single rules of the routine-dose test and of the category readers,
// compiled once.
struct Rules {
    // Wider than the next rule: it also takes "nomade". The routine test uses this one, while
    // counts_as_given uses the narrower one, so doses marked as nomadic are given but not routine.
    base::Regex exclude{"vulnerab|vulnérab|nomade", base::Regex::IGNORECASE};
    base::Regex vulnerable{"vulnerab|vulnérab", base::Regex::IGNORECASE};
    // The parentheses are part of the match: "(12-23 mois)" marks a catch-up element, a bare
    // "12-23 mois" does not.
    base::Regex catchup_in_name{"\\((?:12-23|12-59|24-35|24-59)\\s*mois\\)", base::Regex::IGNORECASE};
    // Anchored at both ends, so a longer category that merely contains the word does not pass.
    base::Regex default_combo{"^default$", base::Regex::IGNORECASE};
    base::Regex fixed_outreach{"fixe|avanc|mobile", base::Regex::IGNORECASE};
    // Takes "0-11 mois" as well as "0 à 11 mois", giving 0 and 11. The closing "mois" is required,
    // so a bare "0-11" is no age band.
    base::Regex band{"(\\d{1,2})\\s*(?:à|a|-|–|—|to)\\s*(\\d{1,2})\\s*mois", base::Regex::IGNORECASE};
    base::Regex planned{"planifi", base::Regex::IGNORECASE};
    base::Regex done{"r[ée]alis", base::Regex::IGNORECASE};
    base::Regex reached{"sensibilis", base::Regex::IGNORECASE};
    base::Regex not_severe{"non\\s*grave", base::Regex::IGNORECASE};
    base::Regex severe{"grave", base::Regex::IGNORECASE};
};

// Built at the first call rather than at load, so use from another file's static initialisation
// does not depend on the order in which files are initialised.
const Rules& rules() {
    static const Rules instance;
    return instance;
}

// A run of decimal digits in any script, as an integer.
int decimal_value(std::string_view digits) {
    // Expects digits only: u_charDigitValue gives -1 for other characters, which would distort the
    // sum. The band rule captures at most two digits, so "23" becomes 2 * 10 + 3 = 23 and overflow
    // cannot occur.
    int value = 0;
    for (char32_t c : base::to_u32(digits)) value = value * 10 + u_charDigitValue(static_cast<UChar32>(c));
    return value;
}


}  // namespace

// Keeps the table's order, on which match relies. Each compiled expression is held through a
// shared pointer, so it need not be compiled again when an entry is copied.
CompiledPatterns compile_patterns(const Table& patterns) {
    CompiledPatterns out;
    out.reserve(patterns.size());
    for (const auto& [key, expression] : patterns) out.emplace_back(key, std::make_shared<const base::Regex>(expression));
    return out;
}

// The first matching entry wins, so where two expressions can take the same name, the narrower one
// must stand earlier in its table. The tables anchor their expressions with "^", which ties a key
// to the start of the element name.
std::optional<std::string> match(const CompiledPatterns& compiled, std::optional<std::string_view> element_name) {
    const std::string_view name = text_of(element_name);
    for (const auto& [key, re] : compiled)
        if (re->contains(name)) return key;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Antigen doses

const Table& INDICATOR_PATTERNS() {
    // The Td expressions accept "_" or "." after the form name, so both "RMA2026_4.5_64" and
    // "RMA2026.4.5_64" give Td1. Where an expression ends in an escaped dot, the item number must
    // end there, so a longer number with the same first digits is not taken.
    static const Table table{
        {"BCG", "^RMA2024_4\\.2_23\\."},       {"HepB0", "^RMA2024_4\\.2_24\\."},
        {"OPV0", "^RMA2024_4\\.2_25\\."},      {"OPV1", "^RMA2024_4\\.2_26\\."},
        {"OPV2", "^RMA2024_4\\.2_27\\."},      {"OPV3", "^RMA2024_4\\.2_28\\."},
        {"IPV1", "^RMA2024_4\\.2_29\\."},      {"IPV2", "^RMA2024_4\\.2_30\\."},
        {"RTSS1", "^RMA2024_4\\.2_31\\."},     {"RTSS2", "^RMA2024_4\\.2_32\\."},
        {"RTSS3", "^RMA2024_4\\.2_33\\."},     {"Penta1", "^RMA2024_4\\.2_34\\."},
        {"Penta2", "^RMA2024_4\\.2_35\\."},    {"Penta3", "^RMA2024_4\\.2_36\\."},
        {"PCV1", "^RMA2024_4\\.2_37\\."},      {"PCV2", "^RMA2024_4\\.2_38\\."},
        {"PCV3", "^RMA2024_4\\.2_39\\."},      {"Rota1", "^RMA2024_4\\.2_40\\."},
        {"Rota2", "^RMA2024_4\\.2_41\\."},     {"Rota3", "^RMA2024_4\\.2_42\\."},
        {"MR1", "^RMA2024_4\\.2_43\\."},       {"YF", "^RMA2024_4\\.2_44\\."},
        {"MR2", "^RMA2024_4\\.3_51\\."},       {"RTSS4", "^RMA2026_4\\.3_59\\."},
        {"HPV_girls", "^RMA2026_4\\.4_60"},    {"HPV_boys", "^RMA2026_4\\.4_61"},
        {"Td1", "^RMA2026[_.]4\\.5_64"},       {"Td2", "^RMA2026[_.]4\\.5_65"},
        {"Td3", "^RMA2026[_.]4\\.5_66"},       {"Td4", "^RMA2026[_.]4\\.5_67"},
        {"Td5", "^RMA2026[_.]4\\.5_68"},
    };
    return table;
}

const CompiledPatterns& COMPILED_PATTERNS() {
    static const CompiledPatterns compiled = compile_patterns(INDICATOR_PATTERNS());
    return compiled;
}

// Bounds are in months. Any other indicator, even an unknown one, gets ROUTINE_BAND. MR2 and RTSS4
// are also named in counts_as_routine and counts_as_given, so a further dose with a later band has
// to be added in all three places.
AgeBand band_for(std::string_view indicator) {
    if (indicator == "MR2") return {12, 23};
    if (indicator == "RTSS4") return {24, 35};
    return ROUTINE_BAND;
}

std::optional<std::string> indicator_for(std::optional<std::string_view> element_name) {
    return match(COMPILED_PATTERNS(), element_name);
}

// Reads the first band in the text: "Enfants 12 à 23 mois" gives {12, 23}. Absent text, or text
// without a band, gives none.
std::optional<AgeBand> age_band(std::optional<std::string_view> text) {
    const auto found = rules().band.search(text_of(text));
    if (!found) return std::nullopt;
    return AgeBand{decimal_value(found->str(1)), decimal_value(found->str(2))};
}

// The order of the tests matters. Exclusions come first and override everything; HPV and Td then
// return on their own rules, since they are not judged by an age band; the remaining indicators
// must match their band exactly.
bool counts_as_routine(std::string_view indicator, std::optional<std::string_view> element_name,
                       std::optional<std::string_view> category_name) {
    const Rules& r = rules();
    const std::string_view element = text_of(element_name);
    const std::string_view category = text_of(category_name);
    if (r.exclude.contains(element) || r.exclude.contains(category)) return false;
    // MR2 and RTSS4 are exempt because their own bands, 12-23 and 24-35, are among those the
    // catch-up rule looks for; without the exemption a name carrying the right band would be
    // refused.
    if (indicator != "MR2" && indicator != "RTSS4" && r.catchup_in_name.contains(element)) return false;
    // Both conditions must hold: the category is exactly "default" and the element name contains
    // "fixe". The name is lower-cased because find compares letter case.
    if (indicator.starts_with("HPV"))
        return r.default_combo.contains(category) && base::to_lower(element).find("fixe") != std::string::npos;
    if (indicator.starts_with("Td")) return r.fixed_outreach.contains(category);
    // The category's band decides, and the element name is consulted only when the category has
    // none. For MR2, "12-23 mois" equals {12, 23} and counts, while "12-59 mois" does not; with no
    // band in either text the dose is not routine.
    auto band = age_band(category);
    if (!band) band = age_band(element);
    return band && *band == band_for(indicator);
}

// Looser than counts_as_routine: it looks at the element name alone and asks for no age band. A
// Penta1 element marked "(12-23 mois)" is left out as catch-up, whereas an MR2 element with the
// same mark is kept.
bool counts_as_given(std::string_view indicator, std::optional<std::string_view> element_name) {
    const Rules& r = rules();
    const std::string_view element = text_of(element_name);
    if (r.vulnerable.contains(element)) return false;
    return indicator == "MR2" || indicator == "RTSS4" || !r.catchup_in_name.contains(element);
}

// ---------------------------------------------------------------------------
// Activities, defaulters, the cold chain and adverse events

const Table& ACTIVITY_PATTERNS() {
    // The closing dot in "4\.1_1\." keeps item 1 apart from items 10 to 19: a name with "4.1_13."
    // has a 3 where the dot is required, so it is not counted as a fixed session.
    static const Table table{
        {"sessions_fixed", "^RMA2024_4\\.1_1\\."}, {"sessions_outreach", "^RMA2024_4\\.1_2\\."},
        {"talks_fixed", "^RMA2024_4\\.1_3\\."},    {"talks_outreach", "^RMA2024_4\\.1_4\\."},
        {"village_meetings", "^RMA2026_4\\.1_18"}, {"school_sessions", "^RMA2026_4\\.1_19"},
        {"home_visits", "^RMA2026_4\\.1_20"},      {"advocacy_visits", "^RMA2026_4\\.1_21"},
        {"advocacy_meetings", "^RMA2026_4\\.1_22"}, {"vaccination_staff", "^RMA2026_4\\.1_17"},
    };
    return table;
}

// Each of the three age groups has the same four keys, lost, found, zero_dose and zero_dose_found,
// with item numbers running on from 5 to 16. The form prefix differs between entries, so it has to
// be checked for each one and not copied from its neighbour.
const Table& DEFAULTER_PATTERNS() {
    static const Table table{
        {"lost_0_11", "^RMA2024_4\\.1_5\\."},   {"found_0_11", "^RMA2026_4\\.1_6"},
        {"zero_dose_0_11", "^RMA2026_4\\.1_7"}, {"zero_dose_found_0_11", "^RMA2026_4\\.1_8"},
        {"lost_12_23", "^RMA2024_4\\.1_9\\."},  {"found_12_23", "^RMA2026_4\\.1_10"},
        {"zero_dose_12_23", "^RMA2026_4\\.1_11"}, {"zero_dose_found_12_23", "^RMA2026_4\\.1_12"},
        {"lost_24_59", "^RMA2024_4\\.1_13\\."}, {"found_24_59", "^RMA2026_4\\.1_14"},
        {"zero_dose_24_59", "^RMA2026_4\\.1_15"}, {"zero_dose_found_24_59", "^RMA2026_4\\.1_16"},
    };
    return table;
}

// The parentheses make "^" apply to both alternatives; without them the second could match in the
// middle of a name. "PEV_GAS_DS.Nombre d'alarmes Basses" misses the total, which needs "Nombre
// total", and stops at alarms_low before the broader "Nombre d" is tried.
const Table& COLD_CHAIN_PATTERNS() {
    // The two alarm counts come before the functional-equipment count, whose
    // vaccine-management wording ("Nombre d") they share.
    static const Table table{
        {"cce_total", "^(RMA2024_4\\.7_71|PEV_GAS_DS\\.Nombre total)"},
        {"alarms_low", "^(RMA2024_4\\.7_75|PEV_GAS_DS\\.Nombre d'alarmes Basses)"},
        {"alarms_high", "^(RMA2024_4\\.7_76|PEV_GAS_DS\\.Nombre d'alarmes Temp)"},
        {"cce_functional", "^(RMA2024_4\\.7_72|PEV_GAS_DS\\.Nombre d)"},
        {"temp_min", "^(RMA2024_4\\.7_73|PEV_GAS_DS\\.Temp[ée]rature minimale)"},
        {"temp_max", "^(RMA2024_4\\.7_74|PEV_GAS_DS\\.Temp[ée]rature maximale)"},
        {"safety_boxes_used", "^RMA2024_4\\.7_77"},
        {"safety_boxes_destroyed", "^RMA2024_4\\.7_78"},
    };
    return table;
}

// Keys name the vaccine without a dose number, unlike the antigen table. The dot after the item
// number separates BCG (1) from Td (10) and HPV (12), which begin with the same digit.
const Table& AEFI_PATTERNS() {
    static const Table table{
        {"BCG", "^RMA2024_4\\.8_1\\."},     {"Penta", "^RMA2024_4\\.8_2\\."}, {"Rota", "^RMA2024_4\\.8_3\\."},
        {"OPV", "^RMA2024_4\\.8_4\\."},     {"IPV", "^RMA2024_4\\.8_5\\."},   {"MR", "^RMA2024_4\\.8_6\\."},
        {"YF", "^RMA2024_4\\.8_7\\."},      {"PCV13", "^RMA2024_4\\.8_8\\."}, {"Malaria", "^RMA2024_4\\.8_9\\."},
        {"Td", "^RMA2024_4\\.8_10\\."},     {"HPV", "^RMA2024_4\\.8_12\\."},  {"VitaminA", "^RMA2026_4\\.8_14"},
    };
    return table;
}

namespace {

// The four tables compiled together, in this order, the first time any of
// them is used.
struct CompiledTables {
    CompiledPatterns activity = compile_patterns(ACTIVITY_PATTERNS());
    CompiledPatterns defaulter = compile_patterns(DEFAULTER_PATTERNS());
    CompiledPatterns cold_chain = compile_patterns(COLD_CHAIN_PATTERNS());
    CompiledPatterns aefi = compile_patterns(AEFI_PATTERNS());
};

const CompiledTables& compiled_tables() {
    static const CompiledTables instance;
    return instance;
}

}  // namespace

// These four return references into one static object that is never rebuilt, so callers may keep
// them for the run.
const CompiledPatterns& COMPILED_ACTIVITY() { return compiled_tables().activity; }
const CompiledPatterns& COMPILED_DEFAULTER() { return compiled_tables().defaulter; }
const CompiledPatterns& COMPILED_COLD_CHAIN() { return compiled_tables().cold_chain; }
const CompiledPatterns& COMPILED_AEFI() { return compiled_tables().aefi; }

std::optional<std::string> activity_for(std::optional<std::string_view> element_name) {
    return match(COMPILED_ACTIVITY(), element_name);
}
std::optional<std::string> defaulter_for(std::optional<std::string_view> element_name) {
    return match(COMPILED_DEFAULTER(), element_name);
}
std::optional<std::string> cold_chain_for(std::optional<std::string_view> element_name) {
    return match(COMPILED_COLD_CHAIN(), element_name);
}
std::optional<std::string> aefi_for(std::optional<std::string_view> element_name) {
    return match(COMPILED_AEFI(), element_name);
}

// The tests run in order, so a text that mentions both planning and completion is "planned".
// "Réalisées" gives "done" through "r[ée]alis", which also takes the unaccented spelling. An
// absent or unrelated category gives none.
std::optional<std::string> activity_state(std::optional<std::string_view> category_name) {
    const Rules& r = rules();
    const std::string_view category = text_of(category_name);
    if (r.planned.contains(category)) return "planned";
    if (r.done.contains(category)) return "done";
    if (r.reached.contains(category)) return "reached";
    return std::nullopt;
}

std::optional<std::string> aefi_severity(std::optional<std::string_view> category_name) {
    const Rules& r = rules();
    const std::string_view category = text_of(category_name);
    // Every text that says "non grave" also says "grave".
    if (r.not_severe.contains(category)) return "mild";
    // Reached only when "non grave" was not found. A text without either wording gives none, so an
    // unstated severity is not counted as mild.
    if (r.severe.contains(category)) return "severe";
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Stock

const base::OrderedMap<std::string>& STOCK_VACCINES() {
    // Keys are item numbers as text and must match whole: "1" does not stand for "12", and "01" is
    // not found. There is no entry for 13, so that item yields no vaccine.
    static const base::OrderedMap<std::string> table{
        {"1", "BCG"}, {"2", "OPV"}, {"3", "HepB0"}, {"4", "Penta"}, {"5", "PCV"},  {"6", "Rota"},    {"7", "IPV"},
        {"8", "MR"},  {"9", "YF"},  {"10", "MenA"}, {"11", "Td"},   {"12", "HPV"}, {"14", "Malaria"},
    };
    return table;
}

// Tokens must be written in lower case and without accents, because they are searched for in the
// output of plain_lower; an accented token would never be found.
const Table& STOCK_MEASURES() {
    static const Table table{
        {"stock au debut", "opening"},   {"quantite recue", "received"}, {"quantite consommee", "used"},
        {"stock a la fin", "closing"},   {"jours de rupture", "stockout_days"}, {"stock perdu", "lost"},
        {"besoin mensuel", "ordered"},
    };
    return table;
}

std::optional<std::string> stock_for(std::optional<std::string_view> element_name) {
    const std::string_view name = text_of(element_name);
    if (!name.starts_with(STOCK_PREFIX)) return std::nullopt;
    std::string_view rest = name.substr(STOCK_PREFIX.size());
    // Keeps what stands before the first dot, or everything when there is none. A name that
    // continues with "12." after the prefix leaves "12", which gives HPV.
    rest = rest.substr(0, rest.find('.'));
    const std::string number = base::strip(rest);
    const std::string* vaccine = STOCK_VACCINES().find(number);
    if (vaccine == nullptr) return std::nullopt;
    return *vaccine;
}

// NFKD splits an accented letter into its base letter and a combining mark; the mark has a
// non-zero combining class and is dropped, so "Reçue" becomes "recue". It also turns a no-break
// space into a plain one, which lets such text match the tokens.
std::string plain_lower(std::string_view text) {
    std::string folded;
    for (char32_t c : base::to_u32(base::normalize_nfkd(base::to_lower(text))))
        if (u_getCombiningClass(static_cast<UChar32>(c)) == 0) base::append_utf8(folded, c);
    return folded;
}

std::optional<std::string> stock_measure(std::optional<std::string_view> category_name) {
    // "Quantité reçue" and "QUANTITE RECUE" read alike.
    const std::string folded = plain_lower(text_of(category_name));
    // A token may stand anywhere in the text, and the first one in table order wins: "Stock à la
    // fin du mois" folds to "stock a la fin du mois" and gives "closing". Spacing inside a token
    // must agree, so a doubled space prevents the match.
    for (const auto& [token, key] : STOCK_MEASURES())
        if (folded.find(token) != std::string::npos) return key;
    return std::nullopt;
}

}  // namespace corvane::legacy::epi_report::epi_config
