// Sections 4.1.5 to 4.1.8: the reference tables of a district by health
// area (zero-dose children, malaria, HPV and tetanus vaccination) with the
// sentences that read them.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::epi_sections2 {

namespace {

namespace grids = epi_reference_tables;
using formatting::Value;
using i18n::T;

// Whether the health area (the whole scope, for none) holds a dose cell of
// the antigen below zero or of no number.
bool zero_dose_area_to_validate(const report_context::Context& ctx, const std::string* area, std::string_view antigen) {
    // Despite its name, this answers for whichever antigen is passed in, and the malaria, HPV and
    // tetanus tables use it as well. One matching cell is enough, however many other doses were
    // recorded.
    for (const epi_data::DoseBelowZero& cell : ctx.model.doses_below_zero) {
        if (cell.antigen != antigen) continue;
        // A cell whose facility has no known area marks the whole scope but no single area. The
        // district's row can therefore read "To validate" while every area row keeps its figures.
        const std::string* held = ctx.model.facility_area.find(cell.facility);
        if (!area || (held && *held == *area)) return true;
    }
    return false;
}

// The clause a count built without those areas ends with.
std::string zero_dose_clause(const std::vector<std::string>& areas) {
    // The clause starts with a space because callers append it to a finished sentence. With no
    // areas it is empty, so appending it changes nothing. For areas A and B it reads: A, B read
    // "To validate" and are counted in none of these.
    if (areas.empty()) return {};
    std::string names;
    for (const std::string& area : areas) names += (names.empty() ? "" : ", ") + core::render::markdown::line_safe(area);
    const bool one = areas.size() == 1;
    return T(" " + names + (one ? " reads" : " read") + " \"To validate\" and " + (one ? "is" : "are") +
                 " counted in none of these.",
             " " + names + (one ? " est" : " sont") + " \"\u00c0 valider\" et " +
                 (one ? "n'est compt\u00e9e" : "ne sont compt\u00e9es") + " dans aucun de ces nombres.");
}

// The grid's first header as a district table names it, and its total row
// labelled `total`.
void relabel_area_grid(grids::Grid& grid, const std::string& total) {
    // Both checks are needed because front() and back() on an empty grid or row are undefined.
    if (!grid.headers.empty()) grid.headers.front() = T("Health area", "Aire de sant\u00e9");
    if (!grid.rows.empty() && !grid.rows.back().empty()) grid.rows.back().front() = total;
}

const narrative::Noun AREA_NOUN_EN{"health area", "health areas"};
const narrative::Noun AREA_NOUN_FR{"aire de sant\u00e9", "aires de sant\u00e9"};

// The table's under-vaccinated total adds the areas' Penta 1 less Penta 3
// above zero only: where some area recorded more Penta 3 than Penta 1, the
// note says so, names them with their gaps, and gives the district's own
// Penta 1 less Penta 3 beside the total, which then reads "To validate" in
// the table, as the note does. None when no area is left out.
Lines under_vaccinated_note(const report_context::Context& ctx, const std::vector<std::string>& areas,
                            const grids::AreaHelpers& helpers) {
    // Take areas with Penta 1 and Penta 3 of 100 and 80, 50 and 60, and 40 and 40. The total is
    // 20, the second area is left out with its gap of -10, and the third counts on neither side.
    // If the district's own totals are 190 and 180, the note sets 10 beside the 20.
    double total = 0.0;
    std::string left_out;
    int left = 0;
    for (const auto& area : areas) {
        const Value penta1 = helpers.value_of(area, "Penta1");
        const Value penta3 = helpers.value_of(area, "Penta3");
        // An area lacking either dose has no gap to judge, so it is neither added to the total nor
        // named as left out.
        if (!penta1 || !penta3) continue;
        const double gap = *penta1 - *penta3;
        if (gap > 0) {
            total += gap;
        } else if (gap < 0) {
            left_out += (left_out.empty() ? "" : ", ") + core::render::markdown::line_safe(area) + " (" +
                        formatting::num(gap) + ")";
            ++left;
        }
    }
    if (left == 0) return {};
    // These are the district's totals as the model holds them, not the sum of the areas walked
    // above. If either is missing, the note shows a dash in place of the difference.
    const Value penta1 = ctx.model.total("Penta1");
    const Value penta3 = ctx.model.total("Penta3");
    const std::string own = penta1 && penta3 ? formatting::num(*penta1 - *penta3) : formatting::dash();
    const std::string n = std::to_string(left);
    const std::string counted = formatting::num(total, 0);
    return narrative::note(
        "To validate: the under-vaccinated total (" + counted + ") adds the health areas whose Penta 1 exceeds their Penta 3. " +
            n + " " + narrative::agree(left, "health area", "health areas") + " recorded more Penta 3 than Penta 1 " +
            "and " + narrative::agree(left, "is", "are") + " left out: " + left_out +
            ". The total is therefore not the district's Penta 1 less its Penta 3 (" + own + ").",
        "\u00c0 valider : le total des enfants insuffisamment vaccin\u00e9s (" + counted +
            ") additionne les aires de sant\u00e9 dont le Penta 1 d\u00e9passe le Penta 3. " + n + " " +
            narrative::agree(left, "aire de sant\u00e9 a", "aires de sant\u00e9 ont") +
            " enregistr\u00e9 plus de Penta 3 que de Penta 1 et " + narrative::agree(left, "en est exclue", "en sont exclues") +
            " : " + left_out + ". Le total n'est donc pas le Penta 1 du district moins son Penta 3 (" + own + ").");
}

// The sentence naming the areas a count by band left out, most of their
// reports missing, after the band sentences (none when none is).
void left_out_of_bands(Lines& banded, const std::vector<std::string>& areas) {
    // Callers add this sentence only after they have appended their "To validate" clause to the
    // band sentences. Called earlier, it would receive that clause too, though it speaks of
    // missing reports and not of cells to validate.
    const std::string named = narrative::left_out_of_bands(areas);
    if (named.empty()) return;
    banded.push_back(named);
    banded.emplace_back();
}

}  // namespace

// The grid is built first, then its doubtful cells are overwritten, and only then is it rendered
// and read by the notes. The sentences are worked out separately from the areas' figures, so an
// exclusion made in the table has to be made again for them.
Lines zero_dose(const report_context::Context& ctx) {
    Lines lines{T("### 4.1.5 Zero-dose and under-vaccinated children",
                  "### 4.1.5 Enfants z\u00e9ro dose et insuffisamment vaccin\u00e9s"),
                ""};
    const std::vector<std::string> areas = grids::areas_of(ctx);
    if (areas.empty()) return lines;
    const grids::AreaHelpers helpers = grids::area_helpers(ctx);
    grids::Grid grid = grids::unvaccinated_grid(areas, helpers.value_of, helpers.target_of);
    relabel_area_grid(grid, base::to_upper(ctx.scope));
    const std::string period = ctx.period_label();
    // Rows: one an area, then the district's. Over a Penta 1 to validate
    // neither remainder is a count; over a Penta 3, the under-vaccinated.
    std::vector<std::string> unjudged;
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        // A row past the last area is the district's. It gets a null area, which makes the check
        // below look at the whole scope.
        const std::string* area = r < areas.size() ? &areas[r] : nullptr;
        const bool first = zero_dose_area_to_validate(ctx, area, "Penta1");
        const bool last = zero_dose_area_to_validate(ctx, area, "Penta3");
        if (area && (first || last)) unjudged.push_back(*area);
        // Columns count from 0. A Penta 1 to validate overwrites columns 2 to 6, and a Penta 3
        // alone only columns 5 and 6. When both are doubtful the wider range applies. The cell
        // count of the row is checked as well, so a shorter row is not overrun.
        for (std::size_t c = first ? 2 : 5; (first || last) && c < grid.rows[r].size() && c <= 6; ++c)
            grid.rows[r][c] = formatting::to_validate_cell();
    }

    // This has to run before the table is rendered, and before the notes below that read the cells
    // of grid.rows.
    grids::mark_mostly_missing(grid.rows, grid.headers, areas, helpers);

    detail::append(lines,
                   narrative::lead("Zero-dose children are those the target expects and Penta 1 did not reach. "
                                   "Under-vaccinated children started the schedule and did not finish it.",
                                   "Les enfants z\u00e9ro dose sont ceux que la cible attend et que le Penta 1 n'a pas "
                                   "atteints. Les enfants insuffisamment vaccin\u00e9s ont commenc\u00e9 le calendrier "
                                   "sans le terminer."));
    detail::append(lines, formatting::table(grid.headers, grid.rows,
                                            T("Zero-dose and under-vaccinated children, " + period,
                                              "Enfants z\u00e9ro dose et insuffisamment vaccin\u00e9s, " + period)));
    detail::append(lines, grids::zero_dose_to_validate_note(grid.rows));
    detail::append(lines, grids::area_gaps_note(areas, helpers));
    detail::append(lines, grids::unmatched_areas_note(ctx));

    std::vector<findings::ZeroDoseRow> rows;
    std::string over;  // the areas whose Penta 1 exceeds the target, in table order
    int over_count = 0;
    for (const auto& area : areas) {
        // An area whose Penta 1 is to validate is passed over before either use of its figures, so
        // it reaches neither the zero-dose findings nor the list of areas over their target.
        if (zero_dose_area_to_validate(ctx, &area, "Penta1")) continue;
        const Value target = grids::zero_dose_target(helpers.target_of(area, "surviving_infants"));
        const Value penta1 = helpers.value_of(area, "Penta1");
        rows.push_back({area, target, penta1, helpers.gaps_of(area).missing});
        // Only a Penta 1 strictly above the target counts: 120 against 100 is over, 100 against
        // 100 is not. An area with no target or no Penta 1 cannot be over.
        if (target && penta1 && *penta1 > *target) {
            over += (over.empty() ? "" : ", ") + core::render::markdown::line_safe(area);
            ++over_count;
        }
    }
    const std::string clause = zero_dose_clause(unjudged);
    Lines counted = findings::zero_dose(rows);
    detail::append(counted, under_vaccinated_note(ctx, areas, helpers));
    // The clause goes onto every sentence, including those of the under-vaccinated note added just
    // before. Empty strings are skipped because they are the blank lines between paragraphs, and
    // text in them would run the paragraphs together.
    for (std::string& text : counted)
        if (!text.empty()) text += clause;
    detail::append(lines, counted);
    if (over_count > 0) {
        const std::string n = std::to_string(over_count);
        detail::append(
            lines, narrative::note("In " + n + " " + narrative::agree(over_count, "health area", "health areas") +
                                       " (" + over +
                                       ") Penta 1 exceeded the target, so the zero-dose count is not a number of "
                                       "children. That is a denominator to validate.",
                                   "Dans " + n + " " + narrative::agree(over_count, "aire", "aires") + " (" + over +
                                       "), le Penta 1 d\u00e9passe la cible : le nombre d'enfants z\u00e9ro dose n'en "
                                       "est pas un. C'est un d\u00e9nominateur \u00e0 valider."));
        // The note appended just above ends with a blank line, so its sentence is the last line
        // but one. The clause goes there because this note was written after the loop that
        // extended the others. A note of another shape would need another index.
        if (!clause.empty() && lines.size() >= 2) lines[lines.size() - 2] += clause;
    }
    detail::append(lines, narrative::dhis2_source(period));
    return lines;
}

Lines malaria(const report_context::Context& ctx) {
    Lines lines{T("### 4.1.6 Malaria vaccination", "### 4.1.6 Vaccination antipaludique"), ""};
    const std::vector<std::string> areas = grids::areas_of(ctx);
    if (areas.empty()) return lines;
    const grids::AreaHelpers helpers = grids::area_helpers(ctx);
    // The chosen source's annual 0-11 month figure, whatever the period's
    // length; no CIS stand-in, so it reconciles with the reference table.
    // The district's row is its own figure, as on the regional documents.
    const grids::UnitValue yearly_target_of = [&ctx](const std::string& area) {
        return grids::malaria_area_target(ctx, area);
    };
    // The label and target of the district's row are passed in directly, which is why
    // relabel_area_grid is not called here as it is in the other sections.
    grids::Grid grid = grids::district_malaria_grid(areas, helpers.value_of, yearly_target_of,
                                                    base::to_upper(ctx.scope) + T(" HD", " DS"), grids::malaria_scope_target(ctx));
    const std::string period = ctx.period_label();
    // Rows: one an area, then the district's; columns: the four doses, then
    // their coverages. A dose cell to validate leaves its dose and coverage
    // no figure, and is counted in no sentence below.
    constexpr const char* MALARIA_DOSES[] = {"RTSS1", "RTSS2", "RTSS3", "RTSS4"};
    std::vector<std::string> unjudged;
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        const std::string* area = r < areas.size() ? &areas[r] : nullptr;
        // Dose i sits in column 2 + i and its coverage in column 6 + i. A doubtful RTSS3 has i =
        // 2, so columns 4 and 8 are overwritten and the other doses of that row keep their
        // figures.
        for (std::size_t i = 0; i < 4; ++i) {
            if (!zero_dose_area_to_validate(ctx, area, MALARIA_DOSES[i])) continue;
            for (const std::size_t c : {2 + i, 6 + i})
                if (c < grid.rows[r].size()) grid.rows[r][c] = formatting::to_validate_cell();
            // An area may have several doubtful doses but is named once, hence the search before
            // it is added.
            if (area && std::find(unjudged.begin(), unjudged.end(), *area) == unjudged.end()) unjudged.push_back(*area);
        }
    }
    grids::mark_mostly_missing(grid.rows, grid.headers, areas, helpers);
    // This is asked of the whole scope and not derived from unjudged, which stays empty when the
    // doubtful facilities belong to no known area.
    const bool scope_held_back = std::any_of(std::begin(MALARIA_DOSES), std::end(MALARIA_DOSES),
                                             [&ctx](const char* code) { return ctx.model.dose_below_zero(code); });

    detail::append(lines,
                   narrative::lead("Malaria vaccine doses by health area, against the yearly 0-11 month population "
                                   "the review uses for this antigen.",
                                   "Doses de vaccin antipaludique par aire de sant\u00e9, rapport\u00e9es \u00e0 la "
                                   "population annuelle de 0-11 mois retenue pour cet antig\u00e8ne."));
    detail::append(lines, formatting::table(grid.headers, grid.rows,
                                            T("Malaria vaccination coverage, " + period,
                                              "Couverture de la vaccination antipaludique, " + period)));
    detail::append(lines, narrative::to_validate_note(grid.rows));
    detail::append(lines, grids::area_gaps_note(areas, helpers));
    detail::append(lines, grids::own_total_note(ctx, "surviving_infants", 12));

    // A dose with a doubtful cell is given no total at all, since a sum that includes such a cell
    // would read as a real number of doses.
    findings::Counts totals;
    for (const char* code : MALARIA_DOSES)
        totals.set(code, ctx.model.dose_below_zero(code) ? Value() : ctx.model.total(code));
    base::OrderedMap<findings::Counts> by_area;
    std::vector<Value> coverages;
    std::vector<std::string> left_out;
    for (const auto& area : areas) {
        // This repeats for the sentences what the loop above did to the table. A doubtful dose has
        // no value, so its coverage is none as well.
        const auto dose_of = [&](const char* code) {
            return zero_dose_area_to_validate(ctx, &area, code) ? Value() : helpers.value_of(area, code);
        };
        findings::Counts doses;
        doses.set("RTSS1", dose_of("RTSS1"));
        doses.set("RTSS4", dose_of("RTSS4"));
        // The area's doses are already stored in by_area at this point. One with most reports
        // missing is therefore kept out of the coverage bands but still takes part in the dose
        // series.
        by_area.set(area, std::move(doses));
        // An area most of whose reports are missing is counted in no band.
        if (helpers.gaps_of(area).mostly_missing) left_out.push_back(area);
        else coverages.push_back(formatting::coverage(dose_of("RTSS1"), yearly_target_of(area)));
    }
    Lines series = findings::malaria_series(totals, by_area, "health area", "aire");
    Lines banded = narrative::bands(coverages, AREA_NOUN_EN, AREA_NOUN_FR);
    // With doubtful cells in the scope, each sentence of the series and the bands says who is not
    // counted. If no area can be named, the district itself is, so the clause is never empty here.
    if (scope_held_back) {
        std::vector<std::string> named = unjudged;
        if (named.empty()) named.push_back(base::to_upper(ctx.scope) + T(" HD", " DS"));
        const std::string clause = zero_dose_clause(named);
        for (Lines* part : {&series, &banded})
            for (std::string& text : *part)
                if (!text.empty()) text += clause;
    }
    detail::append(lines, series);
    // These doses lie outside the totals above and have doubtful cells of their own, listed by
    // facility. Their clause is therefore built separately and names facilities where the one
    // above names areas.
    Lines fourth = findings::fourth_doses_left_out(ctx.model);
    // A fourth dose outside the routine rule sent below zero or as no
    // number leaves the doses held outside it no count.
    std::vector<std::string> fourth_held_back;
    for (const epi_data::DoseBelowZero& cell : ctx.model.doses_left_out_to_validate)
        if (cell.antigen == "RTSS4") {
            // A facility may appear in several cells, one for each doubtful entry, but is named
            // once and in the order first met.
            const std::string name(ctx.model.keys.facility_name(cell.facility));
            if (std::find(fourth_held_back.begin(), fourth_held_back.end(), name) == fourth_held_back.end())
                fourth_held_back.push_back(name);
        }
    // If the fourth dose is doubtful in the scope but no facility was found in the list above, the
    // district's name takes its place, so the sentences about fourth doses still carry a clause.
    if (ctx.model.dose_below_zero("RTSS4") && fourth_held_back.empty())
        fourth_held_back.push_back(base::to_upper(ctx.scope) + T(" HD", " DS"));
    const std::string fourth_clause = zero_dose_clause(fourth_held_back);
    for (std::string& text : fourth)
        if (!text.empty()) text += fourth_clause;
    detail::append(lines, fourth);
    // This comes after the clause was added to banded and before banded is written out; moving it
    // either way would give the sentence a wrong ending or lose it.
    left_out_of_bands(banded, left_out);
    detail::append(lines, banded);
    detail::append(lines, narrative::note("The target is the whole year's 0-11 month population, so a coverage here "
                                          "is not comparable with the prorated coverages elsewhere in this report.",
                                          "La cible est la population annuelle de 0-11 mois : une couverture ici "
                                          "n'est pas comparable aux couvertures proratis\u00e9es ailleurs dans ce "
                                          "rapport."));
    detail::append(lines, narrative::dhis2_source(period));
    return lines;
}

Lines hpv(const report_context::Context& ctx) {
    Lines lines{T("### 4.1.7 HPV vaccination", "### 4.1.7 Vaccination HPV"), ""};
    const std::vector<std::string> areas = grids::areas_of(ctx);
    if (areas.empty()) return lines;
    const grids::AreaHelpers helpers = grids::area_helpers(ctx);
    // The district's row is the regional documents' figure for it.
    const grids::ScopeTotal district = grids::scope_total_with_cis(ctx);
    grids::HpvGrid grid = grids::hpv_grid(areas, helpers.value_of, helpers.target_of, ctx.month_count(), &district,
                                          &helpers.yearly_target_of);
    relabel_area_grid(grid, base::to_upper(ctx.scope));
    const std::string period = ctx.period_label();
    // Rows: one an area, then the district's. A dose cell to validate
    // leaves the doses and the coverage of that sex no figure.
    const std::size_t boys_coverage = grids::hpv_period_share_shown(ctx.month_count()) ? 6 : 5;
    const std::size_t girls_coverage = grid.headers.empty() ? 0 : grid.headers.size() - 1;
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        const std::string* area = r < areas.size() ? &areas[r] : nullptr;
        // The columns of the two sexes are gathered separately: a doubtful boys' cell overwrites
        // column 3 and the boys' coverage, and leaves the girls' figures in place.
        std::vector<std::size_t> marked;
        if (zero_dose_area_to_validate(ctx, area, "HPV_boys")) marked.insert(marked.end(), {3, boys_coverage});
        if (zero_dose_area_to_validate(ctx, area, "HPV_girls")) marked.insert(marked.end(), {4, girls_coverage});
        for (const std::size_t c : marked)
            if (c < grid.rows[r].size()) grid.rows[r][c] = formatting::to_validate_cell();
    }
    grids::mark_mostly_missing(grid.rows, grid.headers, areas, helpers);

    detail::append(lines, formatting::table(grid.headers, grid.rows,
                                            T("HPV Vaccination, " + period, "Vaccination HPV, " + period)));
    detail::append(lines, narrative::to_validate_note(grid.rows));
    detail::append(lines, grids::area_gaps_note(areas, helpers));
    // The months have to match the denominator in the table: the length of the period when its
    // share is shown, otherwise the full 12.
    const int girls_months = grids::hpv_period_share_shown(ctx.month_count()) ? ctx.month_count() : 12;
    detail::append(lines, grids::own_total_note(ctx, "girls_9y", girls_months));
    const bool boys_held_back = zero_dose_area_to_validate(ctx, nullptr, "HPV_boys");
    const bool girls_held_back = zero_dose_area_to_validate(ctx, nullptr, "HPV_girls");
    // The sex whose count holds is stated first, then the doubtful one is named. With only the
    // girls' count doubtful and 40 boys vaccinated, the note gives the 40 boys and then says that
    // the girls' count reads "To validate". With both doubtful, no number is given.
    if (boys_held_back || girls_held_back) {
        // A count built on a cell to validate is stated as such, not as
        // a number of children vaccinated.
        const std::string girls = formatting::num(grid.girls_total), boys = formatting::num(grid.boys_total);
        std::string english, french;
        if (!girls_held_back && grid.girls_total) {
            english = girls + " girls were vaccinated against HPV in " + period + "; ";
            french = girls + " filles ont \u00e9t\u00e9 vaccin\u00e9es contre le HPV " + narrative::en_period(period) + " ; ";
        } else if (!boys_held_back && grid.boys_total) {
            english = boys + " boys were vaccinated against HPV in " + period + "; ";
            french = boys + " gar\u00e7ons ont \u00e9t\u00e9 vaccin\u00e9s contre le HPV " + narrative::en_period(period) + " ; ";
        }
        const bool both = boys_held_back && girls_held_back;
        english += both ? "the girls' and the boys' counts read \"To validate\"."
                        : (girls_held_back ? "the girls' count reads \"To validate\"."
                                           : "the boys' count reads \"To validate\".");
        french += both ? "les nombres de filles et de gar\u00e7ons sont \"\u00c0 valider\"."
                       : (girls_held_back ? "le nombre de filles est \"\u00c0 valider\"."
                                          : "le nombre de gar\u00e7ons est \"\u00c0 valider\".");
        // If no count came first, the sentence starts with a lower-case "the" or "le", which is
        // capitalised here. A leading digit is left as it is. Every path above has added text, so
        // there is a first character to read.
        english[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(english[0])));
        french[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(french[0])));
        detail::append(lines, narrative::note(english, french));
    } else if (grid.girls_total || grid.boys_total) {
        const std::string girls = formatting::num(grid.girls_total), boys = formatting::num(grid.boys_total);
        detail::append(
            lines,
            narrative::note(girls + " girls and " + boys + " boys were vaccinated against HPV in " + period + ".",
                            girls + " filles et " + boys +
                                " gar\u00e7ons ont \u00e9t\u00e9 vaccin\u00e9s contre le HPV " + narrative::en_period(period) + "."));
    }
    // The population text is used for both languages as it stands. Only the sentence about the
    // period's share is written twice, and it is added only when the table has the column it
    // mentions.
    const std::string population = grids::hpv_population_note(ctx, grid);
    detail::append(lines,
                   narrative::note(
                       population +
                           std::string(!grids::hpv_period_share_shown(ctx.month_count())
                                           ? ""
                                           : " Coverage is against the share of that year which falls in the period, "
                                             "the TARGET IN PERIOD column beside it."),
                       population +
                           std::string(!grids::hpv_period_share_shown(ctx.month_count())
                                           ? ""
                                           : " La couverture est rapport\u00e9e \u00e0 la part de cette ann\u00e9e qui "
                                             "tombe dans la p\u00e9riode, la colonne CIBLE SUR LA P\u00c9RIODE \u00e0 "
                                             "c\u00f4t\u00e9.")));
    // src_both gives one text that serves for both languages, hence the same argument twice.
    const std::string source = narrative::src_both(ctx, "girls_9y");
    detail::append(lines, narrative::source(source, source));
    return lines;
}

// This follows the order of the other sections: build the grid, overwrite the doubtful cells, mark
// the areas with most reports missing, then render the table and read it. Here the sentences rest
// on Td1 coverage alone, although the table shows all five doses.
Lines tetanus(const report_context::Context& ctx) {
    Lines lines{T("### 4.1.8 Tetanus vaccination in pregnancy",
                  "### 4.1.8 Vaccination antit\u00e9tanique de la femme enceinte"),
                ""};
    const std::vector<std::string> areas = grids::areas_of(ctx);
    if (areas.empty()) return lines;
    const grids::AreaHelpers helpers = grids::area_helpers(ctx);
    const grids::ScopeTotal district = grids::scope_total_with_cis(ctx);
    grids::Grid grid = grids::pregnant_women_grid(areas, helpers.value_of, helpers.target_of, &district);
    relabel_area_grid(grid, base::to_upper(ctx.scope));
    const std::string period = ctx.period_label();
    // Rows: one an area, then the district's; columns: the five doses, then
    // their coverages. A dose cell to validate leaves both no figure.
    constexpr const char* TD_DOSES[] = {"Td1", "Td2", "Td3", "Td4", "Td5"};
    // Dose i is in column 2 + i and its coverage in column 7 + i, one further than for malaria
    // because there are five doses. A doubtful Td3 has i = 2 and overwrites columns 4 and 9.
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        const std::string* area = r < areas.size() ? &areas[r] : nullptr;
        for (std::size_t i = 0; i < 5; ++i)
            if (zero_dose_area_to_validate(ctx, area, TD_DOSES[i]))
                for (const std::size_t c : {2 + i, 7 + i})
                    if (c < grid.rows[r].size()) grid.rows[r][c] = formatting::to_validate_cell();
    }
    grids::mark_mostly_missing(grid.rows, grid.headers, areas, helpers);

    detail::append(lines, formatting::table(grid.headers, grid.rows,
                                            T("Vaccination of Pregnant Women, " + period,
                                              "Vaccination des femmes enceintes, " + period)));
    detail::append(lines, narrative::to_validate_note(grid.rows));
    detail::append(lines, grids::area_gaps_note(areas, helpers));
    detail::append(lines, grids::own_total_note(ctx, "pregnant_women", ctx.month_count()));
    std::vector<Value> coverages;
    std::vector<std::string> unjudged, left_out;
    for (const auto& area : areas) {
        // An area most of whose reports are missing is counted in no band.
        if (helpers.gaps_of(area).mostly_missing) {
            left_out.push_back(area);
            continue;
        }
        const bool to_validate = zero_dose_area_to_validate(ctx, &area, "Td1");
        if (to_validate) unjudged.push_back(area);
        // A doubtful area still adds an entry, but one without a value, so its coverage is not
        // placed in a band as if it were a real figure.
        coverages.push_back(to_validate ? Value()
                                        : formatting::coverage(helpers.value_of(area, "Td1"),
                                                               helpers.target_of(area, "pregnant_women")));
    }
    Lines banded = narrative::bands(coverages, AREA_NOUN_EN, AREA_NOUN_FR);
    const std::string clause = zero_dose_clause(unjudged);
    // The clause is added to the band sentences before the areas with missing reports are
    // mentioned, so it explains only the counts by band.
    for (std::string& text : banded)
        if (!text.empty()) text += clause;
    left_out_of_bands(banded, left_out);
    detail::append(lines, banded);
    const std::string source = narrative::src_both(ctx, "pregnant_women");
    detail::append(lines, narrative::source(source, source));
    return lines;
}

}  // namespace corvane::legacy::epi_report::epi_sections2
