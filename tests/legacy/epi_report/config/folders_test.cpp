// The EPI configuration's identifiers and folders: the load-time values,
// ensure_dirs and the two redirects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/error.hpp"
#include "base/files.hpp"
#include "legacy/epi_report/config/apppaths.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace config = corvane::legacy::epi_report::epi_config;
namespace apppaths = corvane::legacy::epi_report::apppaths;
using corvane::base::read_file;
using corvane::testing::TempDir;

namespace {

// Makes the parent chain first, because the tests name files under roots that do not exist yet. As
// a side effect, writing data()/data/parsed also brings the data root into being.
void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    corvane::base::write_file_atomic(file, bytes);
}

// A resource root and a data root of its own for each test, the folder
// values pointed into them, and the values in force restored afterwards.
class EpiConfigFolders : public ::testing::Test {
protected:
    // The values in force are saved before they are replaced. In the other order TearDown would
    // restore this test's scratch paths, and later tests in the same process would see them.
    void SetUp() override {
        saved_ = config::folders();
        config::set_folders(config::folders_for(res(), data()));
    }
    void TearDown() override { config::set_folders(saved_); }
    // res() and data() are only path names; nothing creates them here. Tests rely on that when
    // they check that a call has not made the data root.
    fs::path res() const { return tmp_.path() / "program"; }
    fs::path data() const { return tmp_.path() / "LM-EPI-Reports"; }
    // The shipped copy under the resource root. ensure_dirs copies it to list() when no file
    // stands there.
    fs::path seed() const { return res() / "metadata" / "non_vaccinating.json"; }
    fs::path list() const { return data() / "data" / "non_vaccinating.json"; }

    TempDir tmp_;
    config::Folders saved_;
};

}  // namespace

// Compares by position as well as by key, so reordering the table fails the test just as a changed
// uid does.
TEST(EpiConfig, DatasetsAndTheirGroupings) {
    // Fatal on a wrong count, because the loop below indexes entries 0 to 6.
    ASSERT_EQ(config::DATASETS.size(), 7u);
    const std::pair<const char*, const char*> expected[] = {
        {"rma_i", "uMHYwNtFfLy"},       {"rma_ii", "m6NgYco0pWd"},
        {"rma_iii", "kjcYuq9TbbQ"},     {"gas_pev", "ID0UyBC3Cs9"},
        {"mape_weekly", "CU76ZDS1fYv"}, {"mape_confirmation", "RWPCsYjjfkV"},
        {"population", "SJQJQSkVjNl"},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(config::DATASETS[i].key, expected[i].first);
        EXPECT_EQ(config::DATASETS[i].uid, expected[i].second);
        EXPECT_EQ(config::dataset_uid(expected[i].first), expected[i].second);
    }
    // An unknown key gives an empty string and does not throw.
    EXPECT_EQ(config::dataset_uid("mape_monthly"), "");

    // The rate datasets are the first four entries of the table above, in the same order: rma_i,
    // rma_ii, rma_iii and gas_pev.
    ASSERT_EQ(config::RATE_DATASETS.size(), 4u);
    EXPECT_EQ(config::RATE_DATASETS[0], "uMHYwNtFfLy");
    EXPECT_EQ(config::RATE_DATASETS[1], "m6NgYco0pWd");
    EXPECT_EQ(config::RATE_DATASETS[2], "kjcYuq9TbbQ");
    EXPECT_EQ(config::RATE_DATASETS[3], "ID0UyBC3Cs9");
    // No dataset may be both weekly and a rate dataset.
    for (auto weekly : config::WEEKLY_DATASETS)
        for (auto rate : config::RATE_DATASETS) EXPECT_NE(weekly, rate);
    ASSERT_EQ(config::GAS_DATASETS.size(), 1u);
    ASSERT_EQ(config::RATE_METRICS.size(), 5u);
    EXPECT_EQ(config::RATE_METRICS[0], "REPORTING_RATE");
    EXPECT_EQ(config::RATE_METRICS[4], "EXPECTED_REPORTS");

    EXPECT_EQ(config::REGION_ID, "BxcwVS7acCS");
    EXPECT_EQ(config::REGION_NAME, "Lowmarch");
    EXPECT_FALSE(config::DHIS_HOST.empty());
    EXPECT_NE(config::DHIS_HOST.back(), '/');
}

// Uses no fixture, so it sees the folder values as loaded. That holds only because the fixture's
// TearDown puts them back after each test that replaced them.
TEST(EpiConfig, LoadTimeFoldersHangFromTheTwoRoots) {
    const config::Folders f = config::folders();
    // Comparing with folders_for alone would miss a mistake that both sides share, so the fields
    // are also checked one by one against apppaths.
    EXPECT_EQ(f, config::folders_for(apppaths::RES(), apppaths::DATA()));
    EXPECT_EQ(f.HERE, apppaths::RES());
    EXPECT_EQ(f.METADATA, apppaths::res("metadata"));
    EXPECT_EQ(f.ASSETS, apppaths::res("assets"));
    EXPECT_EQ(f.DATA_HOME, apppaths::data("data"));
    EXPECT_EQ(f.RAW, apppaths::data("data", "raw"));
    EXPECT_EQ(f.PARSED, apppaths::data("data", "parsed"));
    EXPECT_EQ(f.FETCH_SCRIPTS, apppaths::data("data", "fetch_scripts"));
    EXPECT_EQ(f.REPORTS, apppaths::data("reports"));
    EXPECT_EQ(f.FIGURES, apppaths::data("reports", "figures"));
    EXPECT_EQ(f.NON_VACCINATING_FILE, apppaths::data("data", "non_vaccinating.json"));
    EXPECT_EQ(f.NON_VACCINATING_SEED, apppaths::res("metadata", "non_vaccinating.json"));
}

TEST_F(EpiConfigFolders, EnsureDirsFillsAFreshDataRootAndCopiesTheSeed) {
    // The accented name and the closing newline show that the copy keeps the bytes of the seed.
    write(seed(), "[\"Clinique Été\"]\n");
    config::ensure_dirs();
    for (const char* dir : {"data", "data/raw", "data/parsed", "data/fetch_scripts", "reports", "reports/figures"})
        EXPECT_TRUE(fs::is_directory(data() / dir)) << dir;
    EXPECT_EQ(read_file(list()), "[\"Clinique Été\"]\n");
    // The read-only folders are never made.
    EXPECT_FALSE(fs::exists(res() / "assets"));
}

TEST_F(EpiConfigFolders, AnExistingListIsNeverOverwrittenAndARemovedOneIsSeededAgain) {
    write(seed(), "[\"A\"]");
    // Existence alone decides. An empty file, one that is not JSON and an edited list are each
    // left as they are.
    for (const std::string held : {"", "not json", "[\"edited\"]"}) {
        write(list(), held);
        config::ensure_dirs();
        // The second call finds the folders and the list in place and must change nothing.
        config::ensure_dirs();
        EXPECT_EQ(read_file(list()), held);
    }
    // Deleting the list is how it returns to the seed: the next call finds no file and copies
    // again.
    fs::remove(list());
    config::ensure_dirs();
    EXPECT_EQ(read_file(list()), "[\"A\"]");
}

// A missing seed is no error. The folders are made and the copy is skipped silently.
TEST_F(EpiConfigFolders, WithoutASeedTheFoldersComeAndNoList) {
    EXPECT_NO_THROW(config::ensure_dirs());
    EXPECT_TRUE(fs::is_directory(data() / "reports" / "figures"));
    EXPECT_FALSE(fs::exists(list()));
}

TEST_F(EpiConfigFolders, AListInAMissingFolderGetsNoCopy) {
    write(seed(), "[]");
    // This setter only stores the path. "elsewhere" is not among the folders ensure_dirs makes, so
    // the copy has no folder to land in and is skipped without an error.
    config::set_non_vaccinating_file(tmp_.path() / "elsewhere" / "non_vaccinating.json");
    EXPECT_NO_THROW(config::ensure_dirs());
    EXPECT_TRUE(fs::is_directory(data() / "data" / "parsed"));
    EXPECT_FALSE(fs::exists(tmp_.path() / "elsewhere"));
}

TEST_F(EpiConfigFolders, ASeedThatIsNotUtf8FailsTheCall) {
    // The byte 0xFF cannot occur in UTF-8. The seed is therefore checked as text before anything
    // appears at the list's path, and a failed call leaves no partial list.
    write(seed(), std::string("[\"\xff\"]"));
    EXPECT_THROW(config::ensure_dirs(), corvane::base::ValueError);
    EXPECT_FALSE(fs::exists(list()));
}

TEST_F(EpiConfigFolders, AFolderThatCannotBeMadeFailsAndStopsTheOrder) {
    // Puts a plain file where the parsed folder belongs, which also creates data()/data around it.
    write(data() / "data" / "parsed", "a file where a folder belongs");
    EXPECT_THROW(config::ensure_dirs(), fs::filesystem_error);
    // What exists after the failure shows the order: raw is made before parsed, while
    // fetch_scripts and reports come after it and are never reached. Folders made before the
    // failure are not rolled back.
    EXPECT_TRUE(fs::is_directory(data() / "data" / "raw"));
    EXPECT_FALSE(fs::exists(data() / "data" / "fetch_scripts"));
    EXPECT_FALSE(fs::exists(data() / "reports"));
}

TEST_F(EpiConfigFolders, RedirectParsedMakesOnlyThatFolder) {
    const config::Folders before = config::folders();
    const fs::path moved = tmp_.path() / "epi-home" / "data" / "parsed";
    config::redirect_parsed(moved);
    EXPECT_TRUE(fs::is_directory(moved));
    // redirect_parsed does not run ensure_dirs, so the data root is still absent.
    EXPECT_FALSE(fs::exists(data()));
    config::Folders after = config::folders();
    EXPECT_EQ(after.PARSED, moved);
    // With PARSED set back to its old value, one comparison of the whole struct shows that no
    // other field moved.
    after.PARSED = before.PARSED;
    EXPECT_EQ(after, before);  // RAW and the rest stay where they were

    // ensure_dirs works from the values in force. It makes the redirected folder again and leaves
    // the default parsed folder unmade.
    fs::remove_all(moved);
    config::ensure_dirs();
    EXPECT_TRUE(fs::is_directory(moved));
    EXPECT_FALSE(fs::exists(data() / "data" / "parsed"));
}

TEST_F(EpiConfigFolders, ARedirectSetsItsValueBeforeTheCreationFails) {
    // A plain file named "blocked" makes it impossible to create a folder beneath it.
    write(tmp_.path() / "blocked", "file");
    EXPECT_THROW(config::redirect_parsed(tmp_.path() / "blocked" / "parsed"), fs::filesystem_error);
    // The new value stays in force although the call threw. A caller that catches the error must
    // set the folder again if it wants the old one.
    EXPECT_EQ(config::folders().PARSED, tmp_.path() / "blocked" / "parsed");
    EXPECT_THROW(config::redirect_reports(tmp_.path() / "blocked" / "reports"), fs::filesystem_error);
    EXPECT_EQ(config::folders().REPORTS, tmp_.path() / "blocked" / "reports");
    EXPECT_EQ(config::folders().FIGURES, tmp_.path() / "blocked" / "reports" / "figures");
}

TEST_F(EpiConfigFolders, RedirectReportsMakesItsFoldersAndTheOtherFour) {
    write(seed(), "[]");
    const fs::path reports = tmp_.path() / "CORVANE" / "reports";
    // Unlike redirect_parsed, this call also makes the data folders and copies the seed. FIGURES
    // is derived from the new reports folder, and the default reports folder is not made.
    config::redirect_reports(reports);
    EXPECT_EQ(config::folders().REPORTS, reports);
    EXPECT_EQ(config::folders().FIGURES, reports / "figures");
    EXPECT_TRUE(fs::is_directory(reports / "figures"));
    for (const char* dir : {"data", "data/raw", "data/parsed", "data/fetch_scripts"})
        EXPECT_TRUE(fs::is_directory(data() / dir)) << dir;
    EXPECT_FALSE(fs::exists(data() / "reports"));
    EXPECT_TRUE(fs::exists(list()));
}

TEST_F(EpiConfigFolders, TheDesktopBuildsMovesLeaveTheDerivedValuesAlone) {
    // As before an EPI build: the parsed cache and the list into the EPI
    // tool home, the reports into the application home.
    const fs::path home = tmp_.path() / "epi-home";
    write(seed(), "[\"Seeded\"]");
    // The order matters. This call creates home/data, which the moved list needs as its folder,
    // and both moves come before redirect_reports because that call copies the seed. If the list
    // moved later, the copy would land at the default path.
    config::redirect_parsed(home / "data" / "parsed");
    config::set_non_vaccinating_file(home / "data" / "non_vaccinating.json");
    config::redirect_reports(tmp_.path() / "CORVANE" / "reports");
    EXPECT_EQ(read_file(home / "data" / "non_vaccinating.json"), "[\"Seeded\"]");
    EXPECT_FALSE(fs::exists(list()));
    // DATA_HOME and FETCH_SCRIPTS never move; RAW stays until assigned.
    EXPECT_TRUE(fs::is_directory(data() / "data" / "fetch_scripts"));
    EXPECT_TRUE(fs::is_directory(data() / "data" / "raw"));
    // Assigning RAW moves that one value; DATA_HOME still points at the data root's folder.
    config::set_raw(home / "data" / "raw");
    EXPECT_EQ(config::folders().RAW, home / "data" / "raw");
    EXPECT_EQ(config::folders().DATA_HOME, data() / "data");
}

TEST_F(EpiConfigFolders, ARelativeRedirectIsTakenFromTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is put back before the checks and
    // later tests do not run from the scratch folder.
    const fs::path cwd = fs::current_path();
    fs::create_directories(tmp_.path() / "work");
    fs::current_path(tmp_.path() / "work");
    config::redirect_parsed("rel/parsed");
    fs::current_path(cwd);
    // The path is stored as given and not made absolute. The folder was made under the working
    // folder of that moment, and the same value read from another working folder names another
    // place.
    EXPECT_EQ(config::folders().PARSED, fs::path("rel/parsed"));
    EXPECT_TRUE(fs::is_directory(tmp_.path() / "work" / "rel" / "parsed"));
}
