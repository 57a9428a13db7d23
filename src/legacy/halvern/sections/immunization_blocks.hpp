#pragma once
// The parts of section 7 (child health and immunisation), run in order by
// immunization_section over one list of output lines: antigen coverage,
// health areas, tracer trends (immunization.cpp), then dropout,
// wastage, same-visit consistency and sessions
// (immunization_tables.cpp).
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report::immunization {

// What every part reads: the period's entries, the district file stem, the
// run's language fixed once per section, and the lines written so far.
struct Section {
    const Json& ind;
    std::string dfile;
    bool fr = false;
    std::vector<std::string> out;
    // The period's document, whose no-number cells name what its entries
    // lack.
    const Json* doc = nullptr;
    // The period's months, which tell the months a facility's figure lacks.
    Trend* trend = nullptr;

    // The facilities whose value on one of the lines cannot be as it
    // stands (places_to_validate).
    std::set<std::string> doubtful(std::initializer_list<const base::Regex*> lines) const;

    // The antigen's name as the report prints it: in French MR1, MR2,
    // Yellow fever and Measles/RR have names of their own.
    std::string af(std::string_view antigen) const;

    // The dose cells each facility's form left blank in a month it sent,
    // counted as nothing by every total (cells_left_blank), named after
    // the antigens (af): over every age band, as the dropout and the
    // same-visit gap count the doses, and over a target's age band (its
    // population band's name as key), as a coverage counts them.
    BlankCells blank;
    std::map<std::string, BlankCells> blank_in_band;
    void find_blank_cells();
    const BlankCells& blank_of_band(std::string_view band) const;
    // Whether a district figure counted from the doses named (as af names
    // them; their cells over every age band, or over `band` alone, as a
    // coverage counts them) counts a cell a facility left blank in a month
    // it sent. It counts that cell as nothing, so it is to validate, as
    // that facility's own figure is: no grade, target, ranking or trend is
    // read from it, and the cell is named under its table.
    bool counts_blank(const std::vector<std::string_view>& doses, std::string_view band = {}) const;

    // (facility, antigen as the wastage table labels it) where the facility
    // administered more doses of the antigen than its stock card gives as
    // consumed: one of the two registers is wrong, and which is not known.
    // The wastage table gives it no rate; every figure of that facility
    // counted from those doses (its dropout of a pair that counts the
    // antigen, its health area's dropout) is to validate, neither graded
    // nor ranked. The doses stand in the area's and the district's
    // coverages, as the stock card may be the register at fault.
    std::set<std::pair<std::string, std::string>> past_consumed;
    void find_doses_past_consumed();
    // The facilities past_consumed holds for any of the antigens.
    std::set<std::string> doses_past_consumed(std::initializer_list<std::string_view> antigens) const;
};

// The antigen's name as the report prints it (Section::af).
std::string antigen_name(std::string_view antigen, bool fr);

// Every dose line section 7 counts, named as the report prints them: the
// antigens of the coverage, and the lines the dropout and the same-visit gap
// read. The regional report reads the same lines.
std::vector<DoseLine> dose_lines(bool fr);

// The dose cells left blank on those lines (cells_left_blank), the form
// counted as sent when it held a value on any of them; over `band` alone
// when one is given, as a coverage counts them. Of each dose, only the cells
// of the line its figures count over the period's entries `counted`
// (counted_element), not of its other lines.
BlankCells dose_cells_left_blank(Trend& trend, bool fr, const Entries& counted, std::string_view band = {});

// Whether a facility the dropout table lists (`listed`; by default those
// with five or more Penta 1 and BCG doses together) gave more later doses of
// the pair than first ones, a rate below zero: its rate is to validate, and
// so is the district's rate of the pair, which counts those doses; no
// target or recommendation is read from it. The doses themselves are timing
// rather than counts that cannot be, and stand in every other figure.
bool pair_below_zero_at_a_facility(const Entries& ind, const base::Regex& first, const base::Regex& later,
                                   const std::function<bool(const std::string&)>& listed = {});

// Whether the district's rate between a pair of doses (`first_name`,
// `later_name` as af names them) is to validate: a facility's doses on the
// pair's lines cannot be as they stand (doubtful), a facility the dropout
// table lists gave more later doses than first ones
// (pair_below_zero_at_a_facility), or the rate counts a cell left blank
// (counts_blank). The dropout paragraph marks it so, and no reading of the
// second dose's uptake is drawn from it anywhere in the report.
bool district_pair_to_validate(const Section& s, const base::Regex& first, const base::Regex& later,
                               std::string_view first_name, std::string_view later_name);

// The same for the district's rate between a pair of doses of the period's
// document `doc`, its months read from `trend`, as section 7 decides it:
// what another section reads from that rate (the measles reading, the
// priority actions) holds the same doubt.
bool pair_to_validate(const Json& doc, Trend& trend, const base::Regex& first, const base::Regex& later,
                      std::string_view first_name, std::string_view later_name);
// The district's MR1 → MR2 rate: the one figure of the second measles dose
// the report prints.
bool mr2_dropout_to_validate(const Json& doc, Trend& trend);
// Whether the district's doses of an antigen (as ANTIGENS names it: "Penta
// 3"), counted over its target's band as its coverage counts them, are to
// validate in the period's document `doc`, as section 7 marks its coverage.
bool antigen_doses_to_validate(const Json& doc, Trend& trend, std::string_view antigen);

// The facilities of the period's entries, among those the dropout table
// lists by default, whose rate between the pair is below zero.
std::set<std::string> facilities_pair_below_zero(const Entries& ind, const base::Regex& first,
                                                 const base::Regex& later);

// Dropout rates: the district paragraph and the facility table. Gives
// back the Penta 1 doses per facility (read whatever it writes) and whether
// any district rate exists; without one the wastage table is not made.
struct DropoutResult {
    FacilityMap p1_fac;
    bool any_rate = false;
};
DropoutResult dropout_rates(Section& s);

// One month of the period and its entries: a stock card's balances hold
// for their month only, which the period's sums do not keep.
struct MonthEntries {
    std::string month;  // YYYYMM
    const Json& ind;
};

// The wastage table per facility (nothing without consumed stock). A
// wastage over a card that closed a month of `months` below zero reads to
// validate, the card named under the table.
void vaccine_wastage(Section& s, const std::vector<MonthEntries>& months);

// The same-visit gap sentence and the vaccination sessions sentence.
void same_visit_and_sessions(Section& s, const FacilityMap& p1_fac);

// The items with `sep` between them.
std::string joined(const std::vector<std::string>& items, std::string_view sep);

// A facility name cut to 32 characters, made safe for a table cell.
std::string facility_cell(std::string_view name);

}  // namespace corvane::legacy::halvern::report::immunization
