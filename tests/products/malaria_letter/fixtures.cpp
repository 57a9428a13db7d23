/*
 * Builds hand-written Review values for the tests of the malaria letter. The three public builders
 * start from the same eight facilities made by dunor(), then add look-back windows, scorecard rows
 * and, in two of them, population areas. finish() comes last in each, because it works out the
 * totals and the set of present lines from the units already in the review. Check results and
 * shares are written by hand beside the values, not computed from them, so a change to one calls
 * for a matching change to the other.
 */
#include "fixtures.hpp"

namespace corvane::testing::malaria_fixtures {

using engine::Review;
using engine::ScoreRow;
using engine::UnitResult;
using Values = std::initializer_list<std::pair<const char*, double>>;

// Fills one slot per entry of CHECKS(), in that order, so that check_index() can be used as a
// position in the result. If a key is given twice, the later spec wins.
engine::CheckResults checks(std::initializer_list<CheckSpec> set) {
    engine::CheckResults out;
    for (const auto& c : engine::CHECKS()) out.push_back(engine::CheckResult{c.key, "skip", std::nullopt, std::nullopt, {}});
    for (const CheckSpec& s : set) {
        // at() throws on an index outside the list, so a bad position stops the test instead of
        // writing past the end.
        auto& r = out.at(static_cast<std::size_t>(engine::check_index(s.key)));
        r.status = s.status;
        r.a = s.a;
        r.b = s.b;
    }
    return out;
}

// Leaves the id, district, stored flag and the morb and sev pairs at their defaults; callers that
// need them set them afterwards.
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

// Starts a facility off as flawless: all checks skipped and all shares full. dunor() then
// overwrites what should differ, and whatever it leaves alone keeps these values.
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
    // A received report counts as on time; with no actual value, on_time is empty too.
    u.on_time = actual;
    u.checks = checks();
    // Three clinical and two logistics shares, the same lengths as the stored flags set in
    // finish().
    u.clinical = {1.0, 1.0, 1.0};
    u.logistics = {1.0, 1.0};
    return u;
}

// Passes the completeness pair a second time as the promptness pair, so 3 of 3 received also means
// 3 of 3 on time.
ScoreRow row(const char* id, const char* name, std::optional<double> comp_num, std::optional<double> comp_den,
             std::optional<double> pos_num = std::nullopt, std::optional<double> pos_den = std::nullopt) {
    ScoreRow out = score_row(name, comp_num, comp_den, comp_num, comp_den, pos_num, pos_den);
    out.id = id;
    // A row with a positivity stored lines; one without stored none.
    out.stored = pos_num.has_value();
    return out;
}

engine::AreaRow area(const char* name, const char* district, double population, std::optional<double> confirmed,
                     std::optional<double> deaths, int facilities, int reporting) {
    engine::AreaRow a;
    a.name = name;
    // A null district leaves the field at its default; region_quarter() uses this for the area
    // "Lost".
    if (district) a.district = district;
    a.population = population;
    a.confirmed = confirmed;
    a.deaths = deaths;
    a.facilities = facilities;
    a.reporting = reporting;
    return a;
}

engine::Persistent persistent(const UnitResult& u, std::vector<std::string> flags) {
    return engine::Persistent{u.name, u.district, std::move(flags), u.id};
}

// The facilities of a district like Dunor.
std::vector<UnitResult> dunor(const char* district) {
    // The order of the units matters: the builders and the tests pick them by position, from 0 for
    // Alpha, 1 for Beta and 2 for Gamma to 7 for Theta.
    std::vector<UnitResult> units;
    // Old form: combined lines.
    UnitResult alpha = unit("dAlpha00001", "Alpha Health Centre", district, 1, 1, "reported",
                            {{"consultations_vuru", 120}, {"consultations", 120}, {"suspects_combined", 40},
                             {"tested_combined", 38}, {"tested_rdt", 30}, {"rdt_done", 30}, {"tested_micro", 8}, {"micro_done", 8}, {"simple_rdt", 12},
                             {"simple_micro", 3}, {"severe_rdt", 2}, {"severe_micro", 1}, {"severe_confirmed", 3},
                             {"admissions", 10}, {"deaths_all", 0}, {"malaria_deaths", 0}});
    // The pairs repeat the values above: 120 consultations to 40 suspects, 40 suspects to 38
    // tested, and 30 RDTs to 12 simple plus 2 severe positives, 14.
    alpha.checks = checks({{"c01", "ok", 120, 40}, {"c02", "ok", 40, 38}, {"c03t", "ok", 30, 14}});
    alpha.priority = "none";
    units.push_back(alpha);
    // 2026 form: split lines only; more confirmed than tested.
    UnitResult beta = unit("dBeta000001", "Beta Integrated Health Centre", district, 1, 1, "reported",
                           {{"consultations_rma", 80}, {"consultations", 80}, {"simple_clinical", 20},
                            {"severe_suspect", 5}, {"tested_rdt", 10}, {"rdt_done", 10}, {"simple_rdt", 12}, {"severe_rdt", 2},
                            {"deaths_all", 1}, {"malaria_deaths", 1}});
    // 12 simple plus 2 severe make 14 positives out of 10 tests, a ratio of 1.40.
    beta.checks = checks({{"c03t", "incoherent", 10, 14}});
    beta.priority = "several";
    // The empty third share goes with the third clinical line, which finish() marks as not stored.
    beta.clinical = {0.8, 1.0, std::nullopt};
    units.push_back(beta);
    // A gap to verify.
    UnitResult gamma = unit("dGamma00001", "Gamma Health Center", district, 1, 1, "reported",
                            {{"consultations_vuru", 60}, {"consultations", 60}, {"suspects_combined", 15},
                             {"tested_rdt", 15}, {"rdt_done", 15}, {"simple_rdt", 4}, {"admissions", 4}});
    // Gamma has 15 suspects but no tested_combined value, so the second figure of c02 is empty
    // rather than 0.
    gamma.checks = checks({{"c02", "gap", 15, std::nullopt}});
    gamma.priority = "one";
    gamma.logistics = {0.5, 1.0};
    units.push_back(gamma);
    // Delta is expected and sent nothing, while Epsilon's report arrived holding a single 0.
    units.push_back(unit("dDelta00001", "Delta Health Centre", district, 1, 0, "silent", {}));
    units.push_back(unit("dEpsil00001", "Epsilon Health Centre", district, 1, 1, "empty", {{"consultations", 0}}));
    // These pointers are taken after both units are in the vector and dropped before the next
    // push_back, which may move the elements and leave them dangling.
    for (UnitResult* nothing : {&units[3], &units[4]}) {
        nothing->clinical = {0.0, 0.0, std::nullopt};
        nothing->logistics = {0.0, 0.0};
        nothing->priority = "no_data";
    }
    // Values are entered although the actual count is 0. The shares stay at the full ones from
    // unit(), so a test that wants Zeta at zero has to set them itself.
    UnitResult zeta = unit("dZeta000001", "Zeta Health Centre", district, 1, 0, "unreceived",
                           {{"suspects_combined", 6}, {"tested_combined", 6}});
    zeta.priority = "clarify";
    units.push_back(zeta);
    // Eta has no expected count and yet holds a value, so it adds to the totals; Theta holds none.
    units.push_back(unit("dEta0000001", "Eta Health Centre", district, std::nullopt, std::nullopt, "unassigned",
                         {{"suspects_combined", 2}}));
    units.push_back(unit("dTheta00001", "Theta Health Centre", district, std::nullopt, std::nullopt, "outside", {}));
    return units;
}

// Adds up each line over the units: consultations in Dunor come to 120 + 80 + 60 + 0 = 260. An
// empty value would mark its line as present without adding to the total. Units changed after this
// call are not counted.
void finish(Review& r) {
    for (const UnitResult& u : r.units) u.values.for_each([&](int id, std::optional<double> v) {
        if (v) r.totals.add(id, *v);
        r.present.insert(std::string(corvane::products::malaria::lines::key_name(id)));
    });
    r.clinical_stored = {true, true, false};
    r.logistics_stored = {true, true};
    // Literal counts, not taken from the units: the one "rma" agrees with Beta's
    // consultations_rma, the two "vuru" with Alpha's and Gamma's consultations_vuru.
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
    r.previous_rows = {row("dAlpha00001", "Alpha Health Centre", 1, 1),
                       row("dBeta000001", "Beta Integrated Health Centre", 1, 1, 3, 4)};
    // row() has no parameters for these pairs, so Beta's are set by position once the list exists.
    r.previous_rows[1].sev_num = 2;
    r.previous_rows[1].sev_den = 4;
    r.previous_rows[1].morb_num = 30;
    r.previous_rows[1].morb_den = 80;
    // The trailing window ends with the reviewed month; the earlier window below is the same one
    // without it.
    r.trailing_months = {"202511", "202512", "202601"};
    r.trailing_rows = {row("dAlpha00001", "Alpha Health Centre", 3, 3, 12, 10),
                       row("dGamma00001", "Gamma Health Center", 1, 3, 5, 5), row("dDelta00001", "Delta Health Centre", 0, 3),
                       row("dTheta00001", "Theta Health Centre", std::nullopt, std::nullopt)};
    r.earlier_months = {"202511", "202512"};
    r.earlier_rows = {row("dBeta000001", "Beta Integrated Health Centre", 2, 2, 11, 10),
                      row("dDelta00001", "Delta Health Centre", 1, 2)};
    // Positions 1 and 3 are Beta and Delta, so the units must be in place before this line.
    r.persistent = {persistent(r.units[1], {"positivity"}), persistent(r.units[3], {"completeness", "no_indicator"})};
    r.population_year = "2025";
    r.population_source = "dhis2";
    r.areas = {area("Gamma", "Dunor", 8000, 4, std::nullopt, 1, 1), area("Alpha", "Dunor", 12345, 37, 1, 3, 2),
               area("Beta", "Dunor", 5000, std::nullopt, std::nullopt, 4, 0)};
    finish(r);
    return r;
}

Review district_quarter() {
    Review r;
    r.scope = "Dunor";
    r.period = "2026Q1";
    r.months = {"202601", "202602", "202603"};
    r.units = dunor("Dunor");
    // The monthly vectors hold three entries, in the order of r.months. The unit's own checks sit
    // in the last month, but its own clinical shares in the first.
    for (UnitResult& u : r.units) {
        u.month_status = {u.status, u.status, u.status};
        u.by_month = {checks(), checks(), u.checks};
        u.month_clinical = {u.clinical, {1.0, 0.5, std::nullopt}, {1.0, 0.5, std::nullopt}};
    }
    // 202602 is left out here and in the trailing window, which is why the trailing rows below
    // count out of 2 reports and not 3.
    r.held_months = {"202510", "202511", "202512", "202601", "202603"};
    r.previous_months = {"202510", "202511", "202512"};
    r.previous_rows = {row("dAlpha00001", "Alpha Health Centre", 3, 3)};
    r.trailing_months = {"202601", "202603"};
    r.trailing_rows = {row("dAlpha00001", "Alpha Health Centre", 2, 2), row("dEpsil00001", "Epsilon Health Centre", 2, 2),
                       row("dGamma00001", "Gamma Health Center", 2, 2, 8, 8)};
    r.earlier_months = r.previous_months;
    r.earlier_rows = r.previous_rows;
    r.population_year = "2026";
    finish(r);
    return r;
}

Review region_quarter() {
    Review r;
    r.scope = "REGION";
    r.period = "2026Q1";
    r.months = {"202601", "202602", "202603"};
    r.units = dunor("Dunor");
    // The three extra units go after the eight of dunor(), which keeps the earlier positions valid
    // and lets tests count back from the end.
    r.units.push_back(unit("dCentral001", "Central Health Centre", "Dunor", 1, 1, "reported",
                           {{"suspects_combined", 9}, {"tested_combined", 9}, {"tested_rdt", 9}, {"rdt_done", 9}, {"simple_rdt", 3}}));
    r.units.push_back(unit("mKappa00001", "Kappa Health Centre", "Mont Elvar", 1, 1, "reported",
                           {{"suspects_combined", 10}, {"tested_combined", 10}, {"tested_rdt", 10}, {"rdt_done", 10}, {"simple_rdt", 5}}));
    // Unlike Delta, this silent facility keeps the full shares from unit(); the regional grid test
    // expects 100.0% for Mont Elvar.
    r.units.push_back(unit("mCentral001", "Central Health Centre", "Mont Elvar", 1, 0, "silent", {}));
    for (UnitResult& u : r.units) {
        u.month_status = {u.status, u.status, u.status};
        u.by_month = {u.checks, checks(), checks()};
        u.month_clinical = {u.clinical, u.clinical, u.clinical};
    }
    r.held_months = {"202510", "202511", "202512", "202601", "202602", "202603"};
    r.previous_months = {"202510", "202511", "202512"};
    r.trailing_months = r.months;
    r.trailing_rows = {row("dAlpha00001", "Alpha Health Centre", 3, 3, 4, 10),
                       row("dCentral001", "Central Health Centre", 3, 3, 2, 5),
                       row("mKappa00001", "Kappa Health Centre", 3, 3, 6, 6),
                       row("mCentral001", "Central Health Centre", 0, 3)};
    // row() leaves the district unset. It has to be filled in before the copy into previous_rows
    // below, or the copies would lack it.
    r.trailing_rows[0].district = r.trailing_rows[1].district = "Dunor";
    r.trailing_rows[2].district = r.trailing_rows[3].district = "Mont Elvar";
    r.previous_rows = r.trailing_rows;
    r.earlier_months = r.previous_months;
    // The two Central facilities each carry their own history: only the one
    // in Mont Elvar had a problem before.
    r.earlier_rows = {row("dCentral001", "Central Health Centre", 3, 3, 2, 5),
                      row("mCentral001", "Central Health Centre", 1, 3)};
    // The last unit is Mont Elvar's Central; persistent() copies its id, which tells it from its
    // namesake in Dunor.
    r.persistent = {persistent(r.units[r.units.size() - 1], {"completeness"})};
    r.population_year = "2026";
    r.population_source = "mixed";
    r.areas = {area("Alpha", "Dunor", 12000, 20, 1, 3, 3), area("Kappa", "Mont Elvar", 9000, 5, std::nullopt, 2, 1),
               area("Lost", nullptr, 1000, std::nullopt, std::nullopt, 1, 0)};
    finish(r);
    return r;
}

}  // namespace corvane::testing::malaria_fixtures
