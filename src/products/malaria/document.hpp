#pragma once
// The malaria data review feedback letter of one Review in one language.
// The constructor fixes what every section shares (the writer, the period's
// label, the scope's names, which facilities each section talks about) and
// sets the run's language and the cap of name lists, both process-wide:
// letters are built one at a time, on one thread. build() writes the whole
// letter through one Writer; write() saves its Markdown twin and the Word
// document or the deck in the reports folder.
//
//   auto files = document::write(review, "fr");          // .md and .docx
//   auto deck = document::write(review, "en", "pptx");   // .md and .pptx
//
// Facilities are told apart by their org-unit id, never by name: two
// facilities of one name in two districts are two facilities.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "products/malaria/engine.hpp"
#include "products/malaria/letter_agg.hpp"
#include "products/malaria/letter_deck.hpp"
#include "products/malaria/letter_text.hpp"
#include "products/malaria/writer.hpp"

namespace corvane::products::malaria::document {

using engine::Review;
using engine::ScoreRow;
using engine::UnitResult;

// A scorecard column: the row's percentage it shows (empty for a column
// the store cannot fill), the band kind that colours it, its headers.
struct ScoreColumn {
    std::string_view attr, kind, en, fr;
};
// The ranked tables' six columns, mortality before the severe share.
extern const std::vector<ScoreColumn> SCORE_COLUMNS;
// The eight columns of the DHIS2 scorecard screen, as the annex shows them.
extern const std::vector<ScoreColumn> ANNEX_COLUMNS;
// How the ranked tables are ranked, quoted in their source lines.
extern const std::pair<std::string_view, std::string_view> RANK_NOTE;

// The 17 abbreviations: short form, English and French long forms.
struct Abbreviation {
    std::string_view short_form, en, fr;
};
extern const std::vector<Abbreviation> ABBREVIATIONS;

// One findings row: its cells in the letter's language, and the facility
// it is about, so that counts go by facility and never by label.
struct Finding {
    std::vector<std::string> cells;
    const UnitResult* unit = nullptr;
};

class Letter {
public:
    // The letter reads the review while it is built: the review must
    // outlive it.
    Letter(const Review& review, std::string_view lang);
    Letter(Review&&, std::string_view) = delete;
    Letter(const Letter&) = delete;
    Letter& operator=(const Letter&) = delete;

    const Review& r;
    std::string lang;  // "en" or "fr"
    word::Writer w;
    std::string month;  // the period's label
    std::string where_en, where_fr;
    std::string area;  // "district", or "region" / "région"
    std::string of_area_fr;  // "du district", "de la région"
    std::vector<const UnitResult*> expected;  // expected count above 0, review order
    std::vector<const UnitResult*> listed;    // stored a case line, by folded name
    bool traced = false;                      // a district letter of several months
    std::set<std::string> nothing;            // ids of the facilities that sent nothing
    std::vector<const UnitResult*> shown;     // listed, less those that sent nothing

    // "{district}: {short name}" in a regional letter, the short name
    // otherwise.
    std::string label(const UnitResult& unit) const;
    std::string label_names(const std::vector<const UnitResult*>& units) const;
    // Of `units`, in their order, those whose own result of a check is
    // incoherent or ND: a part above its whole, or a part with no whole. A
    // figure added up over them is a figure to validate.
    std::vector<const UnitResult*> past_whole(std::string_view key, const std::vector<const UnitResult*>& units) const;
    // Month labels of the months with something to correct (several-month
    // periods only).
    std::vector<std::string> problem_months(const UnitResult& unit) const;
    // No malaria figure in the period, or zeros only.
    static bool sent_nothing(const UnitResult& unit);
    // Reported, no failed check, every present share complete.
    bool clean(const UnitResult& unit) const;

    // Writes the whole letter; returns the writer holding it.
    word::Writer& build();
    // Marks every block recorded from `start` on as kept off the slides.
    void word_only(std::size_t start);

    // Cover and front matter.
    void cover();
    void front();
    // Section 1.
    std::pair<std::string, std::vector<double>> column_summary(const std::vector<const UnitResult*>& units,
                                                               const std::vector<bool>& stored,
                                                               std::string_view attr) const;
    void summary();
    std::string scorecard_story() const;
    // Section 2.
    void numbers();
    // Under section 2's table: where confirmed cases (simple and severe)
    // differ from the RDT- and microscopy-confirmed rows, and why.
    void confirmed_note(Number confirmed, Number rdt_pos, Number micro_pos);
    // Section 3 and the annex.
    void surveillance();
    // Facility rows as the letter shows them: one row per district in the
    // regional letter.
    std::vector<ScoreRow> score_rows(const std::vector<ScoreRow>& rows) const;
    // One ranked scorecard table with its source line; nothing when no
    // column has a value.
    void score_table(const std::string& caption, const std::vector<ScoreRow>& rows, const std::string& source);
    void area_rates();
    void period_scorecards();
    // The key observations under one scorecard table; never empty.
    std::vector<std::string> observations(const std::vector<ScoreRow>& rows, const std::string& when,
                                          bool single) const;
    void persistent();
    void annex_grid(const std::vector<ScoreRow>& rows, const std::string& when, const std::string& caption);
    void annex();
    // Section 4.
    // The facilities of section 4: expected or listed, listed first, by
    // folded name; those that sent nothing only when `every`.
    std::vector<const UnitResult*> completeness_units(bool every = false) const;
    void left_out();
    // The body rows of the completeness grids: each shown facility alone
    // in a district letter; in the regional letter each district's
    // facilities of completeness_units(true), so that a district's row is
    // the total row of its own letter.
    std::vector<std::pair<std::string, std::vector<const UnitResult*>>> completeness_rows() const;
    // One row of a completeness grid over a group of facilities (attr
    // "clinical" or "logistics"): the reporting rate over the reports
    // expected, then each variable's mean share. The one definition of a
    // district's completeness figures, whether its own letter prints them
    // as its total row or the regional letter as the district's row.
    std::vector<word::Cell> completeness_cells(std::string_view attr, const std::vector<const UnitResult*>& group) const;
    // attr: "clinical" or "logistics".
    void completeness_grid(std::string_view attr, const std::pair<std::string, std::string>& title,
                           const std::string& caption);
    // The dashboard rows of sections 4 and 5: one per shown facility, or one
    // per district in the regional letter.
    std::vector<std::pair<std::string, std::vector<const UnitResult*>>> grid_rows() const;
    std::vector<Finding> clinical_findings() const;
    std::vector<Finding> logistics_findings() const;
    std::vector<Finding> month_findings(std::string_view attr) const;
    void month_table(const std::string& caption, const std::vector<Finding>& rows);
    // The regional letter's count of findings per district and kind.
    void district_table(const std::string& caption, const std::vector<Finding>& rows,
                        const std::vector<std::string>& categories);
    void completeness();
    // Whether a coherence check can be computed from this extract.
    bool stored(const engine::Check& check) const;
    // Section 5.
    void coherence();
    void group(std::string_view key);
    // Value A, value B, ratio B/A and incoherence rate of one check over the
    // results of one dashboard row.
    std::vector<word::Cell> check_cells(const engine::Check& check, const std::vector<const engine::CheckResult*>& results,
                                        bool total = false) const;
    void findings(std::string_view group, const std::vector<const engine::Check*>& checks,
                  const std::map<std::string, bool>& stored_checks);
    // Sections 6 to 10.
    void signals();
    void priorities();
    void rules();
    // A data-quality percentage as the ranking shows it: its text on its band.
    static word::Cell score_fill(Number value);
    void ranking();
    void next_steps();
};

// The written-files record: the Markdown path, and either the Word path or
// the deck's path and slide count.
struct Written {
    std::string markdown;
    std::optional<std::string> docx;
    std::optional<std::string> pptx;
    std::optional<int> slides;
};

// Builds the letter and writes it in the reports folder of the data home:
// Malaria_Review_<scope>_<period>_<lang>.md, then .docx, or .pptx when fmt
// is "pptx". A Word file or deck held by another program is written once
// more with "_HHMM" added to its stem.
Written write(const Review& review, std::string_view lang = "en", std::string_view fmt = "docx");
// The letter's Markdown lines, without writing any file.
std::vector<std::string> lines(const Review& review, std::string_view lang = "en");
// The file stem of a letter: blanks as "_", and nothing in the scope, the
// period or the language can reach another folder.
std::string file_stem(std::string_view scope, std::string_view period, std::string_view lang);

}  // namespace corvane::products::malaria::document
