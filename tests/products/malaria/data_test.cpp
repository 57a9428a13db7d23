/*
 * Checks how a malaria Dataset is read from a store, from single rows up to a whole load. Most
 * tests create their own temporary database, write rows through one connection and compare what
 * the data functions return with worked-out numbers. Others compare two ways of reading the same
 * rows: by keys or by one query, with or without reader threads, many facilities at once or in
 * chunks. The rules for choosing elements and for age bands are tested on literals, without a
 * database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/error.hpp"
#include "core/store/db.hpp"
#include "products/malaria/data.hpp"
#include "products/malaria/population.hpp"
#include "support/support.hpp"

namespace data = corvane::products::malaria::data;
namespace db = corvane::core::store::db;
namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using V = std::vector<std::string>;

namespace {

// A small store: two districts, six facilities, malaria elements of the
// older and the 2026 form, RMA lines and rates.
class Store {
public:
    Store() : conn_(db::connect(dir_.path() / "corvane.db")) {}
    db::Connection& conn() { return conn_; }
    const fs::path& dir() const { return dir_.path(); }

    void element(const std::string& id, const std::string& name) { db::put_elements(conn_, {{id, name}}); }
    void combo(const std::string& id, const std::string& name) { db::put_combos(conn_, {{id, name}}); }
    void unit(const std::string& id, const std::string& name, int level, const std::string& parent,
              std::optional<std::string> district) {
        std::vector<db::OrgUnitRow> rows{{id, name, level, parent, std::move(district), std::nullopt}};
        db::put_orgunits(conn_, rows);
    }
    // Stores a monthly value, so the month serves as both the period and the month of the row.
    // Weekly rows, where the two differ, have to be written as DataValueRow directly.
    void value(const std::string& element, const std::string& orgunit, const std::string& month,
               const std::string& combo, double v) {
        std::vector<db::DataValueRow> rows{{element, orgunit, month, combo, v, month}};
        db::put_values(conn_, rows);
    }
    // The period is free text here, which lets tests store quarters, weeks and years beside
    // months.
    void rate(const std::string& dataset, const std::string& metric, const std::string& period,
              const std::string& orgunit, double v) {
        std::vector<db::RateRow> rows{{dataset, metric, period, orgunit, v}};
        db::put_rates(conn_, rows);
    }

private:
    // Declared before conn_ because members are built in this order and destroyed in reverse: the
    // directory exists when the database is opened, and the connection is gone before the
    // directory is.
    TempDir dir_{"malaria-data"};
    db::Connection conn_;
};

// Expected and actual reports of the first three are summed per facility and month; the fourth is
// there to show that another dataset's rates are left out.
const std::string RMA1 = "uMHYwNtFfLy", RMA2 = "m6NgYco0pWd", RMA3 = "kjcYuq9TbbQ", GAS = "ID0UyBC3Cs9";

// The expected numbers in the load tests below are worked out from these rows, so a changed or
// added row usually means changing them as well. Nothing is committed here; a test that reads
// through other connections must commit first.
void fill(Store& s) {
    s.unit("dDunor00001", "District Dunor", 3, "BxcwVS7acCS", "Dunor");
    s.unit("aAlpha00001", "AS Alpha", 4, "dDunor00001", "Dunor");
    s.unit("aBravo00001", "AS Bravo", 4, "dDunor00001", "Dunor");
    s.unit("fZulu000001", "Zulu IHC", 5, "aAlpha00001", "Dunor");
    s.unit("falpha00001", "alpha clinic", 5, "aAlpha00001", "Dunor");
    s.unit("fBravo00001", "Bravo IHC", 5, "aBravo00001", "Dunor");
    // Its parent is not stored, so the facility belongs to the district but has no area to name.
    s.unit("fOrphan0001", "Orphan IHC", 5, "aMissing001", "Dunor");
    // Left out of the Dunor load and of the region load alike, since it carries no district.
    s.unit("fNoDist0001", "No district", 5, "aAlpha00001", std::nullopt);
    s.unit("aKel0000001", "AS Kel", 4, "dHollin0001", "Hollin");
    s.unit("fHollin0001", "Kel IHC", 5, "aKel0000001", "Hollin");
    s.combo("cU5ans00001", "<5ans");
    s.combo("cU5M0000001", "<5ans, Masculin");
    s.combo("cU5F0000001", "<5ans, Féminin");
    s.combo("cO5ans00001", ">=5ans (sans femmes enceintes)");
    s.combo("cFE00000001", "PALU_Femmes enceintes");
    s.combo("HllvX50cXC0", "default");
    // Two elements of simple_confirmed: the first filled in more
    // facility-months, the second with a larger total.
    s.element("eSimpleA001", "VURU_3.1 Nombre de cas de paludisme simple avec test positif");
    s.element("eSimpleB001", "PALU_Cas de paludisme simple avec test positif (ancien)");
    s.element("eRdtDone001", "VURU_3.5 Nombre total de TDR réalisés");
    s.element("eConsV00001", "VURU_1.1 Nombre total de consultations pour maladie (toutes causes)");
    s.element("eConsR00001", "RMA2026_2.1_1.Nombre total de consultations");
    s.element("eAdmR000001", "RMA2026_2.1_2.Nombre total de personnes hospitalisées");
    s.element("eStock00001", "VURU_9.1 Rupture de stock de TDR (jours)");
    s.element("eOther00001", "RMA2026_5.1_3.Cons_Diarrhée");
    // Contains the wording of the simple_confirmed elements but belongs to another family, so it
    // must be neither chosen for that line nor listed among its unused elements.
    s.element("eSuper00001", "VURU_Supervision paludisme simple avec test positif");

    const std::string z = "fZulu000001", a = "falpha00001", b = "fBravo00001", h = "fHollin0001";
    for (const auto& m : {"202509", "202510", "202511"}) {
        s.value("eSimpleA001", z, m, "cU5ans00001", 4);
        s.value("eSimpleA001", z, m, "cO5ans00001", 6);
        s.value("eSimpleA001", a, m, "cU5ans00001", 1);
        // In November this element holds 500 at one facility, against 17 for the other one spread
        // over three (10 at Zulu, 1 at alpha, 6 at Bravo). The wider use has to win over the
        // larger sum.
        s.value("eSimpleB001", z, m, "cU5ans00001", 500);
        s.value("eConsR00001", z, m, "cU5ans00001", 50);
        s.value("eConsR00001", z, m, "cO5ans00001", 300);
        s.value("eStock00001", z, m, "HllvX50cXC0", 2);
        s.value("eOther00001", z, m, "HllvX50cXC0", 9);
        s.value("eSuper00001", z, m, "HllvX50cXC0", 9);
        s.value("eSimpleA001", h, m, "cU5ans00001", 7);
        s.value("eSimpleA001", h, m, "cO5ans00001", 3);
    }
    // In November the <5 band is also stored split by sex at Bravo: the
    // parent is dropped everywhere.
    s.value("eSimpleA001", b, "202511", "cU5M0000001", 2);
    // Bravo's November total is 2 + 3 + 1 = 6, of which 5 are under five: the pregnant women count
    // in the total only.
    s.value("eSimpleA001", b, "202511", "cU5F0000001", 3);
    s.value("eSimpleA001", b, "202511", "cFE00000001", 1);
    // Consultations: the malaria form's stored zero wins at Zulu in
    // November; alpha has only the RMA's; hospitalisations from the RMA.
    s.value("eConsV00001", z, "202511", "HllvX50cXC0", 0);
    s.value("eConsR00001", a, "202511", "HllvX50cXC0", 120);
    s.value("eAdmR000001", a, "202511", "cU5ans00001", 5);
    s.value("eAdmR000001", a, "202511", "cO5ans00001", 7);
    // RDTs stored only in a look-back month.
    s.value("eRdtDone001", b, "202509", "HllvX50cXC0", 11);
    // A combination the store does not name.
    s.value("eRdtDone001", b, "202510", "cUnknown001", 4);
    // One expected report in each of the three forms gives Zulu 3 expected, while the single
    // actual report below gives 1. No on-time row is stored, so that part must stay empty and not
    // turn into 0.
    for (const auto& ds : {RMA1, RMA2, RMA3}) s.rate(ds, "EXPECTED_REPORTS", "202511", z, 1);
    s.rate(RMA1, "ACTUAL_REPORTS", "202511", z, 1);
    s.rate(RMA1, "ACTUAL_REPORTS", "202511", a, 1);
    // The only expected reports alpha has for November come from this other dataset, so its
    // expected count has to stay empty.
    s.rate(GAS, "EXPECTED_REPORTS", "202511", a, 1);
    s.rate(RMA1, "REPORTING_RATE", "202511", a, 100);
    // A quarter is no month: this row must reach neither the rates of November nor the held
    // months.
    s.rate(RMA1, "EXPECTED_REPORTS", "2025Q4", a, 3);
    // December has this rate and no values at all, which is enough to make it a held month.
    s.rate(RMA1, "EXPECTED_REPORTS", "202512", a, 1);
}

// Compares two results as unordered collections, duplicates included. The vectors are taken by
// value so that sorting them leaves the caller's order alone, and the size check keeps the index
// loop within both.
bool same_rows(std::vector<data::ValueRow> a, std::vector<data::ValueRow> b) {
    auto key = [](const data::ValueRow& r) {
        return std::make_tuple(r.element_id, r.element, r.orgunit_id, r.category, r.month, r.value);
    };
    auto less = [&](const data::ValueRow& x, const data::ValueRow& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (key(a[i]) != key(b[i])) return false;
    return true;
}

// Reads the same cells in two ways and expects equal rows, first for three neighbouring months and
// then for selections that are harder to pick out.
TEST(MalariaData, CellsReadThroughTheKeysEqualTheOneQuery) {
    Store s;
    fill(s);
    const V months{"202509", "202510", "202511"};
    for (const std::optional<std::string>& district :
         {std::optional<std::string>("Dunor"), std::optional<std::string>(), std::optional<std::string>("")}) {
        const auto rows = data::value_rows(s.conn(), months, district);
        // Two empty results would also be equal, so the comparison means something only once there
        // are rows.
        EXPECT_FALSE(rows.empty());
        EXPECT_TRUE(same_rows(rows, data::value_rows_query(s.conn(), months, district))) << district.value_or("-");
    }
    // An empty district text has to read the same rows as no district at all.
    EXPECT_EQ(data::value_rows(s.conn(), {"202511"}, std::nullopt).size(),
              data::value_rows(s.conn(), {"202511"}, std::string()).size());
    // Months with a held month between them (the region reads a range and
    // picks its months), and weekly periods of read and unread months.
    std::vector<db::DataValueRow> more{{"eSimpleA001", "fZulu000001", "202511", "cFE00000001", 2, "202511"},
                                       {"eRdtDone001", "fZulu000001", "2025W45", "HllvX50cXC0", 8, "202511"},
                                       {"eRdtDone001", "fZulu000001", "2025W40", "HllvX50cXC0", 5, "202510"}};
    // The two weekly rows carry the month they count for: 2025W45 belongs to 202511 and 2025W40 to
    // 202510. A selection must go by that month and not by the period text.
    db::put_values(s.conn(), more);
    // The selections are two months with a held one between them, the same two in reverse order, a
    // single month, and a month without any values.
    for (const V& picked : {V{"202509", "202511"}, V{"202511", "202509"}, V{"202510"}, V{"202512"}})
        for (const std::optional<std::string>& district : {std::optional<std::string>("Dunor"), std::optional<std::string>()}) {
            const auto rows = data::value_rows(s.conn(), picked, district);
            EXPECT_TRUE(same_rows(rows, data::value_rows_query(s.conn(), picked, district)))
                << picked.front() << " " << district.value_or("-");
            // Needed beside the comparison, which would also pass if both ways let the same
            // unwanted month through.
            for (const auto& r : rows) EXPECT_NE(std::find(picked.begin(), picked.end(), r.month), picked.end());
        }
}

TEST(MalariaData, LoadOneDistrict) {
    Store s;
    fill(s);
    TempDir district_home("malaria-pop");
    // Points the district home at an empty temporary directory, so the result does not depend on
    // what the machine has there. The directory is declared first and therefore outlives the
    // setting.
    ScopedEnv env("CORVANE_DISTRICT_HOME", district_home.path().string());
    const auto d = data::load(s.conn(), "Dunor", "202511");
    EXPECT_EQ(d.months, V{"202511"});
    EXPECT_EQ(d.previous, "202510");
    EXPECT_EQ(d.previous_window, V{"202510"});
    EXPECT_EQ(d.trailing, (V{"202509", "202510", "202511"}));
    EXPECT_EQ(d.population_year, "2025");
    // Facilities of the district, sorted case-folded; the orphan keeps no
    // area name.
    ASSERT_EQ(d.units.size(), 4u);
    // Plain byte order would put the lower-case "alpha clinic" last, after "Zulu IHC".
    EXPECT_EQ(d.units[0].name, "alpha clinic");
    EXPECT_EQ(d.units[1].name, "Bravo IHC");
    EXPECT_EQ(d.units[2].name, "Orphan IHC");
    EXPECT_FALSE(d.units[2].area);
    EXPECT_EQ(d.units[3].area, "AS Alpha");
    // The element filled in more facility-months is read.
    EXPECT_EQ(d.elements.at("simple_confirmed"), "VURU_3.1 Nombre de cas de paludisme simple avec test positif");
    EXPECT_EQ(d.unused.at("simple_confirmed"), V{"PALU_Cas de paludisme simple avec test positif (ancien)"});
    // "<5ans" is dropped only in a facility-month that stores its split:
    // Bravo's split does not take Zulu's or alpha's band away.
    const auto& z = d.values.at("fZulu000001").at("202511");
    // 4 under five and 6 older. Dropping the band wherever some facility stores its split would
    // leave 6 here.
    EXPECT_EQ(z.get("simple_confirmed"), 10.0);
    EXPECT_EQ(d.u5.at("fZulu000001").at("202511").get("simple_confirmed"), 4.0);
    EXPECT_EQ(d.values.at("fBravo00001").at("202511").get("simple_confirmed"), 6.0);
    EXPECT_EQ(d.u5.at("fBravo00001").at("202511").get("simple_confirmed"), 5.0);
    EXPECT_EQ(d.values.at("falpha00001").at("202511").get("simple_confirmed"), 1.0);
    // Consultations.
    EXPECT_EQ(z.get("consultations"), 0.0);
    EXPECT_EQ(z.get("consultations_rma"), 350.0);
    EXPECT_EQ(d.values.at("fZulu000001").at("202510").get("consultations"), 350.0);  // look-back: RMA
    const auto& a = d.values.at("falpha00001").at("202511");
    // Alpha has no value in the malaria form, so the RMA's 120 becomes its consultations. Its
    // admissions are filled the same way, 5 + 7 = 12, with the 5 kept as the under-five part.
    EXPECT_EQ(a.get("consultations"), 120.0);
    EXPECT_EQ(a.get("admissions"), 12.0);
    EXPECT_EQ(d.u5.at("falpha00001").at("202511").get("admissions"), 5.0);
    // Only November is counted: Zulu for the malaria form, alpha for the RMA and for admissions.
    // Zulu's October consultations also came from the RMA but lie in the look-back, and deaths
    // stay listed with 0.
    EXPECT_EQ(d.consultation_sources, (std::map<std::string, int>{{"admissions_rma", 1}, {"deaths_all_rma", 0},
                                                                   {"rma", 1}, {"vuru", 1}}));
    // A line stored only in look-back months is chosen on them; an unnamed
    // combination is read as "default".
    EXPECT_EQ(d.values.at("fBravo00001").at("202509").get("rdt_done"), 11.0);
    EXPECT_EQ(d.values.at("fBravo00001").at("202510").get("rdt_done"), 4.0);
    // Stock elements that are no line; the supervision family is none.
    EXPECT_EQ(d.logistics, V{"VURU_9.1 Rupture de stock de TDR (jours)"});
    EXPECT_FALSE(d.elements.count("malaria_consultations"));
    // Rates: the three RMA forms add up; other datasets and metrics are not read.
    EXPECT_EQ(d.rates.at("fZulu000001").at("202511").expected, 3.0);
    EXPECT_EQ(d.rates.at("fZulu000001").at("202511").actual, 1.0);
    EXPECT_FALSE(d.rates.at("fZulu000001").at("202511").on_time);
    // Alpha's other expected reports are in another dataset, a quarter or December, so none of
    // them may show up here.
    EXPECT_FALSE(d.rates.at("falpha00001").at("202511").expected);
    EXPECT_EQ(d.held_months, (V{"202509", "202510", "202511", "202512"}));
    // Fields: the band where it is kept, its split where stored.
    const int sc = corvane::products::malaria::lines::key_id("simple_confirmed");
    // The list is the union over the facilities: "<5ans" comes from Zulu and alpha, its two halves
    // and the pregnant women from Bravo.
    EXPECT_EQ(corvane::products::malaria::field_names(*d.fields.find(sc)),
              (V{"<5ans", "<5ans, Féminin", "<5ans, Masculin", ">=5ans (sans femmes enceintes)", "PALU_Femmes enceintes"}));
    EXPECT_EQ(d.month_fields.at(sc).count("202509"), 1u);
    // The Hollin facility is not read.
    EXPECT_FALSE(d.values.count("fHollin0001"));
}

// Everything a load gives, as text, for comparing two loads.
std::string dump(const data::Dataset& d) {
    namespace m = corvane::products::malaria;
    // Writes each part under its own label, so a failed comparison shows which part of the Dataset
    // differs.
    std::ostringstream out;
    // With 17 significant digits, two different doubles never print alike where they are streamed
    // directly, as rates and population are.
    out.precision(17);
    for (const auto& u : d.units) out << "unit " << u.id << " " << u.name << " " << u.area_id.value_or("-") << "\n";
    auto cells = [&](const char* what, const data::Values& values) {
        // Copied into an ordered map so that the text depends on the contents and not on the order
        // in which the container hands them out. Rates and filled fields are treated the same way
        // further down.
        const std::map<std::string, data::MonthCells> sorted(values.begin(), values.end());
        for (const auto& [unit, months] : sorted)
            for (const auto& [month, cell] : months) {
                out << what << " " << unit << " " << month;
                cell.for_each([&](int id, std::optional<double> v) {
                    // An entry can be present without a number; it prints as "held" to keep it
                    // apart from a zero and from a line that is absent.
                    out << " " << m::lines::key_name(id) << "=" << (v ? std::to_string(*v) : "held");
                });
                out << "\n";
            }
    };
    cells("value", d.values);
    cells("u5", d.u5);
    const std::map<std::string, std::map<std::string, data::RateCell>> rates(d.rates.begin(), d.rates.end());
    // The -1 stands for an empty part, which would otherwise look like a real count of 0.
    for (const auto& [unit, months] : rates)
        for (const auto& [month, r] : months)
            out << "rate " << unit << " " << month << " " << r.expected.value_or(-1) << " " << r.actual.value_or(-1) << " "
                << r.on_time.value_or(-1) << "\n";
    auto names = [&](const m::FieldSet& set) {
        for (const auto& n : m::field_names(set)) out << " " << n;
    };
    const std::map<std::string, std::map<std::string, data::LineFields>> filled(d.filled.begin(), d.filled.end());
    for (const auto& [unit, months] : filled)
        for (const auto& [month, fields] : months)
            for (const auto& [id, set] : fields.entries()) {
                out << "filled " << unit << " " << month << " " << m::lines::key_name(id);
                names(*set);
                out << "\n";
            }
    for (const auto& [id, set] : d.fields.entries()) {
        out << "fields " << m::lines::key_name(id);
        names(*set);
        out << "\n";
    }
    for (const auto& [id, months] : d.month_fields)
        for (const auto& [month, set] : months) {
            out << "month fields " << m::lines::key_name(id) << " " << month;
            names(set);
            out << "\n";
        }
    for (const auto& [key, name] : d.elements) out << "element " << key << " " << name << "\n";
    for (const auto& [key, others] : d.unused)
        for (const auto& o : others) out << "unused " << key << " " << o << "\n";
    for (const auto& l : d.logistics) out << "logistics " << l << "\n";
    for (const auto& [k, n] : d.consultation_sources) out << "source " << k << " " << n << "\n";
    for (const auto& h : d.held_months) out << "held " << h << "\n";
    for (const auto& [area, people] : d.population) out << "population " << area << " " << people << "\n";
    out << "population source " << d.population_source << " " << d.population_year << "\n";
    return out.str();
}

// The region is read on reader threads with connections of their own; a
// load on the caller's connection alone gives the same Dataset, and so does
// one made while the caller holds an open transaction, whose rows only its
// own connection sees.
TEST(MalariaData, ReaderThreadsGiveTheSameDataset) {
    Store s;
    fill(s);
    // Without the commit the other connections would find an empty store, and the loads with
    // threads would differ from the one without.
    s.conn().commit();  // the reader threads' connections see committed rows
    TempDir district_home("malaria-pop");
    ScopedEnv env("CORVANE_DISTRICT_HOME", district_home.path().string());
    for (const char* scope : {"REGION", "Dunor"})
        for (const char* period : {"202511", "2025Q4", "202509-202512"}) {
            // Zero threads means the caller's connection does all the reading; this text is the
            // reference for the thread counts below and for the default.
            const std::string alone = dump(data::load(s.conn(), scope, period, 0));
            // Makes sure the reference holds data, since equal but empty loads would prove
            // nothing. Each of the three periods contains 202511.
            EXPECT_NE(alone.find("value fZulu000001 202511"), std::string::npos) << scope << " " << period;
            for (std::size_t threads : {1u, 3u, 8u})
                EXPECT_EQ(dump(data::load(s.conn(), scope, period, threads)), alone) << scope << " " << period << " " << threads;
            EXPECT_EQ(dump(data::load(s.conn(), scope, period)), alone) << scope << " " << period;
        }
    s.value("eRdtDone001", "fZulu000001", "202511", "HllvX50cXC0", 13);  // begins a transaction
    ASSERT_TRUE(s.conn().in_transaction());
    // Asks for three threads although the new row is visible to the caller's connection alone.
    // Getting 13 shows that the load did not read past the open transaction.
    const auto open = data::load(s.conn(), "REGION", "202511", 3);
    EXPECT_EQ(open.values.at("fZulu000001").at("202511").get("rdt_done"), 13.0);
    s.conn().rollback();
    // After the rollback the line is gone from Zulu's November, so the 13 above can only have come
    // from the uncommitted row.
    EXPECT_FALSE(data::load(s.conn(), "REGION", "202511", 3).values.at("fZulu000001").at("202511").has("rdt_done"));
    // Held months: a rate's months count, its weeks, quarters and years do
    // not, whichever way they sort among the months.
    for (const char* p : {"2025W3", "2025W52", "2026", "2026W1", "2026S1", "202603", "2026Q1", "202604", "2026W9", "2027W1"})
        s.rate(GAS, "EXPECTED_REPORTS", p, "fZulu000001", 1);
    EXPECT_EQ(data::held_months(s.conn()), (V{"202509", "202510", "202511", "202512", "202603", "202604"}));
}

// Covers what a region load adds to a district load, then the month arithmetic behind the windows.
TEST(MalariaData, LoadRegionAndWindows) {
    Store s;
    fill(s);
    TempDir district_home("malaria-pop");
    ScopedEnv env("CORVANE_DISTRICT_HOME", district_home.path().string());
    const auto d = data::load(s.conn(), "region", "2025Q4");
    // The scope is recognised in lower case and kept as it was written.
    EXPECT_EQ(d.scope, "region");
    EXPECT_EQ(d.units.size(), 5u);  // the facility without a district is left out
    // Every org unit is read; Hollin keeps its "<5ans" band, which only
    // Bravo (Dunor) stored split.
    EXPECT_EQ(d.values.at("fHollin0001").at("202511").get("simple_confirmed"), 10.0);
    // A quarter is compared with the three months before it, and its trailing window is the
    // quarter itself, even though December has no values.
    EXPECT_EQ(d.previous_window, (V{"202507", "202508", "202509"}));
    EXPECT_EQ(d.trailing, (V{"202510", "202511", "202512"}));

    struct Shift {
        const char* month;
        int steps;
        const char* expected;
    };
    // The steps cross year ends both ways, where adding to the number alone would go wrong: 202601
    // minus 1 is 202512, and 202604 minus 18 is 202410.
    const Shift shifts[] = {{"202601", -1, "202512"}, {"202601", -3, "202510"}, {"202601", -12, "202501"},
                            {"202601", 0, "202601"},  {"202601", 3, "202604"},  {"202512", 1, "202601"},
                            {"202604", -18, "202410"}};
    for (const auto& c : shifts) EXPECT_EQ(data::shift_month(c.month, c.steps), c.expected);
    EXPECT_THROW(data::shift_month("20x601", 1), corvane::base::ValueError);
    EXPECT_EQ(data::trailing_window({"202510", "202511", "202512"}), (V{"202510", "202511", "202512"}));
    // Counts back from the first month of the period, not the last.
    EXPECT_EQ(data::previous_month({"202601", "202602"}), "202512");
}

TEST(MalariaData, ChoiceAndAgeRules) {
    using C = data::Candidate;
    // Use in 40 facility-months wins over a sum of 5000, whatever the order of the candidates'
    // ids.
    EXPECT_EQ(data::choose_element({C{"b", "B", 40, 900}, C{"a", "A", 12, 5000}}).first, "b");
    // With equal counts and equal sums the smallest id in byte order wins: digits come before
    // capitals and capitals before small letters, so "9x" precedes "Zz", "aa" and "b1".
    EXPECT_EQ(data::choose_element({C{"b1", "B", 4, 9}, C{"aa", "A", 4, 9}, C{"Zz", "Z", 4, 9}, C{"9x", "N", 4, 9}}).first,
              "9x");
    EXPECT_THROW(data::choose_element({}), corvane::base::ValueError);
    // Spacing and case may vary and bands in months count as well, but ">=5ans", pregnant women,
    // "default" and a missing name are not under five.
    const std::pair<std::optional<std::string_view>, bool> u5[] = {
        {"<5ans", true},         {"<5ans, Masculin", true},  {"< 5 ans", true},    {"<  5", false},
        {"0 - 2 ans", true},     {"3-4ANS", true},           {"0-59 mois", true},  {"0 - 59 mois", true},
        {">=5ans", false},       {"PALU_Femmes enceintes", false}, {"default", false}, {std::nullopt, false}};
    for (const auto& [name, expected] : u5) EXPECT_EQ(data::is_under_five(name), expected) << name.value_or("-");
    // A parent band is dropped only when one of its parts is listed with it. The next check has
    // the parts alone, so there is nothing to drop.
    EXPECT_EQ(data::dropped_parents({"<5ans", "<5ans, Masculin", ">=5ans (sans femmes enceintes)"}),
              std::set<std::string>{"<5ans"});
    EXPECT_TRUE(data::dropped_parents({"<5ans, Masculin", "<5ans, Féminin"}).empty());
}

}  // namespace

namespace {

// A thousand facilities are read with the many-facilities path and give
// what the chunked queries give, facility by facility.
TEST(MalariaData, RatesOfAThousandFacilities) {
    Store s;
    std::vector<std::string> ids;
    std::vector<db::RateRow> rows;
    for (int i = 0; i < 1000; ++i) {
        char id[16];
        // One letter and ten digits with leading zeros make 11 characters, which fit the 16 of the
        // buffer with their closing null.
        std::snprintf(id, sizeof id, "f%010d", i);
        ids.emplace_back(id);
        // Four datasets each expect one report, but the sum has to be 3. The reporting rate and
        // the October row below must not be added in either.
        for (const auto& ds : {RMA1, RMA2, RMA3, GAS}) rows.push_back({ds, "EXPECTED_REPORTS", "202511", id, 1});
        rows.push_back({RMA1, "ACTUAL_REPORTS", "202511", id, static_cast<double>(i % 2)});
        if (i % 3 == 0) rows.push_back({RMA2, "ACTUAL_REPORTS_ON_TIME", "202511", id, 1});
        rows.push_back({RMA1, "REPORTING_RATE", "202511", id, 50});
        rows.push_back({RMA1, "EXPECTED_REPORTS", "202510", id, 1});
    }
    db::put_rates(s.conn(), rows);
    const V months{"202511"};
    // The whole list in one call takes the path for many facilities; the chunks of 300 below take
    // the other one, and each cell must agree.
    const auto all = data::rates(s.conn(), ids, months);
    ASSERT_EQ(all.size(), 1000u);
    std::size_t checked = 0;
    for (std::size_t start = 0; start < ids.size(); start += 300) {
        // The upper bound is capped at the end of the list, because the fourth chunk has only 100
        // ids left.
        const V chunk(ids.begin() + static_cast<long>(start), ids.begin() + static_cast<long>(std::min(ids.size(), start + 300)));
        for (const auto& [unit, by_month] : data::rates(s.conn(), chunk, months)) {
            const auto& cell = by_month.at("202511");
            const auto& other = all.at(unit).at("202511");
            EXPECT_EQ(cell.expected, other.expected);
            EXPECT_EQ(cell.actual, other.actual);
            EXPECT_EQ(cell.on_time, other.on_time);
            ++checked;
        }
    }
    // The comparisons sit inside a loop over returned rows, so a chunked read that lost facilities
    // would pass them; the count catches that.
    EXPECT_EQ(checked, 1000u);
    EXPECT_EQ(all.at(ids[3]).at("202511").expected, 3.0);  // the three RMA forms add up
    EXPECT_EQ(all.at(ids[3]).at("202511").on_time, 1.0);
    // Only facilities whose index divides by 3 have an on-time row. Index 1 has none and must come
    // back empty, not 0.
    EXPECT_FALSE(all.at(ids[1]).at("202511").on_time);
    EXPECT_FALSE(all.at(ids[1]).count("202510"));
    EXPECT_TRUE(data::rates(s.conn(), {}, months).empty());
    // Months with a held month and a quarter between them: the many
    // facilities' read picks the same months as the chunked one.
    const std::vector<db::RateRow> apart_rows{{RMA1, "EXPECTED_REPORTS", "2025Q4", ids[5], 3},
                                              {RMA1, "EXPECTED_REPORTS", "202509", ids[5], 1}};
    db::put_rates(s.conn(), apart_rows);
    // Leaves out 202510, which every facility holds, so a read of the whole range from first to
    // last month has to filter it out again.
    const V apart{"202509", "202511"};
    const auto wide = data::rates(s.conn(), ids, apart);
    for (std::size_t start = 0; start < ids.size(); start += 300) {
        const V chunk(ids.begin() + static_cast<long>(start), ids.begin() + static_cast<long>(std::min(ids.size(), start + 300)));
        for (const auto& [unit, by_month] : data::rates(s.conn(), chunk, apart)) {
            // Equal sizes, together with the lookups by month below, mean that neither read has a
            // month the other lacks.
            ASSERT_EQ(wide.at(unit).size(), by_month.size()) << unit;
            for (const auto& [month, cell] : by_month) {
                EXPECT_EQ(cell.expected, wide.at(unit).at(month).expected);
                EXPECT_EQ(cell.actual, wide.at(unit).at(month).actual);
                EXPECT_EQ(cell.on_time, wide.at(unit).at(month).on_time);
            }
        }
    }
    EXPECT_FALSE(wide.at(ids[1]).count("202510"));
    // Stays at 1: the 3 stored for the quarter is not added to the month.
    EXPECT_EQ(wide.at(ids[5]).at("202509").expected, 1.0);
}

}  // namespace

namespace {

// An age band split by sex from one month on: the months before keep the
// band; a month that holds both counts the split only.
TEST(MalariaData, ABandSplitFromOneMonthOnKeepsTheMonthsBefore) {
    using corvane::products::malaria::field_id;
    // Builds one stored cell; unit and month are small index numbers here, not ids or month texts.
    // The casts are explicit because brace initialisation rejects a narrowing conversion.
    auto cell = [](double v, std::uint32_t unit, std::string_view field, std::uint16_t month) {
        return data::Element::Cell{v, unit, static_cast<std::uint16_t>(field_id(field)), month};
    };
    data::Element e;
    e.element_id = "e";
    e.name = "VURU_3.1.Nombre de cas de paludisme simple avec test positif";
    // Unit 0 has the plain band in month 0 and both the band and its split in month 1; unit 1 has
    // only the band in month 1.
    e.rows = {cell(10, 0, "<5ans", 0),           cell(5, 0, ">=5ans (sans femmes enceintes)", 0),
              cell(3, 0, "<5ans, Masculin", 1), cell(4, 0, "<5ans, F\u00E9minin", 1),
              cell(7, 0, "<5ans", 1),            cell(6, 0, ">=5ans (sans femmes enceintes)", 1),
              cell(2, 1, "<5ans", 1)};
    const auto slots = data::aggregate(e);
    // One slot for each unit and month that has cells, ordered by unit and then by month: (0, 0),
    // (0, 1), (1, 1).
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].first, (std::pair<std::uint32_t, std::uint16_t>{0, 0}));
    EXPECT_EQ(slots[0].second.total, 15.0);
    EXPECT_EQ(slots[0].second.under_five, 10.0);
    // 3 + 4 + 6 = 13, with 3 + 4 = 7 under five. Counting the band of 7 as well would give 20 and
    // 14.
    EXPECT_EQ(slots[1].second.total, 13.0);
    EXPECT_EQ(slots[1].second.under_five, 7.0);
    // Another facility of the same month, with the band only.
    EXPECT_EQ(slots[2].first, (std::pair<std::uint32_t, std::uint16_t>{1, 1}));
    EXPECT_EQ(slots[2].second.total, 2.0);
}

}  // namespace
