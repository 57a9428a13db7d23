#include "core/dhis2/fetch_all.hpp"

namespace corvane::core::dhis2::fetch_all {

std::string legacy_key(std::string_view district) {
    std::string out(district);
    for (char& c : out)
        if (c == ' ') c = '_';
    return out;
}

}  // namespace corvane::core::dhis2::fetch_all
