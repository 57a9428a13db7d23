/*
 * Works out labels and prorated targets from the context's fields at each call, while the regional
 * CIS figures are loaded once into a record that copies share.
 */
#include "legacy/epi_report/report_context.hpp"

#include <exception>

#include "base/unicode.hpp"
#include "legacy/epi_report/periods.hpp"

namespace corvane::legacy::epi_report::report_context {

std::string Context::scope_label() const {
    if (base::to_upper(scope) == "REGION") return "Lowmarch Region";
    return scope + " Health District";
}

std::string Context::period_label() const { return periods::label(period, lang); }

std::optional<double> Context::target(std::string_view name) const {
    if (!targets) return std::nullopt;
    return targets->prorated(name, month_count());
}

std::optional<double> Context::area_target(std::string_view area, std::string_view name) const {
    if (!targets) return std::nullopt;
    return targets->area_prorated(area, name, month_count());
}

const targets::Targets* Context::regional_cis() const {
    if (!regional_cis_loaded) return nullptr;
    RegionalCis& held = *regional_cis_loaded;
    // A failed load is caught inside the call, so the flag still counts as done and later calls
    // return null without reading the extract again.
    std::call_once(held.once, [&] {
        if (targets && targets->source == targets::CIS) return;
        try {
            held.targets = targets::load_cis("REGION", periods::year_of(period));
        } catch (const std::exception&) {
            // An unreadable extract leaves the run's own denominators alone.
        }
    });
    // Points into the shared record, so it is valid only while some copy of the context holds that
    // record.
    return held.targets ? &*held.targets : nullptr;
}

}  // namespace corvane::legacy::epi_report::report_context
