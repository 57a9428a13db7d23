/*
 * Takes fetched files from the Downloads folder and the inbox, moves them into a new dated folder
 * under the inbox and hands them to the store, the halvern home and the EPI home. import_for picks
 * the files whose names fit a scope and period and keeps the newest copy of each name, while
 * import_inbox takes each CSV or JSON file in the inbox. Both then call hand_out, which reads the
 * manifests to learn which reports were asked for and sorts the files by name prefix. Files are
 * moved before they are read, so the consumers work on the paths in the new folder.
 */
#include "app/inbox.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/file_time.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/district_tree.hpp"
#include "core/dhis2/fetch.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::app::inbox {

namespace fs = std::filesystem;
namespace importer = core::store::importer;
namespace paths = core::paths;
namespace reference = core::dhis2::reference;
namespace district_tree = core::dhis2::district_tree;
namespace epi = legacy::epi_report;
using core::dhis2::fetch_all::legacy_key;
using json = nlohmann::ordered_json;

namespace {

// The key groups and the period groups of FETCH_NAME, in the order the
// shapes are tried.
constexpr std::array<std::string_view, 8> KEY_GROUPS{"mkey", "oldkey", "rkey", "fkey",
                                                     "wkey", "ykey",   "pkey", "cpkey"};
// Runs parallel to KEY_GROUPS: each shape of the name that holds a key also holds one period, and
// matches takes the first filled group of each list.
constexpr std::array<std::string_view, 8> PERIOD_GROUPS{"month", "oldpe", "rpe", "fpe",
                                                        "wpe",   "year",  "ppe", "cppe"};

constexpr std::string_view RATES_PREFIX = "CORVANE_rates_";
constexpr std::string_view REFERENCE_NAME = "CORVANE_reference.json";

// Holds a replacement clock for new_folder. While it is empty, the local time is used.
std::function<std::tm()>& clock_seam() {
    static std::function<std::tm()> clock;
    return clock;
}

std::function<void(const fs::path&, const fs::path&)>& mover_seam() {
    static std::function<void(const fs::path&, const fs::path&)> mover;
    return mover;
}

// Both imports move their files through here, so a function given to set_mover sees each of those
// moves. The staging copies in feed_epi do not pass here.
void move(const fs::path& from, const fs::path& to) {
    if (mover_seam()) {
        mover_seam()(from, to);
    } else {
        base::move_file(from, to);
    }
}


std::string file_name(const fs::path& path) { return base::path_text(path.filename()); }

// The last component of a name written with "/" or "\" separators.
std::string_view last_component(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Stem and suffix: split at the last point unless it is the first or the
// last character.
std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
    // "LM_202601_A.csv" gives "LM_202601_A" and ".csv"; ".csv" and "name." give no suffix. Both
    // parts are views into `name`, so the caller's string must outlive them.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

bool fetch_suffix(std::string_view suffix) {
    const std::string lower = base::to_lower(suffix);
    return lower == ".csv" || lower == ".json";
}

// Ascending by file name with letter case ignored; equal names keep their
// order.
void sort_by_name(std::vector<fs::path>& files) {
    std::stable_sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return base::to_lower(file_name(a)) < base::to_lower(file_name(b));
    });
}

bool accepted_period(std::string_view period) {
    try {
        core::periods::months_for(period);
        return true;
    } catch (const base::ValueError&) {
        return false;
    }
}

// "None" is what text_or_none gives for a manifest without a scope. A district counts only in its
// legacy_key spelling, letter case included.
bool accepted_scope(std::string_view scope) {
    if (scope == "None" || scope == reference::REGION_SCOPE) return true;
    for (const auto& d : reference::DISTRICTS)
        if (legacy_key(d.name) == scope) return true;
    return false;
}

// The text entries of a manifest's list, or nothing when the key holds no
// list.
std::vector<std::string> text_entries(const json& manifest, const char* key) {
    std::vector<std::string> out;
    auto it = manifest.find(key);
    if (it == manifest.end() || !it->is_array()) return out;
    for (const auto& entry : *it)
        if (entry.is_string()) out.push_back(entry.get<std::string>());
    return out;
}

// A missing key and a value that is not text both become the word "None", which manifest_label
// puts into the label as it stands.
std::string text_or_none(const json& manifest, const char* key) {
    auto it = manifest.find(key);
    if (it == manifest.end() || !it->is_string()) return "None";
    return it->get<std::string>();
}

// An EPI home that the first intakes fed before the import existed holds
// their files in data/raw and no cache: those files are read first, oldest
// first, in one import that keeps no further copy of them. Once a cache
// exists this never happens again.
void catch_up_epi_home(const fs::path& raw) {
    std::error_code ec;
    if (fs::exists(epi::ingest_epi::cache_file(), ec)) return;
    // Pairs sort by time first and then by path, so files of equal time have a fixed order. A file
    // whose time cannot be read counts as 0 and comes first.
    std::vector<std::pair<std::int64_t, fs::path>> files;
    for (const fs::path& entry : base::list_dir(raw)) {
        if (!fs::is_regular_file(entry, ec)) continue;
        files.emplace_back(base::modified_time_ns(entry).value_or(0), entry);
    }
    if (files.empty()) return;
    std::sort(files.begin(), files.end());
    std::vector<fs::path> oldest_first;
    for (auto& [time, file] : files) oldest_first.push_back(std::move(file));
    epi::ingest_epi::import_paths(oldest_first, false);
}

}  // namespace

const base::Regex& FETCH_NAME() {
    // Compiled once, at the first call, and matched against the stem without its suffix. The
    // shapes overlap, so their order counts. The lookahead in the first one keeps "_part2" out of
    // a key: "CORVANE_202601_Alpha_part2" fails there and matches the second shape, with period
    // 202601 and key Alpha. In the weekly shape the key stands before the period.
    static const base::Regex grammar(
        R"(^(?:(?:LM|CORVANE|CORVANE_GAS)_(?P<month>\d{6})_(?P<mkey>[^_]+(?:_(?!part\d+$)[^_]+)*))"
        R"(|CORVANE_(?P<oldpe>\d{4}(?:[QS]\d)?|\d{6})_(?P<oldkey>[^_]+(?:_[^_]+)*)_part\d+)"
        R"(|CORVANE_rates_(?P<rpe>[0-9QSW]+(?:-\d{6})?)_(?P<rkey>.+))"
        R"(|CORVANE_fetch_(?P<fpe>[0-9QSW]+(?:-\d{6})?)_(?P<fkey>.+))"
        R"(|(?:MAPEWK|CORVANE_WK)_(?P<wkey>.+)_(?P<wpe>\d{4}(?:[QS]\d|\d\d)?(?:-\d{6})?))"
        R"(|(?:CAMP|PNLT)_(?P<year>\d{4})_(?P<ykey>.+))"
        R"(|POPULATION_(?P<ppe>\d{4})_(?P<pkey>.+))"
        R"(|CORVANE_POPULATION_(?P<cppe>\d{4})_(?P<cpkey>.+))"
        R"(|CORVANE_reference)$)");
    return grammar;
}

// ------------------------------------------------------------ names

std::string clean_name(std::string_view name) { return base::without_copy_number(last_component(name)); }

// A label that cannot be read gives an empty set, which shares no month with anything, so matches
// answers no instead of failing.
std::set<std::string> label_months(std::string_view label) {
    try {
        const auto months = core::periods::months_for(label);
        return {months.begin(), months.end()};
    } catch (const base::ValueError&) {
        return {};
    } catch (const std::out_of_range&) {
        return {};
    }
}

// Decides from the name alone, without opening the file. The suffix, the grammar, the scope and
// the period must all fit, and the name is first freed of its folder and copy number.
bool matches(std::string_view name, std::string_view scope, std::string_view period) {
    const std::string clean = clean_name(name);
    const auto [stem, suffix] = split_name(clean);
    if (!fetch_suffix(suffix)) return false;
    const auto match = FETCH_NAME().fullmatch(stem);
    if (!match) return false;
    // The reference file bears neither key nor period, so it fits whatever scope and period are
    // asked for.
    if (stem == "CORVANE_reference") return true;
    std::string key, label;
    for (auto group : KEY_GROUPS) {
        if (auto g = match->group(group); g && !g->empty()) {
            key = std::string(*g);
            break;
        }
    }
    for (auto group : PERIOD_GROUPS) {
        if (auto g = match->group(group); g && !g->empty()) {
            label = std::string(*g);
            break;
        }
    }
    // A request for the region takes files of any key. A request for one district takes its own
    // key in any of three spellings, and also files made for the whole region, since they cover
    // it.
    if (base::to_upper(scope) != reference::REGION_SCOPE) {
        const bool served = key == legacy_key(scope) || key == scope || key == core::dhis2::fetch::scope_key(scope) ||
                            key == reference::REGION_SCOPE || key == "LM";
        if (!served) return false;
    }
    const auto file_months = label_months(label);
    // One shared month is enough: a file labelled 202602 serves a request for 2026Q1, and a file
    // for 2026 serves one for 202602.
    for (const auto& month : label_months(period))
        if (file_months.count(month)) return true;
    return false;
}

fs::path downloads_dir() { return base::user_home() / "Downloads"; }

// Downloads is listed before the inbox, and import_for relies on that order: of two copies with
// equal times the later in the list is kept, so the one in the inbox wins.
std::vector<fs::path> waiting(std::string_view scope, std::string_view period) {
    std::vector<fs::path> out;
    for (const fs::path& folder : {downloads_dir(), paths::inbox_dir()}) {
        if (!fs::exists(folder)) continue;
        for (const fs::path& entry : base::list_dir(folder)) {
            if (fs::is_regular_file(entry) && matches(file_name(entry), scope, period)) out.push_back(entry);
        }
    }
    return out;
}

// Looks only at the suffix, not at the name grammar. Folders such as "imported" and "_epi" are not
// regular files and are passed over.
std::vector<fs::path> pending() {
    std::vector<fs::path> out;
    const fs::path folder = paths::inbox_dir();
    if (!fs::exists(folder)) return out;
    for (const fs::path& entry : base::list_dir(folder)) {
        if (fs::is_regular_file(entry) && fetch_suffix(split_name(file_name(entry)).second)) out.push_back(entry);
    }
    sort_by_name(out);
    return out;
}

// A manifest that cannot be read as one is left out without an error, so the data files beside it
// are still imported.
std::vector<json> manifests(const std::vector<fs::path>& files) {
    std::vector<json> out;
    for (const fs::path& file : files) {
        const std::string name = file_name(file);
        if (!name.starts_with("CORVANE_fetch_") || split_name(name).second != ".json") continue;
        const std::string text = base::read_file(file);
        // The JSON reader would skip a byte-order mark; a manifest with one
        // is not a manifest the bookmark wrote.
        if (!base::is_valid_utf8(text) || text.starts_with("\xEF\xBB\xBF")) continue;
        json parsed;
        try {
            parsed = base::parse_json(text, name);
        } catch (const base::ValueError&) {
            continue;
        }
        // Later code looks keys up by name, which needs an object; a list or a bare value is
        // dropped here.
        if (!parsed.is_object()) continue;
        out.push_back(std::move(parsed));
    }
    return out;
}

// ------------------------------------------------------------ consumers

std::string district_rates(const std::vector<fs::path>& rates_files) { return district_tree::district_rates(rates_files); }

std::vector<std::string> place_for_halvern(const std::vector<fs::path>& files, const std::vector<fs::path>& rates_files,
                                           const std::string& label) {
    return district_tree::place(files, rates_files, label, paths::halvern_home());
}

// Points the EPI code at this home's folders before anything is read, then catches up an old home,
// and only then imports the new files. Returns the import's counts as JSON.
std::optional<json> feed_epi(const std::vector<fs::path>& data_files, const std::vector<fs::path>& rates_files,
                             const std::string& label) {
    const fs::path epi_home = paths::epi_home();
    epi::epi_config::redirect_parsed(epi_home / "data" / "parsed");
    const fs::path raw = epi_home / "data" / "raw";
    epi::epi_config::set_raw(raw);
    fs::create_directories(raw);
    catch_up_epi_home(raw);
    std::vector<fs::path> list = data_files;
    const fs::path staging = paths::inbox_dir() / "_epi";
    fs::create_directories(staging);
    // The rates files are copied under names made from the label, as 2026Q1_REGION gives
    // "rates_2026Q1_REGION.csv", then "rates_2026Q1_REGION_1.csv" for a second file. The number
    // keeps the copies from overwriting each other.
    for (std::size_t i = 0; i < rates_files.size(); ++i) {
        std::string copy_name = "rates_" + label;
        if (i > 0) copy_name += "_" + std::to_string(i);
        copy_name += ".csv";
        const fs::path copy = staging / base::path_from(copy_name);
        base::copy_file_keep_time(rates_files[i], copy);
        list.push_back(copy);
    }
    json stats;
    try {
        stats = epi::ingest_epi::import_paths(list).to_json();
    } catch (...) {
        // The staging folder goes even when the import fails. Removal reports through an error
        // code, so trouble there cannot replace the import's own exception, which is thrown on.
        std::error_code ignored;
        base::remove_tree(staging, ignored);
        throw;
    }
    std::error_code ignored;
    base::remove_tree(staging, ignored);
    return stats;
}

// ------------------------------------------------------------ the run

namespace detail {

// Period 2026Q1 and scope REGION give "2026Q1_REGION". The label becomes part of a file name in
// feed_epi, so a manifest with an unknown period or scope gives none. One that names neither gives
// "None_None".
std::optional<std::string> manifest_label(const json& manifest) {
    const std::string period = text_or_none(manifest, "period");
    const std::string scope = text_or_none(manifest, "scope");
    if (period != "None" && !accepted_period(period)) return std::nullopt;
    if (!accepted_scope(scope)) return std::nullopt;
    return period + "_" + scope;
}

// Feeds the store first, then halvern, then EPI; an exception from one stops those after it.
// `done` is only reported in the summary, as the files already lie there.
Summary hand_out(const std::vector<fs::path>& files, const fs::path& done) {
    Summary summary;
    const auto found = manifests(files);
    // A set, so a report asked for by several manifests is listed once and in sorted order. The
    // missing entries keep their order and their repeats.
    std::set<std::string> reports;
    std::optional<std::string> label;
    for (const json& manifest : found) {
        for (auto& key : text_entries(manifest, "reports")) reports.insert(std::move(key));
        for (auto& entry : text_entries(manifest, "missing")) summary.missing.push_back(std::move(entry));
        // The first manifest with a usable label names the whole run; "inbox" stands in when there
        // is none.
        if (!label) label = manifest_label(manifest);
    }
    summary.reports.assign(reports.begin(), reports.end());
    const std::string run_label = label.value_or("inbox");

    std::vector<fs::path> data, rates, probes, monthly, population;
    bool any_lm = false, any_gas = false;
    for (const fs::path& file : files) {
        const std::string name = file_name(file);
        if (name.starts_with("CORVANE_GAS_")) any_gas = true;
        // A rates name also begins with "CORVANE_", so it is taken out before the tests for data
        // files below.
        if (name.starts_with(RATES_PREFIX)) {
            rates.push_back(file);
            continue;
        }
        if (name == REFERENCE_NAME) {
            probes.push_back(file);
            continue;
        }
        const bool prefixed = std::any_of(DATA_PREFIXES.begin(), DATA_PREFIXES.end(),
                                          [&](std::string_view p) { return name.starts_with(p); });
        // Manifests drop out here, being JSON; they were read above.
        if (!prefixed || base::to_lower(split_name(name).second) != ".csv") continue;
        data.push_back(file);
        // A name can go on several lists. "LM_202601_A.csv" is data and monthly, and also makes
        // halvern receive the full set below.
        if (name.starts_with("LM_")) any_lm = true;
        // The fixed-run population file is a data file for the store only.
        if ((name.starts_with("LM_") || name.starts_with("CORVANE_")) && !name.starts_with("CORVANE_WK_") &&
            !name.starts_with("CORVANE_POPULATION_"))
            monthly.push_back(file);
        if (name.starts_with("POPULATION_")) population.push_back(file);
    }

    std::vector<fs::path> for_store = data;
    for_store.insert(for_store.end(), rates.begin(), rates.end());
    for_store.insert(for_store.end(), probes.begin(), probes.end());
    summary.store = importer::import_files(for_store);

    const bool district = reports.count("district") > 0;
    // With a district report asked for or an LM file present, halvern gets all data and rates
    // files. Otherwise it gets only those named "POPULATION_", without rates, and the call is made
    // even when there are none.
    if (district || any_lm) {
        summary.halvern = place_for_halvern(data, rates, run_label);
    } else {
        summary.halvern = place_for_halvern(population, {}, run_label);
    }

    // Without monthly files EPI is not called, and summary.epi stays empty even if the report was
    // asked for.
    const bool epi_wanted = reports.count("epi") > 0 || district || any_gas;
    if (epi_wanted && !monthly.empty()) summary.epi = feed_epi(monthly, rates, run_label);

    // Counts each file of the run, also those that no consumer took.
    summary.files = static_cast<std::int64_t>(files.size());
    summary.moved_to = base::path_text(done);
    return summary;
}

// Creating the folder is itself the test that the name is free, so two runs in the same second
// cannot share one. The names tried are "20260105-093000", then "20260105-093000-1" and so on up
// to "-999", after which it throws.
fs::path new_folder() {
    const fs::path root = paths::inbox_dir() / "imported";
    fs::create_directories(root);
    const std::tm now = clock_seam() ? clock_seam()() : base::local_time_now();
    const std::string stamp = base::format_time(now, "%Y%m%d-%H%M%S");
    for (int n = 0; n <= 999; ++n) {
        const fs::path folder = root / (n == 0 ? stamp : stamp + "-" + std::to_string(n));
        if (base::create_directory_exclusive(folder)) return folder;
    }
    throw std::runtime_error("no free import folder under " + base::path_text(root));
}

void set_clock(std::function<std::tm()> clock) { clock_seam() = std::move(clock); }

void set_mover(std::function<void(const fs::path&, const fs::path&)> mover) { mover_seam() = std::move(mover); }

}  // namespace detail

// Looks for files before making a folder, so a request that finds nothing leaves no empty folder
// behind.
std::optional<Summary> import_for(std::string_view scope, std::string_view period) {
    const std::vector<fs::path> list = waiting(scope, period);
    if (list.empty()) return std::nullopt;
    paths::ensure_dirs();
    const fs::path folder = detail::new_folder();

    // The kept copy of each fetch name: the latest modification time, and of
    // equal times the one later in the list.
    std::vector<std::pair<fs::file_time_type, std::size_t>> by_time;
    // The times are read before the first move, and the index remembers each file's place in the
    // list.
    for (std::size_t i = 0; i < list.size(); ++i) by_time.emplace_back(fs::last_write_time(list[i]), i);
    std::stable_sort(by_time.begin(), by_time.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::string, std::size_t> kept;
    // Going from oldest to newest, a later entry overwrites an earlier one. Copies at places 0, 1
    // and 2 saved at 10:00, 10:05 and 10:05 leave place 2, because the stable sort keeps equal
    // times in list order.
    for (const auto& [time, i] : by_time) kept[clean_name(file_name(list[i]))] = i;

    const fs::path older = folder / "older";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string clean = clean_name(file_name(list[i]));
        // The kept copy takes the cleaned name, which hand_out needs for its tests on whole names.
        // The others keep their own names under "older", where first_free_name avoids a clash.
        if (kept.at(clean) == i) {
            move(list[i], folder / base::path_from(clean));
        } else {
            fs::create_directories(older);
            move(list[i], base::first_free_name(older, list[i].filename()));
        }
    }

    // Listed anew from the folder; "older" is a directory, so the copies set aside there are not
    // handed out.
    std::vector<fs::path> files;
    for (const fs::path& entry : base::list_dir(folder))
        if (fs::is_regular_file(entry)) files.push_back(entry);
    sort_by_name(files);
    return detail::hand_out(files, folder);
}

// Unlike import_for, it keeps the names as they are and sets no copies aside. An empty inbox gives
// an empty Summary and no new folder.
Summary import_inbox() {
    paths::ensure_dirs();
    const std::vector<fs::path> list = pending();
    if (list.empty()) return Summary{};
    const fs::path folder = detail::new_folder();
    std::vector<fs::path> moved;
    for (const fs::path& file : list) {
        moved.push_back(folder / file.filename());
        move(file, moved.back());
    }
    return detail::hand_out(moved, folder);
}

}  // namespace corvane::app::inbox
