// The deck's vaccine-management pages (quantity used against doses
// recorded, and the wastage between them) and a district's stock table.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

using formatting::num;

namespace {

// Gives an empty value both when there is no record and when the record lacks the name, so a
// movement never recorded is not read as a zero.
Value movement(const std::optional<StockRecord>& record, std::string_view name) {
    if (!record) return std::nullopt;
    const double* held = record->find(name);
    return held ? Value(*held) : std::nullopt;
}

}  // namespace

// Flattens a stock bucket into named figures that movement() can read. Only what the bucket holds
// is set, so an absent opening or closing stays absent. The entry closed_below_zero is a count of
// months, set only when there is at least one, and built_on_negative_stock reads it.
StockRecord stock_record(const epi_data::StockBucket& bucket) {
    StockRecord record;
    if (bucket.opening) record.set("opening", *bucket.opening);
    for (const auto& [name, value] : bucket.flows) record.set(name, value);
    if (bucket.closing) record.set("closing", *bucket.closing);
    if (!bucket.months_below_zero.empty())
        record.set("closed_below_zero", static_cast<double>(bucket.months_below_zero.size()));
    return record;
}

// For a facility, the cell's facility must equal the unit exactly. For a district, the cell's
// facility is first traced to its district and the two names are compared without regard to case.
// A facility with no known district matches none.
bool holds_stock_cell_to_validate(const epi_data::Model& model, std::string_view unit, std::string_view vaccine,
                                  bool district) {
    const std::string wanted = base::casefold(unit);
    for (const epi_data::StockCellToValidate& cell : model.stock_cells_to_validate) {
        if (cell.vaccine != vaccine) continue;
        if (!district) {
            if (cell.facility == unit) return true;
            continue;
        }
        const std::string* home = model.facility_district.find(cell.facility);
        if (home && base::casefold(*home) == wanted) return true;
    }
    return false;
}

// The two lookups returned keep references to the model and to the stock map inside it, so the
// model must outlive them. The districts flag is copied and settles for both whether a unit is a
// district or a facility.
WastageLookups wastage_lookups(const epi_data::Model& model, bool districts) {
    const auto& records = districts ? model.district_stock : model.facility_stock;
    WastageLookups lookups;
    lookups.stock_of = [&records, &model, districts](const std::string& unit,
                                                    const std::string& key) -> std::optional<StockRecord> {
        const epi_data::Stock* held = records.find(unit);
        const epi_data::StockBucket* bucket = held ? held->find(key) : nullptr;
        // A unit or vaccine without a card gives an empty record, not a missing one, so the flag
        // below can be set even where there is no card.
        StockRecord record = bucket ? stock_record(*bucket) : StockRecord{};
        // A card holding a cell below zero (other than a closing) or of no
        // number has no figure to read, as the stock table says.
        if (holds_stock_cell_to_validate(model, unit, key, districts)) record.set("cell_to_validate", 1.0);
        return record;
    };
    lookups.doses_of = [&model, districts](const std::string& unit, const std::string& antigen) {
        // Every dose given used the vaccine: one cell of them below zero or
        // of no number leaves the unit's doses, and its wastage, to validate.
        const auto under_unit = [&](const epi_data::DoseBelowZero& cell) {
            if (cell.antigen != antigen) return false;
            if (!districts) return cell.facility == unit;
            const std::string* district = model.facility_district.find(cell.facility);
            return district && *district == unit;
        };
        // Both lists are searched, since a dose cell can be doubtful either for being below zero
        // or for having been left out of the sums.
        const bool to_validate =
            std::any_of(model.doses_below_zero.begin(), model.doses_below_zero.end(), under_unit) ||
            std::any_of(model.doses_left_out_to_validate.begin(), model.doses_left_out_to_validate.end(), under_unit);
        return formatting::or_to_validate(epi_data::doses_given(model, unit, antigen, districts), to_validate);
    };
    return lookups;
}

// A group's stock card covers several antigens, so their doses are added before being set against
// its quantity used. A group without antigens gives an empty value.
Value group_doses(const std::string& unit, const UnitAntigenValue& doses_of, const VaccineGroup& group) {
    Value doses;
    for (const auto antigen : group.antigens) doses = _acc(doses, doses_of(unit, std::string(antigen)));
    return doses;
}

// Tries each unit against each stock card group and keeps the pairs where more doses were given
// than the card says were used. The results follow the order of the units, then that of the
// groups.
std::vector<GivenAboveUsed> given_above_used(const std::vector<std::string>& units, const WastageLookups& lookups) {
    std::vector<GivenAboveUsed> found;
    for (const auto& unit : units)
        for (const auto& group : STOCK_CARD_GROUPS()) {
            const std::optional<StockRecord> record = lookups.stock_of(unit, std::string(group.key));
            // A card holding a cell below zero or of no number has no quantity
            // used to set the doses against: its cells are named instead.
            if (holds_cell_to_validate(record)) continue;
            const Value used = movement(record, "used");
            const Value given = group_doses(unit, lookups.doses_of, group);
            // This is the overload over two figures, not a call to itself. Both are dereferenced
            // below, so it may only answer true when both are present.
            if (!given_above_used(used, given)) continue;
            const std::string label =
                group.label_fr.empty() ? std::string(group.label) : i18n::T(group.label, group.label_fr);
            found.push_back({unit, label, *used, *given});
        }
    return found;
}

// No record, or a record without the entry, counts as no month closed below zero.
bool built_on_negative_stock(const std::optional<StockRecord>& record) {
    return movement(record, "closed_below_zero").value_or(0.0) > 0;
}

// Reads the flag that wastage_lookups sets on a record, so a record built by stock_record alone
// does not carry it.
bool holds_cell_to_validate(const std::optional<StockRecord>& record) {
    return movement(record, "cell_to_validate").value_or(0.0) > 0;
}

// Each vaccine group takes three columns after the district name: quantity used, doses recorded
// and wastage. One doubtful district is enough to mark the total of its group, while the other
// groups keep theirs.
Grid vaccine_management_grid(const std::vector<std::string>& districts, const UnitStockOf& stock_of,
                             const UnitAntigenValue& doses_of, const std::vector<VaccineGroup>& vaccines) {
    Grid grid;
    grid.headers.push_back("HD");
    for (const auto& group : vaccines) {
        const std::string label =
            group.label_fr.empty() ? std::string(group.label) : i18n::T(group.label, group.label_fr);
        grid.headers.push_back(label + " Qty used");
        grid.headers.push_back("Doses recorded");
        grid.headers.push_back("Wastage");
    }
    // These four vectors share the index of vaccines. The sums start empty, not at zero, so a
    // group without any figure is not shown as having used nothing.
    std::vector<Value> used_totals(vaccines.size());
    std::vector<Value> doses_totals(vaccines.size());
    std::vector<bool> total_below_zero(vaccines.size(), false);
    std::vector<bool> total_to_validate(vaccines.size(), false);
    // The quantity used of a month that closed below zero is more than was
    // held: no wastage is read off it.
    const auto wastage = [](Value used, Value doses, bool below_zero) {
        // Without a quantity used there is nothing to doubt, so that case goes on to _wastage like
        // any other.
        return below_zero && used ? formatting::to_validate_cell() : _wastage(used, doses);
    };
    // A card with a stock cell to validate gives neither its quantity used
    // nor a wastage.
    const auto used_cell = [](Value used, bool to_validate) {
        return to_validate ? formatting::to_validate_cell() : num(used);
    };
    for (const auto& unit : districts) {
        std::vector<std::string> row{unit};
        for (std::size_t g = 0; g < vaccines.size(); ++g) {
            const auto& group = vaccines[g];
            const auto record = stock_of(unit, std::string(group.key));
            const Value used = movement(record, "used");
            const bool below_zero = built_on_negative_stock(record);
            const bool to_validate = holds_cell_to_validate(record);
            const Value doses = group_doses(unit, doses_of, group);
            // A doubtful quantity is still added here, but it is never shown: the group's flag
            // then replaces the total quantity and the total wastage. The total of doses is
            // printed either way.
            used_totals[g] = _acc(used_totals[g], used);
            doses_totals[g] = _acc(doses_totals[g], doses);
            if (below_zero) total_below_zero[g] = true;
            if (to_validate) total_to_validate[g] = true;
            row.push_back(used_cell(used, to_validate));
            row.push_back(num(doses));
            // A doubtful cell is tested before a month closed below zero, as it rules out the
            // wastage even where no quantity used is held.
            row.push_back(to_validate ? formatting::to_validate_cell() : wastage(used, doses, below_zero));
        }
        grid.rows.push_back(std::move(row));
    }
    std::vector<std::string> total{std::string(TOTAL_ROW)};
    for (std::size_t g = 0; g < vaccines.size(); ++g) {
        total.push_back(used_cell(used_totals[g], total_to_validate[g]));
        total.push_back(num(doses_totals[g]));
        total.push_back(total_to_validate[g] ? formatting::to_validate_cell()
                                             : wastage(used_totals[g], doses_totals[g], total_below_zero[g]));
    }
    grid.rows.push_back(std::move(total));
    return grid;
}

// Makes one row per vaccine, in the order given, with no total row. A vaccine without a record
// keeps its row, its figures passed on as empty.
Grid stock_grid(const std::vector<std::string>& vaccines, const StockOf& stock_of) {
    Grid grid;
    grid.headers = {"Antigen", "Opening stock", "Received", "Used", "Closing stock", "Lost", "Stock-out days"};
    for (const auto& key : vaccines) {
        const auto record = stock_of(key);
        // Months closed below zero withhold the closing stock only; the other movements are shown
        // as recorded.
        const std::string closing = built_on_negative_stock(record) ? formatting::to_validate_cell()
                                                                    : formatting::stock_cell(movement(record, "closing"));
        grid.rows.push_back({key, formatting::stock_cell(movement(record, "opening")),
                             formatting::stock_cell(movement(record, "received")),
                             formatting::stock_cell(movement(record, "used")), closing,
                             formatting::stock_cell(movement(record, "lost")),
                             formatting::anomaly_cell(movement(record, "stockout_days"))});
    }
    return grid;
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
