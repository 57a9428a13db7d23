// The sample deployment: the shipped catalogue files, the pictures and the
// generated fetch files, read back through the system's own readers.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/regex.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/ingest.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/indicators/registry.hpp"
#include "products/fetch_reads.hpp"
#include "products/malaria/lines.hpp"
#include "sample/assets.hpp"
#include "sample/catalogue.hpp"
#include "sample/exports.hpp"
#include "sample/rh_register.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace ref = corvane::core::dhis2::reference;
namespace md = corvane::core::dhis2::metadata;
namespace ingest = corvane::core::dhis2::ingest;
using corvane::base::read_file;
using corvane::core::dhis2::fetch_all::legacy_key;
using corvane::testing::TempDir;
using namespace corvane::sample;

namespace {

fs::path source_dir() { return SAMPLE_TEST_SOURCE_DIR; }

// Reads the catalogue from the repository's metadata folder for the test's
// life.
class ShippedCatalogue {
public:
    // The md:: functions take no catalogue argument and read from this folder setting, so a test
    // declares the object before its first md:: call.
    ShippedCatalogue() { md::detail::set_metadata_dir(source_dir() / "metadata"); }
    // Clearing the setting in the destructor also covers a test that an ASSERT ends early, so the
    // next test does not inherit the folder.
    ~ShippedCatalogue() { md::detail::set_metadata_dir(std::nullopt); }
};

// The keys are bare file names, so the maps of two different folders can be compared with ==. The
// map also sorts them, as directory iteration has no set order.
std::map<std::string, std::string> read_folder(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = read_file(e.path());
    return out;
}

// The fetch-file grammar of the intake, as the bookmark writes names. The
// monthly key may hold "_" here: the bookmark writes a district whose name
// holds a blank with "_" in its place (Ash_Vale).
const corvane::base::Regex& fetch_name() {
    // Built once, on the first call. In the monthly form the look-ahead keeps a trailing part
    // number out of the key: LM_202601_Ash_Vale gives the key Ash_Vale, while
    // CORVANE_202601_REGION_part2 fails there and is matched by the next form, with the period
    // 202601 and the key REGION.
    static const corvane::base::Regex rx(
        R"(^(?:(?:LM|CORVANE|CORVANE_GAS)_(?P<month>\d{6})_(?P<mkey>[^_]+(?:_(?!part\d+$)[^_]+)*)|CORVANE_(?P<oldpe>\d{4}(?:[QS]\d)?|\d{6})_(?P<oldkey>[^_]+)_part\d+|CORVANE_rates_(?P<rpe>[0-9QSW]+(?:-\d{6})?)_(?P<rkey>.+)|CORVANE_fetch_(?P<fpe>[0-9QSW]+(?:-\d{6})?)_(?P<fkey>.+)|(?:MAPEWK|CORVANE_WK)_(?P<wkey>.+)_(?P<wpe>\d{4}(?:[QS]\d|\d\d)?(?:-\d{6})?)|(?:CAMP|PNLT)_(?P<year>\d{4})_(?P<ykey>.+)|POPULATION_(?P<ppe>\d{4})_(?P<pkey>.+)|CORVANE_reference)$)",
        0);
    return rx;
}

// Routine Penta 1 doses (the immunisation report's rule: the first-dose
// code, a 0-11 month band in the combination, no nomadic population) of
// the data values of one file.
double routine_penta1(const ingest::ParseResult& r) {
    // A value carries only the ids of its element and combination. The names come from the loaded
    // metadata, so the caller needs a ShippedCatalogue in place.
    double total = 0;
    for (const auto& v : r.values) {
        const std::string element = md::element_name(v.element_id);
        const std::string combo = md::combo_name(v.combo_id);
        // Routine doses: the vulnerable-population line shares the code and
        // is left out by its name, as every reader does.
        if (element.rfind("RMA2024_4.2_34.", 0) == 0 && combo.find("0-11 mois") != std::string::npos &&
            combo.find("nomade") == std::string::npos && element.find("vulnérab") == std::string::npos)
            total += v.value;
    }
    return total;
}

}  // namespace

TEST(SampleCatalogue, ShippedFilesAreTheGeneratorsOutput) {
    // metadata/ is written by `corvane-sample metadata`; a hand edit or a
    // description changed without regenerating shows here.
    const fs::path dir = source_dir() / "metadata";
    // The shipped text must equal the generated text byte for byte, layout included.
    EXPECT_EQ(read_file(dir / "all_dataelements.json"), document_text(elements_document()));
    EXPECT_EQ(read_file(dir / "meta_bundle.json"), document_text(bundle_document()));
    EXPECT_EQ(read_file(dir / "orgunit_tree_LM.json"), document_text(tree_document()));
}

TEST(SampleCatalogue, LoadsAndEveryFacilityWalksToItsDistrictAndArea) {
    // Must come before md::load below, which reads the folder set here.
    ShippedCatalogue shipped;
    const auto& cat = md::load();
    // The loaded files are counted against the generator's catalogue in memory, so an element lost
    // in writing or loading shows.
    EXPECT_EQ(cat.elements.size(), catalogue().elements.size());
    EXPECT_GE(cat.combos.size(), 10u);

    std::set<std::string> districts_seen;
    std::map<int, int> per_level;
    int closed = 0;
    std::set<std::string> kinds;
    for (const auto& row : md::orgunit_rows()) {
        // The level is dereferenced on the next lines, so a row without one has to end the test
        // here.
        ASSERT_TRUE(row.level) << row.id;
        ++per_level[*row.level];
        if (*row.level == ref::LEVEL_DISTRICT) {
            ASSERT_TRUE(row.district);
            // The district's name must lead back to the id of its own row, which ties the shipped
            // tree to the reference list.
            EXPECT_EQ(ref::district_id(*row.district), row.id) << *row.district;
            EXPECT_EQ(row.name, "District " + *row.district);
            districts_seen.insert(*row.district);
        }
        if (*row.level == ref::LEVEL_HEALTH_AREA) {
            // rfind with position 0 looks at the start of the name only, so this is a prefix test.
            EXPECT_EQ(row.name.rfind("AS ", 0), 0u) << row.name;
            EXPECT_TRUE(row.district && row.health_area) << row.id;
        }
        if (*row.level == ref::LEVEL_FACILITY) {
            // These two are assertions and not expectations because both values are read further
            // down.
            ASSERT_TRUE(row.district) << row.name;
            ASSERT_TRUE(row.health_area) << row.name;
            EXPECT_TRUE(ref::district_id(*row.district)) << *row.district;
            // The facility's parent is its health area.
            const auto& parent = cat.tree.at(*row.parent_id);
            // The raw tree entry is used here, while the row above comes from the derived list;
            // both must tell the same parentage.
            EXPECT_EQ(parent["level"], ref::LEVEL_HEALTH_AREA);
            // Asked about the area itself, the lookup must give the same area as the facility's
            // row holds.
            EXPECT_EQ(md::health_area_of(*row.parent_id), row.health_area);
            EXPECT_EQ(md::district_of(row.id), row.district);
            const auto& unit = cat.tree.at(row.id);
            // The date is looked up in the raw tree entry of the unit; its presence alone marks
            // the facility as closed, whatever the date.
            if (unit.contains("closedDate")) ++closed;
            // A set, so a kind counts once however many facilities bear it. All four words must
            // turn up somewhere in the tree.
            for (const char* k : {"Integrated Health Centre", "Health Centre", "District Hospital", "CMA "})
                if (row.name.find(k) != std::string::npos) kinds.insert(k);
        }
        if (*row.level == ref::LEVEL_REGION) {
            EXPECT_EQ(row.id, ref::REGION_ID);
            // The region is the root: it belongs to no district and has no parent.
            EXPECT_FALSE(row.district);
            EXPECT_FALSE(row.parent_id);
        }
    }
    // Counted as distinct names, beside the count of rows below, so two rows for one district
    // could not pass for two districts.
    EXPECT_EQ(districts_seen.size(), 21u);
    EXPECT_EQ(per_level[ref::LEVEL_REGION], 1);
    EXPECT_EQ(per_level[ref::LEVEL_DISTRICT], 21);
    // A range and not a fixed number, which leaves the generated tree some room to change.
    EXPECT_GE(per_level[ref::LEVEL_FACILITY], 900);
    EXPECT_LE(per_level[ref::LEVEL_FACILITY], 1100);
    EXPECT_GE(closed, 3);
    EXPECT_EQ(kinds.size(), 4u);
    // One lookup by a plain name and one by a name holding a blank.
    EXPECT_FALSE(md::facilities_of("Dunor").empty());
    EXPECT_FALSE(md::health_areas_of("Ash Vale").empty());
}

TEST(SampleCatalogue, BundleDatasetsAndElementNames) {
    const auto bundle = nlohmann::json::parse(read_file(source_dir() / "metadata" / "meta_bundle.json"));
    // Collected first, so each dataset can be checked for members that the element file does not
    // hold.
    std::set<std::string> element_ids;
    for (const auto& e : nlohmann::json::parse(read_file(source_dir() / "metadata" / "all_dataelements.json")))
        element_ids.insert(e["id"].get<std::string>());
    std::map<std::string, std::size_t> per_dataset;
    for (const auto& ds : bundle["dataSets"]) {
        for (const auto& dse : ds["dataSetElements"]) {
            // A dataset refers to its elements by id alone, and an id missing from the element
            // file would leave the readers without a name for it.
            EXPECT_TRUE(element_ids.count(dse["dataElement"]["id"].get<std::string>()));
            ++per_dataset[ds["id"].get<std::string>()];
        }
    }
    // Beyond the reference datasets: the bed-net campaign, the two mass drug
    // administrations and the TB cohorts.
    EXPECT_EQ(bundle["dataSets"].size(), ref::DATASETS.size() + 4);
    // Each of these datasets must have at least eleven elements.
    for (auto uid : ref::RMA_DATASETS) EXPECT_GT(per_dataset[std::string(uid)], 10u) << uid;
    EXPECT_GT(per_dataset[std::string(ref::dataset_uid("population"))], 0u);
    std::set<std::string> combo_names;
    // The names below are compared whole, accents and signs included.
    for (const auto& c : bundle["categoryOptionCombos"]) combo_names.insert(c["name"].get<std::string>());
    for (const char* n : {"default", "<5ans", ">=5ans (sans femmes enceintes)", "Stratégie fixe, 0-11 mois"})
        EXPECT_TRUE(combo_names.count(n)) << n;

    // What the readers look for is there: the Penta 1 dose under the
    // immunisation report's code and the indicator pattern, consultations.
    const corvane::base::Regex penta1("Penta ?1|DTC.?HepB.?Hib ?1", corvane::base::Regex::IGNORECASE);
    // Matches the short name in brackets, as in "(Penta 1)" or "(Penta1)".
    const corvane::base::Regex admin(R"(\(Penta ?[123]\))", 0);
    // The vulnerable-population line shares the wording; the readers
    // leave it out by its name.
    const corvane::base::Regex vulnerable("vulnérab", corvane::base::Regex::IGNORECASE);
    int penta1_count = 0, vulnerable_count = 0;
    bool consultations = false;
    for (const auto& e : catalogue().elements) {
        // The vulnerable-population line matches the Penta 1 pattern as well, so it has to be
        // taken out before the plain branch counts it.
        if (penta1.search(e.name) && vulnerable.search(e.name)) {
            ++vulnerable_count;
        } else if (penta1.search(e.name)) {
            ++penta1_count;
            EXPECT_EQ(e.name.rfind("RMA2024_4.2_34.", 0), 0u) << e.name;
            EXPECT_TRUE(admin.search(e.name));
        }
        if (e.name == "RMA2026_2.1_1.Nombre total de consultations") consultations = true;
    }
    // Exactly one: a second matching line would be added to the doses by a reader that selects on
    // the name.
    EXPECT_EQ(penta1_count, 1);
    EXPECT_EQ(vulnerable_count, 1);
    EXPECT_TRUE(consultations);
}

// The yearly campaign dataset and the quarterly TB cohort dataset: in the
// catalogue under the fetch's dataset UIDs, answered by the server for a
// year and for quarters, and read by no review (no definition, register line
// or keep list takes their elements, so they change no report's figures).
TEST(SampleCatalogue, CampaignAndTbDatasetsAreAnsweredAndReadByNoReview) {
    ShippedCatalogue shipped;
    namespace fetch_all = corvane::core::dhis2::fetch_all;
    // The tests look at the first dataset of each list.
    const std::string camp(fetch_all::CAMPAIGN_DATASETS[0]), pnlt(fetch_all::PNLT_DATASETS[0]);
    const auto bundle = nlohmann::json::parse(read_file(source_dir() / "metadata" / "meta_bundle.json"));
    std::map<std::string, std::set<std::string>> members;
    std::map<std::string, std::string> period_type;
    for (const auto& ds : bundle["dataSets"]) {
        // The period type tells which periods the dataset answers, and the requests further down
        // follow from it.
        period_type[ds["id"]] = ds["periodType"];
        for (const auto& m : ds["dataSetElements"]) members[ds["id"]].insert(m["dataElement"]["id"].get<std::string>());
    }
    EXPECT_EQ(period_type[camp], "Yearly");
    EXPECT_EQ(period_type[pnlt], "Quarterly");
    // The campaign's four lines and its three MILDA lines; the cohort's six
    // lines and the seven lines of the PNLT 4.2 cohort report (relapses
    // included).
    ASSERT_EQ(members[camp].size(), 7u);
    ASSERT_EQ(members[pnlt].size(), 13u);

    std::set<std::string> kept;
    // The keep lists are merged into one set, since it does not matter here which list would keep
    // an element.
    for (const auto& [list, ids] : fetch_all::keep_lists(corvane::products::fetch_reads())) kept.insert(ids.begin(), ids.end());
    // The weekly form's district-summary lines are read by no review either.
    for (const auto& e : catalogue().elements) {
        // Passes over an element unless it belongs to one of the two datasets or its name starts
        // with MAPE16_DS_.
        if (!members[camp].count(e.uid) && !members[pnlt].count(e.uid) && e.name.rfind("MAPE16_DS_", 0) != 0) continue;
        // Three ways an element could reach a report are closed in turn: an indicator definition,
        // a line of the malaria register and a keep list.
        EXPECT_TRUE(corvane::core::indicators::registry::classify(e.name).empty()) << e.name;
        EXPECT_EQ(corvane::products::malaria::lines::match_line(e.name), nullptr) << e.name;
        EXPECT_FALSE(kept.count(e.uid)) << e.name;
    }

    // Ash Vale: every unit of the district's rows is under it; the campaign
    // answers a year, the cohort a quarter at the hospitals and medical
    // centres alone; neither answers the other's periods, and the population
    // answer holds no campaign row.
    const auto& t = tree();
    // The position in DISTRICTS doubles as the district number of the tree's units. A name not
    // found gives the size of the list, which the assertion below catches.
    const int ash = static_cast<int>(std::find_if(ref::DISTRICTS.begin(), ref::DISTRICTS.end(),
                                                  [](const auto& d) { return d.name == "Ash Vale"; }) -
                                     ref::DISTRICTS.begin());
    ASSERT_LT(ash, static_cast<int>(ref::DISTRICTS.size()));
    const std::string ash_uid(ref::DISTRICTS[ash].uid);
    const std::string header = std::string(DATA_VALUE_HEADER) + "\n";
    // Cuts off the header after checking it, so an answer with no data comes back as an empty list
    // of rows.
    auto rows_of = [&](const std::string& uid, const std::string& period) {
        const std::string text = values_answer({uid}, period, ash_uid);
        EXPECT_EQ(text.rfind(header, 0), 0u);
        return corvane::base::read_csv(text.substr(header.size()));
    };
    // Pointers into the tree's own units, which outlive the test's use of them.
    std::map<std::string, const OrgUnit*> units;
    for (const auto& u : t.units) units[u.id] = &u;
    // The campaign is asked for a year and the cohort for a quarter, each in the form its period
    // type calls for.
    for (const auto& [uid, period] : {std::pair{camp, std::string("2026")}, std::pair{pnlt, std::string("2026Q2")}}) {
        const auto rows = rows_of(uid, period);
        ASSERT_GT(rows.size(), 3u) << uid;
        std::set<std::string> facilities;
        for (const auto& row : rows) {
            ASSERT_GE(row.size(), 6u);
            // The first three columns are the element, the period and the unit.
            EXPECT_TRUE(members[uid].count(row[0])) << row[0];
            EXPECT_EQ(row[1], period);
            // A unit id that the tree does not hold makes at throw, which fails the test.
            const OrgUnit* u = units.at(row[2]);
            EXPECT_EQ(u->district, ash);
            if (uid == pnlt)
                EXPECT_TRUE(u->kind == FacilityKind::hospital || u->kind == FacilityKind::medical_centre) << u->name;
            facilities.insert(row[2]);
        }
        // Counts distinct facilities: more than half of the district's must have sent campaign
        // figures.
        if (uid == camp) EXPECT_GT(facilities.size(), t.facilities_of_district[ash].size() / 2);
        // Two separate requests are compared, so the answer may not depend on anything an earlier
        // request left behind.
        EXPECT_EQ(rows_of(uid, period), rows_of(uid, period)) << "the same request, the same answer";
    }
    // Each dataset is asked for period forms it does not use, and the cohort for a fifth quarter,
    // which no year has. All must give no rows and no error.
    EXPECT_TRUE(rows_of(camp, "2026Q2").empty());
    EXPECT_TRUE(rows_of(camp, "202604").empty());
    EXPECT_TRUE(rows_of(pnlt, "2026").empty());
    EXPECT_TRUE(rows_of(pnlt, "2026Q5").empty());
    // Population is yearly too, so the same period code is answered by both datasets and their
    // elements must stay apart.
    for (const auto& row : rows_of(std::string(ref::dataset_uid("population")), "2026"))
        EXPECT_FALSE(members[camp].count(row[0])) << row[0];
}

TEST(SampleExports, SameArgumentsSameBytesAndSeedsDiffer) {
    TempDir a, b, c;
    // One object serves all three runs, so the seed is the only thing that differs between them.
    Options o;
    o.scope = "Ash Vale";
    o.first_month = 202512;
    o.last_month = 202601;
    o.seed = 42;
    write_exports(o, a.path());
    write_exports(o, b.path());
    o.seed = 43;
    write_exports(o, c.path());
    const auto fa = read_folder(a.path()), fb = read_folder(b.path()), fc = read_folder(c.path());
    // The counts come first, because a missing file is easier to read from two sizes than from two
    // unequal maps.
    ASSERT_EQ(fa.size(), fb.size());
    EXPECT_TRUE(fa == fb);
    // The seed must reach the figures. A single monthly file is enough to show it.
    EXPECT_NE(fa.at("LM_202601_Ash_Vale.csv"), fc.at("LM_202601_Ash_Vale.csv"));
    // The run covers two months, so these names carry the range, while the monthly files carry one
    // month and the population file a year.
    EXPECT_TRUE(fa.count("CORVANE_rates_202512-202601_Ash_Vale.csv"));
    EXPECT_TRUE(fa.count("MAPEWK_Ash_Vale_202512-202601.csv"));
    EXPECT_TRUE(fa.count("POPULATION_2025_Ash_Vale.csv"));
    EXPECT_TRUE(fa.count("CORVANE_fetch_202512-202601_Ash_Vale.json"));
    // A district-month does not depend on what else the run writes.
    EXPECT_EQ(fa.at("LM_202601_Ash_Vale.csv"), monthly_export(0, 202601, 42, {"rma_i", "rma_ii", "rma_iii"}));
}

TEST(SampleExports, KnownFigureHoldsForEverySeed) {
    ShippedCatalogue shipped;
    // The figure is planted and not drawn, so seeds as far apart as these must agree on it.
    for (std::uint64_t seed : {1ull, 7ull, 2026ull}) {
        TempDir dir;
        Options o;
        // The scope is given in lower case, yet the file read below bears the district's own
        // spelling: case does not matter in the argument and does not reach the names.
        o.scope = "dunor";
        o.first_month = 202601;
        o.last_month = 202601;
        o.seed = seed;
        // Only the monthly file is read back here, so the other kinds are switched off.
        o.weekly = o.gas = o.population = false;
        write_exports(o, dir.path());
        const auto r = ingest::parse_file(dir.path() / "LM_202601_Dunor.csv");
        EXPECT_EQ(r.kind, "data_value");
        // A clash would mean two different values for one key, and the sum would then depend on
        // which of them was kept.
        EXPECT_TRUE(r.clashes.empty());
        EXPECT_EQ(routine_penta1(r), 230.0) << "seed " << seed;
    }
    // The same month inside a regional bundle gives the same figure.
    TempDir dir;
    Options o;
    // The scope stays at its default, which covers the whole region, as the file name read below
    // shows.
    o.first_month = 202601;
    o.last_month = 202601;
    o.bundles = true;
    o.weekly = o.gas = o.population = false;
    write_exports(o, dir.path());
    // Only this part is read, so the figure also shows that the whole of Dunor's routine Penta 1
    // is in it.
    const auto r = ingest::parse_file(dir.path() / "CORVANE_202601_REGION_part2.csv");
    EXPECT_EQ(r.kind, "bundle");
    // A second result holding Dunor's values alone lets the same summing function serve the
    // regional file.
    ingest::ParseResult dunor;
    for (const auto& v : r.values)
        if (md::district_of(v.orgunit_id) == "Dunor") dunor.values.push_back(v);
    EXPECT_EQ(routine_penta1(dunor), 230.0);
}

TEST(SampleExports, FilesPassTheReadersAndTheNameGrammar) {
    ShippedCatalogue shipped;
    TempDir dir;
    Options o;
    o.scope = "REGION";
    o.first_month = 202509;
    o.last_month = 202509;
    write_exports(o, dir.path());
    std::size_t files = 0;
    // Each counter stands for an irregularity the exports are meant to carry, so that the readers
    // meet it. The checks at the end want each at least once.
    long blanks = 0, deleted = 0, zeros = 0, repeats = 0;
    std::size_t listed = 0;
    std::set<std::string> kinds;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        ++files;
        // The writer's temporary name must be gone once the run is over.
        EXPECT_EQ(name.find(".part"), std::string::npos) << "temporary file left: " << name;
        const std::string stem = e.path().stem().string();
        // The grammar covers the name without its extension, so the stem is matched and not the
        // file name.
        EXPECT_TRUE(fetch_name().fullmatch(stem)) << name;
        if (e.path().extension() == ".json") {
            const auto m = nlohmann::json::parse(read_file(e.path()));
            EXPECT_EQ(m["period"], "202509");
            EXPECT_EQ(m["scope"], "REGION");
            EXPECT_EQ(m["months"].size(), 1u);
            // Kept for the end, when the number of files in the folder is known. The order in
            // which the folder is read does not matter.
            listed = m["files"].size();
            continue;
        }
        const std::string text = read_file(e.path());
        const auto r = ingest::parse_file(e.path());
        kinds.insert(r.kind);
        // Rates have columns of their own and have to leave the loop before the checks of the data
        // value layout.
        if (name.rfind("CORVANE_rates_", 0) == 0) {
            EXPECT_TRUE(ingest::looks_like_rates(text));
            EXPECT_EQ(r.kind, "reporting_rate");
            std::set<std::string> datasets, metrics;
            for (const auto& rate : r.rates) datasets.insert(rate.dataset_id), metrics.insert(rate.metric);
            // The number of distinct metrics is compared, and then the datasets by name, monthly
            // and weekly alike.
            EXPECT_EQ(metrics.size(), ref::RATE_METRICS.size());
            for (auto uid : ref::RATE_DATASETS) EXPECT_TRUE(datasets.count(std::string(uid)));
            for (auto uid : ref::WEEKLY_DATASETS) EXPECT_TRUE(datasets.count(std::string(uid)));
            continue;
        }
        // The first line is compared whole, so a column added, dropped or moved fails here.
        EXPECT_EQ(text.substr(0, text.find('\n')), DATA_VALUE_HEADER) << name;
        EXPECT_FALSE(ingest::looks_like_rates(text));
        EXPECT_EQ(r.kind, "data_value") << name;
        EXPECT_FALSE(r.values.empty()) << name;
        EXPECT_TRUE(r.clashes.empty()) << name;
        // Years and quarters carry no month.
        const bool no_month = name.rfind("POPULATION_", 0) == 0 || name.rfind("CAMP_", 0) == 0 ||
                              name.rfind("PNLT_", 0) == 0;
        for (const auto& v : r.values) {
            // The month must be there exactly when the file is of a monthly or weekly kind, and
            // absent otherwise.
            EXPECT_EQ(v.month.has_value(), !no_month) << name << " " << v.period;
            if (v.value == 0) ++zeros;
        }
        // Blanks and deletion marks are counted in the rows as written, keyed by column name, and
        // not in the parsed values.
        for (const auto& row : ingest::rows(text)) {
            if (row.at("value").empty()) ++blanks;
            if (row.at("deleted") == "true") ++deleted;
        }
        // A set for each file: the same line in two files is not a repeat.
        std::set<std::string> lines;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const auto end = text.find('\n', pos);
            // insert reports false for a line already held. On a last line with no line break,
            // find gives npos, the length becomes too large and substr stops at the end of the
            // text.
            if (!lines.insert(text.substr(pos, end - pos)).second) ++repeats;
            // With no further line break the position jumps to the end of the text, which ends the
            // loop.
            pos = end == std::string::npos ? text.size() : end + 1;
        }
    }
    // 21 districts of LM_ and CORVANE_GAS_, 21 weekly files, 20 campaign
    // files (Cresswold enters no campaign dataset) and 21 TB cohort files,
    // rates, one population file, the manifest.
    EXPECT_EQ(files, 21u * 2 + 21 + 20 + 21 + 3);
    // The expected number of files above comes to 42 + 21 + 20 + 21 + 3 = 107, so the manifest
    // must list 106.
    EXPECT_EQ(listed, files - 1);  // the manifest lists every file but itself
    EXPECT_GT(blanks, 0);
    EXPECT_GT(deleted, 0);
    EXPECT_GT(zeros, 0);
    EXPECT_GT(repeats, 0);
}

TEST(SampleExports, SeasonalMalariaAndSilentFacilities) {
    ShippedCatalogue shipped;
    // find gives an optional index into the elements, and it is dereferenced at once, so the
    // family and code must exist.
    const std::size_t confirmed = *catalogue().find("rma_malaria", "3");
    const std::string uid = catalogue().elements[confirmed].uid;
    std::map<int, double> cases;
    std::map<int, std::set<std::string>> reporting;
    // One month of the dry season and one of the rains, over all 21 districts and with the same
    // seed.
    for (int month : {202502, 202509}) {
        for (int d = 0; d < 21; ++d) {
            const auto values = ingest::parse_data_values(monthly_export(d, month, 1, {"rma_i"}));
            for (const auto& v : values) {
                // Any value of the form counts its facility as reporting, while only the confirmed
                // cases are added below.
                reporting[month].insert(v.orgunit_id);
                if (v.element_id == uid) cases[month] += v.value;
            }
        }
    }
    // The long rains bring more malaria than the dry season.
    EXPECT_GT(cases[202509], cases[202502] * 1.6);
    // Some facilities do not report a month; most do.
    const std::size_t facilities = md::orgunit_rows().size() - 1 - 21 - 137;
    // The subtraction above leaves the facilities: all units less one region, 21 districts and 137
    // health areas. A change in the number of areas has to be followed there.
    EXPECT_LT(reporting[202502].size(), facilities);
    // In whole numbers: of 1000 facilities, more than 800 must have reported.
    EXPECT_GT(reporting[202502].size(), facilities * 8 / 10);
}

// Every vaccine's card uses at least the doses its vaccine gave, and loses
// a share of them in opened vials: the wastage of each district's quarter,
// the doses used less the doses given over the doses used, lies between 5
// and 50 per cent; a facility-month gives more doses than its card used
// only where the export slipped a key.
TEST(SampleExports, VaccineCardsUseTheDosesGivenAndLoseAShare) {
    ShippedCatalogue shipped;
    const auto& cat = catalogue();
    // Ties the stock card line of a vaccine to the lines that count its doses. Each pair is a
    // family and a code as the catalogue's find takes them.
    struct Vaccine {
        const char* name;
        std::pair<const char*, const char*> stock;
        std::vector<std::pair<const char*, const char*>> doses;
    };
    // A vaccine's doses are spread over several lines and sometimes several families. A line left
    // out would lower the doses given and show up as wastage.
    const std::vector<Vaccine> vaccines = {
        {"BCG", {"rma_vaccine_stock", "1"}, {{"rma_epi", "23"}}},
        {"OPV", {"rma_vaccine_stock", "2"}, {{"rma_epi", "25"}, {"rma_epi", "26"}, {"rma_epi", "27"}, {"rma_epi", "28"}}},
        {"Penta",
         {"rma_vaccine_stock", "4"},
         {{"rma_epi", "34"}, {"rma_epi", "35"}, {"rma_epi", "36"}, {"rma_epi_catchup", "36"}, {"rma_epi_vulnerable", "34"}}},
        {"PCV", {"rma_vaccine_stock", "5"}, {{"rma_epi", "37"}, {"rma_epi", "38"}, {"rma_epi", "39"}}},
        {"Rota", {"rma_vaccine_stock", "6"}, {{"rma_epi", "40"}, {"rma_epi", "41"}, {"rma_epi", "42"}}},
        {"MR", {"rma_vaccine_stock", "8"}, {{"rma_epi", "43"}, {"rma_epi_2y", "51"}}},
        {"YF", {"rma_vaccine_stock", "9"}, {{"rma_epi", "44"}}},
        {"IPV", {"rma_vaccine_stock_more", "7"}, {{"rma_epi", "29"}, {"rma_epi", "30"}}},
        {"Td",
         {"rma_vaccine_stock_more", "11"},
         {{"rma_td", "64"}, {"rma_td", "65"}, {"rma_td", "66"}, {"rma_td", "67"}, {"rma_td", "68"}}},
        {"HPV", {"rma_vaccine_stock_more", "12"}, {{"rma_hpv", "60"}, {"rma_hpv", "61"}}},
        {"Malaria",
         {"rma_vaccine_stock_more", "14"},
         {{"rma_epi", "31"}, {"rma_epi", "32"}, {"rma_epi", "33"}, {"rma_epi_2026", "59"}}},
    };
    // element UID -> (vaccine, whether it is the stock line)
    std::map<std::string, std::pair<std::string, bool>> line_of;
    for (const auto& vaccine : vaccines) {
        const auto uid_at = [&](std::pair<const char*, const char*> line) {
            // value throws when the catalogue has no such line, so a wrong code in the table fails
            // the test and is not passed over.
            return cat.elements[cat.find(line.first, line.second).value()].uid;
        };
        // Both sorts of line go into one map, and the flag tells them apart while the values are
        // read.
        line_of[uid_at(vaccine.stock)] = {vaccine.name, true};
        for (const auto& line : vaccine.doses) line_of[uid_at(line)] = {vaccine.name, false};
    }
    std::map<std::string, std::string> combo_name;
    for (const auto& c : cat.combos) combo_name[c.uid] = c.name;
    std::size_t cards = 0, short_cards = 0;
    for (std::size_t d = 0; d < ref::DISTRICTS.size(); ++d) {
        const std::string district(ref::DISTRICTS[d].name);
        // vaccine -> (used, given) over the quarter.
        std::map<std::string, std::pair<double, double>> quarter;
        // The three months are added up before the share is taken, since a single month swings
        // more than a quarter.
        for (int month : {202601, 202602, 202603}) {
            // Made anew each month, so an entry is the card of one facility in one month.
            std::map<std::string, std::map<std::string, std::pair<double, double>>> facility;
            for (const auto& v : ingest::parse_data_values(monthly_export(static_cast<int>(d), month, 1, {"rma_iii"}))) {
                const auto line = line_of.find(v.element_id);
                if (line == line_of.end()) continue;
                // The first access creates the pair with two zeros. Both names refer to the stored
                // pair, so the additions below change the map.
                auto& [used, given] = facility[v.orgunit_id][line->second.first];
                // On a stock line only the quantity consumed counts as used; the card's other
                // columns are passed over.
                if (!line->second.second) given += v.value;
                else if (combo_name[v.combo_id] == "Quantité consommée") used += v.value;
            }
            for (const auto& [unit, by_vaccine] : facility)
                for (const auto& [name, figures] : by_vaccine) {
                    // The quarter takes the figures before the next test, so doses given in a
                    // month with no recorded use still count in its share.
                    quarter[name].first += figures.first;
                    quarter[name].second += figures.second;
                    if (figures.first == 0) continue;
                    ++cards;
                    // Adds one when more doses were given than used, as a true comparison counts
                    // as 1.
                    short_cards += figures.second > figures.first;
                }
        }
        for (const auto& [name, figures] : quarter) {
            const auto [used, given] = figures;
            // Only three districts give the malaria vaccine; Dunor's one HPV
            // card of the quarter is planted short of its doses.
            if (used == 0 && name == "Malaria") continue;
            // This one pair is left out of the share, but its cards were already counted above.
            if (district == "Dunor" && name == "HPV") continue;
            // Puts the district and the vaccine into the message of a failure in the lines that
            // follow.
            SCOPED_TRACE(district + " " + name);
            // The share divides by the doses used, so a zero has to stop here.
            ASSERT_GT(used, 0);
            // With 100 doses used and 80 given, this is (100 - 80) / 100 * 100 = 20 per cent.
            const double wastage = (used - given) / used * 100;
            EXPECT_GE(wastage, 5.0) << used << " used, " << given << " given";
            EXPECT_LE(wastage, 50.0) << used << " used, " << given << " given";
        }
    }
    // The share tested next says little over a handful of cards, so a minimum number is required
    // first.
    ASSERT_GT(cards, 2000u);
    // Fewer than one card in fifty, kept in whole numbers: with 2500 cards, 49 short ones pass and
    // 50 do not.
    EXPECT_LT(short_cards * 50, cards) << short_cards << " of " << cards;
}

TEST(SampleExports, RefusesBadArguments) {
    TempDir dir;
    Options o;
    o.scope = "Nowhere";
    EXPECT_THROW(write_exports(o, dir.path()), corvane::base::ValueError);
    // The scope is made valid again, so the refusal that follows is due to the month alone: 202513
    // has a thirteenth month.
    o.scope = "REGION";
    o.first_month = 202513;
    EXPECT_THROW(write_exports(o, dir.path()), corvane::base::ValueError);
    o.first_month = 202501;
    o.last_month = 202503;
    o.bundles = false;
    o.first_month = 202502;
    o.bundles = true;  // 202502-202503 is no single period code
    // Two months in the middle of a quarter make neither a month, a quarter, a half-year nor a
    // year, and a bundle needs one code for its name.
    EXPECT_THROW(write_exports(o, dir.path()), corvane::base::ValueError);
    // A range that fills a calendar period gets the short code of that period: twelve months give
    // the year, July to December the second half, April to June the second quarter.
    EXPECT_EQ(period_code(202501, 202512), "2025");
    EXPECT_EQ(period_code(202607, 202612), "2026S2");
    EXPECT_EQ(period_code(202604, 202606), "2026Q2");
    EXPECT_EQ(period_code(202601, 202601), "202601");
    // Eighteen months fill no single period, so the code is the first and the last month joined by
    // a hyphen.
    EXPECT_EQ(period_code(202501, 202606), "202501-202606");
    // Only the blank is replaced. A hyphen in a district's name is kept.
    EXPECT_EQ(legacy_key("Ash Vale"), "Ash_Vale");
    EXPECT_EQ(legacy_key("Barrow-Fen"), "Barrow-Fen");
}

TEST(SampleAssets, ShippedPicturesAreRealFiles) {
    const fs::path dir = source_dir() / "assets";
    const std::string ico = read_file(dir / "app_icon.ico");
    ASSERT_GT(ico.size(), 6u);
    // The ICO header opens with a reserved zero and the type 1, each in two bytes. The length is
    // given because the literal contains zero bytes and would otherwise end at the first.
    EXPECT_EQ(ico.substr(0, 4), std::string("\0\0\1\0", 4));
    // The number of images follows, low byte first. The casts keep a byte above 127 from turning
    // negative.
    const int count = static_cast<unsigned char>(ico[4]) | static_cast<unsigned char>(ico[5]) << 8;
    EXPECT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        // The directory starts after the 6 header bytes and has 16 bytes an image, so image 2 is
        // described from byte 38.
        const auto* entry = reinterpret_cast<const unsigned char*>(ico.data() + 6 + 16 * i);
        // One byte cannot hold 256, so the format writes that width as 0.
        const int width = entry[0] ? entry[0] : 256;
        // Four bytes, low byte first. The top one is widened before the shift, as a set high bit
        // would not fit a signed int.
        const std::uint32_t size = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<std::uint32_t>(entry[11]) << 24;
        const std::uint32_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | static_cast<std::uint32_t>(entry[15]) << 24;
        // Added in 64 bits, so a large offset and size cannot wrap round and seem to fit.
        ASSERT_LE(std::uint64_t(offset) + size, ico.size());
        const std::string image = ico.substr(offset, size);
        // The largest picture is stored as a PNG and is known by its eight signature bytes; the
        // others are bitmaps without a file header.
        if (width == 256) {
            EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
        } else {
            // BITMAPINFOHEADER of a 32-bit image twice as high as wide (colour
            // and mask), then the pixels and the 1-bit mask.
            ASSERT_GE(size, 40u);
            // The low bytes of four header fields: the header's own size, the width, the height
            // and the bits a pixel.
            EXPECT_EQ(static_cast<unsigned char>(image[0]), 40);
            EXPECT_EQ(static_cast<unsigned char>(image[4]), width);
            EXPECT_EQ(static_cast<unsigned char>(image[8]), 2 * width);
            EXPECT_EQ(static_cast<unsigned char>(image[14]), 32);
            // Mask rows are padded to whole groups of 32 bits: a width of 16 takes 4 bytes a row,
            // and a width of 48 takes 8.
            const std::uint32_t mask_row = ((width + 31) / 32) * 4;
            // For a width of 16 this is 40 + 1024 + 64 = 1128 bytes, so nothing may be missing or
            // left over after the mask.
            EXPECT_EQ(size, 40 + std::uint32_t(width * width * 4) + mask_row * width);
        }
    }
    for (const char* png : {"kolvara_logo.png", "velmora_header.png"})
        EXPECT_EQ(read_file(dir / png).substr(0, 8), "\x89PNG\r\n\x1a\n") << png;
}

TEST(SampleProgram, MetadataModeRewritesTheShippedFilesAndHomeIsRepeatable) {
    const fs::path program = corvane::testing::program_path("corvane-sample");
    // The program is a separate build target, and without it the test is skipped and not failed.
    if (!fs::exists(program)) GTEST_SKIP() << "corvane-sample is not built";
    TempDir dir;
    using corvane::base::path_text;
    using corvane::testing::run_program;
    auto r = run_program(program, {"metadata", "--out", path_text(dir.path() / "metadata")});
    ASSERT_EQ(r.status, 0) << r.output;
    // Whole folders are compared, so a file that only one side has fails the test as well as a
    // changed one.
    EXPECT_TRUE(read_folder(dir.path() / "metadata") == read_folder(source_dir() / "metadata"));

    // Two runs with the same arguments into different folders. Their inboxes must not depend on
    // where they were written.
    for (const char* home : {"a", "b"}) {
        r = run_program(program, {"home", "--scope", "Dunor", "--seed", "3", "--out", path_text(dir.path() / home)});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    const auto a = read_folder(dir.path() / "a" / "inbox");
    EXPECT_TRUE(a == read_folder(dir.path() / "b" / "inbox"));
    // January 2025 to June 2026.
    EXPECT_TRUE(a.count("LM_202501_Dunor.csv"));
    // The first and last months are checked, and the manifest's name below confirms the range.
    EXPECT_TRUE(a.count("LM_202606_Dunor.csv"));
    EXPECT_TRUE(a.count("CORVANE_fetch_202501-202606_Dunor.json"));

    // A refused scope must be visible to a calling script through the exit status, and to a person
    // through the message.
    r = run_program(program, {"exports", "--scope", "Nowhere", "--out", path_text(dir.path() / "x")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("not a district of the region"), std::string::npos) << r.output;
}

// What a DHIS2 fake answers from the deployment: a district's month equals
// its export; an area's rows are some of the district's facilities; other
// periods give DHIS2's header alone; rates by district and by facility.
TEST(SampleAnswers, ValuesAndRatesOfAnyUnitAndPeriod) {
    const std::string header = std::string(DATA_VALUE_HEADER) + "\n";
    const auto dunor = ref::DISTRICTS[5];
    // The number 5 is used directly in the calls below, so it has to stand for Dunor. A reordered
    // district list stops the test here.
    ASSERT_EQ(dunor.name, "Dunor");
    // The three monthly datasets, in the same order as the form names passed to monthly_export.
    const std::vector<std::string> rma{"uMHYwNtFfLy", "m6NgYco0pWd", "kjcYuq9TbbQ"};
    EXPECT_EQ(values_answer(rma, "202601", std::string(dunor.uid)),
              monthly_export(5, 202601, 1, {"rma_i", "rma_ii", "rma_iii"}));
    const auto& t = tree();
    // Finds the first health area of Dunor. The loop ends as soon as the index is set, and -1
    // means that none was found.
    int area = -1;
    for (std::size_t i = 0; i < t.units.size() && area < 0; ++i)
        if (t.units[i].level == 4 && t.units[i].district == 5) area = static_cast<int>(i);
    ASSERT_GE(area, 0);
    const std::string by_area = values_answer(rma, "202601", t.units[area].id);
    // An answer of the header alone would make the loop below pass without checking a row.
    ASSERT_GT(by_area.size(), header.size());
    for (const auto& row : corvane::base::read_csv(by_area.substr(header.size()))) {
        if (row.size() < 3) continue;
        bool under = false;
        for (const auto& u : t.units)
            if (u.id == row[2]) under = u.health_area == area;
        EXPECT_TRUE(under) << row[2];
    }
    // The monthly forms do not add their months up into a quarter; the answer is the header and no
    // rows.
    EXPECT_EQ(values_answer(rma, "2026Q1", std::string(dunor.uid)), header);
    // An unknown unit is answered in the same way and raises no error.
    EXPECT_EQ(values_answer(rma, "202601", "nosuchunit"), header);
    // Datasets of other period types answer their own forms of period: here a week, written
    // without a leading zero, and below a year.
    EXPECT_GT(values_answer({"CU76ZDS1fYv"}, "2026W2", std::string(dunor.uid)).size(), header.size());
    EXPECT_GT(values_answer({"SJQJQSkVjNl"}, "2026", std::string(dunor.uid)).size(), header.size());
    // A rate is asked for as the dataset and the metric joined by a dot.
    const std::string districts = rates_answer({"uMHYwNtFfLy.EXPECTED_REPORTS"}, {"202601"}, {std::string(dunor.uid)});
    const auto rows = corvane::base::read_csv(districts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Data", "Period", "Organisation unit", "Value"}));
    EXPECT_EQ(rows[1][2], dunor.uid);
    const auto facilities =
        corvane::base::read_csv(rates_answer({"uMHYwNtFfLy.ACTUAL_REPORTS"}, {"202601"}, {std::string(dunor.uid), "LEVEL-5"}));
    // With the level added to the district, the answer has one row for each facility under it. The
    // heading row is taken off the count.
    EXPECT_EQ(facilities.size() - 1, t.facilities_of_district[5].size());
    // The first line break is also the last character, so the answer is one line: a weekly dataset
    // has no monthly rate.
    EXPECT_EQ(rates_answer({"CU76ZDS1fYv.REPORTING_RATE"}, {"202601"}, {std::string(dunor.uid)}).find('\n') + 1,
              rates_answer({"CU76ZDS1fYv.REPORTING_RATE"}, {"202601"}, {std::string(dunor.uid)}).size());
}

// Analytics of data elements: each district's month totals what its
// dataValueSets answer holds (live rows with a number, a repeated row once),
// by combination with dimension=co or summed over them; the client
// district's routine Penta 1 doses of January 2026 are the known figure; a
// month long before the exports is answered too; an element, unit or period
// outside gives the header alone.
TEST(SampleAnswers, DistrictTotalsOfElementsByMonth) {
    const auto dunor = ref::DISTRICTS[5];
    const std::string penta1 = "UHA9SPKdEP3", penta3 = "U8EHdlMRDfm";
    const auto& cat = catalogue();
    std::map<std::string, std::string> combo_name;
    for (const auto& c : cat.combos) combo_name[c.uid] = c.name;
    // What the district's month adds up to, element -> combination -> sum.
    const auto served = [&](const std::string& period) {
        // The same three monthly datasets as in the test above, so the sums rest on all rows that
        // the district's month is answered with.
        const std::vector<std::string> rma{"uMHYwNtFfLy", "m6NgYco0pWd", "kjcYuq9TbbQ"};
        std::map<std::string, std::map<std::string, long>> out;
        std::set<std::string> seen;
        const auto rows = corvane::base::read_csv(values_answer(rma, period, std::string(dunor.uid)));
        // Row 0 is the header, which this request leaves in place.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // Leaves out short rows, other elements, rows marked as deleted in column 10 and rows
            // whose value in column 5 is blank.
            if (r.size() < 11 || (r[0] != penta1 && r[0] != penta3) || r[10] == "true" || r[5].empty()) continue;
            // The key is the element, the unit and the combination. The period is not needed, as
            // only one was asked for. A repeated row has the same key and is not added again.
            if (!seen.insert(r[0] + "," + r[2] + "," + r[3]).second) continue;
            // Adding over the units leaves one sum for each combination, which is the grain of the
            // totals answer.
            out[r[0]][r[3]] += std::stol(r[5]);
        }
        return out;
    };
    for (const std::string period : {"202601", "202303"}) {
        const auto want = served(period);
        // Both elements must have figures; otherwise two empty maps could agree below.
        ASSERT_EQ(want.size(), 2u) << period;
        const auto rows = corvane::base::read_csv(totals_answer({penta1, penta3}, {period}, {std::string(dunor.uid)}, true));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], (std::vector<std::string>{"Data", "Period", "Organisation unit", "Category option combo", "Value"}));
        std::map<std::string, std::map<std::string, long>> got;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 5u);
            EXPECT_EQ(rows[i][1], period);
            EXPECT_EQ(rows[i][2], dunor.uid);
            // emplace refuses a key already held, so a second row for one combination fails and
            // does not quietly replace the first.
            EXPECT_TRUE(got[rows[i][0]].emplace(rows[i][3], std::stol(rows[i][4])).second) << "one row a combination";
        }
        // Compares in both directions: a combination missing from the answer fails, and so does
        // one too many.
        EXPECT_EQ(got, want) << period;
        // Without the combinations: one row an element, their sum.
        const auto summed = corvane::base::read_csv(totals_answer({penta3}, {period}, {std::string(dunor.uid)}, false));
        ASSERT_EQ(summed.size(), 2u);
        EXPECT_EQ(summed[0], (std::vector<std::string>{"Data", "Period", "Organisation unit", "Value"}));
        long total = 0;
        // The expected sum comes from the values answer, so the two forms of the totals are not
        // merely checked against each other.
        for (const auto& [combo, v] : want.at(penta3)) total += v;
        EXPECT_EQ(summed[1], (std::vector<std::string>{penta3, period, std::string(dunor.uid), std::to_string(total)}));
    }
    long routine = 0;
    // Kept in a variable, because the loop runs over a reference into it and a temporary could be
    // gone before the first step.
    const auto january = served("202601");
    for (const auto& [combo, v] : january.at(penta1)) {
        const std::string& name = combo_name.at(combo);
        // The same age band and population rule as the monthly figure, here with names from the
        // catalogue in memory, so no metadata folder is needed.
        if (name.find("0-11 mois") != std::string::npos && name.find("nomade") == std::string::npos) routine += v;
    }
    EXPECT_EQ(routine, KNOWN_PENTA1);
    const std::string header = "Data,Period,Organisation unit,Category option combo,Value\n";
    // Three requests with one thing wrong in each: an unknown element, a quarter where a month is
    // needed, and a facility where a district is needed.
    EXPECT_EQ(totals_answer({"nosuchelem"}, {"202601"}, {std::string(dunor.uid)}, true), header);
    EXPECT_EQ(totals_answer({penta1}, {"2026Q1"}, {std::string(dunor.uid)}, true), header);
    EXPECT_EQ(totals_answer({penta1}, {"202601"}, {tree().units[tree().facilities_of_district[5][0]].id}, true), header);
}

// ---- The RH register and its planted cases ------------------------------------

namespace {

// A district-month's values: org unit -> element UID -> value.
std::map<std::string, std::map<std::string, double>> rh_values(std::string_view district, int month) {
    // Values are added over the combinations of an element. An element with no row has no entry,
    // which is not the same as an entry of 0, and the register tests rely on that difference.
    std::map<std::string, std::map<std::string, double>> out;
    // The name must be one of DISTRICTS, as the index found here goes straight to monthly_export.
    const int d = static_cast<int>(std::find_if(ref::DISTRICTS.begin(), ref::DISTRICTS.end(),
                                                [&](const auto& x) { return x.name == district; }) -
                                   ref::DISTRICTS.begin());
    for (const auto& v : ingest::parse_data_values(monthly_export(d, month, 1, {"rma_i", "rma_ii", "rma_iii"})))
        out[v.orgunit_id][v.element_id] += v.value;
    return out;
}

std::size_t element_index(const std::string& uid) {
    // Built on the first call and kept, since the callers ask once for each element of each
    // facility.
    static const std::map<std::string, std::size_t> index = [] {
        std::map<std::string, std::size_t> out;
        for (std::size_t i = 0; i < catalogue().elements.size(); ++i) out[catalogue().elements[i].uid] = i;
        return out;
    }();
    // at throws for an id that the catalogue does not hold.
    return index.at(uid);
}

std::string uid_of(std::string_view family, std::string_view code) {
    // The family and code must exist, as the result of find is dereferenced unchecked.
    return catalogue().elements[*catalogue().find(family, code)].uid;
}

}  // namespace

// The cases of the first seed: the facilities the rules pick and their
// months. The RH reviews' tests on the sample homes rely on these.
TEST(SampleRhRegister, PlantedCasesOfTheFirstSeed) {
    // One expected case. The facility is empty where the case concerns a whole district, and the
    // months are written as year and month in one number.
    struct Row {
        const char* what;
        const char* district;
        const char* facility;
        int first, last;
    };
    const std::vector<Row> expected = {
        {"silent_register", "Dunor", "Dunor District Hospital", 202512, 202606},
        {"red_facility", "Dunor", "Morenya Integrated Health Centre", 202604, 202606},
        {"zero_only", "Dunor", "Belonron Integrated Health Centre", 202604, 202606},
        {"maternal_death_awaiting_review", "Dunor", "Gornel Integrated Health Centre", 202606, 202606},
        {"maternal_death_reviewed", "Dunor", "Lower Kelron Integrated Health Centre", 202604, 202604},
        {"caesarean_at_health_centre", "Dunor", "Calenka Health Centre", 202605, 202605},
        {"notified_not_on_rma", "Dunor", "Oliwin Integrated Health Centre", 202606, 202606},
        {"absent_from_form", "Dunor", "", 202604, 202606},
        {"silent_register", "Lanmere", "Lanmere District Hospital", 202506, 202512},
        {"maternal_death_awaiting_review", "Brindle", "Verkon Integrated Health Centre", 202510, 202605},
        {"notified_not_on_rma", "Calder Moss", "Torendo Health Centre", 202604, 202604},
        {"notified_not_on_rma", "Calder Moss", "Kelsi Integrated Health Centre", 202501, 202501},
        {"low_reporting", "Pellham", "", 202501, 202606},
        {"red_district", "Ravensholt", "", 202501, 202606},
        {"empty_months", "Orrin", "", 202511, 202605},
    };
    std::string listing;
    for (const auto& c : rh_register::planted_cases(1)) {
        // Written in the form of the table above, so that when the number of cases differs, the
        // message can be compared with it line by line.
        listing += "{\"" + c.what + "\", \"" + c.district + "\", \"" + c.facility + "\", " + std::to_string(c.first) +
                   ", " + std::to_string(c.last) + "},\n";
    }
    const auto cases = rh_register::planted_cases(1);
    // The sizes are asserted before the loop uses one index for both lists.
    ASSERT_EQ(cases.size(), expected.size()) << listing;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The order of the cases is checked along with their contents.
        EXPECT_EQ(cases[i].what, expected[i].what) << i;
        EXPECT_EQ(cases[i].district, expected[i].district) << i;
        EXPECT_EQ(cases[i].facility, expected[i].facility) << i;
        EXPECT_EQ(cases[i].first, expected[i].first) << i;
        EXPECT_EQ(cases[i].last, expected[i].last) << i;
    }
}

// The planted cases as the exports write them, and the register's ties
// everywhere else.
TEST(SampleRhRegister, ExportsCarryTheCasesAndTheTies) {
    // Taken from the planted cases, so it knows only the facilities they name. The cases without a
    // facility share the empty key, which is not looked up.
    std::map<std::string, std::string> id;  // facility name -> org unit
    for (const auto& c : rh_register::planted_cases(1)) id[c.facility] = c.orgunit;
    // The lines are named by family and code, so the test does not depend on their ids.
    const std::string anc1 = uid_of("rma_anc", "1"), llin = uid_of("rma_anc", "8"), ipt1 = uid_of("rma_anc", "10"),
                      ipt2 = uid_of("rma_anc", "11"), deliveries = uid_of("rma_delivery", "1"),
                      live = uid_of("rma_delivery", "2"), amtsl = uid_of("rma_delivery", "3"),
                      caesarean = uid_of("rma_surgery", "1"), ebf = uid_of("rma_postnatal", "1"),
                      pnc610 = uid_of("rma_postnatal", "2"),
                      md = uid_of("rma_deaths", "15"), md_community = uid_of("rma_deaths", "16"),
                      md_reviewed = uid_of("rma_deaths", "17"), fresh = uid_of("rma_stillbirths", "26"),
                      macerated = uid_of("rma_stillbirths", "27"), enn = uid_of("rma_deaths", "20");
    // May lies within the cases that start in April, June has the cases of a single month, and
    // March comes before both but already within the hospital's silent months.
    const auto may = rh_values("Dunor", 202605), june = rh_values("Dunor", 202606), march = rh_values("Dunor", 202603);
    // Tells a missing row from a written zero: nullopt when the facility or the element is absent,
    // otherwise the number.
    auto value = [](const auto& values, const std::string& ou, const std::string& e) -> std::optional<double> {
        auto f = values.find(ou);
        if (f == values.end()) return std::nullopt;
        auto v = f->second.find(e);
        return v == f->second.end() ? std::nullopt : std::optional<double>(v->second);
    };
    const auto red = id["Morenya Integrated Health Centre"];
    // The planted excess is exact: with 20 first visits the facility shows 23 nets. The next line
    // does the same with deliveries and an excess of 2.
    EXPECT_EQ(value(may, red, llin), *value(may, red, anc1) + 3);
    EXPECT_EQ(value(may, red, amtsl), *value(may, red, deliveries) + 2);
    // The line must be absent, and a zero would not do.
    EXPECT_EQ(value(may, red, ipt1), std::nullopt);
    // Only the elements that the review reads have to be zero. The facility's other lines may hold
    // figures.
    for (const auto& [element, v] : may.at(id["Belonron Integrated Health Centre"]))
        if (rh_register::read_by_review(element_index(element))) EXPECT_EQ(v, 0) << element;
    const auto awaiting = id["Gornel Integrated Health Centre"];
    // The death stands on both lines and has no review line, which is what makes it wait for one.
    EXPECT_EQ(value(june, awaiting, md), 1);
    EXPECT_EQ(value(june, awaiting, md_community), 1);
    EXPECT_EQ(value(june, awaiting, md_reviewed), std::nullopt);
    const auto centre = id["Calenka Health Centre"];
    EXPECT_EQ(value(may, centre, caesarean), *value(may, centre, deliveries) + 1);
    // The facility has no rows at all in this month, so it is missing from the map and not merely
    // empty.
    EXPECT_EQ(june.count(id["Oliwin Integrated Health Centre"]), 0u);
    // The line is absent for every unit of the district, as the case concerns the form and not one
    // facility.
    for (const auto& [ou, values] : may) EXPECT_EQ(values.count(ipt2), 0u) << ou;
    const auto hospital = id["Dunor District Hospital"];
    // The hospital still reports its deliveries, so its silence on the lines below is not that of
    // a facility that sent nothing.
    EXPECT_GE(value(march, hospital, deliveries).value_or(0), 20);
    for (const auto& e : {fresh, macerated, enn}) EXPECT_EQ(value(march, hospital, e), std::nullopt);
    // The district may still have rows, but none of them on a line that the review reads.
    for (const auto& [ou, values] : rh_values("Orrin", 202605))
        for (const auto& [element, v] : values) EXPECT_FALSE(rh_register::read_by_review(element_index(element))) << ou;
    // Elsewhere the lines keep the register's ties: no more counselling,
    // postnatal visits or AMTSL than deliveries, no fewer births, no death
    // line with a zero.
    int checked = 0, broken = 0;
    for (const auto& [ou, values] : march) {
        auto get = [&](const std::string& e) { return value(march, ou, e); };
        // Without deliveries there is nothing to compare with, and the hospital breaks the ties by
        // design.
        if (!get(deliveries) || ou == hospital) continue;
        ++checked;
        const double d = *get(deliveries);
        // Births are the live and the stillborn together. Ten deliveries with nine live births and
        // one stillbirth keep the tie; eight live births alone break it.
        const double births = get(live).value_or(0) + get(fresh).value_or(0) + get(macerated).value_or(0);
        if (get(ebf).value_or(0) > d || get(pnc610).value_or(0) > d || get(amtsl).value_or(0) > d || births < d)
            ++broken;
        // A missing line passes, because nullopt differs from 0.0. Only a written zero fails.
        for (const auto& e : {md, md_community, fresh, macerated, enn}) EXPECT_NE(get(e), 0.0) << ou;
    }
    // Enough facilities must have been compared for the limit on broken ties to mean something.
    EXPECT_GT(checked, 15);
    EXPECT_LE(broken, 1);  // a slipped key or a blank cell of the export
}
