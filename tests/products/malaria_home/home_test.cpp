/*
 * Runs the malaria review against prepared stores, both by calling the library and by starting the
 * corvane-malaria program. The homes lie under one folder, three seeded ones and one with several
 * districts, and are shared between tests. For that reason a run that writes a letter works on a
 * temporary copy, and the console and refusal tests check that no report was left behind. Library
 * calls find their home through environment variables held by ScopedEnv, while the program gets
 * its home with the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/files.hpp"
#include "core/store/db.hpp"
#include "products/malaria/data.hpp"
#include "products/malaria/engine.hpp"
#include "products/malaria/review.hpp"
#include "sample/catalogue.hpp"
#include "sample/exports.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace data = corvane::products::malaria::data;
namespace engine = corvane::products::malaria::engine;
namespace review = corvane::products::malaria::review;
namespace db = corvane::core::store::db;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// The path comes from a macro set outside the code, and the stores below it must exist before the
// tests start.
const fs::path HOMES = MALARIA_HOMES;

// Nothing written under the reports folder.
bool no_reports(const fs::path& home) {
    // A missing folder counts as clean, and so do empty subfolders: only regular files are
    // reports.
    if (!fs::exists(home / "reports")) return true;
    for (const auto& e : fs::recursive_directory_iterator(home / "reports"))
        if (e.is_regular_file()) return false;
    return true;
}

fs::path seed_dir(int seed) { return HOMES / ("seed-" + std::to_string(seed)); }

TEST(MalariaHome, DunorNovemberKnownFiguresForThreeSeeds) {
    for (int seed : {1, 2, 3}) {
        // review::run below receives neither a path nor a connection, so the variables must be set
        // before it and last for the whole pass. Named objects keep them until the end of the loop
        // body.
        ScopedEnv home("CORVANE_HOME", corvane::base::path_text(seed_dir(seed) / "home"));
        ScopedEnv district("CORVANE_DISTRICT_HOME", corvane::base::path_text(seed_dir(seed) / "district"));
        auto conn = db::connect(seed_dir(seed) / "home" / "corvane.db");
        const auto d = data::load(conn, "Dunor", "202511");
        ASSERT_EQ(d.units.size(), 30u) << seed;
        double confirmed = 0;
        // Adds the cases by hand, facility by facility. One without values, or without this month,
        // is passed over, and a missing line adds 0. The review's own total must reach the same
        // 384.
        for (const auto& u : d.units) {
            auto f = d.values.find(u.id);
            if (f == d.values.end()) continue;
            auto m = f->second.find("202511");
            if (m != f->second.end()) confirmed += m->second.get("simple_confirmed").value_or(0);
        }
        EXPECT_EQ(confirmed, 384) << seed;
        EXPECT_EQ(d.consultation_sources.at("rma"), 2) << seed;
        EXPECT_EQ(d.population_source, "dhis2") << seed;
        EXPECT_EQ(d.population.size(), 5u) << seed;

        // The district is typed in lower case here, and the scope comes back in the store's
        // spelling.
        const auto r = review::run("dunor", "202511");
        EXPECT_EQ(r.scope, "Dunor");
        EXPECT_EQ(r.totals.get("simple_confirmed"), 384.0) << seed;
        ASSERT_EQ(r.areas.size(), 5u);
        for (const auto& a : r.areas) {
            EXPECT_TRUE(a.population && *a.population > 0) << a.name;
            // Since the population is above 0, incidence can be missing only where the confirmed
            // cases are: an area without reports shows no rate instead of 0.
            EXPECT_EQ(a.incidence().has_value(), a.confirmed.has_value()) << a.name;
        }
    }
}

// Starts the program as a process with its own CORVANE_HOME. Arguments given as a list arrive
// unsplit, which the period with a leading space below needs.
corvane::testing::CommandResult malaria(const std::vector<std::string>& args, const fs::path& home) {
    return corvane::testing::run_program(corvane::testing::program_path("corvane-malaria"), args,
                                         {{"CORVANE_HOME", corvane::base::path_text(home)}});
}
// Splits a plain command line into words, for calls whose arguments contain no spaces.
corvane::testing::CommandResult malaria(const std::string& args, const fs::path& home) {
    return malaria(corvane::testing::words(args), home);
}

TEST(MalariaHome, ConsoleSummary) {
    const fs::path home = seed_dir(1) / "home";
    auto r = malaria("dunor 202511 --console", home);
    EXPECT_EQ(r.status, 0) << r.output;
    std::istringstream lines(r.output);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, "  Dunor 202511: 30 facilities.");
    ASSERT_TRUE(second.starts_with("  "));
    // The second line lists keys with counts, split at commas. The two totals are kept apart
    // because each facility is counted once by status and once by priority, so both must reach 30.
    int statuses = 0, priorities = 0;
    std::string previous;
    std::istringstream items(second.substr(2));
    for (std::string item; std::getline(items, item, ',');) {
        if (item.starts_with(" ")) item = item.substr(1);
        // The count follows the last space, so a key that itself contains spaces stays whole.
        const auto space = item.rfind(' ');
        const std::string key = item.substr(0, space);
        const int n = std::stoi(item.substr(space + 1));
        // Strictly ascending keys prove the order and also that no key appears twice. The empty
        // starting text sorts before the first one.
        EXPECT_LT(previous, key);
        previous = key;
        (key.starts_with("priority:") ? priorities : statuses) += n;
    }
    EXPECT_EQ(statuses, 30);
    EXPECT_EQ(priorities, 30);
    EXPECT_TRUE(no_reports(home));
}

TEST(MalariaHome, RefusalsAndUsage) {
    const fs::path home = seed_dir(1) / "home";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string text;
    };
    // The messages quote the period as it was typed, which is why the unfinished quarter shows
    // three spaces: two of indent and one from the argument. The refused range spans 48 months.
    const Case cases[] = {
        {{"Dunor", "2025X1"}, 2, "  Unrecognised period '2025X1'. Use YYYYMM, YYYYQn, YYYYSn, YYYY or a range YYYYMM-YYYYMM."},
        {{"Dunor", "202001-202312"}, 2, "  The range '202001-202312' is longer than 36 months."},
        {{"Dunor", " 2099q1"}, 2, "   2099q1 is not over yet; a review covers a finished period."},
        {{"Nowhere", "202511"}, 2, "  No facility of Nowhere is in the store."},
    };
    for (const auto& c : cases) {
        auto r = malaria(c.args, home);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args[1] << ": " << r.output;
    }
    EXPECT_TRUE(no_reports(home));
    // Without --console the letter is written: on a copy of the store, so
    // the shared home keeps no report.
    {
        TempDir copy("malaria-cli");
        fs::copy_file(home / "corvane.db", copy.path() / "corvane.db");
        auto r = malaria("Dunor 202511", copy.path());
        EXPECT_EQ(r.status, 0) << r.output;
        const fs::path docx = copy.path() / "reports" / "Malaria_Review_Dunor_202511_en.docx";
        // The program must name the same path that is then looked for on disk.
        EXPECT_NE(r.output.find("  Word: " + corvane::base::path_text(docx)), std::string::npos) << r.output;
        EXPECT_TRUE(fs::exists(docx));
    }
    // Argument errors end before the store is opened.
    TempDir empty("malaria-cli");
    // One call has an unknown language, the other lacks the period.
    for (const char* args : {"Dunor 202511 --lang de", "Dunor"}) {
        auto r = malaria(args, empty.path());
        EXPECT_EQ(r.status, 2) << args;
        // The folder started empty, so a database file here would mean the store had been opened.
        EXPECT_FALSE(fs::exists(empty.path() / "corvane.db")) << args;
    }
    auto help = malaria("-h", empty.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Run the malaria data review and write the letter."), std::string::npos);
    EXPECT_NE(help.output.find("The figures come from the store."), std::string::npos);
}

TEST(MalariaHome, SeveralDistricts) {
    TempDir district("malaria-district");
    // The population tree has to be written and both variables set before the load. The expected
    // source is "mixed" here, against "dhis2" in the seeded homes.
    corvane::sample::write_district_population(district.path());
    ScopedEnv home("CORVANE_HOME", corvane::base::path_text(HOMES / "multi" / "home"));
    ScopedEnv tree("CORVANE_DISTRICT_HOME", corvane::base::path_text(district.path()));
    auto conn = db::connect(HOMES / "multi" / "home" / "corvane.db");
    const auto d = data::load(conn, "REGION", "2026Q1");
    EXPECT_EQ(d.population_source, "mixed");
    // The 2026 form's lines carry their sex split.
    const auto* fields = d.fields.find(corvane::products::malaria::lines::key_id("simple_rdt"));
    ASSERT_TRUE(fields);
    const auto names = corvane::products::malaria::field_names(*fields);
    EXPECT_NE(std::find(names.begin(), names.end(), "<5ans, Masculin"), names.end());
    EXPECT_TRUE(d.unused.count("rdt_done"));
    EXPECT_FALSE(d.logistics.empty());
    // The two areas of one name (Hollin and Yarrow) keep their own figures.
    std::map<std::string, std::vector<std::string>> ids_of_name;
    for (const auto& u : d.units)
        if (u.area && u.area_id) {
            // Many facilities share an area, so an id is added only once; more than one id under a
            // name then means truly separate areas.
            auto& ids = ids_of_name[*u.area];
            if (std::find(ids.begin(), ids.end(), *u.area_id) == ids.end()) ids.push_back(*u.area_id);
        }
    int shared = 0;
    for (const auto& [name, ids] : ids_of_name) {
        if (ids.size() < 2) continue;
        ++shared;
        // Population is keyed by area id, so areas of the same name cannot overwrite each other.
        for (const auto& id : ids) EXPECT_TRUE(d.population.contains(id)) << name << " " << id;
    }
    EXPECT_EQ(shared, 1);
    // Every facility is judged on its own history, by position.
    const auto r = engine::evaluate(d);
    // Walks the persistent list alongside the units. It holds only flagged units, in unit order,
    // so this index moves on only when flags were found.
    std::size_t p = 0;
    for (std::size_t i = 0; i < r.units.size(); ++i) {
        // The history rows run parallel to the units by index. Either list may be empty as a
        // whole, and a null pointer then stands for no history.
        const auto f = engine::flags(r.units[i], r.earlier_rows.empty() ? nullptr : &r.earlier_rows[i],
                                     r.previous_rows.empty() ? nullptr : &r.previous_rows[i]);
        if (f.empty()) continue;
        // Stops before reading past the end if the review listed fewer units than expected; the
        // check after the loop catches extra ones.
        ASSERT_LT(p, r.persistent.size());
        EXPECT_EQ(r.persistent[p].id, r.units[i].id);
        EXPECT_EQ(r.persistent[p].flags, f);
        ++p;
    }
    EXPECT_EQ(p, r.persistent.size());
    int both = 0;
    // Area rows carry the name without its "AS " prefix, so it is put back for the lookup. The
    // count is tested first because at() throws on an unknown name. The one shared name must yield
    // two rows.
    for (const auto& a : r.areas) both += ids_of_name.count("AS " + a.name) && ids_of_name.at("AS " + a.name).size() > 1;
    EXPECT_EQ(both, 2);
}

}  // namespace
