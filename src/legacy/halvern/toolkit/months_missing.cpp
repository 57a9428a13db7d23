/*
 * Works out which facilities lack figures for which months of a period, and words those gaps as
 * English or French notes for reports. The callback form of missing_months is the core: twelve
 * months of documents tell which facilities report the lines, and each gap in the period is then
 * sorted as closed, cell left blank, form without the line, or no form. Cells left blank travel
 * apart from it, by facility and month, as a line name and a category joined by the byte 0x1f.
 * Notes meant to follow other text open on a semicolon separator, which the functions that embed
 * them elsewhere cut off again. Month lists are kept ascending, because many lookups are binary
 * searches.
 */
#include "legacy/halvern/toolkit/months_missing.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>
#include <unordered_map>

#include "base/markdown_safe.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/weekly.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"

namespace corvane::legacy::halvern::report {

// Joins the facilities of each entry that passes the test, so one number on one matching entry is
// enough for a facility to count as holding the lines.
std::set<std::string> facilities_holding(const Json& doc, const std::function<bool(const Json&)>& keep) {
    std::set<std::string> out;
    for (const Json& entry : indicators(doc)) {
        // The test runs before the entry's facilities are looked at, so it also sees entries that
        // have no facilities object and may rely only on what indicators guarantees of an entry.
        if (!keep(entry)) continue;
        const auto at = entry.find("facilities");
        if (at == entry.end() || !at->is_object()) continue;
        // A recorded 0 is a number and counts as held; a null or a text value does not. A facility
        // that reported zero cases is therefore never taken for one that sent nothing.
        for (const auto& item : at->items())
            if (item.value().is_number()) out.insert(item.key());
    }
    return out;
}

namespace {

// The facilities that hold a value on an entry of the lines.
template <class LineTest>
std::set<std::string> holding(const Json& doc, const LineTest& line) {
    return facilities_holding(doc, [&line](const Json& entry) {
        return line(entry.at("element").get_ref<const std::string&>());
    });
}

// The facilities that sent their monthly report: a value on any line of
// the month's monthly forms.
std::set<std::string> sending(const Json& doc) { return facilities_holding(doc, monthly_report_line); }

// "Oct 2025, Nov 2025" (" octobre 2025, novembre 2025").
std::string months_text(const std::vector<std::string>& months) {
    std::string out;
    for (const std::string& month : months) out += (out.empty() ? "" : ", ") + month_text(month);
    return out;
}

}  // namespace

// A period that months_of cannot split but that is itself a month code yields that one month. An
// empty result means the period has no months to check, and callers answer it with an empty result
// of their own.
std::vector<std::string> period_months(const std::string& period) {
    std::vector<std::string> months = Trend::months_of(period);
    if (months.empty() && is_month_code(period)) months.push_back(period);
    return months;
}

// Gives the twelve months ending with the period's last one, in ascending order. A period ending
// in 202602 gives 202503 to 202602, whatever its own length.
std::vector<std::string> months_read(std::string_view period) {
    const std::vector<std::string> months = period_months(std::string(period));
    if (months.empty()) return {};
    // The twelve months up to the period's end tell which facilities report
    // the lines: one that fell silent at the turn of the year still reported
    // them in the months before, and is missing from January on.
    const std::string& last = months.back();
    // Reads the code as four digits of year and two of month. std::stoi throws on text that is no
    // number, so the months of a period have to be in the YYYYMM form.
    int year = std::stoi(last.substr(0, 4)), month = std::stoi(last.substr(4, 2));
    std::vector<std::string> out(12);
    // Fills the vector from the back while the date steps backwards, so the result comes out
    // oldest first. The index is unsigned, which is why it is tested before it is decremented: a
    // plain i >= 0 would never end.
    for (std::size_t i = 12; i-- > 0;) {
        // The month is padded to two digits, which makes the order of the texts the order of the
        // dates. Comparisons between month codes throughout the file depend on it.
        out[i] = std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
        // Stepping back from January gives December of the year before: after 202601 comes 202512.
        if (--month == 0) month = 12, --year;
    }
    return out;
}

// Maps each closed facility to the month it closed, read from its remark in the profile. "Closed
// since 2025-09" becomes "202509", the same form as the month codes it is later compared with. A
// profile or record of another shape adds nothing.
Closures closures_of(const Json& profile) {
    Closures out;
    if (!profile.is_object()) return out;
    const auto facilities = profile.find("facilities");
    if (facilities == profile.end() || !facilities->is_object()) return out;
    // The pattern is anchored at both ends, so a remark with other words around the date records
    // no closure.
    static const base::Regex closed(R"(^Closed since ([0-9]{4})-([0-9]{2})$)");
    for (const auto& [facility, record] : facilities->items()) {
        if (!record.is_object()) continue;
        const auto remark = record.find("remark");
        if (remark == record.end() || !remark->is_string()) continue;
        if (const auto m = closed.match(remark->get_ref<const std::string&>())) out.emplace(facility, m->str(1) + m->str(2));
    }
    return out;
}

// The caller's test comes last, after the shape checks, so it may read the element and the
// facility as text without checking them. The category is not checked here; a test that needs it
// has to look for itself.
std::set<std::string> facilities_leaving_blank_cells(const Json& doc, const std::function<bool(const Json&)>& cell) {
    std::set<std::string> out;
    const auto blanks = doc.find(std::string(parse::BLANK_CELLS));
    if (blanks == doc.end() || !blanks->is_array()) return out;
    for (const Json& c : *blanks)
        if (c.is_object() && c.contains("element") && c.at("element").is_string() && c.contains("facility") &&
            c.at("facility").is_string() && cell(c))
            out.insert(c.at("facility").get<std::string>());
    return out;
}

// Files the document's blank cells under the month the caller gives; the month is not read from
// the document. Unlike facilities_leaving_blank_cells it also requires a category in text form,
// because the category is half of the stored key.
BlankCells month_cells_left_blank(const Json& doc, const std::string& month,
                                  const std::function<bool(const Json&)>& cell) {
    BlankCells out;
    const auto blanks = doc.find(std::string(parse::BLANK_CELLS));
    if (blanks == doc.end() || !blanks->is_array()) return out;
    for (const Json& c : *blanks)
        if (c.is_object() && c.contains("element") && c.at("element").is_string() && c.contains("facility") &&
            c.at("facility").is_string() && c.contains("category") && c.at("category").is_string() && cell(c))
            out.of[c.at("facility").get<std::string>()][month].insert(
                disp(c.at("element").get_ref<const std::string&>()) + '\x1f' +
                c.at("category").get<std::string>());
    return out;
}

std::set<std::string> facilities_leaving_blank(const Json& doc, const std::function<bool(const std::string&)>& line) {
    return facilities_leaving_blank_cells(
        doc, [&line](const Json& cell) { return line(cell.at("element").get_ref<const std::string&>()); });
}

// Supplies the callback form of missing_months with three readings of the same monthly document:
// who holds a number on the lines, who sent any monthly form, and who left a cell of the lines
// blank.
MissingMonths missing_months(Trend& trend, const std::vector<const base::Regex*>& lines) {
    const auto line = [&lines](const std::string& element) {
        // One matching pattern is enough, so several patterns are treated as one set of lines: a
        // facility holding a number on any of them holds the month.
        return std::any_of(lines.begin(), lines.end(), [&](const base::Regex* rx) { return rx->contains(element); });
    };
    return missing_months(
        trend.period(),
        [&](const std::string& month) -> std::optional<std::set<std::string>> {
            const Json* doc = trend.doc(month);
            // No document is answered with nullopt, not with an empty set. An empty set would say
            // that the month was read and nobody sent the line, which makes every reporting
            // facility lack it.
            if (doc == nullptr) return std::nullopt;
            return holding(*doc, line);
        },
        trend.closures(),
        [&](const std::string& month) -> std::optional<std::set<std::string>> {
            const Json* doc = trend.doc(month);
            if (doc == nullptr) return std::nullopt;
            return sending(*doc);
        },
        [&](const std::string& month) -> std::optional<std::set<std::string>> {
            const Json* doc = trend.doc(month);
            if (doc == nullptr) return std::nullopt;
            return facilities_leaving_blank(*doc, line);
        });
}

// Takes callbacks in place of a Trend, so the sorting of gaps does not depend on where the months
// come from. For a period of 202601 to 202603, a facility that held numbers from 202510 to 202601
// and then stopped is known as reporting from the earlier months, and lacks 202602 and 202603.
MissingMonths missing_months(std::string_view period, const HeldOf& held_of, const Closures& closed,
                             const HeldOf& sent_of, const HeldOf& blank_of) {
    MissingMonths out;
    const std::vector<std::string> months = period_months(std::string(period));
    if (months.empty()) return out;
    std::set<std::string> reporting;
    std::map<std::string, std::set<std::string>> held;  // month -> facilities
    for (const std::string& month : months_read(period)) {
        std::optional<std::set<std::string>> facilities = held_of(month);
        // A month without a reading stays out of held, and so out of out.months below: no facility
        // is said to lack a month nobody could read.
        if (!facilities) continue;
        // The names are copied into the overall set before the month's own set is moved into held
        // on the next line. The two lines cannot change places.
        reporting.insert(facilities->begin(), facilities->end());
        held.emplace(month, std::move(*facilities));
    }
    // Copied from a std::set, so the list is sorted and free of duplicates. Other functions run
    // binary searches on it and would miss names if it were filled in another order.
    out.reporting.assign(reporting.begin(), reporting.end());
    for (const std::string& month : months) {
        const auto at = held.find(month);
        if (at == held.end()) continue;
        out.months.push_back(month);
        // Both sets are fetched at most when a gap asks for them, and are declared inside the loop
        // so that one month's answer is not used for the next.
        std::optional<std::set<std::string>> sent, blank;
        for (const std::string& facility : reporting) {
            // A number held is looked at before the closure, so a facility that still sent figures
            // after its closing month is neither closed nor lacking for that month.
            if (at->second.contains(facility)) continue;
            // A month the facility was closed is no month it failed to send.
            const auto shut = closed.find(facility);
            // Both sides are YYYYMM texts, so this compares dates. The closing month itself counts
            // as closed: with a closure in 202509, 202508 is still an open month and 202509 is
            // not.
            if (shut != closed.end() && month >= shut->second) {
                out.closed[facility].push_back(month);
                out.closed_since[facility] = shut->second;
                continue;
            }
            // Every open gap goes in here, whatever its kind. left_blank and without_line below
            // only mark some of these months, and a month found in neither is one for which no
            // form came.
            out.lacking[facility].push_back(month);
            // A cell of the lines exported blank: the form came with the
            // line, its figure left blank.
            if (!blank && blank_of) blank = blank_of(month);
            // A month with a blank cell stops here and is not tested as a form without the line,
            // so the two marks never share a month. months_lacking_of subtracts both counts and
            // relies on that.
            if (blank && blank->contains(facility)) {
                out.left_blank[facility].push_back(month);
                continue;
            }
            // An empty std::function tests as false, so a caller may leave out this reading or the
            // one for blank cells; the gaps it would have marked then count as no form received.
            if (!sent && sent_of) sent = sent_of(month);
            if (sent && sent->contains(facility)) out.without_line[facility].push_back(month);
        }
        // A facility closed so long that no month read tells it reports the
        // lines is closed in this month all the same: a comparison with a
        // period in which it still reported them reads it so.
        for (const auto& [facility, since] : closed)
            if (month >= since && !reporting.contains(facility)) {
                // Only facilities outside the reporting set reach this point, so no month is added
                // twice for one handled above. They are recorded as closed but do not join
                // out.reporting, and facility_months therefore expects nothing of them.
                out.closed[facility].push_back(month);
                out.closed_since[facility] = since;
            }
    }
    return out;
}

MissingMonths missing_months(Trend& trend, const base::Regex& lines) { return missing_months(trend, {&lines}); }

namespace {

// A facility's lacking months parted: those no form came in, those whose
// forms came without the lines, and those whose forms left a cell of them
// blank.
struct Parted {
    // Callers unpack these by position into names of their own. All three have the same type, so a
    // change of their order would still compile and would swap the kinds in every note.
    std::vector<std::string> no_form, without, blank;
};
// Gives three empty lists for a facility that lacks nothing, which lets callers ask about any name
// without checking first.
Parted parted(const MissingMonths& gaps, const std::string& facility) {
    Parted out;
    const auto at = gaps.lacking.find(facility);
    if (at == gaps.lacking.end()) return out;
    const auto in = [&](const std::map<std::string, std::vector<std::string>>& of, const std::string& month) {
        const auto of_facility = of.find(facility);
        // Needs the months in ascending order. missing_months and lacking_every add them in the
        // order of the period's months, which keeps that true.
        return of_facility != of.end() &&
               std::binary_search(of_facility->second.begin(), of_facility->second.end(), month);
    };
    // The blank mark is tested before the missing line, the same precedence missing_months uses.
    // With 202510 to 202512 lacking, 202510 marked blank and 202511 marked without the line, the
    // three lists receive one month each and 202512 falls to no form.
    for (const std::string& month : at->second)
        (in(gaps.left_blank, month) ? out.blank : in(gaps.without_line, month) ? out.without : out.no_form)
            .push_back(month);
    return out;
}

}  // namespace

// Names the facilities by kind of gap, so one that lacks months of two kinds appears in two lists.
// The result is empty when none of them lacks a month; otherwise it opens on the separator, ready
// to follow other text.
std::string missing_note(const MissingMonths& gaps, const std::vector<std::string>& facilities) {
    std::string none, sent, blank;
    for (const std::string& facility : facilities) {
        const auto [no_form, without, left] = parted(gaps, facility);
        if (!no_form.empty())
            none += (none.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(no_form) + ")";
        if (!without.empty())
            sent += (sent.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(without) + ")";
        if (!left.empty())
            blank += (blank.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(left) + ")";
    }
    const std::string lacking = forms_lacking_text(none, sent);
    std::string out = lacking.empty() ? std::string() : i18n::T("; ", " ; ") + lacking;
    // This part brings its own separator, so the note opens the same way whether or not something
    // stands before it. That opening is what callers cut off when they place the text elsewhere.
    if (!blank.empty())
        out += i18n::T("; cells left blank, counted as nothing: " + blank,
                       " ; cellules laissées vides, comptées comme nulles : " + blank);
    return out;
}

// Takes two lists already worded and made safe for a line, either of which may be empty. Unlike
// missing_note the result has no leading separator, so it can start a sentence or a bracket. In
// French the list passes through elide together with its preposition.
std::string forms_lacking_text(const std::string& not_received, const std::string& without_line) {
    std::string out;
    if (!not_received.empty())
        out = i18n::T("no form received from " + not_received,
                      "aucun formulaire reçu " + i18n::elide("de", not_received));
    if (!without_line.empty())
        out += (out.empty() ? "" : i18n::T("; ", " ; ")) +
               i18n::T("forms without the line from " + without_line,
                       "formulaires sans la ligne " + i18n::elide("de", without_line));
    return out;
}

// The wording for a single facility leaves out its name, for places where the name has just been
// written, as in not_ranked_months_note.
std::string missing_note(const MissingMonths& gaps, const std::string& facility) {
    const auto [no_form, without, left] = parted(gaps, facility);
    std::string out;
    if (!no_form.empty())
        out += i18n::T("; no form received for " + months_text(no_form),
                       " ; aucun formulaire reçu pour " + months_text(no_form));
    if (!without.empty())
        out += i18n::T("; forms without the line for " + months_text(without),
                       " ; formulaires sans la ligne pour " + months_text(without));
    if (!left.empty())
        out += i18n::T("; cells left blank, counted as nothing, for " + months_text(left),
                       " ; cellules laissées vides, comptées comme nulles, pour " + months_text(left));
    return out;
}

std::string missing_table_note(const MissingMonths& gaps, const std::vector<std::string>& facilities) {
    const std::string gap = missing_note(gaps, facilities);
    if (gap.empty()) return {};
    // Cuts the opening separator. In "; no form" the semicolon is at 0 and the text starts at 2;
    // in the French " ; aucun" it is at 1 and the text starts at 3. Counting from the semicolon
    // serves both, but it needs a note that is not empty, which the line above ensures.
    const std::string list = gap.substr(gap.find(';') + 2);
    return i18n::T("_Months missing from the counts of the table, counted as nothing: " + list + "._",
                   "_Mois manquants aux effectifs du tableau, comptés comme nuls : " + list + "._");
}

namespace {

// "ANC1, Penta 3: what they lack; BCG: …", rows of one text of what they
// lack named together, in the order they come; empty for none.
std::string totals_lacking_list(const std::vector<std::pair<std::string, std::string>>& rows) {
    // A vector searched from the start keeps the groups in the order their first row came, which a
    // map would not. ANC1 and Penta 3 lacking the same and BCG something else come out as two
    // groups, even if BCG stood between them.
    std::vector<std::pair<std::string, std::string>> groups;  // labels, what they lack
    for (const auto& [label, lacking] : rows) {
        // Rows with nothing lacking are dropped here, so callers can pass every row of a table.
        if (lacking.empty()) continue;
        // Rows are matched on the finished wording, so two rows share a group only when
        // facilities, months and kinds of gap all read the same.
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.second == lacking; });
        if (same == groups.end())
            groups.emplace_back(base::line_safe(label), lacking);
        else
            same->first += ", " + base::line_safe(label);
    }
    std::string list;
    for (const auto& [labels, lacking] : groups)
        list += (list.empty() ? "" : i18n::T("; ", " ; ")) + labels + i18n::T(": ", " : ") + lacking;
    return list;
}

// The sentence shared by the facility and the region totals notes. The underscores set it in
// italics in Markdown, and an empty list gives no note at all.
std::string totals_note(const std::string& list) {
    if (list.empty()) return {};
    return i18n::T("_Months missing from the totals of the table, counted as nothing: " + list + "._",
                   "_Mois manquants aux totaux du tableau, comptés comme nuls : " + list + "._");
}

// "5 facility-months not received: Ash Vale (3), Dunor (2)" (names
// through line_safe), then "2 facility-months of forms without the line:
// Dunor (2)" after ", and " (", et "); empty when no district lacks a
// month.
std::string districts_lacking_text(const std::vector<std::pair<std::string, MonthsLacking>>& districts) {
    // Keeps a running total and a list of names for each kind of gap. A district with gaps of
    // several kinds is named in each of those lists with that kind's own count.
    std::size_t none = 0, without = 0, blank = 0;
    std::string none_list, without_list, blank_list;
    for (const auto& [district, months] : districts) {
        if (months.left_blank > 0) {
            blank += months.left_blank;
            blank_list += (blank_list.empty() ? "" : ", ") + base::line_safe(district) + " (" +
                          std::to_string(months.left_blank) + ")";
        }
        if (months.not_received > 0) {
            none += months.not_received;
            none_list += (none_list.empty() ? "" : ", ") + base::line_safe(district) + " (" +
                         std::to_string(months.not_received) + ")";
        }
        if (months.without_line > 0) {
            without += months.without_line;
            without_list += (without_list.empty() ? "" : ", ") + base::line_safe(district) + " (" +
                            std::to_string(months.without_line) + ")";
        }
    }
    std::vector<std::string> parts;
    if (none > 0) {
        const std::string n = std::to_string(none);
        // Singular or plural follows the total over all districts, not the number of districts:
        // one district with two months takes the plural.
        parts.push_back(none == 1 ? i18n::T("1 facility-month not received: " + none_list,
                                            "1 mois de formation non reçu : " + none_list)
                                  : i18n::T(n + " facility-months not received: " + none_list,
                                            n + " mois de formation non reçus : " + none_list));
    }
    if (without > 0) {
        const std::string n = std::to_string(without);
        parts.push_back(without == 1
                            ? i18n::T("1 facility-month of forms without the line: " + without_list,
                                      "1 mois de formation dont le formulaire est venu sans la ligne : " + without_list)
                            : i18n::T(n + " facility-months of forms without the line: " + without_list,
                                      n + " mois de formation dont le formulaire est venu sans la ligne : " + without_list));
    }
    if (blank > 0) {
        const std::string n = std::to_string(blank);
        parts.push_back(blank == 1 ? i18n::T("1 facility-month of cells left blank: " + blank_list,
                                             "1 mois de formation aux cellules laissées vides : " + blank_list)
                                   : i18n::T(n + " facility-months of cells left blank: " + blank_list,
                                             n + " mois de formation aux cellules laissées vides : " + blank_list));
    }
    // "A, and B"; "A, B, and C".
    std::string out;
    // The first part is tested before the last, so a single part gets no joining word at all.
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? i18n::T(", and ", ", et ") : std::string(", ")) + parts[i];
    return out;
}

}  // namespace

namespace {

// Each row's facility-months as missing_note names them, after its label.
std::string rows_lacking_list(const std::vector<std::pair<std::string, MissingMonths>>& rows) {
    std::vector<std::pair<std::string, std::string>> lacking;
    for (const auto& [label, gaps] : rows) {
        // Asks about every facility that reports the row's own lines, so two rows may name
        // different facilities for the same period.
        const std::string gap = missing_note(gaps, gaps.reporting);
        // A row without gaps is passed on with an empty text, which totals_lacking_list skips. The
        // guard matters: with no semicolon to find, the cut would start at a meaningless position.
        lacking.emplace_back(label, gap.empty() ? std::string() : gap.substr(gap.find(';') + 2));
    }
    return totals_lacking_list(lacking);
}

}  // namespace

std::string missing_totals_note(const std::vector<std::pair<std::string, MissingMonths>>& rows) {
    return totals_note(rows_lacking_list(rows));
}

std::string missing_counts_note(const std::vector<std::pair<std::string, MissingMonths>>& rows) {
    const std::string list = rows_lacking_list(rows);
    if (list.empty()) return {};
    return i18n::T("_Months missing from the counts above, counted as nothing: " + list + "._",
                   "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : " + list + "._");
}

// Uses the same list as the two notes above but says that the months were left out, not counted as
// nothing. It fits only figures computed without those facility-months.
std::string left_out_months_note(const std::vector<std::pair<std::string, MissingMonths>>& rows) {
    const std::string list = rows_lacking_list(rows);
    if (list.empty()) return {};
    return i18n::T("_Facility-months that sent no figure on the lines, left out of the table's figures: " + list + "._",
                   "_Mois de formation sans chiffre sur les lignes, écartés des chiffres du tableau : " + list + "._");
}

MonthsLacking months_lacking_of(const MissingMonths& gaps) {
    MonthsLacking out;
    for (const auto& [facility, months] : gaps.without_line) out.without_line += months.size();
    for (const auto& [facility, months] : gaps.left_blank) out.left_blank += months.size();
    // The remainder is the months for which no form came: 5 lacking, 1 without the line and 1
    // blank leave 3. The counts are unsigned, so this holds only while the two marked lists are
    // separate parts of lacking; otherwise the result would wrap to a huge number.
    out.not_received = months_lacking(gaps) - out.without_line - out.left_blank;
    return out;
}

std::string region_missing_totals_note(
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, MonthsLacking>>>>& rows) {
    std::vector<std::pair<std::string, std::string>> lacking;
    // Each row's districts are worded first and the rows grouped afterwards, so rows whose
    // districts lack the same counts are named together once.
    for (const auto& [label, districts] : rows) lacking.emplace_back(label, districts_lacking_text(districts));
    return totals_note(totals_lacking_list(lacking));
}

std::string mostly_missing_totals_note(const std::vector<std::string>& labels) {
    if (labels.empty()) return {};
    std::string list;
    for (const std::string& label : labels) list += (list.empty() ? "" : ", ") + base::line_safe(label);
    return figure_to_validate(i18n::T("totals most of whose facility-months were not received, neither graded nor "
                                      "ranked: " + list,
                                      "totaux dont la plupart des mois de formation n'ont pas été reçus, ni classés "
                                      "ni notés : " + list));
}

// Differs from missing_note in giving the number of facility-months before the names. It goes
// through lacking alone, so months in which a facility was closed are never mentioned.
std::string district_missing_note(const MissingMonths& gaps) {
    if (gaps.lacking.empty()) return {};
    std::size_t none = 0, without = 0;
    std::string none_list, without_list, blank_list;
    for (const auto& item : gaps.lacking) {
        const std::string& facility = item.first;
        const auto [no_form, with_form, left] = parted(gaps, facility);
        // Blank cells are listed without a total, so there is no counter beside this list as there
        // is for the other two.
        if (!left.empty())
            blank_list += (blank_list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(left) + ")";
        if (!no_form.empty()) {
            none += no_form.size();
            none_list += (none_list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(no_form) + ")";
        }
        if (!with_form.empty()) {
            without += with_form.size();
            without_list +=
                (without_list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(with_form) + ")";
        }
    }
    std::string out;
    if (none > 0) {
        const std::string n = std::to_string(none);
        out = none == 1 ? i18n::T("; 1 facility-month not received: " + none_list,
                                  " ; 1 mois de formation non reçu : " + none_list)
                        : i18n::T("; " + n + " facility-months not received: " + none_list,
                                  " ; " + n + " mois de formation non reçus : " + none_list);
    }
    if (without > 0) {
        const std::string n = std::to_string(without);
        out += without == 1 ? i18n::T("; 1 facility-month of forms without the line: " + without_list,
                                      " ; 1 mois de formation dont le formulaire est venu sans la ligne : " + without_list)
                            : i18n::T("; " + n + " facility-months of forms without the line: " + without_list,
                                      " ; " + n + " mois de formation dont le formulaire est venu sans la ligne : " + without_list);
    }
    if (!blank_list.empty())
        out += i18n::T("; cells left blank, counted as nothing: " + blank_list,
                       " ; cellules laissées vides, comptées comme nulles : " + blank_list);
    return out;
}

// Puts each district's name before its own note. "Dunor" with "; 1 week not received: 2025W36"
// becomes "; Dunor — 1 week not received: 2025W36". The joined text opens on the separator too.
std::string named_districts_missing_text(const std::vector<std::pair<std::string, std::string>>& notes) {
    std::string list;
    for (const auto& [district, note] : notes) {
        // The note opens on its separator ("; ", FR " ; ").
        const auto text = note.find_first_not_of("; ");
        // A note that is empty or holds nothing but separator characters finds no start of text,
        // and its district is left out.
        if (text == std::string::npos) continue;
        list += i18n::T("; ", " ; ") + base::line_safe(district) + " — " + note.substr(text);
    }
    return list;
}

std::string named_districts_missing_note(const std::vector<std::pair<std::string, std::string>>& notes) {
    std::string list = named_districts_missing_text(notes);
    if (list.empty()) return {};
    // Strips the opening separator in either language. The list is not empty here and every item
    // holds a dash, so a character to stop at is always found.
    list.erase(0, list.find_first_not_of("; "));
    return i18n::T("_Counted as nothing in the districts' figures above: " + list + "._",
                   "_Comptés comme nuls dans les chiffres des districts ci-dessus : " + list + "._");
}

// Counts the facility-months that should have come and those that did not. Two reporting
// facilities over three months, one of them closed for one month, give 6 - 1 = 5 expected.
FacilityMonths facility_months(const MissingMonths& gaps, const std::vector<std::string>& facilities) {
    FacilityMonths out;
    for (const std::string& facility : facilities) {
        // A facility that never held the lines in the months read is not expected to send them, so
        // it adds to neither count.
        if (!std::binary_search(gaps.reporting.begin(), gaps.reporting.end(), facility)) continue;
        // Counts the months that could be read, not those of the calendar period, since
        // gaps.months leaves out months without a document.
        out.expected += gaps.months.size();
        // The closed months of a facility are drawn from gaps.months, so this cannot take away
        // more than the line above has just added.
        if (const auto at = gaps.closed.find(facility); at != gaps.closed.end()) out.expected -= at->second.size();
        if (const auto at = gaps.lacking.find(facility); at != gaps.lacking.end()) out.lacking += at->second.size();
    }
    return out;
}

bool mostly_missing(const MissingMonths& gaps, const std::vector<std::string>& facilities) {
    return facility_months(gaps, facilities).mostly();
}

// Finds the facilities outside the ranking that sent no figure in any month they were open. One
// closed for the whole period has no lacking month, is not in the map, and so is not named.
std::vector<std::string> sent_none_of(const MissingMonths& gaps, const std::function<bool(const std::string&)>& ranked) {
    std::vector<std::string> out;
    for (const auto& [facility, months] : gaps.lacking) {
        if (ranked(facility)) continue;
        std::size_t open = gaps.months.size();
        if (const auto at = gaps.closed.find(facility); at != gaps.closed.end()) open -= at->second.size();
        // Each month read is held, closed or lacking, so lacking as many months as were open means
        // none was held. With three months, one closed and two lacking, 2 == 3 - 1 names the
        // facility.
        if (months.size() == open) out.push_back(facility);
    }
    return out;
}

std::string not_ranked_months_note(const MissingMonths& gaps, const std::vector<std::string>& facilities,
                                   std::string_view what_en, std::string_view what_fr) {
    std::string list;
    for (const std::string& facility : facilities) {
        // Uses the wording without the name, which this function writes itself. A facility with no
        // gap to show is still named, but without brackets.
        const std::string gap = missing_note(gaps, facility);
        list += (list.empty() ? "" : ", ") + base::line_safe(facility) +
                (gap.empty() ? std::string() : " (" + gap.substr(gap.find(';') + 2) + ")");
    }
    if (list.empty()) return {};
    return figure_to_validate(i18n::T("facilities that sent no " + std::string(what_en) +
                                          " figure for most of the period, not ranked: " + list,
                                      "formations qui n'ont envoyé aucun chiffre " + std::string(what_fr) +
                                          " pour la plus grande partie de la période, non classées : " + list));
}

// Wants a closure that covers some months but not all. A facility closed throughout has no part of
// the period to be ranked on, and one whose closure falls in no month read is simply absent from
// the map.
std::vector<std::string> closed_during(const MissingMonths& gaps, const std::function<bool(const std::string&)>& ranked) {
    std::vector<std::string> out;
    for (const auto& [facility, months] : gaps.closed)
        if (!months.empty() && months.size() < gaps.months.size() && ranked(facility)) out.push_back(facility);
    return out;
}

std::string closed_sentence(const MissingMonths& gaps, const std::vector<std::string>& closed) {
    std::string en, fr;
    for (const std::string& facility : closed) {
        const auto at = gaps.closed.find(facility);
        if (at == gaps.closed.end() || at->second.empty()) continue;
        // The month it closed, though it still sent a form after.
        const auto shut = gaps.closed_since.find(facility);
        // Prefers the recorded closing month, which may lie before the period or before the first
        // month held empty. Without one, the first closed month of the period stands in.
        const std::string since = month_text(shut != gaps.closed_since.end() ? shut->second : at->second.front());
        // Both languages are built side by side because the words inside each bracket differ, so
        // the finished list could not be shared between them.
        en += (en.empty() ? "" : ", ") + base::line_safe(facility) + " (closed since " + since + ")";
        fr += (fr.empty() ? "" : ", ") + base::line_safe(facility) + " (fermée depuis " + since + ")";
    }
    if (en.empty()) return {};
    return closed.size() == 1 ? i18n::T(" Not ranked, closed during the period: " + en + ".",
                                        " Hors classement, fermée durant la période : " + fr + ".")
                              : i18n::T(" Not ranked, closed during the period: " + en + ".",
                                        " Hors classement, fermées durant la période : " + fr + ".");
}

namespace {

// A place sent every month compared, or is left out with the months it lacks.
void place(LikeForLike& out, const std::string& name, std::vector<std::string> months) {
    // An empty list of months is what makes a place comparable, so callers must pass every month
    // it lacks in all the periods compared.
    if (months.empty())
        out.held_by_both.push_back(name);
    else
        out.left_out.emplace_back(name, std::move(months));
}

}  // namespace

// Decides which facilities can be compared between two periods. One that lacks 202411 in the
// earlier period and nothing in the later is left out with 202411 beside its name, because its two
// totals do not rest on the same months.
LikeForLike like_for_like(const MissingMonths& now, const MissingMonths& before) {
    LikeForLike out;
    // With no month read on one side there is nothing to compare, and the result keeps its default
    // values.
    if (now.months.empty() || before.months.empty()) return out;
    const auto closed_in = [](const MissingMonths& gaps, const std::string& facility) {
        const auto at = gaps.closed.find(facility);
        return at == gaps.closed.end() ? std::vector<std::string>{} : at->second;
    };
    // A month a facility was closed is no month it lacks: it had nothing to
    // send.
    const auto lacks = [&closed_in](const MissingMonths& gaps, const std::string& facility) {
        std::vector<std::string> out;
        // A facility that did not report the lines that year lacks each
        // month it was open.
        if (!std::binary_search(gaps.reporting.begin(), gaps.reporting.end(), facility)) {
            // The closed months are known even for a facility that does not report the lines,
            // because missing_months records them in its last loop. They are taken out here so
            // that only open months count as lacking.
            const std::vector<std::string> shut = closed_in(gaps, facility);
            for (const std::string& month : gaps.months)
                if (!std::binary_search(shut.begin(), shut.end(), month)) out.push_back(month);
            return out;
        }
        if (const auto at = gaps.lacking.find(facility); at != gaps.lacking.end()) out = at->second;
        return out;
    };
    const auto since = [](const MissingMonths& gaps, const std::string& facility) {
        const auto at = gaps.closed_since.find(facility);
        return at == gaps.closed_since.end() ? std::string() : at->second;
    };
    // Takes the facilities of both periods, so one that reports the lines in only one of them is
    // still considered and is found lacking in the other.
    std::set<std::string> facilities(now.reporting.begin(), now.reporting.end());
    facilities.insert(before.reporting.begin(), before.reporting.end());
    for (const std::string& facility : facilities) {
        std::vector<std::string> months = lacks(before, facility);
        const std::vector<std::string> later = lacks(now, facility);
        // The earlier period's months come first, which keeps the joined list in date order when
        // it is worded.
        months.insert(months.end(), later.begin(), later.end());
        const std::size_t shut = closed_in(before, facility).size() + closed_in(now, facility).size();
        // Closures in either period take the longer path below; without any, the lacking months
        // alone decide.
        if (shut == 0) {
            place(out, facility, std::move(months));
            continue;
        }
        // Closed in every month of both, it is in neither total: nothing
        // to compare. Closed in some, its two totals are not of the same
        // months: the change is counted without it, and it is named with
        // its closure (and any month it lacks while open).
        if (shut == before.months.size() + now.months.size()) continue;
        const std::string closed_since = since(now, facility);
        // The later period's closing month wins, and the earlier one's is used only when the later
        // has none, for instance when the facility had opened again.
        out.closed_since[facility] = closed_since.empty() ? since(before, facility) : closed_since;
        // A partly closed facility is left out even if it lacks no open month. The list of months
        // may then be empty, and left_out_text names the closure alone.
        out.left_out.emplace_back(facility, std::move(months));
    }
    out.alike = out.left_out.empty();
    return out;
}

// Moves a period to another year by replacing its first four characters: "2025Q3" with a label
// ending in 2023 gives "2023Q3", and "202510" gives "202310".
std::optional<std::string> same_period_in_year(std::string_view period, std::string_view year_label) {
    if (period.size() < 4 || year_label.size() < 4) return std::nullopt;
    const std::string_view year = year_label.substr(year_label.size() - 4);
    // The label may hold words before the year, so only its last four characters are tested. They
    // are read as unsigned char because isdigit is undefined for negative values.
    if (!std::all_of(year.begin(), year.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return std::nullopt;
    return std::string(year) + std::string(period.substr(4));
}

// Returns the labels of the years whose totals are incomplete for the same part of the year. A
// label that does not end in a year is passed over and is not reported as lacking.
std::vector<std::string> years_lacking_months(const Trend& trend, std::string_view period,
                                              const std::vector<std::string>& labels, const base::Regex& lines,
                                              std::string_view from) {
    const std::string& district = trend.district();
    std::vector<std::string> out;
    const std::string first = from.empty() ? first_month_of(period) : std::string(from);
    for (const std::string& label : labels) {
        const std::optional<std::string> code = same_period_in_year(period, label);
        if (!code) continue;
        // A month with no document of the district is one no facility sent.
        if (!months_without_document(district, *code, first).empty()) {
            // This has to be found apart from missing_months, which leaves out a month without a
            // document and would report no gap for it. One such month settles the year, so the
            // rest is not computed.
            out.push_back(label);
            continue;
        }
        // Each year gets a Trend of its own, so the facilities expected are those that reported
        // the lines in the twelve months up to that year's period, not this year's.
        Trend year = trend.of_period(*code);
        if (months_lacking(missing_months(year, lines)) != 0) out.push_back(label);
    }
    return out;
}

// Opens on a separator and ends with a full stop, so it closes the sentence it is added to. The
// labels go in as they come, without line_safe.
std::string years_lacking_text(const std::vector<std::string>& labels) {
    if (labels.empty()) return {};
    std::string list;
    for (const std::string& label : labels) list += (list.empty() ? "" : ", ") + label;
    const bool one = labels.size() == 1;
    return i18n::T(std::string(one ? "; the total of " : "; the totals of ") + list +
                       (one ? " lacks" : " lack") + " facility-months, counted as nothing, so no course is read across "
                                                    "the years.",
                   std::string(one ? " ; il manque au total de " : " ; il manque aux totaux de ") + list +
                       " des mois de formation, comptés comme nuls : aucune évolution n'est lue entre les années.");
}

// Compares a district as a single place by weeks. A week lacking on either side leaves it out, and
// the weeks of the earlier period are named first.
LikeForLike weeks_like_for_like(const std::string& district, const std::vector<std::string>& lacking_now,
                                const std::vector<std::string>& lacking_before) {
    LikeForLike out;
    out.in_weeks = true;
    std::vector<std::string> weeks = lacking_before;
    weeks.insert(weeks.end(), lacking_now.begin(), lacking_now.end());
    place(out, district, std::move(weeks));
    out.alike = out.left_out.empty();
    return out;
}

// The case of one period, with no other to compare: a facility is kept only if it lacks no month.
// Closures are not looked at, since closed months are not among those lacking.
LikeForLike every_month(const MissingMonths& gaps) {
    LikeForLike out;
    for (const std::string& facility : gaps.reporting) {
        const auto at = gaps.lacking.find(facility);
        place(out, facility, at == gaps.lacking.end() ? std::vector<std::string>{} : at->second);
    }
    out.alike = out.left_out.empty();
    return out;
}

// Names each place with its months, its closure or both, such as "Dunor (Oct 2025; closed since
// Nov 2025)". The closure is looked up by name in closed_since, which like_for_like fills beside
// left_out.
std::string left_out_text(const LikeForLike& compared) {
    std::string list;
    for (const auto& [facility, months] : compared.left_out) {
        std::string what = months.empty() ? std::string() : months_text(months);
        if (const auto shut = compared.closed_since.find(facility); shut != compared.closed_since.end())
            what += (what.empty() ? "" : i18n::T("; ", " ; ")) +
                    i18n::T("closed since ", "fermée depuis ") + month_text(shut->second);
        list += (list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + what + ")";
    }
    return list;
}

// Finds the months that count in the whole but are lacking in one of its parts. If a part lacks
// 202510 and 202511 and the whole lacks 202511, only 202510 remains: in 202511 both are missing,
// so the two still agree.
LikeForLike whole_without_parts(const std::vector<const MissingMonths*>& parts, const MissingMonths& whole) {
    LikeForLike out;
    std::map<std::string, std::set<std::string>> lacking;
    for (const MissingMonths* part : parts)
        for (const auto& [facility, months] : part->lacking) {
            // Only a facility counted in the whole: one that reports it.
            if (!std::binary_search(whole.reporting.begin(), whole.reporting.end(), facility)) continue;
            const auto no_whole = whole.lacking.find(facility);
            // A month the whole lacks too is passed over. Gathering into a set merges the same
            // month lacking in several parts and keeps the months in date order.
            for (const std::string& month : months)
                if (no_whole == whole.lacking.end() ||
                    std::find(no_whole->second.begin(), no_whole->second.end(), month) == no_whole->second.end())
                    lacking[facility].insert(month);
        }
    for (auto& [facility, months] : lacking) out.left_out.emplace_back(facility, std::vector<std::string>(months.begin(), months.end()));
    out.alike = out.left_out.empty();
    return out;
}

// Sorts the gaps of a count by comparing them with those of its form, without using the marks
// missing_months made. A month the count lacks and the form holds is a form without the line; the
// rest is put down as no form received.
std::string count_gaps_text(const MissingMonths& count, const MissingMonths& form) {
    const LikeForLike without_line = whole_without_parts({&count}, form);
    std::string sent, none;
    for (const auto& [facility, months] : without_line.left_out)
        sent += (sent.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(months) + ")";
    for (const auto& [facility, months] : count.lacking) {
        std::vector<std::string> unsent;
        // A facility that does not report the form at all is absent from this list, so each of its
        // lacking months goes to the no-form side.
        const auto at = std::find_if(without_line.left_out.begin(), without_line.left_out.end(),
                                     [&](const auto& held) { return held.first == facility; });
        for (const std::string& month : months)
            if (at == without_line.left_out.end() ||
                std::find(at->second.begin(), at->second.end(), month) == at->second.end())
                unsent.push_back(month);
        if (!unsent.empty())
            none += (none.empty() ? "" : ", ") + base::line_safe(facility) + " (" + months_text(unsent) + ")";
    }
    return forms_lacking_text(none, sent);
}

// Takes the year out of an element name made of letters, exactly four digits and an underscore:
// "ABC2025_X" becomes "ABC_X". This lets the same line be recognised when its prefix changes from
// one year to the next.
std::string year_free(const std::string& element) {
    std::size_t at = 0;
    while (at < element.size() && std::isalpha(static_cast<unsigned char>(element[at]))) ++at;
    std::size_t digits = at;
    while (digits < element.size() && std::isdigit(static_cast<unsigned char>(element[digits]))) ++digits;
    // Any other shape is returned as it is, including "ABC25_X", "2025_X" and a name that ends
    // after the digits. Callers use the unchanged text as the sign that the name carries no year.
    if (at == 0 || digits - at != 4 || digits >= element.size() || element[digits] != '_') return element;
    return element.substr(0, at) + element.substr(digits);
}

// Builds a pattern for the one line in any year. "ABC2025_X" gives letters, four digits, then
// "_X", anchored at both ends so that a longer name sharing the start does not match.
base::Regex line_any_year_rx(const std::string& element) {
    const std::string free = year_free(element);
    if (free == element) return base::Regex("^" + base::regex_escape(element) + "$");
    std::size_t at = 0;
    while (at < free.size() && std::isalpha(static_cast<unsigned char>(free[at]))) ++at;
    // The letters end at the underscore in the shortened name, so the split falls just where the
    // year was removed. Both halves are escaped because an element may hold characters with a
    // meaning in a pattern.
    return base::Regex("^" + base::regex_escape(free.substr(0, at)) + "[0-9][0-9][0-9][0-9]" +
                       base::regex_escape(free.substr(at)) + "$");
}

bool BlankCells::any_of(const std::vector<std::string>& facilities) const {
    return std::any_of(facilities.begin(), facilities.end(), [&](const std::string& f) { return left(f); });
}

// Keeps only the cells stored under one of the given line names, with their facilities and months.
// Facilities left without a cell do not appear in the result.
BlankCells BlankCells::of_doses(const std::vector<std::string_view>& doses) const {
    BlankCells out;
    for (const auto& [facility, months] : of)
        for (const auto& [month, cells] : months)
            for (const std::string& cell : cells)
                if (std::any_of(doses.begin(), doses.end(), [&](std::string_view dose) {
                        // The separator must follow the name at once. Without that test "Penta 1"
                        // would also match a cell of "Penta 10".
                        return cell.compare(0, dose.size(), dose) == 0 && cell.size() > dose.size() &&
                               cell[dose.size()] == '\x1f';
                    }))
                    out.of[facility][month].insert(cell);
    return out;
}

// Merges month by month into sets, so a cell present on both sides is kept once.
void BlankCells::add(const BlankCells& more) {
    for (const auto& [facility, months] : more.of)
        for (const auto& [month, cells] : months) of[facility][month].insert(cells.begin(), cells.end());
}

BlankCells cells_left_blank(Trend& trend, const std::vector<DoseLine>& lines,
                            const std::vector<const base::Regex*>& form, std::string_view band) {
    return cells_left_blank(
        trend, lines,
        [&form](const std::string& element) {
            return std::any_of(form.begin(), form.end(), [&](const base::Regex* rx) { return rx->contains(element); });
        },
        band);
}

BlankCells cells_left_blank(Trend& trend, const std::vector<DoseLine>& lines,
                            const std::function<bool(const std::string&)>& form, std::string_view band) {
    return named_cells_left_blank(
        trend,
        [&lines](const std::string& element) -> std::optional<std::string> {
            // The first matching line gives the name, so where two patterns overlap the order of
            // the list decides.
            const auto line =
                std::find_if(lines.begin(), lines.end(), [&](const DoseLine& l) { return l.rx->contains(element); });
            if (line == lines.end()) return std::nullopt;
            return line->name;
        },
        form, band);
}

// A blank cell is reported only under three conditions: its line is one asked for, the facility's
// form came that month, and the facility recorded a number in that cell, or on that line,
// somewhere in the twelve months read. The steps go from cheap to costly, and the year's months
// are opened only when the period holds a blank cell of these lines.
BlankCells named_cells_left_blank(Trend& trend, const LineName& name_of,
                                  const std::function<bool(const std::string&)>& form, std::string_view band,
                                  ReportedBy reported_by) {
    BlankCells out;
    const std::vector<std::string> months = period_months(trend.period());
    if (months.empty()) return out;
    // The year's months are read only where a month of the period lists a
    // cell left blank.
    if (std::none_of(months.begin(), months.end(), [&](const std::string& month) {
            const Json* doc = trend.doc(month);
            if (doc == nullptr) return false;
            const auto blanks = doc->find(std::string(parse::BLANK_CELLS));
            return blanks != doc->end() && blanks->is_array() && !blanks->empty();
        }))
        return out;
    // Each element's line name, read once.
    std::map<std::string, std::optional<std::string>, std::less<>> names;
    // Names that come back empty are remembered too, so name_of runs once for each element. The
    // reference stays good while more names are added, because a std::map does not move its nodes.
    const auto line_of = [&](const std::string& element) -> const std::optional<std::string>& {
        auto at = names.find(element);
        if (at == names.end()) at = names.emplace(element, name_of(element)).first;
        return at->second;
    };
    // A cell's key, or its line's where the facility reports the whole line.
    const auto key_of = [reported_by](const Json& entry) {
        // The year is dropped from the key because the twelve months may cross into the previous
        // year, whose form can carry the same line under another prefix. "ABC2024_X" and
        // "ABC2025_X" share the key "ABC_X".
        std::string key = year_free(entry.at("element").get_ref<const std::string&>());
        // With the category in the key, a facility must have used this very cell before. Without
        // it, a number in any category of the line is enough.
        if (reported_by == ReportedBy::cell) key += '\x1f' + entry.at("category").get_ref<const std::string&>();
        return key;
    };
    // Has to pass before key_of or line_of sees a cell, since both read the fields as text and
    // would throw on another shape.
    const auto is_cell = [](const Json& cell) {
        return cell.is_object() && cell.contains("element") && cell.contains("category") && cell.contains("facility") &&
               cell.at("element").is_string() && cell.at("category").is_string();
    };
    // The period's cells left blank on the lines: with none, the year's
    // months are not read.
    std::set<std::string> wanted;
    for (const std::string& month : months) {
        const Json* doc = trend.doc(month);
        if (doc == nullptr) continue;
        const auto blanks = doc->find(std::string(parse::BLANK_CELLS));
        if (blanks == doc->end() || !blanks->is_array()) continue;
        for (const Json& cell : *blanks)
            if (is_cell(cell) && line_of(cell.at("element").get_ref<const std::string&>())) wanted.insert(key_of(cell));
    }
    if (wanted.empty()) return out;
    // The cells of the lines each facility recorded a number in, over the
    // months read.
    std::map<std::string, std::set<std::string>> reported;  // cell -> facilities
    for (const std::string& month : months_read(trend.period())) {
        const Json* doc = trend.doc(month);
        if (doc == nullptr) continue;
        for (const Json& entry : indicators(*doc)) {
            if (!line_of(entry.at("element").get_ref<const std::string&>())) continue;
            const auto at = entry.find("facilities");
            if (at == entry.end() || !at->is_object()) continue;
            std::string key = key_of(entry);
            // Numbers are gathered only for keys that were left blank in the period, which keeps
            // the map small; the rest could not affect the result.
            if (!wanted.contains(key)) continue;
            std::set<std::string>& held = reported[std::move(key)];
            for (const auto& item : at->items())
                if (item.value().is_number()) held.insert(item.key());
        }
    }
    for (const std::string& month : months) {
        const Json* doc = trend.doc(month);
        if (doc == nullptr) continue;
        const auto blanks = doc->find(std::string(parse::BLANK_CELLS));
        if (blanks == doc->end() || !blanks->is_array()) continue;
        Rows cells;
        for (const Json& cell : *blanks)
            if (is_cell(cell) && line_of(cell.at("element").get_ref<const std::string&>())) cells.push_back(&cell);
        if (cells.empty()) continue;
        // The facilities whose form came with the dose lines that month.
        const std::set<std::string> sent = holding(*doc, form);
        // Of a figure two forms carry, the form each facility's figure is
        // counted on that month.
        std::optional<FormsCounted> two_forms;
        // Without a band all the cells are used; with one, target_rows chooses among them first.
        // The pointers lead into the month's document, so nothing is copied.
        for (const Json* cell : band.empty() ? cells : target_rows(Entries(cells), band)) {
            const std::string& element = cell->at("element").get_ref<const std::string&>();
            const std::optional<std::string>& line = line_of(element);
            if (!line) continue;
            const std::string facility = cell->value("facility", "");
            // If no form with these lines came from the facility that month, the gap is a missing
            // month and is left for missing_months to report.
            if (!sent.contains(facility)) continue;
            // A cell of a form the figure does not count that facility-month
            // on (it counts the other form's line, sent with a number) is no
            // cell counted as nothing.
            if (ANC4_RX().contains(element)) {
                // Worked out at the first cell that needs it and then kept for the rest of the
                // month.
                if (!two_forms) two_forms = forms_counted(Entries(indicators(*doc)), ANC4_RX());
                // The test crosses over on purpose: a cell on the later form is dropped for a
                // facility counted on the first form, and a cell on the first form for one counted
                // on the later.
                if ((later_form_line(ANC4_RX(), element) ? two_forms->first : two_forms->later).contains(facility))
                    continue;
            }
            const auto recorded = reported.find(key_of(*cell));
            // A cell the facility never filled in the twelve months is not reported. It is blank
            // every month and says nothing about this one.
            if (recorded == reported.end() || !recorded->second.contains(facility)) continue;
            out.of[facility][month].insert(*line + '\x1f' + cell->at("category").get<std::string>());
        }
    }
    return out;
}

// Words the cells as facility, then month, then lines, such as "Dunor (Oct 2025: BCG)". Facilities
// appear in the order given, and those without blank cells are skipped.
std::string blank_cells_text(const BlankCells& blank, const std::vector<std::string>& facilities) {
    std::string list;
    std::set<std::string> seen;
    for (const std::string& facility : facilities) {
        const auto at = blank.of.find(facility);
        // A facility listed twice is named once: the insertion into seen fails the second time.
        if (at == blank.of.end() || !seen.insert(facility).second) continue;
        std::string months;
        for (const auto& [month, cells] : at->second) {
            std::string named;
            for (const std::string& cell : cells) {
                const std::size_t cut = cell.find('\x1f');
                const std::string category = cell.substr(cut + 1);
                // A line without a real breakdown is stored with an empty category or "default",
                // and is then named without brackets.
                named += (named.empty() ? "" : ", ") + cell.substr(0, cut) +
                         (category.empty() || category == "default" ? "" : " [" + shown_category(category) + "]");
            }
            // A weekly form's cell is named by its week's code ("2025W36"),
            // a campaign export's by its period as DHIS2 gives it ("2025",
            // "2025Q4"): only a month (YYYYMM) is written out.
            const bool as_is = month.size() != 6 || !std::all_of(month.begin(), month.end(), [](unsigned char ch) {
                return std::isdigit(ch) != 0;
            });
            months += (months.empty() ? "" : i18n::T("; ", " ; ")) + (as_is ? month : month_text(month)) +
                      i18n::T(": ", " : ") + named;
        }
        // The line names and categories were joined without escaping, so the whole bracket is made
        // safe here together with them.
        list += (list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + base::line_safe(months) + ")";
    }
    return list;
}

std::string blank_note(const BlankCells& blank, const std::vector<std::string>& facilities) {
    const std::string list = blank_cells_text(blank, facilities);
    if (list.empty()) return {};
    return i18n::T("; cells left blank, counted as nothing: " + list,
                   " ; cellules laissées vides, comptées comme nulles : " + list);
}

// Gives the gaps of a figure drawn from several lines: a month is lacking only when every line the
// facility reports lacks it. If one line lacks 202510 and 202511 and another lacks 202511, only
// 202511 remains.
MissingMonths lacking_every(const std::vector<MissingMonths>& each) {
    MissingMonths out;
    if (each.empty()) return out;
    // Months and closures are taken from the first entry alone, so all the entries have to
    // describe the same period and the same closures.
    out.months = each.front().months;
    out.closed = each.front().closed;
    out.closed_since = each.front().closed_since;
    const auto holds = [](const std::map<std::string, std::vector<std::string>>& of, const std::string& facility,
                          const std::string& month) {
        const auto at = of.find(facility);
        return at != of.end() && std::find(at->second.begin(), at->second.end(), month) != at->second.end();
    };
    std::set<std::string> reporting;
    for (const MissingMonths& gaps : each) reporting.insert(gaps.reporting.begin(), gaps.reporting.end());
    out.reporting.assign(reporting.begin(), reporting.end());
    for (const std::string& facility : out.reporting) {
        // The lines this facility reports: a line it never sends lacks nothing.
        std::vector<const MissingMonths*> its;
        // Every facility here came from at least one entry's reporting list, so this list is never
        // empty. With an empty one the all_of below would be true for each month.
        for (const MissingMonths& gaps : each)
            if (std::find(gaps.reporting.begin(), gaps.reporting.end(), facility) != gaps.reporting.end())
                its.push_back(&gaps);
        for (const std::string& month : out.months) {
            if (!std::all_of(its.begin(), its.end(),
                             [&](const MissingMonths* gaps) { return holds(gaps->lacking, facility, month); }))
                continue;
            out.lacking[facility].push_back(month);
            // The lines may lack the month for different reasons. One blank cell makes it a blank
            // month, failing that one form without the line decides, and otherwise it stays as no
            // form received.
            if (std::any_of(its.begin(), its.end(),
                            [&](const MissingMonths* gaps) { return holds(gaps->left_blank, facility, month); }))
                out.left_blank[facility].push_back(month);
            else if (std::any_of(its.begin(), its.end(), [&](const MissingMonths* gaps) {
                         return holds(gaps->without_line, facility, month);
                     }))
                out.without_line[facility].push_back(month);
        }
    }
    return out;
}

std::vector<std::string> ranked_over_blank(const FacilityMap& ranked, const BlankCells& blank) {
    std::vector<std::string> out;
    for (const auto& [facility, value] : ranked)
        if (blank.left(facility)) out.push_back(facility);
    return out;
}

std::string not_ranked_blank_sentence(const BlankCells& blank, const std::vector<std::string>& facilities) {
    const std::string list = blank_cells_text(blank, facilities);
    if (list.empty()) return {};
    return i18n::T(" Not ranked, cells left blank, counted as nothing: " + list + ".",
                   " Hors classement, cellules laissées vides, comptées comme nulles : " + list + ".");
}

// Either half may be empty. Both open on the separator, so they join without more punctuation and
// the sum can be cut like any single note.
std::string total_gaps_note(const MissingMonths& gaps, const BlankCells& blank) {
    return missing_note(gaps, gaps.reporting) + blank_note(blank, blank_facilities(blank));
}

// Builds the gaps and the blank cells of one labelled count, with each month told in one place
// only. The cells are named after the label.
CountGaps count_gaps(Trend& trend, const base::Regex& lines, std::string label) {
    CountGaps out{std::move(label), missing_months(trend, lines), {}, false};
    out.blank = cells_left_blank(trend, {{out.label, &lines}}, monthly_report_element);
    // Judged while lacking still holds every gap. without_cells_named removes months from it, so
    // judging afterwards would make a count look more complete than it is.
    out.mostly = mostly_missing(out.gaps, out.gaps.reporting);
    // A month whose cell is named with the cells left blank is named there
    // alone (it still counts towards the months missing above).
    out.gaps = without_cells_named(std::move(out.gaps), out.blank);
    return out;
}

// For counts whose blank cells are already named in a note of their own. The months of those cells
// are taken out of the gaps, but out.blank stays empty so that they are not named again.
CountGaps count_gaps(Trend& trend, const std::vector<const base::Regex*>& lines, std::string label,
                     const BlankCells& named) {
    CountGaps out{std::move(label), missing_months(trend, lines), {}, false};
    out.mostly = mostly_missing(out.gaps, out.gaps.reporting);
    // The note names each cell after its line, as this count is labelled.
    out.gaps = without_cells_named(std::move(out.gaps), named.of_doses({out.label}));
    return out;
}

// Here the cells are those of the line the figure is counted on, and they are named by that line's
// own name instead of the label.
CountGaps counted_line_gaps(Trend& trend, const Entries& indicators, const base::Regex& rx, std::string label) {
    CountGaps out{std::move(label), missing_months(trend, rx), counted_line_cells_left_blank(trend, indicators, rx),
                  false};
    out.mostly = mostly_missing(out.gaps, out.gaps.reporting);
    out.gaps = without_cells_named(std::move(out.gaps), out.blank);
    return out;
}

CountGaps labelled_count_gaps(Trend& trend, const Entries& indicators, const base::Regex& rx, std::string label) {
    // Comes before the label is moved on the next line. The cells are read under that same label
    // because count_gaps picks them out by it.
    const BlankCells blank = counted_cells_left_blank(trend, indicators, {{label, &rx}});
    CountGaps out = count_gaps(trend, {&rx}, std::move(label), blank);
    // count_gaps uses these cells only to take their months out of the gaps, so they are put back
    // here for the notes to name.
    out.blank = blank;
    return out;
}

const std::vector<const base::Regex*>& counts_judged_on_months() {
    // Built once and holding addresses only, so each accessor has to return a reference to an
    // object that lives as long as the program does.
    static const std::vector<const base::Regex*> lines = {
        &HIV_TESTED_RX(),     &HIV_RESULTS_RX(),  &HIV_NEWPOS_RX(),   &HIV_NEWTREAT_RX(),    &HIV_ONART_RX(),
        &PMTCT_KNOWNPOS_RX(), &PMTCT_ALREADY_RX(), &PMTCT_INIT_RX(),  &PMTCT_DELIV_RX(),     &PMTCT_BORN_RX(),
        &PMTCT_NVP_RX(),      &PMTCT_PCR_RX(),    &FP_VISITS_RX(),    &FP_NEW_RX(),          &FP_COUNSEL_RX(),
        &FP_PP_RX(),          &DELIV_FAC_RX(),    &CSEC_RX(),         &LIVEB_FAC_RX(),      &CIVREG_RX(),       &CIVREG_DEATH_RX(), &TB_SCREEN_RX(),       &TB_PRESUM_RX(),
        &TB_LABTEST_RX(),     &TB_TESTPOS_RX(),   &TB_TREAT_RX(),     &DIAB_CONS_RX(),       &DIAB_NEW_RX(),
        &DIAB_SCREEN_RX(),    &HTA_SCREEN_RX(),   &NCD_TALKS_RX(),    &HTA_CONS_RX(),
        &BLOOD_COLLECTED_RX(), &BLOOD_TRANSFUSED_RX(), &BLOOD_TESTED_NORMS_RX(), &BLOOD_DONOR_HIV_RX(),
        &BLOOD_DONOR_HIVPOS_RX(),
    };
    return lines;
}

// Joins the gaps of the counts a judgement rests on. With one count the label is left out, since
// the text around it already concerns that count.
std::string judged_gaps(const std::vector<const CountGaps*>& counts, bool within) {
    std::string out;
    for (const CountGaps* c : counts) {
        const std::string note = total_gaps_note(c->gaps, c->blank);
        if (note.empty()) continue;
        out += (out.empty() ? "" : i18n::T("; ", " ; ")) + (counts.size() == 1 ? "" : c->label + i18n::T(": ", " : ")) +
               note.substr(note.find(';') + 2);
    }
    if (out.empty()) return out;
    // The first shape continues a list or a bracket already open; the second opens a bracket of
    // its own. Both begin so that they can follow directly on other text.
    return within ? i18n::T("; ", " ; ") + out : " (" + out + ")";
}

// Returns report lines, not one text. Each note is preceded by an empty line, which makes it a
// paragraph of its own in Markdown; a note with nothing to say adds neither.
std::vector<std::string> counts_gaps_notes(const std::vector<const CountGaps*>& counts) {
    std::vector<std::pair<std::string, MissingMonths>> lacking;
    BlankCells blank;
    std::string mostly;
    for (const CountGaps* c : counts) {
        lacking.emplace_back(c->label, c->gaps);
        // The cells of all counts are merged, so one that two counts share under the same name is
        // shown once.
        blank.add(c->blank);
        if (c->mostly) mostly += (mostly.empty() ? "" : ", ") + c->label;
    }
    std::vector<std::string> out;
    if (const std::string note = missing_counts_note(lacking); !note.empty()) out.insert(out.end(), {"", note});
    if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
        out.insert(out.end(), {"", note});
    if (!mostly.empty())
        out.insert(out.end(), {"", figure_to_validate(i18n::T("counts most of whose facility-months were not received, "
                                                              "from which nothing is judged: ",
                                                              "effectifs dont la plupart des mois de formation n'ont "
                                                              "pas été reçus, dont rien n'est jugé : ") +
                                                      mostly)});
    return out;
}

// Tells whether some facility left the part blank in a month its whole was still held. The part
// then counts nothing where the whole counts something, and a share of the two would come out too
// low.
bool part_blank_beside_whole(const CountGaps& part, const CountGaps& whole) {
    const std::set<std::string> reporting(whole.gaps.reporting.begin(), whole.gaps.reporting.end());
    for (const auto& [facility, months] : part.blank.of) {
        if (!reporting.contains(facility)) continue;
        const auto lacking = whole.gaps.lacking.find(facility);
        for (const auto& [month, cells] : months)
            if (lacking == whole.gaps.lacking.end() ||
                std::find(lacking->second.begin(), lacking->second.end(), month) == lacking->second.end())
                return true;
    }
    return false;
}

// Turns "; 1 week not received: 2025W36" into the same text in brackets with a space before it. It
// fits any note that opens on the separator.
std::string bracketed(const std::string& note) {
    if (note.empty()) return {};
    return " (" + note.substr(note.find(';') + 2) + ")";
}

std::string blank_table_note(const BlankCells& blank, const std::vector<std::string>& facilities) {
    const std::string list = blank_cells_text(blank, facilities);
    if (list.empty()) return {};
    return i18n::T("_Cells left blank in the forms, counted as nothing: " + list + "._",
                   "_Cellules laissées vides dans les formulaires, comptées comme nulles : " + list + "._");
}

std::string region_blank_table_note(const std::vector<std::pair<std::string, BlankCells>>& districts) {
    std::string list;
    // The cells are worded one facility at a time so that the district can be put before each
    // name, as in "Dunor, Ash Vale (Oct 2025: BCG)".
    for (const auto& [district, blank] : districts)
        for (const std::string& facility : blank_facilities(blank))
            list += (list.empty() ? "" : ", ") + base::line_safe(district) + ", " + blank_cells_text(blank, {facility});
    if (list.empty()) return {};
    return i18n::T("_Cells left blank in the forms, counted as nothing: " + list + "._",
                   "_Cellules laissées vides dans les formulaires, comptées comme nulles : " + list + "._");
}

// Drops the months already named as forms without the line, so the same facility-month is not
// explained twice. A facility whose months all go does not appear in the result.
BlankCells unnamed_as_without_line(const BlankCells& blank,
                                   const std::map<std::string, std::vector<std::string>>& without_line) {
    BlankCells out;
    for (const auto& [facility, months] : blank.of) {
        const auto named = without_line.find(facility);
        for (const auto& [month, cells] : months)
            if (named == without_line.end() ||
                std::find(named->second.begin(), named->second.end(), month) == named->second.end())
                out.of[facility][month] = cells;
    }
    return out;
}

// Removes from the gaps each blank month that the given cells already name. The gaps come in by
// value, so the caller's own copy keeps all its months unless it is moved in.
MissingMonths without_cells_named(MissingMonths gaps, const BlankCells& named) {
    for (auto facility = gaps.left_blank.begin(); facility != gaps.left_blank.end();) {
        const auto cells = named.of.find(facility->first);
        if (cells != named.of.end()) {
            std::vector<std::string>& lacking = gaps.lacking[facility->first];
            // The test also acts: while a month leaves left_blank it leaves lacking as well.
            // Removing it from one only would break the rule that the marked months are part of
            // those lacking, and months_lacking_of subtracts on that rule.
            std::erase_if(facility->second, [&](const std::string& month) {
                if (!cells->second.contains(month)) return false;
                std::erase(lacking, month);
                return true;
            });
            // An empty entry is removed because other functions take a name in lacking, or the map
            // not being empty, as a gap. The reference above ends with it and must not be used
            // after this line.
            if (lacking.empty()) gaps.lacking.erase(facility->first);
        }
        // The loop moves on here, not in its header, because erasing ends the current iterator and
        // returns the next one.
        facility = facility->second.empty() ? gaps.left_blank.erase(facility) : std::next(facility);
    }
    return gaps;
}

// Narrows each line to the single element its figure is counted on, so that blank cells of other
// elements matching the same pattern are not reported.
BlankCells counted_cells_left_blank(Trend& trend, const Entries& indicators, const std::vector<DoseLine>& lines) {
    if (lines.empty()) return {};
    std::vector<std::optional<base::Regex>> counted;
    // The list read below keeps pointers into this vector. Each line adds exactly one slot on
    // every path, so with the room reserved it never moves and the pointers hold.
    counted.reserve(lines.size());
    std::vector<DoseLine> read;
    for (const DoseLine& line : lines) {
        // A figure two forms carry is counted on either form's line, per
        // facility-month: the cells of both are read, each where the
        // facility-month's figure is counted on its form.
        if (read_on_two_forms(*line.rx)) {
            // The slot stays empty here and the line keeps its own pattern.
            counted.emplace_back();
            read.push_back(line);
            continue;
        }
        const std::optional<std::string> element = counted_element(indicators, *line.rx);
        // The element found may carry a year, while the months read can belong to another one, so
        // the pattern accepts any year.
        if (element) counted.push_back(line_any_year_rx(*element));
        else counted.emplace_back();
        // If no element was found, the line's own pattern is used, so its blank cells are still
        // looked for.
        read.push_back({line.name, counted.back() ? &*counted.back() : line.rx});
    }
    // The patterns belong to this function and are destroyed on return, so the search has to be
    // finished within this call.
    return counted_cells_left_blank(trend, read);
}

BlankCells counted_cells_left_blank(Trend& trend, const std::vector<DoseLine>& lines) {
    if (lines.empty()) return {};
    return cells_left_blank(trend, lines, [](const std::string& element) { return monthly_report_element(element); });
}

namespace {

// Each facility's reading of a form's lines in a month's entries: the sum
// of its values on them; a facility holding no number on them is absent.
FacilityMap form_reading(const Json& doc, const std::vector<const base::Regex*>& form) {
    FacilityMap out;
    for (const Json* entry : Entries(indicators(doc))) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (std::none_of(form.begin(), form.end(), [&](const base::Regex* rx) { return rx->contains(element); }))
            continue;
        const auto at = entry->find("facilities");
        if (at == entry->end() || !at->is_object()) continue;
        for (const auto& item : at->items())
            if (item.value().is_number()) {
                // Adds to the value already held or starts one. A facility without any number
                // stays absent, which callers can tell apart from a reading of 0.
                if (double* held = out.find(item.key()))
                    *held += item.value().get<double>();
                else
                    out.set(item.key(), item.value().get<double>());
            }
    }
    return out;
}

}  // namespace

// A part of a figure may stand on several forms. A blank cell on one form is dropped when another
// form of the same part gave a larger number for that facility-month, because the figure did not
// go without a count there.
BlankCells figure_cells_left_blank(Trend& trend, const FigureParts& parts, const LineName& name_of,
                                   ReportedBy reported) {
    BlankCells out;
    for (const auto& forms : parts)
        for (std::size_t f = 0; f < forms.size(); ++f) {
            const std::vector<const base::Regex*>& form = forms[f];
            BlankCells cells = named_cells_left_blank(
                trend,
                [&](const std::string& element) -> std::optional<std::string> {
                    if (std::none_of(form.begin(), form.end(), [&](const base::Regex* rx) { return rx->contains(element); }))
                        return std::nullopt;
                    return name_of(element);
                },
                [](const std::string& e) { return monthly_report_element(e); }, {}, reported);
            // Each month's readings of the part's forms, read once.
            std::map<std::string, std::vector<FacilityMap>> readings;
            // Keeps the readings of a month for the other facilities. A month without a document
            // gives an empty list, whose size differs from the number of forms, and its blank
            // cells are then kept.
            const auto read_in = [&](const std::string& month) -> const std::vector<FacilityMap>& {
                auto at = readings.find(month);
                if (at != readings.end()) return at->second;
                std::vector<FacilityMap> of_forms;
                if (const Json* doc = trend.doc(month))
                    for (const auto& lines : forms) of_forms.push_back(form_reading(*doc, lines));
                return readings.emplace(month, std::move(of_forms)).first->second;
            };
            if (forms.size() > 1)
                for (auto facility = cells.of.begin(); facility != cells.of.end();) {
                    for (auto month = facility->second.begin(); month != facility->second.end();) {
                        const std::vector<FacilityMap>& of_forms = read_in(month->first);
                        bool other = false;
                        if (of_forms.size() == forms.size()) {
                            // A form holding nothing reads as nothing: beside
                            // another form's 0 its blank cell may be the count.
                            const double* mine = of_forms[f].find(facility->first);
                            for (std::size_t g = 0; g < forms.size() && !other; ++g) {
                                if (g == f) continue;
                                const double* theirs = of_forms[g].find(facility->first);
                                // Only a strictly larger reading counts. Beside a blank form with
                                // no numbers, 12 on the other form drops the cell and 0 keeps it;
                                // with 5 on both forms the cell is kept too.
                                other = theirs != nullptr && *theirs > (mine == nullptr ? 0.0 : *mine);
                            }
                        }
                        month = other ? facility->second.erase(month) : std::next(month);
                    }
                    // A facility whose last month was dropped is removed whole, since
                    // blank_facilities lists every facility in the map.
                    facility = facility->second.empty() ? cells.of.erase(facility) : std::next(facility);
                }
            out.add(cells);
        }
    return out;
}

BlankCells counted_line_cells_left_blank(Trend& trend, const Entries& indicators, const base::Regex& rx) {
    const std::optional<std::string> element = counted_element(indicators, rx);
    // The braces stand for one part, on one form, with one line. With no counted element the whole
    // pattern is searched.
    if (!element) return figure_cells_left_blank(trend, {{{&rx}}}, own_line_name);
    const base::Regex line = line_any_year_rx(*element);
    return figure_cells_left_blank(trend, {{{&line}}}, own_line_name);
}

// Names a line of the morbidity form by its kind and cause, such as "Deaths: " before the cause.
// An element of another form, or of a kind not listed, gives an empty text, which own_line_name
// takes as the sign to fall back.
std::string cause_line_name(const std::string& element) {
    const auto m = MORBIDITY_RX().match(element);
    if (!m) return {};
    for (const auto& [kind, en, fr] : {std::tuple{"Cons", "Consultations: ", "Consultations : "},
                                       std::tuple{"Hospi", "Hospitalizations: ", "Hospitalisations : "},
                                       std::tuple{"Deces", "Deaths: ", "Décès : "}})
        if (m->str(1) == kind) {
            const std::string cause = base::strip(m->str(2));
            return i18n::T(en + labels::en(cause), fr + labels::cause_fr(cause));
        }
    return {};
}

// Always gives a name, so as a LineName it turns no element away; which lines count has to be
// settled by the patterns around it, as figure_cells_left_blank does.
std::optional<std::string> own_line_name(const std::string& element) {
    std::string name = cause_line_name(element);
    return name.empty() ? disp(element, labels::UNCUT) : name;
}

std::vector<std::string> blank_facilities(const BlankCells& blank) {
    std::vector<std::string> out;
    for (const auto& item : blank.of) out.push_back(item.first);
    return out;
}

// Keeps the address of the pattern and of the trend, so both have to outlive this object. The
// trend may be null, in which case no gap is ever found.
PartsLacking::PartsLacking(Trend* trend, const base::Regex& whole) : trend_(trend), whole_rx_(&whole) {}

// Returns the gaps of one part against the whole and remembers them under the label. It has to be
// called for each share before note is asked for the summary.
LikeForLike PartsLacking::of(const std::string& label, const base::Regex& part) {
    if (trend_ == nullptr) return {};
    // The whole is read at the first call and reused for the later parts, so it costs one reading
    // however many shares there are.
    if (!whole_) whole_ = missing_months(*trend_, *whole_rx_);
    MissingMonths gaps = missing_months(*trend_, part);
    // Months with a blank cell are taken out first, so the result speaks only of forms that held
    // no figure of the part's line for another reason.
    for (const auto& [facility, months] : gaps.left_blank) {
        std::vector<std::string>& lacking = gaps.lacking[facility];
        for (const std::string& month : months) std::erase(lacking, month);
        if (lacking.empty()) gaps.lacking.erase(facility);
    }
    LikeForLike lacking = whole_without_parts({&gaps}, *whole_);
    // Only parts that differ from the whole are kept, so note stays empty when every share rests
    // on the same months.
    if (!lacking.alike) shares_.emplace_back(label, lacking);
    return lacking;
}

// whole_counted begins the sentence in both languages, and the flag makes the French participle
// agree with it. The text is empty if no part differed.
std::string PartsLacking::note(const std::string& whole_counted, bool feminine_fr) const {
    std::string list;
    for (const auto& [label, lacking] : shares_)
        list += (list.empty() ? "" : i18n::T("; ", " ; ")) + label + i18n::T(": ", " : ") + left_out_text(lacking);
    if (list.empty()) return {};
    return figure_to_validate(i18n::T(whole_counted + " counted in the shares above from months whose form held no "
                                                      "figure of the share's line, which the share counts as none: " +
                                          list,
                                      whole_counted + (feminine_fr ? " comptées" : " comptés") +
                                          " dans les parts ci-dessus de mois dont le formulaire ne portait aucun "
                                          "chiffre de la ligne de la part, que la part compte pour aucun : " +
                                          list));
}

// Adds up facility-months, not months: one facility lacking 3 and another lacking 2 give 5. Closed
// months are not in lacking and do not count.
std::size_t months_lacking(const MissingMonths& gaps) {
    std::size_t count = 0;
    for (const auto& [facility, months] : gaps.lacking) count += months.size();
    return count;
}

std::string region_totals_missing_sentence(const std::vector<std::pair<std::string, MonthsLacking>>& districts) {
    const std::string lacking = districts_lacking_text(districts);
    if (lacking.empty()) return {};
    return i18n::T(" These totals count nothing for " + lacking + ".", " Ces totaux ne comptent rien pour " + lacking + ".");
}

// Lists the weeks of the period that are not among those held, in order of year and week number.
// If asked, it also gives how many weeks the period should have, which is 0 for a period without
// months.
std::vector<std::string> weeks_missing(std::string_view period, const std::vector<std::string>& held,
                                       std::size_t* expected) {
    std::set<int> months;
    std::set<int> years;
    for (const std::string& month : period_months(std::string(period))) {
        // The months are kept as whole numbers such as 202510, the form in which thursday_month's
        // result is looked up below.
        months.insert(std::stoi(month));
        years.insert(std::stoi(month.substr(0, 4)));
    }
    // A week's code as DHIS2 writes it, however its number is padded.
    const auto code_of = [](const std::string& week) {
        const auto w = week.find('W');
        if (w == std::string::npos || w + 1 >= week.size()) return week;
        // Drops the zeros before the week number but keeps the last digit: "2025W05" and "2025W5"
        // both become "2025W5", the form generated below. Without this a padded code would count
        // as missing.
        std::size_t digits = w + 1;
        while (digits + 1 < week.size() && week[digits] == '0') ++digits;
        return week.substr(0, w + 1) + week.substr(digits);
    };
    std::set<std::string> holding;
    for (const std::string& week : held) holding.insert(code_of(week));
    std::vector<std::string> out;
    std::size_t count = 0;
    // An ISO week takes its year from its Thursday, so the years of the period's months are enough
    // to find all its weeks. The loop runs to 53 because some ISO years have that many.
    for (const int year : years)
        for (int w = 1; w <= 53; ++w) {
            const std::string code = std::to_string(year) + "W" + std::to_string(w);
            // A week belongs to the one month thursday_month gives it, so a week across two months
            // is expected in only one of them.
            if (!months.contains(weekly::thursday_month(code))) continue;
            ++count;
            if (!holding.contains(code)) out.push_back(code);
        }
    if (expected != nullptr) *expected = count;
    return out;
}

// Facilities with an empty list are skipped, so the map may hold those that sent every week.
std::string facility_weeks_text(const std::map<std::string, std::vector<std::string>>& lacking) {
    std::string list;
    for (const auto& [facility, weeks] : lacking) {
        if (weeks.empty()) continue;
        std::string codes;
        for (const std::string& week : weeks) codes += (codes.empty() ? "" : ", ") + week;
        list += (list.empty() ? "" : ", ") + base::line_safe(facility) + " (" + codes + ")";
    }
    return list;
}

// The number is the sum over all facilities, so two facilities lacking the same week count as 2
// facility-weeks.
std::string facility_weeks_note(const std::map<std::string, std::vector<std::string>>& lacking) {
    std::size_t n = 0;
    for (const auto& [facility, weeks] : lacking) n += weeks.size();
    if (n == 0) return {};
    const std::string list = facility_weeks_text(lacking), count = std::to_string(n);
    return n == 1 ? i18n::T("; 1 facility-week not received: " + list,
                            " ; 1 semaine de formation non reçue : " + list)
                  : i18n::T("; " + count + " facility-weeks not received: " + list,
                            " ; " + count + " semaines de formation non reçues : " + list);
}

std::string weeks_missing_note(const std::vector<std::string>& weeks) {
    if (weeks.empty()) return {};
    std::string list;
    for (const std::string& week : weeks) list += (list.empty() ? "" : ", ") + week;
    const std::string n = std::to_string(weeks.size());
    return weeks.size() == 1 ? i18n::T("; 1 week not received: " + list, " ; 1 semaine non reçue : " + list)
                             : i18n::T("; " + n + " weeks not received: " + list,
                                       " ; " + n + " semaines non reçues : " + list);
}

}  // namespace corvane::legacy::halvern::report
