/*
 * Turns the entries of report documents into values by facility, and such values into English or
 * French text. Rows are chosen by a pattern on their element and totalled into a FacilityMap;
 * where several lines can tell the same figure, the readings are combined with fac_max, not added.
 * suspected_malaria_lines and its siblings hold the same choices as data, so a pattern changed in
 * a total has to change there too. Note builders such as missing_note take lists already computed
 * and return an empty string when there is nothing to say.
 */
#include "legacy/halvern/toolkit/builder_support.hpp"

#include <algorithm>
#include <cmath>
#include <list>
#include <set>

#include "base/error.hpp"
#include "base/markdown_safe.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"
#include "plot/figure.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// Only a strictly better value replaces the pick, so the first in map order wins a tie: for A 4, B
// 7, C 7 the largest is B. The result refers to a key inside the map and must not outlive it. An
// empty map throws, so largest_keys and smallest_keys check for one first.
template <class Better>
const std::string& first_key_by(const FacilityMap& map, Better better) {
    if (map.empty()) throw base::ValueError("no facility to pick from an empty map");
    const auto* pick = &*map.begin();
    for (const auto& item : map)
        if (better(item.second, pick->second)) pick = &item;
    return pick->first;
}

}  // namespace

const std::string& first_largest_key(const FacilityMap& map) {
    return first_key_by(map, [](double v, double best) { return v > best; });
}

const std::string& first_smallest_key(const FacilityMap& map) {
    return first_key_by(map, [](double v, double best) { return v < best; });
}

namespace {

// Every key holding the value `first` holds, in the map's order.
std::vector<std::string> keys_tied_with(const FacilityMap& map, const std::string& first) {
    std::vector<std::string> out;
    const double value = map.at(first);
    // Equality is exact: 10.0 and 10.04 are no tie, even where both would be printed as 10.
    for (const auto& [key, v] : map)
        if (v == value) out.push_back(key);
    return out;
}

}  // namespace

std::vector<std::string> largest_keys(const FacilityMap& map) {
    return map.empty() ? std::vector<std::string>{} : keys_tied_with(map, first_largest_key(map));
}

std::vector<std::string> smallest_keys(const FacilityMap& map) {
    return map.empty() ? std::vector<std::string>{} : keys_tied_with(map, first_smallest_key(map));
}

// ranked must be sorted by value, since the walk stops at the first different one. With A 9, B 9,
// C 4, D 2, E 2 it gives A, B from the front and E, D from the end, which is read backwards.
std::vector<std::string> tied_at_end(const std::vector<std::pair<std::string, double>>& ranked, bool from_end) {
    std::vector<std::string> out;
    if (ranked.empty()) return out;
    const double at = from_end ? ranked.back().second : ranked.front().second;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const auto& [name, v] = ranked[from_end ? ranked.size() - 1 - i : i];
        if (v != at) break;
        out.push_back(name);
    }
    return out;
}

// Two texts become "A and B", three become "A, B and C", and one stands alone.
std::string listed(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == texts.size() ? i18n::T(" and ", " et ") : std::string(", ")) + texts[i];
    return out;
}

std::string names_joined(const std::vector<std::string>& names, std::string_view mark) {
    std::vector<std::string> each;
    for (const std::string& name : names) each.push_back(std::string(mark) + base::line_safe(name) + std::string(mark));
    return listed(each);
}

// A note such as "; 2 months" loses its separator here and gives "A (2 months)". A note made only
// of the separator is erased whole, so no empty brackets follow the name. Without a note function
// each name stands bare between its marks.
std::string tied_names(const std::vector<std::string>& names, std::string_view mark,
                       const std::function<std::string(const std::string&)>& note) {
    std::vector<std::string> each;
    for (const std::string& name : names) {
        std::string gap = note ? note(name) : std::string();
        // The note opens on its separator ("; ", FR " ; "): beside a name it
        // stands alone in its brackets.
        if (const auto semi = gap.find(';'); semi != std::string::npos && gap.find_first_not_of(' ') == semi)
            gap.erase(0, gap.find_first_not_of(' ', semi + 1));
        each.push_back(std::string(mark) + base::line_safe(name) + std::string(mark) +
                       (gap.empty() ? "" : " (" + gap + ")"));
    }
    return listed(each);
}

// A single name takes its note inside the value's brackets, separator included: "A (12; 2
// months)". Several names carry their own notes and the shared value comes once at the end: "A (2
// months) and B (12)".
std::string tied_places(const std::vector<std::string>& names, const std::string& value, std::string_view mark,
                        const std::function<std::string(const std::string&)>& note) {
    if (names.size() == 1)
        return std::string(mark) + base::line_safe(names.front()) + std::string(mark) + " (" + value +
               (note ? note(names.front()) : std::string()) + ")";
    return tied_names(names, mark, note) + " (" + value + ")";
}

// The yearly figure is scaled to the months covered: 1200 over 3 months gives 1200 * 3 / 12 = 300.
// A band that is missing or not a number gives 0, so callers cannot tell it from a target of 0.
double period_target(const Json& dpop, std::string_view band, int months) {
    if (!dpop.is_object()) return 0;
    const auto at = dpop.find(std::string(band));
    if (at == dpop.end() || !at->is_number()) return 0;
    return at->get<double>() * months / 12.0;
}

// Each step must move strictly the same way: 5, 4, 3 is falling, while 5, 4, 4 is uneven because
// of its last pair. Fewer than two values are uneven, as both flags start false.
Course course_of(const std::vector<double>& values) {
    bool down = values.size() > 1, up = values.size() > 1;
    for (std::size_t i = 1; i < values.size(); ++i) {
        down = down && values[i] < values[i - 1];
        up = up && values[i] > values[i - 1];
    }
    return down ? Course::falling : up ? Course::rising : Course::uneven;
}

std::vector<double> values_of(const std::vector<YearFigure>& years) {
    std::vector<double> out;
    out.reserve(years.size());
    for (const YearFigure& year : years) out.push_back(year.value);
    return out;
}

std::string target_jump_sentence(const std::vector<YearFigure>& years, std::string_view figure_en,
                                 std::string_view figure_fr) {
    // A population grows by a few percent a year: a larger change is the
    // denominator's, and moves the coverage by itself.
    constexpr double JUMP = 0.10;
    // Index 0 has no year before it, so 0 can stand for "no jump found".
    std::size_t at = 0;
    double largest = JUMP;
    for (std::size_t i = 1; i < years.size(); ++i) {
        // A previous target of zero would be divided by, and one below zero gives no usable ratio,
        // so such pairs are passed over.
        if (!(years[i - 1].target > 0)) continue;
        const double change = std::fabs(years[i].target / years[i - 1].target - 1.0);
        // Starting from JUMP, the strict test asks for more than 10% and then keeps the widest
        // change, the earlier one on a tie. From 1000 to 1150 the change is 0.15 and passes; from
        // 1000 to 1050 it is 0.05 and does not. A drop counts like a rise.
        if (change > largest) {
            largest = change;
            at = i;
        }
    }
    if (at == 0) return "";
    const YearFigure &from = years[at - 1], &to = years[at];
    const double change = 100.0 * (to.target / from.target - 1.0);
    const std::string signed_change = (change > 0 ? "+" : "") + i18n::fpct(change, 0);
    // A larger denominator lowers the figure, a smaller one raises it.
    const bool grows = change > 0;
    return i18n::T(" The denominator jumps between " + from.label + " and " + to.label +
                       ": the reference population goes from " + fmt(from.target) + " to " + fmt(to.target) + " (" +
                       signed_change + "), which by itself " + (grows ? "lowers " : "raises ") +
                       std::string(figure_en) + ".",
                   " Le dénominateur fait un saut entre " + from.label + " et " + to.label +
                       " : la population de référence passe de " + fmt(from.target) + " à " + fmt(to.target) +
                       " (" + signed_change + "), ce qui à lui seul fait " + (grows ? "baisser " : "monter ") +
                       std::string(figure_fr) + ".");
}

std::string missing_note(const std::vector<MissingFacility>& missing, const std::string& as_of,
                         std::string_view unit_en, std::string_view unit_fr, std::string_view district) {
    if (missing.empty()) return {};
    double held = 0;
    // Those no form came from, then those whose form came without the
    // count's lines, then those whose form left the count's cells blank, in
    // the words of the months-missing and blank-cells notes.
    std::string none, sent, blank;
    for (const MissingFacility& f : missing) {
        held += f.value;
        // left_blank is asked first, so a facility with both flags set is named under the blank
        // cells and not under the forms without lines. Each entry lands in one list, while held
        // adds up all three.
        std::string& list = f.left_blank ? blank : f.form_came ? sent : none;
        list += (list.empty() ? "" : ", ") + base::line_safe(f.facility) + " (" + fmt(f.value) + ", " +
                month_text(f.month) + ")";
    }
    std::string named = forms_lacking_text(none, sent);
    if (!blank.empty())
        named += i18n::T(std::string(named.empty() ? "" : "; ") + "cells left blank, counted as nothing: " + blank,
                         std::string(named.empty() ? "" : " ; ") + "cellules laissées vides, comptées comme nulles : " +
                             blank);
    const bool one = missing.size() == 1;
    const std::string n = std::to_string(missing.size());
    const std::string when = month_text(as_of) + (district.empty() ? "" : ", " + base::line_safe(district));
    return i18n::T("_Not counted in " + when + ": " + n +
                       (one ? " facility, whose last report held " : " facilities, whose last reports held ") +
                       fmt(held) + " " + std::string(unit_en) + " — " + named + "._",
                   "_Non comptées en " + when + " : " + n +
                       (one ? " formation, dont le dernier rapport comptait "
                            : " formations, dont les derniers rapports comptaient ") +
                       fmt(held) + " " + std::string(unit_fr) + " — " + named + "._");
}

// Sorts the facilities lacking from the staff figures of as_of into three groups: those
// missing_facilities finds, those whose staff cells were left blank, and those that sent the
// month's report without a staff line. latest_first must run from newest to oldest, since its last
// month is where the look further back begins.
StaffLeftOut staff_left_out(const MonthDocs& latest_first,
                            const std::function<std::optional<Json>(const std::string& month)>& earlier,
                            const std::function<bool(const Json&)>& in_post, const std::string& as_of,
                            const Closures& closures) {
    StaffLeftOut out;
    MonthDocs looked_in = latest_first;
    // looked_in points at these documents; a growing vector could move them and leave the pointers
    // dangling.
    std::list<Json> before;  // the earlier months' documents (their addresses stay)
    if (earlier && !latest_first.empty() && is_month_code(latest_first.back().first)) {
        const std::string& first = latest_first.back().first;
        int year = std::stoi(first.substr(0, 4)), month = std::stoi(first.substr(4, 2));
        for (int back = 0; back < 12; ++back) {
            // Starting from 202402, the first step gives 202401 and the second wraps month 0 to
            // month 12 of the year before, 202312. The added zero keeps the code six digits long.
            if (--month == 0) {
                month = 12;
                --year;
            }
            const std::string code = std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
            // A month without a document or without indicators is skipped but still uses up one of
            // the twelve steps. Those added continue the order from newest to oldest.
            if (std::optional<Json> d = earlier(code); d && d->contains("indicators")) {
                before.push_back(std::move(*d));
                looked_in.emplace_back(code, &before.back());
            }
        }
    }
    // A facility closed by then sends nothing, and lacks no staff line.
    out.missing = missing_facilities(looked_in, in_post, as_of);
    // Month codes compare as text in calendar order: for as_of 202405, a closure in 202403 removes
    // the facility and one in 202406 does not.
    std::erase_if(out.missing, [&](const MissingFacility& f) {
        const auto at = closures.find(f.facility);
        return at != closures.end() && at->second <= as_of;
    });
    const auto month_doc = std::find_if(latest_first.begin(), latest_first.end(),
                                        [&](const auto& m) { return m.first == as_of; });
    // Without a document for as_of, neither blank cells nor absent staff lines can be looked for,
    // so only the missing facilities are returned.
    if (month_doc == latest_first.end() || month_doc->second == nullptr) return out;
    const auto named = [&](const std::string& name) {
        return std::any_of(out.missing.begin(), out.missing.end(),
                           [&](const MissingFacility& f) { return f.facility == name; });
    };
    out.blank = month_cells_left_blank(*month_doc->second, as_of, in_post);
    for (const MissingFacility& f : out.missing) out.blank.of.erase(f.facility);
    // A facility that sent only its weekly notifications sent no report of
    // the month: the facility table names it among those that sent nothing.
    std::set<std::string> with_staff, sending;
    // A facility on a monthly report line goes into with_staff if the line passes in_post, and
    // into sending if not. One found in both has its staff lines, so the loop below keeps those in
    // sending alone, sorted by name as the set holds them.
    for (const Json* entry : Entries(indicators(*month_doc->second)))
        if (const auto f = entry->find("facilities"); f != entry->end() && f->is_object() && monthly_report_line(*entry))
            for (const auto& item : f->items()) (in_post(*entry) ? with_staff : sending).insert(item.key());
    for (const std::string& name : sending)
        if (!with_staff.contains(name) && !named(name)) out.without_lines.push_back(name);
    return out;
}

std::string staff_without_lines_note(const std::vector<std::string>& facilities, const std::string& as_of,
                                     std::string_view district) {
    if (facilities.empty()) return {};
    std::string none;
    for (const std::string& name : facilities) none += (none.empty() ? "" : ", ") + base::line_safe(name);
    const std::size_t count = facilities.size();
    const std::string when = month_text(as_of) + (district.empty() ? "" : ", " + base::line_safe(district));
    return i18n::T("_Not counted in " + when + ": " + std::to_string(count) +
                       (count == 1 ? " facility that sent that month's report without staff lines"
                                   : " facilities that sent that month's report without staff lines") +
                       ", whose staff are missing, not zero — " + none + "._",
                   "_Non comptées en " + when + " : " + std::to_string(count) +
                       (count == 1 ? " formation qui a envoyé le rapport du mois sans lignes d'effectif"
                                   : " formations qui ont envoyé le rapport du mois sans lignes d'effectif") +
                       ", dont l'effectif manque (il n'est pas nul) — " + none + "._");
}

ActiveFileLeftOut active_file_left_out(const MonthDocs& latest_first) {
    const auto on_file = [](const Json& entry) {
        return HIV_FILEACTIVE_RX().contains(entry.at("element").get_ref<const std::string&>());
    };
    ActiveFileLeftOut out;
    // as_of becomes the first month in the list with an entry that HIV_FILEACTIVE_RX finds; null
    // documents are passed over. When no month has one, as_of stays empty and no facility is
    // called missing.
    for (const auto& [month, doc] : latest_first) {
        if (doc == nullptr) continue;
        const Entries entries(indicators(*doc));
        if (std::any_of(entries.begin(), entries.end(), [&](const Json* entry) { return on_file(*entry); })) {
            out.as_of = month;
            break;
        }
    }
    if (!out.as_of.empty()) out.missing = missing_facilities(latest_first, on_file, out.as_of);
    return out;
}

std::string missing_caption(const std::vector<MissingFacility>& missing, const std::string& as_of) {
    if (missing.empty()) return {};
    const bool one = missing.size() == 1;
    const std::string n = std::to_string(missing.size()), when = month_text(as_of);
    return i18n::T(", " + when + " without " + (one ? "the facility" : "the " + n + " facilities") +
                       " not counted that month",
                   ", " + when + " sans " + (one ? "la formation non comptée" : "les " + n + " formations non comptées") +
                       " ce mois-là");
}

std::string paragraph(const std::vector<std::string>& sentences) {
    std::string out;
    for (std::size_t i = 0; i < sentences.size(); ++i) out += (i ? " " : "") + sentences[i];
    return out;
}

std::string above_hundred(const FacilityMap& shares, int decimals) {
    std::string out;
    for (const auto& [name, share] : shares) {
        if (!(share > 100)) continue;
        // A share just above 100 takes one more decimal than would write it 100.
        const double scale = std::pow(10.0, decimals);
        // With decimals at 1, 100.04 gives round(1000.4) = 1000, which is not above 1000, so it is
        // shown with two decimals. 100.3 gives 1003 and keeps one.
        const int shown = std::round(share * scale) > 100 * scale ? decimals : decimals + 1;
        out += (out.empty() ? "" : ", ") + base::line_safe(name) + " (" + i18n::fpct(share, shown) + ")";
    }
    return out;
}

// An item enters at most one of three lists: above 100, below zero, or between 0 and 100 but
// counted from figures in doubt. The range test on the last list keeps an item from being named
// twice.
std::string coverage_to_validate(const std::vector<CoverageItem>& items, const std::vector<bool>& counted_from_doubt) {
    FacilityMap by_label;
    for (const CoverageItem& item : items) by_label.set(i18n::TT(item.label), item.coverage);
    const std::string over = above_hundred(by_label, 1);
    std::string under, from;
    for (const auto& [label, coverage] : by_label)
        if (coverage < 0)
            under +=
                (under.empty() ? "" : ", ") + base::line_safe(label) + " (" + i18n::fpct(coverage, 1) + ")";
    // Flags pair with items by index; items past the end of counted_from_doubt are taken as not in
    // doubt.
    for (std::size_t i = 0; i < items.size() && i < counted_from_doubt.size(); ++i)
        if (counted_from_doubt[i] && items[i].coverage >= 0 && items[i].coverage <= 100)
            from += (from.empty() ? "" : ", ") + base::line_safe(i18n::TT(items[i].label)) + " (" +
                    i18n::fpct(items[i].coverage, 1) + ")";
    std::vector<std::string> what;
    if (!over.empty())
        what.push_back(i18n::T("coverage above 100% of the population target: " + over,
                               "couverture supérieure à 100 % de la cible démographique : " + over));
    if (!under.empty())
        what.push_back(i18n::T("coverage below zero, from a count below zero: " + under,
                               "couverture inférieure à zéro, d'un effectif inférieur à zéro : " + under));
    if (!from.empty())
        what.push_back(i18n::T("coverage counted from figures to validate (see the sections' notes): " + from,
                               "couverture comptée de chiffres à valider (voir les notes des sections) : " + from));
    if (what.empty()) return {};
    return figure_to_validate(reasons_text(what));
}

// next_path hands out a number along with the path, and both handled ways of ending without an
// image give it back, so the next figure can take it. When draw returns a false value nothing is
// added to out; when it throws RenderError, the figure_left_out line takes the figure's place.
// Both return false, so false does not mean that out is unchanged.
bool add_figure(Figures& figs, std::vector<std::string>& out, std::string_view caption,
                const std::function<charts::Path(const std::filesystem::path&)>& draw) {
    const auto [n, png] = figs.next_path();
    try {
        if (!draw(png)) {
            figs.give_back();
            return false;
        }
    } catch (const plot::RenderError&) {
        // Nothing was written at the path: the number goes to the next figure.
        figs.give_back();
        out.push_back(figure_left_out(caption));
        return false;
    }
    out.push_back(figs.md(caption));
    return true;
}

std::string figure_left_out(std::string_view caption) {
    // The caption as the figure line would carry it (made safe by its caller).
    const std::string named(caption);
    return i18n::T("_Figure left out: " + named +
                       ". Its values lie too far apart to be drawn in one image; check the figures to validate._",
                   "_Figure non insérée : " + named +
                       ". Ses valeurs sont trop éloignées pour tenir dans une image ; vérifier les chiffres à "
                       "valider._");
}

std::string counts_below_zero_note(std::string_view listed) {
    if (listed.empty()) return {};
    const std::string list(listed);
    return figure_to_validate(i18n::T("counts below zero, which no count can be: " + list,
                                      "effectifs inférieurs à zéro, ce qu'aucun effectif ne peut être : " + list));
}

std::string below_zero_note(const Rows& rows, std::string_view places) {
    return counts_below_zero_note(below_zero(rows, places));
}

std::string below_zero_note(const Entries& indicators, const base::Regex& rx, std::string_view places) {
    Rows rows;
    for (const Json* entry : indicators)
        if (rx.contains(entry->at("element").get_ref<const std::string&>())) rows.push_back(entry);
    return below_zero_note(rows, places);
}

// Place -> the values of the entries whose element `of` takes, added.
FacilityMap by_place(const Rows& rows, bool (*of)(std::string_view), std::string_view places) {
    FacilityMap out;
    for (const Json* entry : rows) {
        if (!of(entry->at("element").get_ref<const std::string&>())) continue;
        const auto at = entry->find(std::string(places));
        if (at == entry->end() || !at->is_object()) continue;
        for (const auto& [place, value] : at->items()) {
            // A value that is not a number adds no key, so a place with nothing but blanks is
            // absent rather than 0. parts_over treats these two cases differently in its wholes.
            if (!value.is_number()) continue;
            if (double* held = out.find(place)) *held += value.get<double>();
            else out.set(place, value.get<double>());
        }
    }
    return out;
}

// Lists the places whose part passes its whole. A part of 12 against 10 is listed as "12 of 10",
// and a positive part against -3 is listed with the whole marked as a figure to validate. A whole
// present as 0 is never listed. One with no entry is listed, as "of no figure sent", only when
// whole_recorded is false.
std::string parts_over(const FacilityMap& parts, const FacilityMap& wholes, bool whole_recorded,
                       std::string_view within) {
    const std::string in = within.empty() ? std::string() : base::line_safe(within) + ", ";
    std::string list;
    for (const auto& [place, part] : parts) {
        const double* held = wholes.find(place);
        const double whole = held ? *held : 0;
        // A whole left blank is no whole of 0; one below zero is a whole to
        // validate, which any part passes.
        if (part > 0 && part > whole && (whole > 0 || whole < 0 || (!whole_recorded && !held)))
            list += (list.empty() ? "" : ", ") + in + base::line_safe(place) + " (" + fmt(part) +
                    (!held       ? i18n::T(" of no figure sent", " sur aucun chiffre envoyé")
                     : whole < 0 ? i18n::T(" of ", " sur ") + fmt(whole) +
                                       i18n::T(", a figure to validate", ", un chiffre à valider")
                                 : i18n::T(" of ", " sur ") + fmt(whole)) +
                    ")";
    }
    return list;
}

// Gives one group for each line that has a negative value, in the form "line [category] (place:
// -3, other place: -1)". Values that are zero, positive or not numbers are left out, and a line
// with none below zero adds nothing.
std::string below_zero(const Rows& rows, std::string_view places, std::string_view within) {
    const std::string in = within.empty() ? std::string() : base::line_safe(within) + ", ";
    std::string out;
    for (const Json* entry : rows) {
        const auto at = entry->find(std::string(places));
        if (at == entry->end() || !at->is_object()) continue;
        std::string where;
        for (const auto& [place, value] : at->items())
            if (value.is_number() && value.get<double>() < 0)
                where += (where.empty() ? "" : ", ") + in + base::line_safe(place) + i18n::T(": ", " : ") +
                         fmt(value.get<double>());
        if (where.empty()) continue;
        // The line as a table heads it: two lines of one element ("HPV",
        // received and used) are told apart by their category.
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        std::string line = disp(element);
        if (const auto cat = entry->find("category");
            cat != entry->end() && cat->is_string() && cat->get_ref<const std::string&>() != "default")
            line += " [" + shown_category(cat->get<std::string>()) + "]";
        out += (out.empty() ? "" : i18n::T("; ", " ; ")) + base::line_safe(line) + " (" + where + ")";
    }
    return out;
}

// Rows are grouped by element first, so that the rows of one element are totalled together, and
// only then are the elements set against each other with fac_max. A facility with 3 and 2 on one
// element and 4 on another thus reads 5, not 9.
FacilityMap largest_reading(const Entries& indicators, const std::vector<const base::Regex*>& patterns) {
    base::OrderedMap<Rows> by_element;
    for (const Json* entry : indicators) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (std::none_of(patterns.begin(), patterns.end(), [&](const base::Regex* rx) { return rx->contains(element); }))
            continue;
        Rows* rows = by_element.find(element);
        if (!rows) rows = &by_element.set(element, {});
        rows->push_back(entry);
    }
    FacilityMap out;
    static const base::Regex any(".*");
    for (const auto& [element, rows] : by_element) out = fac_max(out, totals_rx_all(rows, any));
    return out;
}

// Months for which the trend has no document with indicators are skipped. When none is left, doc
// stands in as the single month, so the result is never empty.
MonthEntries month_entries(Trend& trend, const Json& doc) {
    MonthEntries out;
    for (const std::string& month : trend.months())
        if (const Json* d = trend.doc(month); d && d->contains("indicators")) out.emplace_back(indicators(*d));
    if (out.empty()) out.emplace_back(indicators(doc));
    return out;
}

// A line counts as absent when its totals over rows come back empty. The names keep the order of
// lines.
std::vector<std::string> absent_lines(const Entries& rows, const std::vector<NamedLine>& lines) {
    std::vector<std::string> out;
    for (const NamedLine& line : lines)
        if (facility_totals_rx(rows, *line.rx).empty()) out.emplace_back(i18n::T(line.en, line.fr));
    return out;
}

std::string absent_lines_note(const std::vector<std::string>& names, const std::string& plabel) {
    if (names.empty()) return {};
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == names.size() ? i18n::T(" and ", " et ") : std::string(", ")) + names[i];
    return i18n::T("_The DHIS2 export of " + plabel + " holds no row of the lines of " + listed +
                       ": these figures are missing, not zero._",
                   "_L'export DHIS2 " + i18n::elide("de", plabel) + " ne porte aucune ligne de " + listed +
                       " : ces chiffres manquent (ils ne sont pas nuls)._");
}

// With no_row false the sentence stands as given; with true it adds that the lines themselves are
// missing, so that the gap is not read as a zero. en and fr must come without a final stop or
// underscores, which are added here.
std::string no_data_line(std::string_view en, std::string_view fr, bool no_row) {
    if (!no_row) return i18n::T("_" + std::string(en) + "._", "_" + std::string(fr) + "._");
    return i18n::T("_" + std::string(en) + ": the export holds no row of its lines, which are missing, not zero._",
                   "_" + std::string(fr) +
                       " : l'export ne porte aucune ligne de ses données, qui manquent (elles ne sont pas nulles)._");
}

Series one_line_series(Trend& trend, const Json& doc, const base::Regex& rx) {
    MonthEntries months;
    for (const std::string& month : trend.months())
        if (const Json* d = trend.doc(month)) months.emplace_back(indicators(*d));
    const SharedLine shared = shared_line(indicators(doc), months, rx);
    if (!shared.line) return {};
    return trend.series_element(*shared.line);
}

// Covers a facility that changes lines during the period. Where `of` keeps the larger of two
// lines, 5 on one line in the first month and 7 on the other in the second read as 7 over the
// period, but as 5 + 7 = 12 month by month, and 12 is kept. A period value of 14 would stay 14. A
// facility that `of` finds in a month but not in the period is not returned.
FacilityMap month_by_month(const Entries& period, const MonthEntries& months,
                           const std::function<FacilityMap(const Entries&)>& of) {
    FacilityMap added;
    for (const Entries& month : months)
        for (const auto& [facility, v] : of(month))
            if (double* held = added.find(facility))
                *held += v;
            else
                added.set(facility, v);
    FacilityMap out;
    for (const auto& [facility, v] : of(period)) {
        const double* by_month = added.find(facility);
        out.set(facility, by_month ? std::max(v, *by_month) : v);
    }
    return out;
}

FacilityMap malaria_deaths(const Entries& indicators) {
    return largest_reading(indicators, {&MAL_DEATH_RX(), &MAL_DEATH_CAUSE_RX()});
}

FacilityMap tb_deaths(const Entries& indicators) {
    return largest_reading(indicators, {&TB_DEATH_RX(), &TB_DEATH_CAUSE_RX()});
}

FacilityMap diabetes_deaths(const Entries& indicators) {
    return largest_reading(indicators, {&DIAB_DEATH_LINE_RX(), &DIAB_DEATH_CAUSE_RX()});
}

FacilityMap malaria_simple_confirmed(const Entries& indicators) {
    return fac_max(totals_rx_all(indicators, MAL_SIMPLECONF_RX()), totals_rx_all(indicators, MAL_SIMPLEPOS_RX()));
}

// The two patterns are two readings of one figure; adding them would double a facility that fills
// in both.
FacilityMap malaria_both_forms(const Entries& indicators, const base::Regex& older, const base::Regex& split) {
    return fac_max(totals_rx_all(indicators, older), totals_rx_all(indicators, split));
}

FacilityMap suspected_malaria(const Entries& indicators) {
    return malaria_both_forms(indicators, MAL_SUSP_RX(), MAL_SUSP_SPLIT_RX());
}

FacilityMap tested_malaria(const Entries& indicators) {
    return malaria_both_forms(indicators, MAL_TESTED_RX(), MAL_TESTED_SPLIT_RX());
}

// Simple and severe cases are added, while within each the two readings are combined with fac_max.
// A facility with 8 simple and 3 severe gets 11, and one with severe cases alone gets a key of its
// own.
FacilityMap confirmed_malaria(const Entries& indicators) {
    FacilityMap out = malaria_simple_confirmed(indicators);
    const FacilityMap severe = malaria_both_forms(indicators, MAL_SEVCONF_RX(), MAL_SEVCONF_SPLIT_RX());
    for (const auto& [facility, v] : severe)
        if (double* held = out.find(facility))
            *held += v;
        else
            out.set(facility, v);
    return out;
}

FacilityMap all_cause_consultations(const Entries& indicators) { return facility_totals_rx(indicators, ALL_CONS_RX()); }

FacilityMap facility_deliveries(const Entries& indicators) { return facility_totals_rx(indicators, DELIV_FAC_RX()); }

FacilityMap anc1_women(const Entries& indicators) { return facility_totals_rx(indicators, ANC1_RX()); }

FacilityMap llins_at_anc(const Entries& indicators) { return facility_totals_rx(indicators, MAL_MILDA_ANC_RX()); }

FacilityMap birth_declarations(const Entries& indicators) { return facility_totals_rx(indicators, CIVREG_RX()); }

FacilityMap recorded_deaths(const Entries& indicators) {
    return fac_max(totals_rx_all(indicators, TOTALDEATH_OLD_RX()), totals_rx_all(indicators, TOTALDEATH_NEW_RX()));
}

// One part with two alternative patterns, the same two that suspected_malaria combines. The static
// keeps the addresses of the patterns, so the functions that return them must give references that
// last.
const FigureParts& suspected_malaria_lines() {
    static const FigureParts parts = {{{&MAL_SUSP_RX()}, {&MAL_SUSP_SPLIT_RX()}}};
    return parts;
}

const FigureParts& tested_malaria_lines() {
    static const FigureParts parts = {{{&MAL_TESTED_RX()}, {&MAL_TESTED_SPLIT_RX()}}};
    return parts;
}

// Two parts, simple and severe, with two alternatives each, mirror the sum made in
// confirmed_malaria.
const FigureParts& confirmed_malaria_lines() {
    static const FigureParts parts = {{{&MAL_SIMPLECONF_RX()}, {&MAL_SIMPLEPOS_RX()}},
                                      {{&MAL_SEVCONF_RX()}, {&MAL_SEVCONF_SPLIT_RX()}}};
    return parts;
}

const FigureParts& tb_deaths_lines() {
    static const FigureParts parts = {{{&TB_DEATH_RX()}, {&TB_DEATH_CAUSE_RX()}}};
    return parts;
}

const FigureParts& malaria_deaths_lines() {
    // MAL_DEATH_RX finds the line on both the monthly report and the
    // malaria form: the form code tells them apart.
    static const base::Regex malaria_form("^VURU_.*(?:" + MAL_DEATH_RX().pattern() + ")", base::Regex::IGNORECASE);
    static const base::Regex other_form("^(?!VURU_).*(?:" + MAL_DEATH_RX().pattern() + ")", base::Regex::IGNORECASE);
    static const FigureParts parts = {{{&other_form}, {&malaria_form}, {&MAL_DEATH_CAUSE_RX()}}};
    return parts;
}

const FigureParts& recorded_deaths_lines() {
    static const FigureParts parts = {{{&TOTALDEATH_OLD_RX()}, {&TOTALDEATH_NEW_RX()}}};
    return parts;
}

// Only the rows that target_rows keeps for the antigen's band are totalled. An unknown name throws
// instead of giving an empty map, which would look like an antigen with no doses.
FacilityMap antigen_doses(const Entries& indicators, std::string_view antigen) {
    for (const Antigen& a : ANTIGENS)
        if (a.name == antigen) return facility_totals_rx(target_rows(indicators, a.band), base::Regex(a.pat, base::Regex::IGNORECASE));
    throw base::ValueError("no antigen " + std::string(antigen));
}

// Two passes are needed, as a row of an element may come before the row that shows it has columns.
// An element with a category matching ACTIVITY_CAT_RX counts only its HELD_CAT_RX rows; one
// without counts all its rows. An element with columns but no held row adds nothing, rather than
// falling back to its other rows.
FacilityMap held_activity(const Entries& indicators, const base::Regex& rx) {
    Rows lines;
    std::set<std::string> split;  // the elements whose lines have columns
    for (const Json* entry : indicators) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (!rx.contains(element)) continue;
        lines.push_back(entry);
        if (ACTIVITY_CAT_RX().contains(entry->at("category").get_ref<const std::string&>())) split.insert(element);
    }
    Rows held;
    for (const Json* entry : lines)
        if (!split.contains(entry->at("element").get_ref<const std::string&>()) ||
            HELD_CAT_RX().contains(entry->at("category").get_ref<const std::string&>()))
            held.push_back(entry);
    return facility_totals_rx(held, rx);
}

// Elements matching STILLB_PART_RX are kept out of the first reading, so that one STILLB_RX also
// matches is not added on top of the total. They form a second reading of their own, and fac_max
// combines the two.
FacilityMap stillbirths(const Entries& indicators) {
    Rows totals;
    for (const Json* entry : indicators)
        if (!STILLB_PART_RX().contains(entry->at("element").get_ref<const std::string&>())) totals.push_back(entry);
    return fac_max(facility_totals_rx(totals, STILLB_RX()), totals_rx_all(indicators, STILLB_PART_RX()));
}

double rows_total(const Json& rows, const base::Regex& rx) { return sum(facility_totals_rx(rows, rx)); }

// Tells nothing reported from a reported zero: with no facility the result is nullopt, which
// fmt_or_dash prints as a dash, while facilities whose values add up to 0 give 0. rows_total
// returns a bare number and cannot show the difference.
std::optional<double> rows_total_if_reported(const Json& rows, const base::Regex& rx) {
    const FacilityMap facilities = facility_totals_rx(rows, rx);
    if (facilities.empty()) return std::nullopt;
    return sum(facilities);
}

std::string fmt_or_dash(std::optional<double> value) { return value ? fmt(*value) : "\u2014"; }

double rows_total_all(const Json& rows, const base::Regex& rx) { return sum(totals_rx_all(rows, rx)); }

}  // namespace corvane::legacy::halvern::report
