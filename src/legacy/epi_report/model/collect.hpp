#pragma once
// The non-dose collector as the model build drives it: the rows of one
// build filed one after another, each element and category pair classified
// once, and the stores of a run of rows of one facility (its district's and
// its own) looked up once for the run.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace detail {

// The regional scope, in any case.
inline bool region_scope(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

// What the classifiers said of the element and category texts met.
struct NonDoseClasses {
    enum class Kind { activity, defaulter, stock, cold_chain, aefi, other };
    struct Element {
        Kind kind = Kind::other;
        std::string key;  // the activity, defaulter, vaccine or cold-chain key
        bool management_form = false;  // an element of the EPI management form (GAS-PEV)
    };
    struct Category {
        std::string state;                     // an activity's or defaulter's, "total" for none
        std::optional<std::string> movement;   // a stock line's
        std::optional<std::string> severity;   // an adverse event's
    };

    // The first classifier that reads the element decides.
    const Element& element(std::string_view text);
    const Category& category(std::string_view text);

    base::TextMap<Element> elements;  // node-based: the entries stay where they are
    base::TextMap<Category> categories;
};

// What the classifiers said of the antigen elements met.
struct DoseClasses {
    static constexpr int UNASKED = -2;
    std::vector<int> antigens;                         // by element name: its antigen's number, -1 for none
    std::unordered_map<std::uint64_t, bool> routine;   // element << 32 | category -> a counted dose
    std::vector<std::string> names;                    // the antigens by number, in the order first met
};

// The parts of _stock_add: whether a movement is a level ("opening",
// "closing"), a month's slot of levels (created empty; a node of the
// bucket's month map, which stays where it is while the map lives), and one
// level added to a slot.
bool is_level(std::string_view movement);
MonthLevels& month_levels(StockBucket& bucket, std::string_view month);
MonthLevels& reported_levels(StockBucket& bucket, std::string_view month);
void add_level(MonthLevels& slot, std::string_view movement, double value);
// One facility's closing of one month added to a district's or the scope's
// bucket (its facility_closings, created empty).
void add_facility_closing(StockBucket& bucket, std::string_view facility, std::string_view month, double value);

}  // namespace detail

}  // namespace corvane::legacy::epi_report::epi_data

namespace corvane::legacy::epi_report::ingest_epi {

struct ModelClasses {
    epi_data::detail::DoseClasses doses;
    std::shared_ptr<epi_data::detail::NonDoseClasses> non_dose = std::make_shared<epi_data::detail::NonDoseClasses>();
    // element << 32 | category -> what the non-dose classifiers said of each
    std::unordered_map<std::uint64_t, std::pair<const epi_data::detail::NonDoseClasses::Element*,
                                                const epi_data::detail::NonDoseClasses::Category*>>
        by_names;
};

}  // namespace corvane::legacy::epi_report::ingest_epi

namespace corvane::legacy::epi_report::epi_data {

// The cache's classifications, made on the first call.
ingest::ModelClasses& classes_of(ingest::Cache& cache);

class OtherRows {
public:
    // Throws std::logic_error for a model without its cache. With the
    // classifications of the model's cache (classes_of), the rows are
    // classified through them; without, through the model's own.
    explicit OtherRows(Model& model, ingest::ModelClasses* shared = nullptr);

    // From here on, the stock rows of a facility (its key) for which
    // `silent` holds are left out of every level, the facility named in
    // model.stock_left_out under its district.
    void leave_out_stock_of(std::function<bool(std::string_view facility)> silent) { silent_ = std::move(silent); }
    // From here on, a facility's opening and closing of a month for which
    // `carried` holds (no report of that month) are left out of the
    // district's and the scope's reported levels; one of the period's first
    // or last month names the facility in model.opening_left_out or
    // model.closing_left_out (its month filled in by the caller).
    void leave_out_levels_of(std::function<bool(std::string_view facility, std::string_view month)> carried) {
        carried_ = std::move(carried);
    }

    // Whether the row is a stock card's movement of the month: a quantity
    // received, used or lost, or days out of stock (not a balance, not the
    // month's need).
    bool moves_stock(const ingest::ValueRow& row);

    // _collect_other of a row of model.cache, by its own element and category.
    void collect(const ingest::ValueRow& row);
    void collect(const ingest::ValueRow& row, std::string_view element, std::string_view category);

private:
    using Element = detail::NonDoseClasses::Element;
    using Category = detail::NonDoseClasses::Category;
    detail::NonDoseClasses& classes();
    void file(const ingest::ValueRow& row, const Element& element, const Category& category);
    // The row's element and category classes, each pair of names asked once.
    std::pair<const Element*, const Category*> classes_of_row(const ingest::ValueRow& row);
    // The entries of the row's facility, district and element, looked up
    // again when the row is of another facility or element than the one
    // before. (Only a new key moves the entries of a map, and within such a
    // run only the run's own facility, district and element are keys added.)
    void meet(const ingest::ValueRow& row, const Element& element);

    Model& model_;
    const ingest::Cache& cache_;
    std::function<bool(std::string_view facility)> silent_;
    std::function<bool(std::string_view facility, std::string_view month)> carried_;
    ingest::ModelClasses* shared_;
    std::unordered_map<std::uint64_t, std::pair<const Element*, const Category*>> own_by_names_;

    bool met_ = false;
    ingest::Name facility_ = ingest::ABSENT, orgunit_ = ingest::ABSENT, district_ = ingest::ABSENT;
    std::string_view district_text_;
    std::string_view facility_key_;
    const Element* element_ = nullptr;
    // The element's stock buckets and activity states of the district, the
    // facility and the scope, each none until the run files a row there.
    std::array<StockBucket*, 3> buckets_{};
    std::array<States*, 3> states_{};
    // The month slots of those buckets for the month `levels_month_`, none
    // until the run files a level of that month.
    ingest::Name levels_month_ = ingest::ABSENT;
    std::array<MonthLevels*, 3> month_levels_{};
    // The district's and the scope's reported slots of that month (none at
    // the facility, and none for a month the facility sent no report in).
    std::array<MonthLevels*, 3> reported_levels_{};
    std::string_view carried_month_;  // that month's text when the facility sent no report in it
};

}  // namespace corvane::legacy::epi_report::epi_data
