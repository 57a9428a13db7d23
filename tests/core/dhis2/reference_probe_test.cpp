/*
 * Covers recognising a reference file by its marker, saving it under the home folder, and
 * answering queries from the held copy. save() parses and checks the text, writes it in a uniform
 * one-line form and returns counts of elements and units; load() and the two query functions then
 * use what is held. That copy also lives in memory, so a test that changes the stored file
 * directly must call forget() before the change is seen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "support/support.hpp"

using namespace corvane::core::dhis2::reference_probe;
namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

fs::path fixture(const std::string& name) { return fs::path(__FILE__).parent_path() / "fixtures" / name; }

// Gives each test an empty home folder. home_ must be declared before env_, because members are
// initialised in declaration order and env_ takes its path. Forgetting on both sides keeps one
// test's copy out of another.
class Probe : public ::testing::Test {
protected:
    TempDir home_{"corvane-probe"};
    ScopedEnv env_{"CORVANE_HOME", home_.path().string()};
    void SetUp() override { detail::forget(); }
    void TearDown() override { detail::forget(); }
};

std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

}  // namespace

TEST(ProbeFile, MarkerWithinTheFirst400Characters) {
    const std::string marker(MARKER);
    ASSERT_EQ(marker.size(), 17u);
    // The marker is 17 characters, so after 383 blanks it ends exactly at 400; one blank more
    // pushes its last character out. The text here is not valid JSON, so the check looks for the
    // marker without parsing.
    EXPECT_TRUE(is_reference_file(repeat(" ", 383) + marker + "\": 1}"));
    EXPECT_FALSE(is_reference_file(repeat(" ", 384) + marker));
    // Characters, not bytes.
    EXPECT_TRUE(is_reference_file(repeat("\u00e9", 383) + marker));
    // "é" takes two bytes in UTF-8, so 383 of them fill 766 bytes. A limit counted in bytes would
    // already have refused the accepted case above.
    EXPECT_FALSE(is_reference_file(repeat("\u00e9", 384) + marker));
    EXPECT_FALSE(is_reference_file("{\"dataValues\": []}"));
    EXPECT_FALSE(is_reference_file(""));
    EXPECT_TRUE(is_reference_file(corvane::base::read_file(fixture("CORVANE_reference.json"))));
    EXPECT_FALSE(is_reference_file(corvane::base::read_file(fixture("not_reference.json"))));
}

TEST_F(Probe, NothingHeldYet) {
    EXPECT_EQ(stored_path(), home_.path() / "reference" / "dhis2_reference.json");
    EXPECT_TRUE(load().empty());
    // No value means nothing is known about zeros, which differs from an empty set, where elements
    // are held and none is flagged.
    EXPECT_EQ(zero_not_significant(), std::nullopt);
    EXPECT_TRUE(facility_groups().empty());
    EXPECT_FALSE(fs::exists(stored_path()));
}

TEST_F(Probe, SaveKeepsTheFileAndAnswersQueries) {
    const Summary summary = save(corvane::base::read_file(fixture("CORVANE_reference.json")));
    EXPECT_EQ(summary, (Summary{3, 2}));
    const std::string held = corvane::base::read_file(stored_path());
    // 49 is the length of the expected prefix, which fixes the member order and the single blank
    // after colons and commas.
    EXPECT_EQ(held.substr(0, 49), "{\"corvane_reference\": \"rh\", \"generated\": \"2024-03");
    EXPECT_NE(held.find("\"name\": \"Accouchements assist\u00e9s\", \"zeroIsSignificant\": false}"),
              std::string::npos);  // accents as they are, one line
    EXPECT_EQ(held.find('\n'), std::string::npos);
    EXPECT_EQ(held.find("\\u"), std::string::npos);

    EXPECT_EQ(load().at("corvane_reference"), "rh");
    EXPECT_EQ(zero_not_significant(), (std::set<std::string>{"fbfJHSPpUQD"}));
    const auto groups = facility_groups();
    EXPECT_EQ(groups.at("FAC0000001a"), (std::vector<std::string>{"Bloc op\u00e9ratoire", ""}));
    // A unit without groups still has an entry with an empty list; at() would throw if it had been
    // left out.
    EXPECT_TRUE(groups.at("FAC0000002b").empty());

    // A second probe replaces the first; the next load reads it.
    EXPECT_EQ(save("{\"corvane_reference\": \"rh\", \"dataElements\": [{\"id\": \"x\", \"zeroIsSignificant\": true}],"
                   " \"orgUnits\": [{\"id\": \"F\", \"organisationUnitGroups\": []},"
                   " {\"id\": \"F\", \"organisationUnitGroups\": [{\"name\": \"G\"}]}]}"),
              (Summary{1, 2}));
    EXPECT_EQ(zero_not_significant(), std::set<std::string>{});  // elements held, none without zeros
    // F occurs twice in the input: the summary counts both, but the map has one entry, holding the
    // group from the second.
    EXPECT_EQ(facility_groups(), (std::map<std::string, std::vector<std::string>>{{"F", {"G"}}}));

    // Marker alone: accepted, nothing counted; empty element list: absent.
    EXPECT_EQ(save("{\"corvane_reference\": \"rh\", \"dataElements\": []}"), (Summary{0, 0}));
    EXPECT_EQ(zero_not_significant(), std::nullopt);
    EXPECT_EQ(corvane::base::read_file(stored_path()), "{\"corvane_reference\": \"rh\", \"dataElements\": []}");
}

TEST_F(Probe, RefusalsWriteNothing) {
    save("{\"corvane_reference\": \"rh\", \"orgUnits\": [{\"id\": \"A\"}]}");
    const std::string before = corvane::base::read_file(stored_path());
    // Having the marker text is not enough: the top level must be an object and the marker's value
    // must not be false, empty or zero. The array case contains the text and is still refused.
    for (const std::string& text : {std::string("{\"corvane_reference\": false}"),
                                   std::string("{\"corvane_reference\": \"\"}"),
                                   std::string("{\"corvane_reference\": 0}"),
                                   std::string("[\"corvane_reference\"]"),
                                   corvane::base::read_file(fixture("not_reference.json"))}) {
        try {
            save(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const corvane::base::ValueError& e) {
            EXPECT_STREQ(e.what(), "Not an CORVANE reference file.");
        }
    }
    EXPECT_THROW(save("{\"corvane_reference\": \"rh\","), corvane::base::ValueError);
    // The file and the answers must both still come from the earlier save, so a refusal has to
    // happen before anything is replaced.
    EXPECT_EQ(corvane::base::read_file(stored_path()), before);
    EXPECT_EQ(facility_groups().count("A"), 1u);
}

TEST_F(Probe, UnreadableHeldFilesReadAsNothing) {
    fs::create_directories(stored_path().parent_path());
    // The second text is valid JSON behind a UTF-8 byte order mark, and a held file starting that
    // way counts as unreadable. Neither case throws; the queries answer as if nothing were held.
    for (const std::string& bytes : {std::string("{not json"),
                                    std::string("\xEF\xBB\xBF{\"corvane_reference\": \"rh\", \"dataElements\": "
                                                "[{\"id\": \"x\", \"zeroIsSignificant\": false}]}")}) {
        corvane::base::write_file_atomic(stored_path(), bytes);
        detail::forget();
        EXPECT_TRUE(load().empty());
        EXPECT_EQ(zero_not_significant(), std::nullopt);
        EXPECT_TRUE(facility_groups().empty());
    }
}

TEST_F(Probe, FailedWriteKeepsTheHeldCopy) {
    save("{\"corvane_reference\": \"rh\", \"orgUnits\": [{\"id\": \"A\"}]}");
    EXPECT_EQ(facility_groups().count("A"), 1u);
    fs::remove(stored_path());
    // A folder with something in it cannot be replaced by a file, so the write fails whatever the
    // user's permissions.
    fs::create_directories(stored_path() / "blocked");  // a folder where the file goes
    EXPECT_THROW(save("{\"corvane_reference\": \"rh\"}"), std::system_error);
    // The stored file is gone, so this answer can come only from memory. save() may therefore swap
    // the held copy only once the write has succeeded.
    EXPECT_EQ(facility_groups().count("A"), 1u);
}
