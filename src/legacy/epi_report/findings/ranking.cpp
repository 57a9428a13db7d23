#include "legacy/epi_report/findings/ranking.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "base/text_forms.hpp"
#include "base/text_hash.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/config/periods.hpp"

namespace corvane::legacy::epi_report::dq_ranking {

using epi_data::Doses;
using epi_data::Model;
using epi_data::MonthDoses;
using epi_vocabulary::DOSE_ORDER;
using i18n::T;
using epi_reference_tables::DROPOUTS;

namespace {

bool is_region(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

// Where a code stands in DOSE_ORDER (its size for another code).
constexpr std::size_t slot_of(std::string_view code) {
    for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
        if (DOSE_ORDER[i] == code) return i;
    return DOSE_ORDER.size();
}

// An antigen -> doses map read once into DOSE_ORDER's places.
struct Slots {
    std::array<Value, DOSE_ORDER.size()> at{};
    explicit Slots(const Doses* doses) {
        if (!doses) return;
        for (const auto& [code, value] : *doses)
            if (const std::size_t i = slot_of(code); i < at.size()) at[i] = value;
    }
    // A place past DOSE_ORDER (a code outside it) holds nothing.
    const Value& operator[](std::size_t i) const {
        static const Value none;
        return i < at.size() ? at[i] : none;
    }
};

// The places of the dropout pairs' antigens, and of each contact group's.
struct Places {
    std::array<std::pair<std::size_t, std::size_t>, DROPOUTS.size()> pairs{};
    std::vector<std::vector<std::size_t>> groups;
    explicit Places(const std::vector<epi_contacts::ContactGroup>& contacts) {
        for (std::size_t p = 0; p < DROPOUTS.size(); ++p) pairs[p] = {slot_of(DROPOUTS[p].first), slot_of(DROPOUTS[p].last)};
        for (const auto& group : contacts) {
            std::vector<std::size_t>& places = groups.emplace_back();
            for (const auto& code : group.antigens) places.push_back(slot_of(code));
        }
    }
};

bool reported(const Model& model, const std::string& month, std::string_view name) {
    const epi_data::NameSet* facilities = model.reporting_facilities.find(month);
    return facilities && facilities->contains(name);
}

// The history of the scope for the model's months, or none without months.
History history_of(const Model& model, std::string_view scope, report_context::Memo& memo) {
    return model.months.empty() ? History{} : history(memo, scope, model.months);
}

// The vaccinating facilities ordered by case-folded name, equal names in
// the order given.
std::vector<std::string> folded_order(std::vector<std::string> names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (auto& name : names) keyed.emplace_back(base::casefold(name), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> ordered;
    ordered.reserve(keyed.size());
    for (auto& [folded, name] : keyed) ordered.push_back(std::move(name));
    return ordered;
}

// formatting::no_blue_cell with its percent sign (and the narrow space the
// French form sets before it) taken out.
std::string without_percent(std::string cell) {
    static constexpr std::string_view NARROW = "\u202f%";
    for (std::size_t at; (at = cell.find(NARROW)) != std::string::npos;) cell.erase(at, NARROW.size());
    std::erase(cell, '%');
    return cell;
}

}  // namespace

// ---------------------------------------------------------------- history and outliers

std::vector<std::string> previous_months(std::string_view first, int count) {
    if (first.size() < 6) throw std::invalid_argument("not a month: " + std::string(first));
    for (char c : first.substr(0, 6))
        if (c < '0' || c > '9') throw std::invalid_argument("not a month: " + std::string(first));
    int year = std::stoi(std::string(first.substr(0, 4)));
    int month = std::stoi(std::string(first.substr(4, 2)));
    std::vector<std::string> months;
    for (int i = 0; i < count; ++i) {
        if (--month == 0) {
            --year;
            month = 12;
        }
        months.push_back(std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month));
    }
    std::sort(months.begin(), months.end());
    return months;
}

Past past_of(const MonthDoses& months) {
    Past past;
    past.reserve(months.size());
    for (const auto& [month, doses] : months) past.emplace_back(month, &doses);
    return past;
}

const Past& History::of(std::string_view facility) const {
    static const Past none;
    const Past* held = facilities.find(facility);
    return held ? *held : none;
}

bool History::operator==(const History& other) const {
    if (facilities.size() != other.facilities.size()) return false;
    for (const auto& [facility, past] : facilities) {
        const Past* theirs = other.facilities.find(facility);
        if (!theirs || theirs->size() != past.size()) return false;
        for (std::size_t i = 0; i < past.size(); ++i)
            if (past[i].first != (*theirs)[i].first || !(*past[i].second == *(*theirs)[i].second)) return false;
    }
    return true;
}

History history(report_context::Memo& memo, std::string_view scope, const std::vector<std::string>& months) {
    if (months.empty()) throw std::invalid_argument("a history needs the period's first month");
    History past;
    for (const std::string& month : previous_months(months.front())) {
        past.models.push_back(memo.shared_model(scope, month));
        for (const auto& [facility, by_month] : past.models.back()->facility_months) {
            Past& entry = epi_data::entry(past.facilities, facility);
            for (const auto& [code, doses] : by_month) entry.emplace_back(code, &doses);
        }
    }
    return past;
}

History history(const Cache& parsed, std::string_view scope, const std::vector<std::string>& months) {
    report_context::Memo own(parsed);
    return history(own, scope, months);
}

double median(std::vector<double> values) {
    if (values.empty()) throw std::invalid_argument("the median of no values");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

namespace {

// A series' median and median absolute deviation, taken once for all the
// values judged against it.
struct Usual {
    double median;
    double mad;
    explicit Usual(const std::vector<double>& past) : median(dq_ranking::median(past)) {
        std::vector<double> deviations;
        deviations.reserve(past.size());
        for (double x : past) deviations.push_back(std::fabs(x - median));
        mad = dq_ranking::median(std::move(deviations));
    }
    bool outlier(double value) const {
        if (value < SMALL && median < SMALL) return false;
        if (mad == 0) return std::fabs(value - median) >= std::max(SMALL, median / 2.0);
        return std::fabs(0.6745 * (value - median) / mad) > Z_LIMIT;
    }
};

// The usual level of each antigen of DOSE_ORDER that has at least
// MIN_HISTORY earlier values at the facility (none for the others).
std::vector<std::optional<Usual>> usual_levels(const Past& past) {
    std::vector<std::optional<Usual>> levels(DOSE_ORDER.size());
    if (past.size() < static_cast<std::size_t>(MIN_HISTORY)) return levels;
    // Each month's doses read once, in month order, into the series of
    // their antigen.
    std::array<std::vector<double>, DOSE_ORDER.size()> series;
    for (const auto& [month, doses] : past)
        for (const auto& [code, value] : *doses)
            if (const std::size_t i = slot_of(code); i < series.size()) series[i].push_back(value);
    for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
        if (static_cast<int>(series[i].size()) >= MIN_HISTORY) levels[i].emplace(series[i]);
    return levels;
}

}  // namespace

bool is_outlier(double value, const std::vector<double>& past) { return Usual(past).outlier(value); }

// ---------------------------------------------------------------- scored rows

Value Row::share(Value part, Value whole) {
    if (!part || !whole || *whole == 0) return std::nullopt;
    return 100.0 * *part / *whole;
}
Value Row::received_pct() const { return share(received, months); }
Value Row::on_time_pct() const { return share(on_time, on_time_basis); }
Value Row::recorded_pct() const { return share(recorded, antigens); }
Value Row::coherence_pct() const { return share(passed, checks); }
Value Row::outlier_free() const { return share(tested - outliers, tested); }

std::vector<Value> Row::parts() const {
    return {received_pct(), on_time_pct(), recorded_pct(), coherence_pct(), outlier_free()};
}

Value Row::overall() const {
    double sum = 0;
    int count = 0;
    for (const Value& part : parts())
        if (part) {
            sum += *part;
            ++count;
        }
    return count ? Value(sum / count) : std::nullopt;
}

namespace {

// A facility's reporting counts: the first entry whose name folds to the
// facility's, or none.
const epi_data::UnitCounts* counts_of(const Model& model, std::string_view name) {
    const std::string folded = base::casefold(name);
    for (const auto& [facility, its] : model.facility_reporting_counts)
        if (base::casefold(facility) == folded) return &its;
    return nullptr;
}

// The reporting counts of a model by folded facility name, the first entry
// of each folded name kept.
base::TextMap<const epi_data::UnitCounts*> counts_by_folded_name(const Model& model) {
    base::TextMap<const epi_data::UnitCounts*> index;
    for (const auto& [facility, its] : model.facility_reporting_counts) index.emplace(base::casefold(facility), &its);
    return index;
}

Row scored_row(const Model& model, std::string_view name, const Past& past, const epi_data::UnitCounts* counts,
               const std::vector<epi_contacts::ContactGroup>& groups) {
    Row row{.name = std::string(name)};
    row.months = static_cast<int>(model.months.size());
    row.antigens = static_cast<int>(DOSE_ORDER.size());
    for (const std::string& month : model.months)
        if (reported(model, month, name)) ++row.received;

    const auto [on_time, basis] = epi_data::on_time_pair(counts);
    const Value capped = epi_data::shown_on_time(on_time, static_cast<double>(row.received));
    if (capped && basis && *basis != 0) {
        row.on_time = std::min(*capped, *basis);
        row.on_time_basis = *basis;
    }

    // The facility's totals of the period (Model::facility), looked up once.
    const Slots totals(model.facilities.find(name));
    for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
        if (totals[i]) ++row.recorded;

    const Places places(groups);
    for (const auto& [first, last] : places.pairs) {
        const Value& started = totals[first];
        const Value& finished = totals[last];
        if (started && *started != 0 && finished) {
            ++row.checks;
            if (*finished <= *started) ++row.passed;
        }
    }
    for (const auto& group : places.groups) {
        std::vector<double> given;
        for (std::size_t i : group)
            if (const Value& v = totals[i]; v && *v != 0) given.push_back(*v);
        if (given.size() < 2) continue;
        ++row.checks;
        const auto [low, high] = std::minmax_element(given.begin(), given.end());
        if ((*high - *low) / *high * 100.0 <= epi_contacts::CONSISTENCY_LIMIT) ++row.passed;
    }

    const MonthDoses* current = model.facility_months.find(name);
    const std::vector<std::optional<Usual>> levels = usual_levels(past);
    if (std::none_of(levels.begin(), levels.end(), [](const auto& level) { return level.has_value(); })) return row;
    for (const std::string& month : model.months) {
        const Slots values(current ? current->find(month) : nullptr);
        for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i) {
            if (!levels[i] || !values[i]) continue;
            ++row.tested;
            if (levels[i]->outlier(*values[i])) ++row.outliers;
        }
    }
    return row;
}

}  // namespace

Row facility_row(const Model& model, std::string_view name, const Past& past) {
    return scored_row(model, name, past, counts_of(model, name), epi_contacts::SAME_CONTACT());
}

Row combine(std::string name, const std::vector<Row>& rows) {
    Row sum{.name = std::move(name)};
    for (const Row& row : rows) {
        sum.months += row.months;
        sum.received += row.received;
        sum.on_time += row.on_time;
        sum.on_time_basis += row.on_time_basis;
        sum.recorded += row.recorded;
        sum.antigens += row.antigens;
        sum.passed += row.passed;
        sum.checks += row.checks;
        sum.outliers += row.outliers;
        sum.tested += row.tested;
    }
    return sum;
}

std::pair<std::vector<Row>, std::string> rows_for(const Model& model, std::string_view scope,
                                                  report_context::Memo& memo) {
    const std::vector<std::string> facilities = model.vaccinating_facilities(scope);
    const History past = history_of(model, scope, memo);
    std::vector<Row> rows;
    rows.reserve(facilities.size());
    const auto counts = counts_by_folded_name(model);
    const auto contacts = epi_contacts::SAME_CONTACT();
    for (const std::string& facility : facilities) {
        const auto found = counts.find(base::casefold(facility));
        rows.push_back(scored_row(model, facility, past.of(facility), found == counts.end() ? nullptr : found->second,
                                  contacts));
    }
    if (!is_region(scope)) return {std::move(rows), T("Health facility", "Formation sanitaire")};

    std::map<std::string, std::vector<Row>> by_district;  // ordered by code point (UTF-8 bytes)
    for (Row& row : rows) {
        const std::string* district = model.facility_district.find(row.name);
        const std::string group = district && !district->empty() ? *district : std::string(formatting::DASH);
        by_district[group].push_back(std::move(row));
    }
    std::vector<Row> districts;
    districts.reserve(by_district.size());
    for (const auto& [name, members] : by_district) districts.push_back(combine(name, members));
    return {std::move(districts), T("District", "District")};
}

std::pair<std::vector<Row>, std::string> rows_for(const Model& model, std::string_view scope, const Cache& parsed) {
    report_context::Memo own(parsed);
    return rows_for(model, scope, own);
}

// ---------------------------------------------------------------- the ranking section

std::vector<Ranked> ranked(const std::vector<Row>& rows) {
    struct Keyed {
        Value overall;
        std::string folded;
        const Row* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const Row& row : rows) keyed.push_back({row.overall(), base::casefold(row.name), &row});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.overall.has_value() != b.overall.has_value()) return a.overall.has_value();
        const double x = a.overall.value_or(0.0), y = b.overall.value_or(0.0);
        if (x != y) return x > y;
        return a.folded < b.folded;
    });
    std::vector<double> printed;
    for (const Keyed& k : keyed)
        if (k.overall) printed.push_back(base::round_half_even(*k.overall, 1));
    std::vector<Ranked> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        std::optional<int> rank;
        if (k.overall) {
            const double own = base::round_half_even(*k.overall, 1);
            rank = 1 + static_cast<int>(std::count_if(printed.begin(), printed.end(), [&](double p) { return p > own; }));
        }
        out.push_back({rank, *k.row});
    }
    return out;
}

Lines section(const report_context::Context& ctx, const Cache& parsed, std::string_view heading) {
    std::optional<report_context::Memo> local;
    auto [rows, unit] = rows_for(ctx.model, ctx.scope, report_context::memo_over(ctx, parsed, local));
    Lines lines{std::string(heading), ""};
    const std::vector<Ranked> order = ranked(rows);
    if (std::none_of(order.begin(), order.end(), [](const Ranked& r) { return r.rank.has_value(); })) {
        lines.push_back(T("No unit could be ranked.", "Aucune unit\u00e9 n'a pu \u00eatre class\u00e9e."));
        lines.emplace_back();
        return lines;
    }
    std::vector<const Column*> kept;
    for (const Column& column : COLUMNS)
        if (std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return (row.*column.share)().has_value(); }))
            kept.push_back(&column);

    std::vector<std::vector<std::string>> table;
    table.reserve(order.size());
    for (const auto& [rank, row] : order) {
        std::vector<std::string> cells{rank ? formatting::num(*rank) : std::string(formatting::DASH), row.name};
        for (const Column* column : kept) {
            std::string cell = formatting::no_blue_cell((row.*column->share)(), 0);
            if (column->share == &Row::outlier_free && row.tested != 0)
                cell += " (" + std::to_string(row.outliers) + ")";
            cells.push_back(std::move(cell));
        }
        const Value overall = row.overall();
        cells.push_back(overall ? without_percent(formatting::no_blue_cell(overall, 1)) : std::string(formatting::DASH));
        table.push_back(std::move(cells));
    }
    std::vector<std::string> header{T("Rank", "Rang"), unit};
    for (const Column* column : kept) header.push_back(T(column->en, column->fr));
    header.push_back(T("Overall", "Global"));
    const std::string label = ctx.period_label();
    const auto caption = T("Data quality ranking, " + label + " (best first)",
                           "Classement de la qualit\u00e9 des donn\u00e9es, " + label + " (du meilleur au moins bon)");
    for (auto& line : formatting::table(header, table, caption)) lines.push_back(std::move(line));

    const std::string limit = base::format_fixed(epi_contacts::CONSISTENCY_LIMIT, 0);
    lines.push_back(T(
        "Each column is one data quality issue, out of 100: months the report was received; reports received on "
        "time, of those DHIS2 expected; antigens recorded at all; coherence checks passed (no third dose above the "
        "first on the dropout pairs, no gap above " +
            limit +
            "% between antigens given at the same contact); and values that are not outliers against the facility's "
            "own 12 months before the period (the number of outliers in brackets). Overall is the mean of the "
            "columns. A dash cannot be measured and is left out of the mean, not counted as zero. Equal overall "
            "shares share a rank.",
        "Chaque colonne est un probl\u00e8me de qualit\u00e9 des donn\u00e9es, sur 100 : mois o\u00f9 le rapport a "
        "\u00e9t\u00e9 re\u00e7u ; rapports re\u00e7us \u00e0 temps, sur ceux attendus par DHIS2 ; antig\u00e8nes "
        "renseign\u00e9s ; contr\u00f4les de coh\u00e9rence r\u00e9ussis (pas de troisi\u00e8me dose au-dessus de la "
        "premi\u00e8re sur les paires d'abandon, pas d'\u00e9cart au-dessus de " +
            limit +
            " % entre antig\u00e8nes d'un m\u00eame contact) ; et valeurs non aberrantes par rapport aux 12 mois "
            "pr\u00e9c\u00e9dant la p\u00e9riode dans la formation (nombre de valeurs aberrantes entre "
            "parenth\u00e8ses). Global est la moyenne des colonnes. Un tiret ne peut \u00eatre mesur\u00e9 et sort "
            "de la moyenne, il ne compte pas z\u00e9ro. Les parts globales \u00e9gales partagent un rang."));
    lines.emplace_back();
    return lines;
}

// ---------------------------------------------------------------- problems by facility and month

std::string _label(std::string_view code) { return epi_vocabulary::label_of(code); }

namespace {

// One facility's problems, the contact groups read once by the caller.
std::vector<Problem> problems_of(const Model& model, std::string_view name, const Past& past,
                                 const std::vector<epi_contacts::ContactGroup>& groups) {
    const MonthDoses* current = model.facility_months.find(name);
    // Each month of the period's values, in DOSE_ORDER's places.
    std::vector<Slots> months;
    months.reserve(model.months.size());
    for (const std::string& month : model.months) months.emplace_back(current ? current->find(month) : nullptr);
    // The antigens the facility filled in at least once in the period.
    std::array<bool, DOSE_ORDER.size()> filled{};
    if (current)
        for (const auto& [month, doses] : *current)
            for (const auto& [code, value] : doses)
                if (const std::size_t i = slot_of(code); i < filled.size()) filled[i] = true;
    const Places places(groups);

    std::vector<Problem> problems;
    std::optional<std::vector<std::optional<Usual>>> levels;  // taken at the first month reported
    for (std::size_t m = 0; m < model.months.size(); ++m) {
        const std::string& month = model.months[m];
        const Slots& values = months[m];
        const auto add = [&](std::string problem, std::string figures, std::string correction) {
            problems.push_back({month, std::move(problem), std::move(figures), std::move(correction)});
        };
        if (!reported(model, month, name)) {
            add(T("No report", "Pas de rapport"),
                T("No EPI value received for the month", "Aucune valeur PEV re\u00e7ue pour le mois"),
                T("Send the report, or confirm the facility did not vaccinate",
                  "Transmettre le rapport, ou confirmer que la formation n'a pas vaccin\u00e9"));
            continue;
        }
        for (std::size_t p = 0; p < DROPOUTS.size(); ++p) {
            const auto& pair = DROPOUTS[p];
            const Value& started = values[places.pairs[p].first];
            const Value& finished = values[places.pairs[p].second];
            if (!started || *started == 0 || !finished || *finished <= *started) continue;
            const std::string name_of(pair.name);
            add(T("Negative dropout (" + name_of + ")", "Abandon n\u00e9gatif (" + name_of + ")"),
                _label(pair.last) + " " + formatting::num(finished) + " > " + _label(pair.first) + " " +
                    formatting::num(started),
                T("Check " + _label(pair.last) + " against " + _label(pair.first) + " in the register",
                  "V\u00e9rifier " + _label(pair.last) + " et " + _label(pair.first) + " dans le registre"));
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto& group = groups[g];
            std::vector<std::pair<std::string_view, double>> given;
            for (std::size_t k = 0; k < group.antigens.size(); ++k)
                if (const Value& v = values[places.groups[g][k]]; v && *v != 0) given.emplace_back(group.antigens[k], *v);
            if (given.size() < 2) continue;
            std::size_t high = 0, low = 0;
            for (std::size_t i = 1; i < given.size(); ++i) {
                if (given[i].second > given[high].second) high = i;
                if (given[i].second < given[low].second) low = i;
            }
            const double spread = (given[high].second - given[low].second) / given[high].second * 100.0;
            if (spread <= epi_contacts::CONSISTENCY_LIMIT) continue;
            add(T("Same-contact gap (" + group.phrase + ")", "\u00c9cart au m\u00eame contact (" + group.phrase + ")"),
                _label(given[high].first) + " " + formatting::num(given[high].second) + ", " + _label(given[low].first) +
                    " " + formatting::num(given[low].second) + " (" + formatting::pct(spread, 0) + ")",
                T("Confirm whether " + _label(given[low].first) + " was out of stock or not recorded",
                  "Confirmer si " + _label(given[low].first) + " \u00e9tait en rupture ou non enregistr\u00e9"));
        }
        std::string blank;
        for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
            if (filled[i] && !values[i]) blank += (blank.empty() ? "" : ", ") + _label(DOSE_ORDER[i]);
        if (!blank.empty())
            add(T("Antigen left blank", "Antig\u00e8ne non renseign\u00e9"), blank,
                T("Enter the doses, or 0 if none were given",
                  "Saisir les doses, ou 0 si aucune n'a \u00e9t\u00e9 administr\u00e9e"));
        std::string outliers;
        if (!levels) levels = usual_levels(past);
        for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i) {
            const Value& value = values[i];
            if (!value || !(*levels)[i] || !(*levels)[i]->outlier(*value)) continue;
            outliers += (outliers.empty() ? "" : "; ") + _label(DOSE_ORDER[i]) + " " + formatting::num(value) + " (" +
                        T("usual", "habituel") + " " + formatting::num((*levels)[i]->median) + ")";
        }
        if (!outliers.empty())
            add(T("Outlier", "Valeur aberrante"), outliers,
                T("Check against the register; correct in DHIS2 if it is an entry error",
                  "V\u00e9rifier dans le registre ; corriger dans DHIS2 s'il s'agit d'une erreur"));
    }
    return problems;
}

}  // namespace

std::vector<Problem> monthly_problems(const Model& model, std::string_view name, const Past& past) {
    return problems_of(model, name, past, epi_contacts::SAME_CONTACT());
}

ProblemTable problem_table(const report_context::Context& ctx, const Cache& parsed) {
    const Model& model = ctx.model;
    std::optional<report_context::Memo> local;
    const History past = history_of(model, ctx.scope, report_context::memo_over(ctx, parsed, local));
    const std::vector<std::string> facilities = model.vaccinating_facilities(ctx.scope);
    const std::string label = ctx.period_label();
    const auto groups = epi_contacts::SAME_CONTACT();
    ProblemTable table;

    if (is_region(ctx.scope)) {
        base::OrderedMap<base::OrderedMap<int>> counts;  // district -> month -> problems
        for (const std::string& facility : facilities) {
            const std::string* district = model.facility_district.find(facility);
            const std::string group = district && !district->empty() ? *district : std::string(formatting::DASH);
            for (const Problem& problem : problems_of(model, facility, past.of(facility), groups)) {
                base::OrderedMap<int>& by_month = epi_data::entry(counts, group);
                epi_data::entry(by_month, problem.month) += 1;
            }
        }
        table.header.push_back(T("District", "District"));
        for (const std::string& month : model.months) table.header.push_back(periods::label(month, ctx.lang));
        table.header.push_back(T("Total", "Total"));
        std::vector<std::pair<int, const std::pair<std::string, base::OrderedMap<int>>*>> totals;
        for (const auto& district : counts) {
            int total = 0;
            for (const auto& [month, n] : district.second) total += n;
            totals.emplace_back(total, &district);
        }
        std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [total, district] : totals) {
            std::vector<std::string> row{district->first};
            for (const std::string& month : model.months) {
                const int* n = district->second.find(month);
                row.push_back(formatting::num(n ? *n : 0));
            }
            row.push_back(formatting::num(total));
            table.rows.push_back(std::move(row));
        }
        table.caption = T("Data quality problems by district and month, " + label,
                          "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par district et par mois, " + label);
        return table;
    }

    for (const std::string& facility : folded_order(facilities))
        for (Problem& problem : problems_of(model, facility, past.of(facility), groups))
            table.rows.push_back({facility, periods::label(problem.month, ctx.lang), std::move(problem.problem),
                                  std::move(problem.figures), std::move(problem.correction)});
    table.header = {T("Health facility", "Formation sanitaire"), T("Month", "Mois"), T("Problem", "Probl\u00e8me"),
                    T("Figures", "Chiffres"), T("Correction", "Correction")};
    table.caption = T("Data quality problems by facility and month, " + label,
                      "Probl\u00e8mes de qualit\u00e9 des donn\u00e9es par formation et par mois, " + label);
    return table;
}

Lines problems_section(const report_context::Context& ctx, const Cache& parsed, std::string_view heading) {
    ProblemTable table = problem_table(ctx, parsed);
    Lines lines{"[[PAGE:PORTRAIT]]", "", std::string(heading), ""};
    const auto append_table = [&] {
        for (auto& line : formatting::table(table.header, table.rows, table.caption)) lines.push_back(std::move(line));
    };
    if (table.rows.empty()) {
        lines.push_back(T("No data quality problem was found in any facility or month.",
                          "Aucun probl\u00e8me de qualit\u00e9 des donn\u00e9es n'a \u00e9t\u00e9 trouv\u00e9, ni par "
                          "formation ni par mois."));
        lines.emplace_back();
        return lines;
    }
    if (is_region(ctx.scope)) {
        append_table();
        lines.push_back(T("Each count is one problem at one facility in one month. The facility, the figures and the "
                          "correction are listed in the district's own report.",
                          "Chaque nombre est un probl\u00e8me dans une formation pour un mois. La formation, les "
                          "chiffres et la correction figurent dans le rapport du district."));
        lines.emplace_back();
        return lines;
    }
    lines.push_back(T("Every problem the review found, at the facility and in the month it was entered, so the "
                      "facility can open the right register page. Facilities and months without a problem are not "
                      "listed.",
                      "Chaque probl\u00e8me trouv\u00e9 par la revue, dans la formation et le mois o\u00f9 il a "
                      "\u00e9t\u00e9 saisi, pour que la formation ouvre la bonne page du registre. Les formations et "
                      "les mois sans probl\u00e8me ne sont pas list\u00e9s."));
    lines.emplace_back();
    append_table();
    return lines;
}

}  // namespace corvane::legacy::epi_report::dq_ranking
