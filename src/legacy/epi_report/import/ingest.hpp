#pragma once
// The immunisation (EPI) report's bundle import: the fetched exports (monthly
// dataValueSets files, reporting-rate files, older fetch bundles) read into
// the parsed cache epi_values.json, which is all the EPI report reads.
//
//   const auto stats = ingest_epi::import_paths({bundle, rates_file});
//   const ingest_epi::Cache cache = ingest_epi::load_parsed();
//
// Nothing is summed on the way in: each row keeps its facility, health area,
// district, month and category option combination. The cache file is one
// line of ASCII JSON in a fixed layout; import_paths is its only writer and
// writes it whole through a temporary file, so a crash leaves the previous
// cache as it was. A previous cache that cannot be read is set aside under a
// stamped name, never counted as empty, and the cache is rebuilt from the
// raw copies the imports keep.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/ordered_map.hpp"
#include "base/text_hash.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

// ---------------------------------------------------------------- names

// Texts held once: the rows of a cache name their facilities, elements and
// categories by index into one table, so that millions of rows cost a few
// bytes a field. Index 0 is no text at all (a field that is absent, null in
// the file); every other index is a text, the empty one included.
using Name = std::uint32_t;
inline constexpr Name ABSENT = 0;

// The fields value rows repeat, in groups held once: an element's UID and
// name, an org unit's UID, name, health area and district, a period and its
// month. A row names each group by index into a table of its `Names`.
struct RowElement {
    Name element_id = ABSENT;  // the data element UID
    Name element = ABSENT;     // its catalogue name, else the UID
    bool operator==(const RowElement&) const = default;
};
struct RowUnit {
    Name orgunit_id = ABSENT;
    Name facility = ABSENT;     // the org unit's own name, else its UID
    Name health_area = ABSENT;  // absent outside the tree
    Name district = ABSENT;     // absent outside the tree
    bool operator==(const RowUnit&) const = default;
};
struct RowPeriod {
    Name period = ABSENT;  // the export's code, unchanged (may be empty)
    Name month = ABSENT;   // YYYYMM; absent for a period neither month nor ISO week
    bool operator==(const RowPeriod&) const = default;
};
// Index of a group in its table; 0 is the group of absent fields.
using Group = std::uint32_t;

class Names {
public:
    Names();
    Names(const Names&) = delete;
    Names& operator=(const Names&) = delete;
    Names(Names&&) = default;
    Names& operator=(Names&&) = default;

    Name intern(std::string_view text);
    Name intern_or_absent(const std::optional<std::string>& text) { return text ? intern(*text) : ABSENT; }
    // The text of a name; the empty text for ABSENT.
    std::string_view text(Name name) const { return texts_[name]; }
    std::optional<std::string_view> maybe(Name name) const {
        if (name == ABSENT) return std::nullopt;
        return texts_[name];
    }
    std::size_t size() const { return texts_.size(); }

    // A group's index, the same for equal fields.
    Group group(const RowElement& fields);
    Group group(const RowUnit& fields);
    Group group(const RowPeriod& fields);
    const RowElement& element_group(Group g) const { return elements_[g]; }
    const RowUnit& unit_group(Group g) const { return units_[g]; }
    const RowPeriod& period_group(Group g) const { return periods_[g]; }
    std::size_t elements() const { return elements_.size(); }
    std::size_t units() const { return units_.size(); }
    std::size_t periods() const { return periods_.size(); }

private:
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, Name> index_;
    std::vector<RowElement> elements_ = std::vector<RowElement>(1);
    std::vector<RowUnit> units_ = std::vector<RowUnit>(1);
    std::vector<RowPeriod> periods_ = std::vector<RowPeriod>(1);
    // Each group's fields packed into one key.
    std::unordered_map<std::uint64_t, Group> element_index_;
    std::unordered_map<std::uint64_t, Group> period_index_;
    struct UnitKeyHash {
        std::size_t operator()(const RowUnit& u) const noexcept;
    };
    std::unordered_map<RowUnit, Group, UnitKeyHash> unit_index_;
};

// ---------------------------------------------------------------- rows

// One value of a dataValueSets export: its element, org unit and period as
// groups of its `Names` (read through the accessors of `Cache`), its
// category and its number. The fields of the three groups, the category
// between element and org unit, are the keys of a row in the cache file.
struct ValueRow {
    Group element_group = 0;
    Group unit_group = 0;
    Group period_group = 0;
    Name category = ABSENT;  // the combination's name, else its UID, "default" when none
    double value = 0;
};

// A value cell that holds text but no number ("nan", "1e400", "12abc") on a
// row the report reads: kept beside the rows, as sent, so that the report
// names it instead of taking it for a cell that was never sent. Its row's
// value is unused.
struct UnreadValue {
    ValueRow row;
    Name text = ABSENT;  // the cell as sent, its quotes removed and trimmed
};

// One reporting-rate figure.
struct RateRow {
    Name dataset = ABSENT;
    Name metric = ABSENT;
    Name period = ABSENT;
    Name orgunit_id = ABSENT;
    Name facility = ABSENT;
    Name health_area = ABSENT;
    Name district = ABSENT;  // never absent in a row this import makes (empty text without one)
    double value = 0;
};

// ---------------------------------------------------------------- metadata

// One org unit of the shipped tree.
struct OrgUnit {
    std::string id;
    std::string name;
    std::optional<int> level;  // 2 region, 3 district, 4 health area, 5 facility
    std::string parent;        // empty at the top of the tree
    nlohmann::ordered_json entry;  // the file's object, whole
};

// The three shipped catalogues under the EPI metadata folder: elements
// (all_dataelements.json), category option combinations (meta_bundle.json's
// categoryOptionCombos) and the org-unit tree (orgunit_tree_LM.json). For
// two objects of one id the later wins.
struct Metadata {
    base::TextMap<std::string> elements;
    base::TextMap<std::string> combos;
    base::TextMap<OrgUnit> tree;
    std::vector<std::string> tree_order;  // the tree's ids in file order, each once
};

// Loaded by the first call that succeeds, from the metadata folder as it
// stands then, and kept for the process: every later call returns the same
// object. A missing file, text that is not JSON (a byte-order mark
// included), a bundle without categoryOptionCombos or an object without id
// (or name) throws, and the next call tries again.
const Metadata& metadata();
namespace detail {
// Forgets the loaded metadata, for tests that ship catalogues of their own.
void forget_metadata();
}  // namespace detail

// The district name of an org unit (its level-3 ancestor, or itself), with
// every "District " removed and trimmed; none outside the tree. A walk stops
// after as many steps as the tree has units, so a tree whose parents run in
// a circle gives none.
std::optional<std::string> district_of(std::string_view orgunit_id);
// The health-area name (level 4), the first "AS " removed, trimmed.
std::optional<std::string> health_area_of(std::string_view orgunit_id);
// The org unit's own name, trimmed, whatever its level.
std::optional<std::string> facility_name(std::string_view orgunit_id);

// ---------------------------------------------------------------- readers

// Whether the EPI report reads an element, by its name: some classifier of
// the EPI configuration recognises it (antigen dose first, then activity,
// defaulter, cold chain, adverse event, stock).
bool is_readable(std::string_view element_name);

// A cell's number: quotes removed wherever they stand and blanks trimmed;
// none for an empty cell (not reported, never zero) and for anything but a
// plain decimal number (a thousands comma, a unit, "inf", "nan", digits
// grouped by underscores).
std::optional<double> number(std::string_view cell);

// The value rows of one dataValueSets export, in file order: rows without
// element, org unit or number, deleted rows and rows of elements the report
// does not read left out. Loads the metadata first, so that it fails on a
// broken catalogue even for an export without rows.
std::vector<ValueRow> parse_data_values(std::string_view text, Names& names);
// The rate rows of one reporting-rate export, in file order (every row that
// carries a number).
std::vector<RateRow> parse_rates(std::string_view text, Names& names);

// What the readers resolve once per identifier (an element's names and
// whether the report reads it, a category's name, an org unit's names),
// kept from one export to the next: an import hands one memo to every
// export it reads, so that each identifier is resolved once, not once an
// export. It holds names of the `Names` it was made with, and serves only
// those.
class ExportMemo {
public:
    explicit ExportMemo(Names& names);
    ~ExportMemo();
    ExportMemo(const ExportMemo&) = delete;
    ExportMemo& operator=(const ExportMemo&) = delete;

    struct Held;
    Held& held() { return *held_; }

private:
    std::unique_ptr<Held> held_;
};
// The same readers, resolving identifiers through `memo` (the rows name the
// memo's `Names`).
std::vector<ValueRow> parse_data_values(std::string_view text, ExportMemo& memo);
std::vector<RateRow> parse_rates(std::string_view text, ExportMemo& memo);
// The value rows, and into `unread` the cells left out for holding text
// that is no number (of an element the report reads, an org unit given, the
// row not deleted), in file order.
std::vector<ValueRow> parse_data_values(std::string_view text, ExportMemo& memo, std::vector<UnreadValue>& unread);

// ---------------------------------------------------------------- bundles

inline constexpr std::string_view BUNDLE_MARKER = "#### LM-EPI-BUNDLE";
inline constexpr std::string_view FILE_MARKER = "#### FILE: ";

// A bundle's sections, by name in the order each name first occurs (a later
// body of a name replaces the earlier one in its place). Lines end at LF,
// CR, CR LF, VT, FF, U+001C to U+001E, U+0085, U+2028 and U+2029; a body's
// lines are joined by LF. A text with no section line gives none. Never
// fails.
base::OrderedMap<std::string> split_bundle(std::string_view text);

// A section's body as bundle_sections hands it out: a view into the
// bundle's text where its lines stand there already joined by single LFs (a
// bundle's usual form), else a text of its own.
class SectionBody {
public:
    explicit SectionBody(std::string_view in_text) : view_(in_text) {}
    explicit SectionBody(std::string own) : own_(std::move(own)), owned_(true) {}
    std::string_view text() const { return owned_ ? std::string_view(own_) : view_; }
    // Whether the body is a view into the text it was split from.
    bool is_view() const { return !owned_; }

private:
    std::string_view view_;
    std::string own_;
    bool owned_ = false;
};

// The sections split_bundle gives, without copying the bodies that stand
// whole in the text: the views hold while `text` does.
base::OrderedMap<SectionBody> bundle_sections(std::string_view text);

// ---------------------------------------------------------------- the cache

// Defined by the EPI model, which alone reads it.
struct ModelClasses;

// The parsed cache, as its readers use it: the four header lists, the rows,
// and whether it is a synthetic self-test cache ("fixture").
struct Cache {
    Names names;
    std::vector<std::string> scopes;
    std::vector<std::string> bundle_periods;
    std::vector<std::string> months;
    std::vector<std::string> districts;
    std::vector<ValueRow> values;
    std::vector<RateRow> rates;
    // The cells of value rows that held no number, from the file beside the
    // cache (unread_file): none where it is absent, or where it cannot be
    // read: `unread_why` then says why (the next import sets it aside and
    // makes it again), and the cache is read all the same.
    std::vector<UnreadValue> unread;
    std::string unread_why;
    bool fixture = false;

    // Places in `values` or `rates`, ascending (cache order).
    using Places = std::vector<std::uint32_t>;
    // Places begin to end - 1 in `values`; runs of a list ascending (the
    // rows of one month and district mostly stand together, one import's).
    struct Run {
        std::uint32_t begin = 0, end = 0;
        bool operator==(const Run&) const = default;
    };
    using Runs = std::vector<Run>;
    // The rows of each month, by their place in `values`, and the same rows
    // by month and district (a district's report reads only its own): built
    // by the EPI model's first request for some months, rebuilt when the
    // number of rows has changed since, and never written to the cache file.
    struct MonthIndex {
        std::size_t len = 0;                                      // rows `values` held when it was built
        base::TextMap<Runs> months;                               // month text -> rows, in cache order
        Places undated;                                           // rows without a month
        base::TextMap<std::unordered_map<Name, Runs>> districts;  // month text -> district -> rows
    };
    std::optional<MonthIndex> month_index;
    // The rate rows by period and district, by their place in `rates`: made
    // and refreshed as the month index is, by the model build.
    struct RateIndex {
        std::size_t len = 0;                                      // rows `rates` held when it was built
        base::TextMap<std::unordered_map<Name, Places>> periods;  // period text -> district -> rows
    };
    std::optional<RateIndex> rate_index;
    // What the EPI model's classifiers said of the cache's element and
    // category names (they read the texts alone, so the answers hold while
    // the cache lives): made by the first build, used by those that follow,
    // never written to the cache file.
    std::shared_ptr<ModelClasses> classes;

    std::string_view text(Name name) const { return names.text(name); }
    std::optional<std::string_view> maybe(Name name) const { return names.maybe(name); }

    // A value row's fields.
    const RowElement& element_of(const ValueRow& r) const { return names.element_group(r.element_group); }
    const RowUnit& unit_of(const ValueRow& r) const { return names.unit_group(r.unit_group); }
    const RowPeriod& period_of(const ValueRow& r) const { return names.period_group(r.period_group); }
    Name element_id(const ValueRow& r) const { return element_of(r).element_id; }
    Name element(const ValueRow& r) const { return element_of(r).element; }
    Name orgunit_id(const ValueRow& r) const { return unit_of(r).orgunit_id; }
    Name facility(const ValueRow& r) const { return unit_of(r).facility; }
    Name health_area(const ValueRow& r) const { return unit_of(r).health_area; }
    Name district(const ValueRow& r) const { return unit_of(r).district; }
    Name period(const ValueRow& r) const { return period_of(r).period; }
    Name month(const ValueRow& r) const { return period_of(r).month; }
};

// load_parsed before any import: the cache file does not exist.
class NoDataImported : public std::runtime_error {
public:
    NoDataImported() : std::runtime_error("No data has been imported yet. Run the fetch and import the bundle first.") {}
};

// The cache file: epi_values.json in the parsed folder as it stands now.
std::filesystem::path cache_file();
// Beside it, epi_unread_values.json: the value cells the imports found
// holding no number, under "unread_values" (each with the row's fields, as
// the cache writes them, and "text", the cell as sent), replaced by the
// rule of the cache's value rows. Written only once some import met such a
// cell, so that a cache's readers find the cache file as it always was;
// an import writes it together with the cache (both or neither), and sets
// one that cannot be read aside ("epi_unread_values.unreadable-<stamp>.json"),
// its cells made again from the raw copies as for a cache set aside.
std::filesystem::path unread_file();

// What one import did.
struct ImportStats {
    std::filesystem::path file;  // the cache written
    base::OrderedMap<std::int64_t> sections;  // rows each section gave, before de-duplication
    std::int64_t rows = 0;       // value rows in the cache
    std::int64_t rate_rows = 0;
    std::vector<std::string> imported_months;  // months of this import's value rows
    std::vector<std::string> months;           // the cache's, after the merge
    std::vector<std::string> districts;        // the cache's, after the merge
    std::vector<std::string> districts_missing;  // the region's districts this import brought no row of
    std::int64_t facilities = 0;               // distinct facilities of the cache's value rows
    std::optional<std::filesystem::path> set_aside;  // where an unreadable previous cache was moved
    // With a cache set aside: why it could not be read, the raw folder, the
    // raw copies the cache was rebuilt from (in the order replayed) and
    // those that could not be read.
    std::string unreadable_why;
    std::filesystem::path raw_folder;
    std::vector<std::string> rebuilt_from;
    std::vector<std::string> raw_refused;
    // The same for the file beside the cache (unread_file) when it could
    // not be read: where it was moved, why, and the raw copies its cells
    // were made again from.
    std::optional<std::filesystem::path> unread_set_aside;
    std::string unread_why;
    std::filesystem::path unread_raw_folder;
    std::vector<std::string> unread_rebuilt_from;
    std::vector<std::string> unread_raw_refused;

    // The nine statistics, in their order; with a cache set aside, then
    // "set_aside", "why", "raw", "rebuilt_from" and "raw_refused"; with the
    // file beside it set aside, then "unread_set_aside", "unread_why",
    // "unread_raw", "unread_rebuilt_from" and "unread_raw_refused".
    nlohmann::ordered_json to_json() const;
};

// What a person must be told of an import, from its statistics (to_json):
// for a cache that could not be read, where it was kept and what the new
// cache holds (rebuilt from the raw copies, or this import's months alone
// until the others are imported again, with the command); the same for the
// list of the cells that held no number beside it. English, or French for
// a language beginning "fr". None for an ordinary import.
std::vector<std::string> import_notes(const nlohmann::ordered_json& stats, std::string_view lang = "en");

// An import refused for one of its files (a section of a bundle named
// after its file). The files of one import go in together, so nothing of
// it was written: no row, no raw copy, the cache as it was.
class FileRefused : public base::ValueError {
public:
    FileRefused(std::string file, const std::string& why);
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// Reads every file (bundles and plain exports: a plain file, or a section,
// whose name begins "rates_" is a rate export, any other a data-value
// export), keeps a copy of each file's bytes under its name in the raw
// folder when keep_raw holds, and merges the rows into the cache: value rows
// replace the cached rows of their (month, district), or of their (period,
// district) when they have no month; rate rows those of their (period,
// district). Throws the file system's error for a file that cannot be read
// or copied, before the cache is touched, and FileRefused for a file a
// reader refuses, before anything is written. A previous cache that cannot
// be read is set aside and the cache rebuilt from the raw copies kept in the
// raw folder, replayed oldest first, before this import's rows.
ImportStats import_paths(const std::vector<std::filesystem::path>& paths, bool keep_raw = true);

// The cache, read afresh. Throws NoDataImported when there is none, and
// base::ValueError for a file that is not a parsed cache.
Cache load_parsed();

// The cache's months and districts; both empty before any import.
struct Available {
    std::vector<std::string> months;
    std::vector<std::string> districts;
};
Available available();

namespace detail {
// Called after each piece of a cache file is written (tests stop a write
// half-way through it).
inline void (*after_cache_piece)() = nullptr;
}  // namespace detail

// The cache file's text for a cache: one line of ASCII JSON, the six keys in
// order ("fixture" is never written), rows with every field of their record.
// Written piece by piece to `sink`.
void write_cache(const Cache& cache, const std::function<void(std::string_view)>& sink);
// The cache a text holds (the same reader load_parsed streams files through).
Cache read_cache(std::string_view text, std::string_view source);

}  // namespace corvane::legacy::epi_report::ingest_epi
