// Review variables and settings: the review block of a definition file, the
// settings file and their look-ups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/regex.hpp"
#include "core/indicators/registry.hpp"
#include "rh_fixture.hpp"
#include "support/definitions.hpp"
#include "support/support.hpp"

using namespace rh_test;
namespace fs = std::filesystem;
namespace registry = corvane::core::indicators::registry;
using corvane::base::ValueError;
using corvane::testing::Definitions;
using corvane::testing::TempDir;

namespace {


// Each entry covers one loading rule: a number for a flag, an MPDSR variable with and without its
// confirmation, one with no source line, one with a fallback, and a method list with an unknown
// name and a repeat.
const char* RH = R"({"name": "rh", "indicators": {
    "anc1": {"match": "CPN1"}, "anc4": {"match": "CPN4"}, "md": {"match": "deces maternels"},
    "sb": {"match": "mort-nes"}, "old": {"match": "ancien"}, "pill": {"match": "pilule"}, "iud": {"match": "DIU"}},
  "review": {
    "variables": {
      "ANC1": {"from": ["anc1"], "required": true},
      "ANC4": {"from": ["anc4"], "required": 1},
      "MAT_DEATHS_HF": {"from": ["md"], "mpdsr": true, "notes": "RMA line 5.8"},
      "MAT_DEATHS_REVIEWED": {"from": ["md"], "mpdsr": true, "confirmed": true},
      "MAT_DEATHS_NOTIFIED": {"mpdsr": true, "required": true},
      "STILLBIRTHS_ALL": {"from": ["sb"], "fallback": ["old"], "mpdsr": true},
      "FP_PILL": {"from": ["pill"]},
      "FP_IUD": {"from": ["iud"], "confirmed": false}
    },
    "fp_methods": ["FP_PILL", "FP_IUD", "FP_NONE", "FP_PILL"],
    "larc": ["FP_IUD"]
  }})";

// Returns the text of a LookupError as it is, and marks any other exception with a prefix, so an
// error of the wrong type cannot pass for the expected message. A call that throws nothing gives a
// fixed text that fails the comparison too.
std::string lookup_message(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const variables::LookupError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other error: ") + e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(RhVariables, LoadReadsTheReviewBlockInOrder) {
    Definitions defs;
    defs.write("rh.json", RH);
    Rules rules = variables::load("rh", Json::object());
    std::vector<std::pair<std::string, std::string_view>> statuses;
    // Collected into a list, not a map, so that the comparison also checks that the variables keep
    // the order of the file.
    for (const auto& [name, v] : rules.variables()) statuses.emplace_back(name, v.status());
    // An MPDSR variable stays not_confirmed until the file says confirmed. Without a source line
    // the status is no_rma_line, whatever the other flags. FP_IUD is mapped in spite of
    // "confirmed": false, because it is not an MPDSR variable.
    EXPECT_EQ(statuses, (std::vector<std::pair<std::string, std::string_view>>{
                            {"ANC1", "mapped"}, {"ANC4", "mapped"}, {"MAT_DEATHS_HF", "not_confirmed"},
                            {"MAT_DEATHS_REVIEWED", "mapped"}, {"MAT_DEATHS_NOTIFIED", "no_rma_line"},
                            {"STILLBIRTHS_ALL", "not_confirmed"}, {"FP_PILL", "mapped"}, {"FP_IUD", "mapped"}}));
    const auto& hf = rules.variables().at("MAT_DEATHS_HF");
    EXPECT_EQ(hf.notes, "RMA line 5.8");
    EXPECT_TRUE(hf.mpdsr);
    EXPECT_FALSE(hf.confirmed);
    EXPECT_EQ(rules.variables().at("STILLBIRTHS_ALL").fallback, std::vector<std::string>{"old"});
    // MAT_DEATHS_NOTIFIED is marked required but has no source line, so it is left out; otherwise
    // no facility could ever be complete.
    EXPECT_EQ(rules.required(), (std::vector<std::string>{"ANC1", "ANC4"}));
    // FP_NONE goes because no variable has that name, while the repeated FP_PILL is kept as
    // written.
    EXPECT_EQ(rules.methods(), (std::vector<std::string>{"FP_PILL", "FP_IUD", "FP_PILL"}));
    EXPECT_EQ(rules.larc_methods(), std::vector<std::string>{"FP_IUD"});
    EXPECT_TRUE(rules.absent_from_form().empty());
    EXPECT_TRUE(rules.unused().empty());
    EXPECT_EQ(rules.config(), Json::object());

    // absent_from_form shows at once in required.
    rules.set_absent_from_form({"ANC4"});
    EXPECT_EQ(rules.required(), std::vector<std::string>{"ANC1"});

    // Built directly: confirmed, not MPDSR, not required.
    Variable direct{"X", {"anc1"}};
    EXPECT_TRUE(direct.confirmed);
    EXPECT_FALSE(direct.mpdsr);
    EXPECT_FALSE(direct.required);
    EXPECT_EQ(direct.status(), variables::MAPPED);
    // A fallback alone does not make a variable mapped; it needs a main source.
    EXPECT_EQ(Variable({"MD", {}, {"old"}}).status(), variables::NO_RMA_LINE);
}

TEST(RhVariables, WithConfirmedCopies) {
    Definitions defs;
    defs.write("rh.json", RH);
    Rules rules = variables::load("rh", Json{{"mpdsr", {{"min_denominator", 500}}}});
    // Without an argument every variable is confirmed, but confirming cannot supply a missing
    // source, so MAT_DEATHS_NOTIFIED keeps its status. The rules it was called on do not change.
    Rules all = rules.with_confirmed();
    EXPECT_EQ(all.variables().at("MAT_DEATHS_HF").status(), variables::MAPPED);
    EXPECT_EQ(all.variables().at("STILLBIRTHS_ALL").status(), variables::MAPPED);
    EXPECT_EQ(all.variables().at("MAT_DEATHS_NOTIFIED").status(), variables::NO_RMA_LINE);
    EXPECT_EQ(rules.variables().at("MAT_DEATHS_HF").status(), variables::NOT_CONFIRMED);

    // Only the listed names are confirmed. ANC1, already mapped, and NOPE, which does not exist,
    // do no harm and raise no error.
    Rules some = rules.with_confirmed(variables::NameSet{"STILLBIRTHS_ALL", "ANC1", "NOPE"});
    EXPECT_EQ(some.variables().at("STILLBIRTHS_ALL").status(), variables::MAPPED);
    EXPECT_EQ(some.variables().at("MAT_DEATHS_HF").status(), variables::NOT_CONFIRMED);

    // An empty set confirms nothing, unlike a call without an argument, which confirms everything.
    Rules copy = rules.with_confirmed(variables::NameSet{});
    EXPECT_TRUE(copy.variables() == rules.variables());
    // The copy has its own list of unused names, so adding to it must not show in the source. The
    // settings are one shared object, which is why the next check compares pointers: a change made
    // through one would reach both.
    copy.add_unused("ANC1");
    EXPECT_TRUE(rules.unused().empty());
    EXPECT_EQ(copy.shared_config().get(), rules.shared_config().get());
    EXPECT_EQ(copy.mpdsr("min_denominator", 1000), 500);
}

TEST(RhVariables, RefusalsAndTheirMessages) {
    Definitions defs;
    defs.write("epi.json", R"({"name": "epi", "indicators": {"p": {"match": "x"}}})");
    // ANC4 names two undefined indicators, one as source and one as fallback; the message expected
    // below reports the source.
    defs.write("rh.json", R"({"name": "rh", "indicators": {"anc1": {"match": "CPN1"}},
        "review": {"variables": {"ANC1": {"from": ["anc1"]}, "ANC4": {"from": ["anc4"], "fallback": ["anc5"]}}}})");
    defs.write("malaria.json", R"({"name": "malaria", "indicators": {}, "review": {"variables": {}}})");
    EXPECT_EQ(lookup_message([] { variables::load("rh", Json::object()); }),
              "Review variable ANC4 reads 'anc4', which the 'rh' definition file does not define.");
    EXPECT_EQ(lookup_message([] { variables::load("epi", Json::object()); }),
              "The 'epi' definition file has no review block.");
    // A review block with no variables in it is refused with the same words as a missing block.
    EXPECT_EQ(lookup_message([] { variables::load("malaria", Json::object()); }),
              "The 'malaria' definition file has no review block.");
    // The loaded names are listed alphabetically, although rh.json was written before
    // malaria.json.
    EXPECT_EQ(lookup_message([] { variables::load("dqr", Json::object()); }),
              "No indicator definitions named 'dqr'. Loaded: epi, malaria, rh.");

    // The definition block is checked before the settings file is read: a
    // missing settings file is not what the user hears about first.
    EXPECT_EQ(lookup_message([] { variables::load("rh", std::nullopt); }),
              "Review variable ANC4 reads 'anc4', which the 'rh' definition file does not define.");

    // Entries of the wrong shape.
    defs.write("rh.json", R"({"name": "rh", "indicators": {"a": {"match": "x"}},
        "review": {"variables": {"A": ["a"]}}})");
    // Drops the definitions read by the earlier loads, so that the next load sees the rewritten
    // file.
    registry::reset();
    EXPECT_THROW(variables::load("rh", Json::object()), ValueError);
    // A plain string is not accepted as a list of one source. Both wrong shapes raise ValueError,
    // not the LookupError used for unknown names.
    defs.write("rh.json", R"({"name": "rh", "indicators": {"a": {"match": "x"}},
        "review": {"variables": {"A": {"from": "a"}}}})");
    registry::reset();
    EXPECT_THROW(variables::load("rh", Json::object()), ValueError);
}

TEST(RhVariables, SettingsFileAndMissingFile) {
    Definitions defs;
    defs.write("rh.json", RH);
    TempDir dir;
    // The two failures have different types: a file that cannot be opened is a system_error, while
    // one that opens but holds broken JSON is a ValueError.
    EXPECT_THROW(variables::load_config(dir.path() / "none.json"), std::system_error);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before
    // load_config reads it.
    std::ofstream(dir.path() / "bad.json") << "{\"thresholds\": ";
    EXPECT_THROW(variables::load_config(dir.path() / "bad.json"), ValueError);
    std::ofstream(dir.path() / "ok.json") << R"({"larc_target": 40, "thresholds": {"outlier": {"z": 4}}})";
    auto config = variables::load_config(dir.path() / "ok.json");
    Rules rules = variables::load("rh", config);
    EXPECT_EQ(rules.larc_target(), 40.0);
    EXPECT_EQ(rules.number(variables::Setting::OUTLIER_Z), 4.0);
}

TEST(RhVariables, ThresholdAndMpdsrLookups) {
    struct Case {
        const char* config;
        Json expected;
    };
    // A missing key, or a plain number where an object is needed, falls back to the caller's
    // default. A key that is present with null is returned as null, so callers cannot count on
    // getting a number.
    for (const auto& c : std::vector<Case>{{"{}", 80},
                                           {R"({"thresholds": {"band": 90}})", 80},
                                           {R"({"thresholds": {"band": {}}})", 80},
                                           {R"({"thresholds": {"band": {"green_from": 90}}})", 90},
                                           {R"({"thresholds": {"band": {"green_from": null}}})", nullptr}}) {
        Rules r = make_rules({.config = Json::parse(c.config)});
        EXPECT_EQ(r.threshold({"band", "green_from"}, 80), c.expected) << c.config;
    }
    // An empty path asks for the whole thresholds block, which is an empty object when the
    // settings have none.
    EXPECT_EQ(make_rules().threshold({}), Json::object());
    Rules whole = make_rules({.config = Json::parse(R"({"thresholds": {"band": {"red_below": 40}}})")});
    EXPECT_EQ(whole.threshold({}), Json::parse(R"({"band": {"red_below": 40}})"));
    EXPECT_EQ(whole.threshold({"band"}), Json::parse(R"({"red_below": 40})"));
    // Each number falls back on its own: setting red_below to 40 leaves green_from at its default
    // of 80.
    EXPECT_EQ(whole.number(variables::Setting::BAND_RED_BELOW), 40.0);
    EXPECT_EQ(whole.number(variables::Setting::BAND_GREEN_FROM), 80.0);

    // A missing block and an empty block both give the caller's default.
    for (const char* config : {"{}", R"({"mpdsr": {}})"}) {
        EXPECT_EQ(make_rules({.config = Json::parse(config)}).mpdsr("min_denominator", 1000), 1000) << config;
    }
    Rules five = make_rules({.config = Json::parse(R"({"mpdsr": {"min_denominator": 500, "x": null}})")});
    EXPECT_EQ(five.mpdsr("min_denominator", 1000), 500);
    EXPECT_EQ(five.mpdsr("x", 3), nullptr);
    // A null block is not a missing one: it is refused with ValueError, where a threshold group of
    // the wrong type quietly gives the default.
    Rules broken = make_rules({.config = Json::parse(R"({"mpdsr": null})")});
    EXPECT_THROW(broken.mpdsr("min_denominator", 1000), ValueError);
    EXPECT_THROW(broken.number(variables::Setting::SILENT_MONTHS), ValueError);
    // Settings that are not an object at the top level are refused by both look-ups, even when a
    // default exists.
    Rules not_object = make_rules({.config = Json::array()});
    EXPECT_THROW(not_object.threshold({"band"}), ValueError);
    EXPECT_THROW(not_object.number(variables::Setting::OUTLIER_Z), ValueError);

    // Every numeric setting has its key path and default.
    std::vector<std::pair<std::string, double>> table;
    // Walks the enum by number, with COUNT_ as the end mark, so it has to stay the last
    // enumerator. A new setting is then covered without touching the loop.
    for (int s = 0; s < static_cast<int>(variables::Setting::COUNT_); ++s) {
        auto setting = static_cast<variables::Setting>(s);
        table.emplace_back(variables::setting_path(setting), variables::setting_default(setting));
    }
    // The first and last rows pin the ends of the table, so a setting added at either end needs a
    // change here.
    EXPECT_EQ(table.front(), std::make_pair(std::string("thresholds.band.green_from"), 80.0));
    EXPECT_EQ(table.back(), std::make_pair(std::string("mpdsr.min_denominator"), 1000.0));
}

TEST(RhVariables, ShippedSettingsHoldEveryKeyAtItsDefault) {
    const fs::path config_path = variables::CONFIG();
    // Stops the test at once, since all that follows reads this file.
    ASSERT_TRUE(fs::exists(config_path)) << config_path;
    EXPECT_TRUE(config_path.is_absolute());
    Json config = variables::load_config();
    Rules rules = make_rules({.config = config});
    for (int s = 0; s < static_cast<int>(variables::Setting::COUNT_); ++s) {
        auto setting = static_cast<variables::Setting>(s);
        // Present in the file (not merely defaulted), and at the default.
        auto path = variables::setting_path(setting);
        Json node = config;
        std::string part;
        std::stringstream keys(path);
        // Follows the dotted path one key at a time: thresholds.band.green_from takes three steps,
        // each needing an object that holds the next key.
        while (std::getline(keys, part, '.')) {
            ASSERT_TRUE(node.is_object() && node.contains(part)) << path;
            node = node[part];
        }
        // number would give the default for a missing key as well, so this check means something
        // only after the walk above. Changing a default in the code or in the file alone fails
        // here.
        EXPECT_EQ(rules.number(setting), variables::setting_default(setting)) << path;
    }
    EXPECT_EQ(rules.larc_target(), 100.0);
    EXPECT_FALSE(rules.hard_flag_caps_class());
    // Only the presence of these keys is checked, not their values; name_regex is tried out
    // further down.
    for (auto key : {"exclude", "include", "category_regex", "surgical_categories", "group_regex", "name_regex"}) {
        EXPECT_TRUE(config["surgery"].contains(key)) << key;
    }
    // The get call also requires a string here, so a null or a number fails the test as surely as
    // empty text.
    EXPECT_FALSE(config["report"]["prepared_by_en"].get<std::string>().empty());
    EXPECT_FALSE(config["report"]["prepared_by_fr"].get<std::string>().empty());

    corvane::base::Regex theatre(config["surgery"]["name_regex"].get<std::string>());
    // The pattern must find its word anywhere in the name, in English or French, written out or as
    // the short forms CMA and HD.
    for (auto name : {"Dunor District Hospital", "CMA Kelby", "Sample District Hospital", "Sample CMA North",
                      "Hôpital de district de Dunor", "HD Dunor"}) {
        EXPECT_TRUE(theatre.contains(name)) << name;
    }
    // Hdale and Cmarsh begin with the letters of HD and CMA, so a pattern without word limits that
    // ignores case would wrongly match them. The other names are health centres and clinics, which
    // must not match either.
    for (auto name : {"Kelby Integrated Health Centre", "Kelby Health Centre", "Catholic Health Centre Kelby",
                      "Polyclinic Kelby", "Clinique Kelby", "IHC Alpha", "Good Care Centre Hdale",
                      "Cmarsh Health Centre"}) {
        EXPECT_FALSE(theatre.contains(name)) << name;
    }
}
