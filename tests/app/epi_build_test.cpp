// The immunisation report's build: what it makes of the driver's refusal of
// an incomplete period, its denominator notes, the places it points the EPI
// modules at and the result it hands the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/actions.hpp"
#include "app/builds.hpp"
#include "app/smoke.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/report.hpp"
#include "support/support.hpp"

namespace a = corvane::app::actions;
namespace builds = corvane::app::actions::builds;
namespace epi_config = corvane::legacy::epi_report::epi_config;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace fs = std::filesystem;
namespace periods = corvane::core::periods;
using corvane::base::path_text;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

// The message of the refusal `step` throws: a ValueError that is no
// incomplete period, so that no draft is offered for it. "(no refusal)" or
// "(an incomplete period)" otherwise.
template <class F>
std::string plain_refusal(F&& step) {
    try {
        step();
        return "(no refusal)";
    } catch (const periods::IncompletePeriod&) {
        return "(an incomplete period)";
    } catch (const corvane::base::ValueError& e) {
        return e.what();
    }
}

// The EPI folders as a test found them, and the import's metadata read
// from them, put back however the test ends: the import keeps its metadata
// for the life of the program, so a test that points the folders elsewhere
// would otherwise leave its tree to the tests after it in the same process.
class EpiFoldersKept {
public:
    EpiFoldersKept() : saved_(epi_config::folders()) {}
    ~EpiFoldersKept() {
        epi_config::set_folders(saved_);
        corvane::legacy::epi_report::ingest_epi::detail::forget_metadata();
    }
    EpiFoldersKept(const EpiFoldersKept&) = delete;
    EpiFoldersKept& operator=(const EpiFoldersKept&) = delete;
    const epi_config::Folders& saved() const { return saved_; }

    // Points the folders at `folders`; the next import reads its metadata there.
    void use(const epi_config::Folders& folders) {
        epi_config::set_folders(folders);
        corvane::legacy::epi_report::ingest_epi::detail::forget_metadata();
    }

private:
    epi_config::Folders saved_;
};

}  // namespace

TEST(EpiGaps, MonthsAndDistrictsOfTheRefusal) {
    struct Case {
        const char* name;
        std::vector<std::string> months;
        periods::Gaps gaps;
    };
    const std::vector<Case> cases = {
        {"nothing missing", {}, {}},
        {"a month not imported", {"202602"}, {{"202602", {"not imported"}}}},
        {"spaces around a month code", {"  202602 ", "\t202603"},
         {{"202602", {"not imported"}}, {"202603", {"not imported"}}}},
        {"a district's month", {"Dunor 202601"}, {{"202601", {"Dunor"}}}},
        {"a bare month then a two-word district of that month, its words joined by one blank",
         {"202601", "Ash   Vale 202601"}, {{"202601", {"not imported", "Ash Vale"}}}},
        {"several districts and months, each list in the refusal's order",
         {"Kelby 202603", "Dunor 202601", "Ash Vale 202603", " Upper  Ridge\tEast  202601 "},
         {{"202601", {"Dunor", "Upper Ridge East"}}, {"202603", {"Kelby", "Ash Vale"}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(a::epi_gaps(c.months), c.gaps) << c.name;
}

TEST(EpiGaps, AnEntryOfNeitherShapeRefusesTheWholeList) {
    const std::vector<std::vector<std::string>> refused = {
        {"Dunor 20260"},             // five digits
        {"Dunor 2026011"},           // seven digits
        {"Dunor 2026-01"},           // a hyphen
        {"202601", "2026-02"},       // a bare code with a hyphen
        {"Dunor 202601", "Dunor"},   // a district without a month
        {"Dunor 202601", ""},        // an empty entry
        {"Dunor 202601", "   "},     // white space alone
        {"202601 Dunor"},            // the month first
    };
    for (const auto& months : refused) {
        std::string all;
        for (std::size_t i = 0; i < months.size(); ++i) all += (i ? ", " : "") + months[i];
        EXPECT_EQ(plain_refusal([&] { a::epi_gaps(months); }), "months with no data: " + all);
    }
}

TEST(EpiNotes, TheDenominatorsAndTheYearThatStoodIn) {
    struct Case {
        std::string source;
        std::string substituted;
        std::string lang;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"cis", "", "en", {"Denominators: CIS population (DHIS2)."}},
        {"cis", "", "fr", {"D\u00e9nominateurs : Population CIS (DHIS2)."}},
        {"cis", "", "fr-CM", {"D\u00e9nominateurs : Population CIS (DHIS2)."}},
        {"cis", "", "FR", {"Denominators: CIS population (DHIS2)."}},
        {"microplan", "", "en", {"Denominators: Microplan 2026."}},
        {"microplan", "", "fr", {"D\u00e9nominateurs : Microplan 2026."}},
        // A key no source has is named as it is.
        {"census", "", "en", {"Denominators: census."}},
        {"", "", "fr", {"D\u00e9nominateurs : ."}},
        {"cis", "2025", "en",
         {"Denominators: CIS population (DHIS2).",
          "No CIS population is held for this year; the 2025 population was used."}},
        {"cis", "2025", "fr",
         {"D\u00e9nominateurs : Population CIS (DHIS2).",
          "Aucune population CIS n'est disponible pour cette ann\u00e9e ; celle de 2025 a \u00e9t\u00e9 utilis\u00e9e."}},
    };
    for (const auto& c : cases) {
        epi_report::Generated result;
        result.source = c.source;
        result.population_year_substituted = c.substituted;
        EXPECT_EQ(builds::epi_notes(result, c.lang), c.notes) << c.source << " " << c.substituted << " " << c.lang;
    }
}

namespace {

// What the build handed the driver.
struct DriverCall {
    std::string scope, period, lang, source;
    bool allow_draft = false;
    std::vector<std::string> outputs;
    epi_config::Folders folders;  // the EPI modules' places at the call
};

// The build's places in scratch homes, the driver a stand-in; the EPI
// modules' folders are restored afterwards.
struct EpiBuild : ::testing::Test {
    TempDir root{"app-epi-build"};
    ScopedEnv home{"CORVANE_HOME", path_text(root.path() / "home")};
    ScopedEnv epi_home{"CORVANE_EPI_HOME", path_text(root.path() / "epi")};
    epi_config::Folders saved = epi_config::folders();
    std::vector<DriverCall> calls;
    epi_report::Generated answer;
    std::optional<std::vector<std::string>> refusal;  // MissingMonths with these entries

    void SetUp() override {
        builds::set_epi_driver([this](std::string_view scope, std::string_view period, std::string_view lang,
                                      std::string_view source, bool allow_draft,
                                      const std::vector<std::string>& outputs) {
            calls.push_back({std::string(scope), std::string(period), std::string(lang), std::string(source),
                             allow_draft, outputs, epi_config::folders()});
            if (refusal && !allow_draft) throw epi_report::MissingMonths(*refusal);
            epi_report::Generated out = answer;
            out.source = std::string(source);
            out.draft = refusal.has_value();
            return out;
        });
        answer.markdown = path_text(corvane::core::paths::reports_dir() / "LM_EPI_Dunor_202601_microplan_en.md");
        answer.docx = path_text(corvane::core::paths::reports_dir() / "LM_EPI_Dunor_202601_microplan_en.docx");
        answer.findings = 4;
    }
    void TearDown() override {
        builds::set_epi_driver(nullptr);
        epi_config::set_folders(saved);
    }
    a::BuildResult build(std::optional<std::string> source, std::string fmt = "docx", bool draft = false,
                         std::string lang = "en", std::string period = "202601") {
        return a::product("epi").build({"Dunor", period, lang, draft, fmt, source});
    }
};

}  // namespace

TEST_F(EpiBuild, PointsTheModulesAtThisProgramsPlacesAndSeedsTheListOnce) {
    const fs::path data = root.path() / "epi" / "data";
    const fs::path list = data / "non_vaccinating.json";
    build("microplan");
    ASSERT_EQ(calls.size(), 1u);
    const epi_config::Folders& f = calls[0].folders;
    EXPECT_EQ(f.PARSED, data / "parsed");
    EXPECT_TRUE(fs::is_directory(data / "parsed"));
    EXPECT_EQ(f.NON_VACCINATING_FILE, list);
    EXPECT_EQ(f.REPORTS, root.path() / "home" / "reports");
    EXPECT_EQ(f.FIGURES, root.path() / "home" / "reports" / "figures");
    EXPECT_TRUE(fs::is_directory(f.FIGURES));
    // The shipped list, seeded into the EPI home.
    ASSERT_TRUE(fs::exists(f.NON_VACCINATING_SEED)) << path_text(f.NON_VACCINATING_SEED);
    ASSERT_TRUE(fs::exists(list));
    EXPECT_EQ(corvane::base::read_file(list), corvane::base::read_file(f.NON_VACCINATING_SEED));
    // The unit's own list stands: the next build leaves it.
    corvane::base::write_file_atomic(list, "[\"Ash Vale Health Post\"]");
    build("cis");
    EXPECT_EQ(corvane::base::read_file(list), "[\"Ash Vale Health Post\"]");
    // A build follows the EPI home as it stands at the build.
    ScopedEnv moved("CORVANE_EPI_HOME", path_text(root.path() / "epi2"));
    build("cis");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].folders.PARSED, root.path() / "epi2" / "data" / "parsed");
    EXPECT_EQ(calls[2].folders.NON_VACCINATING_FILE, root.path() / "epi2" / "data" / "non_vaccinating.json");
    EXPECT_TRUE(fs::exists(root.path() / "epi2" / "data" / "non_vaccinating.json"));
    // The places stay after the build.
    EXPECT_EQ(epi_config::folders().PARSED, root.path() / "epi2" / "data" / "parsed");
}

TEST_F(EpiBuild, HandsTheDriverTheRequestAndTheChosenDenominators) {
    struct Case {
        std::optional<std::string> source;
        std::string driven;  // the source key the driver gets
    };
    const std::vector<Case> cases = {
        {"cis", "cis"}, {"microplan", "microplan"}, {"CIS", "microplan"},
        {"", "microplan"}, {" cis", "microplan"}, {std::nullopt, "microplan"},
    };
    for (const auto& c : cases) {
        calls.clear();
        const a::BuildResult r = build(c.source, "pptx", true, "fr", "2026Q2");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].source, c.driven) << c.source.value_or("(none)");
        EXPECT_EQ(calls[0].scope, "Dunor");
        EXPECT_EQ(calls[0].period, "2026Q2");
        EXPECT_EQ(calls[0].lang, "fr");
        EXPECT_TRUE(calls[0].allow_draft);
        EXPECT_EQ(calls[0].outputs, (std::vector<std::string>{"pptx"}));
        ASSERT_TRUE(r.notes.has_value());
        EXPECT_EQ(*r.notes, (std::vector<std::string>{c.driven == "cis"
                                                           ? "D\u00e9nominateurs : Population CIS (DHIS2)."
                                                           : "D\u00e9nominateurs : Microplan 2026."}));
    }
}

TEST_F(EpiBuild, TheResultHoldsWhatTheDriverWrote) {
    // A document: no deck, and the driver's zero slides.
    a::BuildResult r = build("microplan");
    ASSERT_TRUE(r.markdown && r.docx);
    EXPECT_EQ(*r.markdown, corvane::base::path_from(answer.markdown));
    EXPECT_EQ(*r.docx, corvane::base::path_from(*answer.docx));
    EXPECT_EQ(r.written("docx"), r.docx);
    EXPECT_FALSE(r.pptx);
    EXPECT_EQ(r.slides, 0);
    EXPECT_EQ(r.draft, false);
    EXPECT_EQ(r.findings, 4);
    EXPECT_EQ(r.notes, (std::vector<std::string>{"Denominators: Microplan 2026."}));
    EXPECT_FALSE(r.workbook || r.feedback || r.imported);

    // A deck: no document; the year that stood in is noted.
    answer.docx.reset();
    answer.pptx = path_text(corvane::core::paths::reports_dir() / "LM_EPI_Dunor_2026Q2_cis_en.pptx");
    answer.slides = 31;
    answer.population_year_substituted = "2025";
    r = build("cis", "pptx");
    EXPECT_FALSE(r.docx);
    EXPECT_EQ(r.written("pptx"), corvane::base::path_from(*answer.pptx));
    EXPECT_EQ(r.slides, 31);
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "Denominators: CIS population (DHIS2).",
                           "No CIS population is held for this year; the 2025 population was used."}));

    // A driver that names no Markdown file has failed.
    answer.markdown.clear();
    EXPECT_THROW(build("cis"), std::runtime_error);
}

TEST_F(EpiBuild, AnIncompletePeriodIsOfferedAsADraftInTheReportLanguage) {
    refusal = std::vector<std::string>{"202607", "Dunor 202606", "Ash Vale 202606"};
    for (const char* lang : {"en", "fr"}) {
        try {
            build("microplan", "docx", false, lang, "202605-202607");
            ADD_FAILURE() << lang << ": no refusal";
        } catch (const periods::IncompletePeriod& e) {
            EXPECT_EQ(e.gaps(), (periods::Gaps{{"202606", {"Dunor", "Ash Vale"}}, {"202607", {"not imported"}}}));
            const std::string en =
                "The store does not hold the whole period (June 2026: 2 missing; July 2026: 1 missing). Fetch and "
                "import the missing data, or ask for a draft, which is watermarked on every page.";
            const std::string fr =
                "La base ne contient pas toute la p\u00e9riode (juin 2026 : 2 district(s) manquant(s); juillet 2026 : "
                "1 district(s) manquant(s)). T\u00e9l\u00e9chargez et importez les donn\u00e9es manquantes, ou "
                "demandez un projet, filigran\u00e9 sur chaque page.";
            EXPECT_EQ(std::string(e.what()), std::string(lang) == "fr" ? fr : en);
            EXPECT_EQ(e.message("en"), en);
            EXPECT_EQ(e.message("fr"), fr);
        }
    }
    // Asked as a draft, the same period is built and says so.
    const a::BuildResult r = build("microplan", "docx", true, "en", "202605-202607");
    EXPECT_EQ(r.draft, true);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[2].allow_draft);

    // A refusal the build cannot read is passed on as its own refusal, with
    // no draft to offer.
    refusal = std::vector<std::string>{"202607", "July 2026"};
    EXPECT_EQ(plain_refusal([&] { build("microplan"); }), "months with no data: 202607, July 2026");
}

TEST_F(EpiBuild, OtherFailuresOfTheDriverReachTheCallerUnchanged) {
    builds::set_epi_driver([](std::string_view, std::string_view, std::string_view, std::string_view, bool,
                              const std::vector<std::string>&) -> epi_report::Generated {
        throw corvane::base::ValueError("No imported data covers 202601 for Dunor. Fetch and import it first.");
    });
    EXPECT_EQ(plain_refusal([&] { build("microplan"); }),
              "No imported data covers 202601 for Dunor. Fetch and import it first.");
    // The places set before the driver ran stay.
    EXPECT_EQ(epi_config::folders().PARSED, root.path() / "epi" / "data" / "parsed");
}

TEST(Catalogue, TheImmunisationReportIsThirdWithItsPopulationSources) {
    const auto& products = a::PRODUCTS();
    ASSERT_GE(products.size(), 3u);
    const a::Product& epi = products[2];
    EXPECT_EQ(epi.key, "epi");
    EXPECT_EQ(epi.label("en"), "Immunisation report (EPI)");
    EXPECT_EQ(epi.label("fr"), "Rapport de vaccination (PEV)");
    EXPECT_EQ(epi.build, &builds::epi);
    EXPECT_EQ(epi.sources, (std::vector<std::string>{"microplan", "cis"}));
    EXPECT_TRUE(epi.ranges);
    EXPECT_FALSE(epi.regional_only || epi.district_only);
    EXPECT_EQ(epi.period_kind, "any");
    EXPECT_EQ(epi.formats, (std::vector<std::string>{"docx", "pptx"}));
    EXPECT_EQ(a::saved_product("epi"), "epi");
}

// The build over the real driver, on a cache of the sample's Dunor January
// and March 2026 alone: February is missing.
TEST(EpiBuildOnACache, AMissingMonthIsRefusedThenBuiltAsADraft) {
    TempDir root("app-epi-cache");
    ScopedEnv home("CORVANE_HOME", path_text(root.path() / "home"));
    ScopedEnv epi_home("CORVANE_EPI_HOME", path_text(root.path() / "epi"));
    EpiFoldersKept kept;
    const fs::path downloads = root.path() / "downloads";
    const auto r = corvane::testing::run_program(
        corvane::testing::program_path("corvane-sample"),
        corvane::testing::words("exports --out " + path_text(downloads) +
                                " --scope Dunor --from 202601 --to 202603 --no-gas --no-weekly --no-population "
                                "--no-manifest"));
    ASSERT_EQ(r.status, 0) << r.output;
    epi_config::redirect_parsed(root.path() / "epi" / "data" / "parsed");
    corvane::legacy::epi_report::ingest_epi::import_paths(
        {downloads / "LM_202601_Dunor.csv", downloads / "LM_202603_Dunor.csv"}, false);

    const a::Product& epi = a::product("epi");
    for (const char* lang : {"en", "fr"}) {
        try {
            epi.build({"Dunor", "2026Q1", lang, false, "docx", "cis"});
            ADD_FAILURE() << lang << ": no refusal";
        } catch (const periods::IncompletePeriod& e) {
            EXPECT_EQ(e.gaps(), (periods::Gaps{{"202602", {"not imported"}}})) << lang;
            EXPECT_EQ(std::string(e.what()), e.message(lang));
            EXPECT_NE(e.message(lang).find(std::string(lang) == "fr" ? "f\u00e9vrier 2026 : 1 district(s) manquant(s)"
                                                                      : "February 2026: 1 missing"),
                      std::string::npos)
                << e.message(lang);
        }
    }
    EXPECT_FALSE(fs::exists(root.path() / "home" / "reports" / "LM_EPI_Dunor_2026Q1_cis_en.md"));

    // As a draft: the document, then the deck.
    const a::BuildResult word = epi.build({"Dunor", "2026Q1", "en", true, "docx", "cis"});
    const fs::path reports = root.path() / "home" / "reports";
    EXPECT_EQ(word.markdown, reports / "LM_EPI_Dunor_2026Q1_cis_en.md");
    EXPECT_EQ(word.docx, reports / "LM_EPI_Dunor_2026Q1_cis_en.docx");
    ASSERT_TRUE(word.docx && fs::is_regular_file(*word.docx));
    EXPECT_FALSE(word.pptx);
    EXPECT_EQ(word.slides, 0);
    EXPECT_EQ(word.draft, true);
    EXPECT_TRUE(word.findings.has_value());
    ASSERT_TRUE(word.notes && !word.notes->empty());
    EXPECT_EQ(word.notes->front(), "Denominators: CIS population (DHIS2).");

    const a::BuildResult deck = epi.build({"Dunor", "2026Q1", "fr", true, "pptx", "microplan"});
    EXPECT_FALSE(deck.docx);
    ASSERT_TRUE(deck.pptx && fs::is_regular_file(*deck.pptx));
    EXPECT_EQ(*deck.pptx, reports / "LM_EPI_Dunor_2026Q1_microplan_fr.pptx");
    EXPECT_GT(deck.slides.value_or(0), 1);
    EXPECT_EQ(deck.draft, true);
    EXPECT_EQ(deck.notes, (std::vector<std::string>{"D\u00e9nominateurs : Microplan 2026."}));

    // A month the cache holds whole is no draft.
    const a::BuildResult january = epi.build({"Dunor", "202601", "en", false, "docx", std::nullopt});
    EXPECT_EQ(january.draft, false);
    EXPECT_EQ(january.docx, reports / "LM_EPI_Dunor_202601_microplan_en.docx");
}

// A district renamed in DHIS2: the EPI tree gives Dunor's UID a new name,
// the import files its rows under that name, and the window offers, checks
// and builds the district by it; a scope saved under the old name still
// reaches the same district, by its UID.
TEST(EpiBuildOnACache, ADistrictRenamedInTheTreeIsOfferedAndBuiltUnderItsNewName) {
    TempDir root("app-epi-renamed");
    ScopedEnv home("CORVANE_HOME", path_text(root.path() / "home"));
    ScopedEnv epi_home("CORVANE_EPI_HOME", path_text(root.path() / "epi"));
    EpiFoldersKept kept;
    const fs::path downloads = root.path() / "downloads";
    const auto r = corvane::testing::run_program(
        corvane::testing::program_path("corvane-sample"),
        corvane::testing::words("exports --out " + path_text(downloads) +
                                " --scope Dunor --from 202601 --to 202601 --no-gas --no-weekly --no-population "
                                "--no-manifest"));
    ASSERT_EQ(r.status, 0) << r.output;

    // The shipped district list and org-unit tree, Dunor's unit renamed in
    // both (the list, where it stands, is what the tree look-ups give).
    epi_config::Folders renamed = kept.saved();
    renamed.HERE = root.path() / "resources";
    renamed.METADATA = root.path() / "metadata";
    const std::string dunor = corvane::core::dhis2::reference::district_id("Dunor").value();
    fs::create_directories(renamed.HERE);
    fs::copy(kept.saved().HERE / "references", renamed.HERE / "references", fs::copy_options::recursive);
    if (fs::exists(kept.saved().HERE / "orgunits_2026.json")) {
        const auto shipped = corvane::base::read_json(kept.saved().HERE / "orgunits_2026.json");
        nlohmann::ordered_json list;
        for (const auto& [name, uid] : shipped.items()) list[uid == dunor ? std::string("Kelby Heath") : name] = uid;
        corvane::base::write_file_atomic(renamed.HERE / "orgunits_2026.json", list.dump());
    }
    fs::copy(kept.saved().METADATA, renamed.METADATA, fs::copy_options::recursive);
    const fs::path tree_file = renamed.METADATA / "orgunit_tree_LM.json";
    auto tree = corvane::base::read_json(tree_file);
    int renamed_units = 0;
    for (auto& unit : tree)
        if (unit.value("id", "") == dunor) {
            unit["name"] = "District Kelby Heath";
            ++renamed_units;
        }
    ASSERT_EQ(renamed_units, 1);
    corvane::base::write_file_replacing(tree_file, tree.dump());
    kept.use(renamed);
    epi_config::redirect_parsed(root.path() / "epi" / "data" / "parsed");
    corvane::legacy::epi_report::ingest_epi::import_paths({downloads / "LM_202601_Dunor.csv"}, false);

    const a::Product& epi = a::product("epi");
    const std::vector<std::string> scopes = epi.scopes();
    EXPECT_NE(std::find(scopes.begin(), scopes.end(), "Kelby Heath"), scopes.end());
    EXPECT_EQ(std::find(scopes.begin(), scopes.end(), "Dunor"), scopes.end());
    EXPECT_EQ(scopes.size(), corvane::core::dhis2::reference::DISTRICTS.size() + 1);
    EXPECT_EQ(a::check_scope(epi, " kelby heath ", "en"), "Kelby Heath");
    EXPECT_EQ(a::check_scope(epi, "dunor", "en"), "Dunor");

    const fs::path reports = root.path() / "home" / "reports";
    for (const char* scope : {"Kelby Heath", "Dunor"}) {
        a::BuildResult word;
        try {
            word = epi.build({scope, "202601", "en", false, "docx", std::nullopt});
        } catch (const corvane::base::ValueError& e) {
            ADD_FAILURE() << scope << ": " << e.what();
            continue;
        }
        ASSERT_TRUE(word.docx && fs::is_regular_file(*word.docx)) << scope;
        EXPECT_EQ(word.draft, false) << scope;
        EXPECT_EQ(word.markdown, reports / "LM_EPI_Kelby_Heath_202601_microplan_en.md") << scope;
    }
}

// A list of the cells that held no number that could not be read is said,
// with why, in the report's language.
TEST(EpiNotes, AListOfCellsOfNoNumberThatCouldNotBeRead) {
    epi_report::Generated result;
    result.source = "cis";
    result.unread_why = "epi_unread_values.json: not a list of the value cells that held no number";
    const auto en = builds::epi_notes(result, "en");
    ASSERT_EQ(en.size(), 2u);
    EXPECT_EQ(en[1], "The list of the value cells that held no number could not be read (" + result.unread_why +
                         "): the report leaves those cells out of its figures to validate. The next import sets the "
                         "list aside and makes it again.");
    const auto fr = builds::epi_notes(result, "fr");
    ASSERT_EQ(fr.size(), 2u);
    EXPECT_TRUE(fr[1].starts_with("La liste des cellules de valeur sans nombre n'a pas pu \u00eatre lue (")) << fr[1];
}
