// The TB cohort of a district's report against its cohort export, line by
// line, summed by the test's own lines: a line recording more outcomes than
// the cases it registers is named to validate, and so are the rates that
// read it; the cases without an outcome are the registered cases less the
// outcomes recorded, so that the table adds up to the cohort, and are to
// validate beside a line past its cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/regex.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/homes/section_checks.hpp"
#include "legacy/halvern/labels.hpp"

namespace labels = corvane::legacy::halvern::labels;
using namespace corvane::testing::region;

namespace {

// The words the report gives the cohort in one language.
struct CohortWords {
    std::string year;         // the opening's cohort year, its group 1
    std::string exceeds;      // between a line's outcomes and its cases
    std::string mark;         // a rate that is no fact
    std::string cure, success;
    std::string no_outcome;   // the row's first cell
    std::string thousands;    // between groups of digits
};
const CohortWords& cohort_words(bool fr) {
    static const CohortWords en{R"(\((\d{4}) cohort)", ") exceed its registered cases (", "**figure to validate**",
                                "**cure rate**", "**treatment success rate**", "Not evaluated (no outcome recorded)",
                                ","};
    static const CohortWords fr_words{R"(\(cohorte (\d{4}))", ") dépassent ses cas enregistrés (",
                                      "**chiffre à valider**", "**taux de guérison**",
                                      "**taux de succès thérapeutique**", "Non évalués (aucun résultat enregistré)",
                                      "\u00A0"};
    return fr ? fr_words : en;
}

// A whole count as the report writes it: "1,234" ("1 234" in French).
std::string counted(double v, const CohortWords& words) {
    std::string digits = std::to_string(std::llround(std::fabs(v)));
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, words.thousands);
    return (v < 0 ? "-" : "") + digits;
}

// One line of the cohort: its registered cases, and the outcomes its
// results line records (absent without one).
struct CohortLine {
    double cases = 0;
    std::optional<double> outcomes;
    bool confirmed = false;
};

// The lines of one district's cohort export, one value per DHIS2 key.
std::map<std::string, CohortLine> cohort_lines(const fs::path& root, const fs::path& file) {
    ExportNames names = export_names(root);
    std::map<std::string, CohortLine> out;
    std::set<std::vector<std::string>> seen;
    for_each_row(file, [&](const ExportRow& r) {
        if (r.deleted) return;
        const std::optional<double> v = export_value(r.value);
        if (!v || !seen.insert({r.element, r.period, r.unit, r.combo, r.attribute}).second) return;
        const std::string& name = names.elements[r.element];
        if (name.find("PNLT_4.2_TB_R") == std::string::npos) return;
        const bool confirmed = name.find("confirmés bact") != std::string::npos;
        for (const std::string head : {"Cohorte_", "Résultats_"}) {
            const std::size_t at = name.find(head);
            if (at == std::string::npos) continue;
            CohortLine& line = out[name.substr(at + head.size())];
            line.confirmed = line.confirmed || confirmed;
            if (head == "Cohorte_") line.cases += *v;
            else if (tb_outcome_of(names.combos[r.combo])) line.outcomes = line.outcomes.value_or(0) + *v;
            else if (!line.outcomes) line.outcomes = 0;
        }
    });
    return out;
}

}  // namespace

void check_tb_cohort_lines(const Document& d) {
    const std::vector<std::string>& lines = d.lines;
    const fs::path& root = d.tree;
    const std::string& file = d.file;
    const bool fr = d.fr;
    const CohortWords& words = cohort_words(fr);
    const Lines tb = section_of(lines, "10.");
    const std::optional<double> year = printed(tb, words.year);
    if (!year) return;
    const fs::path export_file = root / "_pnlt" / ("PNLT_" + std::to_string(int(*year)) + "_" + file + ".csv");
    ASSERT_TRUE(fs::exists(export_file)) << export_file;
    static const corvane::base::Regex to_validate("to validate|à valider", corvane::base::Regex::IGNORECASE);

    // The paragraph's two rates, each up to the next.
    std::string cure, success;
    for (const std::string& line : tb) {
        const std::size_t c = line.find(words.cure), s = line.find(words.success);
        if (s != std::string::npos) success = line.substr(s);
        if (c != std::string::npos) cure = line.substr(c, s == std::string::npos || s < c ? std::string::npos : s - c);
    }
    double no_outcome = 0;
    bool any_over = false, confirmed_over = false;
    for (const auto& [name, line] : cohort_lines(root, export_file)) {
        no_outcome += line.cases - line.outcomes.value_or(0);
        if (!line.outcomes || *line.outcomes <= line.cases) continue;
        any_over = true;
        confirmed_over = confirmed_over || line.confirmed;
        // The line named as the report names lines (the English display
        // label of its French name), with its figures, by a note to validate.
        const std::string named = (fr ? name : labels::en(name)) + " (" + counted(*line.outcomes, words) +
                                  words.exceeds + counted(line.cases, words) + ")";
        EXPECT_TRUE(std::any_of(tb.begin(), tb.end(), [&](const std::string& l) {
            return to_validate.search(l) && l.find(named) != std::string::npos;
        })) << "a TB cohort line with more outcomes than cases, not marked: " << named;
    }
    if (any_over)
        EXPECT_NE(success.find(words.mark), std::string::npos) << "the success rate reads a line to validate: " << success;
    if (confirmed_over)
        EXPECT_NE(cure.find(words.mark), std::string::npos) << "the cure rate reads a line to validate: " << cure;

    // The cases without an outcome: the cohort less the outcomes, none when
    // they are equal; to validate, with their share, beside a line past its
    // cases.
    std::optional<double> row;
    for (const std::string& line : tb)
        if (line.starts_with("| " + words.no_outcome + " |")) {
            const std::vector<std::string> row_cells = cells(line);
            // The count before its mark, below zero when the outcomes pass
            // the cohort.
            std::string cell = row_cells.at(1).substr(0, row_cells.at(1).find(" ("));
            for (std::size_t at; (at = cell.find(words.thousands)) != std::string::npos;)
                cell.erase(at, words.thousands.size());
            const bool below = cell.starts_with("-");
            row = number(below ? cell.substr(1) : cell);
            if (row && below) *row = -*row;
            if (any_over)
                for (std::size_t k = 1; k < 3 && k < row_cells.size(); ++k)
                    EXPECT_TRUE(to_validate.search(row_cells[k]))
                        << "TB cases without an outcome beside a line past its cases, unmarked: " << line;
        }
    if (no_outcome != 0)
        EXPECT_EQ(row, no_outcome) << "TB cases without an outcome, the cohort less its outcomes (" << int(*year) << ")";
    else
        EXPECT_FALSE(row) << "a row of TB cases without an outcome where the outcomes make up the cohort";
}
