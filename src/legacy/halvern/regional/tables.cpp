// The regional report's district league table, district totals and section
// paragraph.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "base/markdown_safe.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/weekly.hpp"
#include "legacy/halvern/regional/district_rows.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::regional_report {

namespace {

using i18n::T;

double regional_entry_total(const Json& entry) { return entry.at("total").get<double>(); }

// The districts map of an entry (an empty object when it has none).
const Json& entry_districts(const Json& entry) {
    static const Json none = Json::object();
    auto it = entry.find("districts");
    return it != entry.end() && it->is_object() ? *it : none;
}

// A line that counts what a register holds: neither a finance line (sums
// of money) nor a contact field, whose values no count's ceiling bounds.
bool counted_below_ceiling(const std::string& element) {
    return !report::FINANCE_RX().match(element) && !report::STRING_RX().contains(element);
}

// A column the report makes itself (a district's own figure, section 18's
// stock-outs, a weekly line): its name, or empty for an element of DHIS2.
std::string made_name(const std::string& element) {
    if (element == STOCKOUT_LEAD) return T("Tracer medicines out of stock", "Médicaments traceurs en rupture");
    if (const DistrictFigure* figure = district_figure(element))
        return T(std::string(figure->en), std::string(figure->fr));
    if (element.starts_with(NAMED_COLUMN)) return element.substr(NAMED_COLUMN.size());
    return {};
}

// The made columns that lead their table: section 18's stock-outs and the
// figures the district's counterpart section opens with.
bool leading_column(const Key& key) {
    if (key.first == STOCKOUT_LEAD) return true;
    const DistrictFigure* figure = district_figure(key.first);
    return figure && figure->leads;
}

// The columns of a table: the service figures (doses, cases,
// consultations) first, largest first by `countable`; stocks and needs after
// them; the report's own leading figures, else the counterpart's leading
// figure, at the head; at most `max_cols`.
std::vector<Key> chosen_columns(const Entries& rows, const KeyTotals& countable, std::size_t max_cols,
                                const std::vector<const base::Regex*>& lead) {
    std::vector<Key> cols;
    std::vector<std::pair<Key, double>> ranked = countable.items();
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) {
        const bool x_stock = at_date_or_need(x.first), y_stock = at_date_or_need(y.first);
        if (x_stock != y_stock) return y_stock;
        return x.second > y.second;
    });
    for (const auto& [key, total] : ranked)
        if (counted_below_ceiling(key.first) || total < report::SUSPECT_VALUE) cols.push_back(key);
    if (cols.empty())
        for (const auto& [key, total] : ranked) cols.push_back(key);
    // The report's own figures first, in the order of the entries; else the
    // counterpart's leading figure, when the section holds it.
    std::vector<Key> made;
    for (const Json* entry : rows)
        if (const Key key = report::key_of(*entry);
            leading_column(key) && std::find(made.begin(), made.end(), key) == made.end() &&
            std::find(cols.begin(), cols.end(), key) != cols.end())
            made.push_back(key);
    if (!made.empty()) {
        std::erase_if(cols, leading_column);
        cols.insert(cols.begin(), made.begin(), made.end());
    } else {
        const auto leads = [&](const Key& key) {
            return !at_date_or_need(key) && std::any_of(lead.begin(), lead.end(), [&](const base::Regex* rx) {
                       return rx->contains(key.first);
                   });
        };
        if (const auto first = std::find_if(cols.begin(), cols.end(), leads); first != cols.end())
            std::rotate(cols.begin(), first, first + 1);
    }
    if (cols.size() > max_cols) cols.resize(max_cols);
    return cols;
}

}  // namespace

bool at_date_or_need(const Key& key) {
    return AT_DATE_OR_NEED_RX().contains(key.first) || AT_DATE_OR_NEED_RX().contains(key.second);
}

std::set<std::string> banded_elements(const Entries& rows) {
    std::map<std::string, bool> all_bands;  // element -> every category an age band so far
    for (const Json* entry : rows) {
        const Key key = report::key_of(*entry);
        const bool band = !at_date_or_need(key) && AGE_BAND_RX().contains(key.second);
        auto [at, fresh] = all_bands.emplace(key.first, band);
        if (!fresh) at->second = at->second && band;
    }
    std::set<std::string> out;
    for (const auto& [element, bands] : all_bands)
        if (bands) out.insert(element);
    return out;
}

Key column_key(const Json& entry, const std::set<std::string>& banded) {
    Key key = report::key_of(entry);
    if (banded.contains(key.first)) key.second = ALL_AGES;
    return key;
}

std::string column_name(const Key& key, std::size_t width) {
    // A weekly surveillance line is named by its disease, as the district
    // report's surveillance table names it, not by its form code.
    std::string name;
    const std::string& element = key.first;
    for (const auto& [rx, en, fr] : {std::tuple{&weekly::CAS_RX(), "Suspected cases: ", "Cas suspects : "},
                                     std::tuple{&weekly::DEC_RX(), "Deaths: ", "Décès : "}})
        if (const auto m = rx->match(element)) {
            std::string disease = m->str(1);
            std::replace(disease.begin(), disease.end(), '_', ' ');
            // A tracker (deliveries, births, maternal deaths) counts events,
            // not suspected cases of a disease.
            if (weekly::NOT_DISEASE_RX().contains(disease))
                name = T("Weekly notifications: " + labels::en(disease), "Notifications hebdomadaires : " + disease);
            else
                name = T(en + labels::en(disease), fr + disease);
            break;
        }
    // A cause line of the morbidity form by its kind and its cause.
    if (name.empty()) name = report::cause_line_name(element);
    if (std::string made = made_name(element); !made.empty()) name = std::move(made);
    // The civil status centre's own count, named apart from the birth
    // declarations the maternities transmit in French as well.
    if (name.empty() && CIVREG_CENTRE_RX().contains(element))
        name = T(labels::en(report::label(element)), "Naissances enregistrées au centre d'état civil");
    if (name.empty()) name = report::disp(element, width);
    if (key.second == ALL_AGES) name += T(" (all ages)", " (tous âges)");
    return name;
}

std::string lead_name(const Key& key, std::size_t width) {
    std::string name = column_name(key, width);
    if (key.second != "default" && key.second != ALL_AGES) name += " [" + report::shown_category(key.second) + "]";
    return name;
}

std::string district_name(std::string_view stored) {
    std::string out(stored);
    for (std::size_t at; (at = out.find("District ")) != std::string::npos;) out.erase(at, 9);
    return out;
}

std::vector<const base::Regex*> section_lead(std::string_view heading) {
    if (heading.starts_with("4.")) return {&DELIV_FAC_RX()};
    if (heading.starts_with("7.")) return {&PENTA3_RX()};
    if (heading.starts_with("8.")) return {&REGION_MAL_SUSP_RX()};
    if (heading.starts_with("14.")) return {&ALL_CONS_RX()};
    return {};
}

namespace {

// The note under a table whose columns were chosen over totals that hold
// figures to validate: each column those cells could move, with the
// districts that hold them; empty when no cell could change the choice.
std::string choice_note(const std::set<std::pair<std::string, Key>>& cells) {
    std::map<Key, std::vector<std::string>> by_column;  // the stored names come in code-point order
    for (const auto& [district, key] : cells) by_column[key].push_back(district_name(district));
    std::string named;
    for (const auto& [key, districts] : by_column) {
        std::string names;
        for (const std::string& district : districts) names += (names.empty() ? "" : ", ") + district;
        named += (named.empty() ? "" : "; ") + lead_name(key, labels::UNCUT) + " (" + names + ")";
    }
    if (named.empty()) return {};
    return "_" +
           T("The columns shown and their order were chosen over totals that hold figures to validate, which "
             "could change them: ",
             "Les colonnes affichées et leur ordre ont été choisis sur des totaux comprenant des chiffres à valider, "
             "qui pourraient les changer : ") +
           base::line_safe(named) + "._";
}

// "reported by 20/21 districts", as the section's sentence counts them.
std::string reported_by(std::size_t n) {
    const std::string count = std::to_string(n);
    return T("reported by " + count + "/21 districts", "rapporté par " + count + "/21 districts");
}

// "no figure from Ravensholt": the districts a total lacks, in the order given.
std::string no_figure_from(const std::vector<std::string>& districts) {
    std::string names;
    for (const std::string& district : districts) names += (names.empty() ? "" : ", ") + district;
    return T("no figure from " + names, "aucun chiffre " + i18n::elide("de", names));
}

}  // namespace

DistrictTable district_table(const Entries& rows, std::size_t max_cols,
                             const std::vector<const base::Regex*>& lead, const Json* doc,
                             const CellToValidate& to_validate, const CellToValidate& left_open) {
    DistrictTable out;
    const std::set<std::string> banded = banded_elements(rows);
    for (const Json* entry : rows) out.by_el.add(column_key(*entry, banded), regional_entry_total(*entry));

    // The service figures (doses, cases, consultations) first, largest
    // first; stocks and needs after them, so that a section leads with what
    // its district report leads with.
    // Columns are chosen and ordered on the districts' values that can be:
    // one district's count below zero, or one no register holds, neither
    // drops its column nor moves it. A finance or contact field's column
    // is ranked by its total, and left out when that total is one no
    // register holds.
    // A district's cell past any bound (a count no register holds, a finance
    // entry the district's own sums leave out as a keying error) is a
    // figure to validate whose meant value is unknown: its column is placed
    // on its other districts' cells, and its head says that the column's
    // figures, and so its place, are to validate. Left out of the table, it
    // might have been shown: the note under the table names it as one
    // that could change the columns shown.
    KeyTotals countable;
    std::set<Key> past_bound;
    std::set<std::pair<std::string, Key>> doubtful;
    std::set<std::pair<std::string, Key>> past_cells;  // the cells past a bound, by district and column
    for (const Json* entry : rows) {
        const Key key = column_key(*entry, banded);
        if (!counted_below_ceiling(key.first)) {
            double sound = 0;
            bool past = false;
            for (const auto& item : entry_districts(*entry).items())
                if (const double v = item.value().get<double>();
                    report::FINANCE_RX().match(key.first) && v >= report::FINANCE_ENTRY_BOUND) {
                    past = true;
                    doubtful.insert({item.key(), key});
                    past_cells.insert({item.key(), key});
                } else {
                    sound += v;
                }
            if (past) past_bound.insert(key);
            countable.add(key, past ? sound : regional_entry_total(*entry));
            continue;
        }
        countable.add(key, 0);
        for (const auto& item : entry_districts(*entry).items())
            if (const double v = item.value().get<double>(); v > 0 && v < report::SUSPECT_VALUE) {
                countable.add(key, v);
            } else if (v >= report::SUSPECT_VALUE) {
                past_bound.insert(key);
                past_cells.insert({item.key(), key});
            }
    }
    out.cols = chosen_columns(rows, countable, max_cols, lead);

    std::vector<std::string> districts;
    for (const Json* entry : rows)
        for (const auto& item : entry_districts(*entry).items()) districts.push_back(item.key());
    std::sort(districts.begin(), districts.end());  // UTF-8 byte order is code-point order
    districts.erase(std::unique(districts.begin(), districts.end()), districts.end());

    // district -> (column -> value); a district without a value has no cell
    std::map<std::string, std::map<Key, double>> grid;
    for (const Json* entry : rows) {
        const Key key = column_key(*entry, banded);
        if (std::find(out.cols.begin(), out.cols.end(), key) == out.cols.end()) continue;
        for (const auto& item : entry_districts(*entry).items()) grid[item.key()][key] += item.value().get<double>();
    }

    std::string header = "| DISTRICT | ";
    std::string separator = "|---|";
    for (std::size_t i = 0; i < out.cols.size(); ++i) {
        const auto& [element, category] = out.cols[i];
        // Whole names: a long one wraps in its head rather than lose its end.
        std::string head =
            column_name({element, category == ALL_AGES ? std::string("default") : category}, labels::UNCUT);
        if (category == ALL_AGES) head += T(" [all ages]", " [tous âges]");
        else if (category != "default") head += " [" + report::shown_category(category) + "]";
        header += (i ? " | " : "") + base::cell_safe(head) + report::validate_tag(past_bound.contains(out.cols[i]));
        separator += "---|";
    }
    out.lines.push_back(header + " |");
    out.lines.push_back(separator);
    // A district's value that cannot be (below zero, one no register holds,
    // a finance entry past its bound, or counted without a cell that held no
    // number) is marked where it stands, and so is the region's total that
    // adds it.
    // A count below zero or a cell that held no number is left out of the
    // totals that choose the columns: the choice is to validate when that
    // cell, counted as it may have been meant (its size, or any count a
    // register holds), would bring its column into the table. A doubtful
    // cell of a column the table could not show either way leaves the
    // choice as it stands.
    // A cell of a column shown that `to_validate` tells (a side of a pair
    // past its whole, deaths past those recorded, a count most of whose
    // facility-months are missing, one that counts a facility's cell that
    // cannot be) has no bound on what it was meant as: any count a register
    // holds, or none, so its column's total could rise past any other or
    // lose that cell.
    KeyTotals could_be = countable;
    std::set<std::pair<std::string, Key>> opening;  // the cells that leave the choice open
    std::map<Key, double> raised;                   // what those cells could add to their column's total
    std::set<std::pair<std::string, Key>> unbound;  // the cells to validate, of no bound
    std::map<Key, double> lowered;                  // what those cells could take off their column's total
    const auto open_cell = [&](const std::string& district, const Key& key, double by) {
        could_be.add(key, by);
        raised[key] += by;
        opening.insert({district, key});
    };
    for (const Json* entry : rows) {
        const Key key = column_key(*entry, banded);
        if (!counted_below_ceiling(key.first)) continue;
        for (const auto& item : entry_districts(*entry).items())
            if (const double v = item.value().get<double>(); v < 0 || v >= report::SUSPECT_VALUE) {
                doubtful.insert({item.key(), key});
                if (v < 0) open_cell(item.key(), key, -v);
            }
        // A cell counted without a whole its facility left blank is open as
        // one that held no number.
        if (left_open)
            for (const auto& item : entry_districts(*entry).items())
                if (const double v = item.value().get<double>();
                    v >= 0 && v < report::SUSPECT_VALUE && left_open(district_name(item.key()), key))
                    open_cell(item.key(), key, report::SUSPECT_VALUE - 1);
        if (to_validate && std::find(out.cols.begin(), out.cols.end(), key) != out.cols.end())
            for (const auto& item : entry_districts(*entry).items())
                if (const double v = item.value().get<double>();
                    v >= 0 && v < report::SUSPECT_VALUE && to_validate(district_name(item.key()), key)) {
                    unbound.insert({item.key(), key});
                    lowered[key] += v;
                }
        if (doc == nullptr) continue;
        if (const auto cells = doc->find(std::string(parse::NO_NUMBER_CELLS)); cells != doc->end() && cells->is_array())
            for (const Json& cell : *cells)
                if (cell.is_object() && cell.value("element", "") == entry->value("element", "") &&
                    cell.value("category", "") == entry->value("category", "")) {
                    doubtful.insert({cell.value("district", ""), key});
                    open_cell(cell.value("district", ""), key, report::SUSPECT_VALUE - 1);
                }
    }
    std::set<Key> doubtful_cols;
    for (const auto& [district, key] : doubtful) doubtful_cols.insert(key);
    // The cells whose meant value could change the columns shown or their
    // order: a cell past a bound in a column the table leaves out, and the
    // doubtful cells (below zero, without a number, to validate) of a
    // column that, counted as they may have been meant, would change them
    // on its own: every such cell of that column is named. When only
    // several columns together would, each of their cells is named.
    std::set<std::pair<std::string, Key>> moving;
    for (const auto& [district, key] : past_cells)
        if (std::find(out.cols.begin(), out.cols.end(), key) == out.cols.end()) moving.insert({district, key});
    std::set<std::pair<std::string, Key>> open_or_unbound = opening;
    open_or_unbound.insert(unbound.begin(), unbound.end());
    const auto changes = [&](const Key& key, double by) {
        KeyTotals alone = countable;
        alone.add(key, by);
        return chosen_columns(rows, alone, max_cols, lead) != out.cols;
    };
    std::set<Key> moves;
    for (const auto& [key, by] : raised)
        if (changes(key, by)) moves.insert(key);
    const bool open_alone = !moves.empty();  // a column of open cells moves the choice on its own
    for (const auto& [district, key] : unbound)
        if (!moves.contains(key) && (changes(key, report::SUSPECT_VALUE - 1) || changes(key, -lowered[key])))
            moves.insert(key);
    for (const auto& cell : open_or_unbound)
        if (moves.contains(cell.second)) moving.insert(cell);
    if (!opening.empty()) {
        const std::vector<Key> other = chosen_columns(rows, could_be, max_cols, lead);
        if (other != out.cols && !open_alone) moving.insert(opening.begin(), opening.end());
        // The leading column's figure takes its doubt from its own cells
        // alone: a cell of another column that could take the lead leaves
        // the order to validate (the note under the table says so), not the
        // leading figure.
        if (!other.empty() && other.front() != out.cols.front())
            for (const auto& [district, key] : opening)
                if (key == out.cols.front()) out.lead_open.insert(district_name(district));
    }
    out.choice_note = choice_note(moving);
    for (const std::string& name : districts) {
        std::string line = "| " + base::cell_safe(district_name(name)) + " | ";
        const auto& cells = grid[name];
        for (std::size_t i = 0; i < out.cols.size(); ++i) {
            auto at = cells.find(out.cols[i]);
            std::string cell = at != cells.end() ? report::fmt(at->second) : std::string("\u2014");
            if (at != cells.end() && (doubtful.contains({name, out.cols[i]}) ||
                                      (to_validate && to_validate(district_name(name), out.cols[i])))) {
                cell += report::validate_tag(true);
                doubtful_cols.insert(out.cols[i]);
            }
            line += (i ? " | " : "") + cell;
        }
        out.lines.push_back(line + " |");
    }
    // A column some districts sent no figure of adds only the others: the
    // note under the table names, column by column, those its total lacks.
    // A column no district sent stands as it is.
    std::string lacking;
    for (const Key& col : out.cols) {
        std::vector<std::string> without;
        for (const std::string& name : districts)
            if (!grid[name].contains(col)) without.push_back(district_name(name));
        if (without.empty() || without.size() == districts.size()) continue;
        lacking += (lacking.empty() ? "" : T("; ", " ; ")) + lead_name(col, labels::UNCUT) + " (" +
                   reported_by(districts.size() - without.size()) + T("; ", " ; ") + no_figure_from(without) + ")";
    }
    if (!lacking.empty())
        out.lacking_note = "_" +
                           T("Region totals without the districts that sent no figure (\u2014): ",
                             "Totaux régionaux sans les districts qui n'ont envoyé aucun chiffre (\u2014) : ") +
                           base::line_safe(lacking) + "._";
    std::string total_line = "| **" + T("REGION TOTAL", "TOTAL RÉGION") + "** | ";
    for (std::size_t i = 0; i < out.cols.size(); ++i)
        total_line += (i ? " | " : "") + std::string("**") + report::fmt(out.by_el(out.cols[i])) + "**" +
                      report::validate_tag(doubtful_cols.contains(out.cols[i]));
    out.lines.push_back(total_line + " |");
    return out;
}

FacilityMap district_totals(const Entries& rows, const Key& key) {
    FacilityMap out;
    const std::set<std::string> banded = banded_elements(rows);
    for (const Json* entry : rows) {
        if (column_key(*entry, banded) != key) continue;
        for (const auto& item : entry_districts(*entry).items()) {
            const std::string name = district_name(item.key());
            double* sum = out.find(name);
            if (sum == nullptr) sum = &out.set(name, 0.0);
            *sum += item.value().get<double>();
        }
    }
    return out;
}

TieWording tie_wording(const FacilityMap& ranked, const std::vector<std::string>& top,
                       const std::vector<std::string>& bottom, const std::map<std::string, std::string>& gap_notes,
                       bool all_ranked) {
    TieWording out;
    const auto gap = [&gap_notes](const std::string& district) {
        const auto at = gap_notes.find(district);
        return at == gap_notes.end() ? std::string() : at->second;
    };
    const std::size_t n = ranked.size();
    out.all_but_one_top = top.size() >= 3 && top.size() + 1 == n;
    out.all_but_one_bottom = bottom.size() >= 3 && bottom.size() + 1 == n;
    out.every_en = all_ranked ? "Every district" : "Every district ranked";
    out.every_fr = all_ranked ? "Tous les districts" : "Tous les districts classés";
    out.other_en = all_ranked ? "every other district" : "every other district ranked";
    out.other_fr = all_ranked ? "tous les autres districts" : "tous les autres districts classés";
    out.within = [](const std::vector<std::string>&) { return std::string(); };
    if (top.size() == 1 && bottom.size() == 1) {
        out.beside = gap;
        return out;
    }
    // A tie the sentence ranks: each group's districts named with their
    // gaps after the group's one figure, a district alone at its figure
    // beside it.
    if (top.size() != n && !out.all_but_one_top && !out.all_but_one_bottom) {
        out.beside = gap;
        out.within = [gap](const std::vector<std::string>& names) {
            std::vector<std::pair<std::string, std::string>> notes;
            for (const std::string& district : names) notes.emplace_back(district, gap(district));
            return report::named_districts_missing_text(notes);
        };
        return out;
    }
    // The districts in the order the sentence names them: all of them when
    // they share one figure.
    std::vector<std::string> named = top;
    if (top.size() != n) named.insert(named.end(), bottom.begin(), bottom.end());
    std::vector<std::pair<std::string, std::string>> notes;
    for (const std::string& district : named) notes.emplace_back(district, gap(district));
    out.note = report::named_districts_missing_note(notes);
    out.beside = [](const std::string&) { return std::string(); };
    return out;
}

std::string narrative(const Entries& rows, const KeyTotals& by_el, const std::vector<Key>& cols,
                      const Json* prev_doc, std::string_view plabel_view, const std::set<std::string>& doubtful,
                      const CellToValidate& to_validate, const std::map<std::string, std::string>& gap_notes,
                      const std::map<std::string, report::LikeForLike>& compared, std::string* tie_note) {
    const Key& key = cols.front();
    const double tot = by_el(key);
    const FacilityMap dist_tot = district_totals(rows, key);
    std::set<std::string> unranked = doubtful;
    for (const auto& [district, value] : dist_tot)
        if (value < 0 || value >= report::SUSPECT_VALUE || (to_validate && to_validate(district, key)))
            unranked.insert(district);
    const bool total_doubtful = !unranked.empty();
    const FacilityMap ranked = report::without_places(dist_tot, unranked);
    const std::string name = base::line_safe(lead_name(key, labels::UNCUT));
    const std::string plabel(plabel_view);
    const std::string count = std::to_string(dist_tot.size());

    // A district of the table that sent no figure of this line is named
    // beside the count of those the total adds.
    std::set<std::string> in_table;
    for (const Json* entry : rows)
        for (const auto& item : entry_districts(*entry).items()) in_table.insert(district_name(item.key()));
    std::vector<std::string> without, without_named;
    for (const std::string& district : in_table)
        if (dist_tot.find(district) == nullptr) {
            without.push_back(district);
            without_named.push_back(base::line_safe(district));
        }
    const std::string lacking = without.empty() ? std::string() : " (" + no_figure_from(without_named) + ")";

    const std::string total = "**" + report::fmt(tot) + "**" + report::validate_tag(total_doubtful);
    std::string text = T("**" + name + "** totalled " + total + " region-wide in " + plabel + ", reported by " +
                             count + "/21 districts" + lacking + ".",
                         "**" + name + "** a totalisé " + total + " à l'échelle régionale en " + plabel +
                             ", rapporté par " + count + "/21 districts" + lacking + ".");
    if (ranked.size() >= 2) {
        // Every district of a tie is named, at the top and at the bottom.
        const std::vector<std::string> top = report::largest_keys(ranked), bottom = report::smallest_keys(ranked);
        // A ranked district's figure that lacks facility-months names them,
        // beside it or, where the sentence names a tie, under the sentence.
        const TieWording tie = tie_wording(ranked, top, bottom, gap_notes, ranked.size() == dist_tot.size());
        const std::string top_value = report::fmt(ranked.at(top.front())),
                          bottom_value = report::fmt(ranked.at(bottom.front()));
        const auto value_of = [&](const std::vector<std::string>& names, const std::string& value) {
            return value + (names.size() == 1 ? tie.beside(names.front()) : tie.within(names));
        };
        const auto names_of = [&](const std::vector<std::string>& names, std::string_view mark) {
            return names.size() == 1 ? std::string(mark) + base::line_safe(names.front()) + std::string(mark)
                                     : report::names_joined(names, mark);
        };
        const std::string leaders = names_of(top, "**"), least = names_of(bottom, "");
        if (top.size() == ranked.size() && ranked.size() >= 3)
            // Every district ranked holds one figure: no ranking, and no list
            // of every name.
            text += " " + T(tie.every_en + " recorded the same figure (" + top_value + ").",
                            tie.every_fr + " enregistrent le même chiffre (" + top_value + ").");
        else if (top.size() == ranked.size())
            text += " " + T(leaders + " recorded the same figure (" + top_value + ").",
                            leaders + " enregistrent le même chiffre (" + top_value + ").");
        else if (tie.all_but_one_top)
            // All districts but one share the lead: no ranking, one figure.
            text += " " + T(tie.every_en + " but " + least + " recorded the same figure (" + top_value + "); " +
                                least + " recorded the least (" + bottom_value + ").",
                            tie.every_fr + " sauf " + least + " enregistrent le même chiffre (" + top_value +
                                ") ; " + least + " enregistre le moins (" + bottom_value + ").");
        else if (tie.all_but_one_bottom)
            text += " " + T(leaders + " led the region (" + top_value + "); " + tie.other_en +
                                " recorded the same figure (" + bottom_value + ").",
                            leaders + " est en tête de la région (" + top_value + ") ; " + tie.other_fr +
                                " enregistrent le même chiffre (" + bottom_value + ").");
        else {
            const bool one_top = top.size() == 1, one_bottom = bottom.size() == 1;
            text += " " + T(leaders + (one_top ? " led the region (" : " shared the lead of the region (") +
                                value_of(top, top_value) + "), while " + least +
                                " recorded the least (" + value_of(bottom, bottom_value) + ").",
                            leaders + (one_top ? " est en tête" : " sont en tête") + " de la région (" +
                                value_of(top, top_value) + "), tandis " + i18n::elide("que", least) +
                                (one_bottom ? " enregistre" : " enregistrent") + " le moins (" +
                                value_of(bottom, bottom_value) + ").");
        }
        text += report::not_ranked_sentence({unranked.begin(), unranked.end()});
        if (tie_note) *tie_note = tie.note;
        else if (!tie.note.empty()) text += " " + tie.note;
    }
    if (prev_doc == nullptr) return text;

    KeyTotals prev;
    const Entries previous_entries(report::indicators(*prev_doc));
    const std::set<std::string> banded = banded_elements(previous_entries);
    for (const Json* entry : previous_entries) prev.add(column_key(*entry, banded), regional_entry_total(*entry));
    const double previous = prev(key);
    if (previous == 0) return text;
    // A district whose count now is not zero and that the previous period
    // holds on none of this line, though it reported then, is missing from
    // the previous total: no change is drawn from the two, and the district
    // is named. One at zero now moves neither total.
    std::set<std::string> on_line_before, reported_before;
    for (const Json* entry : previous_entries) {
        const bool on_line = column_key(*entry, banded) == key;
        for (const auto& item : entry_districts(*entry).items())
            (on_line ? on_line_before : reported_before).insert(district_name(item.key()));
    }
    std::string left_out;
    for (const auto& [district, value] : dist_tot)
        if (value != 0 && !on_line_before.contains(district) && reported_before.contains(district))
            left_out += (left_out.empty() ? "" : ", ") + base::line_safe(district);
    if (!left_out.empty())
        return text + " " +
               T("The previous period (" + report::fmt(previous) + ") holds no count of this line for " + left_out +
                     ", so no change is drawn.",
                 "La période précédente (" + report::fmt(previous) + ") ne porte aucun effectif de cette ligne pour " +
                     left_out + " : aucune évolution n'est tirée.");
    // So is a district the previous total counts on this line, not zero,
    // that sent none of it now: the total lacks it.
    const FacilityMap prev_tot = district_totals(previous_entries, key);
    std::string gone;
    for (const std::string& district : without)
        if (const double* before = prev_tot.find(district); before != nullptr && *before != 0)
            gone += (gone.empty() ? "" : ", ") + base::line_safe(district);
    if (!gone.empty())
        return text + " " +
               T("This period holds no count of this line for " + gone + ", which the previous period (" +
                     report::fmt(previous) + ") counts, so no change is drawn.",
                 "Cette période ne porte aucun effectif de cette ligne pour " + gone +
                     ", que la période précédente (" + report::fmt(previous) + ") compte : aucune évolution n'est tirée.");
    // A district whose figure lacks facility-months in one period and not
    // alike in the other leaves the two totals unlike: the change is counted
    // over the districts whose facilities sent every month of both.
    std::set<std::string> districts;
    for (const auto& [district, value] : dist_tot) districts.insert(district);
    for (const auto& [district, value] : prev_tot) districts.insert(district);
    // A weekly column's gaps are the weeks of the districts' summaries.
    const bool weekly = std::any_of(compared.begin(), compared.end(), [](const auto& c) { return c.second.in_weeks; });
    std::string unlike;
    double like_now = 0, like_before = 0;
    for (const std::string& district : districts) {
        const auto at = compared.find(district);
        if (at == compared.end() || at->second.alike) {
            like_now += report::value_or_zero(dist_tot, district);
            like_before += report::value_or_zero(prev_tot, district);
            continue;
        }
        std::size_t months = 0;
        std::string weeks;
        for (const auto& [place, lacking] : at->second.left_out) {
            months += lacking.size();
            for (const std::string& week : lacking) weeks += (weeks.empty() ? "" : ", ") + week;
        }
        // Each district with its facility-months, each facility with the
        // months it lacks in either period, for the reader to find them.
        const std::string n = std::to_string(months);
        unlike += (unlike.empty() ? "" : ", ") + base::line_safe(district) + " (" +
                  (weekly ? (months == 1 ? T("1 week: ", "1 semaine : ") : T(n + " weeks: ", n + " semaines : ")) + weeks
                   : (months == 1 ? T("1 facility-month: ", "1 mois de formation : ")
                                  : T(n + " facility-months: ", n + " mois de formation : ")) +
                         report::left_out_text(at->second)) +
                  ")";
    }
    // A total holding a district's count below zero is a figure to
    // validate, and so is its change.
    const bool change_doubtful = total_doubtful || tot < 0 || previous < 0;
    if (!unlike.empty() && like_before == 0)
        return text + " " +
               T("Compared with the previous period (" + report::fmt(previous) + "), no change is drawn: " +
                     (change_doubtful ? "this total is a figure to validate, and " : "") +
                     (weekly ? "the two totals lack different weeks (" : "the two totals lack different facility-months (") +
                     unlike + ").",
                 "Par rapport à la période précédente (" + report::fmt(previous) +
                     "), aucune évolution n'est tirée : " +
                     (change_doubtful ? "ce total est un chiffre à valider, et " : "") +
                     (weekly ? "les deux totaux n'ont pas les mêmes semaines manquantes ("
                             : "les deux totaux n'ont pas les mêmes mois de formation manquants (") +
                     unlike + ").");
    if (!unlike.empty()) {
        const double like_ch = 100.0 * (like_now - like_before) / like_before;
        const std::string like_change =
            "**" + i18n::fpct(std::fabs(like_ch)) + "**" + report::validate_tag(change_doubtful);
        const std::string over_en = weekly ? "Over the districts whose weekly summary holds every week of both periods, this is "
                                           : "Over the districts whose facilities sent this line in every month of both periods, this is ";
        const std::string over_fr = weekly ? "Sur les districts dont le résumé hebdomadaire porte chaque semaine des deux périodes, soit "
                                           : "Sur les districts dont les formations ont envoyé cette ligne chaque mois des deux périodes, soit ";
        const std::string why_en = weekly ? "); not counted, their weeks not all received in one period or both: "
                                          : "); not counted, their facility-months not all received in one period or both: ";
        const std::string why_fr = weekly ? ") ; non comptés, faute d'avoir reçu toutes leurs semaines dans l'une des périodes "
                                            "ou les deux : "
                                          : ") ; non comptés, faute d'avoir reçu tous les mois de leurs formations dans l'une "
                                            "des périodes ou les deux : ";
        return text + " " +
               T(over_en + std::string(like_ch >= 0 ? "an increase" : "a decrease") + " of " + like_change +
                     " against the previous period (" + report::fmt(like_before) + " → " + report::fmt(like_now) +
                     why_en + unlike + ".",
                 over_fr + std::string(like_ch >= 0 ? "une hausse" : "une baisse") + " de " + like_change +
                     " par rapport à la période précédente (" + report::fmt(like_before) + " → " +
                     report::fmt(like_now) + why_fr + unlike + ".");
    }
    const double ch = 100.0 * (tot - previous) / previous;
    const std::string change = "**" + i18n::fpct(std::fabs(ch)) + "**" + report::validate_tag(change_doubtful);
    text += " " + T("Compared with the previous period (" + report::fmt(previous) + "), this is " +
                        (ch >= 0 ? "an increase" : "a decrease") + " of " + change + ".",
                    "Par rapport à la période précédente (" + report::fmt(previous) + "), soit " +
                        (ch >= 0 ? "une hausse" : "une baisse") + " de " + change + ".");
    return text;
}

}  // namespace corvane::legacy::halvern::regional_report
