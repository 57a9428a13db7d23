#pragma once
// The numbers of one unit (a facility, a district, the region) for one month
// or one period: review variable -> figure, where a blank (not reported)
// differs from 0.
//
// A `Values` holds its figures by variable position in a `Layout` built once
// per `Rules` (the variables in review-block order), so the rules read a
// figure by a fixed name (`Var::ANC1`) without any text look-up; access by
// name is there for callers that hold names. A blank is stored as NaN, and a
// NaN read from the store is a blank too: a `Values` never holds a number
// that means "missing". A name the layout does not hold reads as blank.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_hash.hpp"

namespace corvane::products::rh {

// Every variable name a rule of the review reads by name.
#define CORVANE_RH_VARS(X)                                                                              \
    X(ANC1) X(ANC4) X(LLIN_DISTRIBUTED) X(DELIVERIES_HF) X(AMTSL) X(CAESAREAN) X(OBST_COMPLICATIONS)   \
    X(EBF_COUNSEL_48H) X(PNC_6_10_DAYS) X(FP_COUNSELLED) X(FP_NEW_ACCEPTORS) X(LIVE_BIRTHS)             \
    X(STILLBIRTH_FRESH) X(STILLBIRTH_MACERATED) X(STILLBIRTHS_ALL) X(NEONATAL_DEATHS_EARLY)              \
    X(MAT_DEATHS_HF) X(MAT_DEATHS_COMMUNITY) X(MAT_DEATHS_REVIEWED) X(MAT_DEATHS_NOTIFIED)              \
    X(PERINATAL_DEATHS_REVIEWED) X(PERINATAL_DEATHS_NOTIFIED) X(IDSR_MAT_DEATHS)                        \
    X(ANC1_FIRST_TRIMESTER) X(BP_HIGH_PROTEINURIA) X(BP_HIGH) X(RESP_DISTRESS_ANC_OXYGEN)               \
    X(RESP_DISTRESS_ANC) X(SYPHILIS_TREATED) X(SYPHILIS_DIAGNOSED) X(HEPB_POSITIVE) X(HEPB_SCREENED)    \
    X(AMTSL_CARBETOCIN) X(PP_HYPOXAEMIA_OXYGEN) X(PP_HYPOXAEMIA) X(FP_POSTPARTUM_WOMEN)                 \
    X(FP_POSTABORTION_WOMEN) X(ABORTIONS) X(ASPHYXIA_RESUSCITATED) X(ASPHYXIA) X(PREMATURE)             \
    X(MD_CAUSES) X(NND_FIRST_WEEK_PNC) X(DEATHS_TOTAL_FACILITY) X(MAPE_EARLY_NEONATAL_DEATHS)           \
    X(NN_HYPOXAEMIC_DEATHS) X(NN_HYPOXAEMIA) X(IPT1) X(IPT2) X(IPT3) X(IPT4_PLUS)                      \
    X(DELIVERIES_COMMUNITY) X(PNC_6_WEEKS) X(MOTHER_STAY_48H) X(PNC_NEWBORN_48H) X(PNC_NEWBORN_6_10)     \
    X(FP_VISITS)

enum class Var : std::uint8_t {
#define CORVANE_RH_ENUM(name) name,
    CORVANE_RH_VARS(CORVANE_RH_ENUM)
#undef CORVANE_RH_ENUM
        COUNT_
};
inline constexpr std::size_t VAR_COUNT = static_cast<std::size_t>(Var::COUNT_);

// The name of a fixed variable ("ANC1").
std::string_view var_name(Var v);

inline constexpr double BLANK = std::numeric_limits<double>::quiet_NaN();
inline bool is_blank(double x) { return std::isnan(x); }

// The variables of one review, in order, with their positions.
class Layout {
public:
    explicit Layout(std::vector<std::string> names);
    std::size_t size() const { return names_.size(); }
    const std::vector<std::string>& names() const { return names_; }
    // -1 when the layout holds no such variable.
    int position(std::string_view name) const;
    int position(Var v) const { return known_[static_cast<std::size_t>(v)]; }

private:
    std::vector<std::string> names_;
    base::TextMap<int> index_;
    std::vector<int> known_;
};

class Values {
public:
    // Every variable blank, none settable (a month of a unit without layout).
    Values() = default;
    explicit Values(std::shared_ptr<const Layout> layout)
        : layout_(std::move(layout)), data_(layout_ ? layout_->size() : 0, BLANK) {}

    const std::shared_ptr<const Layout>& layout() const { return layout_; }

    // NaN when blank or not in the layout.
    double operator[](Var v) const {
        if (!layout_) return BLANK;
        int p = layout_->position(v);
        return p < 0 ? BLANK : data_[static_cast<std::size_t>(p)];
    }
    std::optional<double> get(std::string_view name) const;
    // std::out_of_range for a name the layout does not hold; nullopt or NaN
    // makes the figure blank.
    void set(std::string_view name, std::optional<double> value);
    void set(Var v, double value);

    double at(std::size_t position) const { return data_[position]; }
    void set_at(std::size_t position, double value) { data_[position] = value; }
    std::size_t size() const { return data_.size(); }
    // True when every figure is blank.
    bool all_blank() const;

    bool operator==(const Values& other) const;

private:
    std::shared_ptr<const Layout> layout_;
    std::vector<double> data_;
};

// The monthly activity report forms, in the order the reporting rates
// export lists them (RMA I, RMA II, RMA III); RMA II carries every
// reproductive-health line.
inline constexpr std::size_t RMA_FORM_COUNT = 3;
inline constexpr std::size_t RH_FORM_AT = 1;

// One form's counts of a facility-month; NaN where the export holds none.
struct FormCounts {
    double expected = BLANK;
    double actual = BLANK;
    bool operator==(const FormCounts& o) const;
};

// One facility-month's monthly-report counts, summed over the three
// monthly-report forms; NaN where the store holds no figure. Each form is
// also counted on its own: a facility may send some forms of a month and
// not another.
struct ReportCounts {
    double expected = BLANK;
    double actual = BLANK;
    double on_time = BLANK;
    std::array<FormCounts, RMA_FORM_COUNT> forms{};
    const FormCounts& rh_form() const { return forms[RH_FORM_AT]; }
    bool operator==(const ReportCounts& o) const;
};
// "YYYYMM" -> counts.
using RateMap = std::map<std::string, ReportCounts>;
// "YYYYMM" -> a unit's figures of that month, months ascending.
using MonthValues = std::map<std::string, Values>;

}  // namespace corvane::products::rh
