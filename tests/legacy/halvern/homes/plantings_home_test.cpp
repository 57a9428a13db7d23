// The Dunor sample home as the district report's maternal, newborn and
// immunisation sections read it: the first quarter of 2026 parsed and
// merged, the same quarter of the four years before, their denominators,
// and what the sample plants for those sections, read back through the
// report's own look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace hv = corvane::legacy::halvern;
namespace report = corvane::legacy::halvern::report;
namespace t = corvane::testing;
using corvane::base::Regex;
using Json = nlohmann::ordered_json;

namespace {

// The last year is the one reported on, the four before it are its comparison. The labels expected
// in the five-year test follow this list in number and order.
const std::vector<std::string> Q1_YEARS = {"2022", "2023", "2024", "2025", "2026"};

std::vector<std::string> q1_months(const std::string& year) { return {year + "01", year + "02", year + "03"}; }

Json read_json(const fs::path& file) {
    return corvane::base::parse_json_nan(corvane::base::read_file(file), corvane::base::path_text(file));
}

// Gives a reference into ANTIGENS, not a copy. The name must match exactly, and an unknown one
// throws, so that a misspelt antigen stops the test instead of passing as one without doses.
const hv::Antigen& antigen(std::string_view name) {
    for (const auto& a : hv::ANTIGENS)
        if (a.name == name) return a;
    throw std::logic_error("no antigen " + std::string(name));
}

Regex antigen_rx(std::string_view name) { return Regex(antigen(name).pat, Regex::IGNORECASE); }

// A band missing from the record counts as 0, which coverage() then treats as no target. A band
// that is there but null throws.
double band(const Json& record, std::string_view name) {
    const auto it = record.find(std::string(name));
    return it == record.end() ? 0.0 : it->get<double>();
}

// Takes its own copy, as it sorts. An odd count gives the middle value (4, 9, 5 gives 5), an even
// one the mean of the middle two (1, 2, 4, 10 gives 3). The list must not be empty; the caller
// asserts three values first.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The sample tree's first quarters of 2022 to 2026, parsed month by month,
// the 2026 quarter merged, the denominators of every year built; the
// district tool's data home for the fixture's life.
class HalvernDunorHomeQuarter : public ::testing::Test {
protected:
    // Runs once for all tests of the class, which then only read the tree. The order matters: the
    // scratch tree has to exist before any step of the tool runs, the folders must be copied
    // before the denominators are built, and the months parsed before they are merged.
    static void SetUpTestSuite() {
        tree_ = new t::halvern::ScratchTree();
        std::vector<std::string> folders;
        for (const auto& y : Q1_YEARS)
            for (const auto& m : q1_months(y)) folders.push_back(m);
        t::halvern::copy_district_tree(t::halvern::dunor_sample() / "district", tree_->root(), folders);
        std::ostringstream out;
        hv::generate::build_missing_denominators(out);
        // All fifteen months are parsed but only the 2026 quarter is merged, so the quarters of
        // 2022 to 2025 have no merged document of their own.
        for (const auto& m : folders) hv::parse::aggregate(m, out);
        hv::aggregate_periods::main("2026Q1", q1_months("2026"), out);
        // Kept so that doc() can show what the steps printed if the merged document is not found.
        log_ = new std::string(out.str());
    }
    static void TearDownTestSuite() {
        // The tree goes with the last test. Deleting a null pointer does nothing, so this also
        // holds if the setup stopped before log_ was set.
        delete tree_;
        delete log_;
        tree_ = nullptr;
        log_ = nullptr;
    }

    // A fatal ASSERT cannot be used in a function that returns a value, so a missing document is
    // recorded as a failure and an empty object is returned in its place.
    static Json doc() {
        auto d = report::load("District_Dunor", "2026Q1");
        EXPECT_TRUE(d) << *log_;
        return d ? *d : Json::object();
    }
    static Json dpop() {
        // The denominators name the district with a space, the report's documents with an
        // underscore (District_Dunor); at() throws if the key is wrong.
        return read_json(tree_->meta() / "denominators_2026.json").at("District Dunor");
    }
    // Coverage of the quarter against the band pro-rated to three months.
    static double coverage(const Json& ind, const Regex& rx, const Json& record, std::string_view band_name) {
        // The band is a year's population, so a quarter gets 3/12 of it: 1,200 infants make a
        // target of 300, and 270 doses are then a coverage of 90.
        const double target = band(record, band_name) * 3 / 12.0;
        // Without a target the result is 0 rather than a division by zero, and the tests that ask
        // for a coverage above 0 then fail.
        return target > 0 ? 100.0 * report::sum(report::facility_totals_rx(ind, rx)) / target : 0.0;
    }

    static t::halvern::ScratchTree* tree_;
    static std::string* log_;
};

t::halvern::ScratchTree* HalvernDunorHomeQuarter::tree_ = nullptr;
std::string* HalvernDunorHomeQuarter::log_ = nullptr;

}  // namespace

TEST_F(HalvernDunorHomeQuarter, CoverageBelowAndAboveItsBoundsAndCategoryDHealthArea) {
    const Json d = doc();
    const Json& ind = report::indicators(d);
    const Json pop = dpop();
    EXPECT_LT(coverage(ind, antigen_rx("Penta 3"), pop, antigen("Penta 3").band), 90.0);
    // The starting values lie outside what is expected, so the first antigen replaces both.
    double lowest = 1e9, highest = 0;
    for (const auto& a : hv::ANTIGENS) {
        const double c = coverage(ind, Regex(a.pat, Regex::IGNORECASE), pop, a.band);
        EXPECT_GT(c, 0) << a.name;
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    // One antigen has to fall under 50 and another rise over 105, so that the sample reaches both
    // ends of the scale.
    EXPECT_LT(lowest, 50.0);
    EXPECT_GT(highest, 105.0);

    // Health areas: doses credited through the district profile, against
    // each area's own infants.
    const Json profiles = read_json(t::source_dir() / "references" / "district_profiles.json");
    // Maps each facility to its health area; one without the field gets an empty name.
    std::map<std::string, std::string> area_of;
    for (const auto& [name, f] : profiles.at("District Dunor").at("facilities").items())
        area_of[name] = f.value("health_area", "");
    std::map<std::string, double> p1, p3;
    // Doses of a facility the profile does not know go under "?", apart from the areas, so they
    // are not credited to a wrong one. The count() check keeps the look-up from adding empty
    // entries to area_of.
    for (const auto& [f, v] : report::facility_totals_rx(ind, hv::PENTA1_RX())) p1[area_of.count(f) ? area_of[f] : "?"] += v;
    for (const auto& [f, v] : report::facility_totals_rx(ind, antigen_rx("Penta 3")))
        p3[area_of.count(f) ? area_of[f] : "?"] += v;
    std::size_t areas = 0, category_d = 0;
    for (const auto& [name, bands] : pop.at("_health_areas").items()) {
        // The denominators write "AS " in area names where the profile does not. Each occurrence
        // is erased, so "AS Foo" becomes "Foo" and finds its doses in p1 and p3.
        std::string display = name;
        for (std::size_t at; (at = display.find("AS ")) != std::string::npos;) display.erase(at, 3);
        const double target = band(bands, "Population_0-11 mois") * 3 / 12.0;
        ASSERT_GT(target, 0) << name;
        // Has to come before p1[display] is read: for an unknown area that would insert a zero,
        // and the dropout below would divide by it.
        ASSERT_TRUE(p1.count(display)) << display << " is no health area of the profile";
        ++areas;
        // An area without third doses reads as 0 here, which gives a coverage of 0 and a dropout
        // of 100.
        const double cov = 100.0 * p3[display] / target;
        const double drop = 100.0 * (p1[display] - p3[display]) / p1[display];
        // Both conditions must hold, and both are strict. With a target of 100, 90 first and 70
        // third doses give a coverage of 70 and a dropout of about 22, which counts; a coverage of
        // exactly 80 does not.
        if (cov < 80 && drop > 10) ++category_d;
    }
    EXPECT_EQ(areas, 5u);
    EXPECT_GE(category_d, 1u);
}

TEST_F(HalvernDunorHomeQuarter, DropoutsSameVisitGapAndWastageLines) {
    const Json d = doc();
    const Json& ind = report::indicators(d);
    const auto p1 = report::facility_totals_rx(ind, hv::PENTA1_RX());
    const auto p3 = report::facility_totals_rx(ind, antigen_rx("Penta 3"));
    // The facilities the dropout paragraph weighs: ten first doses or more.
    bool above_30 = false, below_minus_20 = false;
    for (const auto& [f, first] : p1) {
        // With very few first doses a single child moves the rate too far: 2 first and 1 third
        // would already be 50%.
        if (first < 10) continue;
        const auto rate = report::dropout(first, report::value_or_zero(p3, f));
        if (!rate) continue;
        // The flags add up over the facilities. No rate is both above 30 and below -20, so two
        // different facilities are needed; the negative one gave more third doses than first.
        above_30 = above_30 || *rate > 30;
        below_minus_20 = below_minus_20 || *rate < -20;
    }
    EXPECT_TRUE(above_30);
    EXPECT_TRUE(below_minus_20);

    const double opv1 = report::sum(report::facility_totals_rx(ind, hv::OPV1_RX()));
    const double penta1 = report::sum(p1);
    const double pcv1 = report::sum(report::facility_totals_rx(ind, hv::PCV1_RX()));
    // The product is 0 as soon as one of the three sums is, so this one check covers them all and
    // keeps hi from being 0 in the division below.
    ASSERT_GT(opv1 * penta1 * pcv1, 0);
    const double hi = std::max({opv1, penta1, pcv1}), lo = std::min({opv1, penta1, pcv1});
    // The gap is taken relative to the largest: 200, 190 and 180 doses give 10%.
    EXPECT_GT(100.0 * (hi - lo) / hi, 5.0);

    // A wastage rate compares doses consumed from stock with doses given, so each line needs both
    // sides above zero.
    for (const auto& w : hv::WASTAGE_ANTIGENS()) {
        EXPECT_GT(report::sum(report::fac_by_cat(ind, w.stock_rx, hv::CONSUMED_CAT_RX())), 0) << w.label_a;
        EXPECT_GT(report::sum(report::totals_rx_all(ind, w.admin_rx)), 0) << w.label_a;
    }
    EXPECT_GT(report::sum(report::facility_totals_rx(ind, hv::FIXED_SESS_RX())), 0);
    EXPECT_GT(report::sum(report::facility_totals_rx(ind, hv::MOBILE_SESS_RX())), 0);
    EXPECT_GT(report::sum(report::facility_totals_rx(ind, hv::TALKS_RX())), 0);
}

TEST_F(HalvernDunorHomeQuarter, ATracerMonthStandsAboveTwiceItsMedian) {
    const Json d = doc();
    const Json& ind = report::indicators(d);
    report::Trend trend("District_Dunor", "2026Q1");
    bool spike = false;
    for (const char* tracer : {"BCG", "Penta 3", "MR1"}) {
        // The tracer's single row of the largest quarter total.
        const Regex rx = antigen_rx(tracer);
        // One tracer can match several rows. The first match is taken whatever its total, later
        // ones only if larger, so a tie keeps the earlier row and best is empty only when nothing
        // matched.
        std::optional<report::Key> best;
        double best_total = 0;
        for (const Json& e : ind) {
            if (!rx.search(e.at("element").get<std::string>())) continue;
            if (!best || e.at("total").get<double>() > best_total) {
                best = report::key_of(e);
                best_total = e.at("total").get<double>();
            }
        }
        ASSERT_TRUE(best) << tracer;
        const auto s = trend.series(*best);
        ASSERT_EQ(s.values.size(), 3u) << tracer;
        const double m = median(s.values);
        // The factor 2.2 leaves a margin above twice the median: for 10, 12 and 40 the limit is
        // 26.4 and 40 passes. A median of 0 is left out, as any dose at all would exceed it. One
        // tracer with such a month is enough.
        if (m > 0 && *std::max_element(s.values.begin(), s.values.end()) > 2.2 * m) spike = true;
    }
    EXPECT_TRUE(spike);
}

TEST_F(HalvernDunorHomeQuarter, MaternalAndNewbornLinesAndLiveBirthsByFacility) {
    const Json d = doc();
    const Json& ind = report::indicators(d);
    // The table holds pointers to the patterns the look-ups return by reference, so no pattern is
    // copied; the text beside each only names the line in a failure message.
    const std::vector<std::pair<const char*, const Regex*>> lines = {
        {"ANC1", &hv::ANC1_RX()},           {"ANC4", &hv::ANC4_RX()},
        {"ANC total", &hv::ANC_TOTAL_RX()}, {"TD2", &hv::TD2_RX()},
        {"syphilis", &hv::SYPH_ANC_RX()},   {"haemoglobin", &hv::HB_ANC_RX()},
        {"hepatitis B", &hv::HEPB_ANC_RX()}, {"deliveries", &hv::DELIV_FAC_RX()},
        {"stillbirths", &hv::STILLB_RX()},  {"neonatal deaths", &hv::NEODEATH24_RX()},
        {"caesareans", &hv::CSEC_RX()},     {"live births", &hv::LIVEB_FAC_RX()},
        {"declarations", &hv::CIVREG_RX()}, {"death declarations", &hv::CIVREG_DEATH_RX()},
        {"mother PNC", &hv::PNC_MOTHER_RX()}, {"vitamin A", &hv::VITA_PP_RX()},
        {"iron", &hv::IRON_PP_RX()},        {"week 6", &hv::PNC_MOTHER_W6_RX()},
        {"stay 48h", &hv::MOTHER_STAY48_RX()}, {"EBF counselling", &hv::EBF_COUNSEL48_RX()},
        {"EBF start", &hv::EBF_INIT48_RX()}, {"newborn 48h", &hv::NB_PNC48_RX()},
        {"newborn day 6", &hv::NB_PNC610_RX()}, {"KMC", &hv::KMC_RX()},
        {"LBW", &hv::LBW_RX()},             {"FP visits", &hv::FP_VISITS_RX()},
        {"FP new", &hv::FP_NEW_RX()},       {"FP counselled", &hv::FP_COUNSEL_RX()},
        {"FP post partum", &hv::FP_PP_RX()}, {"FP methods", &hv::FP_METHOD_RX()},
    };
    for (const auto& [what, rx] : lines) EXPECT_GT(report::sum(report::facility_totals_rx(ind, *rx)), 0) << what;
    std::size_t five_or_more = 0;
    // The comparison adds 1 for each facility with five live births or more in the quarter.
    for (const auto& [f, v] : report::facility_totals_rx(ind, hv::LIVEB_FAC_RX())) five_or_more += v >= 5;
    EXPECT_GE(five_or_more, 2u);
    const Json pop = dpop();
    for (const char* b : {"Population_Femmes enceintes attendues", "Population_Femmes en Age de Procreer (FAP 15-49 ans)",
                          "Population_LiveBirths (Naissance vivante)", "Population_0-11 mois",
                          "Population_enfants 12-23 mois"})
        EXPECT_GT(band(pop, b), 0) << b;
}

TEST_F(HalvernDunorHomeQuarter, FiveYearsOfTheSameQuarterForTheMultiYearViews) {
    const std::vector<std::string> labels = {"Q1 2022", "Q1 2023", "Q1 2024", "Q1 2025", "Q1 2026"};
    auto labels_of = [](const std::vector<std::pair<std::string, double>>& h) {
        std::vector<std::string> out;
        for (const auto& [label, value] : h) out.push_back(label);
        return out;
    };
    // Only the report's own period is passed in; the look-up finds the earlier years itself.
    // Comparing whole lists checks that no year is missing and that the oldest comes first.
    EXPECT_EQ(labels_of(report::yearly_coverage("District_Dunor", hv::ANC4_RX(), "Population_Femmes enceintes attendues",
                                                "2026Q1")),
              labels);
    for (const char* tracer : {"BCG", "Penta 3", "MR1"}) {
        const auto hist = report::yearly_coverage("District_Dunor", antigen_rx(tracer), antigen(tracer).band, "2026Q1");
        EXPECT_EQ(labels_of(hist), labels) << tracer;
        // A year whose files gave no doses or no target would show here as a coverage near 0.
        for (const auto& [label, value] : hist) EXPECT_GT(value, 30) << tracer << " " << label;
    }
    for (const auto& y : Q1_YEARS) {
        // The setup merged 2026Q1 alone, so for the other years this has to come from what their
        // single months left in the tree.
        const auto q = report::load_period_doc("District_Dunor", y + "Q1");
        ASSERT_TRUE(q) << y;
        EXPECT_GT(report::sum(report::totals_rx_all(report::indicators(*q), hv::TB_TREAT_RX())), 0) << y;
    }
}
