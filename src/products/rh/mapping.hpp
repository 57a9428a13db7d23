#pragma once
// The RH review's mapping command: which shipped catalogue elements each
// review variable reads and how many values of each the store holds
// (--check), and a page of candidate register lines for the maternal and
// perinatal death variables for the District Medical Officer to confirm
// (--discover mpdsr). It never calls DHIS2 and never creates the store.
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/indicators/registry.hpp"

namespace corvane::products::rh::mapping {

// (element id, trimmed name), sorted by name (code points), stable.
std::vector<std::pair<std::string, std::string>> matches(const core::indicators::registry::Indicator& indicator);

struct Held {
    long long values = 0;
    std::optional<std::string> first, last;
};
// Element id -> values held; empty when there is no store file.
std::map<std::string, Held> store_counts(const std::vector<std::string>& element_ids);

// The --check listing.
int check(std::ostream& out);
// Element id -> dataset names of the shipped bundle, in its order.
std::map<std::string, std::vector<std::string>> dataset_index();
// Writes the MPDSR page (0), or refuses a target other than "mpdsr" (2).
int discover(std::string_view target, std::ostream& out);
// The MPDSR page's lines, as discover writes them, for today's date.
std::vector<std::string> mpdsr_page(std::string_view date);

int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvane::products::rh::mapping
