// The programme registry: definition files, element classification, the
// import filter and the definitions fingerprint.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "base/error.hpp"
#include "core/indicators/registry.hpp"
#include "support/definitions.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace registry = corvane::core::indicators::registry;
using corvane::base::ValueError;
using corvane::testing::Definitions;
using corvane::testing::TempDir;

namespace {

// Keeps the order in which the map iterates, so comparing the result with a vector checks the
// order of the keys as well as which ones are there.
template <class Map>
std::vector<std::string> keys(const Map& map) {
    std::vector<std::string> out;
    for (const auto& entry : map) out.push_back(entry.first);
    return out;
}

// The indicator "t" of a file that declares `field` as the JSON text
// `declared` (null: no such key) after the fields `beside`; nullopt when the
// load is refused, its message in `refusal`.
std::optional<registry::Indicator> declared(const std::string& field, const char* declared, std::string& refusal,
                                            const std::string& beside = "") {
    // Lives for this call alone, so each case in the tables below loads from definitions of its
    // own and leaves no file behind for the next case to read.
    Definitions defs;
    // The comma comes first because "match" is always written before it. With `field` period_value
    // and `declared` "max" the file reads {"indicators": {"t": {"match": "x", "period_value":
    // "max"}}}. Text passed in `beside` has to bring its own leading comma in the same way.
    const std::string text = declared ? ", \"" + field + "\": " + declared : "";
    defs.write("epi.json", R"({"indicators": {"t": {"match": "x")" + beside + text + "}}}");
    try {
        // Loading inside the try keeps the refusal apart from the lookup after it. An exception
        // that is no ValueError is not caught and fails the calling test instead of passing for a
        // refusal.
        registry::load_all();
    } catch (const ValueError& e) {
        refusal = e.what();
        return std::nullopt;
    }
    // The pointer can be dereferenced because the file written above always declares "t". The
    // optional holds a copy, so the caller's record does not depend on `defs`, which ends with
    // this function.
    return *registry::programme("epi").get("t");
}

// Turns the error into text, so that one EXPECT_EQ checks both that a LookupError was thrown and
// what it says. When nothing is thrown the result is "(no error)", which then shows up in the
// failed comparison. Other exception types pass through.
std::string lookup_message(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const registry::LookupError& e) {
        return e.what();
    }
    return "(no error)";
}

// Shared by several tests. The fingerprint literal 309f650bf870b2fd, expected in two of them,
// belongs to this programme name, indicator key and "match" text; editing one of the three means
// changing both expectations. Labels and the denominator can change without touching it.
const char* EPI = R"({
  "name": "epi", "label_en": "Immunisation", "label_fr": "Vaccination",
  "indicators": {
    "penta1": {"label_en": "Penta 1", "label_fr": "Penta 1", "match": "Penta ?1|DTC.?HepB.?Hib ?1",
               "denominator": "surviving_infants"}
  }
})";

}  // namespace

TEST(Registry, FileDefaultsLabelsAndFields) {
    Definitions defs;
    // No "name" here, so the programme takes the name of the file, epi, and its labels fall back
    // to that name. The three indicators declare more and more fields, which shows the fallbacks
    // one at a time.
    defs.write("epi.json", R"({"indicators": {
        "a": {"match": "x"},
        "b": {"match": "y", "label_en": "Bee"},
        "c": {"match": "z", "label_en": "Cee", "label_fr": "Cé", "unit": "percent", "notes": "n",
              "denominator": "births", "same_line": ["RMA2026", "RMA2024"]}
    }})");
    defs.write("rh.json", R"({"label_en": "Reproductive health"})");
    const auto& epi = registry::programme("epi");
    EXPECT_EQ(epi.name, "epi");
    EXPECT_EQ(epi.label_en, "epi");
    EXPECT_EQ(epi.label_fr, "epi");
    EXPECT_TRUE(epi.rules.is_array() && epi.rules.empty());
    EXPECT_TRUE(epi.review.is_object() && epi.review.empty());
    const auto& rh = registry::programme("rh");
    // The French label falls back to the English one before the programme name: "rh" declares just
    // label_en, and both languages show it.
    EXPECT_EQ(rh.label_fr, "Reproductive health");
    EXPECT_TRUE(rh.indicators.empty());

    ASSERT_EQ(keys(epi.indicators), (std::vector<std::string>{"a", "b", "c"}));
    const auto* a = epi.get("a");
    EXPECT_EQ(a->label_en, "a");
    EXPECT_EQ(a->label_fr, "a");
    EXPECT_EQ(a->unit, "count");
    EXPECT_EQ(a->notes, "");
    EXPECT_FALSE(a->denominator);
    EXPECT_EQ(a->programme, "epi");
    EXPECT_TRUE(a->same_line.empty());
    // Same order of fallback for an indicator: the French label becomes "Bee", the declared
    // English label, and not the key "b".
    EXPECT_EQ(epi.get("b")->label_fr, "Bee");
    const auto* c = epi.get("c");
    // "fr_FR" and "french" select the French label while "FR" gets the English one, so the
    // language test is case-sensitive.
    EXPECT_EQ(c->label("fr_FR"), "Cé");
    EXPECT_EQ(c->label("french"), "Cé");
    EXPECT_EQ(c->label("FR"), "Cee");
    EXPECT_EQ(c->label("en"), "Cee");
    EXPECT_EQ(c->unit, "percent");
    EXPECT_EQ(c->denominator, "births");
    // Asserted because the next line indexes the second element. The file lists RMA2026 before
    // RMA2024, so finding RMA2024 at index 1 also shows that the declared order is kept and not
    // sorted.
    ASSERT_EQ(c->same_line.size(), 2u);
    EXPECT_EQ(c->same_line[1]->pattern(), "RMA2024");
    EXPECT_EQ(epi.get("nope"), nullptr);
}

TEST(Registry, PeriodValueIsDeclaredAndCheckedWhenRead) {
    // Missing: a sum, as a count of events is; the four words as declared.
    using PV = registry::PeriodValue;
    struct Case {
        const char* declared;        // the JSON text of "period_value"; null: no such key
        std::optional<PV> read;      // nullopt: the load is refused
    };
    const Case cases[] = {
        {nullptr, PV::sum},
        {R"("sum")", PV::sum},
        {R"("max")", PV::max},
        {R"("min")", PV::min},
        {R"("last")", PV::last},
        // Anything else is refused rather than read as a sum: a typo must
        // not add temperatures over the months.
        {R"("average")", std::nullopt},
        {R"("Max")", std::nullopt},
        {R"("")", std::nullopt},
        {"null", std::nullopt},
        {"3", std::nullopt},
        {R"(["max"])", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string what = c.declared ? c.declared : "(none)";
        std::string refusal;
        const auto t = declared("period_value", c.declared, refusal);
        if (!c.read) {
            EXPECT_FALSE(t) << what << " was read";
            // The message quotes the refused value as JSON, so `what` is both the input and the
            // expected ending: 3 ends in "not 3", and ["max"] in "not ["max"]". A new case must be
            // spelled the way the message prints it, spacing included.
            EXPECT_EQ(refusal, "'period_value' of 't' must be one of sum, max, min, last, not " + what);
            continue;
        }
        // An assertion and not an expectation, since the lines after it dereference `t`.
        ASSERT_TRUE(t) << what << ": " << refusal;
        EXPECT_EQ(t->period_value, *c.read) << what;
        // Checks the way back from enum to word: period_value_name gives max without quotes, and
        // the quotes are added to compare it with the JSON text "max". The case without a key has
        // no text to compare with.
        if (c.declared) EXPECT_EQ("\"" + std::string(registry::period_value_name(t->period_value)) + "\"", c.declared);
    }
    // A programme default gives no period value: only the three patterns are copied.
    Definitions defs;
    defs.write("epi.json", R"({"defaults": {"period_value": "max"}, "indicators": {"t": {"match": "x"}}})");
    EXPECT_EQ(registry::programme("epi").get("t")->period_value, PV::sum);
}

TEST(Registry, TotalValueIsDeclaredAndCheckedWhenRead) {
    // Missing: a sum over the facilities; a reading's highest or lowest as
    // declared. "last" orders months, not facilities: refused like a typo.
    using TV = registry::TotalValue;
    struct Case {
        const char* declared;    // the JSON text of "total_value"; null: no such key
        std::optional<TV> read;  // nullopt: the load is refused
    };
    const Case cases[] = {
        {nullptr, TV::sum},         {R"("sum")", TV::sum},     {R"("max")", TV::max},
        {R"("min")", TV::min},      {R"("last")", std::nullopt}, {R"("Min")", std::nullopt},
        {"null", std::nullopt},     {R"(["max"])", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string what = c.declared ? c.declared : "(none)";
        std::string refusal;
        // A period value of max stands beside each total value, so the case without "total_value"
        // must still read a sum. This shows that neither field takes its value from the other.
        const auto t = declared("total_value", c.declared, refusal, R"(, "period_value": "max")");
        if (!c.read) {
            EXPECT_FALSE(t) << what << " was read";
            EXPECT_EQ(refusal, "'total_value' of 't' must be one of sum, max, min, not " + what);
            continue;
        }
        ASSERT_TRUE(t) << what << ": " << refusal;
        EXPECT_EQ(t->total_value, *c.read) << what;
        EXPECT_EQ(t->period_value, registry::PeriodValue::max) << what;
        if (c.declared) EXPECT_EQ("\"" + std::string(registry::total_value_name(t->total_value)) + "\"", c.declared);
    }
}

TEST(Registry, DefaultsOptionalPatternsAndMatching) {
    Definitions defs;
    // The defaults carry "unit" and "label_en" to show that these are not inherited, unlike
    // "exclude" and "category". Each indicator then treats the defaults differently: "anc1"
    // inherits both filters, "own" replaces the exclusion, "none" clears both with null and an
    // empty string, and "cat" clears the category while adding a category exclusion.
    defs.write("m.json", R"({"name": "m",
      "defaults": {"exclude": "Ptme_|syphilis", "category": "Total", "unit": "percent", "label_en": "L"},
      "indicators": {
        "anc1": {"match": "enregistr[ée]es en CPN ?1"},
        "own": {"match": "CPN", "exclude": "avanc"},
        "none": {"match": "CPN", "exclude": null, "category": ""},
        "empty": {"match": "", "exclude": "", "same_line": [""]},
        "cat": {"match": "x", "category": null, "category_exclude": "default|Masculin"}
      }})");
    const auto& m = registry::programme("m");
    const auto& anc1 = *m.get("anc1");
    // The defaults say "percent" and "L", yet the unit stays "count" and the label falls back to
    // the key.
    EXPECT_EQ(anc1.unit, "count");
    EXPECT_EQ(anc1.label_en, "anc1");
    ASSERT_TRUE(anc1.exclude);
    ASSERT_TRUE(anc1.category);

    struct Case {
        const char* key;
        const char* name;
        bool expected;
    };
    // The patterns are searched inside the name and ignore case. In the first name the optional
    // space of "CPN ?1" matches nothing, in the second it matches the space, and in the third CPN2
    // fails on the digit.
    const Case cases[] = {
        {"anc1", "RMA2026_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN1 (1er contact)", true},
        // accents fold with their letters, either way round
        {"anc1", "NOMBRE DE FEMMES ENCEINTES ENREGISTRÉES EN CPN 1", true},
        {"anc1", "Nombre de femmes enceintes enregistrees en CPN2", false},
        {"anc1", "Ptme_Nombre de femmes enceintes enregistrées en CPN1", false},
        {"anc1", "Femmes enceintes enregistrées en CPN1 testées syphilis", false},
        {"own", "CPN1 en stratégie avancée", false},  // own exclusion wins over default
        {"own", "Femmes vues en CPN et dépistées syphilis", true},  // default replaced
        {"none", "Ptme_CPN", true},
        {"empty", "anything at all", true},
        {"empty", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(m.get(c.key)->matches(c.name), c.expected) << c.key << " / " << c.name;

    // Null and the empty string both switch an inherited filter off; leaving the key out is what
    // keeps the default.
    EXPECT_FALSE(m.get("none")->exclude);
    EXPECT_FALSE(m.get("none")->category);
    // An empty exclusion counts as no exclusion. Kept as a pattern it would be found in every name
    // and the indicator would match nothing. An empty "same_line" entry is treated differently: it
    // stays in the list and is found in any text.
    EXPECT_FALSE(m.get("empty")->exclude);
    ASSERT_EQ(m.get("empty")->same_line.size(), 1u);
    EXPECT_TRUE(m.get("empty")->same_line[0]->contains("whatever"));

    // Category filters: absent or empty names are tested as "default".
    EXPECT_TRUE(anc1.accepts_category("Total"));
    EXPECT_FALSE(anc1.accepts_category("15-19 ans"));
    // The missing name is tested as "default", which does not contain "Total", so the inherited
    // category filter refuses it.
    EXPECT_FALSE(anc1.accepts_category(std::nullopt));
    EXPECT_TRUE(m.get("none")->accepts_category(std::nullopt));
    EXPECT_TRUE(m.get("none")->accepts_category(""));
    // With the default category cleared by null, "Féminin" passes although it lacks "Total". The
    // exclusion "default|Masculin" refuses missing and empty names through its first branch and
    // "<5 ans, Masculin" through its second.
    const auto& cat = *m.get("cat");
    EXPECT_FALSE(cat.accepts_category(std::nullopt));
    EXPECT_FALSE(cat.accepts_category(""));
    EXPECT_FALSE(cat.accepts_category("<5 ans, Masculin"));
    EXPECT_TRUE(cat.accepts_category("<5 ans, Féminin"));
}

TEST(Registry, LoadOrderDuplicatesAndLookupErrors) {
    Definitions defs;
    // Two files define "epi" and the one loaded last gives the label. Ignoring case, a_epi comes
    // before B_epi, so "second" wins; in byte order B sorts before a and "first" would win. The
    // upper-case extension shows that .JSON is read as well.
    defs.write("B_epi.JSON", R"({"name": "epi", "label_en": "second", "indicators": {"x": {"match": "x"}}})");
    defs.write("a_epi.json", R"({"name": "epi", "label_en": "first"})");
    defs.write("malaria.json", R"({})");
    defs.write("notes.txt", "not json");
    // A folder with a .json name is neither read as a file nor searched: "inner" must be missing
    // from the keys below.
    fs::create_directory(defs.path() / "sub.json");
    defs.write("sub.json/inner.json", R"({"name": "inner"})");
    const auto& all = registry::load_all();
    ASSERT_EQ(keys(all), (std::vector<std::string>{"epi", "malaria"}));
    EXPECT_EQ(all.at("epi").label_en, "second");
    // Compares addresses, not contents: the second call has to return the very same map.
    EXPECT_EQ(&registry::load_all(), &all);  // memoised

    EXPECT_EQ(lookup_message([] { registry::programme("tb"); }),
              "No indicator definitions named 'tb'. Loaded: epi, malaria.");
    EXPECT_EQ(lookup_message([] { registry::resolve("epi.penta9"); }), "'epi' has no indicator 'penta9'.");
    // An id without a dot is taken as a programme name with an empty indicator key, hence the
    // empty quotes in the message.
    EXPECT_EQ(lookup_message([] { registry::resolve("epi"); }), "'epi' has no indicator ''.");
    EXPECT_EQ(&registry::resolve("epi.x"), registry::programme("epi").get("x"));
}

TEST(Registry, MissingOrEmptyFolderLoadsNothing) {
    Definitions defs;
    EXPECT_TRUE(registry::load_all().empty());
    EXPECT_EQ(lookup_message([] { registry::programme("rh"); }), "No indicator definitions named 'rh'. Loaded: none.");
    // The folder does not exist, which must act like an empty one and not raise an error. The
    // reset drops the result that load_all() kept for the previous folder.
    registry::set_definitions(defs.path() / "absent");
    registry::reset();
    EXPECT_TRUE(registry::load_all().empty());
    // The same value is expected for an existing folder without definitions in the fingerprint
    // test below.
    EXPECT_EQ(registry::fingerprint(), "e3b0c44298fc1c14");
    EXPECT_TRUE(registry::classify("Penta 1").empty());
    EXPECT_TRUE(registry::readable_ids(std::map<std::string, std::string>{{"id1", "Penta 1"}}).empty());
}

TEST(Registry, MalformedFilesFailTheWholeLoadUntilMended) {
    struct Case {
        const char* text;
        const char* kind;  // "value" or "lookup"
    };
    // The byte-order mark and the stray 0xFF, a byte that never occurs in UTF-8, need ordinary
    // literals with escapes. A hex escape takes in all hex digits after it, so the character that
    // follows must not be one; here a brace and a backslash end them.
    const Case cases[] = {
        {"{not json", "value"},
        {"\xEF\xBB\xBF{\"name\": \"bom\"}", "value"},
        {"[1, 2]", "value"},
        {R"({"indicators": null})", "value"},
        {R"({"indicators": []})", "value"},
        {R"({"defaults": [], "indicators": {"a": {"match": "x"}}})", "value"},
        {R"({"indicators": {"a": "x"}})", "value"},
        {R"({"indicators": {"a": {"label_en": "no pattern"}}})", "lookup"},
        {R"({"indicators": {"a": {"match": "(unclosed"}}})", "value"},
        {R"({"indicators": {"a": {"match": "x", "exclude": "[z"}}})", "value"},
        {R"({"indicators": {"a": {"match": "x", "same_line": ["ok", "(bad"]}}})", "value"},
        {"{\"name\": \"bad\xFF\"}", "value"},
    };
    for (const auto& c : cases) {
        Definitions defs;
        // Valid by itself, so the failure shows that one bad file refuses the whole load instead
        // of being skipped.
        defs.write("good.json", EPI);
        defs.write("zz.json", c.text);
        // A missing pattern is reported as a failed key lookup, whose whole message is the quoted
        // key; the other cases are ValueErrors.
        if (std::string(c.kind) == "lookup") {
            EXPECT_EQ(lookup_message([] { registry::load_all(); }), "'match'") << c.text;
        } else {
            EXPECT_THROW(registry::load_all(), ValueError) << c.text;
        }
        // No memo was left: every call fails again, also through the index.
        EXPECT_ANY_THROW(registry::fingerprint());
        // Either kind of error will do here, because the table mixes both.
        EXPECT_ANY_THROW(registry::classify("Penta 1"));
        // Mending the file is enough, no reset needed.
        defs.write("zz.json", "{}");
        // Two programmes: "epi" from good.json, and "zz", which an empty object is enough to
        // define under its file name.
        EXPECT_EQ(registry::load_all().size(), 2u) << c.text;
    }
    // A definition without a byte-order mark but with defaults that are no
    // object loads when it has no indicator to read.
    Definitions defs;
    defs.write("d.json", R"({"defaults": 3})");
    EXPECT_EQ(registry::load_all().size(), 1u);
}

TEST(Registry, FingerprintFollowsMainPatternsOnly) {
    Definitions defs;
    EXPECT_EQ(registry::fingerprint(), "e3b0c44298fc1c14");
    defs.write("epi.json", EPI);
    // Needed because the fingerprint call above has already loaded the empty folder, and that
    // result is kept until a reset.
    registry::reset();
    EXPECT_EQ(registry::fingerprint_text(), "epi.penta1=Penta ?1|DTC.?HepB.?Hib ?1");
    EXPECT_EQ(registry::fingerprint(), "309f650bf870b2fd");

    // Each call leaves exactly the files it was given: without `extra` the rules.json of an
    // earlier call is removed, so it cannot affect the next comparison. The reset makes the
    // fingerprint read the new files.
    auto fp_of = [&](const std::string& epi, const std::string& extra = "") {
        defs.write("epi.json", epi);
        if (extra.empty()) defs.remove("rules.json");
        else defs.write("rules.json", extra);
        registry::reset();
        return registry::fingerprint();
    };
    // "b" is declared before "a" on purpose; the next check swaps them and expects the same value.
    const std::string base = fp_of(R"({"indicators": {"b": {"match": "B"}, "a": {"match": "A"}}})");
    // unchanged by order, exclusions, categories, lines, labels, units, notes, rules, review
    EXPECT_EQ(fp_of(R"({"indicators": {"a": {"match": "A"}, "b": {"match": "B"}}})"), base);
    EXPECT_EQ(fp_of(R"({"label_en": "E", "rules": [{"kind": "x"}], "performance": [{}], "review": {"variables": {}},
                        "defaults": {"exclude": "Q"},
                        "indicators": {"a": {"match": "A", "exclude": "z", "category": "c", "category_exclude": "d",
                                             "same_line": ["A1"], "label_en": "x", "unit": "u", "notes": "n"},
                                       "b": {"match": "B"}}})"),
              base);
    // Adds a second programme, "dq", that has rules but no indicators, and so contributes nothing
    // to the fingerprint.
    EXPECT_EQ(fp_of(R"({"indicators": {"b": {"match": "B"}, "a": {"match": "A"}}})",
                    R"({"name": "dq", "rules": [{"kind": "ratio"}]})"),
              base);
    // changed by a pattern, a key, a programme name or a new indicator
    EXPECT_NE(fp_of(R"({"indicators": {"b": {"match": "B"}, "a": {"match": "A "}}})"), base);
    EXPECT_NE(fp_of(R"({"indicators": {"b": {"match": "B"}, "a2": {"match": "A"}}})"), base);
    // The base file has no "name" and its indicators count under epi, the file name. Declaring
    // epi2 changes that prefix while keys and patterns stay the same.
    EXPECT_NE(fp_of(R"({"name": "epi2", "indicators": {"b": {"match": "B"}, "a": {"match": "A"}}})"), base);
    EXPECT_NE(fp_of(R"({"indicators": {"b": {"match": "B"}, "a": {"match": "A"}, "c": {"match": "C"}}})"), base);
}

TEST(Registry, ClassificationAndImportFilter) {
    Definitions defs;
    // The raw literal passes both backslashes on to the JSON parser, which reduces them to one, so
    // the pattern receives \( and \s. A single backslash here would be an invalid JSON escape.
    defs.write("malaria.json", R"({"indicators": {
        "anc1": {"match": "CPN ?1 \\(1er contact\\)|enregistr[ée]es en CPN ?1", "exclude": "strat[ée]gie avanc|Ptme_"},
        "tpi1": {"match": "TPI\\s*1 en CPN"}
    }})");
    // The category and line patterns of "anc1" play no part in classification, which sees just the
    // element name: e4 contains neither RMA2026_ nor RMA2024_ and is still expected under rh.anc1.
    defs.write("rh.json", R"({"indicators": {
        "anc1": {"match": "enregistr[ée]es en CPN ?1", "category": "Total",
                 "same_line": ["RMA2026_", "RMA2024_"]},
        "cpn_avancee": {"match": "CPN1 en strat[ée]gie avanc[ée]e"},
        "deliveries": {"match": "Nombre d.accouchements", "exclude": "domicile"}
    }})");
    // e8 repeats the name of e1 under another id, and the filter must return both ids. e2 writes
    // "CPN 1" with a space, so rh.cpn_avancee, whose pattern has "CPN1" without one, does not find
    // it and rh.anc1 is its one match.
    const std::map<std::string, std::string> catalogue = {
        {"e1", "RMA2026_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN1 (1er contact) au cours du mois"},
        {"e2", "RMA2024_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN 1 en stratégie avancée"},
        {"e3", "Nombre de femmes ayant reçu la TPI 1 en CPN"},
        {"e4", "Ptme_Nombre de femmes enceintes enregistrées en CPN1 (1er contact)"},
        {"e5", "RMA2026_3.2_1.Nombre d'accouchements à domicile"},
        {"e6", "RMA2026_Nombre de femmes vues RMA2024_"},  // only a line pattern finds it
        {"e7", "RMA2026_3.2_2.Nombre d'accouchements assistés par un personnel qualifié"},
        {"e8", "RMA2026_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN1 (1er contact) au cours du mois"},
    };
    struct Case {
        const char* id;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"e1", {"malaria.anc1", "rh.anc1"}},
        {"e2", {"rh.anc1"}},            // malaria excludes it, rh accepts it
        {"e3", {"malaria.tpi1"}},
        {"e4", {"rh.anc1"}},
        {"e5", {}},                     // only an exclusion finds it
        {"e6", {}},
        {"e7", {"rh.deliveries"}},
    };
    for (const auto& c : cases) EXPECT_EQ(registry::classify(catalogue.at(c.id)), c.expected) << c.id;
    EXPECT_EQ(registry::readable_ids(catalogue), (std::set<std::string>{"e1", "e2", "e3", "e4", "e7", "e8"}));
    // Other catalogue shapes (the importer's ordered pairs).
    std::vector<std::pair<std::string, std::string>> pairs(catalogue.begin(), catalogue.end());
    // The same six ids as above: of the eight elements, e5 and e6 are left out.
    EXPECT_EQ(registry::readable_ids(pairs).size(), 6u);
    EXPECT_TRUE(registry::readable_ids(std::map<std::string, std::string>{}).empty());

    const auto& idx = registry::index();
    // Two malaria indicators and three of rh, in programme order and then key order, which puts
    // rh.deliveries last. The assertion protects the indexing below.
    ASSERT_EQ(idx.size(), 5u);
    EXPECT_EQ(idx[0].qualified, "malaria.anc1");
    EXPECT_EQ(idx[4].qualified, "rh.deliveries");
}

// After a reset, the import filter follows the definitions in force, as the
// fingerprint does: the flat index and the classification memo go with the
// loaded programmes.
TEST(Registry, ResetDropsIndexAndClassificationMemo) {
    Definitions defs;
    defs.write("epi.json", EPI);
    const std::map<std::string, std::string> catalogue = {{"p1", "PEV_Penta 1 <1 an"}, {"b1", "PEV_BCG <1 an"}};
    // This call comes before the reset so that the index and the classification of both names are
    // already in use when the definitions change.
    EXPECT_EQ(registry::readable_ids(catalogue), (std::set<std::string>{"p1"}));
    const std::string before = registry::fingerprint();
    // A reference, not a copy, held across the reset. The new file no longer declares penta1, so
    // afterwards the registry cannot supply this record again.
    const registry::Indicator& held = registry::resolve("epi.penta1");

    defs.write("epi.json", R"({"indicators": {"bcg": {"match": "BCG"}}})");
    registry::reset();
    EXPECT_NE(registry::fingerprint(), before);
    // This name was classified under epi.penta1 before the reset; an answer left in the memo would
    // still name that indicator.
    EXPECT_EQ(registry::classify("PEV_Penta 1 <1 an"), std::vector<std::string>{});
    EXPECT_EQ(registry::readable_ids(catalogue), (std::set<std::string>{"b1"}));
    ASSERT_EQ(registry::index().size(), 1u);
    EXPECT_EQ(registry::index()[0].qualified, "epi.bcg");
    // A record handed out before the reset is still usable.
    EXPECT_TRUE(held.matches("Penta1"));
}

TEST(Registry, ConcurrentFirstUseGivesEqualAnswers) {
    Definitions defs;
    defs.write("epi.json", EPI);
    // Sized before the threads start, so each thread writes to its own element and no vector grows
    // meanwhile. That is why the results need no lock.
    std::vector<std::string> prints(8);
    std::vector<std::vector<std::string>> classes(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // `i` is captured by value because the loop changes it while threads run. No registry call
        // comes before this, so the first load happens inside the threads.
        threads.emplace_back([i, &prints, &classes] {
            prints[i] = registry::fingerprint();
            // Matches the second branch of the pattern: each ".?" takes a hyphen and " ?" takes
            // the space.
            classes[i] = registry::classify("DTC-HepB-Hib 1");
        });
    }
    // All threads must finish before the results are read, and before the vectors and `defs` go
    // out of scope.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(prints[i], "309f650bf870b2fd");
        EXPECT_EQ(classes[i], std::vector<std::string>{"epi.penta1"});
    }
}
