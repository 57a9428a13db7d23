// Section 8 (malaria): the period's burden (suspected, tested and confirmed
// cases, test positivity, incidence, severity, deaths), the facility with
// the highest positivity, case management and prevention against their
// targets, the monthly cases, and the indicator and facility tables.
//
// Where the 2026 form splits a line that some facilities still fill under
// its older combined name, each facility counts with the larger of its two
// readings, never their sum (fac_max).
//
// The test positivity divides the positives by the tests of the same lines,
// facility by facility on the form it fills: the 2026 form's positive RDTs
// over its RDTs done where the facility records RDTs done, else the
// confirmed cases over the suspected cases tested (the older form's
// lines). The district's rate adds the facilities' positives and tests, and
// its sentence and table row say which lines it counts.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/markdown_safe.hpp"
#include "legacy/halvern/charts/chart_style.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/death_causes.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::fnum;
using i18n::fpct;
using i18n::T;

namespace {

constexpr std::string_view MALARIA_POPULATION_BAND = "Population_Totale (les deux sexe)";
constexpr std::string_view MALARIA_PREGNANT_BAND = "Population_Femmes enceintes attendues";
// Facilities below these counts are left out of the positivity ranking and
// of the facility table.
constexpr double MALARIA_MIN_TESTS = 20;
constexpr double MALARIA_MIN_SUSPECTS = 20;
// The share of suspected cases tested that the test-before-treat policy
// asks for (the indicator table's green grade).
constexpr double TEST_BEFORE_TREAT_TARGET = 95;

// Every quantity of the section, gathered once from the period's entries.
struct MalariaFigures {
    FacilityMap susp_fac, tested_fac, tdr_done_fac, tdr_pos_fac, simplepos_fac, sevconf_fac, act_fac, sevtreat_fac;
    double susp = 0, tested = 0, tdr_done = 0, tdr_pos = 0, simple_pos = 0, sev_conf = 0, confirmed = 0;
    // The test positivity's tests and positives of each facility that has a
    // rate, and their sums; how many facilities count on the RDT lines and
    // how many on the cases tested and confirmed.
    FacilityMap pos_tests_fac, positives_fac;
    double pos_tests = 0, positives = 0;
    std::size_t on_rdts = 0, on_cases = 0;
    double act = 0, sev_treat = 0, cons_palu = 0, all_cons = 0, deaths = 0;
    // The share of all consultations is counted from lines to validate.
    bool cons_share_to_validate = false;
    double tpi2 = 0, tpi3 = 0, milda = 0, anc1 = 0;
    AllDeaths all_deaths;
    // The malaria deaths by facility and the deaths given a cause past those
    // recorded: the deaths carry the doubt section 16 gives the cause where
    // such a facility counts them (deaths_doubted_by), and the share of the
    // deaths the causes list is to validate where any passes.
    FacilityMap deaths_fac;
    PairOver deaths_over;
    bool causes_past = false;
    // Whether the deaths carry that doubt (a facility past the deaths it
    // recorded counts them), which the note under the paragraph explains.
    bool deaths_past = false;
    double pop = 0, expected_pw = 0, period_pop = 0;
    // The areas whose facilities are counted but whose population the band
    // map lacks: every rate and coverage over it is to validate.
    std::vector<std::string> pop_gap;
    // The declared pairs of the section past their whole: more suspected
    // cases tested than received (a facility recording tests with no
    // suspected case included), more cases confirmed than tested.
    PairOver tested_over, confirmed_over;
    // More positives than tests at a facility the test positivity counts:
    // its positivity is not ranked, its cell and bar are marked.
    PairOver positive_over;
    // More confirmed cases treated than confirmed, simple (ACTs) or severe
    // (injectables): the treatment share is not graded.
    PairOver act_over, sevtreat_over;
    // More LLINs given at ANC than women received at ANC1 on the LLIN
    // line's form.
    PairOver llins_over;
    // The malaria consultations past the all-cause consultations they are
    // a share of, or counted beside a band of them left blank.
    PairOver cons_over;
    // The LLIN share is taken of another ANC1 line than section 3 gives.
    bool llins_of_other_anc1 = false;
    // The counts whose lines hold what cannot be (a count below zero, one no
    // register holds, a cell that held no number): each figure built on
    // them is to validate, and no grade or ranking is drawn from it.
    struct Doubts {
        bool susp = false, tested = false, tdr = false, simple = false, sev_conf = false, act = false,
             sev_treat = false, deaths = false, tpi2 = false, tpi3 = false, milda = false, anc1 = false,
             all_deaths = false;
        // The pairs of the section past their whole reach the counts that
        // are their parts: the cases tested past the suspected cases, the
        // confirmed past the tested. Every figure counted from such a count
        // (the incidence, the severe share, the case fatality, a
        // positivity on the cases tested and confirmed) is to validate.
        bool tested_past = false, confirmed_past = false;
        // The pairs past their whole reach the counts that are their
        // wholes: the suspected cases the tests exceed, the cases tested the
        // confirmed exceed, the confirmed cases their treatments exceed.
        // Every figure counted from such a count is to validate (and no
        // other: a positivity on RDTs counts no confirmed case).
        bool susp_past = false, tested_whole_past = false, confirmed_whole_past = false;
        // Of those, the simple confirmed cases alone (the ACTs past them):
        // the monthly chart draws their line, not the severe cases'.
        bool simple_whole_past = false;
        bool confirmed() const { return simple || sev_conf || confirmed_past || confirmed_whole_past; }
        // The simple confirmed cases take the doubt of their own cells and
        // of the pairs they enter (the confirmed past the cases tested, the
        // ACTs past them), not the severe cases' (the injectables past them).
        bool simple_confirmed() const { return simple || confirmed_past || simple_whole_past; }
        bool positivity() const { return tdr || tested || simple || sev_conf; }
    } doubt;
    // The facilities whose test positivity counts what cannot be: more
    // positives than tests, or, counted on the cases tested and confirmed,
    // a count of either past its whole. Not ranked; their cells and bars
    // are marked, and so is the district's rate that adds them.
    std::set<std::string> positivity_doubtful;
    // The facilities whose positivity is counted on the cases tested and
    // confirmed (no RDT done recorded).
    std::set<std::string> on_cases_fac;
    // The facilities whose cells on the section's lines cannot be: not
    // ranked, their rows marked.
    std::set<std::string> doubtful;
    // The facilities whose suspected cases, or confirmed cases, are the
    // whole a declared pair's part exceeds (more cases tested than received;
    // more cases treated than confirmed): that whole is doubted with its
    // part, and so is every share of the facility taken of it.
    std::set<std::string> susp_whole_past, confirmed_whole_past;
    // The cells the facilities left blank on the lines of the suspected,
    // tested and confirmed cases and of the positivity's RDTs (at the
    // facilities counted on them), counted as nothing.
    BlankCells susp_blank, tested_blank, confirmed_blank, rdt_blank;
    // Those on the lines of the IPT2 and IPT3 doses and of the LLINs given
    // at ANC, each on the line its count is read on.
    BlankCells tpi2_blank, tpi3_blank, milda_blank;
    // Those of the treatments: the simple cases on ACTs and the severe
    // cases on injectables.
    BlankCells act_blank, sevtreat_blank;
    // Whether a treatment share counts a cell left blank of its treated
    // cases beside the cases the facility-month holds, or one of those
    // cases beside its treated ones: counted as nothing, the share is to
    // validate, its cells named under the section.
    bool act_over_blank = false, sevtreat_over_blank = false;
    // Those of the deaths, on the line each facility's deaths are read on.
    BlankCells deaths_blank;
    // Whether any facility sent the IPT2 and IPT3 lines: a coverage of a
    // line no form holds is missing, not 0 %.
    bool tpi2_sent = false, tpi3_sent = false;
    // The facility-months the IPT2 and IPT3 counts lack (no form received,
    // or forms without the line), named where their coverages are read, and
    // whether most of them are missing (the coverage is then to validate,
    // neither graded nor judged). A month whose cell was left blank is named
    // with the cells.
    MissingMonths tpi2_gaps, tpi3_gaps;
    bool tpi2_mostly = false, tpi3_mostly = false;
    // The women received at ANC1 the LLIN share is taken of, counted in
    // months whose form came without the LLIN line: the share counts them
    // over no net, and is to validate; the note names those months.
    bool llins_parts_lacking = false;
    std::string llins_parts_note;
    // The cells a facility's test positivity counts: its RDT lines', or
    // its cases tested and confirmed.
    BlankCells positivity_blank(const std::string& facility) const {
        BlankCells counted = on_cases_fac.contains(facility) ? tested_blank : rdt_blank;
        if (on_cases_fac.contains(facility)) counted.add(confirmed_blank);
        BlankCells out;
        if (const auto at = counted.of.find(facility); at != counted.of.end()) out.of[facility] = at->second;
        return out;
    }
};

// The rows of `doc` on the lines the patterns find.
Rows malaria_rows(const Json& doc, std::initializer_list<const base::Regex*> lines) {
    Rows rows;
    for (const Json* entry : Entries(indicators(doc))) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (std::any_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return rx->contains(element); }))
            rows.push_back(entry);
    }
    return rows;
}

bool malaria_lines_doubtful(const Json& doc, std::initializer_list<const base::Regex*> lines) {
    // The section's own pairs mark the parts they count (pair_over); a whole
    // a facility left blank while its part is counted is no
    // whole (wholes_left_blank).
    return std::any_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return !lines_doubt(doc, *rx).empty(); }) ||
           !wholes_left_blank(doc, malaria_rows(doc, lines)).empty();
}

// The facilities whose count on those lines is the whole a declared pair's
// part exceeds (wholes_past): which of the two holds the error is not
// known, so the whole is doubted with its part, as the regional column of
// the district's figure is (column_whole_doubted).
std::set<std::string> malaria_wholes_past(const Json& doc, std::initializer_list<const base::Regex*> lines) {
    return wholes_past(doc, malaria_rows(doc, lines));
}

void malaria_doubts(const Json& doc, MalariaFigures& m) {
    auto& d = m.doubt;
    d.susp = malaria_lines_doubtful(doc, {&MAL_SUSP_RX(), &MAL_SUSP_SPLIT_RX()});
    d.tested = malaria_lines_doubtful(doc, {&MAL_TESTED_RX(), &MAL_TESTED_SPLIT_RX()});
    d.tdr = malaria_lines_doubtful(doc, {&MAL_TDRDONE_RX(), &MAL_TDRPOS_RX()});
    d.simple = malaria_lines_doubtful(doc, {&MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX()});
    d.sev_conf = malaria_lines_doubtful(doc, {&MAL_SEVCONF_RX(), &MAL_SEVCONF_SPLIT_RX()});
    d.act = malaria_lines_doubtful(doc, {&MAL_ACT_RX(), &MAL_ACT_DRUGS_RX()});
    d.sev_treat = malaria_lines_doubtful(doc, {&MAL_SEVTREAT_RX(), &MAL_SEVTREAT_DRUGS_RX()});
    m.deaths_past = deaths_doubted_by(m.deaths_over, m.deaths_fac, doc);
    d.deaths = malaria_lines_doubtful(doc, {&MAL_DEATH_RX(), &MAL_DEATH_CAUSE_RX()}) || m.deaths_past;
    d.tpi2 = malaria_lines_doubtful(doc, {&MAL_TPI2_RX()});
    d.tpi3 = malaria_lines_doubtful(doc, {&MAL_TPI3_RX()});
    d.milda = malaria_lines_doubtful(doc, {&MAL_MILDA_ANC_RX()});
    // The women received at ANC1 the LLIN share is taken of: the line of
    // the LLIN line's form.
    if (const auto line = anc1_line_on_form_of(indicators(doc), MAL_MILDA_ANC_RX()))
        d.anc1 = lines_doubtful(doc, one_line_rx(*line));
    else
        d.anc1 = malaria_lines_doubtful(doc, {&ANC1_RX()});
    // All deaths: those recorded, or those the causes list.
    static const base::Regex death_causes(R"(RMA\d{4}_5\.1_\d+\.Deces_)");
    d.all_deaths = malaria_lines_doubtful(
        doc, {&TOTALDEATH_OLD_RX(), &TOTALDEATH_NEW_RX(), &death_causes, &MATDEATH_RX(), &NEODEATH24_RX(),
              &TB_DEATH_RX(), &HTADEATH_RX(), &CARDIACDEATH_RX(), &DIAB_DEATH_LINE_RX(), &MAL_DEATH_RX()}) ||
                    (m.all_deaths.from_causes && m.causes_past);
    d.tested_past = m.tested_over.any();
    d.confirmed_past = (m.tested > 0 && m.confirmed > m.tested) || !m.confirmed_over.facilities.empty();
    m.susp_whole_past = malaria_wholes_past(doc, {&MAL_SUSP_RX(), &MAL_SUSP_SPLIT_RX()});
    m.confirmed_whole_past = malaria_wholes_past(
        doc, {&MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX(), &MAL_SEVCONF_RX(), &MAL_SEVCONF_SPLIT_RX()});
    d.susp_past = !m.susp_whole_past.empty();
    d.confirmed_whole_past = !m.confirmed_whole_past.empty();
    d.simple_whole_past = !malaria_wholes_past(doc, {&MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX()}).empty();
    d.tested_whole_past = !malaria_wholes_past(doc, {&MAL_TESTED_RX(), &MAL_TESTED_SPLIT_RX()}).empty();
    m.positivity_doubtful.insert(m.positive_over.facilities.begin(), m.positive_over.facilities.end());
    for (const std::string& name : m.on_cases_fac)
        if (std::find(m.tested_over.facilities.begin(), m.tested_over.facilities.end(), name) !=
                m.tested_over.facilities.end() ||
            std::find(m.confirmed_over.facilities.begin(), m.confirmed_over.facilities.end(), name) !=
                m.confirmed_over.facilities.end() ||
            m.confirmed_whole_past.contains(name))
            m.positivity_doubtful.insert(name);
    m.doubtful = places_to_validate(
        doc, {&MAL_SUSP_RX(), &MAL_SUSP_SPLIT_RX(), &MAL_TESTED_RX(), &MAL_TESTED_SPLIT_RX(), &MAL_TDRDONE_RX(),
              &MAL_TDRPOS_RX(), &MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX(), &MAL_SEVCONF_RX(), &MAL_SEVCONF_SPLIT_RX()});
}

// The cells left blank on the lines the section's counts read, each named
// after its own line, as the regional report names those of the district's
// figures. The malaria form keeps its lines by age, sex and pregnancy: a
// band a facility left blank on a line it fills is counted as nothing,
// though it never held a number there before.
void malaria_blank_cells(Trend& trend, const Entries& ind, MalariaFigures& m) {
    const auto left_blank = [&](const FigureParts& lines) {
        return figure_cells_left_blank(trend, lines, own_line_name, ReportedBy::line);
    };
    m.susp_blank = left_blank(suspected_malaria_lines());
    m.tested_blank = left_blank(tested_malaria_lines());
    m.confirmed_blank = left_blank(confirmed_malaria_lines());
    // The RDT lines are counted only at the facilities that record RDTs done.
    static const FigureParts rdt_lines = {{{&MAL_TDRDONE_RX()}}, {{&MAL_TDRPOS_RX()}}};
    const BlankCells rdt = left_blank(rdt_lines);
    for (const auto& [facility, months] : rdt.of)
        if (m.pos_tests_fac.contains(facility) && !m.on_cases_fac.contains(facility)) m.rdt_blank.of[facility] = months;
    m.milda_blank = counted_line_cells_left_blank(trend, ind, MAL_MILDA_ANC_RX());
    static const FigureParts act_lines = {{{&MAL_ACT_RX()}, {&MAL_ACT_DRUGS_RX()}}};
    static const FigureParts sevtreat_lines = {{{&MAL_SEVTREAT_RX()}, {&MAL_SEVTREAT_DRUGS_RX()}}};
    m.act_blank = left_blank(act_lines);
    m.sevtreat_blank = left_blank(sevtreat_lines);
    m.deaths_blank = left_blank(malaria_deaths_lines());
    const auto over_blank = [&](const FigureParts& part_lines, const BlankCells& part_blank,
                                const FigureParts& whole_lines, const BlankCells& whole_blank) {
        const auto counted = [&](const FigureParts& lines, const BlankCells& blank) {
            std::vector<const base::Regex*> rx;
            for (const auto& alternatives : lines)
                for (const auto& line : alternatives) rx.insert(rx.end(), line.begin(), line.end());
            CountGaps c;
            c.gaps = missing_months(trend, rx);
            c.blank = blank;
            return c;
        };
        const CountGaps part = counted(part_lines, part_blank), whole = counted(whole_lines, whole_blank);
        return part_blank_beside_whole(part, whole) || part_blank_beside_whole(whole, part);
    };
    static const FigureParts simple_lines = {{{&MAL_SIMPLECONF_RX()}, {&MAL_SIMPLEPOS_RX()}}};
    static const FigureParts severe_lines = {{{&MAL_SEVCONF_RX()}, {&MAL_SEVCONF_SPLIT_RX()}}};
    m.act_over_blank = over_blank(act_lines, m.act_blank, simple_lines, left_blank(simple_lines));
    m.sevtreat_over_blank = over_blank(sevtreat_lines, m.sevtreat_blank, severe_lines, left_blank(severe_lines));
    // The IPT counts as the priority actions read them too.
    const auto ipt = [&](const base::Regex& rx, MissingMonths& gaps, BlankCells& blank, bool& mostly) {
        CountGaps count = counted_line_gaps(trend, ind, rx, {});
        gaps = std::move(count.gaps);
        blank = std::move(count.blank);
        mostly = count.mostly;
    };
    ipt(MAL_TPI2_RX(), m.tpi2_gaps, m.tpi2_blank, m.tpi2_mostly);
    ipt(MAL_TPI3_RX(), m.tpi3_gaps, m.tpi3_blank, m.tpi3_mostly);
}

// The facility-months the LLIN share's women received at ANC1 (the line
// of the LLIN line's form) are counted in over no LLIN line.
void malaria_parts_lacking(Trend& trend, const Entries& ind, MalariaFigures& m) {
    if (m.anc1 == 0) return;
    const auto line = anc1_line_on_form_of(ind, MAL_MILDA_ANC_RX());
    const std::optional<base::Regex> own = line ? std::optional<base::Regex>(one_line_rx(*line)) : std::nullopt;
    PartsLacking parts(&trend, own ? *own : ANC1_RX());
    m.llins_parts_lacking = !parts.of(T("LLINs given at ANC", "MILDA distribuées en CPN"), MAL_MILDA_ANC_RX()).alike;
    m.llins_parts_note = parts.note(T("women received at ANC1", "femmes reçues en CPN1"), true);
}

MalariaFigures gather_malaria(const Json& ind, const MonthEntries& by_month, const Json& dpop, int months) {
    MalariaFigures m;
    // A line of either form: the larger reading per facility and month.
    const auto both_forms = [&](const base::Regex& older, const base::Regex& split) {
        return month_by_month(ind, by_month, [&](const Entries& e) { return malaria_both_forms(e, older, split); });
    };
    m.susp_fac = month_by_month(ind, by_month, suspected_malaria);
    m.susp = sum(m.susp_fac);
    m.tested_fac = month_by_month(ind, by_month, tested_malaria);
    m.tested = sum(m.tested_fac);
    m.tdr_done_fac = totals_rx_all(ind, MAL_TDRDONE_RX());
    m.tdr_done = sum(m.tdr_done_fac);
    m.tdr_pos_fac = totals_rx_all(ind, MAL_TDRPOS_RX());
    m.tdr_pos = sum(m.tdr_pos_fac);
    m.simplepos_fac = month_by_month(ind, by_month, malaria_simple_confirmed);
    m.sevconf_fac = both_forms(MAL_SEVCONF_RX(), MAL_SEVCONF_SPLIT_RX());
    m.simple_pos = sum(m.simplepos_fac);
    m.act_fac = both_forms(MAL_ACT_RX(), MAL_ACT_DRUGS_RX());
    m.act = sum(m.act_fac);
    m.sev_conf = sum(m.sevconf_fac);
    m.sevtreat_fac = both_forms(MAL_SEVTREAT_RX(), MAL_SEVTREAT_DRUGS_RX());
    m.sev_treat = sum(m.sevtreat_fac);
    m.cons_palu = sum(totals_rx_all(ind, MAL_CONS_RX()));
    m.all_cons = sum(facility_totals_rx(ind, ALL_CONS_RX()));
    m.deaths_fac = month_by_month(ind, by_month, malaria_deaths);
    m.deaths = sum(m.deaths_fac);
    m.deaths_over = deaths_past_recorded(Entries(ind), by_month);
    m.causes_past = m.deaths_over.any();
    const FacilityMap tpi3_fac = facility_totals_rx(ind, MAL_TPI3_RX());
    m.tpi3 = sum(tpi3_fac);
    m.tpi3_sent = !tpi3_fac.empty();
    m.milda = sum(llins_at_anc(ind));
    m.anc1 = sum(declared_pair("llins_at_anc").whole(ind));
    m.llins_over = pair_over(declared_pair("llins_at_anc"), ind);
    m.cons_over = pair_over(declared_pair("malaria_consultations"), ind);
    if (const auto line = anc1_line_on_form_of(ind, MAL_MILDA_ANC_RX()); line && m.anc1 != 0)
        m.llins_of_other_anc1 = line != counted_element(ind, ANC1_RX());
    m.pop = period_target(dpop, MALARIA_POPULATION_BAND, 12);
    m.expected_pw = period_target(dpop, MALARIA_PREGNANT_BAND, months);
    const FacilityMap confirmed = month_by_month(ind, by_month, confirmed_malaria);
    m.confirmed = sum(confirmed);
    const FacilityMap tpi2_fac = facility_totals_rx(ind, MAL_TPI2_RX());
    m.tpi2 = sum(tpi2_fac);
    m.tpi2_sent = !tpi2_fac.empty();
    m.all_deaths = deaths_of_all_causes(ind, &by_month);
    m.period_pop = m.pop * months / 12.0;
    m.pop_gap = population_gap(dpop);
    // A facility that records RDTs done counts on the RDT lines (without a
    // positive RDT line it has none positive); any other on its cases tested
    // and confirmed, when it records both.
    const auto counts = [&](const std::string& name, double tests, double positives) {
        m.pos_tests_fac.set(name, tests);
        m.positives_fac.set(name, positives);
    };
    for (const auto& [name, done] : m.tdr_done_fac)
        if (done != 0) {
            counts(name, done, value_or_zero(m.tdr_pos_fac, name));
            ++m.on_rdts;
        }
    for (const auto& [name, tested] : m.tested_fac)
        if (tested != 0 && !m.pos_tests_fac.contains(name) && confirmed.contains(name)) {
            counts(name, tested, confirmed.at(name));
            m.on_cases_fac.insert(name);
            ++m.on_cases;
        }
    m.pos_tests = sum(m.pos_tests_fac);
    m.positives = sum(m.positives_fac);
    // A whole whose lines hold a count that cannot be (one cell below zero
    // read as 0 beside the other form's line) is named as one to validate.
    const Entries entries(ind);
    m.tested_over = pair_over(declared_pair("test_before_treat"), m.tested_fac, m.susp_fac, entries);
    m.confirmed_over = pair_over(declared_pair("malaria_confirmed"), confirmed, m.tested_fac, entries);
    m.positive_over = pair_over(declared_pair("malaria_positive"), m.positives_fac, m.pos_tests_fac, entries);
    m.act_over = pair_over(declared_pair("malaria_act"), m.act_fac, m.simplepos_fac, entries);
    m.sevtreat_over = pair_over(declared_pair("malaria_injectables"), m.sevtreat_fac, m.sevconf_fac, entries);
    return m;
}

// A facility's test positivity in percent, on the lines of its form; none
// for a facility without them.
std::optional<double> facility_positivity(const MalariaFigures& m, const std::string& name) {
    if (!m.pos_tests_fac.contains(name)) return std::nullopt;
    return 100.0 * value_or_zero(m.positives_fac, name) / m.pos_tests_fac.at(name);
}

// What the district's test positivity counts: the RDT lines, the cases
// tested and confirmed, or each where its facilities record it; empty when
// no facility has a rate.
std::string positivity_basis(const MalariaFigures& m) {
    if (m.on_rdts != 0 && m.on_cases != 0)
        return T("positive RDTs over RDTs done where a facility records RDTs, confirmed over tested cases elsewhere",
                 "TDR positifs sur TDR réalisés là où une formation enregistre des TDR, cas confirmés sur cas testés "
                 "ailleurs");
    if (m.on_cases != 0) return T("confirmed over tested cases", "cas confirmés sur cas testés");
    if (m.on_rdts != 0) return T("positive RDTs over RDTs done", "TDR positifs sur TDR réalisés");
    return {};
}

// "Test positivity rate" with what it counts in brackets, as the sentence
// and the table name it.
std::string positivity_name(const MalariaFigures& m, bool capital) {
    const std::string basis = positivity_basis(m);
    std::string name = capital ? T("Test positivity rate", "Taux de positivité des tests")
                               : T("test positivity rate", "taux de positivité des tests");
    return basis.empty() ? name : name + " (" + basis + ")";
}

// More cases confirmed than tested: a part larger than its whole, which the
// sentence, the table and the note under the paragraph mark for checking.
bool confirmed_over_tested(const MalariaFigures& m) { return m.doubt.confirmed_past; }

// The district's test positivity is to validate: its lines hold what cannot
// be, or it adds a facility whose own positivity does.
bool positivity_doubtful(const MalariaFigures& m) {
    return m.positive_over.any() || m.doubt.positivity() || !m.positivity_doubtful.empty();
}

// The share of suspected cases tested, and its mark when the pair is past
// its whole.
std::string tested_share_text(const MalariaFigures& m) {
    return pct(m.tested, m.susp) + validate_tag(m.tested_over.any() || m.doubt.tested || m.doubt.tested_whole_past ||
                                                m.doubt.susp || m.doubt.susp_past);
}

// More nets given at ANC than women received at ANC1: the share passes
// 100 %, and the sentence and the table mark it for checking.
bool llins_over_anc1(const MalariaFigures& m) { return (m.anc1 > 0 && m.milda > m.anc1) || m.llins_over.any(); }

// The mark after the share of all consultations: counted from lines to
// validate, or above 100 %.
std::string cons_share_tag(const MalariaFigures& m) {
    return validate_tag(m.cons_share_to_validate || m.cons_over.any() || (m.all_cons > 0 && m.cons_palu > m.all_cons));
}

// The mark of the suspected cases tested, where their lines or their pair
// with the cases received are to validate: one for the prose and the table.
std::string tested_tag(const MalariaFigures& m) {
    return validate_tag(m.doubt.tested || m.doubt.tested_past || m.doubt.tested_whole_past);
}
// The mark of the suspected cases received: their lines, or a whole their
// tests exceed.
bool susp_doubtful(const MalariaFigures& m) { return m.doubt.susp || m.doubt.susp_past; }

std::string confirmed_tag(const MalariaFigures& m) {
    return validate_tag(confirmed_over_tested(m) || m.doubt.confirmed());
}
std::string confirmed_text(const MalariaFigures& m) { return fmt(m.confirmed) + confirmed_tag(m); }

// The burden paragraph: always written.
std::string malaria_burden(const MalariaFigures& m, const std::string& plabel) {
    std::vector<std::string> s;
    // The rate with the positives and tests it divides, which need not be
    // the tested and confirmed cases of the sentence before it.
    const std::string rate = pct(m.positives, m.pos_tests), name = positivity_name(m, false);
    const std::string rate_tag = validate_tag(positivity_doubtful(m));
    const std::string susp_tag = validate_tag(susp_doubtful(m));
    const std::string of_en = m.pos_tests != 0 ? " (" + fmt(m.positives) + " of " + fmt(m.pos_tests) + ")" : "";
    const std::string of_fr = m.pos_tests != 0 ? " (" + fmt(m.positives) + " sur " + fmt(m.pos_tests) + ")" : "";
    s.push_back(T("Health facilities of the district received **" + fmt(m.susp) + "**" + susp_tag +
                      " suspected malaria cases during " + plabel + "; **" + fmt(m.tested) + "**" + tested_tag(m) +
                      " (" +
                      tested_share_text(m) + ") were tested and **" + fmt(m.confirmed) + "**" + confirmed_tag(m) +
                      " confirmed. The " +
                      name + " is **" + rate + "**" + rate_tag + of_en + ".",
                  "Les formations sanitaires du district ont reçu **" + fmt(m.susp) + "**" + susp_tag +
                      " cas suspects de paludisme durant " + plabel + " ; **" + fmt(m.tested) + "**" + tested_tag(m) +
                      " (" +
                      tested_share_text(m) + ") ont été testés et **" + fmt(m.confirmed) + "**" + confirmed_tag(m) +
                      " confirmés. Le " +
                      name + " est de **" + rate + "**" + rate_tag + of_fr + "."));
    if (m.pop != 0) {
        const std::string inc = fnum(1000.0 * m.confirmed / m.period_pop, 0);
        const std::string tag = validate_tag(!m.pop_gap.empty() || m.doubt.confirmed());
        s.push_back(T("The confirmed-case incidence stands at **" + inc + " per 1,000 inhabitants (annualised)**" + tag + ".",
                      "L'incidence des cas confirmés s'établit à **" + inc + " pour 1 000 habitants (annualisée)**" + tag + "."));
    }
    if (m.all_cons > 0 && m.cons_palu != 0) {
        const std::string share = "**" + pct(m.cons_palu, m.all_cons) + "**" + cons_share_tag(m);
        s.push_back(T("Malaria accounted for " + share + " of all consultations (proportional morbidity).",
                      "Le paludisme représentait " + share + " de toutes les consultations (morbidité proportionnelle)."));
    }
    if (m.confirmed != 0 && m.sev_conf != 0) {
        const double sev_p = 100.0 * m.sev_conf / m.confirmed;
        const bool doubt = m.doubt.confirmed();
        const bool high = !doubt && sev_p > 30;
        s.push_back(T("**" + fpct(sev_p, 0) + "**" + validate_tag(doubt) + " of confirmed cases were severe" +
                          (high ? " — a high proportion that may reflect late care-seeking or delayed treatment."
                                : "."),
                      "**" + fpct(sev_p, 0) + "**" + validate_tag(doubt) + " des cas confirmés étaient graves" +
                          (high ? " — une proportion élevée pouvant refléter un recours tardif aux soins ou un "
                                  "traitement différé."
                                : ".")));
    }
    if (m.deaths != 0 && m.pop != 0) {
        const std::string mort = fnum(100000.0 * m.deaths / m.period_pop, 1);
        const std::string tag = validate_tag(m.doubt.deaths);
        const std::string mort_tag = validate_tag(m.doubt.deaths || !m.pop_gap.empty());
        const std::string cfr = pct(m.deaths, m.confirmed) + validate_tag(m.doubt.deaths || m.doubt.confirmed());
        s.push_back(T("**" + fmt(m.deaths) + "**" + tag + " " +
                          std::string(i18n::agree(m.deaths, "malaria death was recorded", "malaria deaths were recorded")) +
                          " (**" + mort +
                          " per 100,000 inhabitants**" + mort_tag + "; CFR " + cfr + ").",
                      "**" + fmt(m.deaths) + "**" + tag + " " +
                          std::string(i18n::agree(m.deaths, "décès dû au paludisme a été enregistré",
                                                  "décès dus au paludisme ont été enregistrés")) +
                          " (**" + mort +
                          " pour 100 000 habitants**" + mort_tag + " ; létalité " + cfr + ")."));
    } else if (m.deaths == 0) {
        s.push_back(T("No malaria death was recorded in the period.",
                      "Aucun décès dû au paludisme n'a été enregistré durant la période."));
    }
    return paragraph(s);
}

// The facility with the highest test positivity among those with enough
// tests, and their positivity chart; nothing for fewer than two.
void malaria_positivity(const MalariaFigures& m, const std::string& plabel, Figures& figs, Trend& trend, Lines& out) {
    FacilityMap pos_fac;
    for (const auto& [name, done] : m.pos_tests_fac)
        if (const auto positivity = facility_positivity(m, name); done >= MALARIA_MIN_TESTS && positivity)
            pos_fac.set(name, *positivity);
    if (pos_fac.size() < 2) return;
    // A facility whose cells cannot be, or with more positives than tests,
    // is drawn apart and not ranked; the caption names it, and names too
    // those past their tests with too few tests to be drawn.
    std::set<std::string> apart = m.doubtful;
    apart.insert(m.positivity_doubtful.begin(), m.positivity_doubtful.end());
    // A facility that sent no test figure for most of the period is a
    // figure to validate, not ranked; one that tests but sent none of the
    // period's months is named beside the ranking, both with their months.
    const MissingMonths gaps = missing_months(trend, {&MAL_TESTED_RX(), &MAL_TESTED_SPLIT_RX(), &MAL_TDRDONE_RX()});
    std::vector<std::string> silent;
    for (const auto& [name, v] : pos_fac)
        if (!apart.contains(name) && mostly_missing(gaps, {name})) silent.push_back(name);
    apart.insert(silent.begin(), silent.end());
    for (const std::string& name : sent_none_of(gaps, [&](const std::string& n) { return pos_fac.contains(n); }))
        silent.push_back(name);
    // A positivity that counts a cell left blank on the lines it is counted
    // from (its RDT lines, or its cases tested and confirmed) is not ranked
    // either: named after the ranking with its cells.
    BlankCells counted_blank;
    for (const auto& [name, v] : pos_fac) counted_blank.add(m.positivity_blank(name));
    const std::vector<std::string> blank_out = ranked_over_blank(without_places(pos_fac, apart), counted_blank);
    std::set<std::string> left_out = apart;
    left_out.insert(blank_out.begin(), blank_out.end());
    const FacilityMap ranked = without_places(pos_fac, left_out);
    std::vector<std::string> unranked, bars_marked = shares_to_validate(pos_fac);
    // A bar is drawn apart where the table marks its cell: a figure that
    // cannot be, or one counting a cell left blank.
    for (const auto& [name, v] : pos_fac)
        if (apart.contains(name) || std::find(blank_out.begin(), blank_out.end(), name) != blank_out.end()) {
            if (apart.contains(name)) unranked.push_back(name);
            if (std::find(bars_marked.begin(), bars_marked.end(), name) == bars_marked.end())
                bars_marked.push_back(name);
        }
    // The caption names every bar the chart draws apart.
    std::vector<std::string> captioned = bars_marked;
    for (const std::string& name : m.positivity_doubtful)
        if (!pos_fac.contains(name)) captioned.push_back(name);
    for (const std::string& name : silent)
        if (!pos_fac.contains(name)) unranked.push_back(name);
    if (!ranked.empty()) {
        // Every facility of a tie, each with the months its tests lack, if any.
        const std::vector<std::string> hi = largest_keys(ranked);
        const auto gaps_of = [&](const std::string& name) { return missing_note(gaps, name); };
        const double value = ranked.at(hi.front());
        const bool over = value > 100, one = hi.size() == 1;
        const std::string where =
            one ? "**" + base::line_safe(hi.front()) + "**" : tied_places(hi, fpct(value, 0), "**", gaps_of);
        const std::string shown = one ? " (" + fpct(value, 0) + gaps_of(hi.front()) + ")" : "";
        out.push_back(T(where + (one ? " shows" : " show") + " the highest test positivity" + shown +
                            (over ? " — above 100%, indicating positives reported without matching tests; diagnostic "
                                    "recording must be verified."
                                  : std::string("; ") + (one ? "it" : "they") +
                                        " should be prioritised for vector control and community sensitisation."),
                        where + (one ? " présente" : " présentent") + " la plus forte positivité des tests" + shown +
                            (over ? " — supérieure à 100 %, indiquant des positifs rapportés sans tests correspondants ; "
                                    "l'enregistrement diagnostique doit être vérifié."
                                  : std::string(" ; ") + (one ? "elle devrait être priorisée" : "elles devraient être priorisées") +
                                        " pour la lutte antivectorielle et la sensibilisation communautaire.")) +
                      not_ranked_sentence(unranked) + not_ranked_blank_sentence(counted_blank, blank_out));
        if (const std::string months_note = not_ranked_months_note(gaps, silent, "malaria test", "de test de paludisme");
            !months_note.empty())
            out.insert(out.end(), {"", months_note});
    }
    add_figure(figs, out,
               T("Malaria test positivity rate per health facility, " + plabel,
                 "Taux de positivité des tests de paludisme par formation sanitaire, " + plabel) +
                   caption_to_validate(captioned),
               [&](const fs::path& png) {
                   return charts::barh_facilities(pos_fac,
                                                  T("Malaria test positivity by facility (%), " + plabel,
                                                    "Positivité des tests de paludisme par formation (%), " + plabel),
                                                  png, bars_marked);
               });
}

// The case-management and prevention paragraph, and its bars from three
// items on.
void malaria_case_management(const MalariaFigures& m, const std::string& plabel, Figures& figs, Lines& out) {
    std::vector<std::string> s;
    charts::Items perf;
    std::vector<std::string> marked;
    if (m.susp != 0 && m.tested != 0) {
        const double t_p = 100.0 * m.tested / m.susp;
        // The share as the indicator table writes and grades it: in line
        // with the policy only where the table grades it at its target;
        // past its whole, or counting a facility that is, judged by none.
        const bool judged =
            !m.tested_over.any() && !m.doubt.tested && !m.doubt.tested_whole_past && !susp_doubtful(m);
        const bool low = t_p < TEST_BEFORE_TREAT_TARGET;
        const std::string shown = "**" + pct(m.tested, m.susp) + "**" + validate_tag(!judged);
        s.push_back(T("Testing covered " + shown + " of suspected cases" +
                          (!judged ? "."
                           : low   ? ", below the 95% target — every suspected case must receive a test before "
                                     "treatment."
                                   : ", in line with the test-before-treat policy."),
                      "Le test a couvert " + shown + " des cas suspects" +
                          (!judged ? "."
                           : low   ? ", en deçà de la cible de 95 % — chaque cas suspect doit recevoir un test avant "
                                     "traitement."
                                   : ", conformément à la politique tester-avant-traiter.")));
        perf.emplace_back(T("Suspected tested", "Suspects testés"), t_p);
        if (!judged) marked.push_back(perf.back().first);
    }
    if (m.act != 0 && m.simple_pos != 0) {
        const double a_p = 100.0 * m.act / m.simple_pos;
        // Counting a facility past its confirmed cases: marked, and named
        // in the note; far above 100 % the sentence says why.
        const bool doubt = m.doubt.act || m.doubt.simple_confirmed() || m.act_over.any() || m.act_over_blank;
        // Far above 100 % over sound counts on both sides, the treatments
        // have no matching confirmations; the count of cases is not sound
        // where its own cells or the tests it exceeds doubt it.
        const bool over = !m.doubt.act && !m.doubt.simple && !m.doubt.confirmed_past && a_p > 110;
        s.push_back(T("**" + fpct(a_p, 0) + "**" + validate_tag(doubt) + " of confirmed simple cases were treated with ACTs" +
                          (over ? " (above 100% — treatment reported without matching confirmations, a data-quality "
                                  "issue)."
                                : "."),
                      "**" + fpct(a_p, 0) + "**" + validate_tag(doubt) + " des cas simples confirmés ont été traités par ACT" +
                          (over ? " (au-dessus de 100 % — traitement rapporté sans confirmations correspondantes, un "
                                  "problème de qualité des données)."
                                : ".")));
        perf.emplace_back(T("Simple cases on ACT", "Cas simples sous ACT"), a_p);
        if (doubt) marked.push_back(perf.back().first);
    }
    if (m.sev_treat != 0 && m.sev_conf != 0) {
        const double sv_p = 100.0 * m.sev_treat / m.sev_conf;
        const std::string tag =
            validate_tag(m.doubt.sev_treat || m.doubt.sev_conf || m.sevtreat_over.any() || m.sevtreat_over_blank);
        s.push_back(T("**" + fpct(sv_p, 0) + "**" + tag + " of confirmed severe cases received injectable antimalarials.",
                      "**" + fpct(sv_p, 0) + "**" + tag + " des cas graves confirmés ont reçu des antipaludiques injectables."));
        perf.emplace_back(T("Severe cases treated", "Cas graves traités"), sv_p);
        if (!tag.empty()) marked.push_back(perf.back().first);
    }
    if (m.tpi3 != 0 && m.expected_pw != 0) {
        const double i_p = 100.0 * m.tpi3 / m.expected_pw;
        // Against a population that lacks counted areas, counted from a
        // cell that cannot be, or over facility-months most of which are
        // missing: no target reading. The months the count lacks are named
        // beside it.
        const bool doubt = m.doubt.tpi3 || !m.pop_gap.empty() || m.tpi3_mostly;
        const bool low = !doubt && i_p < 80;
        const std::string tag = validate_tag(doubt) + bracketed(missing_note(m.tpi3_gaps, m.tpi3_gaps.reporting));
        s.push_back(T("IPT3 coverage among expected pregnant women reached **" + fpct(i_p, 0) + "**" + tag +
                          (low ? " — intermittent preventive treatment must be strengthened at ANC." : "."),
                      "La couverture en TPI3 parmi les femmes enceintes attendues a atteint **" + fpct(i_p, 0) + "**" +
                          tag + (low ? " — le traitement préventif intermittent doit être renforcé en CPN." : ".")));
        perf.emplace_back(T("IPT3 coverage", "Couverture TPI3"), i_p);
        if (doubt) marked.push_back(perf.back().first);
    }
    if (m.milda != 0 && m.anc1 != 0) {
        const double l_p = 100.0 * m.milda / m.anc1;
        const bool over = llins_over_anc1(m);
        const bool doubt = over || m.doubt.milda || m.doubt.anc1 || m.llins_parts_lacking;
        const std::string tag = validate_tag(doubt);
        // A share just above 100 takes the decimal that keeps it above.
        const std::string shown = fpct(l_p, over && std::round(l_p) <= 100 ? 1 : 0);
        // The women received at ANC1 it is taken of carry their own mark.
        const std::string anc1_text = fmt(m.anc1) + validate_tag(m.doubt.anc1);
        const std::string of_en = m.llins_of_other_anc1
                                      ? " of the " + anc1_text + " women received at ANC1 on the form of the LLIN line."
                                      : " of women received at ANC1.";
        const std::string of_fr =
            m.llins_of_other_anc1
                ? " des " + anc1_text + " femmes reçues en CPN1 sur le formulaire de la ligne des MILDA."
                : " des femmes reçues en CPN1.";
        s.push_back(T("LLIN distribution at ANC covered **" + shown + "**" + tag + of_en,
                      "La distribution de MILDA en CPN a couvert **" + shown + "**" + tag + of_fr));
        perf.emplace_back(T("LLIN in ANC", "MILDA en CPN"), l_p);
        if (doubt) marked.push_back(perf.back().first);
    }
    if (s.empty()) return;
    out.push_back(paragraph(s));
    if (perf.size() < 3) return;
    add_figure(figs, out,
               T("Performance of malaria case management and prevention indicators",
                 "Performance des indicateurs de prise en charge et de prévention du paludisme") +
                   caption_to_validate(marked),
               [&](const fs::path& png) {
                   return charts::coverage_bars(perf,
                                                T("Malaria case management and prevention, " + plabel,
                                                  "Prise en charge et prévention du paludisme, " + plabel),
                                                png, 100.0, marked);
               });
}

// The monthly suspected and confirmed cases, with the peak month's
// sentence; only for a period of two or more months with data.
void malaria_monthly(const MalariaFigures& m, const std::string& plabel, Figures& figs, Trend& trend, Lines& out) {
    if (trend.months().empty()) return;
    // Suspected and confirmed simple cases alike on either form, facility by
    // facility as the section's totals take them; one value per month with
    // a document.
    // The peak is read over the facilities that sent suspected cases in
    // every month: a month another one left unsent counts as nothing and
    // could make the peak on its own.
    const LikeForLike compared = every_month(missing_months(trend, {&MAL_SUSP_RX(), &MAL_SUSP_SPLIT_RX()}));
    std::vector<std::string> labels;
    std::vector<double> sv, cv, held;
    for (const std::string& month : trend.months())
        if (const Json* doc = trend.doc(month)) {
            labels.push_back(month_abbr(std::stoi(month.substr(4, 2))));
            const FacilityMap susp = suspected_malaria(indicators(*doc));
            sv.push_back(sum(susp));
            cv.push_back(sum(malaria_simple_confirmed(indicators(*doc))));
            double of_held = 0;
            for (const std::string& facility : compared.held_by_both) of_held += value_or_zero(susp, facility);
            held.push_back(of_held);
        }
    if (sv.size() < 2 || std::none_of(sv.begin(), sv.end(), [](double v) { return v != 0; })) return;
    // A line whose counts are to validate is named in the caption.
    std::vector<std::string> marked;
    if (susp_doubtful(m)) marked.push_back(T("Suspected", "Suspects"));
    if (m.doubt.simple_confirmed())
        marked.push_back(T("Confirmed (simple)", "Confirmés (simples)"));
    Lines figure;
    const bool drawn = add_figure(figs, figure,
                                  T("Monthly suspected and confirmed malaria cases, " + plabel,
                                    "Cas de paludisme suspects et confirmés mensuels, " + plabel) +
                                      caption_to_validate(marked),
                                  [&](const fs::path& png) {
                                      return charts::pair_lines(labels, sv, cv, T("Suspected", "Suspects"),
                                                                T("Confirmed (simple)", "Confirmés (simples)"),
                                                                T("Monthly malaria cases, " + plabel,
                                                                  "Cas de paludisme mensuels, " + plabel),
                                                                png, std::nullopt, T("cases", "cas"));
                                  });
    if (!drawn) return;
    const std::string n = std::to_string(figs.n);
    // Suspected cases to validate (a cell that cannot be, or a whole a
    // declared pair's part exceeds) draw no peak month and no reading on
    // campaigns: the chart shows them, marked in its caption.
    if (susp_doubtful(m)) {
        out.push_back(T("Monthly malaria cases are shown in figure " + n +
                            "; no peak month is read from suspected cases to validate.",
                        "Les cas mensuels de paludisme sont présentés à la figure " + n +
                            " ; aucun mois de pic n'est tiré de cas suspects à valider."));
        out.push_back(figure.front());
        return;
    }
    const std::vector<double>& counted = compared.alike ? sv : held;
    if (std::none_of(counted.begin(), counted.end(), [](double v) { return v != 0; })) {
        const std::string left_out = left_out_text(compared);
        out.push_back(T("Monthly malaria cases are shown in figure " + n +
                            "; no peak month is read, as no facility sent suspected cases in every month (" +
                            left_out + ").",
                        "Les cas mensuels de paludisme sont présentés à la figure " + n +
                            " ; aucun mois de pic n'est lu, aucune formation n'ayant envoyé de cas suspects chaque "
                            "mois (" +
                            left_out + ")."));
        out.push_back(figure.front());
        return;
    }
    // The first month of the largest count.
    const std::size_t at = static_cast<std::size_t>(std::max_element(counted.begin(), counted.end()) - counted.begin());
    const std::string& peak = labels[at];
    // French names the month whole ("en janvier"), not by its axis label.
    const std::string peak_fr = month_in_text(peak);
    if (compared.alike)
        out.push_back(T("The malaria burden peaks around **" + peak + "** (figure " + n +
                            "), which should guide the timing of vector-control campaigns.",
                        "La charge du paludisme culmine en **" + peak_fr + "** (figure " + n +
                            "), ce qui devrait guider le calendrier des campagnes de lutte antivectorielle."));
    else {
        const std::string left_out = left_out_text(compared);
        out.push_back(T("Over the facilities that sent suspected cases in every month, the malaria burden peaks "
                        "around **" + peak + "** (figure " + n +
                            "), which should guide the timing of vector-control campaigns; not counted: " +
                            left_out + ".",
                        "Sur les formations qui ont envoyé des cas suspects chaque mois, la charge du paludisme "
                        "culmine en **" + peak_fr + "** (figure " + n +
                            "), ce qui devrait guider le calendrier des campagnes de lutte antivectorielle ; non "
                            "comptées : " + left_out + "."));
    }
    out.push_back(figure.front());
}

// A graded share; a zero denominator gives the not-available text alone,
// with no grade (a marker would colour a share that does not exist); one
// counted from lines to validate is marked, graded no more.
std::string malaria_graded(double n, double d, double green_at, double amber_at, bool reverse = false,
                           bool to_validate = false) {
    if (to_validate) return pct(n, d) + validate_tag(true);
    if (d == 0) return pct(n, d);
    return grade(pct(n, d), 100.0 * n / d, green_at, amber_at, reverse);
}

void malaria_indicator_table(const MalariaFigures& m, Lines& out) {
    out.push_back("");
    out.push_back(T("### Malaria performance and surveillance indicators",
                    "### Indicateurs de performance et de surveillance du paludisme"));
    out.push_back(T("| Indicator | Value | Target |", "| Indicateur | Valeur | Cible |"));
    out.push_back("|---|---|---|");
    // A French target keeps its percent sign behind a no-break space, as
    // every French percentage of the report does.
    const auto fr_pct = [](std::string_view target) { return std::string(target) + std::string(i18n::NBSP) + "%"; };
    const auto row = [&](std::string_view en, std::string_view fr, const std::string& value,
                         std::string_view target_en = "", const std::string& target_fr = "") {
        out.push_back(T("| " + std::string(en) + " | " + value + " | " + std::string(target_en) + " |",
                        "| " + std::string(fr) + " | " + value + " | " + std::string(target_fr) + " |"));
    };
    const MalariaFigures::Doubts& d = m.doubt;
    row("Suspected cases received", "Cas suspects reçus", fmt(m.susp) + validate_tag(susp_doubtful(m)));
    row("Suspected cases tested", "Cas suspects testés",
        fmt(m.tested) + tested_tag(m) + " (" + tested_share_text(m) + ")", "100%", fr_pct("100"));
    row("Confirmed cases", "Cas confirmés", confirmed_text(m));
    const std::string positivity = positivity_name(m, true);
    row(positivity, positivity, pct(m.positives, m.pos_tests) + validate_tag(positivity_doubtful(m)));
    const bool gap = !m.pop_gap.empty();
    const std::string gap_tag = validate_tag(gap);
    if (m.period_pop != 0)
        row("Incidence per 1,000 inhabitants (annualised)", "Incidence pour 1 000 habitants (annualisée)",
            fnum(m.confirmed * 1000.0 / m.period_pop, 1) + validate_tag(gap || d.confirmed()));
    row("Proportional morbidity (of all consultations)", "Morbidité proportionnelle (de toutes consultations)",
        pct(m.cons_palu, m.all_cons) + cons_share_tag(m));
    row("Severe cases (% of confirmed)", "Cas graves (% des confirmés)",
        malaria_graded(m.sev_conf, m.confirmed, 10, 25, true, d.confirmed()), "<10%", fr_pct("<10"));
    row("Malaria deaths", "Décès dus au paludisme", fmt(m.deaths) + validate_tag(d.deaths));
    if (m.period_pop != 0)
        row("Deaths per 100,000 inhabitants (annualised)", "Décès pour 100 000 habitants (annualisés)",
            fnum(m.deaths * 100000.0 / m.period_pop, 1) + validate_tag(gap || d.deaths));
    // Fewer deaths recorded than the causes list: the share is of the
    // causes' deaths, and its label says so.
    if (m.all_deaths.from_causes)
        row("Proportional mortality (of the deaths listed by cause)",
            "Mortalité proportionnelle (des décès rapportés par cause)",
            pct(m.deaths, m.all_deaths.deaths) + validate_tag(d.deaths || d.all_deaths));
    else
        row("Proportional mortality (of all deaths)", "Mortalité proportionnelle (de tous décès)",
            pct(m.deaths, m.all_deaths.deaths) + validate_tag(d.deaths || d.all_deaths));
    // A treatment line no facility sent is missing, not 0 %, as the IPT
    // coverages below are.
    row("Simple cases treated with ACT", "Cas simples traités par ACT",
        m.act_fac.empty() && m.simple_pos != 0
            ? "\u2014"
            : malaria_graded(m.act, m.simple_pos, 95, 80, false,
                             d.act || d.simple_confirmed() || m.act_over.any() || m.act_over_blank),
        "≥95%", fr_pct("≥95"));
    row("Severe cases treated with injectables", "Cas graves traités par injectables",
        m.sevtreat_fac.empty() && m.sev_conf != 0
            ? "\u2014"
            : malaria_graded(m.sev_treat, m.sev_conf, 95, 80, false,
                             d.sev_treat || d.sev_conf || m.sevtreat_over.any() || m.sevtreat_over_blank),
        "≥95%", fr_pct("≥95"));
    row("Test-before-treat compliance", "Respect du tester-avant-traiter",
        m.tested_over.any() || d.tested || d.tested_whole_past || susp_doubtful(m) ? tested_share_text(m)
                                                  : malaria_graded(m.tested, m.susp, TEST_BEFORE_TREAT_TARGET, 80),
        "≥95%", fr_pct("≥95"));
    // The coverages whose counts lack facility-months, named under the
    // table: the IPT2's, and the IPT3's where no sentence reads it.
    std::vector<std::pair<std::string, MissingMonths>> lacking;
    if (m.expected_pw != 0) {
        // Against a population that lacks counted areas, not graded; of a
        // line no facility sent, missing; over facility-months most of which
        // are missing, to validate.
        const auto ipt = [&](double part, bool sent, bool doubt) -> std::string {
            if (!sent) return "\u2014";
            return gap ? pct(part, m.expected_pw) + gap_tag : malaria_graded(part, m.expected_pw, 60, 40, false, doubt);
        };
        row("IPT2 coverage (pregnant women)", "Couverture TPI2 (femmes enceintes)",
            ipt(m.tpi2, m.tpi2_sent, d.tpi2 || m.tpi2_mostly), "≥60%", fr_pct("≥60"));
        if (m.tpi2_sent) lacking.emplace_back(T("IPT2 coverage", "couverture TPI2"), m.tpi2_gaps);
        if (m.tpi3_sent && m.tpi3 == 0) lacking.emplace_back(T("IPT3 coverage", "couverture TPI3"), m.tpi3_gaps);
        row("IPT3 coverage (pregnant women)", "Couverture TPI3 (femmes enceintes)",
            ipt(m.tpi3, m.tpi3_sent, d.tpi3 || m.tpi3_mostly), "≥60%",
            fr_pct("≥60"));
    }
    // More nets than women received at ANC1 cannot be: never graded good.
    if (m.anc1 != 0)
        row("LLIN distributed in ANC", "MILDA distribuées en CPN",
            d.milda || d.anc1 || m.llins_over.any() || m.llins_parts_lacking
                ? pct(m.milda, m.anc1) + validate_tag(true)
                : graded_share(pct(m.milda, m.anc1), 100.0 * m.milda / m.anc1, 80, 50),
            "≥80%", fr_pct("≥80"));
    out.push_back("");
    if (const std::string note = missing_totals_note(lacking); !note.empty()) out.insert(out.end(), {note, ""});
    if (!m.llins_parts_note.empty()) out.insert(out.end(), {m.llins_parts_note, ""});
}

// One row per facility with enough suspected cases, most first; equal
// counts keep the order of the suspected-case map.
// A facility that sent no suspected-case figure in a month of the period
// is named under the table with the month; one that sent none for most of
// the period has its figures to validate and graded no more.
void malaria_facility_table(const MalariaFigures& m, Trend& trend, Lines& out) {
    std::vector<std::pair<std::string, double>> facs;
    for (const auto& [name, n] : m.susp_fac)
        if (n >= MALARIA_MIN_SUSPECTS) facs.emplace_back(name, n);
    if (facs.empty()) return;
    const MissingMonths gaps = missing_months(trend, {&MAL_SUSP_RX(), &MAL_SUSP_SPLIT_RX()});
    std::stable_sort(facs.begin(), facs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    out.push_back(
        T("### Malaria indicators per health facility", "### Indicateurs du paludisme par formation sanitaire"));
    out.push_back(T("| Health facility | Suspected | Tested | Positivity | Severe % |",
                    "| Formation sanitaire | Suspects | Testés | Positivité | % graves |"));
    out.push_back("|---|---|---|---|---|");
    // A facility that sent no tested, RDT or confirmed value has no share
    // of it: the cell says so rather than showing 0 %.
    const std::string missing = "—";
    FacilityMap tested_share, positivity_share;
    for (const auto& [name, n] : facs) {
        // A facility whose cells cannot be: its figures marked, graded no more.
        const bool doubt = m.doubtful.contains(name) || mostly_missing(gaps, {name});
        const std::string tag = validate_tag(doubt);
        // Suspected cases its tests exceed: the count and the share of it
        // marked, the share graded no more.
        const bool susp_doubt = doubt || m.susp_whole_past.contains(name);
        std::string tested = missing, positivity = missing, severe = missing;
        // A share counting a cell of its part or its whole left blank is one
        // to validate, as its positivity is; the note under the table names
        // the cell.
        const bool tested_blank = m.tested_blank.left(name) || m.susp_blank.left(name);
        if (m.tested_fac.contains(name)) {
            const double t = 100.0 * m.tested_fac.at(name) / n;
            tested = susp_doubt || tested_blank ? share_text(Checked{t, true}, 0) + validate_tag(true)
                                : graded_share(share_text(Checked{t, false}, 0), t, 95, 80);
            tested_share.set(name, t);
        }
        if (const auto p = facility_positivity(m, name)) {
            // A positivity that counts a cell left blank on its own lines is
            // marked, as the ranking leaves it out; the note under the table
            // names the cell.
            const bool over_blank = m.positivity_blank(name).left(name);
            positivity = fpct(*p, 0) + validate_tag(doubt || m.positivity_doubtful.contains(name) || over_blank);
            positivity_share.set(name, *p);
        }
        if (m.simplepos_fac.contains(name) || m.sevconf_fac.contains(name)) {
            const double sev_f = value_or_zero(m.sevconf_fac, name);
            const double conf_f = value_or_zero(m.simplepos_fac, name) + sev_f;
            // Of confirmed cases past the cases tested: marked, graded no more.
            const bool past = std::find(m.confirmed_over.facilities.begin(), m.confirmed_over.facilities.end(),
                                        name) != m.confirmed_over.facilities.end() ||
                              m.confirmed_whole_past.contains(name);
            if (conf_f != 0) {
                const double sev = 100.0 * sev_f / conf_f;
                severe = doubt || past || m.confirmed_blank.left(name) ? fpct(sev, 0) + validate_tag(true)
                                                                       : grade(fpct(sev, 0), sev, 10, 25, true);
            }
        }
        out.push_back("| " + base::cell_safe(name) + " | " + fmt(n) + validate_tag(susp_doubt) + " | " + tested +
                      " | " + positivity + " | " + severe + " |");
    }
    // A share above 100 % stays in its cell as computed; the note under the
    // table names each facility with it.
    std::vector<std::string> what;
    if (const std::string over = above_hundred(tested_share); !over.empty())
        what.push_back(T("more suspected cases tested than received at " + over,
                         "plus de cas suspects testés que de cas reçus à " + over));
    if (const std::string over = above_hundred(positivity_share); !over.empty())
        what.push_back(T("more positive tests than tests done at " + over,
                         "plus de tests positifs que de tests réalisés à " + over));
    if (!what.empty()) {
        out.push_back("");
        out.push_back(figure_to_validate(what.size() == 1 ? what[0] : what[0] + T("; ", " ; ") + what[1]));
    }
    std::vector<std::string> listed;
    for (const auto& [name, n] : facs) listed.push_back(name);
    // The cells left blank that the table's figures count as nothing: the
    // suspected and tested cases, each positivity's lines and the confirmed
    // cases the severe share is of; a month named with its cells is named
    // there alone.
    BlankCells blank = m.susp_blank;
    blank.add(m.tested_blank);
    blank.add(m.confirmed_blank);
    blank.add(m.rdt_blank);
    if (const std::string note = missing_table_note(without_cells_named(gaps, m.susp_blank), listed); !note.empty()) {
        out.push_back("");
        out.push_back(note);
    }
    if (const std::string note = blank_table_note(blank, listed); !note.empty()) {
        out.push_back("");
        out.push_back(note);
    }
    out.push_back("");
}

}  // namespace

Lines malaria_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend, const PrevDoc&,
                      const std::string& plabel, const std::string&) {
    const MonthEntries by_month = month_entries(trend, doc);
    MalariaFigures m = gather_malaria(indicators(doc), by_month, dpop, months);
    malaria_doubts(doc, m);
    malaria_blank_cells(trend, indicators(doc), m);
    malaria_parts_lacking(trend, indicators(doc), m);
    m.cons_share_to_validate = lines_doubtful(doc, ALL_CONS_RX()) || lines_doubtful(doc, MAL_CONS_RX());
    if (m.susp == 0 && m.tdr_done == 0)
        return {T("_No malaria programme data reported in DHIS2 for this period._",
                  "_Aucune donnée du programme paludisme rapportée dans DHIS2 pour cette période._")};
    Lines out;
    out.push_back(malaria_burden(m, plabel));
    if (m.tested > 0 && m.confirmed > m.tested)
        out.insert(out.end(), {"", figure_to_validate(T("more malaria cases confirmed (" + fmt(m.confirmed) +
                                                            ") than suspected cases tested (" + fmt(m.tested) + ")",
                                                        "plus de cas de paludisme confirmés (" + fmt(m.confirmed) +
                                                            ") que de cas suspects testés (" + fmt(m.tested) + ")")),
                               ""});
    // The facilities past the whole of a declared pair, which the
    // district's figures count.
    const std::pair<const PairOver*, std::string_view> pairs[] = {{&m.tested_over, "test_before_treat"},
                                                                  {&m.confirmed_over, "malaria_confirmed"},
                                                                  {&m.positive_over, "malaria_positive"},
                                                                  {&m.act_over, "malaria_act"},
                                                                  {&m.sevtreat_over, "malaria_injectables"},
                                                                  {&m.llins_over, "llins_at_anc"},
                                                                  {&m.cons_over, "malaria_consultations"}};
    for (const auto& [over, id] : pairs)
        if (!over->facilities.empty() || (id == "test_before_treat" && over->any())) {
            if (!out.back().empty()) out.emplace_back();
            out.insert(out.end(), {pair_note(declared_pair(id), *over), ""});
        }
    // The cells the figures above count that cannot be (below zero, of no
    // number, past any register's count), named where they are counted.
    if (const std::string cells = lines_to_validate_note(
            doc, {&MAL_SUSP_RX(), &MAL_SUSP_SPLIT_RX(), &MAL_TESTED_RX(), &MAL_TESTED_SPLIT_RX(), &MAL_TDRDONE_RX(),
                  &MAL_TDRPOS_RX(), &MAL_SIMPLECONF_RX(), &MAL_SIMPLEPOS_RX(), &MAL_SEVCONF_RX(),
                  &MAL_SEVCONF_SPLIT_RX(), &MAL_DEATH_RX(), &MAL_DEATH_CAUSE_RX()});
        !cells.empty()) {
        if (!out.back().empty()) out.emplace_back();
        out.insert(out.end(), {cells, ""});
    }
    // The deaths counted at a facility that gives more deaths a cause than
    // it recorded carry the doubt section 16 names; said here, where they
    // are marked.
    if (m.deaths_past)
        if (const std::string note =
                deaths_doubt_note(doc, by_month, m.deaths_fac, T("malaria deaths", "décès dus au paludisme"));
            !note.empty()) {
            if (!out.back().empty()) out.emplace_back();
            out.insert(out.end(), {note, ""});
        }
    // The cells left blank that the section's counts count as nothing: those
    // of the paragraph's counts (the deaths' among them), of the treatments where their shares are
    // printed, and those of the IPT and LLIN lines wherever
    // the indicator table prints their coverages (over the expected pregnant
    // women) and the LLIN share (of the women received at ANC1).
    BlankCells counted = m.susp_blank;
    counted.add(m.tested_blank);
    counted.add(m.confirmed_blank);
    counted.add(m.rdt_blank);
    if (m.expected_pw != 0) {
        counted.add(m.tpi2_blank);
        counted.add(m.tpi3_blank);
    }
    if (m.anc1 != 0) counted.add(m.milda_blank);
    // The treatment shares the indicator table prints over their cases.
    if (m.simple_pos != 0) counted.add(m.act_blank);
    if (m.sev_conf != 0) counted.add(m.sevtreat_blank);
    // The deaths, which the paragraph and the table print.
    counted.add(m.deaths_blank);
    if (const std::string note = blank_table_note(counted, blank_facilities(counted)); !note.empty()) {
        if (!out.back().empty()) out.emplace_back();
        out.insert(out.end(), {note, ""});
    }
    malaria_positivity(m, plabel, figs, trend, out);
    malaria_case_management(m, plabel, figs, out);
    malaria_monthly(m, plabel, figs, trend, out);
    malaria_indicator_table(m, out);
    // The rates and coverages over a population that lacks counted areas.
    if (!m.pop_gap.empty() && (m.pop != 0 || m.expected_pw != 0))
        out.insert(out.end(), {figure_to_validate(T("the incidence, the mortality per inhabitant and the IPT "
                                                    "coverages, counted against ",
                                                    "l'incidence, la mortalité par habitant et les couvertures en "
                                                    "TPI, rapportées à ") +
                                                  population_gap_reason(m.pop_gap)),
                               ""});
    malaria_facility_table(m, trend, out);
    return out;
}

}  // namespace corvane::legacy::halvern::report
