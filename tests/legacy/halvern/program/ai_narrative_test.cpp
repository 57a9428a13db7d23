// The optional rewrite of a report's prose, against a scripted service on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "legacy/halvern/program/ai_narrative.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "support/http_fake.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace ai = corvane::legacy::halvern::ai_narrative;
namespace apppaths = corvane::legacy::halvern::apppaths;
using corvane::testing::FakeReply;
using corvane::testing::HttpFake;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using json = nlohmann::ordered_json;

namespace {

// A distinctive text that the tests search for in requests and printed lines. Its digits would
// also count as a figure inside a rewrite, so the test that echoes a key in prose takes one
// without digits.
constexpr const char* KEY = "sk-test-SECRET-4711";

// Line 0 heading, 1 prose, 2 note, 3 blank, 4 heading, 5 prose, 6-7 table,
// 8 list item (prose).
const std::string REPORT =
    "# District Dunor \u2014 2026Q1\n"
    "**Lowmarch Region, Rezurado** \u2014 District Health Service \u2014 generated 2026-04-01.\n"
    "_All figures computed deterministically from DHIS2 exports; interpretations are template-computed and must be "
    "reviewed by the district team before publication._\n"
    "\n"
    "## 1. Deliveries\n"
    "Deliveries reached **58,181** in 2026Q1, 35.3% of the expected births.\n"
    "| Facility | Deliveries |\n"
    "| Ash | 12 |\n"
    "- Coverage stayed under target in 3 health areas.\n";

// A reply of the service whose one text block holds these rewrites.
std::string reply_with(const std::vector<std::pair<std::string, json>>& rewrites) {
    // The rewrites are serialised twice: the inner object is dumped to text, and that text becomes
    // a string value of the outer reply. The reader therefore has to parse the reply first and
    // then the model's text. Ids are passed on unchecked, so tests can send unknown ones.
    json paragraphs = json::array();
    for (const auto& [id, text] : rewrites) paragraphs.push_back(json{{"id", id}, {"text", text}});
    const json text = json{{"paragraphs", paragraphs}};
    return json{{"id", "msg_1"},
                {"type", "message"},
                {"content", json::array({json{{"type", "text"}, {"text", text.dump()}}})}}
        .dump();
}

// Puts any text in the model's place, including text that is no valid JSON, while the outer reply
// stays well formed. This separates faults in the model's answer from faults in the service's
// reply.
std::string reply_text(const std::string& raw) {
    return json{{"content", json::array({json{{"type", "text"}, {"text", raw}}})}}.dump();
}

// A data home of its own, the service's settings cleared, a report in
// reports/.
class AiNarrative : public ::testing::Test {
protected:
    // The data home is a process-wide setting, so each test sets it here and TearDown resets it.
    // The reports folder must exist before report() runs, because opening a file for writing
    // creates no folders.
    void SetUp() override {
        apppaths::set_DATA(home.path());
        fs::create_directories(home.path() / "reports");
    }
    void TearDown() override { apppaths::reset_DATA(); }

    // The default permissions let only the owner read the file, which a key stored in it needs in
    // order to be used. The temporary stream is closed at the end of its statement, so the text is
    // on disk before the permissions change.
    void config(const json& settings, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        const fs::path path = home.path() / "ai_config.json";
        std::ofstream(path, std::ios::binary) << settings.dump();
        fs::permissions(path, perms);
    }
    // Written in binary mode so that the line ends reach the disk exactly as a test spells them.
    // The name matters as well: one ending in _fr.md makes the report a French one.
    fs::path report(const std::string& name = "District_Dunor_2026Q1.md", const std::string& text = REPORT) {
        const fs::path path = home.path() / "reports" / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Points the service at the fake, then lets it serve.
    void serve(HttpFake& fake) {
        // The fake knows its address before it starts serving, so the setting can be in place
        // first. In tests that loop, emplace drops the previous fake's address before it sets the
        // new one.
        url.emplace("CORVANE_AI_URL", fake.url("/v1/messages"));
        fake.start();
    }
    // Returns what the pass printed. Empty text means that it stayed silent, which happens both
    // when it is off and when it ran without anything to apply or refuse.
    std::string run(const fs::path& path) {
        std::ostringstream out;
        ai::enhance_file(path, out);
        return out.str();
    }

    TempDir home{"halvern-ai"};
    // These four members clear settings that the developer's own environment may hold, which would
    // otherwise decide the outcome of a test.
    ScopedEnv env_key{"ANTHROPIC_API_KEY", std::nullopt};
    ScopedEnv connect{"CORVANE_AI_CONNECT_TIMEOUT", std::nullopt};
    ScopedEnv total{"CORVANE_AI_TIMEOUT", std::nullopt};
    ScopedEnv no_url{"CORVANE_AI_URL", std::nullopt};
    // Optional because the address is known only once a test has built its fake. Members are
    // destroyed in reverse order, so this override goes before no_url, inside whose cleared state
    // it was set.
    std::optional<ScopedEnv> url;
};

std::string read(const fs::path& path) { return corvane::base::read_file(path); }

}  // namespace

TEST_F(AiNarrative, OffUnlessTheSettingsFileSwitchesItOn) {
    struct Case {
        const char* name;
        std::optional<json> settings;
    };
    const std::vector<Case> cases = {
        {"no settings file", std::nullopt},
        {"enabled not given", json{{"model", "m"}}},
        {"enabled false", json{{"enabled", false}, {"api_key", "k"}}},
        {"enabled null", json{{"enabled", nullptr}}},
        {"enabled 0", json{{"enabled", 0}}},
        {"enabled empty text", json{{"enabled", ""}}},
    };
    // With a key present and a fake ready to answer with an acceptable rewrite, the enabled
    // setting is the only thing left that can hold the pass back.
    ScopedEnv key("ANTHROPIC_API_KEY", KEY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's settings, so that a case without settings really runs with
        // no file.
        fs::remove(home.path() / "ai_config.json");
        if (c.settings) config(*c.settings);
        HttpFake fake({{200, reply_with({{"p5", "Deliveries rose."}})}});
        serve(fake);
        const fs::path path = report();
        // Equal content alone would not reveal a file rewritten with the same bytes; the unchanged
        // time does.
        const auto before = fs::last_write_time(path);
        EXPECT_EQ(run(path), "");
        EXPECT_TRUE(fake.requests().empty());
        EXPECT_EQ(read(path), REPORT);
        EXPECT_EQ(fs::last_write_time(path), before);
    }
}

TEST_F(AiNarrative, SettingsAndTheirStartValues) {
    // No settings file exists yet and the environment's key is cleared, so these are the plain
    // defaults: no key, a default model, and a switch that reads as off.
    auto settings = ai::load_config();
    EXPECT_FALSE(settings.api_key);
    EXPECT_EQ(settings.model, "claude-opus-4-8");
    EXPECT_FALSE(ai::truthy(settings.enabled));

    // Not JSON: ignored; the environment's key still counts.
    std::ofstream(home.path() / "ai_config.json") << "{enabled: true";
    ScopedEnv key("ANTHROPIC_API_KEY", "env-key");
    settings = ai::load_config();
    EXPECT_EQ(settings.api_key, "env-key");
    EXPECT_EQ(settings.model, "claude-opus-4-8");

    // A null model keeps the default; the environment's key wins.
    config(json{{"enabled", true}, {"model", nullptr}, {"api_key", "file-key"}});
    settings = ai::load_config();
    EXPECT_EQ(settings.model, "claude-opus-4-8");
    EXPECT_EQ(settings.api_key, "env-key");
    EXPECT_TRUE(ai::truthy(settings.enabled));

    // Null, false, zero and empty text, arrays or objects count as false, everything else here as
    // true. The content of a text is not read: "no" is not empty and so switches the pass on, and
    // [0] counts as true because the array has an element.
    for (const auto& [value, truth] : std::vector<std::pair<json, bool>>{
             {false, false}, {nullptr, false}, {0, false}, {0.0, false}, {"", false}, {json::array(), false},
             {json::object(), false}, {true, true}, {1, true}, {"no", true}, {json::array({0}), true}}) {
        EXPECT_EQ(ai::truthy(value), truth) << value.dump();
    }
}

TEST_F(AiNarrative, AnEmptyKeyLeavesThePassOff) {
    // The file is open to the group on purpose. An empty key counts as no key at all, so the pass
    // stays silent and does not print the refusal that a real key in such a file brings.
    config(json{{"enabled", true}, {"api_key", ""}}, fs::perms::owner_read | fs::perms::group_read);
    HttpFake fake({{200, reply_with({})}});
    serve(fake);
    const fs::path path = report();
    EXPECT_EQ(run(path), "");
    EXPECT_TRUE(fake.requests().empty());
}

TEST(AiNarrativeLines, ProseLinesAreTheOnlyOnesSent) {
    struct Case {
        const char* line;
        bool prose;
    };
    // Leading blanks are skipped before the first mark is judged, so an indented heading or table
    // row is still no prose. A line also needs enough plain letters: "12 a 345" has too few, "12
    // ab 345" has enough, and the accented letters of "Éé à" do not count towards them. A line
    // wrapped in underscores is a note, while asterisks and list marks leave it prose.
    const Case cases[] = {
        {"Deliveries rose by 12%.", true},
        {"   # Heading", false},
        {"## 2. Vaccination", false},
        {"  | a | b |", false},
        {"![Figure 1](figures/a.png)", false},
        {"> **Note** boxed", false},
        {"_A note in emphasis._", false},
        {"_", false},
        {"*Wrapped in asterisks*", true},
        {"- A list item", true},
        {"**Bold lead-in:** text", true},
        {"12 a 345", false},
        {"12 ab 345", true},
        {"\u00C9\u00E9 \u00E0 123 ,;", false},
        {"", false},
        {" \u00A0 ", false},
        {"\u00A0Text with a leading no-break space", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ai::is_narrative(c.line), c.prose) << c.line;
}

TEST(AiNarrativeLines, FiguresAreReadAsTheReportWritesThem) {
    using Set = std::set<std::string>;
    struct Case {
        const char* text;
        bool french;
        Set numbers;
    };
    // Each number is reduced to a form in which equal figures compare equal. Proper grouping is
    // removed, so 58,181 gives 58181. A minus sign and a closing full stop are dropped, so "-4 and
    // 7." gives 4 and 7, and letters split, so 2026S1 gives 2026 and 1. In French the no-break
    // spaces do the grouping, but only before exactly three digits: "12" and "2026" joined by one
    // stay two numbers. In English such a space separates, which leaves 58 and 181.
    const Case cases[] = {
        {"58,181 births, 35.3% covered", false, {"58181", "35.3"}},
        {"per 100,000 in 2026S1.", false, {"100000", "2026", "1"}},
        {"-4 and 7. then", false, {"4", "7"}},
        {"no digits", false, {}},
        // Commas that group no thousands make numbers of their own, equal
        // to no well-grouped number.
        {"35,3 and 3,53", false, {"35,3", "3,53"}},
        {"145,0 and 473,1,038 FCFA", false, {"145,0", "473,1,038"}},
        {"4,731,038 FCFA, 12, 14", false, {"4731038", "12", "14"}},
        {"1,234.5 and 1,0384", false, {"1234.5", "1,0384"}},
        {"1.038 et 1,2,3", true, {"1.038", "1,2,3"}},
        {"35,3 et 3,53", true, {"35,3", "3,53"}},
        {"58\u00A0181 naissances, 35,3\u00A0%", true, {"58181", "35,3"}},
        {"1\u202F234\u202F567", true, {"1234567"}},
        // An English decimal point in a French report is no French number.
        {"35.3 points", true, {"35.3"}},
        {"le 12\u00A02026", true, {"12", "2026"}},
        {"58\u202F181", false, {"58", "181"}},
    };
    // The result is a set, so neither the order of the figures in a text nor their repetition
    // plays a part.
    for (const Case& c : cases) EXPECT_EQ(ai::number_cores(c.text, c.french), c.numbers) << c.text;
}

TEST(AiNarrativeReply, TheRewritesAreTakenOutOfTheReply) {
    using Rewrites = std::vector<std::pair<std::string, json>>;
    // Code fences or chatter around the object are tolerated, since only the part between the
    // outer braces is parsed.
    EXPECT_EQ(ai::parse_rewrites("```json\n{\"paragraphs\": [{\"id\": \"p1\", \"text\": \"A\"}]}\n```"),
              (Rewrites{{"p1", "A"}}));
    // A repeated id keeps its first place but takes its last text: p1 arrives as A and later as C,
    // and the result is p1 with C ahead of p2.
    EXPECT_EQ(ai::parse_rewrites("Here you go: {\"paragraphs\": [{\"id\": \"p1\", \"text\": \"A\"}, "
                                 "{\"id\": \"p2\", \"text\": \"B\"}, {\"id\": \"p1\", \"text\": \"C\"}]} done."),
              (Rewrites{{"p1", "C"}, {"p2", "B"}}));
    // Entries that cannot be used are passed over one by one: a number as id, a missing id, an
    // entry that is no object. The rest of the reply would still count.
    EXPECT_EQ(ai::parse_rewrites("{\"paragraphs\": [{\"id\": 5, \"text\": \"A\"}, {\"text\": \"B\"}, 3]}"),
              Rewrites{});
    EXPECT_EQ(ai::parse_rewrites("{\"other\": 1}"), Rewrites{});
    EXPECT_EQ(ai::parse_rewrites("{\"paragraphs\": {\"id\": \"p1\"}}"), Rewrites{});
    // A missing opening brace, a missing closing brace and a closing brace ahead of the opening
    // one all end in the same message. The error is caught by hand because that message is
    // compared too; it reappears in the line printed for a skipped pass.
    for (const char* raw : {"no object at all", "only an opening {", "} before {"}) {
        try {
            ai::parse_rewrites(raw);
            ADD_FAILURE() << raw;
        } catch (const corvane::base::ValueError& e) {
            EXPECT_STREQ(e.what(), "no JSON object in model reply") << raw;
        }
    }
    // Here braces are found but their content fails, through broken JSON, null in place of the
    // list, or a list as id. These raise an error, unlike the numeric id above, which is merely
    // passed over.
    for (const char* raw :
         {"{not json}", "{\"paragraphs\": null}", "{\"paragraphs\": [{\"id\": [1], \"text\": \"A\"}]}"})
        EXPECT_THROW(ai::parse_rewrites(raw), corvane::base::ValueError) << raw;
}

TEST_F(AiNarrative, PolishedProseSwapsTheDisclaimerAndNamesTheModel) {
    config(json{{"enabled", true}, {"model", "claude-test-1"}, {"api_key", KEY}});
    // An id is p plus the line's index counted from 0. The p5 rewrite holds the same figures, as
    // 58181 equals 58,181, and is applied without its outer blanks. The p8 rewrite says 4 where
    // the line says 3 and is refused. The p1 text equals the line and counts as neither. A heading
    // (p4) and an unknown line (p99) were not asked for and are ignored, which leaves 1 rewritten
    // and 1 rejected.
    HttpFake fake({{200, reply_with({
                             {"p5", "  In 2026Q1 deliveries reached **58181**, or 35.3% of expected births.  "},
                             {"p8", "Coverage stayed below target in 4 health areas."},
                             {"p1", "**Lowmarch Region, Rezurado** \u2014 District Health Service \u2014 generated "
                                    "2026-04-01."},
                             {"p4", "A heading is no prose line."},
                             {"p99", "No such line."},
                         })}});
    serve(fake);
    const fs::path path = report();
    const std::string out = run(path);
    EXPECT_EQ(out,
              "[ai] narrative polished: 1 paragraph(s) rewritten, 1 rejected for figure mismatch (kept template) "
              "\u2014 model claude-test-1.\n");
    std::string expected = REPORT;
    const std::string line = "Deliveries reached **58,181** in 2026Q1, 35.3% of the expected births.";
    expected.replace(expected.find(line), line.size(),
                     "In 2026Q1 deliveries reached **58181**, or 35.3% of expected births.");
    expected.replace(expected.find("interpretations are template-computed"),
                     std::string("interpretations are template-computed and must be reviewed by the district team "
                                 "before publication.")
                         .size(),
                     "the narrative is AI-assisted (figures computed in code and validated against the source) and "
                     "must be reviewed by the district team before publication.");
    // The pass writes the file with the platform's line ends, so the expected text is converted
    // before the comparison.
    EXPECT_EQ(read(path), corvane::base::text_file_line_ends(expected));
}

TEST_F(AiNarrative, TheRequestCarriesTheFourParametersAndTheKeyOnlyInItsHeader) {
    config(json{{"enabled", true}, {"api_key", KEY}});
    HttpFake fake({{200, reply_with({})}});
    serve(fake);
    run(report());
    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), KEY);
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.body.find(KEY), std::string::npos);

    const json body = json::parse(request.body);
    // The ordered JSON type keeps members as they arrived, so this compares the order in which the
    // parameters were sent as well as their names.
    std::vector<std::string> names;
    for (const auto& [name, value] : body.items()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"model", "max_tokens", "system", "messages"}));
    EXPECT_EQ(body["model"], "claude-opus-4-8");
    EXPECT_EQ(body["max_tokens"], 8000);
    ASSERT_EQ(body["system"].size(), 1u);
    EXPECT_EQ(body["system"][0], (json{{"type", "text"},
                                       {"text", ai::system_prompt(false)},
                                       {"cache_control", json{{"type", "ephemeral"}}}}));
    ASSERT_EQ(body["messages"].size(), 1u);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    EXPECT_EQ(body["messages"][0]["content"],
              "{\"paragraphs\": [{\"id\": \"p1\", \"text\": \"**Lowmarch Region, Rezurado** \u2014 District Health "
              "Service \u2014 generated 2026-04-01.\"}, {\"id\": \"p5\", \"text\": \"Deliveries reached **58,181** in "
              "2026Q1, 35.3% of the expected births.\"}, {\"id\": \"p8\", \"text\": \"- Coverage stayed under target "
              "in 3 health areas.\"}]}");
    const std::string prompt = ai::system_prompt(false);
    EXPECT_TRUE(prompt.starts_with("You are the editor of official district health reports"));
    EXPECT_NE(prompt.find("professional public-health English fit for a signed halvern report"), std::string::npos);
    EXPECT_NE(prompt.find("Keep the same language as the input (English)."), std::string::npos);
    EXPECT_TRUE(prompt.ends_with("with exactly one entry per input id."));
    // Thirteen line breaks make fourteen lines, and the last has no break after it, as the check
    // before this one shows.
    EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\n'), 13);
}

TEST_F(AiNarrative, EveryRewriteRefusedLeavesTheReport) {
    config(json{{"enabled", true}, {"api_key", KEY}});
    // In p5 the figure 35.3 was rounded to 35, which that line does not hold. In p8 the 3 is right
    // but 12 is new. With nothing applied, the note keeps its wording too, so the whole file stays
    // as it was.
    HttpFake fake({{200, reply_with({
                             {"p5", "Deliveries reached **58,181**, 35% of the expected births."},
                             {"p8", "Coverage stayed under target in 3 of 12 health areas."},
                         })}});
    serve(fake);
    const fs::path path = report();
    EXPECT_EQ(run(path), "[ai] all 2 rewrites failed figure validation \u2014 emitting template report unchanged.\n");
    EXPECT_EQ(read(path), REPORT);
}

TEST_F(AiNarrative, AFigureWrittenOtherwiseIsRefused) {
    // The replies of the service that changed a figure through its
    // separators: each reads as the paragraph's number once every comma is
    // dropped, yet none is a number the paragraph holds.
    config(json{{"enabled", true}, {"api_key", KEY}});
    struct Case {
        const char* line;
        const char* reply;
    };
    // For example, 1,450 is read as 1450, while 145,0 groups no thousands and is kept with its
    // comma, so the two do not match. Likewise 263,3,032 stays as written and does not equal
    // 2633032.
    const Case cases[] = {
        {"Outpatient visits reached **1,450**, against **1,000** in the previous period.",
         "Outpatient visits reached **145,0**, up from **100,0** in the previous period."},
        {"Community workers held **1,188** educational talks in the district.",
         "Community workers held **118,8 educational talks** across the district."},
        {"The district received **4,731,038 FCFA** in user fees.",
         "User fees brought the district **473,1,038 FCFA**."},
        {"Drug sales amounted to **2,633,032** over the quarter.",
         "Over the quarter, drug sales came to **263,3,032**."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const std::string text = std::string("## 9. Finance\n") + c.line + "\n";
        HttpFake fake({{200, reply_with({{"p1", c.reply}})}});
        serve(fake);
        const fs::path path = report("District_Dunor_202601.md", text);
        EXPECT_EQ(run(path),
                  "[ai] all 1 rewrites failed figure validation \u2014 emitting template report unchanged.\n");
        EXPECT_EQ(read(path), text);
    }
}

TEST_F(AiNarrative, ARewriteThatWouldReshapeTheDocumentIsRefused) {
    config(json{{"enabled", true}, {"api_key", KEY}});
    // Any figure in these texts is one that the paragraph holds, so each is refused for its form
    // alone. They would turn the prose into a heading, a table row, a quote, an image or a note,
    // spread it over two lines, or leave no words. The U+2028 separator counts as a line break
    // although it is no newline character. The printed line is the same as for a wrong figure.
    const std::vector<std::string> structural = {
        "# Deliveries reached 58,181",
        "| Deliveries | 58,181 |",
        "> Deliveries reached 58,181",
        "![Deliveries](figures/x.png)",
        "Deliveries reached\n## A new heading",
        "Deliveries\u2028reached 58,181",
        "_Deliveries reached 58,181._",
        "58,181 35.3%",
    };
    for (const auto& replacement : structural) {
        SCOPED_TRACE(replacement);
        HttpFake fake({{200, reply_with({{"p5", replacement}})}});
        serve(fake);
        const fs::path path = report();
        EXPECT_EQ(run(path),
                  "[ai] all 1 rewrites failed figure validation \u2014 emitting template report unchanged.\n");
        EXPECT_EQ(read(path), REPORT);
    }
}

TEST_F(AiNarrative, AFailedExchangeIsSkippedWithItsReason) {
    config(json{{"enabled", true}, {"api_key", KEY}});
    struct Case {
        const char* name;
        int status;
        std::string body;
        int delay_ms;
        std::string line;
    };
    // The service's error repeats the key in its message, as a careless server might; the printed
    // line has to show *** in its place.
    const std::string key_echo = std::string(R"({"type": "error", "error": {"type": "authentication_error", )") +
                                 R"("message": "invalid x-api-key )" + KEY + R"("}})";
    // The text in brackets tells where the exchange failed: no answer in time, an HTTP error, a
    // reply that is not JSON, or a model text that cannot be used. A line break inside a service
    // message becomes a blank, so the notice stays on one line. Where an entry stops early, the
    // rest is detail from a library and is left open.
    const std::vector<Case> cases = {
        {"time-out", 200, reply_with({}), 5000,
         "[ai] narrative pass skipped (timeout: Operation timed out after"},
        {"401", 401, key_echo, 0,
         "[ai] narrative pass skipped (service error: HTTP 401: invalid x-api-key ***); emitting template report "
         "unchanged.\n"},
        {"no JSON in the model's text", 200, reply_text("I could not do this."), 0,
         "[ai] narrative pass skipped (bad reply: no JSON object in model reply); emitting template report "
         "unchanged.\n"},
        {"a message over lines", 500, "{\"error\": {\"message\": \"overloaded\\nretry later\"}}", 0,
         "[ai] narrative pass skipped (service error: HTTP 500: overloaded retry later); emitting template report "
         "unchanged.\n"},
        {"no JSON at all", 200, "<html>busy</html>", 0,
         "[ai] narrative pass skipped (bad reply: the service's reply is not JSON); emitting template report "
         "unchanged.\n"},
        {"broken JSON in the model's text", 200, reply_text("{\"paragraphs\": [}"), 0,
         "[ai] narrative pass skipped (bad reply: model reply: not JSON"},
    };
    // Half a second against a reply held back for 5000 ms forces the time-out, and also shows that
    // fractions of a second are accepted. The other cases answer without delay.
    ScopedEnv timeout("CORVANE_AI_TIMEOUT", "0.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpFake fake({FakeReply{c.status, c.body, c.delay_ms}});
        serve(fake);
        const fs::path path = report();
        const std::string out = run(path);
        EXPECT_TRUE(out.starts_with(c.line)) << out;
        EXPECT_TRUE(out.ends_with("); emitting template report unchanged.\n")) << out;
        EXPECT_EQ(out.find(KEY), std::string::npos);
        EXPECT_EQ(read(path), REPORT);
        // Exactly one request per run: a failed exchange is not tried again.
        EXPECT_EQ(fake.requests().size(), 1u);
    }
}

TEST_F(AiNarrative, PlainHttpLeavesOnlyForThisComputer) {
    config(json{{"enabled", true}, {"api_key", KEY}});
    // The host is not this computer and the scheme is plain http, so the pass must refuse before
    // the key is sent anywhere.
    ScopedEnv address("CORVANE_AI_URL", "http://example.invalid/v1/messages");
    const fs::path path = report();
    const std::string out = run(path);
    EXPECT_TRUE(out.starts_with("[ai] narrative pass skipped (request refused: only https")) << out;
    EXPECT_EQ(read(path), REPORT);

    // Nobody listens: a connection failure, skipped likewise.
    std::string closed;
    {
        // This fake is never started and is gone at the end of the block. It only lends an address
        // at which nothing answers afterwards.
        HttpFake gone({});
        closed = gone.url("/v1/messages");
    }
    ScopedEnv refused("CORVANE_AI_URL", closed);
    EXPECT_TRUE(run(path).starts_with("[ai] narrative pass skipped (no connection: "));

    // The address still leads nowhere, yet the bad setting is what gets reported, so the time-out
    // is read before a connection is tried.
    ScopedEnv bad("CORVANE_AI_TIMEOUT", "soon");
    EXPECT_EQ(run(path), "[ai] narrative pass skipped (bad setting: CORVANE_AI_TIMEOUT is not a number of seconds: "
                         "'soon'); emitting template report unchanged.\n");
}

TEST_F(AiNarrative, FrenchReportsAskForFrenchAndReadFrenchNumbers) {
    config(json{{"enabled", true}, {"api_key", KEY}});
    const std::string french =
        "# District Dunor\n"
        "_Tous les chiffres sont calcul\u00E9s de mani\u00E8re d\u00E9terministe._\n"
        "Les accouchements atteignent **58\u00A0181**, soit 35,3\u00A0% des naissances attendues.\n"
        "La couverture reste faible dans 3,53 % des aires.\n";
    HttpFake fake({{200, reply_with({
                             {"p2", "Les accouchements ont atteint **58181**, soit 35,3\u00A0% des naissances."},
                             {"p3", "La couverture reste faible dans 35,3 % des aires."},
                         })}});
    serve(fake);
    const fs::path path = report("District_Dunor_2026Q1_fr.md", french);
    EXPECT_EQ(run(path),
              "[ai] narrative polished: 1 paragraph(s) rewritten, 1 rejected for figure mismatch (kept template) "
              "\u2014 model claude-opus-4-8.\n");
    // Only the accepted paragraph changes. The French note has none of the English wording that is
    // swapped elsewhere, and it stays as it was.
    std::string expected = french;
    expected.replace(expected.find("Les accouchements atteignent"),
                     std::string("Les accouchements atteignent **58\u00A0181**, soit 35,3\u00A0% des naissances "
                                 "attendues.")
                         .size(),
                     "Les accouchements ont atteint **58181**, soit 35,3\u00A0% des naissances.");
    EXPECT_EQ(read(path), corvane::base::text_file_line_ends(expected));

    const auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string prompt = json::parse(requests[0].body)["system"][0]["text"];
    EXPECT_EQ(prompt, ai::system_prompt(true));
    EXPECT_NE(prompt.find("professional public-health French fit for a signed halvern report"), std::string::npos);
    EXPECT_NE(prompt.find("Keep the same language as the input (French)."), std::string::npos);
    EXPECT_EQ(prompt.find("English"), std::string::npos);
}

TEST_F(AiNarrative, TheKeyGoesIntoNoOutputFileOrMessage) {
    // A key without digits, so that only the key itself refuses the echo.
    const std::string key = "sk-test-SECRET-key";
    ScopedEnv env("ANTHROPIC_API_KEY", key);
    config(json{{"enabled", true}});
    // The replies are used in order, one per run. In the first, p5 carries the key and is refused,
    // while p8 is applied; in the second, the key comes back inside an error message.
    HttpFake fake({{200, reply_with({{"p5", "Deliveries reached **58,181** (" + key + ")."},
                                     {"p8", "Coverage stayed below target in 3 health areas."}})},
                   {500, "{\"error\": {\"message\": \"bad key " + key + "\"}}"}});
    serve(fake);
    const fs::path path = report();
    const std::string first = run(path);
    const std::string second = run(path);
    EXPECT_EQ(first,
              "[ai] narrative polished: 1 paragraph(s) rewritten, 1 rejected for figure mismatch (kept template) "
              "\u2014 model claude-opus-4-8.\n");
    EXPECT_EQ(second, "[ai] narrative pass skipped (service error: HTTP 500: bad key ***); emitting template "
                      "report unchanged.\n");
    // Read after both runs, so it covers the file that the first run rewrote and the second left
    // alone.
    EXPECT_EQ(read(path).find(key), std::string::npos);
    ASSERT_EQ(fake.requests().size(), 2u);
    for (const auto& request : fake.requests()) {
        EXPECT_EQ(request.header("x-api-key"), key);
        EXPECT_EQ(request.body.find(key), std::string::npos);
        EXPECT_EQ(request.target.find(key), std::string::npos);
    }
}

#ifndef _WIN32
// Left out on Windows, where these group and other permission bits do not control who may read a
// file.
TEST_F(AiNarrative, AKeyInASettingsFileOthersMayReadIsNotUsed) {
    config(json{{"enabled", true}, {"api_key", KEY}},
           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const fs::path path = report();
    {
        HttpFake fake({{200, reply_with({})}});
        serve(fake);
        EXPECT_EQ(run(path),
                  "[ai] narrative pass skipped (unsafe key file: ai_config.json may be read by other users, so its "
                  "api_key is not used (make the file readable by its owner only)); emitting template report "
                  "unchanged.\n");
        // The refusal comes before any exchange, so the exposed key does not leave the computer
        // either.
        EXPECT_TRUE(fake.requests().empty());
        EXPECT_EQ(read(path), REPORT);
    }
    // The environment's key serves instead, silently.
    ScopedEnv key("ANTHROPIC_API_KEY", "env-key");
    // An empty list of rewrites gives nothing to apply or refuse, hence no output. The single
    // request is what proves that the pass ran, and its header shows which key was used.
    HttpFake fake({{200, reply_with({})}});
    serve(fake);
    EXPECT_EQ(run(path), "");
    ASSERT_EQ(fake.requests().size(), 1u);
    EXPECT_EQ(fake.requests()[0].header("x-api-key"), "env-key");
}
#endif

TEST_F(AiNarrative, LineEndsAndAMissingFile) {
    config(json{{"enabled", true}, {"api_key", KEY}});
    // Two replies are enough for three runs, because the run on the missing file sends no request.
    HttpFake fake({{200, reply_with({{"p1", "Deliveries rose."}})},
                   {200, reply_with({{"p1", "Deliveries rose."}})}});
    serve(fake);
    EXPECT_EQ(run(home.path() / "reports" / "missing.md"), "");
    EXPECT_TRUE(fake.requests().empty());

    // Mixes CR LF with a lone CR. Each ends a line, so "Deliveries grew." is p1 and "More text
    // here" is a line of its own. Writing the result gives every line the same kind of end.
    const fs::path path = report("District_Ash_Vale_2026Q1.md", "# T\r\nDeliveries grew.\rMore text here\r\n");
    EXPECT_EQ(run(path), "[ai] narrative polished: 1 paragraph(s) rewritten \u2014 model claude-opus-4-8.\n");
    EXPECT_EQ(read(path), corvane::base::text_file_line_ends("# T\nDeliveries rose.\nMore text here\n"));

    // The same text again: nothing applied, nothing written, nothing said.
    const auto before = fs::last_write_time(path);
    // The second reply equals what the file now says, so it does not count as a rewrite. Running
    // the pass again on a finished report therefore leaves even its time of change alone.
    EXPECT_EQ(run(path), "");
    EXPECT_EQ(fs::last_write_time(path), before);
}
