// The coherence check catalogue, the record derived values, and the
// evaluation of one check on one facility's values.
#include <cmath>
#include <stdexcept>

#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

namespace {

// Throws on an unknown key, so a misspelt name in the catalogue stops the program when the tables
// are built instead of silently dropping a line from a sum.
int id_of(std::string_view key) {
    const int id = lines::key_id(key);
    if (id < 0) throw std::logic_error("malaria engine: unknown line key " + std::string(key));
    return id;
}

std::vector<int> ids_of(const std::vector<std::string>& keys) {
    std::vector<int> out;
    for (const auto& k : keys) out.push_back(id_of(k));
    return out;
}

using Keys = std::vector<std::string>;

// Builds one catalogue entry and resolves its line keys to ids once, so that evaluation works on
// integers. Many neighbouring arguments are strings, so the compiler will not notice two of them
// swapped.
Check make(std::string key, std::string number, std::string group, std::string kind, Keys a, Keys b, std::string gap,
           Keys gap_keys, std::string ages, std::optional<std::string> twin, bool whole, std::string label_en,
           std::string label_fr, std::string short_en, std::string short_fr) {
    Check c;
    c.key = std::move(key);
    c.number = std::move(number);
    c.group = std::move(group);
    c.kind = std::move(kind);
    c.a_keys = std::move(a);
    c.b_keys = std::move(b);
    c.label_en = std::move(label_en);
    c.label_fr = std::move(label_fr);
    c.short_en = std::move(short_en);
    c.short_fr = std::move(short_fr);
    c.gap = std::move(gap);
    c.gap_keys = std::move(gap_keys);
    c.ages = std::move(ages);
    c.twin = std::move(twin);
    c.b_whole_if_unsplit = whole;
    // The ids are read from the members because the parameters a, b and gap_keys have been moved
    // from by now.
    c.a_ids = ids_of(c.a_keys);
    c.b_ids = ids_of(c.b_keys);
    c.gap_ids = ids_of(c.gap_keys);
    return c;
}

// The order of the entries is the index that check_index returns and check_of applies to a result
// list, so results must be stored in this same order. The numbers do not rise steadily: c09 comes
// after c11. A twin is given as the number of the other check ("06"), not as its key ("c06"). The
// key lists used here are defined further down as namespace-scope objects, so the catalogue is
// built on first use, and that use must come after they are initialised.
std::vector<Check> build_checks() {
    const std::optional<std::string> none;
    return {
        make("c01", "01", "diagnosis", "ge", {"consultations_vuru"}, {"suspects_combined"}, "a", {}, "total", none, false,
             "All-cause consultations (A) ≥ suspected cases (B)", "Consultations toutes causes (A) ≥ cas suspects (B)",
             "Consultations → suspects", "Consultations → suspects"),
        make("c02", "02", "diagnosis", "ge", {"suspects_combined"}, {"tested_combined"}, "a", {}, "total", none, false,
             "Suspected cases (A) ≥ cases tested (B)", "Cas suspects (A) ≥ cas testés (B)", "Suspects → tested",
             "Suspects → testés"),
        make("c03m", "03", "diagnosis", "ge", {"tested_micro"}, CONFIRMED_MICRO, "none", {}, "total", none, false,
             "Tested by microscopy (A) ≥ confirmed by microscopy (B)",
             "Testés par microscopie (A) ≥ confirmés par microscopie (B)", "Tested by microscopy → confirmed",
             "Testés par microscopie → confirmés"),
        make("c03t", "03", "diagnosis", "ge", {"tested_rdt"}, CONFIRMED_RDT, "keys", {"simple_confirmed"}, "total", none,
             false, "Tested by RDT (A) ≥ confirmed by RDT (B)", "Testés par TDR (A) ≥ confirmés par TDR (B)",
             "Tested by RDT → RDT-confirmed", "Testés par TDR → confirmés par TDR"),
        make("c04g", "04", "treatment", "ge", {"severe_confirmed"}, {"severe_treated"}, "a", {}, "total",
             std::string("06"), false, "Severe confirmed (A) ≥ severe treated with injectables (B)",
             "Cas graves confirmés (A) ≥ cas graves traités par injectables (B)", "Severe confirmed → injectables",
             "Graves confirmés → injectables"),
        make("c04s", "04", "treatment", "ge", {"simple_confirmed"}, {"act_combined"}, "a", {}, "total",
             std::string("07"), false, "Simple confirmed (A) ≥ simple treated with ACT (B)",
             "Cas simples confirmés (A) ≥ cas simples traités par ACT (B)", "Simple confirmed → treated with ACT",
             "Simples confirmés → traités par ACT"),
        make("c05", "05", "treatment", "ge", {"admissions"}, {"severe_confirmed"}, "none", {}, "total", none, false,
             "All-cause hospitalisations (A) ≥ malaria hospitalisations (B)",
             "Hospitalisations toutes causes (A) ≥ hospitalisations pour paludisme (B)", "Hospitalisations → malaria",
             "Hospitalisations → paludisme"),
        make("c06", "06", "treatment", "ge", SEVERE_CONFIRMED, INJECTABLES, "a", {}, "total", none, false,
             "Severe confirmed by RDT/microscopy (A) ≥ severe treated by drug (B)",
             "Cas graves confirmés par TDR/microscopie (A) ≥ cas graves traités par type de traitement (B)",
             "Severe confirmed by RDT/microscopy → treated by drug",
             "Graves confirmés par TDR/microscopie → traités par médicament"),
        make("c07", "07", "species", "ge", SIMPLE_CONFIRMED, ACT_SPLIT, "a", {}, "total", none, false,
             "Simple confirmed by RDT/microscopy (A) ≥ simple treated by drug (B)",
             "Cas simples confirmés par TDR/microscopie (A) ≥ cas simples traités par type de traitement (B)",
             "Simple confirmed by RDT/microscopy → treated by drug",
             "Simples confirmés par TDR/microscopie → traités par médicament"),
        make("c08", "08", "species", "ge", {"deaths_all"}, {"malaria_deaths"}, "none", {}, "total", none, false,
             "All-cause deaths (A) ≥ malaria deaths (B)", "Décès toutes causes (A) ≥ décès de paludisme (B)",
             "Deaths → malaria deaths", "Décès → décès de paludisme"),
        make("c10", "10", "species", "ge", {"rdt_done"}, RDT_SPECIES, "keys", CONFIRMED_RDT, "total", none, false,
             "RDTs performed (A) ≥ RDT positives by species (B)", "TDR réalisés (A) ≥ TDR positifs selon les espèces (B)",
             "RDTs → species positives", "TDR → positifs par espèce"),
        make("c11", "11", "species", "ge", {"micro_done"}, MICRO_SPECIES, "keys", CONFIRMED_MICRO, "total", none, false,
             "Microscopy tests performed (A) ≥ microscopy positives by species (B)",
             "Tests microscopie réalisés (A) ≥ tests microscopie positifs selon les espèces (B)",
             "Microscopy tests → species positives", "Microscopies → positives par espèce"),
        make("c09", "09", "breakdown", "eq", {"tested_combined"}, TESTS, "none", {}, "total", none, false,
             "Cases tested (A) = tested by RDT/microscopy (B)", "Cas testés (A) = cas testés TDR/microscopie (B)",
             "Cases tested = RDT + microscopy tests", "Cas testés = tests TDR + microscopie"),
        make("c12s", "12", "breakdown", "eq", {"simple_confirmed"}, SIMPLE_CONFIRMED, "none", {}, "total", none, false,
             "Simple confirmed (A) = simple confirmed by RDT/microscopy (B)",
             "Cas simples confirmés (A) = cas simples confirmés par TDR/microscopie (B)",
             "Simple confirmed = confirmed by RDT/microscopy", "Simples confirmés = confirmés par TDR/microscopie"),
        make("c12u", "12", "breakdown", "eq", {"suspects_combined"}, {"simple_clinical", "severe_suspect"}, "none", {},
             "total", none, false, "Suspected cases (A) = simple and severe suspects (B)",
             "Cas suspects (A) = cas suspects simples et graves (B)", "Suspects = simple + severe suspects",
             "Suspects = suspects simples + graves"),
        make("c14", "14", "breakdown", "eq", {"severe_confirmed"}, SEVERE_CONFIRMED, "none", {}, "total", none, false,
             "Malaria hospitalisations (A) = confirmed by RDT/microscopy (B)",
             "Hospitalisations pour paludisme (A) = hospitalisations paludisme confirmé par TDR/microscopie (B)",
             "Malaria hospitalisations = confirmed by RDT/microscopy",
             "Hospitalisations paludisme = confirmées par TDR/microscopie"),
        make("c15", "15", "prevention", "ge", ANC_VISITS, SP_DOSES, "a", {}, "total", none, false,
             "Total ANC visits (A) ≥ SP doses given (B)",
             "Nombre total de visites de CPN (A) ≥ doses de SP administrées (B)", "ANC visits → SP doses",
             "Visites CPN → doses de SP"),
        make("c16", "16", "prevention", "ge", {"anc1_vuru"}, {"milda"}, "a", {}, "total", none, false,
             "Pregnant women seen at ANC1 (A) ≥ MILDA issued to pregnant women (B)",
             "Femmes enceintes vues en CPN1 (A) ≥ MILDA distribuées aux femmes enceintes (B)",
             "ANC1 attendees → MILDA issued", "CPN1 → MILDA distribuées"),
        make("c17g", "17", "prevention", "ge", SEVERE_CONFIRMED, {"severe_free"}, "a", {}, "u5", none, true,
             "Severe confirmed under 5 (A) ≥ severe treated free (B)",
             "Cas graves confirmés chez les moins de 5 ans (A) ≥ cas graves traités gratuitement (B)",
             "U5 severe confirmed → treated free", "Graves confirmés < 5 ans → traités gratuitement"),
        make("c17s", "17", "prevention", "ge", SIMPLE_CONFIRMED, {"simple_free"}, "a", {}, "u5", none, true,
             "Simple confirmed under 5 (A) ≥ simple treated free (B)",
             "Cas simples confirmés chez les moins de 5 ans (A) ≥ cas simples traités gratuitement (B)",
             "U5 simple confirmed → treated free", "Simples confirmés < 5 ans → traités gratuitement"),
    };
}

}  // namespace

const std::vector<std::string> CONFIRMED_RDT{"simple_rdt", "severe_rdt"};
const std::vector<std::string> CONFIRMED_MICRO{"simple_micro", "severe_micro"};
const std::vector<std::string> SIMPLE_CONFIRMED{"simple_rdt", "simple_micro"};
const std::vector<std::string> SEVERE_CONFIRMED{"severe_rdt", "severe_micro"};
const std::vector<std::string> CONFIRMED{"simple_rdt", "simple_micro", "severe_rdt", "severe_micro"};
const std::vector<std::string> TESTS{"tested_rdt", "tested_micro"};
const std::vector<std::string> ACT_SPLIT{"act_al", "act_asaq", "act_dhap", "act_other"};
const std::vector<std::string> INJECTABLES{"inj_artesunate", "inj_artemether", "inj_quinine"};
const std::vector<std::string> MICRO_SPECIES{"micro_pf", "micro_pv", "micro_pm", "micro_po", "micro_mixed"};
const std::vector<std::string> RDT_SPECIES{"species_pf", "species_mixed", "species_other"};
const std::vector<std::string> ANC_VISITS{"anc1_vuru", "anc2_vuru", "anc3_vuru", "anc4_vuru"};
const std::vector<std::string> SP_DOSES{"tpi1", "tpi2", "tpi3", "tpi4"};

// completeness_columns gives a column an alternative set of lines only if every one of its keys is
// listed here.
const std::vector<std::pair<std::string, std::vector<std::string>>> RMA_INSTEAD{
    {"consultations_vuru", {"consultations_rma"}}, {"admissions", {"admissions_rma"}}};
// Kept apart from PARTS_OF on purpose of effect: completeness may score admissions_rma when
// admissions is missing, but value_of never sums it in, so check c05 counts as absent without the
// admissions line.
const std::vector<std::pair<std::string, std::vector<std::string>>> COMPLETENESS_ELSEWHERE{
    {"admissions", {"admissions_rma"}}};
// The names are ones that ScoreRow::column accepts; a name it does not know would make it throw.
const std::vector<std::pair<std::string, bool>> SCORE_PARTS{{"completeness", false}, {"promptness", false},
                                                            {"positivity", true},    {"morbidity", true},
                                                            {"mortality", true},     {"severe", true}};

// Lines whose sum can stand in for a total. The lookup goes one level deep: held and value_of do
// not look for the parts of a part, so each list must name lines that carry values themselves.
// Both anc4_rma and anc5_rma add up to the fourth visit line.
const std::vector<std::pair<std::string, std::vector<std::string>>>& PARTS_OF() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table{
        {"suspects_combined", {"simple_clinical", "severe_suspect"}},
        {"tested_combined", TESTS},
        {"simple_confirmed", SIMPLE_CONFIRMED},
        {"act_combined", ACT_SPLIT},
        {"severe_confirmed", SEVERE_CONFIRMED},
        {"severe_treated", INJECTABLES},
        {"consultations_vuru", {"consultations_rma"}},
        {"anc1_vuru", {"anc1"}},
        {"anc2_vuru", {"anc2_rma"}},
        {"anc3_vuru", {"anc3_rma"}},
        {"anc4_vuru", {"anc4_rma", "anc5_rma"}},
    };
    return table;
}

// Gives the parts of a line as ids, from a table indexed by id that is built once on the first
// call. A line without parts, or an id out of range, gives an empty list, so callers can loop over
// the result without a test.
const std::vector<int>& parts_of(int id) {
    static const std::vector<std::vector<int>> by_id = [] {
        std::vector<std::vector<int>> out(KEY_COUNT);
        for (const auto& [line, parts] : PARTS_OF()) out[static_cast<std::size_t>(id_of(line))] = ids_of(parts);
        return out;
    }();
    static const std::vector<int> none;
    if (id < 0 || static_cast<std::size_t>(id) >= KEY_COUNT) return none;
    return by_id[static_cast<std::size_t>(id)];
}

// Built on the first call and kept for the life of the program, so references into it stay valid.
const std::vector<Check>& CHECKS() {
    static const std::vector<Check> checks = build_checks();
    return checks;
}

// Gives the position in the catalogue, or -1 for an unknown key; BY_CHECK and check_of turn that
// -1 into an exception.
int check_index(std::string_view key) {
    const auto& checks = CHECKS();
    for (std::size_t i = 0; i < checks.size(); ++i)
        if (checks[i].key == key) return static_cast<int>(i);
    return -1;
}

const Check& BY_CHECK(std::string_view key) {
    const int i = check_index(key);
    if (i < 0) throw std::out_of_range("no check '" + std::string(key) + "'");
    return CHECKS()[static_cast<std::size_t>(i)];
}

// Finds a result by its position in the catalogue and does not compare the key stored in it. The
// size test catches a result list shorter than the catalogue.
const CheckResult& check_of(const CheckResults& results, std::string_view key) {
    const int i = check_index(key);
    if (i < 0 || static_cast<std::size_t>(i) >= results.size())
        throw std::out_of_range("no check result '" + std::string(key) + "'");
    return results[static_cast<std::size_t>(i)];
}

// ---- derived values ---------------------------------------------------------

Number rate(Number num, Number den) {
    if (!num || !den) return std::nullopt;
    // A denominator within EPS of zero gives no rate rather than an infinite or huge one.
    if (std::fabs(*den) < EPS) return std::nullopt;
    // In percent: 30 over 120 gives 25.
    return 100.0 * *num / *den;
}

// B over A, the figure the colour bands expect. A = 80 and B = 100 give 1.25, so above 1 means
// that B exceeds A. There is no ratio when A is practically zero, even if B is not.
Number CheckResult::ratio() const {
    if (!a || !b || std::fabs(*a) < EPS) return std::nullopt;
    return *b / *a;
}

// Lets callers pick a column by name; a misspelt name throws instead of passing for a missing
// value.
Number ScoreRow::column(std::string_view name) const {
    if (name == "completeness") return completeness();
    if (name == "promptness") return promptness();
    if (name == "positivity") return positivity();
    if (name == "morbidity") return morbidity();
    if (name == "severe") return severe();
    if (name == "mortality") return mortality();
    throw std::out_of_range("no scorecard column '" + std::string(name) + "'");
}

// One case line with a value is enough for the facility to be listed.
bool UnitResult::listed() const {
    for (auto k : lines::CASE_KEYS())
        if (values.has(k)) return true;
    return false;
}

Number AreaRow::incidence() const {
    if (!population || !confirmed || *population <= 0) return std::nullopt;
    // Per 1,000 inhabitants: 50 confirmed cases among 20,000 people give 2.5.
    return 1000.0 * *confirmed / *population;
}

Number AreaRow::death_rate() const {
    if (!population || !deaths || *population <= 0) return std::nullopt;
    // Per 100,000 inhabitants: 3 deaths among 60,000 people give 5.
    return 100000.0 * *deaths / *population;
}

bool Review::regional() const {
    std::string up;
    // Upper-cases ASCII letters only, independent of the locale, so "region" and "Region" match
    // while accented letters are left as they are and do not.
    for (char c : scope) up.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    return up == "REGION";
}

int Review::with(std::string_view key) const {
    const int id = lines::key_id(key);
    // An unknown key also gives 0, so the result cannot tell a misspelt key from a line that no
    // one filled.
    return id < 0 ? 0 : with_line[static_cast<std::size_t>(id)];
}

// ---- evaluation -------------------------------------------------------------

Present present_of(const std::set<std::string>& keys) {
    Present p;
    for (const auto& k : keys) {
        const int id = lines::key_id(k);
        // Unknown keys are skipped here, whereas id_of throws on them.
        if (id >= 0) p.set(static_cast<std::size_t>(id));
    }
    return p;
}

// The reverse of present_of; the set returns the names in alphabetical order, not in id order.
std::set<std::string> present_keys(const Present& present) {
    std::set<std::string> out;
    for (std::size_t i = 0; i < KEY_COUNT; ++i)
        if (present[i]) out.emplace(lines::key_name(static_cast<int>(i)));
    return out;
}

// An absolute tolerance, so sums of parts that differ only by floating-point rounding count as
// equal. It also serves as the test for zero in run_check.
bool close(double a, double b) { return std::fabs(a - b) < 1e-6; }

// A line counts as held if it is present itself or if at least one of its parts is; the parts need
// not be complete.
bool held(int id, const Present& present) {
    if (present[static_cast<std::size_t>(id)]) return true;
    for (int p : parts_of(id))
        if (present[static_cast<std::size_t>(p)]) return true;
    return false;
}

// Reads a line's own value first and adds up its parts only when it has none, so a total and its
// parts are never counted together. The flag says whether the sum of parts was used. With no
// act_combined, act_al = 12 and act_dhap = 3 give 15 and true. A total of 0 is still a value and
// keeps the parts out.
std::pair<Number, bool> value_of(const LineMap& values, int id) {
    if (auto v = values.get(id)) return {v, false};
    bool found = false;
    double sum = 0;
    for (int p : parts_of(id))
        if (auto v = values.get(p)) {
            sum += *v;
            found = true;
        }
    // No part has a value, so the result is missing rather than 0.
    if (!found) return {std::nullopt, false};
    return {sum, true};
}

// Adds up one side of a check. If present is given, every line must be held there, or the whole
// side is missing; a null pointer drops that condition. After that, lines without a value are
// skipped, so a side may rest on only some of its lines. Ids whose value came from parts are
// appended to from_parts, which is not cleared here.
Number side(const LineMap& values, const std::vector<int>& ids, const Present* present, std::vector<int>* from_parts) {
    if (present)
        for (int id : ids)
            if (!held(id, *present)) return std::nullopt;
    bool found = false;
    double sum = 0;
    for (int id : ids) {
        auto [v, parts] = value_of(values, id);
        if (!v) continue;
        sum += *v;
        found = true;
        if (parts && from_parts) from_parts->push_back(id);
    }
    // A side with no value at all stays missing, which makes run_check answer "skip"; a 0 would
    // lead to "nd" or "na" instead.
    if (!found) return std::nullopt;
    return sum;
}

// True when none of the lines is present itself but each has at least one part present. One line
// present in its own right makes it false, and an empty list makes it true.
bool in_parts(const std::vector<std::string>& keys, const Present& present) {
    for (const auto& k : keys) {
        const int id = id_of(k);
        if (present[static_cast<std::size_t>(id)]) return false;
        bool part = false;
        for (int p : parts_of(id)) part = part || present[static_cast<std::size_t>(p)];
        if (!part) return false;
    }
    return true;
}

namespace {
// Stricter than held: parts do not count here.
bool all_present(const std::vector<int>& ids, const Present& present) {
    for (int id : ids)
        if (!present[static_cast<std::size_t>(id)]) return false;
    return true;
}
}  // namespace

// Judges from the lines present, before any values, whether a check is worth running. The tests go
// from strongest to weakest: a line missing altogether, then a comparison that would repeat
// itself, then "run".
std::string check_state(const Check& check, const Present& present) {
    for (int id : check.a_ids)
        if (!held(id, present)) return "absent";
    for (int id : check.b_ids)
        if (!held(id, present)) return "absent";
    // Without its own total, A would be summed from the very lines that make up B and would always
    // match. In c12s, simple_confirmed would become simple_rdt + simple_micro, which is B.
    if (check.kind == "eq" && !all_present(check.a_ids, present)) return "parts";
    // When both sides fall back on their parts, the check repeats its twin: c04s then compares
    // SIMPLE_CONFIRMED with ACT_SPLIT, just as c07 does. If one side still has its own total, the
    // check says something new and runs.
    if (check.twin && !all_present(check.a_ids, present) && !all_present(check.b_ids, present)) return "twin";
    return "run";
}

// Decides whether a B of zero is suspicious. run_check asks only after it has found B close to
// zero, so this function does not look at B itself. Any gap rule other than "a" and "keys" means
// that a zero B is acceptable.
bool gap_holds(const Check& check, const LineMap& values, Number a) {
    if (check.gap == "a") return a && *a > 0;
    if (check.gap == "keys") {
        bool found = false;
        double sum = 0;
        // Only the lines' own values are read, with no fallback on parts. For c03t, tests without
        // RDT positives are a gap only if simple_confirmed is above zero.
        for (int id : check.gap_ids)
            if (auto v = values.get(id)) {
                sum += *v;
                found = true;
            }
        return found && sum > 0;
    }
    return false;
}

// Evaluates one check on one facility: adds up both sides, notes where the figures came from, then
// picks a status. The numbers stay in the result whatever the status, so ratio() can still be
// asked for.
CheckResult run_check(const Check& check, const LineMap& values, const LineMap& u5, const Present* present) {
    thread_local std::vector<int> a_set, b_set;  // reused: the engine runs every check some 260,000 times a year
    // The buffers keep the ids of the previous call on this thread, and side only appends, so both
    // must be emptied first.
    a_set.clear();
    b_set.clear();
    Number a, b;
    if (check.ages == "u5") {
        a = side(u5, check.a_ids, present, &a_set);
        b = side(u5, check.b_ids, present, &b_set);
        // When the under-5 values do not hold B, the figure for all ages stands in for it. The
        // failed first attempt left b_set empty, since side records an id only along with a value.
        // A has no such fallback.
        if (!b && check.b_whole_if_unsplit) b = side(values, check.b_ids, present, &b_set);
    } else {
        a = side(values, check.a_ids, present, &a_set);
        b = side(values, check.b_ids, present, &b_set);
    }
    CheckResult r{check.key, "skip", a, b, std::nullopt};
    // Looks for a line of A ending in "_vuru" that had no value of its own and was replaced by its
    // parts. B is not examined. This comes before the early return, so the mark is set even on a
    // skipped check.
    for (int id : a_set) r.a_from_rma = r.a_from_rma || lines::key_name(id).ends_with("_vuru");
    // The status is still "skip" at this point.
    if (!a || !b) return r;
    // The same two cases as in check_state, but judged on this facility's values: a line present
    // elsewhere may be blank here. The status is still worked out below, and the mark tells the
    // reader that the result is not independent.
    if (check.kind == "eq" && !a_set.empty()) r.repeats = "parts";
    else if (check.twin && !a_set.empty() && !b_set.empty()) r.repeats = "twin";
    // The order matters. Zero on both sides is "na"; with A at zero and B not, it is "nd", which
    // must be caught before B > A makes it incoherent. An equality then ends as "ok" or
    // "incoherent" and never reaches the gap test. For a >= check with the gap rule "a", A = 10
    // gives "incoherent" with B = 12, "gap" with B = 0, and "ok" with B = 10.0000001, as that lies
    // within the tolerance.
    if (close(*a, 0) && close(*b, 0)) r.status = "na";
    else if (close(*a, 0)) r.status = "nd";
    else if (check.kind == "eq") r.status = close(*a, *b) ? "ok" : "incoherent";
    else if (*b > *a && !close(*b, *a)) r.status = "incoherent";
    else if (close(*b, 0) && gap_holds(check, values, a)) r.status = "gap";
    else r.status = "ok";
    return r;
}

// A single filled line shows that the form is in use; an empty key list gives false.
bool uses_form(const LineMap& values, const std::vector<std::string_view>& keys) {
    for (auto k : keys)
        if (values.has(k)) return true;
    return false;
}

}  // namespace corvane::products::malaria::engine
