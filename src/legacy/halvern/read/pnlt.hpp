#pragma once
// TB treatment outcomes of one district's cohort year, from the PNLT 4.2
// export <ROOT>/_pnlt/PNLT_<year>_<key>.csv (<key>: the district's name
// with blanks as "_"): outcome counts by label, the registered cohort (all
// forms and bacteriologically confirmed) and the cured confirmed cases. As
// outcomes come about a year after registration, the report year falls back
// to the two years before it. No rate is computed here.
//
//   if (auto c = pnlt::load("Ash Vale", "2026")) ... c->year, c->cohort_bact, c->cured_bact
//
// Elements of the set carry "PNLT_4.2_TB_R" in their name; those whose
// lower-cased name holds "cohorte" are the cohort, the others outcomes
// whose category option combination names the outcome. The rows of every
// org unit add up, one value per DHIS2 key (value_keys.hpp): a value
// exported twice counts once. Nothing is cached.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"

namespace corvane::legacy::halvern::pnlt {

// French outcome fragment -> English label, searched in this order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 16> OUTCOME_EN{{
    {"guérison", "Cured"},
    {"gueri", "Cured"},
    {"guéri", "Cured"},
    {"traitement terminé", "Completed"},
    {"traitement achevé", "Completed"},
    {"achevé", "Completed"},
    {"décédé", "Died"},
    {"décès", "Died"},
    {"deces", "Died"},
    {"échec", "Failed"},
    {"echec", "Failed"},
    {"perdu de vue", "Lost to follow-up"},
    {"perdu", "Lost to follow-up"},
    {"non évalué", "Not evaluated"},
    {"non evalue", "Not evaluated"},
    {"transféré", "Transferred"},
}};

struct Cohort {
    base::OrderedMap<double> outcomes;  // label -> sum, labels in the order first met
    double cohort_all = 0;              // every cohort row
    double cohort_bact = 0;             // cohort rows of confirmed elements
    double cured_bact = 0;              // "Cured" rows of confirmed outcome elements
    int year = 0;                       // the cohort year whose file gave the data
    // A cohort line (the text after "Cohorte_") is followed when the file
    // holds a results line of the same cases ("Résultats_" and that text):
    // the cases of the followed confirmed lines, the base of the cure rate,
    // and the lines followed by none (line -> cases), whose outcomes the
    // form does not collect. When no line pairs with one of results, every
    // line counts as followed.
    double followed_bact = 0;
    base::OrderedMap<double> without_outcomes;
    // Each line as the file records it, judged on its own: its registered
    // cases and the outcomes its results line records (absent without a
    // results line), cohort lines first in the order met, then any results
    // line without a cohort line (no case registered). Empty when no line
    // pairs with one of results.
    struct Line {
        std::string name;
        double cases = 0;
        std::optional<double> outcomes;
        bool confirmed = false;
    };
    std::vector<Line> lines;
};

// The cohort of the report year (the first four characters of `period`),
// else of the year before, else of the one before that; absent when
// `period` does not begin with a year, or none of the three years has a
// file giving an outcome or a non-zero cohort. Throws
// programme_files::FileNotFound when a file exists but a metadata file is
// missing, base::ValueError for malformed metadata or an export that is
// not UTF-8 or lacks a column a row needs.
std::optional<Cohort> load(const std::string& district, std::string_view period);

// One cohort year's sums (year left 0), or absent.
std::optional<Cohort> load_year(const std::string& district, const std::string& year);

// The outcome label of a category option combination's name: the text
// before its first comma, trimmed and lower-cased, searched for each
// fragment of OUTCOME_EN in order; absent when none occurs.
std::optional<std::string> outcome(std::string_view coc_name);

}  // namespace corvane::legacy::halvern::pnlt
