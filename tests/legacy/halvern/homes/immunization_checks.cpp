#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/homes/section_checks.hpp"
#include "legacy/halvern/report.hpp"

namespace {

namespace fs = std::filesystem;
namespace region = corvane::testing::region;
using Json = corvane::legacy::halvern::report::Json;

// The stock lines the wastage table reads, by the column that shows them.
struct StockLine {
    const char* en;
    const char* fr;
    const char* element;  // the line of the form's stock block, searched in the element's name
};
constexpr std::array<StockLine, 4> STOCK_LINES = {{
    {"Penta", "Penta", R"(RMA\d{4}_7\.3_4\.DTC)"},
    {"PCV-13", "PCV-13", R"(RMA\d{4}_7\.3_5\.PNEUMO)"},
    {"BCG", "BCG", R"(RMA\d{4}_7\.3_1\.B\.C\.G)"},
    {"Measles/RR", "Rougeole/RR", R"(RMA\d{4}_7\.3_8\.RR)"},
}};

// A card's movements of one month: opening, received, used.
struct Card {
    std::optional<double> opening;
    double received = 0, used = 0;
};

// "-1,234" in English, "-1 234" in French (a no-break space).
std::string count_text(double v, bool fr) {
    const long n = std::lround(std::fabs(v));
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += fr ? "\u00A0" : ",";
        out += digits[i];
    }
    return (v < 0 ? "-" : "") + out;
}

// "Jan 2026", "janvier 2026".
std::string month_words(const std::string& month, bool fr) {
    static const std::array<const char*, 12> en = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const std::array<const char*, 12> french = {"janvier", "février",  "mars",     "avril",
                                                       "mai",     "juin",     "juillet",  "août",
                                                       "septembre", "octobre", "novembre", "décembre"};
    const auto m = static_cast<std::size_t>(std::stoi(month.substr(4, 2)) - 1);
    return std::string(fr ? french.at(m) : en.at(m)) + " " + month.substr(0, 4);
}

}  // namespace

void check_wastage_over_cards_below_zero(const Document& d) {
    const std::vector<std::string>& lines = d.lines;
    const fs::path& tree = d.tree;
    const std::string& district_file = d.file;
    const std::vector<std::string>& months = corvane::testing::region::Q1_2026;
    const bool fr = d.fr;
    const fs::path meta = tree / "_metadata";
    std::map<std::string, std::size_t> elements;  // stock element id -> its STOCK_LINES row
    for (const auto& element : Json::parse(corvane::base::read_file(meta / "all_dataelements.json")))
        for (std::size_t k = 0; k < STOCK_LINES.size(); ++k)
            if (corvane::base::Regex(STOCK_LINES[k].element, corvane::base::Regex::IGNORECASE)
                    .search(element.at("name").get<std::string>()))
                elements[element.at("id").get<std::string>()] = k;
    // Every stock line the table shows is found in the catalogue, so that a
    // card of each is counted.
    for (std::size_t k = 0; k < STOCK_LINES.size(); ++k)
        EXPECT_TRUE(std::any_of(elements.begin(), elements.end(), [&](const auto& e) { return e.second == k; }))
            << "no element of the stock line " << STOCK_LINES[k].en;
    std::map<std::string, std::string> combos, units;  // id -> name
    const Json bundle = Json::parse(corvane::base::read_file(meta / "meta_bundle.json"));
    for (const auto& combo : bundle.at("categoryOptionCombos"))
        combos[combo.at("id").get<std::string>()] = combo.at("name").get<std::string>();
    for (const auto& unit : Json::parse(corvane::base::read_file(meta / "orgunit_tree_LM.json")))
        units[unit.at("id").get<std::string>()] = unit.at("name").get<std::string>();

    // (org unit, stock line) -> month -> its card; and the doses used over
    // the months. One value per DHIS2 key, the first met; deleted rows out.
    std::map<std::pair<std::string, std::size_t>, std::map<std::string, Card>> cards;
    std::map<std::pair<std::string, std::size_t>, double> used;
    for (const std::string& month : months) {
        const fs::path file = tree / month / ("LM_" + month + "_" + district_file + ".csv");
        ASSERT_TRUE(fs::exists(file)) << file;
        std::set<std::vector<std::string>> seen;
        region::for_each_row(file, [&](const region::ExportRow& r) {
            const auto line = elements.find(r.element);
            if (line == elements.end() || r.deleted) return;
            // A value with a sign: the card's balances go below zero.
            const std::optional<double> value = region::export_value(r.value);
            if (!value) return;
            const double v = *value;
            if (!seen.insert({r.element, r.period, r.unit, r.combo, r.attribute}).second) return;
            const auto combo_at = combos.find(r.combo);
            const std::string combo = combo_at == combos.end() ? std::string() : combo_at->second;
            const std::pair<std::string, std::size_t> key{r.unit, line->second};
            Card& card = cards[key][month];
            if (combo == "Stock au début du mois") card.opening = card.opening.value_or(0) + v;
            else if (combo == "Quantité reçue") card.received += v;
            else if (combo == "Quantité consommée") {
                card.used += v;
                used[key] += v;
            }
        });
    }

    // The cards that closed a month below zero, of a line the period
    // consumed from (only such a card has a wastage rate), each with its
    // months: "-191 in Jan 2026".
    std::vector<std::pair<std::pair<std::string, std::size_t>, std::vector<std::string>>> overdrawn;
    for (const auto& [key, by_month] : cards) {
        std::vector<std::string> below;
        for (const auto& [month, card] : by_month)
            if (const double closing = card.opening.value_or(0) + card.received - card.used;
                card.opening && closing < 0)
                below.push_back(count_text(closing, fr) + (fr ? " en " : " in ") + month_words(month, fr));
        if (!below.empty() && used[key] > 0) overdrawn.emplace_back(key, std::move(below));
    }

    // The wastage table: its antigen columns and each facility's cells.
    const std::string heading =
        fr ? "### Taux de perte de vaccins par formation sanitaire" : "### Vaccine wastage rate per health facility";
    const std::vector<std::string> body = section_body(lines, "7.");
    const auto at = std::find(body.begin(), body.end(), heading);
    // No table, no wastage printed: a section that says it has no
    // immunisation data, or no target population for its doses (no
    // coverage to give without the year's population); any other has the
    // table of a card consumed from.
    if (at == body.end()) {
        const std::string no_data = fr ? "_Aucune donn\u00E9e de vaccination rapport\u00E9e dans DHIS2"
                                       : "_No immunization data reported in DHIS2";
        const std::string no_target = fr ? "_Des doses de vaccination sont enregistr\u00E9es pour cette p\u00E9riode, mais"
                                         : "_Immunization doses are recorded for this period, but";
        const bool said = std::any_of(body.begin(), body.end(), [&](const std::string& l) {
            return l.starts_with(no_data) || l.starts_with(no_target);
        });
        EXPECT_TRUE(said || overdrawn.empty())
            << "no wastage table, though a card consumed from closed below zero ("
            << (overdrawn.empty() ? std::string() : overdrawn.front().second.front()) << ")";
        return;
    }
    std::vector<std::string> heads;
    std::map<std::string, std::vector<std::string>> table;  // facility -> its cells
    std::vector<std::string> notes;                          // the lines after the table, to the next heading
    auto row = std::find_if(at, body.end(), [](const std::string& l) { return l.starts_with("| "); });
    if (row != body.end()) heads = region::cells(*row++);
    for (; row != body.end() && row->starts_with("|"); ++row)
        if (!row->starts_with("|---")) table[region::cells(*row).at(0)] = region::cells(*row);
    for (; row != body.end() && !row->starts_with("#"); ++row) notes.push_back(*row);
    const std::string to_validate = fr ? "\u00C0 valider" : "To validate";
    const std::string note_opening = fr ? "_Chiffre \u00E0 valider : perte calcul\u00E9e sur une fiche de stock close "
                                          "sous z\u00E9ro"
                                        : "_Figure to validate: wastage over a stock card that closed below zero";

    for (const auto& [key, below] : overdrawn) {
        const auto& [unit, line] = key;
        const std::string facility = units.count(unit) ? units.at(unit) : unit;
        const std::string antigen = fr ? STOCK_LINES[line].fr : STOCK_LINES[line].en;
        SCOPED_TRACE(facility + ", " + antigen);
        const auto column = std::find(heads.begin(), heads.end(), antigen);
        const auto cells_of = table.find(facility);
        if (column == heads.end() || cells_of == table.end()) {
            ADD_FAILURE() << "no wastage cell for a card that closed below zero (" << below.front() << ")";
            continue;
        }
        const auto k = static_cast<std::size_t>(column - heads.begin());
        EXPECT_EQ(cells_of->second.at(k), to_validate)
            << "a wastage over a stock card that closed below zero, printed as a fact (" << below.front() << ")";
        // The note under the table names the facility, the vaccine and each
        // month with its closing.
        std::string named_card = antigen + (fr ? " : " : ": ");
        for (std::size_t i = 0; i < below.size(); ++i) named_card += (i ? ", " : "") + below[i];
        const bool named = std::any_of(notes.begin(), notes.end(), [&](const std::string& note) {
            const std::size_t from = note.find(facility + " (");
            if (!note.starts_with(note_opening) || from == std::string::npos) return false;
            const std::size_t open = from + facility.size() + 2;
            return note.substr(open, note.find(')', open) - open).find(named_card) != std::string::npos;
        });
        EXPECT_TRUE(named) << "the note under the wastage table does not name the card: " << named_card;
    }
}
