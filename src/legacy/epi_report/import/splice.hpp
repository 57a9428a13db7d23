#pragma once
// An import into a large cache without reading its rows: when the previous
// cache file is in the very form write_cache gives it, the rows the import
// keeps are copied as the file's bytes and only the new rows are written.
//
//   detail::CacheSplicer old(in, names, source);
//   const auto header = old.header();          // before the new file is begun
//   ... old.copy_values(keep, sink) ... old.copy_rates(keep, sink) ... old.finish();
//
// The scan reads of each row only what the replacement rule decides by
// (merge_rules.hpp: a value row's month, district and period, a rate row's
// period and district), and a value row's facility for the statistics; it
// checks every other byte against that form: a file written any other way,
// however valid, is refused, and the import then reads it whole as before. Either way the new file holds the
// same bytes.
#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::legacy::epi_report::ingest_epi::detail {

// The keys of a row in the cache file, in order ("value" follows them).
inline constexpr std::array<std::string_view, 9> CACHE_VALUE_FIELDS{
    "element_id", "element", "category", "orgunit_id", "facility", "health_area", "district", "period", "month"};
inline constexpr std::array<std::string_view, 7> CACHE_RATE_FIELDS{"dataset",  "metric",      "period", "orgunit_id",
                                                                   "facility", "health_area", "district"};

// A row's number as the cache file writes it: its shortest form
// (base::shortest_float_text), whole figures below 10^16 as their digits and ".0".
void append_cache_number(std::string& out, double v);

using Sink = std::function<void(std::string_view)>;
// Rows already in the file's form, written before a list's own rows: the
// function hands their bytes (", " between them) to the sink and says
// whether there were any.
using RowsBefore = std::function<bool(const Sink&)>;

// write_cache, with rows put before the cache's own under "values" and
// under "rates".
void write_cache_after(const Cache& cache, const Sink& sink, const RowsBefore& values_before,
                       const RowsBefore& rates_before);

// Thrown at the first byte of a previous cache that departs from the
// writer's form.
struct NotWriterForm : std::runtime_error {
    NotWriterForm() : std::runtime_error("not in the cache writer's form") {}
};

// A previous cache in the writer's form, read once from its start to its
// end: first its header lists, then, as the new file is written, the rows
// the import keeps, copied as they stand. Every step throws NotWriterForm
// where the file departs from the form (the new file must then be given up),
// and std::system_error when it cannot be read. `read_to`, when given, is
// told after each read how many of the file's bytes have been read so far.
class CacheSplicer {
public:
    using ReadTo = std::function<void(std::uint64_t)>;
    CacheSplicer(std::istream& in, Names& names, std::string source, ReadTo read_to = {});
    ~CacheSplicer();
    CacheSplicer(const CacheSplicer&) = delete;
    CacheSplicer& operator=(const CacheSplicer&) = delete;

    struct Header {
        std::vector<std::string> scopes, bundle_periods, months, districts;
    };
    Header header();
    // Whether a row is kept, by what the replacement rule decides by: a
    // value row's month, district and period, a rate row's period and
    // district (its names interned into the names given). Each copy says
    // whether it wrote some row.
    using KeepValue = std::function<bool(Name month, Name district, Name period)>;
    using KeepRate = std::function<bool(Name period, Name district)>;
    bool copy_values(const KeepValue& keep, const Sink& sink);
    bool copy_rates(const KeepRate& keep, const Sink& sink);
    // The end of the file, and the header's months and districts those of
    // its rows (the new header is made from them).
    void finish();

    std::int64_t values_kept() const;
    std::int64_t rates_kept() const;
    // The facilities of the value rows kept, as they change from row to row.
    const std::vector<Name>& facilities_kept() const;

private:
    struct Scan;
    std::unique_ptr<Scan> scan_;
};

// Whether imports copy the rows they keep from a previous cache in the
// writer's form (tests turn it off to compare with the whole rewrite).
inline bool splice_previous_cache = true;

}  // namespace corvane::legacy::epi_report::ingest_epi::detail
