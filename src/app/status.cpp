// The state of the data as plain lines for the user: what the store holds,
// and what an RH review found missing.
#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "app/actions.hpp"
#include "base/file_time.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "core/dhis2/reference.hpp"
#include "core/i18n.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "products/rh/data.hpp"

namespace corvane::app::actions {

namespace db = core::store::db;
namespace fs = std::filesystem;

namespace {

// What tells one state of the store file from the next: the sizes and
// modification times of the database and of its write-ahead log. Any
// commit (and any write in progress) changes the log. The times to the
// system's finest step: a commit checkpointed into the database within the
// second of the last summary must still count as a change.
struct FileState {
    // With no write-ahead log, wal_size stays 0 and wal_time stays empty, so a log that appears or
    // vanishes between two looks counts as a change too.
    std::uintmax_t size = 0, wal_size = 0;
    std::optional<std::int64_t> time, wal_time;
    // Memberwise, so a field added here joins the comparison by itself. Two absent times compare
    // equal, which leaves the sizes to decide.
    bool operator==(const FileState&) const = default;
};

// The error_code overloads keep a file that vanishes midway from throwing here; its size then
// reads as the largest uintmax_t.
FileState state_of(const fs::path& file) {
    FileState out;
    std::error_code ec;
    out.size = fs::file_size(file, ec);
    out.time = base::modified_time_ns(file);
    fs::path wal = file;
    // += extends the file name itself, so data.db gives data.db-wal; /= would look for a file
    // inside a folder called data.db.
    wal += "-wal";
    if (fs::exists(wal, ec)) {
        out.wal_size = fs::file_size(wal, ec);
        out.wal_time = base::modified_time_ns(wal);
    }
    return out;
}

// The last summary read, for the window's repeated refreshes of an
// unchanged store. The window thread asks for summaries, and a window job
// asks once when it ends, so that the window's refresh after the job finds
// the summary ready.
struct Cached {
    // Part of the cache key, because the store's path is asked for anew on each call and a summary
    // must not be served for another file.
    fs::path file;
    FileState state;
    StoreSummary summary;
};
// Guards g_cache. It is held just to compare and copy, not while the database is read, so two
// threads may both read the store and the later one to finish leaves its result.
std::mutex g_cache_mutex;
std::optional<Cached> g_cache;

}  // namespace

// Looks at the file's state, serves the cached summary if that state is the one it was read at,
// and otherwise opens the store and gathers everything in a single connection. May be called from
// the window thread and from a worker.
StoreSummary store_summary() {
    StoreSummary out;
    const fs::path file = core::paths::store_file();
    std::error_code ec;
    // The summary goes back with held unset, which summary_lines words as "no data yet". A failed
    // existence check ends here as well.
    if (!fs::exists(file, ec)) return out;  // neither opened nor created

    // Taken before the read: a commit that lands during the read then makes the second look below
    // differ, and the mixed result is not cached.
    const FileState before = state_of(file);
    {
        std::lock_guard lock(g_cache_mutex);
        // The copy to return is made while the lock is still held, so another thread cannot
        // replace the cache halfway through.
        if (g_cache && g_cache->file == file && g_cache->state == before) return g_cache->summary;
    }
    const std::string fingerprint = core::indicators::registry::fingerprint();
    StoreSummary::Held held;
    db::open_store(file, [&](db::Connection& conn) {
        held.stats = db::stats(conn);
        held.coverage = db::coverage_map(conn);
        // MAX over an empty log still yields one row, holding NULL, so a successful step does not
        // prove that an import took place.
        auto q = conn.prepare("SELECT MAX(imported_at) FROM import_log");
        if (q.step()) held.last_import = q.optional_text(0);
        held.definitions_current = db::filter_is_current(conn, fingerprint);
    });
    // The expected number comes from the reference list, not from the store, so a district that
    // has never sent data still counts as lacking.
    held.districts = static_cast<int>(core::dhis2::reference::district_names().size());
    for (const auto& [month, districts] : held.coverage) {
        const int have = static_cast<int>(districts.size());
        // With 30 districts known and 28 held for a month, partial gets 2 for it. Complete months
        // get no entry, and neither does a month absent from the coverage map.
        if (have < held.districts) held.partial[month] = held.districts - have;
    }
    // Read before held is moved from on the next line.
    out.empty = held.stats.values == 0;
    out.held = std::move(held);
    // Kept only when nothing changed while it was read.
    if (state_of(file) == before) {
        // When the state moved on, the summary is still returned but not kept, so the next call
        // reads the store again.
        std::lock_guard lock(g_cache_mutex);
        g_cache = Cached{file, before, out};
    }
    return out;
}

// Formats a summary already read and does not open the store. The optional lines appear just when
// there is something to tell.
std::vector<std::string> summary_lines(const StoreSummary& summary, std::optional<std::string_view> lang) {
    const std::string store = base::path_text(core::paths::store_file());
    if (summary.empty || !summary.held)
        return {T(lang, "No data has been imported yet.", "Aucune donn\u00e9e n'a encore \u00e9t\u00e9 import\u00e9e."),
                T(lang, "Start with 'Set up the fetch bookmark'.",
                  "Commencez par \u00ab Pr\u00e9parer le favori de t\u00e9l\u00e9chargement \u00bb."),
                T(lang, "Store: ", "Base : ") + store};

    const auto& held = *summary.held;
    const auto& s = held.stats;
    std::vector<std::string> lines;
    const std::string months = std::to_string(s.months);
    // A store whose values carry no month at all has no span to name.
    const bool span = s.first_month && s.last_month;
    lines.push_back(T(lang,
                      "Store: " + base::group_digits(std::to_string(s.values)) + " values, " + months + " months" +
                          (span ? ", " + *s.first_month + " to " + *s.last_month : std::string()) + ".",
                      "Base : " + core::i18n::fr_num(static_cast<double>(s.values), 0) + " valeurs, " + months +
                          " mois" + (span ? ", de " + *s.first_month + " \u00e0 " + *s.last_month : std::string()) +
                          "."));
    if (held.last_import && !held.last_import->empty())
        lines.push_back(T(lang, "Last import: ", "Derni\u00e8re importation : ") + *held.last_import);
    if (!held.partial.empty()) {
        std::vector<std::string> keys;
        for (const auto& [month, lacking] : held.partial) keys.push_back(month);
        // Keeps the last 12 in the map's order: of 15 partial months the first 3 are dropped,
        // without a word in the line.
        if (keys.size() > 12) keys.erase(keys.begin(), keys.end() - 12);
        std::string joined;
        for (const auto& month : keys) {
            if (!joined.empty()) joined += ", ";
            // partial stores what is lacking, the line shows what is present: 30 districts with 2
            // lacking reads "(28/30)".
            joined += month + " (" + std::to_string(held.districts - held.partial.at(month)) + "/" +
                      std::to_string(held.districts) + ")";
        }
        lines.push_back(T(lang, "Months not held for every district: ", "Mois incomplets (districts pr\u00e9sents) : ") +
                        joined);
        lines.push_back(T(lang,
                          "The immunisation report refuses a regional period holding those months unless built as a "
                          "draft. The RH and malaria reviews are built and name what is missing.",
                          "Le rapport de vaccination refuse une p\u00e9riode r\u00e9gionale contenant ces mois sauf en "
                          "projet. Les revues SR et paludisme sont produites et nomment ce qui manque."));
    }
    if (!held.definitions_current)
        lines.push_back(T(lang,
                          "The reports now read more DHIS2 lines than the store was filled with. Fetch the period "
                          "again with the bookmark to bring them; each review lists what it is missing.",
                          "Les rapports lisent d\u00e9sormais plus de lignes DHIS2 que le magasin n'en contient. "
                          "Ret\u00e9l\u00e9chargez la p\u00e9riode avec le favori pour les obtenir ; chaque revue "
                          "indique ce qui manque."));
    lines.push_back(T(lang, "Reports are written to: ", "Les rapports sont \u00e9crits dans : ") +
                    base::path_text(core::paths::reports_dir()));
    return lines;
}

// One line for each gap, then a closing line with the periods to fetch for all of them together.
// No gaps gives no lines, so a caller can append the result unconditionally.
std::vector<std::string> readiness_lines(const std::vector<ReadinessRow>& gaps, std::string_view scope,
                                         std::optional<std::string_view> lang) {
    std::vector<std::string> lines;
    if (gaps.empty()) return lines;
    std::set<std::string> all;
    for (const auto& row : gaps) {
        // A group without an entry in READINESS_LABELS is shown under its own key in both
        // languages.
        std::string en = row.group, fr = row.group;
        for (const auto& label : READINESS_LABELS)
            if (label.group == row.group) {
                en = label.en;
                fr = label.fr;
                break;
            }
        // The set merges months that several groups lack and sorts them, so the closing line asks
        // for each just once.
        all.insert(row.missing.begin(), row.missing.end());
        // First and last missing month only: A, B and D read as A–D although C is present; the
        // count beside it says 3.
        std::string span;
        if (!row.missing.empty())
            span = row.missing.size() == 1 ? row.missing.front()
                                           : row.missing.front() + "\u2013" + row.missing.back();
        const std::string count = std::to_string(row.missing.size());
        const std::string needed = std::to_string(row.needed);
        lines.push_back(T(lang,
                          "Missing data \u2013 " + en + ": no value in " + count + " of " + needed +
                              " months needed (" + span + ").",
                          "Donn\u00e9es manquantes \u2013 " + fr + " : aucune valeur pour " + count + " des " +
                              needed + " mois n\u00e9cessaires (" + span + ")."));
    }
    std::string periods;
    // Turns the merged months into the period codes the user has to fetch.
    for (const auto& code : products::rh::data::fetch_periods(std::vector<std::string>(all.begin(), all.end()))) {
        if (!periods.empty()) periods += ", ";
        periods += code;
    }
    const std::string where(scope);
    lines.push_back(T(lang,
                      "To complete this review, fetch " + where + " for: " + periods +
                          "; then import and generate again.",
                      "Pour compl\u00e9ter cette revue, t\u00e9l\u00e9chargez " + where + " pour : " + periods +
                          " ; puis importez et relancez."));
    return lines;
}

}  // namespace corvane::app::actions
