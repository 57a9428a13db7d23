// The import: fetched files read into rows and merged into the parsed cache.
//
// What an import replaces is the rule of merge_rules.hpp. Two merges apply
// it, at the end of this file: merge_spliced, with the rows the previous
// cache keeps copied from its file, and merge_whole, with it read into rows.
//
// A previous cache in the writer's form (the one every import leaves) is
// not read into rows: the rows it keeps are copied from its file as they
// stand while the new file is written, which is most of a one-month import
// into a region's eighteen months. Any other is read whole, as the rewrite
// of the same rows gives the same bytes.
//
// The files of one import go in together: a file a reader refuses refuses
// the import before anything is written, and the raw copies are written
// only once the new cache stands whole beside the old one.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/file_time.hpp"
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/platform.hpp"
#include "base/temporaries.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/import/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/import/merge_rules.hpp"
#include "legacy/epi_report/import/splice.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

namespace detail {
Cache read_cache_file(const std::filesystem::path& file, bool lists_only);
std::vector<UnreadValue> read_unread_file(const std::filesystem::path& file, Names& names);
std::string unread_text(const Cache& cache, const std::vector<UnreadValue>& cells);
}

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using detail::rate_winners;
using detail::Replaced;
using detail::value_winners;

namespace {

// The text as the import reads a file: undecodable bytes replaced, every CR
// LF and lone CR an LF; a byte-order mark stays.
std::string text_of(std::string bytes) {
    std::string text = base::is_valid_utf8(bytes) ? std::move(bytes) : base::decode_utf8_lossy(bytes);
    if (text.find('\r') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool ends_line(std::string_view text, std::size_t at) {
    // The byte before `at` closes a line break (the last byte of a
    // multi-byte break included).
    const auto c = static_cast<unsigned char>(text[at - 1]);
    if (c == '\n' || c == '\v' || c == '\f' || (c >= 0x1c && c <= 0x1e)) return true;
    if (c == 0x85) return at >= 2 && static_cast<unsigned char>(text[at - 2]) == 0xC2;
    if (c == 0xA8 || c == 0xA9)
        return at >= 3 && static_cast<unsigned char>(text[at - 3]) == 0xE2 && static_cast<unsigned char>(text[at - 2]) == 0x80;
    return false;
}

// The scope= and period= tokens of the first bundle header line.
void read_header(std::string_view text, std::set<std::string>& scopes, std::set<std::string>& periods) {
    for (std::size_t at = text.find(BUNDLE_MARKER); at != std::string_view::npos; at = text.find(BUNDLE_MARKER, at + 1)) {
        if (at > 0 && !ends_line(text, at)) continue;
        std::size_t end = at;
        while (end < text.size()) {
            const auto c = static_cast<unsigned char>(text[end]);
            if (c == '\n' || c == '\v' || c == '\f' || (c >= 0x1c && c <= 0x1e)) break;
            if (c == 0xC2 && end + 1 < text.size() && static_cast<unsigned char>(text[end + 1]) == 0x85) break;
            if (c == 0xE2 && end + 2 < text.size() && static_cast<unsigned char>(text[end + 1]) == 0x80 &&
                (static_cast<unsigned char>(text[end + 2]) == 0xA8 || static_cast<unsigned char>(text[end + 2]) == 0xA9))
                break;
            ++end;
        }
        for (const std::string& token : base::split_whitespace(text.substr(at, end - at))) {
            if (token.starts_with("scope=")) scopes.insert(token.substr(6));
            if (token.starts_with("period=")) periods.insert(token.substr(7));
        }
        return;
    }
}

std::vector<std::string> sorted_distinct(const Cache& cache, const std::vector<ValueRow>& rows,
                                         Name (Cache::*field)(const ValueRow&) const) {
    std::unordered_set<Name> seen;
    for (const ValueRow& r : rows) {
        const Name n = (cache.*field)(r);
        if (n != ABSENT && !cache.text(n).empty()) seen.insert(n);
    }
    std::vector<std::string> out;
    out.reserve(seen.size());
    for (Name n : seen) out.emplace_back(cache.text(n));
    std::sort(out.begin(), out.end());
    return out;
}

// Names met, marked by index: the districts, months and facilities of the
// merged value rows, for the header lists and the statistics.
class NamesMet {
public:
    explicit NamesMet(const Names& names) : names_(names) {}
    void add(Name name) {
        if (name >= met_.size()) met_.resize(std::max<std::size_t>(name + 1u, names_.size()), 0);
        met_[name] = 1;
    }
    // The texts marked, without the empty one, sorted.
    std::vector<std::string> sorted() const {
        std::vector<std::string> out;
        for (std::size_t n = 1; n < met_.size(); ++n)
            if (met_[n] && !names_.text(static_cast<Name>(n)).empty()) out.emplace_back(names_.text(static_cast<Name>(n)));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::int64_t count() const {
        std::int64_t c = 0;
        for (std::size_t n = 1; n < met_.size(); ++n) c += met_[n] && !names_.text(static_cast<Name>(n)).empty();
        return c;
    }

private:
    const Names& names_;
    std::vector<char> met_;
};

std::vector<std::string> union_of(const std::vector<std::string>& held, const std::set<std::string>& added) {
    std::set<std::string> all(held.begin(), held.end());
    all.insert(added.begin(), added.end());
    return {all.begin(), all.end()};
}

// The previous cache. One in the writer's form is opened, its header read
// and its rows left in the file, to be copied as the new one is written.
// Any other is read whole, or is an empty one. One that cannot be read as a
// cache is not taken for empty (the import would then wipe the history it
// holds): it is moved aside, under a stamped name beside it, once the
// import's own files have all been read, and the raw copies of the earlier
// imports are replayed in its place.
struct Previous {
    Cache cache;
    std::ifstream in;
    // What is copied is not read again, and the file goes once the new one
    // is written: the system need not keep what the copy has read of it.
    std::unique_ptr<base::ReadOnce> read_once;
    std::unique_ptr<detail::CacheSplicer> splicer;  // with `in` open, in the writer's form as far as read
    detail::CacheSplicer::Header header;
    bool unreadable = false;
    std::string why;

    void close() {
        splicer.reset();
        read_once.reset();
        if (in.is_open()) in.close();
    }
};

void read_previous_whole(const fs::path& file, Previous& p) {
    p.close();
    p.cache = Cache{};
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    try {
        p.cache = detail::read_cache_file(file, false);
    } catch (const base::ValueError& e) {
        p.cache = Cache{};
        p.unreadable = true;
        p.why = e.what();
    }
}

void open_previous(const fs::path& file, Previous& p) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    if (detail::splice_previous_cache) {
        p.in.open(file, std::ios::binary);
        if (!p.in) throw std::system_error(errno ? errno : EIO, std::generic_category(), base::path_text(file));
        p.read_once = std::make_unique<base::ReadOnce>(file);
        p.splicer = std::make_unique<detail::CacheSplicer>(p.in, p.cache.names, base::path_text(file),
                                                           [once = p.read_once.get()](std::uint64_t n) { once->behind(n); });
        try {
            p.header = p.splicer->header();
            return;
        } catch (const detail::NotWriterForm&) {
        }
    }
    read_previous_whole(file, p);
}

// This import's files read: their rows, and the scopes and periods of their
// bundle headers.
struct Incoming {
    std::vector<ValueRow> values;
    std::vector<RateRow> rates;
    std::vector<UnreadValue> unread;  // the cells that held no number
    std::set<std::string> scopes, bundle_periods;
};

// One file's sections read into `in`. A section a reader refuses refuses
// the file, named in the error.
void read_one(const fs::path& path, Incoming& in, ExportMemo& memo, ImportStats& stats) {
    const std::string text = text_of(base::read_file(path));
    read_header(text, in.scopes, in.bundle_periods);
    auto sections = bundle_sections(text);
    const std::string file_name = base::path_text(path.filename());
    const bool plain = sections.empty();
    if (plain) sections.set(file_name, SectionBody(std::string_view(text)));
    for (const auto& [name, section] : sections) {
        const std::string_view body = section.text();
        std::int64_t count = 0;
        try {
            if (name.starts_with("rates_")) {
                auto rows = parse_rates(body, memo);
                count = static_cast<std::int64_t>(rows.size());
                in.rates.insert(in.rates.end(), rows.begin(), rows.end());
            } else {
                auto rows = parse_data_values(body, memo, in.unread);
                count = static_cast<std::int64_t>(rows.size());
                in.values.insert(in.values.end(), rows.begin(), rows.end());
            }
        } catch (const base::CsvError& e) {
            throw FileRefused(plain ? file_name : file_name + ", section " + name, e.what());
        }
        stats.sections.set(name, count);
    }
}

Incoming read_incoming(const std::vector<fs::path>& paths, Names& names, ImportStats& stats) {
    Incoming in;
    ExportMemo memo(names);
    for (const fs::path& path : paths) read_one(path, in, memo, stats);
    return in;
}

// The raw copies' journal: a line per import, the JSON array of its file
// names in the order the import took them, oldest import first. A copy's
// time says which import wrote it only to the clock's step, and several
// copies share one step; the journal says it always.
constexpr std::string_view IMPORT_ORDER_FILE = "import_order.jsonl";

fs::path import_order_file() { return detail::raw_folder() / base::path_from(IMPORT_ORDER_FILE); }

// Adds this import's line to the journal, once its copies are written.
void record_import_order(const std::vector<fs::path>& paths) {
    json names = json::array();
    for (const fs::path& path : paths) names.push_back(base::path_text(path.filename()));
    const fs::path file = import_order_file();
    std::error_code ec;
    std::string text = fs::exists(file, ec) ? base::read_file(file) : std::string();
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    base::write_file_atomic(file, text + base::json_line(names) + "\n");
}

// A raw copy in the order it is replayed: the import that last wrote it and
// its place in that import's files, as the journal gives them; a copy the
// journal does not name (written before it was kept) comes first, by time.
struct RawCopy {
    std::optional<std::size_t> import;
    std::size_t place = 0;
    std::int64_t time = 0;
    fs::path path;
};

// The journal read: file name (as the platform compares names) -> (import,
// place) of the last import that wrote it. A line that is no array of
// names is passed over.
std::map<std::string, std::pair<std::size_t, std::size_t>> read_import_order() {
    std::map<std::string, std::pair<std::size_t, std::size_t>> out;
    const fs::path file = import_order_file();
    std::error_code ec;
    if (!fs::exists(file, ec)) return out;
    const std::string text = base::read_file(file);
    std::size_t import = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const json names = json::parse(text.begin() + static_cast<std::ptrdiff_t>(at),
                                       text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        at = end + 1;
        if (!names.is_array()) continue;
        std::size_t place = 0;
        for (const json& name : names)
            if (name.is_string()) out[base::file_name_key(name.get<std::string>())] = {import, place++};
        ++import;
    }
    return out;
}

// The raw copies of the earlier imports, replayed into `cache` (read whole,
// empty once its file was found unreadable) as those imports merged them:
// oldest first, each import's rows replacing the rows the rule gives them,
// each import's files in the order it took them (the journal's). Copies the
// journal does not name come first, by time: copies within a few seconds of
// the one before belong to one import. This import's own copies are not
// written yet: its rows come last, in the merge.
std::vector<RawCopy> ordered_raw_copies() {
    const fs::path raw = detail::raw_folder();
    const auto order = read_import_order();
    std::vector<RawCopy> copies;
    std::error_code ec;
    for (const fs::path& entry : base::list_dir(raw)) {
        if (!fs::is_regular_file(entry, ec)) continue;
        const std::string name = base::path_text(entry.filename());
        if (base::same_file_name(name, IMPORT_ORDER_FILE)) continue;
        RawCopy copy;
        copy.time = base::modified_time_ns(entry).value_or(0);
        copy.path = entry;
        if (const auto held = order.find(base::file_name_key(name)); held != order.end()) {
            copy.import = held->second.first;
            copy.place = held->second.second;
        }
        copies.push_back(std::move(copy));
    }
    std::sort(copies.begin(), copies.end(), [](const RawCopy& a, const RawCopy& b) {
        if (a.import.has_value() != b.import.has_value()) return !a.import.has_value();
        if (a.import) return std::pair(*a.import, a.place) < std::pair(*b.import, b.place);
        return std::pair(a.time, a.path) < std::pair(b.time, b.path);
    });
    return copies;
}

// Whether a raw copy, replayed after `last`, belongs to the same import.
bool same_import(const RawCopy* last, const RawCopy& copy) {
    constexpr std::int64_t SAME_IMPORT_NS = 5'000'000'000;
    return last && last->import == copy.import && (copy.import || copy.time - last->time <= SAME_IMPORT_NS);
}

// Reads every raw copy, oldest import first, and hands each copy's rows to
// `take` with whether they begin another import; a copy the reader refuses
// is named in `refused`, one read in `read_from`.
void walk_raw_copies(ExportMemo& memo, std::vector<std::string>& refused, std::vector<std::string>& read_from,
                     const std::function<void(Incoming&, bool)>& take) {
    const std::vector<RawCopy> copies = ordered_raw_copies();
    const RawCopy* last = nullptr;
    for (const RawCopy& copy : copies) {
        Incoming one;
        ImportStats ignored;
        try {
            read_one(copy.path, one, memo, ignored);
        } catch (const FileRefused&) {
            refused.push_back(base::path_text(copy.path.filename()));
            continue;
        }
        const bool another_import = !same_import(last, copy);
        last = &copy;
        take(one, another_import);
        read_from.push_back(base::path_text(copy.path.filename()));
    }
}

void replay_raw_copies(Cache& cache, Incoming& incoming, ImportStats& stats) {
    // Each import's rows, oldest import first.
    std::vector<Incoming> imports;
    ExportMemo memo(cache.names);
    walk_raw_copies(memo, stats.raw_refused, stats.rebuilt_from, [&](Incoming& one, bool another_import) {
        if (another_import) imports.emplace_back();
        Incoming& into = imports.back();
        into.values.insert(into.values.end(), one.values.begin(), one.values.end());
        into.rates.insert(into.rates.end(), one.rates.begin(), one.rates.end());
        incoming.scopes.insert(one.scopes.begin(), one.scopes.end());
        incoming.bundle_periods.insert(one.bundle_periods.begin(), one.bundle_periods.end());
    });

    // Newest import first: a row stays unless a later import replaces it.
    std::vector<ValueRow> claimed_values;
    std::vector<RateRow> claimed_rates;
    std::vector<std::vector<ValueRow>> kept_values(imports.size());
    std::vector<std::vector<RateRow>> kept_rates(imports.size());
    for (std::size_t i = imports.size(); i-- > 0;) {
        const Replaced later(cache, claimed_values, claimed_rates);
        for (const ValueRow& r : value_winners(cache, imports[i].values))
            if (!later.value(cache, r)) kept_values[i].push_back(r);
        for (const RateRow& r : rate_winners(imports[i].rates))
            if (!later.rate(r)) kept_rates[i].push_back(r);
        claimed_values.insert(claimed_values.end(), imports[i].values.begin(), imports[i].values.end());
        claimed_rates.insert(claimed_rates.end(), imports[i].rates.begin(), imports[i].rates.end());
        imports[i] = Incoming{};
    }
    cache.values.clear();
    cache.rates.clear();
    for (std::size_t i = 0; i < imports.size(); ++i) {
        cache.values.insert(cache.values.end(), kept_values[i].begin(), kept_values[i].end());
        cache.rates.insert(cache.rates.end(), kept_rates[i].begin(), kept_rates[i].end());
    }
}

fs::path set_aside(const fs::path& file) {
    const std::string stamp = base::format_time(base::local_time_now(), "%Y%m%d-%H%M%S");
    const fs::path target =
        base::first_free_name(file.parent_path(), base::path_from("epi_values.unreadable-" + stamp + ".json"));
    fs::rename(file, target);
    return target;
}

}  // namespace

json ImportStats::to_json() const {
    json sections_json = json::object();
    for (const auto& [name, count] : sections) sections_json[name] = count;
    json out = json::object();
    out["file"] = base::path_text(file);
    out["sections"] = std::move(sections_json);
    out["rows"] = rows;
    out["rate_rows"] = rate_rows;
    out["imported_months"] = imported_months;
    out["months"] = months;
    out["districts"] = districts;
    out["districts_missing"] = districts_missing;
    out["facilities"] = facilities;
    if (set_aside) {
        out["set_aside"] = base::path_text(*set_aside);
        out["why"] = unreadable_why;
        out["raw"] = base::path_text(raw_folder);
        out["rebuilt_from"] = rebuilt_from;
        out["raw_refused"] = raw_refused;
    }
    if (unread_set_aside) {
        out["unread_set_aside"] = base::path_text(*unread_set_aside);
        out["unread_why"] = unread_why;
        out["unread_raw"] = base::path_text(unread_raw_folder);
        out["unread_rebuilt_from"] = unread_rebuilt_from;
        out["unread_raw_refused"] = unread_raw_refused;
    }
    return out;
}

FileRefused::FileRefused(std::string file, const std::string& why)
    : base::ValueError(file + ": " + why +
                       ". Nothing was imported: the files of one import go in together, and the EPI cache still holds "
                       "what it held. Mend or leave out that file and import the files again."),
      file_(std::move(file)) {}

namespace {

std::string text_at(const json& stats, const char* key) {
    const auto it = stats.find(key);
    return it != stats.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> texts_at(const json& stats, const char* key) {
    std::vector<std::string> out;
    const auto it = stats.find(key);
    if (it == stats.end() || !it->is_array()) return out;
    for (const auto& entry : *it)
        if (entry.is_string()) out.push_back(entry.get<std::string>());
    return out;
}

// The command that imports files again, each name quoted.
std::string import_command(const std::string& folder, const std::vector<std::string>& names) {
    std::string out = "corvane-epi-fetch import";
    const fs::path at = base::path_from(folder);
    for (const std::string& name : names) out += " \"" + base::path_text(at / base::path_from(name)) + "\"";
    return out;
}

}  // namespace

namespace {

// The line for a list of the cells that held no number that could not be
// read, set aside and made again.
std::optional<std::string> unread_note(const json& stats, bool fr) {
    if (!stats.contains("unread_set_aside")) return std::nullopt;
    const std::string kept = text_at(stats, "unread_set_aside"), why = text_at(stats, "unread_why"),
                      raw = text_at(stats, "unread_raw");
    const std::vector<std::string> used = texts_at(stats, "unread_rebuilt_from"),
                                   refused = texts_at(stats, "unread_raw_refused");
    std::string line = fr ? "La liste des cellules de valeur sans nombre n'a pas pu \u00eatre lue (" + why +
                                ") ; elle est conserv\u00e9e sous " + kept + ". "
                          : "The list of the value cells that held no number could not be read (" + why +
                                "); it was kept as " + kept + ". ";
    const std::string n = std::to_string(used.size());
    if (!used.empty())
        line += fr ? "Elle a \u00e9t\u00e9 refaite \u00e0 partir des copies brutes des imports pr\u00e9c\u00e9dents "
                     "conserv\u00e9es dans " + raw + " (" + n + " fichier(s)), puis de cet import."
                   : "It was made again from the raw copies of earlier imports kept in " + raw + " (" + n + " file" +
                         (used.size() == 1 ? "" : "s") + "), then this import's files.";
    else
        line += fr ? "Aucune copie brute d'un import pr\u00e9c\u00e9dent n'est conserv\u00e9e dans " + raw +
                         " : la nouvelle liste ne tient que les cellules de cet import."
                   : "No raw copy of an earlier import is kept in " + raw +
                         ", so the new list holds this import's cells alone.";
    if (!refused.empty()) {
        std::string names;
        for (const std::string& name : refused) names += (names.empty() ? "" : ", ") + name;
        line += fr ? " Copie(s) brute(s) illisible(s), dont les cellules manquent : " + names + "."
                   : " Raw copies that could not be read, whose cells are absent: " + names + ".";
    }
    return line;
}

}  // namespace

std::vector<std::string> import_notes(const json& stats, std::string_view lang) {
    if (!stats.is_object()) return {};
    const bool fr = lang.starts_with("fr");
    const std::optional<std::string> unread = unread_note(stats, fr);
    if (!stats.contains("set_aside")) return unread ? std::vector<std::string>{*unread} : std::vector<std::string>{};
    const std::string kept = text_at(stats, "set_aside"), why = text_at(stats, "why"), raw = text_at(stats, "raw");
    const std::vector<std::string> used = texts_at(stats, "rebuilt_from"), refused = texts_at(stats, "raw_refused");
    std::string line = fr ? "Le cache PEV n'a pas pu \u00eatre lu (" + why + ") ; il est conserv\u00e9 sous " + kept + ". "
                          : "The EPI cache could not be read (" + why + "); it was kept as " + kept + ". ";
    const std::string n = std::to_string(used.size());
    if (!used.empty()) {
        line += fr ? "Il a \u00e9t\u00e9 reconstruit \u00e0 partir des copies brutes des imports pr\u00e9c\u00e9dents "
                     "conserv\u00e9es dans " + raw + " (" + n + " fichier(s)), puis de cet import."
                   : "It was rebuilt from the raw copies of earlier imports kept in " + raw + " (" + n + " file" +
                         (used.size() == 1 ? "" : "s") + "), then this import's files.";
    } else {
        line += fr ? "Aucune copie brute d'un import pr\u00e9c\u00e9dent n'est conserv\u00e9e dans " + raw +
                         " : le cache ne tient que les mois de cet import, et les autres mois manquent jusqu'\u00e0 ce "
                         "que leurs fichiers soient import\u00e9s de nouveau (corvane-epi-fetch import FICHIER...)."
                   : "No raw copy of an earlier import is kept in " + raw +
                         ", so the cache holds this import's months alone: the other months are absent until their "
                         "files are imported again (corvane-epi-fetch import FILE...).";
    }
    std::vector<std::string> out{line};
    if (!refused.empty()) {
        std::string names;
        for (const std::string& name : refused) names += (names.empty() ? "" : ", ") + name;
        const std::string k = std::to_string(refused.size());
        out.push_back(fr ? k + " copie(s) brute(s) n'ont pas pu \u00eatre lues (" + names +
                               ") : leurs mois manquent jusqu'\u00e0 ce qu'elles soient corrig\u00e9es et import\u00e9es "
                               "de nouveau : " + import_command(raw, refused)
                         : refused.size() == 1
                             ? "1 raw copy could not be read (" + names +
                                   "): its months are absent until it is mended and imported again: " +
                                   import_command(raw, refused)
                             : k + " raw copies could not be read (" + names +
                                   "): their months are absent until they are mended and imported again: " +
                                   import_command(raw, refused));
    }
    if (unread) out.push_back(*unread);
    return out;
}

namespace {

// Run once the new cache is written whole and before it takes the old one's
// place: the raw copies, which a failure then leaves the cache untouched by.
using BeforeCommit = std::function<void()>;

// The cache's bytes through a temporary file; `before` writes rows of the
// previous cache ahead of the new ones.
void write_through(const fs::path& file, const Cache& cache, const detail::RowsBefore& values_before,
                   const detail::RowsBefore& rates_before, const BeforeCommit& before_commit) {
    base::write_file_atomic(file, [&](const base::ByteSink& sink) {
        const detail::Sink piece = [&](std::string_view bytes) {
            sink(bytes);
            if (detail::after_cache_piece != nullptr) detail::after_cache_piece();
        };
        detail::write_cache_after(cache, piece, values_before, rates_before);
        before_commit();
    });
}

// The merge with the previous cache's rows copied as its file has them.
// Throws detail::NotWriterForm, the new file given up, where the file
// departs from the writer's form.
void merge_spliced(const fs::path& file, Previous& previous, Incoming& incoming,
                   const std::set<std::string>& districts_seen, ImportStats& stats, const BeforeCommit& before_commit) {
    Cache& cache = previous.cache;
    const Replaced replaced(cache, incoming.values, incoming.rates);
    cache.values = value_winners(cache, incoming.values);
    cache.rates = rate_winners(incoming.rates);
    // A month or a district of the previous rows stays in the header: all
    // of its rows replaced, this import holds some of its rows.
    const std::set<std::string> months(stats.imported_months.begin(), stats.imported_months.end());
    const detail::CacheSplicer::Header& header = previous.header;
    cache.months = union_of(header.months, months);
    cache.districts = union_of(header.districts, districts_seen);
    cache.scopes = union_of(header.scopes, incoming.scopes);
    cache.bundle_periods = union_of(header.bundle_periods, incoming.bundle_periods);
    cache.fixture = false;

    // The rule: the cached rows it leaves, copied, then the import's winners.
    detail::CacheSplicer& old = *previous.splicer;
    const auto keep_value = [&](Name month, Name district, Name period) { return !replaced.value(month, district, period); };
    const auto keep_rate = [&](Name period, Name district) { return !replaced.rate(period, district); };
    write_through(
        file, cache, [&](const detail::Sink& sink) { return old.copy_values(keep_value, sink); },
        [&](const detail::Sink& sink) {
            const bool any = old.copy_rates(keep_rate, sink);
            old.finish();
            // Closed before the new file takes its place (Windows renames no open file).
            previous.in.close();
            return any;
        },
        before_commit);
    NamesMet facilities(cache.names);
    for (Name f : old.facilities_kept()) facilities.add(f);
    for (const ValueRow& r : cache.values) facilities.add(cache.facility(r));
    stats.rows = old.values_kept() + static_cast<std::int64_t>(cache.values.size());
    stats.rate_rows = old.rates_kept() + static_cast<std::int64_t>(cache.rates.size());
    stats.facilities = facilities.count();
    previous.close();
}

// The merge with the previous cache read whole.
void merge_whole(const fs::path& file, Previous& previous, Incoming& incoming, ImportStats& stats,
                 const BeforeCommit& before_commit) {
    Cache& cache = previous.cache;
    const Replaced replaced(cache, incoming.values, incoming.rates);
    NamesMet months(cache.names), districts(cache.names), facilities(cache.names);
    // The rule: the cached rows it leaves, then the import's winners.
    std::vector<ValueRow> values;
    std::vector<ValueRow> winners = value_winners(cache, incoming.values);
    incoming.values = {};
    values.reserve(cache.values.size() + winners.size());
    for (const ValueRow& r : cache.values)
        if (!replaced.value(cache, r)) values.push_back(r);
    values.insert(values.end(), winners.begin(), winners.end());
    winners = {};
    cache.values = std::move(values);
    std::vector<RateRow> rates;
    for (const RateRow& r : cache.rates)
        if (!replaced.rate(r)) rates.push_back(r);
    const std::vector<RateRow> rate_rows = rate_winners(incoming.rates);
    rates.insert(rates.end(), rate_rows.begin(), rate_rows.end());
    cache.rates = std::move(rates);

    for (const ValueRow& r : cache.values) {
        months.add(cache.month(r));
        districts.add(cache.district(r));
        facilities.add(cache.facility(r));
    }
    cache.months = months.sorted();
    cache.districts = districts.sorted();
    cache.scopes = union_of(cache.scopes, incoming.scopes);
    cache.bundle_periods = union_of(cache.bundle_periods, incoming.bundle_periods);
    cache.fixture = false;
    write_through(file, cache, nullptr, nullptr, before_commit);
    stats.rows = static_cast<std::int64_t>(cache.values.size());
    stats.rate_rows = static_cast<std::int64_t>(cache.rates.size());
    stats.facilities = facilities.count();
}

// The key the value rows' rule replaces a row or a cell by: its (month,
// district), or (period, district) for a period that is no month.
std::string claim_key(const Cache& cache, const ValueRow& r) {
    const Name month = cache.month(r);
    const bool has_month = month != ABSENT && !cache.text(month).empty();
    return (has_month ? "m" + std::string(cache.text(month)) : "p" + std::string(cache.text(cache.period(r)))) + '\n' +
           std::string(cache.text(cache.district(r)));
}

// The cells that held no number as the raw copies of the earlier imports
// give them, by the value rows' rule: each import's cells stay unless a
// later import brought a value row or such a cell of their key. For a file
// beside the cache that could not be read; `stats` says which copies were
// read and which were refused.
std::vector<UnreadValue> replay_raw_unread(Cache& cache, ImportStats& stats) {
    struct Import {
        std::set<std::string> keys;  // every row's and cell's
        std::vector<UnreadValue> cells;
    };
    std::vector<Import> imports;
    ExportMemo memo(cache.names);
    walk_raw_copies(memo, stats.unread_raw_refused, stats.unread_rebuilt_from, [&](Incoming& one, bool another_import) {
        if (another_import) imports.emplace_back();
        Import& into = imports.back();
        for (const ValueRow& r : one.values) into.keys.insert(claim_key(cache, r));
        for (const UnreadValue& u : one.unread) into.keys.insert(claim_key(cache, u.row));
        into.cells.insert(into.cells.end(), one.unread.begin(), one.unread.end());
    });
    std::set<std::string> claimed;  // by the imports after the one at hand
    std::vector<std::vector<UnreadValue>> kept(imports.size());
    for (std::size_t i = imports.size(); i-- > 0;) {
        for (const UnreadValue& u : imports[i].cells)
            if (!claimed.contains(claim_key(cache, u.row))) kept[i].push_back(u);
        claimed.insert(imports[i].keys.begin(), imports[i].keys.end());
    }
    std::vector<UnreadValue> out;
    for (const auto& cells : kept) out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

// The cells held no number kept beside the cache, by the value rows' rule:
// a cell of the previous file goes when this import brings a value row or
// such a cell of its (month, district), or (period, district) for a period
// that is no month; this import's cells follow. The file is written only
// when it stands already or some cell is to be kept.
//
// It goes in with the cache: its text is made before the cache is written
// (a previous file that cannot be read is set aside, and its cells made
// again from the raw copies as a cache that cannot be read is), staged
// beside it once the new cache stands whole, and put in place right after
// the cache; a failure before that leaves both files as they were.
class UnreadMerge {
public:
    explicit UnreadMerge(const Cache& cache, const Incoming& incoming) {
        for (const ValueRow& r : incoming.values) keys_.insert(claim_key(cache, r));
        for (const UnreadValue& u : incoming.unread) keys_.insert(claim_key(cache, u.row));
    }

    // The new file's text, none when there is nothing to write. Reading the
    // previous file fails only for the file system's errors.
    void prepare(const fs::path& file, Cache& cache, const Incoming& incoming, ImportStats& stats) {
        file_ = file;
        text_.reset();
        unreadable_ = false;
        std::error_code ec;
        const bool stands = fs::exists(file, ec);
        if (!stands && incoming.unread.empty()) return;
        std::vector<UnreadValue> previous;
        if (stands) {
            try {
                previous = detail::read_unread_file(file, cache.names);
            } catch (const base::ValueError& e) {
                unreadable_ = true;
                stats.unread_why = e.what();
                stats.unread_raw_folder = detail::raw_folder();
                stats.unread_rebuilt_from.clear();
                stats.unread_raw_refused.clear();
                previous = replay_raw_unread(cache, stats);
            }
        }
        std::vector<UnreadValue> kept;
        for (const UnreadValue& u : previous)
            if (!keys_.contains(claim_key(cache, u.row))) kept.push_back(u);
        kept.insert(kept.end(), incoming.unread.begin(), incoming.unread.end());
        text_ = detail::unread_text(cache, kept);
    }

    // Once the new cache is written whole, before it takes its place.
    void stage() {
        if (text_) staged_.emplace(file_, *text_);
    }

    // Once the cache has taken its place: a previous file that could not be
    // read is moved aside, under a stamped name beside it, and the new one
    // put in place.
    void commit(ImportStats& stats) {
        if (!staged_) return;
        if (unreadable_) {
            const std::string stamp = base::format_time(base::local_time_now(), "%Y%m%d-%H%M%S");
            const fs::path aside = base::first_free_name(
                file_.parent_path(), base::path_from("epi_unread_values.unreadable-" + stamp + ".json"));
            fs::rename(file_, aside);
            stats.unread_set_aside = aside;
        }
        staged_->commit();
        staged_.reset();
    }

private:
    std::set<std::string> keys_;
    fs::path file_;
    std::optional<std::string> text_;
    bool unreadable_ = false;
    std::optional<base::StagedFile> staged_;
};

// What this import brings, before any merge: its months and the districts
// its value rows name.
std::set<std::string> read_brought(const Cache& cache, const Incoming& incoming, ImportStats& stats) {
    std::set<std::string> districts_seen;
    for (const ValueRow& r : incoming.values) {
        const Name district = cache.district(r);
        if (district != ABSENT && !cache.text(district).empty()) districts_seen.emplace(cache.text(district));
    }
    stats.imported_months = sorted_distinct(cache, incoming.values, &Cache::month);
    return districts_seen;
}

}  // namespace

ImportStats import_paths(const std::vector<fs::path>& paths, bool keep_raw) {
    detail::ensure_dirs();
    const fs::path file = cache_file();
    // What an import killed part way left beside the cache.
    base::remove_abandoned_temporaries(file);
    Previous previous;
    open_previous(file, previous);

    ImportStats stats;
    Incoming incoming = read_incoming(paths, previous.cache.names, stats);
    // Once every file is read: a file refused leaves no copy of the others
    // behind, to be taken later for an import that never was.
    std::set<std::string> districts_seen = read_brought(previous.cache, incoming, stats);
    std::optional<UnreadMerge> unread(std::in_place, previous.cache, incoming);
    unread->prepare(unread_file(), previous.cache, incoming, stats);
    const BeforeCommit keep_copies = [&paths, keep_raw, &unread] {
        if (keep_raw) {
            for (const fs::path& path : paths) base::copy_file_replacing(path, detail::raw_folder() / path.filename());
            record_import_order(paths);
        }
        unread->stage();
    };
    bool merged = false;
    if (previous.splicer) {
        try {
            merge_spliced(file, previous, incoming, districts_seen, stats, keep_copies);
            merged = true;
        } catch (const detail::NotWriterForm&) {
            // Past its header, the file is in another form: read it whole,
            // and this import's files again into its names.
            read_previous_whole(file, previous);
            stats = ImportStats{};
            incoming = read_incoming(paths, previous.cache.names, stats);
            districts_seen = read_brought(previous.cache, incoming, stats);
            unread.emplace(previous.cache, incoming);
            unread->prepare(unread_file(), previous.cache, incoming, stats);
        }
    }
    if (!merged) {
        if (previous.unreadable) {
            stats.set_aside = set_aside(file);
            stats.unreadable_why = previous.why;
            stats.raw_folder = detail::raw_folder();
            replay_raw_copies(previous.cache, incoming, stats);
        }
        merge_whole(file, previous, incoming, stats, keep_copies);
    }
    unread->commit(stats);

    const Cache& cache = previous.cache;
    stats.file = file;
    stats.months = cache.months;
    stats.districts = cache.districts;
    std::vector<std::string> region = detail::district_names();
    std::sort(region.begin(), region.end());
    for (const std::string& d : region)
        if (!districts_seen.count(d)) stats.districts_missing.push_back(d);
    return stats;
}

}  // namespace corvane::legacy::epi_report::ingest_epi
