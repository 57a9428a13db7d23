/*
 * Collects a Dataset through chained calls that write into one shared d_ and a raw list of held
 * months. build() then works on a copy: it sorts the held months and derives the consultation and
 * RMA lines for each facility-month. sample() and regional() drive the same calls to make the two
 * ready fixtures. In both, the period's own months are filled first and the look-back months after
 * them.
 */
#include "builder.hpp"

#include <algorithm>
#include <set>

#include "core/periods.hpp"

namespace corvane::testing::malaria {

namespace data = products::malaria::data;
namespace lines = products::malaria::lines;
using products::malaria::FieldSet;
using products::malaria::LineMap;
using products::malaria::field_id;
using products::malaria::insert_field;
using products::malaria::merge_fields;

// Fixes the month windows up front, because later calls only add data to them. A one-month period
// looks back one month and gets a longer trailing window, while a longer period compares with as
// many months as it has and is its own trailing window.
Builder::Builder(std::string scope, std::string period) {
    d_.scope = std::move(scope);
    d_.period = std::move(period);
    d_.months = core::periods::months_for(d_.period);
    d_.previous = data::previous_month(d_.months);
    if (d_.months.size() == 1) {
        d_.previous_window = {*d_.previous};
        d_.trailing = data::trailing_window(d_.months);
    } else {
        const int n = static_cast<int>(d_.months.size());
        // Runs from the oldest month to the newest: for 2026Q1, n is 3 and the shifts -3, -2, -1
        // from 202601 give 202510, 202511, 202512.
        for (int i = 0; i < n; ++i) d_.previous_window.push_back(data::shift_month(d_.months.front(), i - n));
        d_.trailing = d_.months;
    }
    d_.population_year = d_.months.back().substr(0, 4);
    // All four counters start at zero so that a source no facility used still shows up as a key
    // with 0, as it does in a loaded Dataset.
    d_.consultation_sources = {{"rma", 0}, {"vuru", 0}, {"admissions_rma", 0}, {"deaths_all_rma", 0}};
}

Builder& Builder::unit(std::string id, std::string name, std::optional<std::string> district,
                       std::optional<std::string> area_id, std::optional<std::string> area) {
    d_.units.push_back(data::Unit{std::move(id), std::move(name), std::move(district), std::move(area_id), std::move(area)});
    return *this;
}

// A later call for the same facility, month and key replaces the total and the filled fields, but
// an under-five part set earlier stays when the later call gives none. The line's fields overall
// and per month are merged instead, so they grow with each call.
Builder& Builder::value(const std::string& unit, const std::string& month, std::string_view key, double total,
                        std::optional<double> u5, std::initializer_list<std::string_view> fields) {
    const int id = lines::key_id(key);
    d_.values[unit][month].set(id, total);
    if (u5) d_.u5[unit][month].set(id, *u5);
    FieldSet set;
    for (auto f : fields) insert_field(set, field_id(f));
    d_.filled[unit][month].set(id, set);
    FieldSet all = d_.fields.find(id) ? *d_.fields.find(id) : FieldSet{};
    merge_fields(all, set);
    d_.fields.set(id, all);
    merge_fields(d_.month_fields[id][month], set);
    held_.push_back(month);
    return *this;
}

Builder& Builder::rate(const std::string& unit, const std::string& month, std::optional<double> expected,
                       std::optional<double> actual, std::optional<double> on_time) {
    d_.rates[unit][month] = data::RateCell{expected, actual, on_time};
    held_.push_back(month);
    return *this;
}

Builder& Builder::population(const std::string& area_id, double people, std::string source) {
    d_.population.set(area_id, people);
    d_.population_source = std::move(source);
    return *this;
}

Builder& Builder::held(std::initializer_list<std::string> months) {
    held_.insert(held_.end(), months.begin(), months.end());
    return *this;
}

// Leaves d_ untouched, so it can be called halfway, as sample() does, and again after more values
// were added.
Dataset Builder::build() const {
    Dataset d = d_;
    std::set<std::string> held(held_.begin(), held_.end());
    d.held_months.assign(held.begin(), held.end());
    for (auto& [unit, months] : d.values) {
        for (auto& [month, cell] : months) {
            // A facility-month without under-five lines gets this throwaway map, so the derivation
            // has something to work on and d.u5 gains no entry for it.
            LineMap scratch;
            LineMap* under = &scratch;
            auto u = d.u5.find(unit);
            if (u != d.u5.end()) {
                auto m = u->second.find(month);
                if (m != u->second.end()) under = &m->second;
            }
            // Look-back months get their derived lines too, but only months of the period add to
            // the source counters.
            const bool counted = std::find(d.months.begin(), d.months.end(), month) != d.months.end();
            if (auto s = data::apply_consultations(cell, *under); s && counted) ++d.consultation_sources[*s];
            for (const auto& k : data::apply_rma_fallbacks(cell, *under))
                if (counted) ++d.consultation_sources[k + "_rma"];
        }
    }
    return d;
}

namespace {

// The older (combined) form of one facility-month, all lines coherent.
void older_form(Builder& b, const std::string& u, const std::string& m, double scale = 1.0) {
    const std::initializer_list<std::string_view> bands{"<5ans", ">=5ans (sans femmes enceintes)"};
    b.value(u, m, "consultations_vuru", 200 * scale, 80 * scale, bands);
    b.value(u, m, "suspects_combined", 40 * scale, 18 * scale, bands);
    b.value(u, m, "tested_combined", 38 * scale, 17 * scale, bands);
    b.value(u, m, "simple_confirmed", 20 * scale, 9 * scale, bands);
    b.value(u, m, "act_combined", 20 * scale, 9 * scale, bands);
    b.value(u, m, "severe_confirmed", 2 * scale, 1 * scale, bands);
    b.value(u, m, "severe_treated", 2 * scale, 1 * scale, bands);
    b.value(u, m, "admissions", 6 * scale);
    b.value(u, m, "tpi1", 5 * scale);
    b.value(u, m, "stk_asaq25", 30 * scale, std::nullopt, {"Stock au début du mois", "Quantité reçue"});
}

// The 2026 split form.
void split_form(Builder& b, const std::string& u, const std::string& m) {
    const std::initializer_list<std::string_view> bands{"<5ans", ">=5ans (sans femmes enceintes)"};
    b.value(u, m, "consultations_vuru", 180, 70, bands);
    b.value(u, m, "simple_clinical", 30, 12, bands);
    b.value(u, m, "severe_suspect", 4, 2, bands);
    b.value(u, m, "tested_rdt", 30, 12, bands);
    b.value(u, m, "simple_rdt", 14, 6, bands);
    b.value(u, m, "simple_micro", 0, 0, bands);
    b.value(u, m, "severe_rdt", 2, 1, bands);
    b.value(u, m, "act_al", 14, 6, bands);
    b.value(u, m, "inj_artesunate", 2, 1, bands);
    b.value(u, m, "rdt_done", 30, 12, bands);
    // The split form agrees with itself: 16 falciparum cases are the 14 simple and 2 severe RDT
    // positives, and the 7 under five are 6 and 1.
    b.value(u, m, "species_pf", 16, 7, bands);
    b.value(u, m, "simple_free", 6);  // no age split
    b.value(u, m, "tpi1", 4);
}

void fill(Builder& b, const std::vector<std::string>& months, bool split) {
    for (const auto& m : months) {
        // f1: a complete report every month.
        b.reported("f1", m);
        // Only f1 changes form with the period; f2 and f3 keep the older lines in 2026 as well.
        split ? split_form(b, "f1", m) : older_form(b, "f1", m);
        // f2: reports, with an impossible value (more tested than suspected)
        // and a gap (confirmed cases, no ACT).
        b.reported("f2", m);
        older_form(b, "f2", m, 0.5);
        // Has to follow older_form, whose value it replaces: at scale 0.5 that wrote 20 suspects
        // and 19 tested, and 30 tested now exceeds the 20.
        b.value("f2", m, "tested_combined", 30, 10, {"<5ans", ">=5ans (sans femmes enceintes)"});
        b.value("f2", m, "act_combined", 0, 0, {"<5ans"});
        // f3: values but no received report.
        b.rate("f3", m, 1, 0, 0);
        older_form(b, "f3", m, 0.3);
        // f4: a received report with an empty malaria section; RMA lines only.
        b.reported("f4", m);
        b.value("f4", m, "consultations_rma", 350);
        b.value("f4", m, "admissions_rma", 12, 5);
        // f5: silent.
        b.rate("f5", m, 1, 0, 0);
        // f6: closed, yet a late entry: values without any expected report.
        b.value("f6", m, "simple_confirmed", 0, 0, {"<5ans"});
    }
}

}  // namespace

Dataset sample(const std::string& period) {
    Builder b("Dunor", period);
    b.unit("f1", "Alpha Integrated Health Centre", "Dunor", "a1", "AS Alpha")
        .unit("f2", "Bravo Health Centre", "Dunor", "a1", "AS Alpha")
        .unit("f3", "Charlie Health Centre", "Dunor", "a2", "AS Charlie")
        .unit("f4", "Delta Health Centre", "Dunor", "a2", "AS Charlie")
        .unit("f5", "Echo Clinic", "Dunor", "a3", "AS Echo")
        .unit("f6", "[CLOSED] Foxtrot Health Centre", "Dunor", std::nullopt, std::nullopt)
        .population("a1", 12000)
        .population("a2", 8000);
    const auto months = core::periods::months_for(period);
    // Months are six digits, year first, so comparing text compares dates. The first month decides
    // for the whole period.
    const bool split = months.front() >= "202601";
    fill(b, months, split);
    // Look-back months, older form, f5 already silent and f2 already late.
    std::vector<std::string> back;
    // The loop's range binds to a member of the temporary Dataset, which keeps that Dataset alive
    // until the loop ends.
    for (const auto& m : b.build().previous_window) back.push_back(m);
    for (const auto& m : data::trailing_window(months))
        if (std::find(months.begin(), months.end(), m) == months.end()) back.push_back(m);
    // std::unique drops only neighbouring duplicates, hence the sort. For 202511 the list is
    // 202510 from the previous window, then 202509 and 202510 from the trailing one, and ends as
    // 202509, 202510.
    std::sort(back.begin(), back.end());
    back.erase(std::unique(back.begin(), back.end()), back.end());
    for (const auto& m : back) {
        b.reported("f1", m);
        older_form(b, "f1", m);
        b.rate("f2", m, 1, 0, 0);
        b.rate("f5", m, 1, 0, 0);
        b.reported("f3", m);
        older_form(b, "f3", m, 0.3);
    }
    return b.build();
}

Dataset regional(const std::string& period) {
    Builder b("REGION", period);
    // "Kel Health Centre" and "AS Kel" in two districts, distinct ids.
    b.unit("h1", "Kel Health Centre", "Hollin", "ha1", "AS Kel")
        .unit("h2", "Mor Health Centre", "Hollin", "ha2", "AS Mor")
        .unit("y1", "Kel Health Centre", "Yarrow", "ya1", "AS Kel")
        .population("ha1", 5000)
        .population("ha2", 4000)
        .population("ya1", 6000);
    const auto months = core::periods::months_for(period);
    for (const auto& m : months) {
        // Both same-named facilities send values without a received report.
        b.rate("h1", m, 1, 0, 0).reported("h2", m).rate("y1", m, 1, 0, 0);
        older_form(b, "h1", m);
        b.value("h2", m, "simple_confirmed", 3, 1, {"<5ans"});
        b.value("y1", m, "simple_confirmed", 7, 2, {"<5ans"});
    }
    // Before the period the Hollin facility was late, the Yarrow one fine.
    for (const auto& m : data::trailing_window(months)) {
        // Without this skip the rates set above would be overwritten, and y1 would count as
        // reported within the period. For a quarter the trailing window is the quarter itself, so
        // nothing is added here.
        if (std::find(months.begin(), months.end(), m) != months.end()) continue;
        b.rate("h1", m, 1, 0, 0);
        b.reported("y1", m);
        b.value("y1", m, "simple_confirmed", 7, 2, {"<5ans"});
    }
    return b.build();
}

}  // namespace corvane::testing::malaria
