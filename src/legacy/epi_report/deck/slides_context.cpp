// The context slide (the scope's counts, the items only the microplan
// holds, the period's targets split by strategy) and the service offer.
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

namespace ref = epi_reference_tables;
using i18n::T;

struct ContextTarget {
    std::string_view en;
    std::string_view fr;
    std::string_view field;
};
constexpr std::array<ContextTarget, 5> CONTEXT_TARGETS{{
    {"Pregnant women", "Femmes enceintes", "pregnant_women"},
    {"Live births", "Naissances vivantes", "live_births"},
    {"Surviving children 0-11 months", "Enfants survivants 0-11 mois", "surviving_infants"},
    {"HPV girls aged 9, CIS", "Filles HPV de 9 ans, CIS", "girls_9y"},
    {"HPV boys aged 9, CIS", "Gar\u00e7ons HPV de 9 ans, CIS", "boys_9y"},
}};

// The items of the context that only the microplan and the planning
// standards hold, named rather than invented.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> CONTEXT_BRACKETED{{
    {"communities / special attention communities", "communaut\u00e9s / communaut\u00e9s \u00e0 attention particuli\u00e8re"},
    {"communities covered by advanced strategies", "communaut\u00e9s couvertes par les strat\u00e9gies avanc\u00e9es"},
    {"public, private lay and confessional health facilities", "FS publiques, priv\u00e9es la\u00efques et confessionnelles"},
    {"health districts with homologated cold chain equipment",
     "districts avec \u00e9quipements de cha\u00eene du froid homologu\u00e9s"},
}};

std::string context_count(std::size_t n) { return std::to_string(n); }

// The scope's annual CIS value of a field: the region's sums on the
// regional deck, the district's own record on a district deck.
Value context_cis_annual(const Context& ctx, const targets::Targets& cis, std::string_view field) {
    const targets::Values* values = nullptr;
    if (is_regional(ctx)) {
        values = &cis.scope;
    } else {
        const std::string wanted = base::casefold(ctx.scope);
        for (const auto& [district, held] : cis.districts)
            if (base::casefold(district) == wanted) {
                values = &held;
                break;
            }
    }
    if (!values) return std::nullopt;
    const double* found = values->find(field);
    return found ? Value(*found) : std::nullopt;
}

// The period's target of a field: the run's own, else the CIS figure of the
// scope prorated to the period.
Value context_target(const Context& ctx, std::string_view field) {
    if (const Value own = ctx.target(field)) return own;
    const targets::Targets* cis = ctx.regional_cis();
    if (!cis) return std::nullopt;
    const Value annual = context_cis_annual(ctx, *cis, field);
    if (!annual) return std::nullopt;
    return *annual * ctx.month_count() / 12.0;
}

office::TextParagraph context_line(std::string text, std::string_view colour) {
    office::RunStyle style;
    style.size = 16;
    style.font = std::string(BODY_FONT);
    style.colour = std::string(colour);
    office::TextParagraph p;
    p.runs.push_back({std::move(text), std::move(style)});
    p.space_after = 6.0;
    return p;
}

// The district's open facilities in the tree, whatever their ownership.
int open_facilities(Deck& deck, std::string_view district) {
    std::size_t count = 0;
    for (const auto& [key, names] : deck.tree().facilities_by_ownership(district)) count += names.size();
    return static_cast<int>(count);
}

// The vaccinating facilities under the tree's names: the model writes a
// facility whose name another district's facility shares with its
// district after it ("Name (District)"); a facility the tree's open lists
// lack keeps its own name.
std::vector<std::string> tree_names(const base::OrderedMap<std::vector<std::string>>& ownership,
                                    const std::vector<std::string>& vaccinating, std::string_view district) {
    std::set<std::string, std::less<>> held;
    for (const auto& [key, names] : ownership) held.insert(names.begin(), names.end());
    const std::string suffix = " (" + std::string(district) + ")";
    std::vector<std::string> out;
    out.reserve(vaccinating.size());
    for (const std::string& name : vaccinating) {
        if (!held.contains(name) && name.ends_with(suffix)) {
            std::string stem = name.substr(0, name.size() - suffix.size());
            if (held.contains(stem)) {
                out.push_back(std::move(stem));
                continue;
            }
        }
        out.push_back(name);
    }
    return out;
}

}  // namespace

void _context(Deck& deck, const Context& ctx, std::string_view source) {
    Slide& slide = deck._slide();
    deck._heading(slide, T("Context", "Contexte"));

    const bool regional = is_regional(ctx);
    const std::vector<std::string> units = _districts(ctx);
    std::size_t districts = 1;
    std::size_t areas = units.size();
    std::size_t vaccinating = 0;
    if (regional) {
        districts = units.size();
        // One entry per area of a district: two districts' areas of one
        // name are two areas.
        areas = ctx.targets ? ctx.targets->areas.size() : 0;
        for (const std::string& district : units) vaccinating += static_cast<std::size_t>(_vaccinating_of(ctx, district));
    } else {
        vaccinating = ctx.model.vaccinating_facilities(ctx.scope).size();
    }
    // The tree's open facilities, as the service offer's: a facility the
    // unit confirmed does not vaccinate is still one of the tree's.
    const int tree = _tree_count(ctx, [&deck](std::string_view district) { return open_facilities(deck, district); });

    const std::string d = context_count(districts);
    const std::string first_en = d + " HD, " + d + " HD with microplan, " + context_count(areas) + " HA";
    const std::string first_fr = d + " DS, " + d + " DS avec microplan, " + context_count(areas) + " AS";
    const std::string v = context_count(vaccinating);
    const std::string t = std::to_string(tree);
    const std::string second_en = v + " HF which vaccinate / " + t + " HF in the DHIS2 tree";
    const std::string second_fr = v + " FS qui vaccinent / " + t + " FS dans l'arborescence DHIS2";

    std::vector<office::TextParagraph> lines;
    lines.push_back(context_line("\u2022  " + T(first_en, first_fr), INK));
    lines.push_back(context_line("\u2022  " + T(second_en, second_fr), INK));
    for (const auto& [en, fr] : CONTEXT_BRACKETED) lines.push_back(context_line("\u2022  [" + T(en, fr) + "]", RED));
    slide.text_box(MARGIN, office::inches(1.2), office::inches(7.4), office::inches(4.4), lines, office::Anchor::top,
                   true);

    // The rows the run's own source lacks take the CIS extract's figures:
    // the note names that record beside the run's.
    std::string src(source);
    std::vector<std::string> standing_in;
    const targets::Targets* cis = nullptr;
    for (const ContextTarget& row : CONTEXT_TARGETS)
        if (!ctx.target(row.field))
            if (const targets::Targets* held = narrative::targets_of_field(ctx, row.field);
                held && held != ctx.targets && context_target(ctx, row.field)) {
                cis = held;
                // The row's label in a sentence: without the source it
                // names, a capital that opens a word in lower case.
                std::string label = T(row.en, row.fr);
                if (label.ends_with(", CIS")) label.resize(label.size() - 5);
                if (label.size() > 1 && label[0] >= 'A' && label[0] <= 'Z' && label[1] >= 'a' && label[1] <= 'z')
                    label[0] = static_cast<char>(label[0] - 'A' + 'a');
                standing_in.push_back(std::move(label));
            }
    if (cis) {
        std::string rows;
        for (std::size_t i = 0; i < standing_in.size(); ++i)
            rows += (i == 0 ? "" : i + 1 == standing_in.size() ? T(" and ", " et ") : ", ") + standing_in[i];
        src += T(" for the targets, the " + narrative::targets_name(cis) + " for " + rows,
                 " pour les cibles, l'" + narrative::targets_name(cis) + " pour : " + rows);
    } else {
        src += T(" for the targets", " pour les cibles");
    }
    deck._note(slide,
               T("Sources: " + src +
                     ", DHIS2 for what reported. Items in red brackets are in the microplan and the "
                     "planning standards, not in the DHIS2 export. The fixed and advanced columns are a 75/25 "
                     "planning split of each target, not children reached.",
                 "Sources : " + src +
                     ", DHIS2 pour ce qui a \u00e9t\u00e9 rapport\u00e9. Les \u00e9l\u00e9ments entre crochets rouges "
                     "figurent au microplan et aux normes, non dans l'export DHIS2. Les colonnes fixe et avanc\u00e9e "
                     "sont une r\u00e9partition 75/25 de chaque cible, pas des enfants atteints."),
               office::inches(5.9), MUTED, 12);

    std::vector<std::vector<office::TableCellText>> cells(CONTEXT_TARGETS.size() + 1,
                                                          std::vector<office::TableCellText>(4));
    const std::array<std::string, 4> headers{
        T("Vaccination targets", "Cibles de vaccination"),
        T("Planning split, fixed (75%)", "R\u00e9partition planifi\u00e9e, fixe (75\u202f%)"),
        T("Planning split, advanced (25%)", "R\u00e9partition planifi\u00e9e, avanc\u00e9e (25\u202f%)"),
        T("Total", "Total"),
    };
    for (std::size_t c = 0; c < headers.size(); ++c) deck._cell(cells[0][c], headers[c], 10, true, true);
    for (std::size_t r = 0; r < CONTEXT_TARGETS.size(); ++r) {
        const ContextTarget& row = CONTEXT_TARGETS[r];
        const Value total = context_target(ctx, row.field);
        // Each figure rounded on its own, from the unrounded total.
        // The girls' row names the population its figure is.
        const bool band = row.field == "girls_9y" && ref::hpv_girls_population(ctx) == ref::HpvGirls::band;
        deck._cell(cells[r + 1][0], band ? T("HPV girls, CIS 10-14", "Filles HPV, CIS 10-14") : T(row.en, row.fr), 10);
        deck._cell(cells[r + 1][1], total ? formatting::num(*total * FIXED_SHARE, 0) : formatting::dash(), 10);
        deck._cell(cells[r + 1][2], total ? formatting::num(*total * (1 - FIXED_SHARE), 0) : formatting::dash(), 10);
        deck._cell(cells[r + 1][3], formatting::num(total, 0), 10);
    }
    slide.table(office::inches(8.3), office::inches(1.3), equal_parts(office::inches(4.5), 4),
                equal_parts(office::inches(2.28), cells.size()), cells);
}

void _service_offer(Deck& deck, const Context& ctx) {
    const ref::OwnershipOf ownership_of = [&deck](const std::string& district) {
        return deck.tree().facilities_by_ownership(district);
    };
    // The deck's one count: the district's vaccinating facilities, each
    // under its name in the tree.
    const ref::NamesOf vaccinating_names_of = [&deck, &ctx](const std::string& unit) {
        return tree_names(deck.tree().facilities_by_ownership(unit), ctx.model.vaccinating_facilities(unit), unit);
    };
    const ref::Grid grid = ref::service_offer_grid(_districts(ctx), ownership_of, vaccinating_names_of);
    deck.paged_table(T("Vaccination Service Offer by HD", "Offre de service de vaccination par DS"), grid.headers,
               grid.rows,
               {.note = T("Ownership is read from the facility name; the org unit tree carries no attribute for it.",
                          "La propri\u00e9t\u00e9 est lue depuis le nom de la formation : l'arborescence ne porte pas cet "
                          "attribut."),
                .source = _src_dhis2(ctx)});
}

// The deck's one reading of the org-unit tree.
const epi_config::TreeFacilities& Deck::tree() {
    if (!tree_) {
        ++tree_reads;
        tree_ = std::make_shared<const epi_config::TreeFacilities>();
    }
    return *tree_;
}

}  // namespace corvane::legacy::epi_report::epi_pptx
