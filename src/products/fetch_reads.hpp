#pragma once
// What the products read of DHIS2's elements by name, beyond their indicator
// definitions, for the one fetch bookmark: every program that writes the
// fetch pages hands these to the builder, so that the window and
// corvane-fetch keep the same lists.
//
//   fetch::write_universal_page(products::fetch_reads());
#include <string_view>

#include "core/dhis2/fetch_all.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "products/malaria/lines.hpp"

namespace corvane::products {

// The EPI report's keep rule: what its import keeps of an export.
inline bool epi_reads(std::string_view name) { return legacy::epi_report::ingest_epi::is_readable(name); }

inline core::dhis2::fetch_all::NameRules fetch_reads() {
    return {
        // The malaria review's register and stock lines.
        {"malaria", [](std::string_view name) { return malaria::lines::match_line(name) != nullptr; }},
        {"epi", epi_reads},
    };
}

}  // namespace corvane::products
