#include "core/dhis2/fetch.hpp"

namespace corvane::core::dhis2::fetch {

std::string scope_key(std::string_view scope) {
    std::string out(scope);
    for (char& c : out)
        if (c == ' ' || c == '-') c = '_';
    return out;
}

}  // namespace corvane::core::dhis2::fetch
