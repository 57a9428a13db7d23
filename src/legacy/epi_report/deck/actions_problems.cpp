// The data-quality problem slides: the report's own problem table (by
// facility and month, or by district and month on the regional deck),
// eight rows to a slide, a long figures cell cut at a part boundary.
#include <algorithm>
#include <string>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "office/table_pages.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

using i18n::T;

constexpr std::size_t PROBLEMS_PER_SLIDE = 8;
// The figures cell of a district row.
constexpr std::size_t PROBLEM_FIGURES_COLUMN = 3;

// The pieces between semicolons, stripped of blanks and semicolons, the
// empty ones dropped.
std::vector<std::string> figure_parts(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t cut = std::min(text.find(';', start), text.size());
        std::string_view piece = text.substr(start, cut - start);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == ';')) piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == ';')) piece.remove_suffix(1);
        if (!piece.empty()) parts.emplace_back(piece);
        start = cut + 1;
    }
    return parts;
}

}  // namespace

std::string _short_figures(std::string_view text) {
    // Lengths count characters, not bytes.
    if (base::length_u32(text) <= SLIDE_FIGURES) return std::string(text);
    const std::vector<std::string> parts = figure_parts(text);
    if (parts.empty()) return base::to_utf8(base::to_u32(text).substr(0, SLIDE_FIGURES));
    std::string body = parts.front();
    std::size_t kept = 1;
    for (; kept < parts.size(); ++kept) {
        std::string candidate = body + "; " + parts[kept];
        if (base::length_u32(candidate) > SLIDE_FIGURES) break;
        body = std::move(candidate);
    }
    return body + findings::_remainder(parts.size(), kept, ", ");
}

void _problem_slides(Deck& deck, const Context& ctx, const std::shared_ptr<ingest_epi::Cache>& parsed) {
    // The ranking runs only now, when the deck asks for its problems.
    _problem_slides(deck, ctx, dq_ranking::problem_table(ctx, parsed));
}

void _problem_slides(Deck& deck, const Context& ctx, const dq_ranking::ProblemTable& problems) {
    if (problems.rows.empty()) return;
    dq_ranking::ProblemTable table = problems;
    const bool regional = is_regional(ctx);
    if (!regional)
        for (std::vector<std::string>& row : table.rows)
            if (row.size() > PROBLEM_FIGURES_COLUMN)
                row[PROBLEM_FIGURES_COLUMN] = _short_figures(row[PROBLEM_FIGURES_COLUMN]);

    const std::string title_en = regional ? "Priority actions: data quality problems by district and month"
                                          : "Priority actions: data quality problems by facility and month";
    const std::string title_fr = regional ? "Actions prioritaires : problèmes de qualité par district et par mois"
                                          : "Actions prioritaires : problèmes de qualité par formation et par mois";
    const std::size_t pages = (table.rows.size() + PROBLEMS_PER_SLIDE - 1) / PROBLEMS_PER_SLIDE;
    for (std::size_t page = 0; page < pages; ++page) {
        const std::string suffix = office::page_suffix(page + 1, pages);
        const auto begin = table.rows.begin() + static_cast<std::ptrdiff_t>(page * PROBLEMS_PER_SLIDE);
        const auto end = table.rows.begin() +
                         static_cast<std::ptrdiff_t>(std::min(table.rows.size(), (page + 1) * PROBLEMS_PER_SLIDE));
        TableNotes notes;
        if (page + 1 == pages)
            notes.note = T("The full list, with every figure, is in the report.",
                           "La liste complète, avec tous les chiffres, est dans le rapport.");
        deck.table(T(title_en + suffix, title_fr + suffix), table.header,
                   std::vector<std::vector<std::string>>(begin, end), notes);
    }
}

}  // namespace corvane::legacy::epi_report::epi_pptx
