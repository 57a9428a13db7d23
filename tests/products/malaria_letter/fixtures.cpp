#include "fixtures.hpp"

namespace corvane::testing::malaria_fixtures {

using engine::Review;
using engine::ScoreRow;
using engine::UnitResult;
using Values = std::initializer_list<std::pair<const char*, double>>;

engine::CheckResults checks(std::initializer_list<CheckSpec> set) {
    engine::CheckResults out;
    for (const auto& c : engine::CHECKS()) out.push_back(engine::CheckResult{c.key, "skip", std::nullopt, std::nullopt, {}});
    for (const CheckSpec& s : set) {
        auto& r = out.at(static_cast<std::size_t>(engine::check_index(s.key)));
        r.status = s.status;
        r.a = s.a;
        r.b = s.b;
    }
    return out;
}

ScoreRow score_row(const char* name, std::optional<double> comp_num, std::optional<double> comp_den,
                   std::optional<double> prompt_num, std::optional<double> prompt_den, std::optional<double> pos_num,
                   std::optional<double> pos_den) {
    ScoreRow r;
    r.name = name;
    r.comp_num = comp_num;
    r.comp_den = comp_den;
    r.prompt_num = prompt_num;
    r.prompt_den = prompt_den;
    r.pos_num = pos_num;
    r.pos_den = pos_den;
    return r;
}

namespace {

UnitResult unit(const char* id, const char* name, const char* district, std::optional<double> expected,
                std::optional<double> actual, const char* status, Values values) {
    UnitResult u;
    u.id = id;
    u.name = name;
    u.district = district;
    u.expected = expected;
    u.actual = actual;
    u.status = status;
    for (const auto& [k, v] : values) u.values.set(k, v);
    u.checks = checks();
    u.clinical = {1.0, 1.0, 1.0};
    u.logistics = {1.0, 1.0};
    return u;
}

ScoreRow row(const char* name, std::optional<double> comp_num, std::optional<double> comp_den,
             std::optional<double> pos_num = std::nullopt, std::optional<double> pos_den = std::nullopt) {
    return score_row(name, comp_num, comp_den, comp_num, comp_den, pos_num, pos_den);
}

// The facilities of a district like Dunor.
std::vector<UnitResult> dunor(const char* district) {
    std::vector<UnitResult> units;
    // Old form: combined lines.
    UnitResult alpha = unit("dAlpha00001", "Alpha Health Centre", district, 1, 1, "reported",
                            {{"consultations_vuru", 120}, {"consultations", 120}, {"suspects_combined", 40},
                             {"tested_combined", 38}, {"tested_rdt", 30}, {"tested_micro", 8}, {"simple_rdt", 12},
                             {"simple_micro", 3}, {"severe_rdt", 2}, {"severe_micro", 1}, {"severe_confirmed", 3},
                             {"admissions", 10}, {"deaths_all", 0}, {"malaria_deaths", 0}});
    alpha.checks = checks({{"c01", "ok", 120, 40}, {"c02", "ok", 40, 38}, {"c03t", "ok", 30, 14}});
    units.push_back(alpha);
    // 2026 form: split lines only; more confirmed than tested.
    UnitResult beta = unit("dBeta000001", "Beta Integrated Health Centre", district, 1, 1, "reported",
                           {{"consultations_rma", 80}, {"consultations", 80}, {"simple_clinical", 20},
                            {"severe_suspect", 5}, {"tested_rdt", 10}, {"simple_rdt", 12}, {"severe_rdt", 2},
                            {"deaths_all", 1}, {"malaria_deaths", 1}});
    beta.checks = checks({{"c03t", "incoherent", 10, 14}});
    beta.clinical = {0.8, 1.0, std::nullopt};
    units.push_back(beta);
    // A gap to verify.
    UnitResult gamma = unit("dGamma00001", "Gamma Health Center", district, 1, 1, "reported",
                            {{"consultations_vuru", 60}, {"consultations", 60}, {"suspects_combined", 15},
                             {"tested_rdt", 15}, {"simple_rdt", 4}, {"admissions", 4}});
    gamma.checks = checks({{"c02", "gap", 15, std::nullopt}});
    gamma.logistics = {0.5, 1.0};
    units.push_back(gamma);
    units.push_back(unit("dDelta00001", "Delta Health Centre", district, 1, 0, "silent", {}));
    units.push_back(unit("dEpsil00001", "Epsilon Health Centre", district, 1, 1, "empty", {{"consultations", 0}}));
    for (UnitResult* nothing : {&units[3], &units[4]}) {
        nothing->clinical = {0.0, 0.0, std::nullopt};
        nothing->logistics = {0.0, 0.0};
    }
    UnitResult zeta = unit("dZeta000001", "Zeta Health Centre", district, 1, 0, "unreceived",
                           {{"suspects_combined", 6}, {"tested_combined", 6}});
    units.push_back(zeta);
    units.push_back(unit("dEta0000001", "Eta Health Centre", district, std::nullopt, std::nullopt, "unassigned",
                         {{"suspects_combined", 2}}));
    units.push_back(unit("dTheta00001", "Theta Health Centre", district, std::nullopt, std::nullopt, "outside", {}));
    return units;
}

void finish(Review& r) {
    for (const UnitResult& u : r.units) u.values.for_each([&](int id, std::optional<double> v) {
        if (v) r.totals.add(id, *v);
    });
    r.clinical_stored = {true, true, false};
    r.logistics_stored = {true, true};
    r.consultation_sources = {{"rma", 1}, {"vuru", 2}, {"admissions_rma", 0}, {"deaths_all_rma", 3}};
}

}  // namespace

Review district_month() {
    Review r;
    r.scope = "Dunor";
    r.period = "202601";
    r.months = {"202601"};
    r.units = dunor("Dunor");
    r.held_months = {"202510", "202511", "202512", "202601"};
    r.previous_months = {"202512"};
    r.previous_rows = {row("Alpha Health Centre", 1, 1), row("Delta Health Centre", 1, 1, 3, 4)};
    r.trailing_months = {"202511", "202512", "202601"};
    r.trailing_rows = {row("Alpha Health Centre", 3, 3, 12, 10), row("Gamma Health Center", 1, 3, 5, 5),
                       row("Delta Health Centre", 0, 3)};
    finish(r);
    return r;
}

Review district_quarter() {
    Review r;
    r.scope = "Dunor";
    r.period = "2026Q1";
    r.months = {"202601", "202602", "202603"};
    r.units = dunor("Dunor");
    for (UnitResult& u : r.units) {
        u.month_status = {u.status, u.status, u.status};
        u.by_month = {checks(), checks(), u.checks};
        u.month_clinical = {u.clinical, {1.0, 1.0, 1.0}, {1.0, 0.5, std::nullopt}};
    }
    r.held_months = {"202510", "202511", "202512", "202601", "202603"};
    r.previous_months = {"202510", "202511", "202512"};
    r.previous_rows = {row("Alpha Health Centre", 3, 3)};
    r.trailing_months = {"202601", "202603"};
    r.trailing_rows = {row("Alpha Health Centre", 2, 2), row("Epsilon Health Centre", 2, 2),
                       row("Gamma Health Center", 2, 2, 8, 8)};
    finish(r);
    return r;
}

Review region_quarter() {
    Review r;
    r.scope = "REGION";
    r.period = "2026Q1";
    r.months = {"202601", "202602", "202603"};
    r.units = dunor("Dunor");
    r.units.push_back(unit("dCentral001", "Central Health Centre", "Dunor", 1, 1, "reported",
                           {{"suspects_combined", 9}, {"tested_combined", 9}, {"tested_rdt", 9}, {"simple_rdt", 3}}));
    r.units.push_back(unit("mKappa00001", "Kappa Health Centre", "Mont Elvar", 1, 1, "reported",
                           {{"suspects_combined", 10}, {"tested_combined", 10}, {"tested_rdt", 10}, {"simple_rdt", 5}}));
    r.units.push_back(unit("mCentral001", "Central Health Centre", "Mont Elvar", 1, 0, "silent", {}));
    for (UnitResult& u : r.units) {
        u.month_status = {u.status, u.status, u.status};
        u.by_month = {u.checks, checks(), checks()};
        u.month_clinical = {u.clinical, u.clinical, u.clinical};
    }
    r.held_months = {"202510", "202511", "202512", "202601", "202602", "202603"};
    r.previous_months = {"202510", "202511", "202512"};
    r.trailing_months = r.months;
    r.trailing_rows = {row("Alpha Health Centre", 3, 3, 4, 10), row("Central Health Centre", 3, 3, 2, 5)};
    r.trailing_rows[1].district = "Mont Elvar";
    finish(r);
    return r;
}

}  // namespace corvane::testing::malaria_fixtures
