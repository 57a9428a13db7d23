/*
 * Stores review values as doubles in the slots that a layout assigns to variable names. The layout
 * indexes its names once and also records the slot of each built-in variable. Reading an absent or
 * blank variable gives nothing, while writing to an absent one throws. Equality treats two blanks
 * as the same.
 */
#include "products/rh/values.hpp"

#include <array>
#include <stdexcept>

namespace corvane::products::rh {

namespace {
// Entries follow the macro list's order, and var_name indexes them by enum number, so Var must
// count from 0 in that order.
constexpr std::array<std::string_view, VAR_COUNT> VAR_NAMES = {
#define CORVANE_RH_NAME(name) #name,
    CORVANE_RH_VARS(CORVANE_RH_NAME)
#undef CORVANE_RH_NAME
};
}  // namespace

std::string_view var_name(Var v) { return VAR_NAMES[static_cast<std::size_t>(v)]; }

Layout::Layout(std::vector<std::string> names) : names_(std::move(names)), known_(VAR_COUNT, -1) {
    // Reads names_ because the parameter has already been moved from.
    for (std::size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], static_cast<int>(i));
    // Needs index_ filled first, since position searches it; a built-in variable the layout lacks
    // gets -1.
    for (std::size_t k = 0; k < VAR_COUNT; ++k) known_[k] = position(VAR_NAMES[k]);
}

int Layout::position(std::string_view name) const {
    auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
}

std::optional<double> Values::get(std::string_view name) const {
    if (!layout_) return std::nullopt;
    int p = layout_->position(name);
    if (p < 0) return std::nullopt;
    double x = data_[static_cast<std::size_t>(p)];
    if (is_blank(x)) return std::nullopt;
    return x;
}

void Values::set(std::string_view name, std::optional<double> value) {
    int p = layout_ ? layout_->position(name) : -1;
    if (p < 0) throw std::out_of_range("no review variable '" + std::string(name) + "'");
    data_[static_cast<std::size_t>(p)] = value ? *value : BLANK;
}

void Values::set(Var v, double value) {
    int p = layout_ ? layout_->position(v) : -1;
    if (p < 0) throw std::out_of_range("no review variable '" + std::string(var_name(v)) + "'");
    data_[static_cast<std::size_t>(p)] = value;
}

bool Values::all_blank() const {
    for (double x : data_) {
        if (!is_blank(x)) return false;
    }
    return true;
}

bool Values::operator==(const Values& other) const {
    const auto* a = layout_.get();
    const auto* b = other.layout_.get();
    if (a != b) {
        // A side without a layout equals one whose slots are all blank.
        if ((a == nullptr) != (b == nullptr)) {
            return (a == nullptr ? other : *this).all_blank();
        }
        // Distinct layout objects can still match: the same names in the same order make slot i
        // the same variable on both sides.
        if (a->names() != b->names()) return false;
    }
    for (std::size_t i = 0; i < data_.size(); ++i) {
        double x = data_[i], y = other.data_[i];
        if (is_blank(x) != is_blank(y)) return false;
        if (!is_blank(x) && x != y) return false;
    }
    return true;
}

namespace {
// Tests for blank first, so two missing counts match without relying on == between blank values.
bool same_count(double a, double b) { return is_blank(a) ? is_blank(b) : a == b; }
}  // namespace

bool FormCounts::operator==(const FormCounts& o) const {
    return same_count(expected, o.expected) && same_count(actual, o.actual);
}

bool ReportCounts::operator==(const ReportCounts& o) const {
    return same_count(expected, o.expected) && same_count(actual, o.actual) && same_count(on_time, o.on_time) &&
           forms == o.forms;
}

}  // namespace corvane::products::rh
