/*
 * Turns a folder of JSON definition files into programmes of indicators with compiled patterns,
 * and answers lookups by name, classification of element names and a fingerprint from them.
 * Nothing is read until a caller asks: load_all() or index() then fills the memos in one shared
 * State, which later calls reuse until reset(). Helpers ending in `_locked` expect the caller to
 * hold the State's mutex, while load_file and the parsing under it touch no shared state. A folder
 * given to set_definitions() counts from the next load, so it is set before the first use or
 * followed by reset().
 */
#include "core/indicators/registry.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "base/text_hash.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/unicode.hpp"
#include "core/paths.hpp"

namespace corvane::core::indicators::registry {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {


// The registry's memos. Loaded records are never freed: reset() moves them
// to `retired`, so a reference handed out earlier stays valid.
struct State {
    // Guards every field below. It is not recursive, so code running under it must not call
    // load_all(), index(), classify() or anything else that locks it again.
    std::mutex mutex;
    std::optional<fs::path> definitions;
    std::shared_ptr<const Programmes> programmes;
    // Its entries hold plain pointers to the indicators inside `programmes`, so the two are built
    // from the same load and dropped together.
    std::shared_ptr<const std::vector<IndexEntry>> index;
    // Element name -> the qualified indicator names classify() found for it; a name nothing
    // matched is held too, with an empty list.
    base::TextMap<std::vector<std::string>> memo;
    // shared_ptr<const void> keeps each object's own deleter, so one list can hold both programme
    // sets and indexes. It grows with each reset that finds something loaded.
    std::vector<std::shared_ptr<const void>> retired;
};

// A local static is built on first use, and the language makes that safe between threads, so
// callers do not depend on the order of static initialisation.
State& state() {
    static State s;
    return s;
}

// Patterns of every field, same_line included, are compiled here, so case is ignored in all of
// them. Copies of an Indicator share the compiled expression.
Pattern compile_text(const std::string& text) {
    return std::make_shared<const base::Regex>(text, base::Regex::IGNORECASE);
}

[[noreturn]] void wrong_type(std::string_view key, std::string_view expected, const json& value) {
    throw base::ValueError("'" + std::string(key) + "' must be " + std::string(expected) + ", not " +
                           std::string(value.type_name()));
}

// A text field: the default when missing, the empty text for null.
std::string text_field(const json& object, std::string_view key, const std::string& fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_null()) return {};
    if (!it->is_string()) wrong_type(key, "text", *it);
    return it->get<std::string>();
}

// Null means the key is missing; a key holding JSON null gives a pointer to that null, and callers
// treat the two differently. The pointer is into `object` and lives no longer than it.
const json* member(const json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

json parse_definition(const fs::path& path) {
    const std::string bytes = base::read_file(path);
    // The JSON reader would step over a byte-order mark without a word; a
    // definition file must be plain UTF-8, so one is refused here.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        throw base::ValueError("Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 column 1 (char 0)");
    }
    // The mark refused above is itself valid UTF-8, so this check alone would let it through.
    if (!base::is_valid_utf8(bytes)) {
        throw base::ValueError("'utf-8' codec can't decode " + base::path_text(path) + ": invalid UTF-8");
    }
    return base::parse_json(bytes, base::path_text(path));
}

// The words "period_value" and "total_value" take, in the order they are
// listed in the refusal of any other.
constexpr std::pair<std::string_view, PeriodValue> PERIOD_VALUES[] = {
    {"sum", PeriodValue::sum}, {"max", PeriodValue::max}, {"min", PeriodValue::min}, {"last", PeriodValue::last}};
// "sum" must stay first in both tables: rule_field takes the first entry as the value of a missing
// field, and rule_name falls back on it.
constexpr std::pair<std::string_view, TotalValue> TOTAL_VALUES[] = {
    {"sum", TotalValue::sum}, {"max", TotalValue::max}, {"min", TotalValue::min}};

// Missing: a sum, as every count is. Anything else than one of the words
// (null and a word in other capitals included) is refused, so that a typo
// in a hand-edited file cannot add temperatures up.
template <class Rule, std::size_t N>
Rule rule_field(const std::string& key, const json& object, const char* field,
                const std::pair<std::string_view, Rule> (&words)[N]) {
    const json* value = member(object, field);
    if (!value) return words[0].second;
    if (value->is_string()) {
        for (const auto& [word, rule] : words)
            if (value->get_ref<const std::string&>() == word) return rule;
    }
    // The refusal quotes the value as JSON: "Sum" for period_value ends in: must be one of sum,
    // max, min, last, not "Sum".
    std::string listed;
    for (const auto& [word, rule] : words) listed += (listed.empty() ? "" : ", ") + std::string(word);
    throw base::ValueError("'" + std::string(field) + "' of '" + key + "' must be one of " + listed + ", not " +
                           value->dump());
}

template <class Rule, std::size_t N>
std::string_view rule_name(Rule rule, const std::pair<std::string_view, Rule> (&words)[N]) {
    for (const auto& [word, held] : words)
        if (held == rule) return word;
    return words[0].first;
}

// `raw` already has the file's defaults laid under the indicator's own fields. The first bad field
// throws, so no half-read indicator is returned.
Indicator read_indicator(const std::string& key, const json& raw, const std::string& programme) {
    Indicator ind;
    ind.key = key;
    const json* match = member(raw, "match");
    // The one required field. Unlike the optional patterns, where an empty text means none, an
    // empty "match" is compiled like any other.
    if (!match) throw LookupError("'match'");
    if (!match->is_string()) wrong_type("match", "text", *match);
    ind.pattern = compile_text(match->get<std::string>());
    ind.label_en = text_field(raw, "label_en", key);
    // A missing French label takes the English one when the file gives it, else the key. A null
    // label is the empty text and does not fall back.
    ind.label_fr = text_field(raw, "label_fr", raw.contains("label_en") ? ind.label_en : key);
    ind.programme = programme;
    if (const json* d = member(raw, "denominator"); d && !d->is_null()) {
        if (!d->is_string()) wrong_type("denominator", "text", *d);
        ind.denominator = d->get<std::string>();
    }
    ind.category = compile_optional(member(raw, "category"));
    ind.category_exclude = compile_optional(member(raw, "category_exclude"));
    ind.exclude = compile_optional(member(raw, "exclude"));
    // The patterns keep the order of the list. One entry that is not text refuses the whole
    // indicator.
    if (const json* lines = member(raw, "same_line"); lines && !lines->is_null()) {
        if (!lines->is_array()) wrong_type("same_line", "a list of texts", *lines);
        for (const json& line : *lines) {
            if (!line.is_string()) wrong_type("same_line", "a list of texts", line);
            ind.same_line.push_back(compile_text(line.get<std::string>()));
        }
    }
    ind.unit = text_field(raw, "unit", "count");
    ind.notes = text_field(raw, "notes", "");
    ind.period_value = rule_field(key, raw, "period_value", PERIOD_VALUES);
    ind.total_value = rule_field(key, raw, "total_value", TOTAL_VALUES);
    return ind;
}

// The length test comes first because size() - 5 would wrap round for a shorter name and substr
// would throw. "A.JSON" passes.
bool ends_with_json(const std::string& name) {
    return name.size() >= 5 && base::to_lower(name.substr(name.size() - 5)) == ".json";
}

fs::path definitions_locked(State& s) {
    if (s.definitions) return *s.definitions;
    return fs::absolute(paths::res("core", "indicators", "definitions"));
}

// The set is stored only once every file has loaded: if one throws, the memo stays empty and the
// next call reads the folder again.
std::shared_ptr<const Programmes> load_locked(State& s) {
    if (s.programmes) return s.programmes;
    auto loaded = std::make_shared<Programmes>();
    const fs::path folder = definitions_locked(s);
    std::error_code ec;
    // With the error code a missing folder is simply false, not an exception. The result is then
    // an empty set, remembered like any other until reset().
    if (fs::is_directory(folder, ec)) {
        std::vector<std::pair<std::string, fs::path>> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = base::path_text(entry.path().filename());
            if (!ends_with_json(name) || entry.is_directory()) continue;
            files.emplace_back(base::to_lower(name), entry.path());
        }
        // A directory is listed in no set order. Sorting by lowered name, then path, gives the
        // programmes a stable order: "a.json" comes before "B.json".
        std::sort(files.begin(), files.end());
        for (const auto& [lowered, path] : files) {
            Programme p = load_file(path);
            // The name is copied first because the arguments of a call are evaluated in no fixed
            // order, and the move could empty p.name before it is read.
            const std::string name = p.name;
            loaded->set(name, std::move(p));
        }
    }
    s.programmes = std::move(loaded);
    return s.programmes;
}

// Flattens the programmes into "programme.key" entries, in load order and then in the order of
// each programme's indicators. The pointers stay good because a loaded set is const and reset()
// retires it instead of freeing it.
std::shared_ptr<const std::vector<IndexEntry>> index_locked(State& s) {
    if (s.index) return s.index;
    auto programmes = load_locked(s);
    auto built = std::make_shared<std::vector<IndexEntry>>();
    for (const auto& [name, prog] : *programmes) {
        for (const auto& [key, ind] : prog.indicators) built->push_back({name + "." + key, &ind});
    }
    s.index = std::move(built);
    return s.index;
}

// Two lowercase digits per byte, the high half first: 0x3A gives 3 and then 10, written "3a".
std::string hex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

// The digest is 32 bytes, so the text is 64 characters. EVP_Digest returns 1 only on success.
std::string sha256_hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    return hex(digest, length);
}

}  // namespace

// ---- Records ---------------------------------------------------------------

std::string_view period_value_name(PeriodValue rule) { return rule_name(rule, PERIOD_VALUES); }
std::string_view total_value_name(TotalValue rule) { return rule_name(rule, TOTAL_VALUES); }

// The exclusion wins over the pattern. `pattern` is used without a null test: read_indicator
// always sets it, and an Indicator made any other way must do so too.
bool Indicator::matches(std::string_view element_name) const {
    if (exclude && exclude->contains(element_name)) return false;
    return pattern->contains(element_name);
}

// A row with no category name, or an empty one, is tested as "default", so a category pattern can
// take or refuse such rows by that word. The exclusion is tested first; with no `category`
// pattern, whatever it leaves is accepted.
bool Indicator::accepts_category(std::optional<std::string_view> category_name) const {
    std::string_view name = category_name && !category_name->empty() ? *category_name : "default";
    if (category_exclude && category_exclude->contains(name)) return false;
    if (!category) return true;
    return category->contains(name);
}

// "fr" and "fr-CA" give the French label; anything else, "FR" and the empty text included, gives
// the English one. The reference lives as long as the indicator.
const std::string& Indicator::label(std::string_view lang) const {
    return lang.starts_with("fr") ? label_fr : label_en;
}

// ---- Loading ---------------------------------------------------------------

fs::path DEFINITIONS() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return definitions_locked(s);
}

// A relative folder is fixed against the working directory of this moment. What is already loaded
// stays in use until reset().
void set_definitions(const fs::path& folder) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.definitions = fs::absolute(folder);
}

// Missing, null and empty all give a null Pattern, which matches() and accepts_category() read as
// "no such condition".
Pattern compile_optional(const json* value) {
    if (!value || value->is_null()) return nullptr;
    if (!value->is_string()) throw base::ValueError(std::string("a pattern must be text, not ") + value->type_name());
    const std::string& text = value->get_ref<const std::string&>();
    if (text.empty()) return nullptr;
    return compile_text(text);
}

// Reads one file without the lock or the memos, so load_locked can call it while holding the
// mutex. A bad field in one indicator refuses the whole file.
Programme load_file(const fs::path& path) {
    const json raw = parse_definition(path);
    if (!raw.is_object()) wrong_type("the definition file", "an object", raw);
    const std::string stem = base::path_text(path.stem());

    Programme prog;
    prog.name = text_field(raw, "name", stem);
    prog.label_en = text_field(raw, "label_en", stem);
    prog.label_fr = text_field(raw, "label_fr", raw.contains("label_en") ? prog.label_en : stem);
    // These three sections are kept as raw JSON; their content is not checked here.
    if (const json* v = member(raw, "rules")) prog.rules = *v;
    if (const json* v = member(raw, "performance")) prog.performance = *v;
    if (const json* v = member(raw, "review")) prog.review = *v;

    static const json empty_object = json::object();
    const json* defaults = member(raw, "defaults");
    if (!defaults) defaults = &empty_object;
    const json* indicators = member(raw, "indicators");
    if (!indicators) indicators = &empty_object;
    if (!indicators->is_object()) wrong_type("indicators", "an object", *indicators);

    for (const auto& [key, value] : indicators->items()) {
        if (!defaults->is_object()) wrong_type("defaults", "an object", *defaults);
        if (!value.is_object()) wrong_type(key, "an object", value);
        json merged = json::object();
        // Only these three fields are taken from "defaults"; any other key there has no effect on
        // the indicators.
        for (const char* k : {"exclude", "category", "category_exclude"}) {
            if (auto it = defaults->find(k); it != defaults->end()) merged[k] = *it;
        }
        // The indicator's own fields go in last and replace the defaults. An explicit null counts:
        // with a default "category", an indicator saying "category": null ends up with no category
        // pattern.
        for (const auto& [k, v] : value.items()) merged[k] = v;
        prog.indicators.set(key, read_indicator(key, merged, prog.name));
    }
    return prog;
}

// The reference is used after the lock is released. That works because a loaded set is not changed
// again and reset() keeps it alive.
const Programmes& load_all() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return *load_locked(s);
}

// An unknown name throws, listing the loaded names sorted, or "none" when the set is empty.
const Programme& programme(std::string_view name) {
    const Programmes& all = load_all();
    if (const Programme* p = all.find(name)) return *p;
    std::vector<std::string> names;
    for (const auto& [n, p] : all) names.push_back(n);
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
    throw LookupError("No indicator definitions named '" + std::string(name) + "'. Loaded: " +
                      (names.empty() ? std::string("none") : list) + ".");
}

// Programmes and index are both retired, since references to either may still be in use. The memo
// can be cleared outright because classify() hands out copies. The chosen folder is kept, and
// files are read again at the next call that needs them.
void reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.programmes) s.retired.push_back(s.programmes);
    if (s.index) s.retired.push_back(s.index);
    s.programmes.reset();
    s.index.reset();
    s.memo.clear();
}

// ---- Classification, filter, fingerprint -----------------------------------

const std::vector<IndexEntry>& index() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return *index_locked(s);
}

// The lock covers the memo and the fetching of the index, not the pattern matching, so several
// threads can test names at once. Two of them may work out the same name, with the same answer.
std::vector<std::string> classify(std::string_view element_name) {
    State& s = state();
    std::shared_ptr<const std::vector<IndexEntry>> idx;
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.memo.find(element_name); it != s.memo.end()) return it->second;
        idx = index_locked(s);
    }
    std::vector<std::string> names;
    for (const IndexEntry& entry : *idx) {
        if (entry.indicator->matches(element_name)) names.push_back(entry.qualified);
    }
    std::lock_guard lock(s.mutex);
    // A reset while the names were tested makes this answer stale: keep it
    // out of the new memo.
    if (s.index == idx) s.memo.emplace(std::string(element_name), names);
    return names;
}

// One line per indicator, sorted by programme name and then key, so the order of files or of
// entries does not change the text. Programme b with key x and programme a with keys z, y give the
// lines a.y, a.z, b.x.
std::string fingerprint_text() {
    const Programmes& all = load_all();
    std::vector<const Programme*> progs;
    for (const auto& [name, prog] : all) progs.push_back(&prog);
    std::sort(progs.begin(), progs.end(), [](const Programme* a, const Programme* b) { return a->name < b->name; });
    std::string text;
    bool first = true;
    for (const Programme* prog : progs) {
        std::vector<const Indicator*> inds;
        for (const auto& [key, ind] : prog->indicators) inds.push_back(&ind);
        std::sort(inds.begin(), inds.end(), [](const Indicator* a, const Indicator* b) { return a->key < b->key; });
        for (const Indicator* ind : inds) {
            // Line breaks go between lines only; with no indicators the text is empty.
            if (!first) text += '\n';
            first = false;
            text += prog->name + "." + ind->key + "=" + ind->match_text();
        }
    }
    return text;
}

// The first 16 hex digits stand for 8 bytes of the digest.
std::string fingerprint() { return sha256_hex(fingerprint_text()).substr(0, 16); }

const Indicator& resolve(std::string_view name) {
    // The split is at the first dot: "a.b.c" is programme "a", key "b.c", so a key may hold dots
    // but a programme reached this way may not.
    const std::size_t dot = name.find('.');
    const std::string_view prog_name = name.substr(0, dot);
    // Without a dot the key is empty and the whole name is the programme. The test is needed
    // because npos + 1 wraps to 0, which would make the whole name the key.
    const std::string_view key = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    const Programme& prog = programme(prog_name);
    if (const Indicator* ind = prog.get(key)) return *ind;
    throw LookupError("'" + std::string(prog_name) + "' has no indicator '" + std::string(key) + "'.");
}

}  // namespace corvane::core::indicators::registry
