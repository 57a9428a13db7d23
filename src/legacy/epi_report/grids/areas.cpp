// The health-area look-ups of a district report: its areas as rows, and
// per area the doses, the denominators and the reporting completeness the
// regional grids ask of a district.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_reference_tables {

std::vector<std::string> areas_of(const report_context::Context& ctx) {
    // One row per area whatever the spelling: the data's name first, since
    // doses are looked up by it exactly; a denominator area joins a row of
    // the same key, or stands alone when no dose names it. A workbook area
    // the org-unit tree does not hold is no row (a row that adds a target to
    // the total and invents unvaccinated children): the note under the table
    // names it.
    std::vector<std::string> names = ctx.model.area_names();
    std::set<std::string> keys;
    for (const auto& name : names) keys.insert(targets::join_key(name));
    if (ctx.targets) {
        const std::string scope = base::casefold(ctx.scope);
        for (const auto& outside : ctx.targets->unmatched_workbook) keys.insert(targets::join_key(outside));
        for (const auto& [key, area] : ctx.targets->areas) {
            if (base::casefold(area.district) != scope) continue;
            const std::string& name = area.name.empty() ? key : area.name;
            if (keys.insert(targets::join_key(name)).second) names.push_back(name);
        }
    }
    return epi_config::by_folded_name(std::move(names));
}

namespace {

// What a denominator area the model holds no doses for is labelled with
// when its name is the model's key of another district's area: its
// district in parentheses, as the model labels two areas of one name.
std::string district_suffix(std::string_view district) { return " (" + std::string(district) + ")"; }

// The name a row of a district stands for: the model's own name of its
// key, or the label without the district district_suffix gave it.
std::string_view area_name_of(const epi_data::Model& model, std::string_view label, std::string_view district) {
    if (model.keys.area_district(label)) return model.keys.area_name(label);
    const std::string suffix = district_suffix(district);
    if (label.size() > suffix.size() && label.ends_with(suffix)) return label.substr(0, label.size() - suffix.size());
    return label;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> area_rows_by_district(const report_context::Context& ctx) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (!ctx.targets) return rows;
    // The model's key of each area of a district, so that an area's doses
    // are found whichever way the denominators write its name, and never
    // those of another district's area of the same name ("" for an area no
    // row or facility places in a district: it joins by name alone).
    std::map<std::pair<std::string, std::string>, std::string> model_keys;
    for (auto& key : ctx.model.area_names())
        model_keys.emplace(std::pair(base::casefold(ctx.model.area_district(key)),
                                     targets::join_key(ctx.model.keys.area_name(key))),
                           std::move(key));
    std::set<std::string> outside;
    for (const auto& name : ctx.targets->unmatched_workbook) outside.insert(targets::join_key(name));
    for (const auto& [key, area] : ctx.targets->areas) {
        const std::string& name = area.name.empty() ? key : area.name;
        const std::string joined = targets::join_key(name);
        if (outside.contains(joined)) continue;
        auto spelt = model_keys.find(std::pair(base::casefold(area.district), joined));
        if (spelt == model_keys.end()) spelt = model_keys.find(std::pair(std::string(), joined));
        if (spelt != model_keys.end()) rows.emplace_back(area.district, spelt->second);
        // No doses here: a label no other district's doses answer to.
        else if (ctx.model.health_areas.contains(name)) rows.emplace_back(area.district, name + district_suffix(area.district));
        else rows.emplace_back(area.district, name);
    }
    // Then the model's areas the denominators lack, under the district of
    // their facilities: an area of the tree without a target is still one
    // of the district's areas.
    const auto place = [&ctx](const std::string& district, const std::string& area) {
        return std::pair(base::casefold(district), targets::join_key(area_name_of(ctx.model, area, district)));
    };
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& [district, area] : rows) seen.insert(place(district, area));
    for (const auto& [facility, area] : ctx.model.facility_area) {
        const std::string* district = ctx.model.facility_district.find(facility);
        if (!district || district->empty()) continue;
        if (seen.insert(place(*district, area)).second) rows.emplace_back(*district, area);
    }
    return rows;
}

formatting::Lines unmatched_areas_note(const report_context::Context& ctx) {
    if (!ctx.targets) return {};
    const std::string scope = base::casefold(ctx.scope);
    std::vector<std::string> outside;  // the workbook's areas of the district the tree lacks
    for (const auto& name : ctx.targets->unmatched_workbook)
        if (const targets::Area* area = ctx.targets->area_entry(name); area && base::casefold(area->district) == scope)
            outside.push_back(core::render::markdown::line_safe(name));
    std::vector<std::string> without;  // the tree's areas of the district without a denominator
    const std::vector<std::string> rows = areas_of(ctx);
    for (const auto& name : ctx.targets->unmatched_tree)
        for (const auto& row : rows)
            if (targets::join_key(row) == targets::join_key(name)) {
                without.push_back(core::render::markdown::line_safe(row));
                break;
            }
    formatting::Lines lines;
    const auto joined = [](const std::vector<std::string>& list) {
        std::string out;
        for (const auto& name : list) out += (out.empty() ? "" : ", ") + name;
        return out;
    };
    if (!outside.empty())
        for (auto& line : narrative::note(
                 "Not in the table: " + joined(outside) +
                     " (in the denominator workbook, not in the DHIS2 org-unit tree); its target is not counted.",
                 "Hors du tableau : " + joined(outside) +
                     " (dans le classeur des cibles, absente de l'arbre DHIS2) ; sa cible n'est pas compt\u00e9e."))
            lines.push_back(std::move(line));
    if (!without.empty())
        for (auto& line : narrative::note("No target in the denominator workbook: " + joined(without) +
                                              " (in the DHIS2 org-unit tree only).",
                                          "Sans cible dans le classeur des cibles : " + joined(without) +
                                              " (dans l'arbre DHIS2 seulement)."))
            lines.push_back(std::move(line));
    return lines;
}

Lines own_total_note(const report_context::Context& ctx, std::string_view field, int months) {
    if (base::to_upper(ctx.scope) == "REGION" || months <= 0) return {};
    const targets::Targets* source = narrative::targets_of_field(ctx, field);
    if (!source || source->areas_make_district(ctx.scope, field)) return {};
    const Value own = source->district_value(ctx.scope, field);
    const Value rows = source->areas_printed_total(ctx.scope, field, months);
    if (!own || !rows) return {};
    const bool stock = std::find(targets::STOCK_FIELDS.begin(), targets::STOCK_FIELDS.end(), field) !=
                       targets::STOCK_FIELDS.end();
    const std::string total = formatting::people(stock ? *own : *own * months / 12.0);
    const std::string added = formatting::people(rows);
    const std::string from = narrative::from_targets(source);
    const std::string scope = core::render::markdown::line_safe(ctx.scope_label());
    const std::string of_scope = core::render::markdown::line_safe(ctx.of_scope());
    return narrative::note("The total row's target is " + scope + "'s own, from " + from + " (" + total +
                               "); the targets of its health areas in the table add up to " + added + ".",
                           "La cible de la ligne du total est celle " + of_scope + ", tir\u00e9e " + from + " (" +
                               total + ") ; les cibles de ses aires de sant\u00e9 dans le tableau totalisent " +
                               added + ".");
}

ScopeTotal scope_total(const report_context::Context& ctx) {
    const auto held = std::make_shared<const report_context::Context>(ctx);
    return {[held](const std::string& antigen) {
                return formatting::or_to_validate(held->model.total(antigen), held->model.dose_below_zero(antigen));
            },
            [held](const std::string& field) { return held->target(field); }};
}

bool introduced_malaria_vaccine(std::string_view district) {
    return std::find(MALARIA_DISTRICTS.begin(), MALARIA_DISTRICTS.end(), district) != MALARIA_DISTRICTS.end();
}

Value malaria_area_target(const report_context::Context& ctx, const std::string& area) {
    if (!ctx.targets) return std::nullopt;
    const targets::Area* entry = report_context::area_entry(ctx.model, *ctx.targets, area);
    return entry ? ctx.targets->area_printed(*entry, "surviving_infants", 12) : std::nullopt;
}

Value malaria_district_target(const report_context::Context& ctx, const std::string& district) {
    if (!ctx.targets) return std::nullopt;
    const std::string wanted = base::casefold(district);
    for (const auto& [name, values] : ctx.targets->districts) {
        if (base::casefold(name) != wanted) continue;
        const double* held = values.find("surviving_infants");
        return held ? Value(*held) : std::nullopt;
    }
    return std::nullopt;
}

Value malaria_scope_target(const report_context::Context& ctx) {
    if (!ctx.targets) return std::nullopt;
    if (base::to_upper(ctx.scope) != "REGION") return ctx.targets->get("surviving_infants");
    Value total;
    for (const std::string_view district : MALARIA_DISTRICTS)
        if (const Value own = malaria_district_target(ctx, std::string(district))) total = total.value_or(0.0) + *own;
    return total;
}

ScopeTotal scope_total_with_cis(const report_context::Context& ctx) {
    const auto held = std::make_shared<const report_context::Context>(ctx);
    const targets::Targets* fallback = held->regional_cis();
    return {[held](const std::string& antigen) {
                return formatting::or_to_validate(held->model.total(antigen), held->model.dose_below_zero(antigen));
            },
            [held, fallback](const std::string& field) -> Value {
                if (const Value own = held->target(field)) return own;
                if (!fallback) return std::nullopt;
                const std::string wanted = base::casefold(held->scope);
                for (const auto& [name, values] : fallback->districts) {
                    if (base::casefold(name) != wanted) continue;
                    const double* annual = values.find(field);
                    if (!annual || held->month_count() <= 0) return std::nullopt;
                    return *annual * static_cast<double>(held->month_count()) / 12.0;
                }
                return std::nullopt;
            }};
}

AreaHelpers area_helpers(const report_context::Context& ctx) {
    const auto held = std::make_shared<const report_context::Context>(ctx);
    // Under the CIS source there is no fallback; otherwise the build's one
    // regional extract, loaded at the first build of these look-ups.
    const targets::Targets* fallback = held->regional_cis();

    AreaHelpers helpers;
    helpers.value_of = [held](const std::string& area, const std::string& antigen) {
        return held->model.area(area, antigen);
    };
    const auto over = [held, fallback](int months) {
        return [held, fallback, months](const std::string& district, const std::string& area,
                                        const std::string& field) -> Value {
            const std::string_view name = area_name_of(held->model, area, district);
            for (const targets::Targets* source : {held->targets, fallback}) {
                if (!source) continue;
                // The region's CIS figure stands in only for a field the
                // chosen source does not carry (the notes under those tables
                // say so), shared out as the run's own would be; an area the
                // source leaves out of a field it carries has no target.
                if (source == fallback && held->targets && held->targets->carries(field)) break;
                const targets::Area* entry = source->area_entry(name, district);
                if (const Value found = entry ? source->area_printed(*entry, field, months) : std::nullopt)
                    return found;
            }
            return std::nullopt;
        };
    };
    helpers.target_in = over(held->month_count());
    helpers.target_of = [held, target_in = helpers.target_in](const std::string& area, const std::string& field) {
        return target_in(held->model.area_district(area), area, field);
    };
    helpers.yearly_target_of = [held, target_in = over(12)](const std::string& area, const std::string& field) {
        return target_in(held->model.area_district(area), area, field);
    };
    // An area's completeness counts the reports the scope's does: those of
    // every expected facility filed under it, a silent one included.
    auto counted = std::make_shared<std::optional<epi_data::AreaReports>>();
    helpers.completeness_of = [held, counted](const std::string& area) -> Value {
        if (!*counted) *counted = epi_data::counted_by_area(held->model, held->scope);
        const auto reports = epi_data::area_reports(held->model, **counted, area);
        return reports ? reports->share() : std::nullopt;
    };
    // The same reports, the months each facility missed kept: a month not
    // sent counts as no children in every figure of the area.
    helpers.gaps_of = area_gaps_of(held->model, held->scope);
    return helpers;
}

std::function<AreaGaps(const std::string& area)> area_gaps_of(const epi_data::Model& model, std::string scope) {
    auto missing = std::make_shared<std::optional<epi_data::AreaMissingReports>>();
    return [&model, scope = std::move(scope), missing](const std::string& area) -> AreaGaps {
        if (!*missing) *missing = epi_data::missing_by_area(model, scope);
        const epi_data::AreaMissing* found = epi_data::area_missing(model, **missing, area);
        if (!found) return {};
        return {narrative::missing_reports(found->facilities, model.months), found->mostly_missing()};
    };
}

Lines area_gaps_note(const std::vector<std::string>& areas, const AreaHelpers& helpers) {
    if (!helpers.gaps_of) return {};
    std::string named, mostly;
    std::size_t count = 0, mostly_count = 0;
    for (const std::string& area : areas) {
        const AreaGaps gaps = helpers.gaps_of(area);
        if (gaps.missing.empty()) continue;
        const std::string name = core::render::markdown::line_safe(area);
        named += (named.empty() ? "" : ", ") + name + " (" + gaps.missing + ")";
        ++count;
        if (gaps.mostly_missing) {
            mostly += (mostly.empty() ? "" : ", ") + name;
            ++mostly_count;
        }
    }
    if (count == 0) return {};
    const double n = static_cast<double>(count);
    const double m = static_cast<double>(mostly_count);
    std::string en = std::to_string(count) + " " + narrative::agree(n, "health area's", "health areas'") +
                     " figures lack a month a facility did not send, counted in them as no children: " + named + ".";
    std::string fr = "Les chiffres de " + std::to_string(count) + " " + narrative::agree(n, "aire", "aires") +
                     " de sant\u00e9 omettent un mois qu'une formation n'a pas envoy\u00e9, compt\u00e9 comme aucun "
                     "enfant : " + named + ".";
    if (mostly_count > 0) {
        en += " To validate: most of the period's reports of " + mostly + " were not received, so " +
              narrative::agree(m, "its figures are", "their figures are") +
              " no measure of the period; each reads \"(to validate)\" in the table.";
        fr += " \u00c0 valider : la plupart des rapports de la p\u00e9riode n'ont pas \u00e9t\u00e9 re\u00e7us pour " +
              mostly + " : " + narrative::agree(m, "ses chiffres ne mesurent", "leurs chiffres ne mesurent") +
              " pas la p\u00e9riode ; chacun porte \"(\u00e0 valider)\" dans le tableau.";
    }
    return narrative::note(en, fr);
}

namespace {

// A column of figures the reports received do not make: a target, or the
// completeness that counts those reports.
bool stands_without_reports(std::string_view header) {
    const std::string upper = base::to_upper(header);
    for (const std::string_view word : {"TARGET", "CIBLE", "COMPL"})
        if (upper.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

void mark_mostly_missing(std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& headers,
                         const std::vector<std::string>& areas, const AreaHelpers& helpers, std::size_t first) {
    if (!helpers.gaps_of) return;
    for (std::size_t i = 0; i < areas.size() && first + i < rows.size(); ++i) {
        if (!helpers.gaps_of(areas[i]).mostly_missing) continue;
        std::vector<std::string>& row = rows[first + i];
        for (std::size_t c = 1; c < row.size(); ++c)
            if (c >= headers.size() || !stands_without_reports(headers[c])) row[c] = formatting::marked_cell(row[c]);
    }
}

}  // namespace corvane::legacy::epi_report::epi_reference_tables
