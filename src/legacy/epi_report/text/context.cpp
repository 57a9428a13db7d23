/*
 * Looks up, builds and keeps the models and denominators that report sections ask for, and derives
 * printed scope names and prorated targets. Memo searches its map first and builds only on a miss,
 * while memo_over chooses between the context's memo and a caller's local one. The Context methods
 * work from its fields at each call, except regional_cis, which keeps its result in a state that
 * copies of the context share.
 */
#include "legacy/epi_report/text/context.hpp"

#include <chrono>
#include <exception>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::report_context {

Memo::Memo(std::shared_ptr<ingest_epi::Cache> parsed) : parsed_(std::move(parsed)) {}

const epi_data::Model& Memo::model(std::string_view scope, std::string_view period) {
    return *shared_model(scope, period);
}

std::shared_ptr<const epi_data::Model> Memo::shared_model(std::string_view scope, std::string_view period) {
    std::pair<std::string, std::string> key{std::string(scope), std::string(period)};
    // Keys are compared as exact strings, so "Dunor" and "dunor" would be built and held
    // separately.
    if (auto held = models_.find(key); held != models_.end()) return held->second;
    const auto start = std::chrono::steady_clock::now();
    // Built before anything is stored, so an exception here leaves both the map and the running
    // seconds as they were.
    auto built = std::make_shared<const epi_data::Model>(epi_data::build(parsed_, scope, period));
    model_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return models_.emplace(std::move(key), std::move(built)).first->second;
}

const targets::Targets& Memo::targets(std::string_view source, std::string_view scope, std::string_view year) {
    std::tuple<std::string, std::string, std::string> key{std::string(source), std::string(scope), std::string(year)};
    if (auto held = targets_.find(key); held != targets_.end()) return held->second;
    targets::Targets loaded = targets::load(source, scope, year);
    // A std::map never moves its entries, so references handed out earlier stay valid as later
    // loads add more.
    return targets_.emplace(std::move(key), std::move(loaded)).first->second;
}

Memo& memo_over(const Context& ctx, const std::shared_ptr<ingest_epi::Cache>& parsed, std::optional<Memo>& local) {
    // Compares which cache object is held, not its contents: an equal copy counts as another
    // cache.
    if (ctx.memo && ctx.memo->parsed() == parsed) return *ctx.memo;
    if (!local) local.emplace(parsed);
    return *local;
}

std::string Context::scope_label() const {
    const bool french = lang == "fr";
    // The region is recognised in any letter case; a district name is printed as written.
    if (base::to_upper(scope) == "REGION") return french ? "R\u00e9gion du Basmarche" : "Lowmarch Region";
    return french ? "District de sant\u00e9 " + i18n::de_name(scope) : scope + " Health District";
}

std::string Context::of_scope() const {
    if (lang != "fr") return "of " + scope_label();
    if (base::to_upper(scope) == "REGION") return "de la r\u00e9gion du Basmarche";
    return "du district de sant\u00e9 " + i18n::de_name(scope);
}

std::string Context::period_label() const { return periods::label(period, lang); }

std::optional<double> Context::target(std::string_view name) const {
    if (!targets) return std::nullopt;
    return targets->prorated(name, month_count());
}

const targets::Area* area_entry(const epi_data::Model& model, const targets::Targets& source, std::string_view area) {
    return source.area_entry(model.keys.area_name(area), model.area_district(area));
}

std::optional<double> Context::area_target(std::string_view area, std::string_view name) const {
    if (!targets) return std::nullopt;
    const targets::Area* entry = area_entry(model, *targets, area);
    return entry ? targets->area_printed(*entry, name, month_count()) : std::nullopt;
}

const targets::Targets* Context::regional_cis() const {
    if (!regional_cis_loaded) return nullptr;
    RegionalCis& held = *regional_cis_loaded;
    // The catch sits inside the once-only call, so a load that throws a std::exception still
    // counts as done and is not tried again.
    std::call_once(held.once, [&] {
        if (targets && targets->source == targets::CIS) return;
        try {
            ++held.loads;
            held.targets = targets::load_cis("REGION", periods::year_of(period));
        } catch (const std::exception&) {
            // An unreadable extract leaves the run's own denominators alone.
        }
    });
    // Points into the shared state, so it holds while any copy of the context keeps that state.
    return held.targets ? &*held.targets : nullptr;
}

}  // namespace corvane::legacy::epi_report::report_context
