#pragma once
// The optional rewrite of a finished report's prose by the Anthropic
// Messages API, which never lets a figure change.
//
//   ai_narrative::enhance_file(apppaths::data("reports", "District_Dunor_2026Q1_fr.md"));
//
// Off unless ai_config.json in the data home sets "enabled": true and a key
// is at hand (ANTHROPIC_API_KEY, else the file's "api_key", which counts only
// while no other user may read the file). Only prose lines travel: headings,
// table rows, image lines, note boxes and "_notes_" never leave the machine.
// A rewrite is taken only when it stays one prose line and brings in no
// number its line lacks; every other outcome leaves the report as written,
// with one "[ai]" line on `out` saying why. The key goes only into the
// request header: no message, file or line holds it.
//
// The service: CORVANE_AI_URL (default the public https endpoint; plain http
// only to this computer), CORVANE_AI_CONNECT_TIMEOUT and CORVANE_AI_TIMEOUT
// in seconds (10 and 120). A request past either ends in the skipped line.
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvane::legacy::halvern::ai_narrative {

inline constexpr std::string_view DEFAULT_MODEL = "claude-opus-4-8";
inline constexpr std::string_view DEFAULT_URL = "https://api.anthropic.com/v1/messages";
inline constexpr std::string_view API_VERSION = "2023-06-01";
inline constexpr int MAX_TOKENS = 8000;
inline constexpr double DEFAULT_CONNECT_TIMEOUT_S = 10.0;
inline constexpr double DEFAULT_TIMEOUT_S = 120.0;

// The instruction text of the system block; the French one asks for French
// and names the French number style.
std::string system_prompt(bool french);

// Settings: ai_config.json in the data home, read afresh at every call
// (the data home as set when the call is made).
std::filesystem::path CONFIG_PATH();

struct Settings {
    std::optional<std::string> api_key;
    std::string model = std::string(DEFAULT_MODEL);
    nlohmann::ordered_json enabled = false;
    // Why the file's key was set aside (the file readable by other users);
    // empty when it was not.
    std::string key_refused;
};
// The file's members over the start values (a null member keeps the start
// value; an unreadable file or one that is not a JSON object is ignored),
// then ANTHROPIC_API_KEY when set and not empty.
Settings load_config();
// False for false, null, 0, "", [] and {}; true for every other value.
bool truthy(const nlohmann::ordered_json& value);

// Whether one report line is prose that may be sent.
bool is_narrative(std::string_view line);
// The numbers of a text as texts, read in the report's language. English
// reading drops the thousands commas of a well-grouped number (58,181 is
// 58181). French reading keeps the decimal comma ("35,3" and "3,53"
// differ) and joins groups split by a no-break space ("58 181" is 58181).
// A number whose separators the language does not write so (English
// "145,0" or "473,1,038", French "1.038" or "1,2,3") stays as written, so
// that it equals no number of the template line but the same text.
std::set<std::string> number_cores(std::string_view text, bool french = false);

// The replacements of the model's reply, by id in first-seen order, a later
// entry of an id replacing the earlier text. Throws base::ValueError
// "no JSON object in model reply", or the JSON parser's own failure.
std::vector<std::pair<std::string, nlohmann::ordered_json>> parse_rewrites(std::string_view raw);

// The English header note's disclaimer swapped for the AI-assisted one.
std::string update_disclaimer(std::string_view md_text);

// The report with its prose polished, or md_text itself.
std::string enhance_markdown(const std::string& md_text, bool french = false, std::ostream& out = std::cout);

// Rewrites the Markdown file in place when the pass changed its text
// (French when its name ends in "_fr.md"); a missing file is left alone.
// Errors reading or writing the file reach the caller.
void enhance_file(const std::filesystem::path& path, std::ostream& out = std::cout);

}  // namespace corvane::legacy::halvern::ai_narrative
