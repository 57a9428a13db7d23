// The two export readers: a dataValueSets CSV into value rows, the
// reporting-rate CSV the fetch assembles into rate rows. Each export is read
// once, record by record; the names of its identifiers are resolved once
// per identifier (once per import, for the exports one memo serves) and
// interned.
#include <algorithm>
#include <charconv>
#include <deque>
#include <memory>

#include "base/csv.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/import/ingest.hpp"

namespace corvane::legacy::epi_report::ingest_epi {

// ---------------------------------------------------------------- names

Names::Names() { texts_.emplace_back(); }

Name Names::intern(std::string_view text) {
    auto it = index_.find(text);
    if (it != index_.end()) return it->second;
    const auto name = static_cast<Name>(texts_.size());
    const std::string& held = texts_.emplace_back(text);
    index_.emplace(std::string_view(held), name);
    return name;
}

namespace {

bool ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f); }

// Blanks trimmed as the exports' readers always trimmed them (Unicode white
// space); the plain case, ASCII at both ends, without a copy.
std::string_view trimmed(std::string_view cell, std::deque<std::string>& held) {
    while (!cell.empty() && ascii_space(static_cast<unsigned char>(cell.front()))) cell.remove_prefix(1);
    while (!cell.empty() && ascii_space(static_cast<unsigned char>(cell.back()))) cell.remove_suffix(1);
    if (cell.empty()) return cell;
    if (static_cast<unsigned char>(cell.front()) < 0x80 && static_cast<unsigned char>(cell.back()) < 0x80) return cell;
    return held.emplace_back(base::strip(cell));
}

bool blank(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (ascii_space(u)) continue;
        return u >= 0x80 && base::strip(text).empty();
    }
    return true;
}

bool is_true(std::string_view cell) {
    if (cell.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if ((cell[i] | 0x20) != "true"[i]) return false;
    return true;
}

// The records of an export, each looked up by its header's names (blanks
// and quotes around a name removed, lower-cased). Records with no cell, or
// only empty cells, are skipped; a short record lacks the last names; of a
// name the header repeats, the later column counts.
class ExportRows {
public:
    explicit ExportRows(std::string_view text) : reader_(text) {
        // A text of white space alone holds no rows.
        if (blank(text) || !reader_.next()) {
            done_ = true;
            return;
        }
        for (std::size_t i = 0; i < reader_.size(); ++i) {
            std::string name = base::strip(reader_[i]);
            const auto first = name.find_first_not_of('"');
            if (first == std::string::npos) {
                name.clear();
            } else {
                name = name.substr(first, name.find_last_not_of('"') - first + 1);
            }
            columns_[base::to_lower(name)].push_back(i);
        }
    }

    bool next() {
        held_.clear();
        while (!done_) {
            if (!reader_.next()) {
                done_ = true;
                break;
            }
            const auto fields = reader_.fields();
            if (std::any_of(fields.begin(), fields.end(), [](std::string_view f) { return !f.empty(); })) return true;
        }
        return false;
    }

    // A column looked up by several names, resolved once for the export:
    // the positions the header gives each name, in the order of the names.
    using Column = std::vector<std::vector<std::size_t>>;
    Column find(std::initializer_list<std::string_view> names) const {
        Column at;
        for (std::string_view name : names) {
            auto it = columns_.find(name);
            if (it != columns_.end()) at.push_back(it->second);
        }
        return at;
    }

    // The trimmed cell of the first of the names that is present and not
    // empty; the empty text when none is. Of a name the header repeats, the
    // later column counts (the earlier for a record too short for it).
    std::string_view column(const Column& names) {
        for (const auto& positions : names) {
            for (auto i = positions.rbegin(); i != positions.rend(); ++i) {
                if (*i >= reader_.size()) continue;
                const std::string_view cell = trimmed(reader_[*i], held_);
                if (!cell.empty()) return cell;
                break;
            }
        }
        return {};
    }

private:
    base::CsvReader reader_;
    base::TextMap<std::vector<std::size_t>> columns_;
    std::deque<std::string> held_;  // cells trimmed of blanks beyond ASCII, for this record
    bool done_ = false;
};

// A plain decimal number: sign, digits with an optional point and fraction
// (one side may be empty, not both), an optional exponent.
bool plain_decimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    return i == s.size();
}

std::optional<std::string> month_of(std::string_view period) {
    if (period.size() == 6 && base::is_ascii_digits(period)) return std::string(period);
    return periods::month_of_week(period);
}

// The group of a period's name and that of its month, for the period of the
// record before (an export's records mostly share it).
class Periods {
public:
    explicit Periods(Names& names) : names_(names) {}
    Group group_of(std::string_view period) {
        if (!held_ || period != last_) {
            last_.assign(period);
            group_ = names_.group(RowPeriod{names_.intern(period), names_.intern_or_absent(month_of(period))});
            held_ = true;
        }
        return group_;
    }

private:
    Names& names_;
    std::string last_;
    Group group_ = 0;
    bool held_ = false;
};

}  // namespace

struct ExportMemo::Held {
    // The names of an org unit.
    struct Unit {
        Name orgunit_id, facility, health_area, district;
        std::optional<std::string> district_text;
        Group group = 0;  // the four names' group
    };
    struct Element {
        Group group;
        bool readable;
    };
    using UnitEntry = base::TextMap<Unit>::value_type;
    using ElementEntry = base::TextMap<Element>::value_type;

    explicit Held(Names& n) : names(n) {}

    const UnitEntry& unit(std::string_view orgunit_id) {
        auto it = units.find(orgunit_id);
        if (it != units.end()) return *it;
        const auto facility = facility_name(orgunit_id);
        const auto area = health_area_of(orgunit_id);
        auto district = district_of(orgunit_id);
        Unit n{names.intern(orgunit_id), names.intern(facility && !facility->empty() ? *facility : std::string(orgunit_id)),
               names.intern_or_absent(area), names.intern_or_absent(district), district};
        n.group = names.group(RowUnit{n.orgunit_id, n.facility, n.health_area, n.district});
        return *units.emplace(std::string(orgunit_id), std::move(n)).first;
    }

    const ElementEntry& element(const Metadata& meta, std::string_view element_id) {
        auto it = elements.find(element_id);
        if (it != elements.end()) return *it;
        auto named = meta.elements.find(element_id);
        const std::string_view name = named == meta.elements.end() ? element_id : std::string_view(named->second);
        const Group group = names.group(RowElement{names.intern(element_id), names.intern(name)});
        return *elements.emplace(std::string(element_id), Element{group, is_readable(name)}).first;
    }

    Name category(const Metadata& meta, std::string_view combo) {
        auto it = categories.find(combo);
        if (it != categories.end()) return it->second;
        auto named = meta.combos.find(combo);
        const std::string_view category = named != meta.combos.end() ? std::string_view(named->second)
                                          : !combo.empty()            ? combo
                                                                      : std::string_view("default");
        return categories.emplace(std::string(combo), names.intern(category)).first->second;
    }

    Names& names;
    // Entries are nodes of their own: a reader keeps the one of the record
    // before (an export's records come by org unit, an element's
    // categories together) and compares its key before any look-up.
    base::TextMap<Unit> units;
    base::TextMap<Element> elements;
    base::TextMap<Name> categories;
};

ExportMemo::ExportMemo(Names& names) : held_(std::make_unique<Held>(names)) {}
ExportMemo::~ExportMemo() = default;

std::optional<double> number(std::string_view cell) {
    // The plain case (a trimmed cell of digits, no quote) read in place.
    if (!cell.empty() && cell.front() != '+' && plain_decimal(cell)) {
        double out = 0;
        const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), out);
        if (ec == std::errc() && end == cell.data() + cell.size()) return out;
    }
    std::string text;
    text.reserve(cell.size());
    for (char c : cell)
        if (c != '"') text.push_back(c);
    const std::string s = base::strip(text);
    if (s.empty() || !plain_decimal(s)) return std::nullopt;
    const char* first = s.data() + (s.front() == '+' ? 1 : 0);
    double out = 0;
    const auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: what a float conversion gives (an
        // infinity or zero) is no reported figure.
        return std::nullopt;
    }
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return out;
}

std::vector<ValueRow> parse_data_values(std::string_view text, Names& names) {
    ExportMemo memo(names);
    return parse_data_values(text, memo);
}

std::vector<RateRow> parse_rates(std::string_view text, Names& names) {
    ExportMemo memo(names);
    return parse_rates(text, memo);
}

std::vector<ValueRow> parse_data_values(std::string_view text, ExportMemo& memo) {
    std::vector<UnreadValue> unread;
    return parse_data_values(text, memo, unread);
}

std::vector<ValueRow> parse_data_values(std::string_view text, ExportMemo& memo, std::vector<UnreadValue>& unread) {
    const Metadata& meta = metadata();
    ExportMemo::Held& held = memo.held();
    std::vector<ValueRow> out;
    ExportRows rows(text);
    Periods periods(held.names);
    const ExportMemo::Held::ElementEntry* element = nullptr;
    const ExportMemo::Held::UnitEntry* unit = nullptr;
    const auto element_column = rows.find({"dataelement", "dataelementid", "data element"});
    const auto orgunit_column = rows.find({"orgunit", "organisationunit", "orgunitid"});
    const auto period_column = rows.find({"period", "pe"});
    const auto value_column = rows.find({"value"});
    const auto deleted_column = rows.find({"deleted"});
    const auto combo_column = rows.find({"categoryoptioncombo", "categoryoptioncomboid"});
    while (rows.next()) {
        // The element first: most lines of a monthly report are of
        // elements the EPI report does not read, and every test below only
        // drops a line.
        const std::string_view element_id = rows.column(element_column);
        if (element_id.empty()) continue;
        if (element == nullptr || element->first != element_id) element = &held.element(meta, element_id);
        if (!element->second.readable) continue;
        const std::string_view orgunit_id = rows.column(orgunit_column);
        const std::string_view period = rows.column(period_column);
        const std::string_view cell = rows.column(value_column);
        const std::optional<double> value = number(cell);
        if (orgunit_id.empty()) continue;
        // An empty cell was not sent; text that is no number was, and is
        // kept to be named.
        std::string sent;
        if (!value) {
            for (char c : cell)
                if (c != '"') sent.push_back(c);
            sent = base::strip(sent);
            if (sent.empty()) continue;
        }
        if (is_true(rows.column(deleted_column))) continue;

        ValueRow row;
        row.element_group = element->second.group;
        row.category = held.category(meta, rows.column(combo_column));
        if (unit == nullptr || unit->first != orgunit_id) unit = &held.unit(orgunit_id);
        row.unit_group = unit->second.group;
        row.period_group = periods.group_of(period);
        if (!value) {
            unread.push_back({row, held.names.intern(sent)});
            continue;
        }
        row.value = *value;
        out.push_back(row);
    }
    return out;
}

std::vector<RateRow> parse_rates(std::string_view text, ExportMemo& memo) {
    ExportMemo::Held& held = memo.held();
    Names& names = held.names;
    std::vector<RateRow> out;
    ExportRows rows(text);
    const auto value_column = rows.find({"value"});
    const auto dx_column = rows.find({"dx"});
    const auto orgunit_column = rows.find({"orgunit", "ou"});
    const auto period_column = rows.find({"period", "pe"});
    const auto district_column = rows.find({"district"});
    while (rows.next()) {
        const std::optional<double> value = number(rows.column(value_column));
        if (!value) continue;
        const std::string_view dx = rows.column(dx_column);
        const auto point = dx.find('.');
        const std::string_view dataset = dx.substr(0, point);
        const std::string_view metric = point == std::string_view::npos ? std::string_view() : dx.substr(point + 1);
        const ExportMemo::Held::Unit& unit = held.unit(rows.column(orgunit_column)).second;
        RateRow row;
        row.dataset = names.intern(dataset);
        row.metric = names.intern(metric.empty() ? std::string_view("REPORTING_RATE") : metric);
        row.period = names.intern(rows.column(period_column));
        row.orgunit_id = unit.orgunit_id;
        row.facility = unit.facility;
        row.health_area = unit.health_area;
        row.district = unit.district_text && !unit.district_text->empty() ? unit.district
                                                                          : names.intern(rows.column(district_column));
        row.value = *value;
        out.push_back(row);
    }
    return out;
}

}  // namespace corvane::legacy::epi_report::ingest_epi
