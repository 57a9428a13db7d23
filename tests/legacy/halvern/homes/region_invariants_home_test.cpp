// Every document of the whole region's run, the 21 districts' reports of
// 2026Q1 and the regional report, in English and in French, keeps its
// invariants: no rate that cannot exceed 100 % printed above it unless
// marked to validate, every count a sentence states equal to the rows or
// names it lists (or it says how many more), and every figure of the
// campaign, weekly and TB cohort tables equal to the test's own sum of the
// exports, one value per DHIS2 key. Each check takes one Document and reads
// it by the words of its language (Words).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/report.hpp"
#include "support/support.hpp"

namespace t = corvane::testing;
namespace report = corvane::legacy::halvern::report;
using namespace corvane::testing::region;

namespace {

// ---- the invariants every document keeps

// The sums of one export by element name and by (element name, the
// category option combination's name) or (element name, period), one value
// per key (the first met), deleted rows out; `keep` picks the rows by their
// period. With the org units each element lists a value other than 0 for.
struct ExportSums {
    std::map<std::string, double> by_element;
    std::map<std::pair<std::string, std::string>, double> by_combo, by_period;
    std::map<std::string, std::set<std::string>> units;
};
ExportSums export_sums(const fs::path& root, const fs::path& file, const std::function<bool(const std::string&)>& keep) {
    std::map<std::string, std::string> names, combos;
    for (const auto& element : report::Json::parse(corvane::base::read_file(root / "_metadata" / "all_dataelements.json")))
        names[element.at("id").get<std::string>()] = element.at("name").get<std::string>();
    const report::Json bundle = report::Json::parse(corvane::base::read_file(root / "_metadata" / "meta_bundle.json"));
    for (const auto& combo : bundle.at("categoryOptionCombos"))
        combos[combo.at("id").get<std::string>()] = combo.at("name").get<std::string>();
    ExportSums out;
    std::set<std::vector<std::string>> seen;
    if (!fs::exists(file)) return out;
    for_each_row(file, [&](const ExportRow& r) {
        if (r.deleted || !keep(r.period)) return;
        const std::optional<double> v = export_value(r.value);
        if (!v || !seen.insert({r.element, r.period, r.unit, r.combo, r.attribute}).second) return;
        const std::string& name = names[r.element];
        out.by_element[name] += *v;
        out.by_combo[{name, combos[r.combo]}] += *v;
        out.by_period[{name, r.period}] += *v;
        // A unit that sent 0 reported the line; one that left it blank did not.
        out.units[name].insert(r.unit);
    });
    return out;
}

// The rows of the first table after the line `at` (its header included).
std::vector<std::vector<std::string>> table_after(const Lines& lines, std::size_t at) {
    std::vector<std::vector<std::string>> out;
    for (; at < lines.size() && !lines[at].starts_with("| "); ++at)
        if (at + 1 < lines.size() && lines[at].starts_with("## ")) return out;
    for (; at < lines.size() && lines[at].starts_with("|"); ++at)
        if (!lines[at].starts_with("|---")) out.push_back(cells(lines[at]));
    return out;
}

std::string without_grade(std::string cell) {
    if (cell.starts_with("{{") && cell.size() > 5 && cell[3] == '}') cell.erase(0, 5);
    return cell;
}

// What the checks read a document by, in each language: the report's own
// words for the figures they look for, and the patterns of its numbers.
struct Words {
    // Counts and the lists they count.
    std::map<std::string, int> count_words;  // "Ten" -> 10
    corvane::base::Regex causes, listed, more, tracked, campaigns_in;
    std::string and_word, tracer_table;
    // The campaign tables and their headlines.
    std::string campaign_table;
    corvane::base::Regex campaign_headline;
    // The weekly table.
    std::string weekly_table, weekly_head;
    corvane::base::Regex other_diseases;
    std::string notified;  // the sentence of the cases notified, group 1 their count
    // The TB cohort's outcome table.
    std::string cohort_year, registered;  // group 1 the cohort's year; the registered cases
    std::string outcome_table, outcome_head, no_outcome;
    std::map<std::string, std::string> outcomes;  // the outcome (as tb_outcome_of names it) -> its row
};

const Words& words_of(const Document& d) {
    using corvane::base::Regex;
    static const Words en{
        {{"One", 1}, {"Two", 2}, {"Three", 3}, {"Four", 4}, {"Five", 5},
         {"Six", 6}, {"Seven", 7}, {"Eight", 8}, {"Nine", 9}, {"Ten", 10}},
        // "N principal causes" over the next table of causes.
        Regex(R"(\b(One|Two|Three|Four|Five|Six|Seven|Eight|Nine|Ten|\d+) principal causes)"),
        // "**N** … : A, B and C", the names listed after the colon, or "and N more".
        Regex(R"(\*\*(\d+)\*\* (?:supplementary campaign\(s\)[^:]*|did not report any data in [^*]*\*\*)?: ([^.]+))"),
        Regex(R"(and (\d+) (?:more|others?))"),
        Regex(R"(tracked \*\*(\d+)\*\* national tracer medicines)"),
        Regex(R"(supplementary campaign\(s\) in \*\*(\d+)/21\*\* districts)"),
        " and ",
        "| Tracer drug |",
        " — indicator | Value | Facilities |",
        Regex(R"(^\*\*(.+?)\*\* — [^:]+: \*\*([\d,]+)\*\*)"),
        "| Disease under surveillance |",
        "Disease under surveillance",
        Regex(R"(^Other diseases \((\d+)\)$)"),
        R"(the district notified \*\*([\d,]+)\*\* suspected cases)",
        R"(\((\d{4}) cohort)",
        R"(of the ([\d,]+) registered cases)",
        "| Treatment outcome |",
        "Treatment outcome",
        "Not evaluated (no outcome",
        {{"Cured", "Cured"}, {"Completed", "Completed"}, {"Died", "Died"}, {"Failed", "Failed"},
         {"Lost to follow-up", "Lost to follow-up"}, {"Not evaluated", "Not evaluated"}, {"Transferred", "Transferred"}},
    };
    static const Words fr{
        {{"Un", 1}, {"Une", 1}, {"Deux", 2}, {"Trois", 3}, {"Quatre", 4}, {"Cinq", 5},
         {"Six", 6}, {"Sept", 7}, {"Huit", 8}, {"Neuf", 9}, {"Dix", 10}},
        Regex(R"(\b(Un|Une|Deux|Trois|Quatre|Cinq|Six|Sept|Huit|Neuf|Dix|\d+) principales causes)"),
        Regex(R"(\*\*(\d+)\*\* (?:campagne\(s\) supplémentaire\(s\)[^:]*|n'(?:a|ont) transmis aucune donnée durant [^*]*\*\* )?: ([^.]+))"),
        Regex(R"(et (\d+) autres?)"),
        Regex(R"(suivi \*\*(\d+)\*\* médicaments traceurs nationaux)"),
        Regex(R"(campagne\(s\) supplémentaire\(s\) dans \*\*(\d+)/21\*\* districts)"),
        " et ",
        "| Médicament traceur |",
        " — indicateur | Valeur | Formations |",
        Regex("^\\*\\*(.+?)\\*\\* — [^:]+ : \\*\\*([\\d\u00A0]+)\\*\\*"),
        "| Maladie sous surveillance |",
        "Maladie sous surveillance",
        Regex(R"(^Autres maladies \((\d+)\)$)"),
        "le district a notifié \\*\\*([\\d\u00A0]+)\\*\\* cas suspects",
        R"(\(cohorte (\d{4}))",
        "des ([\\d\u00A0]+) cas enregistrés",
        "| Résultat du traitement |",
        "Résultat du traitement",
        "Non évalués (aucun résultat",
        {{"Cured", "Guéris"}, {"Completed", "Traitement terminé"}, {"Died", "Décédés"}, {"Failed", "Échecs"},
         {"Lost to follow-up", "Perdus de vue"}, {"Not evaluated", "Non évalués"}, {"Transferred", "Transférés"}},
    };
    return d.fr ? fr : en;
}

// Every count a sentence states is the rows or names it lists (or it says
// how many more).
void check_counts_against_lists(const Document& d) {
    const Words& w = words_of(d);
    const Lines& lines = d.lines;
    const auto against = [&](const std::string& line, const std::string& stated, const std::string& listed) {
        ADD_FAILURE() << "a count against its list: " << line << ": " << stated << " against " << listed;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (const auto m = w.causes.search(line)) {
            const std::string n = m->str(1);
            const int stated = w.count_words.contains(n) ? w.count_words.at(n) : std::stoi(n);
            const auto table = table_after(lines, i + 1);
            const int rows = table.empty() ? 0 : static_cast<int>(table.size()) - 1;
            if (!table.empty() && table.front().at(0) == "Cause" && rows != stated)
                against(line.substr(0, 160), std::to_string(stated), std::to_string(rows) + " rows");
        }
        if (const auto m = w.listed.search(line)) {
            const int stated = std::stoi(m->str(1));
            std::string names = m->str(2);
            int count = 0, extra = 0;
            if (const auto x = w.more.search(names)) extra = std::stoi(x->str(1));
            std::size_t at = 0;
            while (true) {
                ++count;
                const std::size_t comma = names.find(", ", at), and_ = names.find(w.and_word, at);
                const std::size_t next = std::min(comma, and_);
                if (next == std::string::npos) break;
                at = next + (next == comma ? 2 : w.and_word.size());
            }
            if (extra) count = count - 1 + extra;
            if (count != stated) against(line.substr(0, 200), std::to_string(stated), std::to_string(count) + " named");
        }
        if (const auto m = w.tracked.search(line)) {
            for (std::size_t j = i; j < lines.size() && !lines[j].starts_with("## ") ; ++j)
                if (lines[j].starts_with(w.tracer_table)) {
                    const int rows = static_cast<int>(table_after(lines, j).size()) - 1;
                    if (rows != std::stoi(m->str(1))) against(line.substr(0, 160), m->str(1), std::to_string(rows) + " rows");
                    break;
                }
        }
        if (const auto m = w.campaigns_in.search(line)) {
            const int rows = static_cast<int>(table_after(lines, i + 1).size()) - 2;  // less the header and the total
            if (rows != std::stoi(m->str(1))) against(line.substr(0, 160), m->str(1), std::to_string(rows) + " rows");
        }
    }
}

// The weekly form's diseases, as the district's table names them in
// English and in French.
const std::map<std::string, std::pair<std::string, std::string>>& weekly_diseases() {
    static const std::map<std::string, std::pair<std::string, std::string>> names = {
        {"Paludisme", {"Malaria", "Paludisme"}},
        {"Syndrome_grippal", {"Influenza-like illness", "Syndrome grippal"}},
        {"Diarrhée_avec_deshydration", {"Diarrhoea with dehydration", "Diarrhée avec deshydration"}},
        {"Fièvres_typhoides", {"Typhoid fever", "Fièvres typhoides"}},
        {"Diarrhée_sanglante", {"Bloody diarrhoea", "Diarrhée sanglante"}},
        {"Morsures_de_chien", {"Dog bites", "Morsures de chien"}},
        {"Morsures_de_serpent", {"Snake bites", "Morsures de serpent"}},
        {"Rougeole", {"Measles", "Rougeole"}},
        {"Choléra", {"Cholera", "Choléra"}},
        {"SRAS", {"SARI (severe acute respiratory infection)", "SRAS"}},
        {"Méningite", {"Meningitis", "Méningite"}},
        {"PFA", {"Acute flaccid paralysis (AFP)", "PFA"}},
        {"COVID19", {"COVID-19", "COVID19"}},
        {"Envenimation", {"Envenomation", "Envenimation"}},
        {"Pian", {"Yaws", "Pian"}},
        {"Coqueluche", {"Whooping cough", "Coqueluche"}},
        {"Dengue", {"Dengue", "Dengue"}},
        {"Fièvres_Jaune", {"Yellow fever", "Fièvres Jaune"}},
        {"Tétanos_néonatal", {"Neonatal tetanus", "Tétanos néonatal"}},
        {"Monkey_pox", {"Mpox", "Monkey pox"}},
        {"Ulcère_de_Buruli", {"Buruli ulcer", "Ulcère de Buruli"}},
        {"Lèpre", {"Leprosy", "Lèpre"}},
    };
    return names;
}

// The campaigns: each row of a campaign's table is the sum of one line of
// the district's campaign export, with the org units it lists. Returns
// each campaign's headline figure.
std::map<std::string, double> check_campaign_tables(const Document& d) {
    const Words& w = words_of(d);
    const auto year = [](const std::string& period) { return period == "2026"; };
    ExportSums camp = export_sums(d.tree, d.tree / "2026" / ("CAMP_2026_" + d.file + ".csv"), year);
    const Lines campaigns = section_of(d.lines, "7b.");
    for (std::size_t i = 0; i < campaigns.size(); ++i) {
        if (!campaigns[i].starts_with("| ") || campaigns[i].find(w.campaign_table) == std::string::npos) continue;
        const auto table = table_after(campaigns, i);
        for (std::size_t r = 1; r < table.size(); ++r) {
            const std::optional<double> value = d.number(table[r].at(1)), units = d.number(table[r].at(2));
            const bool found = std::any_of(camp.by_element.begin(), camp.by_element.end(), [&](const auto& e) {
                return value == e.second && units == static_cast<double>(camp.units[e.first].size());
            });
            EXPECT_TRUE(found) << "a campaign row that no line of the export sums to, one value per key: "
                               << campaigns[i].substr(0, 60) << " " << table[r].at(0) << " " << table[r].at(1) << " ("
                               << table[r].at(2) << " facilities)";
        }
    }
    std::map<std::string, double> headlines;  // campaign -> its figure
    for (const std::string& line : campaigns)
        if (const auto m = w.campaign_headline.search(line)) {
            const std::optional<double> v = d.number(m->str(2));
            headlines[m->str(1)] = v.value_or(-1);
            EXPECT_TRUE(std::any_of(camp.by_element.begin(), camp.by_element.end(),
                                    [&](const auto& e) { return v == e.second; }))
                << "a campaign headline that no line of the export sums to: " << line.substr(0, 200);
        }
    return headlines;
}

// The weekly table: each disease's cases and deaths of weeks 1 to 13.
void check_weekly_table(const Document& d) {
    const Words& w = words_of(d);
    const auto weeks = [](const std::string& period) {
        if (!period.starts_with("2026W")) return false;
        const int week = std::stoi(period.substr(5));
        return week >= 1 && week <= 13;
    };
    std::optional<fs::path> weekly_file;
    for (const auto& f : fs::directory_iterator(d.tree / "_weekly"))
        if (corvane::base::path_text(f.path().filename()).starts_with("MAPEWK_" + d.file + "_")) weekly_file = f.path();
    ASSERT_TRUE(weekly_file);
    const ExportSums weekly = export_sums(d.tree, *weekly_file, weeks);
    const Lines surveillance = section_of(d.lines, "11.");
    double notified = 0;
    for (const auto& [element, v] : weekly.by_element)
        if (element.starts_with("MAPE16_DS_Cas_") && element != "MAPE16_DS_Cas_Accouchements") notified += v;
    std::optional<double> tabled;  // the table's cases added
    for (std::size_t i = 0; i < surveillance.size(); ++i) {
        if (!surveillance[i].starts_with(w.weekly_table)) continue;
        tabled = 0;
        std::set<std::string> listed;  // the diseases of the rows, as the export names them
        for (const auto& row : table_after(surveillance, i)) {
            if (row.at(0) == w.weekly_head) continue;
            *tabled += d.number(row.at(1)).value_or(0);
            // The rest, in one row: the diseases with cases that no row
            // above names, and their cases.
            if (const auto rest = w.other_diseases.fullmatch(row.at(0))) {
                double cases = 0;
                int diseases = 0;
                for (const auto& [element, v] : weekly.by_element)
                    if (element.starts_with("MAPE16_DS_Cas_") && element != "MAPE16_DS_Cas_Accouchements" && v != 0 &&
                        !listed.contains(element)) {
                        cases += v;
                        ++diseases;
                    }
                EXPECT_EQ(d.number(row.at(1)), cases) << "weekly cases of " << row.at(0);
                EXPECT_EQ(std::stoi(rest->str(1)), diseases) << "the diseases of " << row.at(0);
                continue;
            }
            const auto disease = std::find_if(weekly_diseases().begin(), weekly_diseases().end(), [&](const auto& e) {
                return (d.fr ? e.second.second : e.second.first) == row.at(0);
            });
            if (disease == weekly_diseases().end()) {
                ADD_FAILURE() << "a disease of the weekly table the test does not know: " << row.at(0);
                continue;
            }
            const auto of = [&](const std::string& element) {
                const auto at = weekly.by_element.find(element);
                return at == weekly.by_element.end() ? 0.0 : at->second;
            };
            EXPECT_EQ(d.number(row.at(1)), of("MAPE16_DS_Cas_" + disease->first)) << "weekly cases of " << row.at(0);
            listed.insert("MAPE16_DS_Cas_" + disease->first);
            // The form's own death line and the district summary's count
            // the same deaths: a week takes the larger.
            std::map<int, double> deaths;  // week -> its deaths
            for (const std::string& element : {"MAPE16_DS_Décès_" + disease->first, "MAPE_Décès_" + disease->first})
                for (const auto& [key, v] : weekly.by_period)
                    if (key.first == element) {
                        const int week = std::stoi(key.second.substr(5));
                        deaths[week] = std::max(deaths[week], v);
                    }
            // No death line in the period: the deaths are missing, not 0.
            std::optional<double> died;
            for (const auto& [week, v] : deaths) died = died.value_or(0) + v;
            EXPECT_EQ(d.number(row.at(2)), died) << "weekly deaths of " << row.at(0);
        }
    }
    const std::optional<double> stated = printed(surveillance, w.notified, d.fr);
    EXPECT_EQ(stated, notified) << "the cases the weekly form notified";
    if (tabled) EXPECT_EQ(*tabled, stated) << "the weekly table's cases added, against the cases its sentence states";
}

// The TB cohort: each outcome of the district's table is the sum of its
// outcome lines, and the registered cases the cohort lines'.
void check_tb_cohort_table(const Document& d) {
    const Words& w = words_of(d);
    const Lines tb = section_of(d.lines, "10.");
    const std::optional<double> year = printed(tb, w.cohort_year);
    if (!year) return;
    const ExportSums pnlt =
        export_sums(d.tree, d.tree / "_pnlt" / ("PNLT_" + std::to_string(int(*year)) + "_" + d.file + ".csv"),
                    [](const std::string&) { return true; });
    std::map<std::string, double> outcomes;  // by the row that names them
    double cohort = 0;
    for (const auto& [key, v] : pnlt.by_combo) {
        std::string lower = key.first;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (key.first.find("PNLT_4.2_TB_R") == std::string::npos) continue;
        if (lower.find("cohorte") != std::string::npos) cohort += v;
        else if (const auto o = tb_outcome_of(key.second)) outcomes[w.outcomes.at(*o)] += v;
    }
    for (std::size_t i = 0; i < tb.size(); ++i) {
        if (!tb[i].starts_with(w.outcome_table)) continue;
        if (const auto base = printed({tb[i]}, w.registered, d.fr)) EXPECT_EQ(*base, cohort) << tb[i];
        for (const auto& row : table_after(tb, i)) {
            if (row.at(0) == w.outcome_head) continue;
            const std::string label = without_grade(row.at(0));
            if (label.starts_with(w.no_outcome)) continue;  // counted line by line, by check_tb_cohort_lines
            const double want = outcomes.contains(label) ? outcomes.at(label) : -1;
            EXPECT_EQ(d.number(row.at(1)), want) << "TB cohort outcome " << label << " (" << std::to_string(int(*year)) << ")";
        }
    }
}

// The key coverage sentence ranks two different indicators, or names the
// one it can rank alone: never one indicator as both strongest and weakest.
void check_key_coverage_ranking(const Document& d) {
    using corvane::base::Regex;
    static const Regex en(R"((?:strongest performance was|strongest on) \*\*([^*]+)\*\*.*(?:while|weakest on) \*\*([^*]+)\*\*)");
    static const Regex fr(R"((?:meilleure performance revient à|meilleure sur) \*\*([^*]+)\*\*.*(?:tandis qu(?:e |')|plus faible sur )\*\*([^*]+)\*\*)");
    for (const std::string& line : d.lines)
        if (const auto m = (d.fr ? fr : en).search(line))
            EXPECT_NE(m->str(1), m->str(2)) << "one indicator both the strongest and the weakest: " << line.substr(0, 300);
}

// The regional campaigns' table: each district's headline figure (by the
// district as the table names it, then the campaign).
void check_regional_campaigns(const Document& region, const std::map<std::string, std::map<std::string, double>>& headlines) {
    for (const LeagueTable& table : league_tables(section_of(region.lines, "7b.")))
        for (std::size_t k = 1; k < table.heads.size(); ++k)
            for (const auto& [district, row] : table.rows) {
                const std::optional<double> cell = region.number(row.at(k));
                if (!cell) continue;
                std::optional<double> own;  // the district's own headline
                if (const auto of = headlines.find(district); of != headlines.end())
                    if (const auto at = of->second.find(table.heads[k]); at != of->second.end()) own = at->second;
                EXPECT_EQ(own, cell) << "7b. " << table.heads[k] << ": " << district << " against its own report's";
            }
}

}  // namespace

TEST(HalvernRegionDocuments, EveryDocumentKeepsItsRatesCountsAndExportSums) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments& documents = quarter_documents();
    ASSERT_EQ(documents.all.size(), 44u);
    // By language (French or not): district -> campaign -> its headline figure.
    std::map<bool, std::map<std::string, std::map<std::string, double>>> campaign_headlines;
    for (const Document& d : documents.all) {
        SCOPED_TRACE(d.district + (d.fr ? " (fr)" : " (en)"));
        ASSERT_FALSE(d.lines.empty());
        check_shares_within_wholes(d);
        check_chart_labels(d);
        check_declarations_over_births(d);
        check_pairs_within_wholes(d);
        check_pair_figures_marked(d);
        check_counts_against_lists(d);
        check_key_coverage_ranking(d);
        if (d.regional()) continue;
        campaign_headlines[d.fr][d.district] = check_campaign_tables(d);
        check_weekly_table(d);
        check_tb_cohort_table(d);
        check_tb_cohort_lines(d);
        check_wastage_over_cards_below_zero(d);
    }
    for (const Document& d : documents.all)
        if (d.regional()) {
            SCOPED_TRACE(d.fr ? "REGION (fr)" : "REGION (en)");
            check_regional_campaigns(d, campaign_headlines[d.fr]);
        }
}

namespace {

// ---- the months a ranked facility lacks

// "Feb 2026" for 202602.
std::string month_en(const std::string& month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(names[std::stoi(month.substr(4, 2)) - 1]) + " " + month.substr(0, 4);
}

using Lacking = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

// District (as the files name it) -> facility -> the months of Q1 2026 in
// which the facility sent no value on an element `rx` finds, among those
// that sent one in some month of the quarter (the year up to its end); the
// month files read by the tests' own reader, the facilities named by the
// org-unit tree. `with_form` receives those of the months in which the
// facility sent a value on some other line of the monthly forms (not the
// weekly MAPE lines): its forms came without the line. `left_blank`
// receives, apart from those, the months whose month file holds a row of
// the line for the facility with its value blank: a cell left blank.
Lacking months_not_sent(const fs::path& root, const MonthValues& values, const corvane::base::Regex& rx,
                        Lacking* with_form = nullptr, Lacking* left_blank = nullptr) {
    std::map<std::string, std::string> unit_names;  // org unit id -> name
    for (const auto& unit : report::Json::parse(corvane::base::read_file(root / "_metadata" / "orgunit_tree_LM.json")))
        unit_names[unit.at("id").get<std::string>()] = unit.at("name").get<std::string>();
    // district -> month -> the facilities whose row of the line is blank
    std::map<std::string, std::vector<std::set<std::string>>> blank;
    if (left_blank != nullptr) {
        const ExportNames names = export_names(root);
        for (std::size_t m = 0; m < Q1_2026.size(); ++m) {
            const std::string prefix = "LM_" + Q1_2026[m] + "_";
            for (const auto& file : fs::directory_iterator(root / Q1_2026[m])) {
                const std::string name = corvane::base::path_text(file.path().filename());
                if (!name.starts_with(prefix) || !name.ends_with(".csv")) continue;
                const std::string district = name.substr(prefix.size(), name.size() - prefix.size() - 4);
                for_each_row(file.path(), [&](const ExportRow& r) {
                    if (r.deleted || r.value.find_first_not_of(" \t") != std::string::npos) return;
                    const auto element = names.elements.find(r.element);
                    if (element == names.elements.end() || !rx.contains(element->second)) return;
                    auto& months = blank[district];
                    months.resize(Q1_2026.size());
                    months[m].insert(unit_names[r.unit]);
                });
            }
        }
    }
    // district -> month -> the facilities that sent the lines, and those
    // that sent any monthly line
    std::map<std::string, std::vector<std::set<std::string>>> sent, reported;
    for (std::size_t m = 0; m < values.each.size(); ++m)
        for (const auto& [element, districts] : values.each[m]) {
            const bool line = rx.contains(element);
            const bool monthly = element.rfind("MAPE", 0) != 0;
            for (const auto& [district, cells] : districts) {
                auto& months = sent[district];
                months.resize(values.each.size());
                auto& any = reported[district];
                any.resize(values.each.size());
                for (const auto& [at, v] : cells) {
                    if (line) months[m].insert(unit_names[at.first]);
                    if (monthly) any[m].insert(unit_names[at.first]);
                }
            }
        }
    Lacking out;
    for (const auto& [district, months] : sent) {
        std::set<std::string> reporting;
        for (const auto& facilities : months) reporting.insert(facilities.begin(), facilities.end());
        for (const std::string& facility : reporting)
            for (std::size_t m = 0; m < months.size(); ++m)
                if (!months[m].contains(facility)) {
                    out[district][facility].push_back(Q1_2026[m]);
                    if (const auto b = blank.find(district); b != blank.end() && b->second[m].contains(facility)) {
                        (*left_blank)[district][facility].push_back(Q1_2026[m]);
                        continue;
                    }
                    if (with_form != nullptr && reported[district][m].contains(facility))
                        (*with_form)[district][facility].push_back(Q1_2026[m]);
                }
    }
    return out;
}

// The months of `facility` in `lacking` parted: those no form came in, and
// those of `with_form`.
std::pair<std::vector<std::string>, std::vector<std::string>> parted(const Lacking& lacking, const Lacking& with_form,
                                                                     const std::string& district,
                                                                     const std::string& facility) {
    std::pair<std::vector<std::string>, std::vector<std::string>> out;
    const auto of = lacking.find(district);
    if (of == lacking.end()) return out;
    const auto at = of->second.find(facility);
    if (at == of->second.end()) return out;
    std::vector<std::string> sent;
    if (const auto d = with_form.find(district); d != with_form.end())
        if (const auto f = d->second.find(facility); f != d->second.end()) sent = f->second;
    for (const std::string& month : at->second)
        (std::find(sent.begin(), sent.end(), month) != sent.end() ? out.second : out.first).push_back(month);
    return out;
}

std::string months_en_list(const std::vector<std::string>& months) {
    std::string out;
    for (std::size_t i = 0; i < months.size(); ++i) out += (i ? ", " : "") + month_en(months[i]);
    return out;
}

// "; no form received for Jan 2026; forms without the line for Mar 2026;
// cells left blank, counted as nothing, for Feb 2026" beside a facility
// ranked on its own count; empty when it lacks no month.
std::string facility_note(const Lacking& lacking, const Lacking& with_form, const std::string& district,
                          const std::string& facility, const Lacking& left_blank = {}) {
    const auto [unsent, blank] = parted(lacking, left_blank, district, facility);
    Lacking rest;
    if (!unsent.empty()) rest[district][facility] = unsent;
    const auto [none, without] = parted(rest, with_form, district, facility);
    std::string out;
    if (!none.empty()) out += "; no form received for " + months_en_list(none);
    if (!without.empty()) out += "; forms without the line for " + months_en_list(without);
    if (!blank.empty()) out += "; cells left blank, counted as nothing, for " + months_en_list(blank);
    return out;
}

// "; 3 facility-months not received: A (Jan 2026), B (Feb 2026, Mar 2026);
// 1 facility-month of forms without the line: C (Mar 2026)" beside a
// district ranked on its total; empty when none of its facilities lacks a
// month.
std::string district_note(const Lacking& lacking, const Lacking& with_form, const std::string& district) {
    const auto of = lacking.find(district);
    if (of == lacking.end() || of->second.empty()) return {};
    std::size_t none_count = 0, without_count = 0;
    std::string none_list, without_list;
    for (const auto& item : of->second) {
        const auto [none, without] = parted(lacking, with_form, district, item.first);
        if (!none.empty()) {
            none_count += none.size();
            none_list += (none_list.empty() ? "" : ", ") + item.first + " (" + months_en_list(none) + ")";
        }
        if (!without.empty()) {
            without_count += without.size();
            without_list += (without_list.empty() ? "" : ", ") + item.first + " (" + months_en_list(without) + ")";
        }
    }
    std::string out;
    if (none_count > 0)
        out += "; " + std::to_string(none_count) + (none_count == 1 ? " facility-month" : " facility-months") +
               " not received: " + none_list;
    if (without_count > 0)
        out += "; " + std::to_string(without_count) + (without_count == 1 ? " facility-month" : " facility-months") +
               " of forms without the line: " + without_list;
    return out;
}

}  // namespace

TEST(HalvernRegionDocuments, EveryRankedFacilityNamesTheMonthsItsCountLacks) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments& documents = quarter_documents();
    const MonthValues values = month_values_apart(documents.root, Q1_2026);
    const corvane::base::Regex deliveries("Nombre total d.accouchements effectues dans la formation sanitaire",
                                          corvane::base::Regex::IGNORECASE);
    Lacking with_form;
    const auto lacking = months_not_sent(documents.root, values, deliveries, &with_form);
    // The facilities the deliveries sentence ranks, each with what its
    // parentheses hold after the count.
    const corvane::base::Regex ranked(
        R"((?:highest number done in \*\*(.+?)\*\*|followed by (.+?)|and the lowest in (.+?)) \(([\d,]+)((?:; [^()]*)?)\))");
    std::size_t named = 0, with_months = 0;
    for (const Document& d : documents.all) {
        if (d.regional() || d.fr) continue;
        SCOPED_TRACE(d.district);
        const Lines body = section_body(d.lines, "4.");
        if (body.empty() || !body.front().starts_with("A total of **")) continue;
        const std::string sentence = body.front().substr(0, body.front().find(". "));
        for (const corvane::base::Match& m : ranked.find_all(sentence)) {
            const std::string facility = m.str(1) + m.str(2) + m.str(3);
            const std::string expected = facility_note(lacking, with_form, d.file, facility);
            EXPECT_EQ(m.str(5), expected) << facility << " in: " << sentence;
            ++named;
            with_months += !expected.empty();
        }
    }
    // The sample's districts rank their facilities, and some of those lack
    // a month of the quarter.
    EXPECT_GT(named, 20u);
    EXPECT_GT(with_months, 0u);

    // Section 13: the facility of the weakest registration practice, with
    // the months its declarations lack.
    const corvane::base::Regex declarations("d[ée]clarations de naissances transmises", corvane::base::Regex::IGNORECASE);
    Lacking declared_with_form, declared_blank;
    const Lacking declared_lacking =
        months_not_sent(documents.root, values, declarations, &declared_with_form, &declared_blank);
    const corvane::base::Regex weakest(
        R"(The weakest registration practice is at \*\*(.+?)\*\* \([\d.]+% of its live births declared((?:; [^()]*)?)\))");
    std::size_t weakest_named = 0, weakest_with_months = 0;
    for (const Document& d : documents.all) {
        if (d.regional() || d.fr) continue;
        SCOPED_TRACE(d.district);
        for (const std::string& line : section_body(d.lines, "13."))
            if (const auto m = weakest.search(line)) {
                const std::string expected =
                    facility_note(declared_lacking, declared_with_form, d.file, m->str(1), declared_blank);
                EXPECT_EQ(m->str(2), expected) << line;
                ++weakest_named;
                weakest_with_months += !expected.empty();
            }
    }
    EXPECT_GT(weakest_named, 10u);

    // The regional report ranks the districts on their deliveries and their
    // birth declarations: the one that led and the one that recorded the
    // least name the facility-months their totals lack.
    std::map<std::string, std::string> file_of;  // district as the report names it -> as the files do
    for (const Document& d : documents.all) file_of[d.district] = d.file;
    const corvane::base::Regex led(
        R"(\*\*([^*]+)\*\* led the region \([\d,]+((?:; [^()]*(?:\([^()]*\)[^()]*)*)?)\), while (.+?) recorded the least \([\d,]+((?:; [^()]*(?:\([^()]*\)[^()]*)*)?)\))");
    std::size_t districts_named = 0, districts_with_months = 0, rankings = 0;
    for (const Document& d : documents.all) {
        if (!d.regional() || d.fr) continue;
        for (const auto& [key, lacking, with_form] :
             {std::tuple<std::string, const Lacking*, const Lacking*>{"4.", &lacking, &with_form},
              std::tuple<std::string, const Lacking*, const Lacking*>{"13.", &declared_lacking, &declared_with_form}}) {
            const Lines body = section_body(d.lines, key);
            const auto line = std::find_if(body.begin(), body.end(),
                                           [&](const std::string& l) { return led.search(l).has_value(); });
            // Every district's deliveries doubted by a pair past them (a
            // facility recording more of a part than it delivered): the
            // region ranks none, and its chart names them all.
            if (line == body.end() && key == "4.") {
                const auto chart = std::find_if(body.begin(), body.end(), [](const std::string& l) {
                    return l.starts_with("![Figure") && l.find("figure to validate: ") != std::string::npos;
                });
                ASSERT_NE(chart, body.end()) << key;
                for (const auto& [district, file] : file_of)
                    if (district != "REGION") EXPECT_NE(chart->find(district), std::string::npos) << district;
                continue;
            }
            ASSERT_NE(line, body.end()) << key;
            ++rankings;
            const auto m = led.search(*line);
            for (const auto& [district, note] : {std::pair{m->str(1), m->str(2)}, std::pair{m->str(3), m->str(4)}}) {
                ASSERT_TRUE(file_of.contains(district)) << district;
                const std::string expected = district_note(*lacking, *with_form, file_of.at(district));
                EXPECT_EQ(note, expected) << key << " " << district << " in: " << *line;
                ++districts_named;
                districts_with_months += !expected.empty();
            }
        }
    }
    EXPECT_EQ(districts_named, 2 * rankings);
    EXPECT_GE(rankings, 1u);
    EXPECT_GT(weakest_with_months + districts_with_months, 0u);

    // A sentence naming a tie of districts holds none of their
    // facility-months inside its list of names ("**Dunor** (3 facility-months
    // not received: …)"): they stand after the tie's figure, each with its
    // district, or in one note under it where the tie is no ranking.
    const corvane::base::Regex inside_tie(
        R"(\(\d+ (?:facility-months? not received|mois de formation non reçus?))");
    for (const Document& d : documents.all) {
        if (!d.regional()) continue;
        SCOPED_TRACE(d.fr ? "fr" : "en");
        for (const std::string& line : d.lines) EXPECT_FALSE(inside_tie.search(line).has_value()) << line;
    }
}
