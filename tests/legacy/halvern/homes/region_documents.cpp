/*
 * Renders a quarter's district and region reports in English and French from copied sample data,
 * reads them back as lines, and recomputes values straight from the monthly CSV exports so that
 * printed figures can be checked against an independent count. One path runs from
 * write_quarter_documents, which fills the folder named by quarter_home, to quarter_documents,
 * which loads what it finds there and keeps it for the life of the process. The writing therefore
 * has to come before the first load. The other path goes from the CSV lines through for_each_row
 * to month_values_apart, which sums them by element, district, org unit and combination name. The
 * small parsers at the top turn table rows and printed figures into comparable values.
 */
#include "legacy/halvern/homes/region_documents.hpp"

#include <algorithm>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "support/support.hpp"

// Accepts digits and points only, once bold asterisks and grouping marks are gone. A dash, a
// percent sign, a minus or an empty cell gives nullopt, so callers can tell "no figure" from zero.
std::optional<double> printed_number(std::string text, bool fr) {
    std::erase(text, '*');
    if (fr) {
        // The no-break space takes two bytes in UTF-8, hence the erase of 2. "1 234,5" with that
        // space becomes "1234,5", and the comma then turns into the decimal point: 1234.5.
        for (std::size_t at; (at = text.find("\u00A0")) != std::string::npos;) text.erase(at, 2);
        std::replace(text.begin(), text.end(), ',', '.');
    } else {
        std::erase(text, ',');
    }
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
    return std::stod(text);
}

namespace corvane::testing::region {

namespace halvern = corvane::legacy::halvern;
namespace apppaths = corvane::legacy::halvern::apppaths;
namespace report = corvane::legacy::halvern::report;
namespace t = corvane::testing;

const std::vector<std::string> Q1_2026 = {"202601", "202602", "202603"};

std::optional<double> number(std::string text) { return printed_number(std::move(text), false); }

// The sign is taken off first because number() refuses a minus: "-12.5" is read as 12.5 and
// negated. Text that is still not a number stays nullopt.
std::optional<double> export_value(const std::string& text) {
    const bool below = text.starts_with('-');
    const std::optional<double> v = number(below ? text.substr(1) : text);
    if (!v) return v;
    return below ? -*v : *v;
}

// Only text between two bars counts, so "| A | 12 |" gives "A" and "12", and anything after the
// last bar is dropped.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::size_t at = row.find('|');
    while (at != std::string::npos) {
        const std::size_t next = row.find('|', at + 1);
        if (next == std::string::npos) break;
        std::string cell = row.substr(at + 1, next - at - 1);
        // In a blank cell nothing but spaces is found, npos makes this erase clear the whole cell,
        // and the next erase starts at 0. The empty cell is still pushed, which keeps later cells
        // at their column's index.
        cell.erase(0, cell.find_first_not_of(' '));
        cell.erase(cell.find_last_not_of(' ') + 1);
        out.push_back(cell);
        at = next;
    }
    return out;
}

// Group 1 of the first line the pattern finds, as a number.
std::optional<double> printed(const Lines& lines, const std::string& pattern, bool fr) {
    const corvane::base::Regex rx(pattern);
    // The first matching line settles the result: if its group is not a plain number the answer is
    // nullopt, and later lines are not tried.
    for (const std::string& line : lines)
        if (const auto m = rx.search(line)) return printed_number(m->str(1), fr);
    return std::nullopt;
}

// The lines of one "## " section of a report: from its heading (which
// starts with `key`, "8.") to the next section's.
Lines section_of(const Lines& lines, const std::string& key) {
    Lines out;
    bool in = false;
    for (const std::string& line : lines) {
        // The space after the key makes it match a whole word, so "8" does not select "## 8. ".
        // Lines starting with "### " fail the first test and stay inside the current section.
        if (line.starts_with("## ")) in = line.starts_with("## " + key + " ");
        if (in) out.push_back(line);
    }
    return out;
}

// Each table carries the first word of the "## " heading above it, such as "8.", and its rows are
// keyed by their first cell, a repeated key keeping the later row.
std::vector<LeagueTable> league_tables(const Lines& lines) {
    std::vector<LeagueTable> out;
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("## ")) section = lines[i].substr(3, lines[i].find(' ', 3) - 3);
        if (!lines[i].starts_with("| DISTRICT |")) continue;
        LeagueTable table{section, cells(lines[i]), {}};
        // Adding 2 steps over the header and the line below it. A row opening in bold ends the
        // table, so it does not enter the rows.
        for (i += 2; i < lines.size() && lines[i].starts_with("| ") && !lines[i].starts_with("| **"); ++i) {
            const std::vector<std::string> row = cells(lines[i]);
            table.rows[row.at(0)] = row;
        }
        out.push_back(std::move(table));
    }
    return out;
}

// ---- the month files, read by the test itself

// One line of a CSV export, a quoted field kept whole.
std::vector<std::string> csv_fields(const std::string& line) {
    // Starting with one empty field lets back() work at once, and an empty line yields one empty
    // field. The line "a,b",3 gives two fields: a,b and 3.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside a quoted field stands for one quote character; the extra step of
        // i skips its second half so that it does not close the field.
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') out.back() += c, ++i;
        else if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) out.emplace_back();
        else if (c != '\r') out.back() += c;
    }
    return out;
}

// Columns are found by header name, so their order in the file does not matter. An empty file
// makes no visits, and the header row is not passed on.
void for_each_row(const fs::path& file, const std::function<void(const ExportRow&)>& visit) {
    const Lines lines = t::halvern::file_lines(file);
    if (lines.empty()) return;
    const std::vector<std::string> head = csv_fields(lines.at(0));
    const auto col = [&](const char* column) {
        return static_cast<std::size_t>(std::find(head.begin(), head.end(), column) - head.begin());
    };
    const std::size_t de = col("dataelement"), pe = col("period"), ou = col("orgunit"),
                      coc = col("categoryoptioncombo"), aoc = col("attributeoptioncombo"), value = col("value"),
                      deleted = col("deleted");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = csv_fields(lines[i]);
        // col() returns head.size() for a column the header lacks. The one extra slot makes that
        // index valid, and short rows are padded with empty fields.
        f.resize(head.size() + 1);
        visit(ExportRow{f[de], f[pe], f[ou], f[coc], f[aoc], f[value], f[deleted] == "true"});
    }
}

ExportNames export_names(const fs::path& root) {
    ExportNames out;
    for (const auto& element : report::Json::parse(corvane::base::read_file(root / "_metadata" / "all_dataelements.json")))
        out.elements[element.at("id").get<std::string>()] = element.at("name").get<std::string>();
    const report::Json bundle = report::Json::parse(corvane::base::read_file(root / "_metadata" / "meta_bundle.json"));
    for (const auto& combo : bundle.at("categoryOptionCombos"))
        out.combos[combo.at("id").get<std::string>()] = combo.at("name").get<std::string>();
    return out;
}

// The text before the first comma is searched for each fragment in list order, and the first hit
// wins: "Guéri, 15+" becomes "guéri" and gives "Cured". No hit gives nullopt.
std::optional<std::string> tb_outcome_of(std::string combo) {
    combo = combo.substr(0, combo.find(','));
    // Lowering goes byte by byte, so a two-byte capital such as É is left as it is; that is why
    // "Échec" has its own entry beside "échec".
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

// Fills two views in one pass: `all` counts a key once over all the months, `each` once per month.
// If the same key has 5 in two month folders, `all` holds 5 and both months' entries hold 5.
MonthValues month_values_apart(const fs::path& root, const std::vector<std::string>& months) {
    ExportNames export_ids = export_names(root);
    auto& names = export_ids.elements;
    auto& combos = export_ids.combos;
    MonthValues out;
    // The keys met, over the months and in the month's files.
    std::unordered_set<std::string> seen, seen_in_month;
    for (const std::string& month : months) {
        Values& apart = out.each.emplace_back();
        seen_in_month.clear();
        const std::string prefix = "LM_" + month + "_";
        std::vector<fs::path> files;
        for (const auto& file : fs::directory_iterator(root / month))
            if (const std::string name = corvane::base::path_text(file.path().filename());
                name.starts_with(prefix) && name.ends_with(".csv"))
                files.push_back(file.path());
        // Directory order is unspecified, and the first value met for a key is the one kept, so
        // sorting makes the outcome repeatable.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string name = corvane::base::path_text(file.filename());
            // The 4 is the length of ".csv": "LM_202601_Upper_Wendle.csv" has 26 characters, less
            // 10 for the prefix and 4 leaves the 12 of "Upper_Wendle". Underscores stay in the
            // district key.
            const std::string district = name.substr(prefix.size(), name.size() - prefix.size() - 4);
            for_each_row(file, [&](const ExportRow& r) {
                if (r.deleted) return;
                const std::optional<double> v = export_value(r.value);
                // Leaving before the key is recorded means an unreadable value does not block a
                // later readable one with the same key.
                if (!v) return;
                // The separator keeps neighbouring ids from running together into the same key.
                const std::string key = r.element + '\x1f' + r.period + '\x1f' + r.unit + '\x1f' + r.combo + '\x1f' + r.attribute;
                const std::pair<std::string, std::string> at{r.unit, combos[r.combo]};
                // Duplicates are judged by ids but sums are filed by names, so distinct attribute
                // combinations, or category combinations sharing a name, add up in one entry.
                if (seen.insert(key).second) out.all[names[r.element]][district][at] += *v;
                if (seen_in_month.insert(key).second) apart[names[r.element]][district][at] += *v;
            });
        }
    }
    return out;
}

// Element name -> district (of the file's name) -> org unit and the name of
// the category option combination -> its value over the months: one value per (element,
// period, org unit, category and attribute combinations), the first met in
// the files' order, deleted rows left out; every district's month files.
Values month_values(const fs::path& root, const std::vector<std::string>& months) {
    return month_values_apart(root, months).all;
}

fs::path quarter_home() { return t::output_dir("halvern") / "region-2026Q1"; }

void write_quarter_documents() {
    // The folder is emptied first, so reports left by an earlier run cannot be picked up by
    // quarter_documents.
    const fs::path home = quarter_home();
    fs::remove_all(home);
    fs::create_directories(home);
    {
        const t::ScopedHome scoped(home);
        apppaths::reset_DATA();
        halvern::set_clock(t::halvern::fixed_time);
        const fs::path root = apppaths::DATA();
        std::vector<std::string> folders = Q1_2026;
        folders.insert(folders.end(), {"2026", "_weekly", "_pnlt"});
        t::halvern::copy_district_tree(t::halvern::region_sample() / "district", root, folders);
        std::ostringstream quiet;
        halvern::generate::build_missing_denominators(quiet);
        // The months are aggregated before the quarter that is built from them, and both before
        // any report is rendered.
        for (const std::string& m : Q1_2026) halvern::parse::aggregate(m, quiet);
        halvern::aggregate_periods::main("2026Q1", Q1_2026, quiet);
        halvern::rates::forget();

        // The reports of one language side by side, as the program builds
        // a region's, each with the profiles the build ships.
        report::Options options;
        options.profile_file = t::program_path("halvern").parent_path() / "district" / "district_profiles.json";
        for (const std::string lang : {"en", "fr"}) {
            std::vector<halvern::generate::ReportJob> jobs;
            for (const std::string& stem : halvern::generate::district_files("2026Q1"))
                jobs.push_back({[] { return true; },
                                [stem, lang, options](std::ostream& out) {
                                    report::main(stem, "2026Q1", std::nullopt, lang, out, options);
                                },
                                stem});
            jobs.push_back({[] { return true; },
                            [lang, options](std::ostream& out) {
                                halvern::regional_report::main("2026Q1", std::nullopt, lang, out, options);
                            },
                            "REGION"});
            halvern::generate::run_jobs(jobs, lang, quiet);
        }
        halvern::i18n::set_lang("en");
    }
    // This reset comes after the scoped home has ended, so that the path cached for the test
    // folder is not carried into later code.
    apppaths::reset_DATA();
    halvern::set_clock({});
}

// The static is built on the first call and returned unchanged afterwards; reports written later
// in the process are not seen.
const QuarterDocuments& quarter_documents() {
    static const QuarterDocuments documents = [] {
        QuarterDocuments d;
        d.root = quarter_home() / "LM-Halvern-Reports";
        const fs::path reports = d.root / "reports";
        std::vector<std::string> stems;  // District_Upper_Wendle
        if (fs::is_directory(reports))
            for (const auto& file : fs::directory_iterator(reports))
                if (const std::string name = corvane::base::path_text(file.path().filename());
                    name.starts_with("District_") && name.ends_with("_2026Q1.md"))
                    stems.push_back(name.substr(0, name.size() - std::string("_2026Q1.md").size()));
        std::sort(stems.begin(), stems.end());
        // `all` ends up with the English districts, the English region, then the same in French,
        // while `own`, `files` and `region` hold the English side only.
        for (const bool fr : {false, true}) {
            const std::string suffix = fr ? "_2026Q1_fr.md" : "_2026Q1.md";
            for (const std::string& stem : stems) {
                const std::string file_name = stem.substr(std::string("District_").size());
                std::string name = file_name;
                std::replace(name.begin(), name.end(), '_', ' ');
                d.all.push_back({name, file_name, fr, t::halvern::file_lines(reports / (stem + suffix)), d.root});
                if (!fr) {
                    d.own[name] = d.all.back().lines;
                    d.files[name] = file_name;
                }
            }
            d.all.push_back({"REGION", "REGION", fr, t::halvern::file_lines(reports / ("REGION" + suffix)), d.root});
            if (!fr) d.region = d.all.back().lines;
        }
        return d;
    }();
    return documents;
}

}  // namespace corvane::testing::region
