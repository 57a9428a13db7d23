#pragma once
// The pairs of figures whose part cannot exceed its whole, declared in one
// table: the tests of the cases received, the deliveries assisted of the
// deliveries, the declarations of the live births, the deaths given a cause
// of the deaths recorded... Every section, table, chart, ranking and
// recommendation that divides or compares such a pair, and every regional
// column of its lines, asks this table whether the figure it prints is past
// its whole, or counts a facility that is: such a figure is printed as
// computed, marked "(figure to validate)", the facilities are named in the
// note under it, and no grade, ranking or recommendation is drawn from it.
//
//   const DeclaredPair& tbt = declared_pair("test_before_treat");
//   const PairOver over = pair_over(tbt, tested_fac, suspected_fac);
//   Checked share = pair_checked(checked_share(tested, suspected), over);
//   notes.push_back(pair_note(tbt, over));
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/halvern/toolkit/report_tools.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

struct DeclaredPair {
    std::string_view id;
    // The part and the whole as a note names them ("suspected malaria cases
    // tested", "suspected cases received").
    std::string_view part_en, part_fr, whole_en, whole_fr;
    // Per facility, as the sections count them.
    FacilityMap (*part)(const Entries&);
    FacilityMap (*whole)(const Entries&);
    // The DHIS2 lines each side is counted from: a regional column of such
    // a line, or a district figure counted from one, shows the pair.
    bool (*part_line)(std::string_view element);
    bool (*whole_line)(std::string_view element);
    // Where the reports print the pair (for the reader of this table).
    std::string_view used_in;
    // A facility that sent no line of the whole exceeds nothing (its form
    // is missing); otherwise a part with no whole is past it.
    bool whole_sent = false;
    // A pair whose lines are kept per band of age (the malaria
    // consultations of the all-cause consultations): each band's part is
    // held against the same band of the one line of this pattern the whole
    // counts, so that a whole left blank in one band beside its part is no
    // whole there, though the facility's other bands hide it in the sums.
    // None: the pair is held on its sums alone.
    const base::Regex& (*band_whole)() = nullptr;
    // A whole counted on the one ANC1 line of the form that holds the line
    // this pattern counts (anc1_line_on_form_of): of the lines whole_line
    // finds, only that one is the pair's whole in a document, and only the
    // figures read on it share the pair's doubt. None: every line
    // whole_line finds is the whole.
    const base::Regex& (*whole_on_form_of)() = nullptr;
    // A whole left blank, or sent as 0, beside its part is a facility-month
    // the whole's figures lack (their months-missing and blank-cells notes
    // name it), and no whole the part passes: the part is a count of its
    // own, not a share of that whole (the women received at their first
    // contact, of the women received at ANC that month). Only a part above
    // a whole of some count is past it. Otherwise a blank whole is no whole,
    // and the part counted beside it is past it.
    bool blank_whole_is_a_gap = false;
    // Of a pair held per band: a band is past its whole only where the
    // facility-month sent no figure of the band's whole (left blank, no
    // cell, or 0) beside its part, the part then counted over a whole that
    // lacks it. A band's part above a whole of some count is left to the
    // sums (a test entered under a neighbouring band is no test missing).
    // Otherwise every band's part is held against its whole.
    bool band_past_only_where_lacking = false;
    // Of a pair held per band whose figures count a facility that sent no
    // figure of its own whole on the part and whole of another declared
    // pair (the test positivity, counted on the cases tested and confirmed
    // where no RDT done is recorded): the id of that pair. Such a facility's
    // part is held band by band against the same band of that pair's
    // whole (every line of it, each band's lines on one form), as this
    // pair's own bands are. Empty: this pair's own lines alone.
    std::string_view bands_elsewhere_of = {};
};

// Every declared pair, in the order of the report's sections.
std::span<const DeclaredPair> declared_pairs();
// The pair of that id; base::ValueError for an id the table does not hold.
const DeclaredPair& declared_pair(std::string_view id);

// Where a pair is past its whole: the sums of its facilities (the district,
// or a district's row), and each facility whose part exceeds its whole. A
// facility whose whole was left blank is named so ("Kelba (32 of no figure
// sent)"), never as a whole of 0; over a document's entries, one whose
// lines of the whole hold a count below zero or one no register holds is
// past a whole to validate ("Kelba (22 of 0, a figure to validate)").
struct PairOver {
    bool total_over = false;
    std::vector<std::string> facilities;  // in the order of the part's map
    std::string listed;                   // "Dorron IHC (43 of 0), Wilde (16 of 12)"
    double part_sum = 0, whole_sum = 0;
    bool any() const { return total_over || !facilities.empty(); }
};
// Nothing is past a whole no facility sent a line of (`whole` empty: the
// line is missing, not zero).
// Over the maps a section counted (`within`: the district the facilities
// lie in, which `listed` then names before each).
PairOver pair_over(const DeclaredPair& pair, const FacilityMap& part, const FacilityMap& whole,
                   std::string_view within = {});
// The same, a facility whose lines of the whole in `indicators` hold a
// count that cannot be named as past a whole to validate.
PairOver pair_over(const DeclaredPair& pair, const FacilityMap& part, const FacilityMap& whole,
                   const Entries& indicators, std::string_view within = {});
// Over a document's entries, each side counted by the pair's functions.
PairOver pair_over(const DeclaredPair& pair, const Entries& indicators, std::string_view within = {});

// What a note says of it: "more suspected malaria cases tested than
// suspected cases received at Dorron IHC (43 of 0), which the figures
// count", or of the sums alone "more … than … in the figures' sums (3,301
// of 3,252)"; empty when the pair is not past its whole.
std::string pair_reason(const DeclaredPair& pair, const PairOver& over);
// The note to validate of pair_reason; empty when that is.
std::string pair_note(const DeclaredPair& pair, const PairOver& over);
// A figure of the pair (a share, a count, a rate) that counts what is past
// its whole: to validate.
Checked pair_checked(Checked figure, const PairOver& over);

// A share of the women received at ANC1 is counted against the ANC1 line
// of its part's form (the reproductive-health form's for its screening
// lines, the malaria form's for its own ANC4 or LLIN line): that line,
// chosen as the part's counted line is; none when the part's form holds no
// ANC1 line, and then the women received at ANC1 as section 3 counts them.
std::optional<std::string> anc1_line_on_form_of(const Entries& indicators, const base::Regex& part);
FacilityMap anc1_women_on_form_of(const Entries& indicators, const base::Regex& part);

// The declared pairs one element belongs to, as part or whole.
std::vector<const DeclaredPair*> pairs_of_line(std::string_view element);

// Whether an entry of a table counts the part (`part`) or the whole of a
// pair; by default, whether its element is a line of that side.
using PairSide = std::function<bool(const Json& entry, const DeclaredPair& pair, bool part)>;
// Whether a note elsewhere already names that place past that pair's whole.
using PairNamed = std::function<bool(const DeclaredPair& pair, const std::string& place)>;
// Under a table of places (facilities, or districts in the region's
// document), the note to validate naming, for each declared pair, the
// places whose entries of the part exceed those of the whole, each side's
// entries added per place: "more presumptive TB cases tested positive than
// presumptive TB cases tested at the laboratory: District Dunor (5,004 of
// 8)". A pair whose whole must be sent exceeds only a whole above zero; a
// whole `rows` hold no line of is missing, and nothing is past it. Empty
// when no place's part does.
std::string parts_over_wholes_note(const Rows& rows, std::string_view places = "facilities",
                                   const PairSide& side = {}, const PairNamed& named = {});

// What of a pair past its whole (`over`, over the document `doc`) a figure
// counted from `rows` counts: a figure two forms carry (ANC4), whose rows
// hold the pair's part on the later form's line alone (the malaria form's
// visits), counts that line's cells only in the facility-months it sent no
// line of the first form, so only the facilities whose figure is counted
// there carry the pair's doubt into it; `over` itself for any other
// figure. Nothing (any() false) when none of its facilities is counted so.
PairOver reaching(const Json& doc, const Rows& rows, const DeclaredPair& pair, PairOver over);

// A declared pair a figure's lines are counted into as its part, and where
// the document holds that pair past its whole.
struct PartPast {
    const DeclaredPair* pair = nullptr;
    PairOver over;
};
// The pairs past their whole in a district's document `doc` whose part one
// of the lines of `rows` is: every figure counted from those lines (a
// count, a coverage, a rate, a trend, a ranking, a chart) carries the mark
// the pair gives its part. Empty when none is.
std::vector<PartPast> parts_past_whole(const Json& doc, const Rows& rows);
// The facilities that left blank, or sent as 0, a line of `rows` that is
// the whole of a declared pair kept in its part's register (the deliveries,
// the live
// births, the women received at ANC1, the suspected malaria cases, the
// tests done, the persons tested for HIV, the TB patients on treatment...:
// every pair whose whole need not be sent on its own), while the document
// counts their part of it (the hospital's assisted deliveries, with no
// deliveries sent), in the period or in one of its months
// (keep_months_past_whole): such a whole lacks what its facility's own
// register holds, so every figure counted from it (the count, its
// coverage, a trend, a ranking) is to validate, and the facility is ranked
// on none. The pair's section names it ("Kelba (32 of no figure sent)",
// "Kelba (13 of 0)"). Empty when none did.
std::set<std::string> wholes_left_blank(const Json& doc, const Rows& rows);
// The facilities past the whole of a declared pair whose whole is a line of
// `rows` (its part above it, or counted where it was left blank, in the
// period or in one of its months): a ratio taken over that whole (the
// maternal deaths per live births) counts a whole its own pair doubts, and
// is to validate. Empty when none is.
std::set<std::string> wholes_past(const Json& doc, const Rows& rows);
// What the notes say of those pairs (pair_reason of each past its whole,
// `besides` left out: the pair the figure itself already names); empty
// when none is.
std::vector<std::string> wholes_past_reasons(const Json& doc, const Rows& rows, std::string_view besides = {});
// A period of several months (`months`: each month's code and document,
// ascending; null for a month without one): keeps on the period's document
// `doc`, on the entries of each declared pair's whole, the facility-months
// in which a month's document holds the part of a pair kept in its
// register (not whole_sent) beside a whole left blank, or of 0 (a part of
// any count but 0, one below zero or a value that held no number, as
// wholes_left_blank finds them in the month's own report), and, of a pair
// whose part is counted from the same month's events as its whole (a test
// of the suspected cases received, a malaria consultation of the
// consultations, an assisted delivery), each facility-month whose part
// exceeds a whole of some count, so that every figure of the period
// carries what its months do: a quarter's sums add such a month's part to
// the other months' whole and can hide it. (Any other pair's part above a
// whole of some count is left to the period's sums: a month's lag can
// explain it.) pair_over then names such a facility with the months its
// sums hide ("Kelba (13 of 16; Jan 2026: 5 of no figure sent, Mar 2026: 7
// of 4)"), and wholes_left_blank holds it when the whole was left blank.
// Nothing for fewer than two months.
void keep_months_past_whole(Json& doc, const std::vector<std::pair<std::string, const Json*>>& months);
// The same over the month documents of `period` (a year, a semester, a
// quarter) of the district `district_file`: `doc`, that period's document,
// then reads as that period's own report reads it. A series across years
// reads each year so, and marks a year whose figure its own report marks.
void keep_months_past_whole(Json& doc, std::string_view district_file, std::string_view period);
// A period of several months: keeps on its document, on the entries of the
// malaria form's antenatal lines, what each facility recorded on them in
// the months it sent no ANC4 on the reproductive-health form
// (LATER_FORM_ALONE_KEY), so that the period's ANC4 counts each
// facility-month on the form it was sent on (facility_totals_rx); and, on
// the entries of each form's ANC1 lines, what each facility recorded there
// in the months its ANC4 is counted on that form (ON_COUNTED_FORM_KEY), so
// that the ANC1 that ANC4 is held against counts the same facility-months
// on the same form, and nothing of a month with no ANC4 on either. keep_months_past_whole does this too; a document
// read for one figure only (the previous period's, a first year's) is kept
// so by this alone. Nothing for fewer than two months.
void keep_months_on_later_form(Json& doc, const std::vector<std::pair<std::string, const Json*>>& months);
void keep_months_on_later_form(Json& doc, std::string_view district_file, std::string_view period);
// The facilities of those pairs whose part exceeds its whole: none of their
// figures counted from those lines is ranked or graded.
std::set<std::string> facilities_past_whole(const Json& doc, const Rows& rows);

}  // namespace corvane::legacy::halvern::report
