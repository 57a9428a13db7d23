/*
 * Sends the prose lines of a Markdown report to a language-model service in one request and puts
 * back the rewrites that pass a local check. enhance_file reads the file and evens out its line
 * ends, enhance_markdown gives each prose line an id, ask_service does the exchange,
 * parse_rewrites reads the answer and judge decides line by line. Bad settings, failed requests
 * and unusable replies travel as Skip to enhance_markdown, which then returns the text it was
 * given. Settings and environment are read anew on each run, so a change takes effect at the next
 * call.
 */
#include "legacy/halvern/program/ai_narrative.hpp"

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/http.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"
#include "base/platform.hpp"
#include "base/regex.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"

#include <array>
#include <map>
#include <stdexcept>

namespace corvane::legacy::halvern::ai_narrative {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Matched against the stripped line, so an indented table row or quote is kept back as well.
constexpr std::array<std::string_view, 4> SKIP_PREFIX = {"#", "|", "![", ">"};

// Has to equal the report's sentence byte for byte, because update_disclaimer finds it by plain
// search; a report worded otherwise keeps its own text.
constexpr std::string_view TEMPLATE_DISCLAIMER =
    "interpretations are template-computed and must be reviewed by the district team before publication.";
constexpr std::string_view AI_DISCLAIMER =
    "the narrative is AI-assisted (figures computed in code and validated against the source) and must be "
    "reviewed by the district team before publication.";

constexpr std::string_view EM_DASH = "\u2014";

// A failure of the exchange: the kind and text of the skipped line.
struct Skip {
    std::string kind;
    std::string text;
};

bool starts_with_any(std::string_view text) {
    for (const auto prefix : SKIP_PREFIX)
        if (text.starts_with(prefix)) return true;
    return false;
}

// A line break of any kind, so that a replacement stays one Markdown line.
bool holds_line_break(std::string_view text) {
    // Decoded to code points first: U+0085, U+2028 and U+2029 take several bytes in UTF-8, so
    // comparing single bytes would miss them.
    for (const char32_t c : base::to_u32(text))
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
    return false;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty()) return;
    // The search resumes after the inserted text, so a replacement that contains the search text
    // is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A text fit for one console line: the key replaced, control characters
// (a service's multi-line message) turned into blanks.
std::string scrub(std::string text, const std::optional<std::string>& key) {
    // Done before the blanking below, which could change the bytes of a key holding control
    // characters so that the search misses it.
    if (key && !key->empty()) replace_all(text, *key, "***");
    // The cast matters where char is signed: the bytes of accented UTF-8 letters are negative
    // there and would count as below 0x20.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// Unset or blank gives the fallback; otherwise the value must be above 0 and at most 86400 (24 *
// 3600). "0" or "90000" throws Skip, which ends the pass before a request goes out.
double seconds_from_env(const char* name, double fallback) {
    const auto value = base::env_text(name);
    if (!value || base::strip(*value).empty()) return fallback;
    double seconds = 0;
    // Written as !(seconds > 0) so that NaN, for which every comparison is false, is refused too.
    if (!base::parse_double(*value, seconds) || !(seconds > 0) || seconds > 24 * 3600)
        throw Skip{"bad setting", std::string(name) + " is not a number of seconds: " + base::quote_text(*value)};
    return seconds;
}

// What the key may hold: it goes into a header line.
void check_key(const std::string& key) {
    // A line break inside the key would end the header line early and turn the rest into another
    // header. The message leaves the key out because it gets printed.
    for (const unsigned char c : key)
        if (c < 0x20 || c == 0x7F) throw Skip{"bad setting", "the API key holds a control character"};
}

// The user message: {"paragraphs": [{"id": ..., "text": ...}, ...]} on one
// line, characters outside ASCII as they are.
std::string user_content(const std::vector<std::pair<std::string, std::string>>& items) {
    json paragraphs = json::array();
    for (const auto& [id, text] : items) paragraphs.push_back(json{{"id", id}, {"text", text}});
    return base::json_line(json{{"paragraphs", std::move(paragraphs)}}, false);
}

std::string request_body(const Settings& settings, const std::string& content, bool french) {
    json body;
    body["model"] = settings.model;
    // Caps the whole reply, all paragraphs together. An answer cut off there is no longer complete
    // JSON, so parse_rewrites fails and no part of it is applied.
    body["max_tokens"] = MAX_TOKENS;
    // The instructions stay in the system block, apart from the report text in the user message.
    // They are the same for every report in one language, which is what lets the service's prompt
    // cache reuse them.
    body["system"] = json::array(
        {json{{"type", "text"}, {"text", system_prompt(french)}, {"cache_control", json{{"type", "ephemeral"}}}}});
    body["messages"] = json::array({json{{"role", "user"}, {"content", content}}});
    return base::json_line(body, false);
}

// The service's own words for a refused request ({"error": {"message"}}),
// else the start of its answer.
std::string status_text(const base::HttpReply& reply) {
    std::string detail;
    try {
        const json parsed = base::parse_json(reply.body, "reply");
        // Each contains test has to come before its [], because parsed is const and nlohmann's
        // const operator[] must not be given a missing key.
        if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_object() &&
            parsed["error"].contains("message") && parsed["error"]["message"].is_string())
            detail = parsed["error"]["message"].get<std::string>();
    } catch (const std::exception&) {
    }
    if (detail.empty()) detail = reply.body;
    // The cut at 300 bytes can split a multi-byte character, so the lossy decoding comes after it.
    detail = detail.size() > 300 ? base::decode_utf8_lossy(detail.substr(0, 300)) + "..."
                                 : base::decode_utf8_lossy(detail);
    return "HTTP " + std::to_string(reply.status) + (detail.empty() ? "" : ": " + detail);
}

// The reply's text blocks joined.
std::string reply_text(const base::HttpReply& reply) {
    json parsed;
    try {
        parsed = base::parse_json(reply.body, "reply");
    } catch (const base::ValueError&) {
        throw Skip{"bad reply", "the service's reply is not JSON"};
    }
    std::string raw;
    // JSON without a content array gives an empty text, which parse_rewrites then refuses as
    // holding no object.
    if (!parsed.is_object() || !parsed.contains("content") || !parsed["content"].is_array()) return raw;
    // Blocks are joined with nothing between them, so an answer spread over two text blocks
    // becomes whole JSON again; blocks of other types are passed over.
    for (const auto& block : parsed["content"]) {
        if (block.is_object() && block.contains("type") && block["type"] == "text" && block.contains("text") &&
            block["text"].is_string())
            raw += block["text"].get<std::string>();
    }
    return raw;
}

// One exchange: the reply text, or Skip.
std::string ask_service(const Settings& settings, const std::string& content, bool french) {
    // Dereferenced without a test: enhance_markdown returns early when the key is unset or empty,
    // and any new caller must do the same.
    check_key(*settings.api_key);
    base::HttpRequest request;
    request.url = base::env_text("CORVANE_AI_URL").value_or(std::string(DEFAULT_URL));
    // value_or covers an unset variable; this covers one set to blanks.
    if (base::strip(request.url).empty()) request.url = std::string(DEFAULT_URL);
    request.connect_timeout_s = seconds_from_env("CORVANE_AI_CONNECT_TIMEOUT", DEFAULT_CONNECT_TIMEOUT_S);
    request.total_timeout_s = seconds_from_env("CORVANE_AI_TIMEOUT", DEFAULT_TIMEOUT_S);
    request.headers = {{"x-api-key", *settings.api_key},
                       {"anthropic-version", std::string(API_VERSION)},
                       {"content-type", "application/json"}};
    request.body = request_body(settings, content, french);
    base::HttpReply reply;
    try {
        reply = base::http_post(request);
    } catch (const base::HttpError& e) {
        // at() throws std::out_of_range for a kind missing here, and enhance_markdown catches only
        // Skip, so a new HttpError kind needs its entry in this table.
        static const std::map<base::HttpError::Kind, std::string> kinds = {
            {base::HttpError::Kind::REFUSED, "request refused"},
            {base::HttpError::Kind::TIMEOUT, "timeout"},
            {base::HttpError::Kind::CONNECTION, "no connection"},
        };
        throw Skip{kinds.at(e.kind()), e.what()};
    }
    if (reply.status != 200) throw Skip{"service error", status_text(reply)};
    return reply_text(reply);
}

// Whether the trimmed replacement may stand in for the line: one prose
// line whose numbers all occur on the line.
enum class Verdict { SKIP, SAME, APPLY, REJECT };
// SKIP means nothing usable came back, a non-string or only blanks, and is not counted; REJECT is
// counted and reported. The caller uses trimmed on APPLY alone. For the line "Coverage rose from
// 38% to 45.2%", a rewrite saying "45%" is rejected, since 45 is not among 38 and 45.2.
Verdict judge(const json& replacement, const std::string& line, bool french, const std::string& key,
             std::string& trimmed) {
    if (!replacement.is_string()) return Verdict::SKIP;
    trimmed = base::strip(replacement.get<std::string>());
    if (trimmed.empty()) return Verdict::SKIP;
    // The test that chose the line is applied to its rewrite too, so prose cannot turn into a
    // heading, table row or note and change the report's structure.
    if (holds_line_break(trimmed) || !is_narrative(trimmed)) return Verdict::REJECT;
    // A reply that echoes the key never reaches the report.
    if (trimmed.find(key) != std::string::npos) return Verdict::REJECT;
    // Numbers are compared as text: "45.0" does not match "45", so a change in the number of
    // decimals is refused as well.
    const auto line_numbers = number_cores(line, french);
    for (const auto& number : number_cores(trimmed, french))
        if (!line_numbers.contains(number)) return Verdict::REJECT;
    return trimmed == line ? Verdict::SAME : Verdict::APPLY;
}

// Splits at "\n" alone and keeps the empty piece after a final break: "a\nb\n" gives "a", "b" and
// "". join_lines therefore restores the exact text.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace

// The reply form asked for at the end is the one parse_rewrites reads, and the number styles are
// those number_cores reads, so these must change together.
std::string system_prompt(bool french) {
    const std::string language = french ? "French" : "English";
    // The no-break space is the one number_cores joins digit groups on; with an ordinary space
    // "100 000" would read as the two numbers 100 and 000.
    const std::string per = french ? "pour 100\u00A0000" : "per 100,000";
    const std::string share = french ? "35,3\u00A0%" : "35.3%";
    return "You are the editor of official district health reports for a District Medical Officer in the Lowmarch "
           "Region of Rezurado. You receive a JSON array of short paragraphs. Each paragraph was drafted by a "
           "deterministic program and carries figures already computed from official DHIS2 health data.\n"
           "\n"
           "Your ONLY task is to rewrite each paragraph so it reads as fluent, confident, professional public-health " +
           language +
           " fit for a signed halvern report. Improve flow, word choice and readability; prefer active voice; keep "
           "one paragraph per input.\n"
           "\n"
           "ABSOLUTE RULES \u2014 breaking any of these makes your output unusable:\n"
           "1. Reproduce every number EXACTLY as written: same digits, same decimals, same \"%\", same \"" +
           per + "\". Never round, never convert a number into words (do NOT turn \"" + share +
           "\" into \"about a third\"), never recompute, and never introduce a number that is not already present in "
           "that same paragraph.\n"
           "2. Do not invent facts, causes, diagnoses, or recommendations that are not already stated or directly "
           "implied in the paragraph. You may sharpen an interpretation that is already there; you may not add a new "
           "one.\n"
           "3. Preserve the existing markdown bold (**...**) around figures that already have it, and keep place and "
           "facility names spelt exactly as given.\n"
           "4. Never mention figures, charts, tables, or \"see below\" \u2014 those are inserted separately.\n"
           "5. Keep the same language as the input (" +
           language +
           "). If a paragraph is text inside square brackets (a user placeholder) or is already clear and correct, "
           "return it unchanged.\n"
           "\n"
           "Return ONLY a JSON object, no prose and no code fences, of the exact form:\n"
           "{\"paragraphs\":[{\"id\":\"<id>\",\"text\":\"<rewritten paragraph>\"}]}\n"
           "with exactly one entry per input id.";
}

fs::path CONFIG_PATH() { return apppaths::data("ai_config.json"); }

// A non-empty text is true whatever it says, so "enabled": "false" in quotes turns the pass on,
// while a bare false keeps it off.
bool truthy(const json& value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value != 0;
    // json::empty() is false for every text, the empty one included.
    if (value.is_string()) return !value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return !value.empty();
    return true;
}

Settings load_config() {
    Settings settings;
    const fs::path path = CONFIG_PATH();
    std::error_code ec;
    // With the error_code overload a failed lookup counts as no file instead of throwing.
    if (fs::exists(path, ec)) {
        json parsed;
        try {
            const std::string bytes = base::read_file(path);
            // Bytes that are not UTF-8 leave parsed null, and the object test below then keeps the
            // start values.
            if (base::is_valid_utf8(bytes)) parsed = base::parse_json(bytes, base::path_text(path.filename()));
        } catch (const std::exception&) {
            // A broken settings file leaves enabled at false, so the pass stays off and the report
            // is still produced.
            parsed = nullptr;
        }
        if (parsed.is_object()) {
            for (const auto& [name, value] : parsed.items()) {
                if (value.is_null()) continue;
                if (name == "api_key") {
                    if (!value.is_string()) continue;
                    // Only a file that really holds a key is checked for who may read it. A
                    // refused key leaves api_key unset, and the reason waits in key_refused for
                    // enhance_markdown to print.
                    if (!value.get<std::string>().empty() && base::readable_by_others(path))
                        settings.key_refused = base::path_text(path.filename()) +
                                               " may be read by other users, so its api_key is not used "
                                               "(make the file readable by its owner only)";
                    else
                        settings.api_key = value.get<std::string>();
                } else if (name == "model") {
                    if (value.is_string()) settings.model = value.get<std::string>();
                } else if (name == "enabled") {
                    // Kept as raw JSON of whatever type; truthy decides what it means.
                    settings.enabled = value;
                }
            }
        }
    }
    // The environment wins over the file. Clearing key_refused drops the complaint about a file
    // key that is no longer needed.
    if (const auto key = base::env_text("ANTHROPIC_API_KEY"); key && !key->empty()) {
        settings.api_key = *key;
        settings.key_refused.clear();
    }
    return settings;
}

// Serves twice: enhance_markdown picks the lines to send with it, and judge tests each rewrite
// with it. Asking for two ASCII letters keeps out rules such as "---" and lines of bare figures.
bool is_narrative(std::string_view line) {
    static const base::Regex two_letters("[A-Za-z].*[A-Za-z]");
    const std::string trimmed = base::strip(line);
    if (trimmed.empty() || starts_with_any(trimmed)) return false;
    // front() and back() need a non-empty text, which the test above ensures.
    if (trimmed.front() == '_' && trimmed.back() == '_') return false;
    return two_letters.contains(trimmed);
}

// Works in two steps: a wide pattern takes each run of digits and separators whole, then a strict
// one decides whether it is well formed. English "1,234.5" passes and becomes "1234.5"; "12,34" is
// taken whole, fails the strict pattern and stays "12,34".
std::set<std::string> number_cores(std::string_view text, bool french) {
    // Every run of digits with the separators the language puts between
    // them, taken whole so that a number written otherwise ("145,0" or
    // "473,1,038" in English) is seen as one malformed number rather than
    // as the digits of another.
    static const base::Regex english_run("\\d[\\d,]*(?:\\.\\d+)?");
    static const base::Regex english_number("(?:\\d{1,3}(?:,\\d{3})*|\\d+)(?:\\.\\d+)?");
    // Groups of three after a no-break space (U+00A0, U+202F), then a
    // decimal comma.
    static const base::Regex french_run("\\d+(?:[\u00A0\u202F]\\d{3}(?!\\d))*(?:[,.]\\d+)*");
    // The lookahead in the run pattern ends a number before a group of four digits: "5", a
    // no-break space and "2026" are two numbers, while "12", a no-break space and "345,6" become
    // "12345,6".
    static const base::Regex french_number("\\d+(?:[\u00A0\u202F]\\d{3})*(?:,\\d+)?");
    std::set<std::string> out;
    for (const auto& match : (french ? french_run : english_run).find_all(text)) {
        std::string number = match.str();
        // A comma after the number ends a clause ("12, 14 and 20").
        if (!french)
            while (number.ends_with(',')) number.pop_back();
        // A malformed number is kept as written: its separators make it
        // equal to no well-formed number, only to the same text.
        if (!(french ? french_number : english_number).fullmatch(number)) {
            out.insert(std::move(number));
            continue;
        }
        if (french) {
            replace_all(number, "\u00A0", "");
            replace_all(number, "\u202F", "");
        } else {
            // Only the thousands commas go; the decimal point stays, so 12.5 and 125 remain
            // different.
            replace_all(number, ",", "");
        }
        out.insert(std::move(number));
    }
    return out;
}

// Parses from the first "{" to the last "}", so a sentence or a code fence around the object does
// no harm. Texts are passed on as whatever JSON type they have, and judge skips those that are not
// strings.
std::vector<std::pair<std::string, json>> parse_rewrites(std::string_view raw) {
    std::string text = base::strip(raw);
    if (text.starts_with("```")) {
        const std::size_t first = text.find_first_not_of('`');
        const std::size_t last = text.find_last_not_of('`');
        // A text of nothing but backticks has no first other character; it becomes empty and fails
        // the brace test below.
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        if (const std::size_t brace = text.find('{'); brace != std::string::npos) text = text.substr(brace);
    }
    const std::size_t open = text.find('{');
    const std::size_t close = text.rfind('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        throw base::ValueError("no JSON object in model reply");
    const json parsed = base::parse_json(std::string_view(text).substr(open, close - open + 1), "model reply");

    std::vector<std::pair<std::string, json>> rewrites;
    // Maps an id to its index in rewrites, so a repeated id overwrites in place: p3, p7, p3 gives
    // p3 with its second text, then p7.
    std::map<std::string, std::size_t> position;
    if (!parsed.is_object() || !parsed.contains("paragraphs")) return rewrites;
    const json& paragraphs = parsed["paragraphs"];
    // An object or a text here gives no rewrites, whereas a number, a boolean or null throws.
    if (paragraphs.is_object() || paragraphs.is_string()) return rewrites;
    if (!paragraphs.is_array()) throw base::ValueError("'paragraphs' is not a list");
    for (const auto& entry : paragraphs) {
        // An incomplete entry is dropped on its own and the others still count; an id that is a
        // list or an object fails the whole reply.
        if (!entry.is_object() || !entry.contains("id") || !entry.contains("text")) continue;
        const json& id = entry["id"];
        if (id.is_array() || id.is_object()) throw base::ValueError("a paragraph id is not a single value");
        // A number, true, false or null names no line.
        if (!id.is_string()) continue;
        const std::string key = id.get<std::string>();
        if (const auto at = position.find(key); at != position.end()) {
            rewrites[at->second].second = entry["text"];
        } else {
            position.emplace(key, rewrites.size());
            rewrites.emplace_back(key, entry["text"]);
        }
    }
    return rewrites;
}

std::string update_disclaimer(std::string_view md_text) {
    std::string out(md_text);
    replace_all(out, TEMPLATE_DISCLAIMER, AI_DISCLAIMER);
    return out;
}

// The checks run from enabled to key to prose, so a request is sent only when the pass is on, a
// key is at hand and there is a line to polish.
std::string enhance_markdown(const std::string& md_text, bool french, std::ostream& out) {
    const Settings settings = load_config();
    if (!truthy(settings.enabled)) return md_text;
    if (!settings.api_key || settings.api_key->empty()) {
        if (!settings.key_refused.empty())
            out << "[ai] narrative pass skipped (unsafe key file: " << settings.key_refused
                << "); emitting template report unchanged." << std::endl;
        return md_text;
    }

    std::vector<std::string> lines = split_lines(md_text);
    std::vector<std::pair<std::string, std::string>> items;
    std::map<std::string, std::size_t> line_of;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!is_narrative(lines[i])) continue;
        // The id is "p" and the zero-based line index, so the third line is "p2". The indexes stay
        // valid because judge refuses any rewrite with a line break, which keeps the number of
        // lines constant.
        const std::string id = "p" + std::to_string(i);
        line_of.emplace(id, i);
        items.emplace_back(id, lines[i]);
    }
    if (items.empty()) return md_text;

    std::vector<std::pair<std::string, json>> rewrites;
    try {
        const std::string raw = ask_service(settings, user_content(items), french);
        // Turns a refused reply into a Skip, so that the handler below words it like any other
        // skipped pass.
        try {
            rewrites = parse_rewrites(raw);
        } catch (const base::ValueError& e) {
            throw Skip{"bad reply", e.what()};
        }
    } catch (const Skip& skip) {
        // The whole message is scrubbed, since the service's own words may repeat the key or run
        // over several lines.
        out << scrub("[ai] narrative pass skipped (" + skip.kind + ": " + skip.text +
                         "); emitting template report unchanged.",
                     settings.api_key)
            << std::endl;
        return md_text;
    }

    int applied = 0;
    int rejected = 0;
    for (const auto& [id, replacement] : rewrites) {
        const auto at = line_of.find(id);
        // An id that was never sent has no line to replace and is ignored.
        if (at == line_of.end()) continue;
        std::string trimmed;
        // parse_rewrites yields each id once, so a line is judged against its template text and
        // never against an earlier rewrite.
        switch (judge(replacement, lines[at->second], french, *settings.api_key, trimmed)) {
        case Verdict::APPLY:
            lines[at->second] = std::move(trimmed);
            ++applied;
            break;
        case Verdict::REJECT:
            ++rejected;
            break;
        case Verdict::SKIP:
        case Verdict::SAME:
            break;
        }
    }

    // The disclaimer changes only when at least one rewrite went in, so a report left as written
    // is not labelled AI-assisted.
    if (applied > 0) {
        std::string polished = update_disclaimer(join_lines(lines));
        out << "[ai] narrative polished: " << applied << " paragraph(s) rewritten";
        if (rejected > 0) out << ", " << rejected << " rejected for figure mismatch (kept template)";
        out << " " << EM_DASH << " model " << scrub(settings.model, settings.api_key) << "." << std::endl;
        return polished;
    }
    if (rejected > 0)
        out << "[ai] all " << rejected << " rewrites failed figure validation " << EM_DASH
            << " emitting template report unchanged." << std::endl;
    return md_text;
}

void enhance_file(const fs::path& path, std::ostream& out) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    const std::string bytes = base::read_file(path);
    // Checked before any other work, so a file in another encoding ends in an error to the caller
    // and is not written.
    if (!base::is_valid_utf8(bytes)) throw base::ValueError(base::path_text(path) + ": not UTF-8 text");
    std::string text;
    text.reserve(bytes.size());
    // "\r\n" and a lone "\r" each become one "\n", because split_lines knows no other break:
    // "a\r\nb\rc" gives "a\nb\nc".
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text += bytes[i];
        }
    }
    const bool french = base::name_has_suffix(base::path_text(path.filename()), "_fr.md");
    const std::string result = enhance_markdown(text, french, out);
    // Compared with the evened-out text and not with the bytes read, so a file whose only
    // difference is its line ends is not rewritten.
    if (result != text) base::write_file_atomic(path, base::text_file_line_ends(result));
}

}  // namespace corvane::legacy::halvern::ai_narrative
