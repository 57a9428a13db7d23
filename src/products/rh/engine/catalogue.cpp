// Words, the check catalogue and the derived values of the records.
#include <stdexcept>

#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

// Keeps the fixed tables of the checks and works out the figures that finished records yield on
// demand. A check is known by its position in ALL_CHECK_IDS, with the scored checks first and the
// cross-checks after them. CHECK_NEEDS follows that order from the start and EXTRA_CHECKS from
// SCORED_COUNT on, so the three lists have to change together. Statuses map to words, ranks and
// weights here, and a quality rank turns its counts into shares that parts() gathers and overall()
// averages.
std::string_view status_word(Status s) {
    switch (s) {
        case Status::OK: return "OK";
        case Status::HARD: return "FLAG_HARD";
        case Status::SOFT: return "FLAG_SOFT";
        case Status::NAS: return "NOT_ASSESSABLE";
        case Status::NAP: return "NOT_APPLICABLE";
    }
    return "OK";
}

// Looks for the word by running status_word over the listed statuses, so the two directions cannot
// drift apart. A status left out of this list would have a word that throws when read back.
Status status_from_word(std::string_view word) {
    for (Status s : {Status::OK, Status::HARD, Status::SOFT, Status::NAS, Status::NAP}) {
        if (status_word(s) == word) return s;
    }
    throw std::invalid_argument("no check status '" + std::string(word) + "'");
}

// An unjudged result ranks below a passed one: the higher of OK and NOT_ASSESSABLE is OK, and a
// flag outranks both.
int severity(Status s) {
    switch (s) {
        case Status::HARD: return 4;
        case Status::SOFT: return 3;
        case Status::OK: return 2;
        case Status::NAS: return 1;
        case Status::NAP: return 0;
    }
    return 0;
}

std::optional<double> weight(Status s) {
    switch (s) {
        case Status::OK: return 1.0;
        case Status::SOFT: return 0.5;
        case Status::HARD: return 0.0;
        default: return std::nullopt;
    }
}

// c_check and m_check switch on these positions as bare numbers (C1 is 0, M1 is 9), so an id
// inserted or moved here shifts their cases too.
const std::array<std::string_view, CHECK_COUNT> ALL_CHECK_IDS = {
    "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "M1", "M2", "M3", "M4", "M5", "M6", "X1",
    "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9", "X10", "X11", "X12", "X13", "X14", "X15", "X16"};

std::vector<std::string_view> check_ids() { return {ALL_CHECK_IDS.begin(), ALL_CHECK_IDS.begin() + SCORED_COUNT}; }
std::vector<std::string_view> extra_ids() { return {ALL_CHECK_IDS.begin() + SCORED_COUNT, ALL_CHECK_IDS.end()}; }

// Gives -1 for an unknown id, which a caller has to test before using it as an unsigned index.
int check_index(std::string_view id) {
    for (std::size_t i = 0; i < CHECK_COUNT; ++i) {
        if (ALL_CHECK_IDS[i] == id) return static_cast<int>(i);
    }
    return -1;
}

// Looks at the first letter only, not at the catalogue: an empty or unknown id counts as scored
// unless it starts with X.
bool scored(std::string_view id) { return id.empty() || id.front() != 'X'; }

// All the variables of a row must be mapped for active() to let the check run, and all must be
// filled for a month to enter period_check. Conditions of the "either line will do" kind do not
// fit here and stand in active().
const std::vector<CheckNeeds>& CHECK_NEEDS() {
    using enum Var;
    static const std::vector<CheckNeeds> table = {
        {"C1", {ANC1, ANC4}},
        {"C2", {ANC1, LLIN_DISTRIBUTED}},
        {"C3", {AMTSL, DELIVERIES_HF}},
        {"C4", {EBF_COUNSEL_48H, DELIVERIES_HF}},
        {"C5", {CAESAREAN, DELIVERIES_HF}},
        {"C6", {OBST_COMPLICATIONS, DELIVERIES_HF}},
        {"C7", {FP_COUNSELLED, FP_NEW_ACCEPTORS}},
        {"C8", {FP_NEW_ACCEPTORS}},
        {"C9", {DELIVERIES_HF, PNC_6_10_DAYS}},
        {"M1", {DELIVERIES_HF, LIVE_BIRTHS, STILLBIRTH_FRESH, STILLBIRTH_MACERATED}},
        {"M2", {LIVE_BIRTHS, NEONATAL_DEATHS_EARLY}},
        {"M3", {MAT_DEATHS_HF, MAT_DEATHS_REVIEWED}},
        {"M4", {MAT_DEATHS_HF, MAT_DEATHS_NOTIFIED}},
        {"M5", {STILLBIRTH_FRESH, STILLBIRTH_MACERATED, NEONATAL_DEATHS_EARLY}},
        {"M6", {MAT_DEATHS_HF, IDSR_MAT_DEATHS}},
    };
    return table;
}

// Only the first total of a row is required; a further one, as in X12, is added when mapped.
// x_check reads the severity for LE rows alone, since EQ and WEEKLY rows flag SOFT whatever is
// written here, and reads the last column for EQ rows alone.
const std::vector<ExtraCheck>& EXTRA_CHECKS() {
    using enum Var;
    using K = ExtraKind;
    static const std::vector<ExtraCheck> table = {
        {"X1", K::LE, {ANC1_FIRST_TRIMESTER}, {ANC1}, Status::HARD, false},
        {"X2", K::LE, {BP_HIGH_PROTEINURIA}, {BP_HIGH}, Status::HARD, false},
        {"X3", K::LE, {RESP_DISTRESS_ANC_OXYGEN}, {RESP_DISTRESS_ANC}, Status::HARD, false},
        {"X4", K::LE, {SYPHILIS_TREATED}, {SYPHILIS_DIAGNOSED}, Status::SOFT, false},
        {"X5", K::LE, {HEPB_POSITIVE}, {HEPB_SCREENED}, Status::HARD, false},
        {"X6", K::LE, {AMTSL_CARBETOCIN}, {DELIVERIES_HF}, Status::HARD, false},
        {"X7", K::LE, {PP_HYPOXAEMIA_OXYGEN}, {PP_HYPOXAEMIA}, Status::HARD, false},
        {"X8", K::LE, {FP_POSTPARTUM_WOMEN}, {DELIVERIES_HF}, Status::SOFT, false},
        {"X9", K::LE, {FP_POSTABORTION_WOMEN}, {ABORTIONS}, Status::SOFT, false},
        {"X10", K::LE, {ASPHYXIA_RESUSCITATED}, {ASPHYXIA}, Status::HARD, false},
        {"X11", K::LE, {PREMATURE}, {LIVE_BIRTHS}, Status::HARD, false},
        {"X12", K::EQ, {MD_CAUSES}, {MAT_DEATHS_HF, MAT_DEATHS_COMMUNITY}, Status::SOFT, true},
        {"X13", K::EQ, {NND_FIRST_WEEK_PNC}, {NEONATAL_DEATHS_EARLY}, Status::SOFT, true},
        {"X14", K::LE, {MAT_DEATHS_HF}, {DEATHS_TOTAL_FACILITY}, Status::HARD, false},
        {"X15", K::WEEKLY, {MAPE_EARLY_NEONATAL_DEATHS}, {NEONATAL_DEATHS_EARLY}, Status::SOFT, false},
        {"X16", K::LE, {NN_HYPOXAEMIC_DEATHS}, {NN_HYPOXAEMIA}, Status::HARD, false},
    };
    return table;
}

// period_check gives no result for these ids. For the equality checks among them a sum could hide
// opposite gaps: 3 against 1, then 1 against 3, adds up to 4 against 4.
bool monthly_only(std::string_view id) {
    return id == "M4" || id == "M6" || id == "X12" || id == "X13" || id == "X15";
}

Args::Args(std::initializer_list<long long> values) {
    // Tested before the first write, so too many figures throw instead of running past the array.
    if (values.size() > v_.size()) throw std::invalid_argument("a check carries at most three figures");
    for (long long x : values) v_[n_++] = x;
}

// The count is part of the value: {5} and {5, 0} differ, and slots past the count are not
// compared.
bool Args::operator==(const Args& other) const {
    if (n_ != other.n_) return false;
    for (std::size_t i = 0; i < n_; ++i) {
        if (v_[i] != other.v_[i]) return false;
    }
    return true;
}

bool PeriodCheck::operator==(const PeriodCheck& other) const {
    // Equal when both are empty or when the contents match; the contents are reached only once
    // both sides are known to be set.
    const bool same_judged = judged == other.judged || (judged && other.judged && *judged == *other.judged);
    return status == other.status && code == other.code && args == other.args &&
           months_flagged == other.months_flagged && months == other.months && month == other.month &&
           left_out == other.left_out && same_judged;
}

// Does not filter by id, so a cross-check held at HARD is listed too. class_counts asks for this
// list before it tests scored(), so an unscored facility can still count as hard.
std::vector<std::string_view> UnitResult::hard_flags() const {
    std::vector<std::string_view> out;
    for (auto e : checks) {
        if (e.value.status == Status::HARD) out.push_back(e.id);
    }
    return out;
}

std::optional<double> QualityRank::received_pct() const {
    return pct(static_cast<double>(received), static_cast<double>(expected));
}
std::optional<double> QualityRank::on_time_pct() const {
    return pct(static_cast<double>(on_time), static_cast<double>(expected));
}
// A plain mean that does not go through pct, so zero facilities are tested here and filled must
// already be in the unit of the other parts.
std::optional<double> QualityRank::completeness() const {
    if (facilities == 0) return std::nullopt;
    return filled / static_cast<double>(facilities);
}
std::optional<double> QualityRank::coherence_pct() const { return pct(coherence, static_cast<double>(coherence_n)); }
std::optional<double> QualityRank::cross_pct() const { return pct(cross, static_cast<double>(cross_n)); }
// Turned round so that higher is better: 3 outliers among 20 tested count as 17 of 20. With
// nothing tested there is no value, rather than a perfect one.
std::optional<double> QualityRank::outlier_free() const {
    return pct(static_cast<double>(tested - outliers), static_cast<double>(tested));
}
std::optional<double> QualityRank::deaths_recorded() const {
    return pct(static_cast<double>(silent_n - silent), static_cast<double>(silent_n));
}
std::array<std::optional<double>, 7> QualityRank::parts() const {
    return {received_pct(), on_time_pct(), completeness(), coherence_pct(), cross_pct(), outlier_free(),
            deaths_recorded()};
}
// Parts without a value are left out of both the sum and the count, so they do not pull the mean
// down: 90 and 60 with five parts absent give 75.
std::optional<double> QualityRank::overall() const {
    double sum = 0.0;
    int count = 0;
    for (const auto& p : parts()) {
        if (p) {
            sum += *p;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

}  // namespace corvane::products::rh::engine
