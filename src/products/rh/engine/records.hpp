#pragma once
// The engine's vocabulary: status, reporting and class words, the check
// catalogue, and the records that carry results out of the engine.
//
// A check result is a status, a result code and the whole numbers its
// sentence prints; it never holds prose. Check maps keep the catalogue's
// order (C1..C9, M1..M6, X1..X16) whatever order the checks ran in.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "products/rh/values.hpp"

namespace corvane::products::rh::engine {

// ---- words -----------------------------------------------------------------

enum class Status : std::uint8_t { OK, HARD, SOFT, NAS, NAP };
// "OK", "FLAG_HARD", "FLAG_SOFT", "NOT_ASSESSABLE", "NOT_APPLICABLE"
std::string_view status_word(Status s);
// std::invalid_argument for another text.
Status status_from_word(std::string_view word);
inline bool is_flagged(Status s) { return s == Status::SOFT || s == Status::HARD; }
inline bool is_assessable(Status s) { return s == Status::OK || s == Status::SOFT || s == Status::HARD; }
inline constexpr std::array<Status, 3> ASSESSABLE = {Status::OK, Status::SOFT, Status::HARD};
// Rank of badness: HARD 4, SOFT 3, OK 2, NAS 1, NAP 0.
int severity(Status s);
// Ranking credit of an assessed check (OK 1.0, SOFT 0.5, HARD 0.0); nullopt
// for NAS and NAP, which count nowhere.
std::optional<double> weight(Status s);

inline constexpr std::string_view REPORTED = "reported";
inline constexpr std::string_view ZERO_ONLY = "zero_only";
inline constexpr std::string_view NO_DATA = "no_data";

inline constexpr std::string_view GREEN = "green";
inline constexpr std::string_view YELLOW = "yellow";
inline constexpr std::string_view RED = "red";
inline constexpr std::string_view GREY = "grey";
inline constexpr std::string_view LIGHT = "light";

inline constexpr std::string_view ON_TIME = "on_time";
inline constexpr std::string_view LATE = "late";
inline constexpr std::string_view NOT_SUBMITTED = "not_submitted";

// ---- catalogue -------------------------------------------------------------

inline constexpr std::size_t CHECK_COUNT = 31;
inline constexpr std::size_t SCORED_COUNT = 15;
// C1..C9, M1..M6, X1..X16: a check's index is its place here.
extern const std::array<std::string_view, CHECK_COUNT> ALL_CHECK_IDS;
std::vector<std::string_view> check_ids();   // the 15 scored ones
std::vector<std::string_view> extra_ids();   // X1..X16
// -1 for an id the catalogue does not hold.
int check_index(std::string_view id);
// True unless the id begins with "X".
bool scored(std::string_view id);

struct CheckNeeds {
    std::string_view id;
    std::vector<Var> needs;
};
// The 15 scored checks and the variables each needs mapped, in order.
const std::vector<CheckNeeds>& CHECK_NEEDS();

enum class ExtraKind : std::uint8_t { LE, EQ, WEEKLY };
struct ExtraCheck {
    std::string_view id;
    ExtraKind kind;
    std::vector<Var> parts;
    std::vector<Var> totals;  // the first is the principal total
    Status severity;
    bool blank_part_flag;
};
const std::vector<ExtraCheck>& EXTRA_CHECKS();

// M4, M6, X12, X13, X15: judged month by month only.
bool monthly_only(std::string_view id);
inline constexpr std::array<Var, 9> DEATH_ROW_KEYS = {
    Var::MAT_DEATHS_HF, Var::MAT_DEATHS_COMMUNITY, Var::MAT_DEATHS_NOTIFIED, Var::MAT_DEATHS_REVIEWED,
    Var::STILLBIRTH_FRESH, Var::STILLBIRTH_MACERATED, Var::NEONATAL_DEATHS_EARLY,
    Var::PERINATAL_DEATHS_NOTIFIED, Var::PERINATAL_DEATHS_REVIEWED};

// ---- records ---------------------------------------------------------------

// The whole numbers a sentence prints (at most three).
class Args {
public:
    Args() = default;
    Args(std::initializer_list<long long> values);
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    long long operator[](std::size_t i) const { return v_[i]; }
    const long long* begin() const { return v_.data(); }
    const long long* end() const { return v_.data() + n_; }
    bool operator==(const Args& other) const;

private:
    std::array<long long, 3> v_{};
    std::uint8_t n_ = 0;
};

struct Check {
    Status status = Status::OK;
    std::string_view code;  // a literal of the engine; empty for a plain OK
    Args args;
    bool flagged() const { return is_flagged(status); }
    bool operator==(const Check&) const = default;
};

// Check id -> T, held by catalogue index, iterated in catalogue order.
template <class T>
class IdMap {
public:
    struct Entry {
        std::string_view id;
        const T& value;
    };
    class iterator {
    public:
        iterator(const IdMap* m, std::size_t i) : m_(m), i_(i) { skip(); }
        Entry operator*() const { return {ALL_CHECK_IDS[i_], *m_->slots_[i_]}; }
        iterator& operator++() {
            ++i_;
            skip();
            return *this;
        }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        void skip() {
            while (i_ < CHECK_COUNT && !m_->slots_[i_]) ++i_;
        }
        const IdMap* m_;
        std::size_t i_;
    };

    void set(std::size_t index, T value) { slots_[index] = std::move(value); }
    void set(std::string_view id, T value) { slots_.at(static_cast<std::size_t>(check_index(id))) = std::move(value); }
    const T* find(std::size_t index) const { return slots_[index] ? &*slots_[index] : nullptr; }
    const T* find(std::string_view id) const {
        int i = check_index(id);
        return i < 0 ? nullptr : find(static_cast<std::size_t>(i));
    }
    bool contains(std::string_view id) const { return find(id) != nullptr; }
    const T& at(std::string_view id) const;
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& s : slots_) n += s.has_value();
        return n;
    }
    bool empty() const { return size() == 0; }
    std::vector<std::string_view> ids() const {
        std::vector<std::string_view> out;
        for (auto e : *this) out.push_back(e.id);
        return out;
    }
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, CHECK_COUNT); }
    bool operator==(const IdMap& other) const { return slots_ == other.slots_; }

private:
    std::array<std::optional<T>, CHECK_COUNT> slots_{};
};

template <class T>
const T& IdMap<T>::at(std::string_view id) const {
    const T* v = find(id);
    if (v == nullptr) throw std::out_of_range("no check '" + std::string(id) + "'");
    return *v;
}

using CheckMap = IdMap<Check>;

struct MonthResult {
    std::string_view status;  // reporting word
    double completeness_pct = 0.0;
    double completeness_points = 0.0;
    std::vector<std::string> missing;
    CheckMap checks;
    double method_sum = 0.0;
    double coherence_points = 0.0;
    int assessable = 0;
    std::optional<double> score;
    std::string_view dq_class;
    bool operator==(const MonthResult&) const = default;
};

struct PeriodCheck {
    Status status = Status::OK;
    std::string_view code;
    Args args;
    int months_flagged = 0;
    int months = 0;
    std::optional<std::string> month;  // the worst month, or none when judged on the totals
    // Judged on the totals of the months that hold every line the check
    // compares: the months holding some of them only (a figure other than 0
    // beside a blank), which could not be assessed, and the totals judged,
    // set only when such a month was left out (else they are the period's
    // on the lines compared).
    std::vector<std::string> left_out{};
    std::shared_ptr<const Values> judged{};
    bool flagged() const { return is_flagged(status); }
    bool operator==(const PeriodCheck& other) const;
};
using PeriodCheckMap = IdMap<PeriodCheck>;

// Indicator key -> percent or blank, and key -> class word or none.
using Indicators = base::OrderedMap<std::optional<double>>;
using Bands = base::OrderedMap<std::optional<std::string_view>>;
// The MPDSR figures of a unit (nine keys, fixed order).
using Mpdsr = base::OrderedMap<std::optional<double>>;

struct UnitResult {
    std::string unit;
    bool surgery = false;
    std::map<std::string, MonthResult> monthly;
    Values totals;
    base::OrderedMap<int> missing_months;
    std::string_view status = NO_DATA;
    double completeness_pct = 0.0;
    PeriodCheckMap checks;
    std::optional<double> score;
    std::string_view dq_class = GREY;
    // Each ratio over the months that hold both of its lines, as the checks
    // judge the same pairs; `left_out`: per indicator, the months holding
    // one of its lines only (any figure, 0 too, beside a blank), which its
    // ratio leaves out.
    Indicators performance;
    base::OrderedMap<std::vector<std::string>> left_out;
    // Per indicator of `left_out`: its two lines over the months it takes.
    base::OrderedMap<std::pair<double, double>> left_out_counts;
    Bands bands;
    Mpdsr mpdsr;
    std::optional<double> performance_score;
    std::string_view performance_class = GREY;
    base::OrderedMap<std::string> extra;

    bool scored() const { return score.has_value(); }
    std::vector<std::string_view> hard_flags() const;
};

struct CheckShare {
    int flagged = 0;
    int assessed = 0;
    std::optional<double> share;
    bool operator==(const CheckShare&) const = default;
};

struct DistrictResult {
    std::string district;
    std::vector<UnitResult> facilities;
    std::optional<double> score;
    std::string_view dq_class = GREY;
    base::OrderedMap<int> classes;
    std::optional<double> pct_reporting;
    IdMap<CheckShare> checks;
    Values totals;
    // Each ratio over the facility-months that hold both of its lines;
    // `left_out`: per indicator, the facilities that leave a month out;
    // `ratio_counts`: per indicator, its two lines over the months taken.
    Indicators performance;
    base::OrderedMap<std::vector<std::string>> left_out;
    base::OrderedMap<std::pair<double, double>> ratio_counts;
    Bands bands;
    Mpdsr mpdsr;
    std::optional<double> performance_score;
    std::string_view performance_class = GREY;
};

struct Rate {
    std::optional<double> numerator;
    std::optional<double> denominator;
    std::optional<double> value;
    bool small_numbers = false;
    bool operator==(const Rate&) const = default;
};

struct Outlier {
    std::string unit;
    std::string variable;
    std::string month;
    double value = 0.0;
    double median = 0.0;
    std::optional<double> z;
    std::string_view severity;  // "outlier" or "extreme"
    bool operator==(const Outlier&) const = default;
};

using rh::RateMap;
using rh::FormCounts;
using rh::ReportCounts;

struct Reporting {
    long long expected = 0;
    long long received = 0;
    long long on_time = 0;
    base::OrderedMap<std::optional<std::string_view>> status;  // period month -> report word
    // Per form (its place among the RMA forms), the period months that
    // read "not_submitted" because that form was expected and not received
    // while another form of the month was; in period order. Empty for a
    // form sent whenever it was expected.
    std::array<std::vector<std::string>, RMA_FORM_COUNT> forms_missing;
    // Whether the form at `form` was not received in the month while
    // another form was.
    bool form_missing(std::size_t form, std::string_view month) const;
    // Whether some form, not all, was missing in the month.
    bool some_form_missing(std::string_view month) const;
    int window_months = 0;
    std::optional<double> rate;
    std::optional<double> on_time_rate;
};

struct QualityRank {
    std::string name;
    long long expected = 0;
    long long received = 0;
    long long on_time = 0;
    double filled = 0.0;
    long long facilities = 0;
    double coherence = 0.0;
    long long coherence_n = 0;
    double cross = 0.0;
    long long cross_n = 0;
    long long outliers = 0;
    long long tested = 0;
    long long silent = 0;
    long long silent_n = 0;

    std::optional<double> received_pct() const;
    std::optional<double> on_time_pct() const;
    std::optional<double> completeness() const;
    std::optional<double> coherence_pct() const;
    std::optional<double> cross_pct() const;
    std::optional<double> outlier_free() const;
    std::optional<double> deaths_recorded() const;
    std::array<std::optional<double>, 7> parts() const;
    std::optional<double> overall() const;
    bool operator==(const QualityRank&) const = default;
};

}  // namespace corvane::products::rh::engine
