// Every document of the whole region's run, the 21 districts' reports of
// 2026Q1 and the regional report, keeps its invariants: no rate that cannot
// exceed 100 % printed above it unless marked to validate, every count a
// sentence states equal to the rows or names it lists (or it says how many
// more), and every figure of the campaign, weekly and TB cohort tables
// equal to the test's own sum of the exports, one value per DHIS2 key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/homes/section_checks.hpp"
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
        const std::optional<double> v = number(r.value);
        if (!v || !seen.insert({r.element, r.period, r.unit, r.combo, r.attribute}).second) return;
        const std::string& name = names[r.element];
        out.by_element[name] += *v;
        out.by_combo[{name, combos[r.combo]}] += *v;
        out.by_period[{name, r.period}] += *v;
        if (*v != 0) out.units[name].insert(r.unit);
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

// The rates that cannot exceed 100 %: what their sentence, or their
// table's column and row, says of them.
const corvane::base::Regex& capped_rate() {
    static const corvane::base::Regex rx(
        "cure rate|treatment success|positivity|were tested|tested \\||Tested|test-before-treat|testing covered|"
        "treated with|received injectable|Severe cases|collected their results|put on treatment|PCR-tested|"
        "tested for HIV|collected units|Units tested|live births were declared|declared|who delivered in facility|"
        "of mothers|post-natal mothers|returned for|iron/folic|newborn post-natal care|Follow-up between|"
        "low-birth-weight|completeness|timeliness|availability|of all consultations|of top-ten|of all notifications|"
        "of methods provided|syphilis|haemoglobin|hepatitis B|attributed to a specific cause|CFR|case-fatality|"
        "Share|registered cases|cases with an outcome",
        corvane::base::Regex::IGNORECASE);
    return rx;
}

// A figure marked to validate: on its own line, or named by a note to
// validate of its block (the lines up to the next heading).
bool marked(const Lines& lines, std::size_t at, const std::string& figure) {
    static const corvane::base::Regex mark("to validate|à valider|verify recording|recording gap|recording must be verified", corvane::base::Regex::IGNORECASE);
    if (mark.search(lines[at])) return true;
    std::size_t first = at, last = at;
    while (first > 0 && !lines[first].starts_with("#")) --first;
    while (last + 1 < lines.size() && !lines[last + 1].starts_with("#")) ++last;
    for (std::size_t i = first; i <= last; ++i)
        if (mark.search(lines[i]) && lines[i].find(figure) != std::string::npos) return true;
    return false;
}

// Every percentage above 100 of a rate that cannot exceed it, unmarked:
// "line: figure".
std::vector<std::string> unmarked_rates(const Lines& lines) {
    static const corvane::base::Regex percent(R"((-?\d[\d,]*(?:\.\d+)?)%)");
    static const corvane::base::Regex change("increase|decrease|rose|fell|compared with|higher|lower|exceed", corvane::base::Regex::IGNORECASE);
    std::vector<std::string> out;
    std::vector<std::string> heads;  // the current table's header
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("#") || line.starts_with("![")) continue;
        if (line.starts_with("| ")) {
            if (i + 1 < lines.size() && lines[i + 1].starts_with("|---")) {
                heads = cells(line);
                continue;
            }
            const std::vector<std::string> row = cells(line);
            for (std::size_t k = 1; k < row.size(); ++k) {
                const std::string context = (k < heads.size() ? heads[k] : "") + " | " + row.front();
                const std::string cell = without_grade(row[k]);
                if (const auto m = percent.search(cell); m && number(m->str(1)).value_or(0) > 100 &&
                                                         capped_rate().search(context) && !change.search(context) &&
                                                         !marked(lines, i, m->str(1) + "%"))
                    out.push_back(line.substr(0, 200) + ": " + m->str(1) + "%");
            }
            continue;
        }
        // Prose: each sentence on its own.
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t end = line.find(". ", start);
            if (end == std::string::npos) end = line.size();
            const std::string sentence = line.substr(start, end - start);
            std::string rest = sentence;
            while (const auto m = percent.search(rest)) {
                const std::string before = rest.substr(0, m->start(0));
                if (number(m->str(1)).value_or(0) > 100 && capped_rate().search(sentence) && !change.search(before) &&
                    !marked(lines, i, m->str(1) + "%"))
                    out.push_back(sentence.substr(0, 240) + ": " + m->str(1) + "%");
                rest = rest.substr(m->end(0));
            }
            start = end + 2;
        }
    }
    return out;
}

// A count a sentence states against the rows or names it lists: "what:
// stated against listed".
std::vector<std::string> counts_against_lists(const Lines& lines) {
    std::vector<std::string> out;
    const std::map<std::string, int> words = {{"One", 1}, {"Two", 2},   {"Three", 3}, {"Four", 4}, {"Five", 5},
                                              {"Six", 6}, {"Seven", 7}, {"Eight", 8}, {"Nine", 9}, {"Ten", 10}};
    // "N principal causes" over the next table of causes.
    static const corvane::base::Regex causes(R"(\b(One|Two|Three|Four|Five|Six|Seven|Eight|Nine|Ten|\d+) principal causes)");
    // "**N** … : A, B and C", the names listed after the colon, or "and N more".
    static const corvane::base::Regex listed(
        R"(\*\*(\d+)\*\* (?:supplementary campaign\(s\)[^:]*|did not report any data in [^*]*\*\*)?: ([^.]+))");
    static const corvane::base::Regex more(R"(and (\d+) (?:more|others?))");
    static const corvane::base::Regex tracked(R"(tracked \*\*(\d+)\*\* national tracer medicines)");
    static const corvane::base::Regex campaigns_in(R"(supplementary campaign\(s\) in \*\*(\d+)/21\*\* districts)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (const auto m = causes.search(line)) {
            const std::string n = m->str(1);
            const int stated = words.contains(n) ? words.at(n) : std::stoi(n);
            const auto table = table_after(lines, i + 1);
            const int rows = table.empty() ? 0 : static_cast<int>(table.size()) - 1;
            if (!table.empty() && table.front().at(0) == "Cause" && rows != stated)
                out.push_back(line.substr(0, 160) + ": " + std::to_string(stated) + " against " + std::to_string(rows) + " rows");
        }
        if (const auto m = listed.search(line)) {
            const int stated = std::stoi(m->str(1));
            std::string names = m->str(2);
            int count = 0, extra = 0;
            if (const auto x = more.search(names)) extra = std::stoi(x->str(1));
            std::size_t at = 0;
            while (true) {
                ++count;
                const std::size_t comma = names.find(", ", at), and_ = names.find(" and ", at);
                const std::size_t next = std::min(comma, and_);
                if (next == std::string::npos) break;
                at = next + (next == comma ? 2 : 5);
            }
            if (extra) count = count - 1 + extra;
            if (count != stated)
                out.push_back(line.substr(0, 200) + ": " + std::to_string(stated) + " against " + std::to_string(count) + " named");
        }
        if (const auto m = tracked.search(line)) {
            for (std::size_t j = i; j < lines.size() && !lines[j].starts_with("## ") ; ++j)
                if (lines[j].starts_with("| Tracer drug |")) {
                    const int rows = static_cast<int>(table_after(lines, j).size()) - 1;
                    if (rows != std::stoi(m->str(1)))
                        out.push_back(line.substr(0, 160) + ": " + m->str(1) + " against " + std::to_string(rows) + " rows");
                    break;
                }
        }
        if (const auto m = campaigns_in.search(line)) {
            const int rows = static_cast<int>(table_after(lines, i + 1).size()) - 2;  // less the header and the total
            if (rows != std::stoi(m->str(1)))
                out.push_back(line.substr(0, 160) + ": " + m->str(1) + " against " + std::to_string(rows) + " rows");
        }
    }
    return out;
}

// The weekly form's diseases, as the district's table names them.
const std::map<std::string, std::string>& weekly_diseases() {
    static const std::map<std::string, std::string> names = {
        {"Paludisme", "Malaria"},
        {"Syndrome_grippal", "Influenza-like illness"},
        {"Diarrhée_avec_deshydration", "Diarrhoea with dehydration"},
        {"Fièvres_typhoides", "Typhoid fever"},
        {"Diarrhée_sanglante", "Bloody diarrhoea"},
        {"Morsures_de_chien", "Dog bites"},
        {"Morsures_de_serpent", "Snake bites"},
        {"Rougeole", "Measles"},
        {"Choléra", "Cholera"},
        {"SRAS", "SARI (severe acute respiratory infection)"},
        {"Méningite", "Meningitis"},
        {"PFA", "Acute flaccid paralysis (AFP)"},
        {"COVID19", "COVID-19"},
        {"Envenimation", "Envenomation"},
        {"Pian", "Yaws"},
        {"Coqueluche", "Whooping cough"},
        {"Dengue", "Dengue"},
        {"Fièvres_Jaune", "Yellow fever"},
        {"Tétanos_néonatal", "Neonatal tetanus"},
        {"Monkey_pox", "Mpox"},
        {"Ulcère_de_Buruli", "Buruli ulcer"},
        {"Lèpre", "Leprosy"},
    };
    return names;
}

// The TB cohort outcomes, by the English name the table gives them, from
// the first words of their category option combination.
std::optional<std::string> outcome_of(std::string combo) {
    combo = combo.substr(0, combo.find(','));
    std::transform(combo.begin(), combo.end(), combo.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::vector<std::pair<std::string, std::string>> fragments = {
        {"guéri", "Cured"},        {"gueri", "Cured"},         {"terminé", "Completed"}, {"achevé", "Completed"},
        {"décéd", "Died"},         {"Décéd", "Died"},         {"décès", "Died"},          {"deces", "Died"},        {"échec", "Failed"},
        {"echec", "Failed"},       {"Échec", "Failed"},       {"perdu", "Lost to follow-up"}, {"non évalué", "Not evaluated"}, {"Transféré", "Transferred"},
        {"non evalue", "Not evaluated"}, {"transféré", "Transferred"}};
    for (const auto& [fragment, name] : fragments)
        if (combo.find(fragment) != std::string::npos) return name;
    return std::nullopt;
}

}  // namespace

TEST(HalvernRegionHome, EveryDocumentKeepsItsRatesCountsAndExportSums) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments documents;
    ASSERT_EQ(documents.own.size(), 21u);
    const fs::path root = documents.tree.root();
    std::map<std::string, Lines> all = documents.own;
    all["REGION"] = documents.region;

    for (const auto& [name, lines] : all) {
        SCOPED_TRACE(name);
        // No rate that cannot exceed 100 % above it, unless marked to
        // validate.
        for (const std::string& rate : unmarked_rates(lines)) ADD_FAILURE() << "a rate above 100% not marked to validate: " << rate;
        // Every count a sentence states is the rows or names it lists.
        for (const std::string& count : counts_against_lists(lines)) ADD_FAILURE() << "a count against its list: " << count;
        check_shares_within_wholes(lines, false);
        check_chart_labels(lines, false, root / "reports");
        check_declarations_over_births(lines, false, root, name == "REGION" ? "REGION" : documents.files.at(name));
    }

    const auto quarter = [](const std::string& period) { return period == "2026"; };
    std::map<std::string, std::map<std::string, double>> campaign_headlines;  // district -> campaign -> figure
    for (const auto& [district, lines] : documents.own) {
        SCOPED_TRACE(district);
        const std::string& file = documents.files.at(district);

        // The campaigns: each row of a campaign's table is the sum of one
        // line of the district's campaign export, with the org units it lists.
        ExportSums camp = export_sums(root, root / "2026" / ("CAMP_2026_" + file + ".csv"), quarter);
        const Lines campaigns = section_of(lines, "7b.");
        for (std::size_t i = 0; i < campaigns.size(); ++i) {
            if (!campaigns[i].starts_with("| ") || campaigns[i].find(" — indicator | Value | Facilities |") == std::string::npos)
                continue;
            const auto table = table_after(campaigns, i);
            for (std::size_t r = 1; r < table.size(); ++r) {
                const std::optional<double> value = number(table[r].at(1)), units = number(table[r].at(2));
                const bool found = std::any_of(camp.by_element.begin(), camp.by_element.end(), [&](const auto& e) {
                    return value == e.second && units == static_cast<double>(camp.units[e.first].size());
                });
                EXPECT_TRUE(found) << "a campaign row that no line of the export sums to, one value per key: "
                                   << campaigns[i].substr(0, 60) << " " << table[r].at(0) << " " << table[r].at(1) << " ("
                                   << table[r].at(2) << " facilities)";
            }
        }
        static const corvane::base::Regex headline(R"(^\*\*(.+?)\*\* — [^:]+: \*\*([\d,]+)\*\*)");
        for (const std::string& line : campaigns)
            if (const auto m = headline.search(line)) {
                const std::optional<double> v = number(m->str(2));
                campaign_headlines[district][m->str(1)] = v.value_or(-1);
                EXPECT_TRUE(std::any_of(camp.by_element.begin(), camp.by_element.end(),
                                        [&](const auto& e) { return v == e.second; }))
                    << "a campaign headline that no line of the export sums to: " << line.substr(0, 200);
            }

        // The weekly table: each disease's cases and deaths of weeks 1 to 13.
        const auto weeks = [](const std::string& period) {
            if (!period.starts_with("2026W")) return false;
            const int w = std::stoi(period.substr(5));
            return w >= 1 && w <= 13;
        };
        std::optional<fs::path> weekly_file;
        for (const auto& f : fs::directory_iterator(root / "_weekly"))
            if (corvane::base::path_text(f.path().filename()).starts_with("MAPEWK_" + file + "_")) weekly_file = f.path();
        ASSERT_TRUE(weekly_file);
        const ExportSums weekly = export_sums(root, *weekly_file, weeks);
        const Lines surveillance = section_of(lines, "11.");
        double notified = 0;
        for (const auto& [element, v] : weekly.by_element)
            if (element.starts_with("MAPE16_DS_Cas_") && element != "MAPE16_DS_Cas_Accouchements") notified += v;
        std::optional<double> tabled;  // the table's cases added
        for (std::size_t i = 0; i < surveillance.size(); ++i) {
            if (!surveillance[i].starts_with("| Disease under surveillance |")) continue;
            tabled = 0;
            std::set<std::string> listed;  // the diseases of the rows, as the export names them
            for (const auto& row : table_after(surveillance, i)) {
                if (row.at(0) == "Disease under surveillance") continue;
                *tabled += number(row.at(1)).value_or(0);
                // The rest, in one row: the diseases with cases that no row
                // above names, and their cases.
                if (const auto rest = corvane::base::Regex(R"(^Other diseases \((\d+)\)$)").fullmatch(row.at(0))) {
                    double cases = 0;
                    int diseases = 0;
                    for (const auto& [element, v] : weekly.by_element)
                        if (element.starts_with("MAPE16_DS_Cas_") && element != "MAPE16_DS_Cas_Accouchements" && v != 0 &&
                            !listed.contains(element)) {
                            cases += v;
                            ++diseases;
                        }
                    EXPECT_EQ(number(row.at(1)), cases) << "weekly cases of " << row.at(0);
                    EXPECT_EQ(std::stoi(rest->str(1)), diseases) << "the diseases of " << row.at(0);
                    continue;
                }
                const auto disease = std::find_if(weekly_diseases().begin(), weekly_diseases().end(),
                                                  [&](const auto& d) { return d.second == row.at(0); });
                if (disease == weekly_diseases().end()) {
                    ADD_FAILURE() << "a disease of the weekly table the test does not know: " << row.at(0);
                    continue;
                }
                const auto of = [&](const std::string& element) {
                    const auto at = weekly.by_element.find(element);
                    return at == weekly.by_element.end() ? 0.0 : at->second;
                };
                EXPECT_EQ(number(row.at(1)), of("MAPE16_DS_Cas_" + disease->first)) << "weekly cases of " << row.at(0);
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
                double died = 0;
                for (const auto& [week, v] : deaths) died += v;
                EXPECT_EQ(number(row.at(2)), died) << "weekly deaths of " << row.at(0);
            }
        }
        const std::optional<double> stated = printed(surveillance, R"(the district notified \*\*([\d,]+)\*\* suspected cases)");
        EXPECT_EQ(stated, notified) << "the cases the weekly form notified";
        if (tabled) EXPECT_EQ(*tabled, stated) << "the weekly table's cases added, against the cases its sentence states";

        // The TB cohort: each outcome of the district's table is the sum
        // of its outcome lines, and the registered cases the cohort lines'.
        const Lines tb = section_of(lines, "10.");
        const std::optional<double> year = printed(tb, R"(\((\d{4}) cohort)");
        if (!year) continue;
        const ExportSums pnlt =
            export_sums(root, root / "_pnlt" / ("PNLT_" + std::to_string(int(*year)) + "_" + file + ".csv"),
                        [](const std::string&) { return true; });
        std::map<std::string, double> outcomes;
        double cohort = 0;
        for (const auto& [key, v] : pnlt.by_combo) {
            std::string lower = key.first;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (key.first.find("PNLT_4.2_TB_R") == std::string::npos) continue;
            if (lower.find("cohorte") != std::string::npos) cohort += v;
            else if (const auto o = outcome_of(key.second)) outcomes[*o] += v;
        }
        double recorded = 0;
        for (const auto& [o, v] : outcomes) recorded += v;
        for (std::size_t i = 0; i < tb.size(); ++i) {
            if (!tb[i].starts_with("| Treatment outcome |")) continue;
            if (const auto base = printed({tb[i]}, R"(of the ([\d,]+) registered cases)")) EXPECT_EQ(*base, cohort) << tb[i];
            for (const auto& row : table_after(tb, i)) {
                if (row.at(0) == "Treatment outcome") continue;
                const std::string label = without_grade(row.at(0));
                const double want = label.starts_with("Not evaluated (no outcome") ? cohort - recorded
                                    : outcomes.contains(label)                   ? outcomes.at(label)
                                                                                 : -1;
                EXPECT_EQ(number(row.at(1)), want) << "TB cohort outcome " << label << " (" << std::to_string(int(*year)) << ")";
            }
        }
    }

    // The regional campaigns' table: each district's headline figure, and
    // the region's their sum where the campaign has one headline line.
    const Lines region_campaigns = section_of(documents.region, "7b.");
    for (const LeagueTable& table : league_tables(region_campaigns))
        for (std::size_t k = 1; k < table.heads.size(); ++k)
            for (const auto& [district, row] : table.rows) {
                const std::optional<double> cell = number(row.at(k));
                if (!cell) continue;
                const auto& own = campaign_headlines[district];
                const auto at = own.find(table.heads[k]);
                EXPECT_TRUE(at != own.end() && at->second == *cell)
                    << "7b. " << table.heads[k] << ": " << district << " " << *cell << " against its own report's "
                    << (at == own.end() ? -1 : at->second);
            }
}
