// The regional RH review against the district reviews it sums up, on the
// whole-region sample home: the regional review and deck of 2026Q1 are
// written beside the review of each of the 21 districts, every table of the
// regional document (and of the deck) is read back from the written file,
// and each district row is compared, column by column, with the figure of
// the same definition in that district's own document. A column with no
// district counterpart is in NO_COUNTERPART with the reason. The region's
// totals are summed again from the store file by the test's own SQL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include <sqlite3.h>

#include "base/files.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "tables.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace review = corvane::products::rh::review;
namespace document = corvane::products::rh::document;
using t::ooxml::Xml;
using namespace rh_tables;

namespace {

constexpr const char* PERIOD = "2026Q1";

// ---- the store, read by the test -------------------------------------------------

// Org-unit district -> the sum of the element's values over the period's
// months, from the store file itself.
std::map<std::string, double> summed_by_district(const fs::path& store, const std::string& element) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(store.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    const char* sql =
        "SELECT o.district, SUM(v.value) FROM data_value v JOIN orgunit o ON o.id = v.orgunit_id "
        "WHERE v.element_id = ? AND v.month IN ('202601', '202602', '202603') AND o.district IS NOT NULL "
        "GROUP BY o.district";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), SQLITE_OK);
    sqlite3_bind_text(q, 1, element.c_str(), -1, SQLITE_TRANSIENT);
    std::map<std::string, double> out;
    while (sqlite3_step(q) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_double(q, 1);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

}  // namespace

namespace {

// ---- reading a district's figures ------------------------------------------------

// Every paragraph of a Word document's body (table cells passed over).
std::vector<std::string> word_paragraphs(const Xml& body) { return body.strs("//w:body/w:p"); }

struct District {
    std::string name;
    std::vector<Table> tables;
    std::vector<std::string> paragraphs;

    const Table* table(const std::string& caption_start) const { return find_table(tables, caption_start); }
    // The rows of a table below its header; none when the document has no
    // such table (a section with nothing to list writes a sentence).
    std::vector<std::vector<std::string>> rows(const std::string& caption_start) const {
        const Table* t = table(caption_start);
        if (t == nullptr || t->rows.size() < 2) return {};
        return {t->rows.begin() + 1, t->rows.end()};
    }
    std::string cell(const std::vector<std::string>& row, const std::string& caption_start,
                     const std::string& header) const {
        const int c = column(*table(caption_start), header);
        EXPECT_GE(c, 0) << name << ": " << caption_start << " has no column " << header;
        return c < 0 ? std::string() : plain(row[static_cast<std::size_t>(c)]);
    }
    // The value of the summary tile captioned so ("mean data quality score").
    std::string tile(const std::string& caption) const {
        for (const auto& t : tables) {
            if (!t.caption.empty()) continue;
            for (const auto& row : t.rows)
                for (const auto& c : row) {
                    const std::size_t line = c.find('\n');
                    if (line != std::string::npos && c.substr(line + 1) == caption) return plain(c.substr(0, line));
                }
        }
        ADD_FAILURE() << name << ": no tile " << caption;
        return {};
    }
    // The paragraph that opens with these words.
    std::string paragraph(const std::string& start) const {
        for (const auto& p : paragraphs)
            if (p.rfind(start, 0) == 0) return p;
        return {};
    }
    // The district's own row ("District") of its table with the same columns
    // after the first as the regional one.
    const std::vector<std::string>* aggregate_row(const Table& regional) const {
        for (const auto& t : tables) {
            if (t.rows.empty() || t.rows.front().size() != regional.rows.front().size()) continue;
            if (!std::equal(t.rows.front().begin() + 1, t.rows.front().end(), regional.rows.front().begin() + 1))
                continue;
            for (const auto& row : t.rows)
                if (plain(row.front()) == "District") return &row;
        }
        return nullptr;
    }
};

// The names of a short list ("A, B and 3 more"): the names shown, and how
// many more it says there are.
std::pair<std::vector<std::string>, int> listed(const std::string& text) {
    std::vector<std::string> names;
    int more = 0;
    std::string rest = plain(text);
    if (rest == "\u2014") return {names, 0};
    if (const std::size_t at = rest.rfind(" and "); at != std::string::npos && rest.find(" more", at) != std::string::npos) {
        more = std::stoi(rest.substr(at + 5));
        rest = rest.substr(0, at);
    }
    // Commas inside brackets ("(RMA II, Feb)") part no names.
    std::string name;
    int depth = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '(') ++depth;
        if (rest[i] == ')') --depth;
        if (depth == 0 && rest.compare(i, 2, ", ") == 0) {
            names.push_back(name);
            name.clear();
            ++i;
            continue;
        }
        name += rest[i];
    }
    names.push_back(name);
    // A facility whose RMA II alone did not come carries the form and its
    // months ("Ebka IHC (RMA II, Feb)"); its own report names it alone.
    for (auto& n : names)
        if (const std::size_t note = n.rfind(" ("); note != std::string::npos &&
                                                     n.find("RMA II", note) != std::string::npos)
            n.erase(note);
    return {names, more};
}

// A regional short list of facilities against the district's own list: the
// names shown are among them, and with "more" they are as many.
void same_names(const std::string& regional, std::vector<std::string> own, const std::string& what,
                const std::string& district) {
    auto [names, more] = listed(regional);
    // A name two districts share carries its district in the region
    // ("Harmor IHC (Hollin)"); its own report names it alone.
    for (auto& n : names)
        if (const std::string tag = " (" + district + ")";
            n.size() > tag.size() && n.compare(n.size() - tag.size(), tag.size(), tag) == 0)
            n.erase(n.size() - tag.size());
    EXPECT_EQ(names.size() + static_cast<std::size_t>(more), own.size()) << what << ": " << regional;
    for (const auto& n : names)
        EXPECT_NE(std::find(own.begin(), own.end(), n), own.end()) << what << ": " << n << " not in its own report";
}

std::string whole_pct(double part, double whole) {
    if (whole == 0) return "\u2014";
    const double x = 100.0 * part / whole;
    return std::to_string(static_cast<long long>(std::nearbyint(x))) + "%";
}

// The share of a matrix check column flagged, as the regional cell writes
// it: "0", "33% (1)" or the dash when no facility was assessed.
std::string flagged_cell(const District& d, const std::string& check) {
    int flagged = 0, assessed = 0;
    const Table* matrix = d.table("Data quality overview matrix");
    if (matrix != nullptr) {
        const int c = column(*matrix, check);
        if (c < 0) return "\u2014";
        for (std::size_t r = 1; r < matrix->rows.size(); ++r) {
            const std::string& mark = matrix->rows[r][static_cast<std::size_t>(c)];
            const bool hard = mark.find("\u2716") != std::string::npos, soft = mark.find('!') != std::string::npos;
            const bool ok = mark.find("\u2714") != std::string::npos;
            flagged += hard || soft;
            assessed += hard || soft || ok;
        }
    }
    if (assessed == 0) return "\u2014";
    if (flagged == 0) return "0";
    return whole_pct(flagged, assessed) + " (" + std::to_string(flagged) + ")";
}

// The facilities of the district's own report at each status of its
// submission table.
std::vector<std::string> submission(const District& d, const std::string& status) {
    std::vector<std::string> out;
    for (const auto& row : d.rows("RMA report submission status"))
        if (d.cell(row, "RMA report submission status", "Status").rfind(status, 0) == 0) out.push_back(plain(row[0]));
    return out;
}

// "RMA reports received 14 of 15 (93%); on time 11 of 15 (73%)." -> the
// four counts.
std::vector<double> report_counts(const District& d) {
    const std::string p = d.paragraph("RMA reports received ");
    std::vector<double> out;
    std::string rest = p;
    for (int k = 0; k < 6; ++k) {
        std::size_t at = rest.find_first_of("0123456789");
        if (at == std::string::npos) break;
        const auto x = figure(rest.substr(at));
        out.push_back(*x);
        std::size_t end = at;
        while (end < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[end])) || rest[end] == ',')) ++end;
        rest = rest.substr(end);
    }
    return out;
}

// One column of a regional table and the figure of the same definition in
// the district's own document, as the regional cell writes it.
using Expected = std::function<std::string(const District&)>;
struct Column {
    std::string header;
    Expected expected;
};
struct Checked {
    std::string caption;  // the start of the regional table's caption
    std::vector<Column> columns;
};

std::string tile_score(const District& d) { return d.tile("mean data quality score"); }

std::string classes(const District& d) {
    const std::string ryg = d.tile("facilities red / yellow / green");
    double sum = 0;
    for (std::size_t at = 0; at < ryg.size();) {
        const auto x = figure(ryg.substr(at));
        if (!x) break;
        sum += *x;
        at = ryg.find('/', at);
        if (at == std::string::npos) break;
        ++at;
    }
    const double reviewed = figure(d.tile("facilities reviewed")).value_or(0);
    return ryg + " / " + std::to_string(static_cast<long long>(reviewed - sum));
}

std::string received_pct(const District& d) {
    const auto c = report_counts(d);
    return c.size() < 2 ? "\u2014" : whole_pct(c[0], c[1]);
}

// A facility's completeness from its grid row, exactly: a tick is a line
// filled every month, "2/3" a line filled two months of three, a dash a
// blank; a column blank for every facility is not on the form and not
// counted. The mean is over the grid's facilities.
std::string mean_completeness(const District& d) {
    const auto rows = d.rows("Required data elements reported per facility");
    if (rows.empty()) return "\u2014";
    const std::size_t lines = rows.front().size() - 2;  // between the name and the %
    auto filled = [](const std::string& cell) -> std::optional<double> {
        const std::string text = plain(cell);
        if (text.find("\u2714") != std::string::npos || cell.find("\u2714") != std::string::npos) return 1.0;
        const std::size_t slash = text.find('/');
        if (slash != std::string::npos) return *figure(text) / *figure(text.substr(slash + 1));
        return std::nullopt;
    };
    std::vector<bool> on_form(lines, false);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < lines; ++c) on_form[c] = on_form[c] || filled(row[c + 1]).has_value();
    const auto counted = static_cast<double>(std::count(on_form.begin(), on_form.end(), true));
    double sum = 0;
    for (const auto& row : rows) {
        double share = 0;
        for (std::size_t c = 0; c < lines; ++c)
            if (on_form[c]) share += filled(row[c + 1]).value_or(0);
        sum += counted == 0 ? 0 : 100.0 * share / counted;
    }
    return std::to_string(static_cast<long long>(std::nearbyint(sum / static_cast<double>(rows.size())))) + "%";
}

std::vector<std::string> under_80(const District& d) {
    std::vector<std::string> out;
    for (const auto& row : d.rows("Required data elements reported per facility"))
        if (figure(row.back()).value_or(0) < 80) out.push_back(plain(row[0]));
    return out;
}

std::vector<std::string> outliers_of(const District& d, const std::string& severity) {
    std::vector<std::string> out;
    for (const auto& row : d.rows("Outlier values,"))
        if (plain(row.back()) == severity) out.push_back(plain(row[0]));
    return out;
}

std::string count_of(const std::vector<std::string>& items) {
    return items.empty() ? "0" : std::to_string(items.size());
}

// The mortality summary's value for one indicator.
std::string mortality(const District& d, const std::string& indicator, const std::string& header = "Value") {
    for (const auto& row : d.rows("District mortality and MPDSR summary"))
        if (plain(row[0]) == indicator) return d.cell(row, "District mortality and MPDSR summary", header);
    return "\u2014";
}

// Columns with no district counterpart, and why.
const std::map<std::string, std::string>& no_counterpart() {
    static const std::map<std::string, std::string> reasons = {
        {"Data quality by district|Most frequent problem (% of facilities)",
         "the district report flags checks facility by facility (section 7 and the matrix, compared under "
         "'Facilities flagged by check and district'); which check leads is a regional reading"},
        {"RMA reports by district|Months with no RH data",
         "a district report states the months its facilities held nothing only through its empty grid columns"},
        {"Data quality ranking|Rank", "the district report ranks facilities, not its district among others"},
        {"Data quality ranking|RMA received", "a district row pools its facilities' counts (those that sent nothing "
                                              "included), which no district table prints"},
        {"Data quality ranking|On time", "as RMA received"},
        {"Data quality ranking|Coherence checks", "as RMA received"},
        {"Data quality ranking|Cross-checks", "as RMA received"},
        {"Data quality ranking|Values not outliers", "as RMA received"},
        {"Data quality ranking|Deaths recorded (D10)", "as RMA received"},
        {"Data quality ranking|Overall", "as RMA received"},
        {"Cross-checks flagged outside the score|Checks flagged",
         "the district report lists each facility's cross-checks, not the number of its facilities assessed for "
         "each, which the share is over"},
        {"Cross-checks flagged outside the score|District",
         "the table is laid out in two pairs of columns; the second pair's districts are compared by the first "
         "pair's rule (none, as Checks flagged)"},
        {"Action plan by district|No", "the plan numbers the region's actions"},
        {"Action plan by district|Priority", "the regional plan's lines are district-level problems (shares, "
                                             "report counts), the district plan's are facility actions"},
        {"Action plan by district|Issue", "as Priority"},
        {"Action plan by district|Recommended corrective action", "as Priority"},
        {"Action plan by district|Responsible", "left blank to be filled in"},
        {"Action plan by district|Deadline", "left blank to be filled in"},
        {"Action plan by district|Follow-up status", "left blank to be filled in"},
        {"Action plan by district|Evidence / remarks", "left blank to be filled in"},
        {"Deaths, notification and review by district|Mat. reviewed, month",
         "the review rate of the window before the period, which the district report gives per facility only"},
        {"Deaths, notification and review by district|Peri. reviewed, month", "as Mat. reviewed, month"},
        {"Deaths, notification and review by district|Facilities needing action",
         "compared as the district report's urgent actions would need its annex read as a list"},
    };
    return reasons;
}

}  // namespace

namespace {

// The regional tables with district rows, and how each column is checked.
// The performance tables of section 3 are checked whole against the
// district's own row of the same table; they are not listed here.
std::vector<Checked> checked() {
    auto report = [](std::size_t k) {
        return [k](const District& d) {
            const auto c = report_counts(d);
            if (c.size() < 5) return std::string("\u2014");
            // received, expected, (received %), on time, expected, (on time %)
            return k == 2 ? whole_pct(c[0], c[1])
                 : k == 3 ? whole_pct(c[3], c[4])
                          : std::to_string(static_cast<long long>(c[k == 0 ? 1 : 0]));
        };
    };
    return {
        {"Data quality by district",
         {{"DQ score", tile_score},
          {"Facilities R / Y / G / NS", classes},
          {"RMA received", received_pct},
          {"Facilities with impossible values",
           [](const District& d) {
               // "**Data quality.** Mean score 30.6; ...; 40 with an impossible value."
               const std::string p = d.paragraph("Data quality.");
               const std::size_t end = p.find(" with an impossible value");
               if (end == std::string::npos) return std::string("\u2014");
               const std::size_t start = p.rfind(' ', end - 1) + 1;
               return p.substr(start, end - start);
           }}}},
        {"RMA reports by district",
         {{"Expected", report(0)},
          {"Received", report(1)},
          {"Received %", report(2)},
          {"On time %", report(3)},
          {"Facilities with a report missing", nullptr}}},
        {"Completeness by district", {{"Mean completeness", mean_completeness}, {"Facilities under 80%", nullptr}}},
        // The district's own completeness, as section 6 gives it.
        {"Data quality ranking", {{"Completeness", mean_completeness}}},
        {"Outlier values by district",
         {{"Extreme", [](const District& d) { return count_of(outliers_of(d, "extreme")); }},
          {"Unusual", [](const District& d) { return count_of(outliers_of(d, "unusual")); }},
          {"Facilities with an extreme value", nullptr}}},
        {"Deaths, notification and review by district",
         {{"RMA mat. HF / comm.",
           [](const District& d) {
               return mortality(d, "Maternal deaths in facilities") + " / " +
                      mortality(d, "Maternal deaths in the community");
           }},
          {"Weekly mat.", [](const District& d) { return mortality(d, "Maternal deaths notified weekly"); }},
          {"RMA perinatal", [](const District& d) { return mortality(d, "Perinatal deaths"); }},
          {"Weekly peri.", [](const District& d) { return mortality(d, "Perinatal deaths notified weekly"); }}}},
    };
}

// A short list of facility names and the district's own facilities it
// must show, checked apart (the regional cell may shorten it).
std::vector<std::string> own_names(const District& d, const std::string& caption, const std::string& header) {
    if (caption == "RMA reports by district") return submission(d, "not submitted");
    if (caption == "Completeness by district") return under_80(d);
    if (caption == "Outlier values by district") {
        auto names = outliers_of(d, "extreme");
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }
    ADD_FAILURE() << "no list for " << caption << " | " << header;
    return {};
}

// Every picture of a Word document stands within the body of its page
// (the page height less its top and bottom margins, of the section the
// picture is in) with room left for its caption line below it; a captioned
// one (a chart) at the full text width, its charts split so that none had
// to be placed narrower.
void pictures_fit(const Xml& body, const fs::path& docx) {
    constexpr double TWIP = 635, CAPTION_ROOM = 16 * 36000;  // EMU per twip; 16 mm
    for (xmlNodePtr extent : body.nodes("//w:drawing//wp:extent")) {
        const double h = body.number("number((following::w:sectPr)[1]/w:pgSz/@w:h)", extent),
                     top = body.number("number((following::w:sectPr)[1]/w:pgMar/@w:top)", extent),
                     bottom = body.number("number((following::w:sectPr)[1]/w:pgMar/@w:bottom)", extent);
        const double cy = body.number("number(@cy)", extent);
        EXPECT_LE(cy, (h - top - bottom) * TWIP - CAPTION_ROOM)
            << docx.filename() << ": a picture of " << cy / 360000 << " cm on a body of "
            << (h - top - bottom) * TWIP / 360000 << " cm";
        if (body.number("count(ancestor::w:p[1]/following-sibling::w:p[1][w:pPr/w:pStyle/@w:val='Caption'])",
                        extent) == 0)
            continue;
        const double w = body.number("number((following::w:sectPr)[1]/w:pgSz/@w:w)", extent),
                     left = body.number("number((following::w:sectPr)[1]/w:pgMar/@w:left)", extent),
                     right = body.number("number((following::w:sectPr)[1]/w:pgMar/@w:right)", extent);
        EXPECT_EQ(body.number("number(@cx)", extent), (w - left - right) * TWIP)
            << docx.filename() << ": a chart placed narrower than the text width";
    }
}

}  // namespace

// The region's review and deck of 2026Q1 and the review of each district,
// written from one copy of the whole-region store.
TEST(RhRegionalCross, EveryDistrictRowIsItsDistrictsOwnFigure) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    t::TempDir home("rh-cross");
    const fs::path store = home.path() / "corvane.db";
    fs::copy_file(t::output_dir("rh-region-home") / "region" / "corvane.db", store);
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    const fs::path kept = t::own_output_dir("rh-cross");

    auto month = [] { return std::string("202612"); };
    const auto region = review::run("REGION", PERIOD, std::nullopt, month);
    const auto docx = corvane::base::path_from(document::write(region, "en", "", "", "docx").at("docx"));
    const auto pptx = corvane::base::path_from(document::write(region, "en", "", "", "pptx").at("pptx"));
    for (const auto& f : {docx, pptx}) corvane::base::copy_file_replacing(f, kept / f.filename());
    const Xml regional(docx, "word/document.xml");
    pictures_fit(regional, docx);
    const auto tables = word_tables(regional);
    const auto slides = deck_tables(pptx);

    // The districts are the rows of the regional district table.
    const Table* quality = find_table(tables, "Data quality by district");
    ASSERT_NE(quality, nullptr);
    std::map<std::string, District> own;
    for (std::size_t r = 1; r < quality->rows.size(); ++r) {
        const std::string name = plain(quality->rows[r][0]);
        const auto results = review::run(name, PERIOD, std::nullopt, month);
        const auto written = corvane::base::path_from(document::write(results, "en", "", "", "docx").at("docx"));
        corvane::base::copy_file_replacing(written, kept / written.filename());
        const Xml body(written, "word/document.xml");
        own[name] = District{name, word_tables(body), word_paragraphs(body)};
        pictures_fit(body, written);
    }
    ASSERT_EQ(own.size(), 21u);

    // Every table of the regional document: a table with district rows has
    // each column checked, or listed with its reason; the others are the
    // region's own (tiles, summaries, legends).
    const auto checks = checked();
    const auto& reasons = no_counterpart();
    std::size_t compared = 0;
    for (const Table& table : tables) {
        if (table.rows.size() < 2) continue;
        std::vector<std::size_t> district_rows;
        int key = -1;
        for (std::size_t r = 1; r < table.rows.size(); ++r)
            for (std::size_t c = 0; c < table.rows[r].size(); ++c)
                if (own.count(plain(table.rows[r][c]))) {
                    if (key < 0) key = static_cast<int>(c);
                    if (static_cast<int>(c) == key) district_rows.push_back(r);
                    break;
                }
        if (district_rows.empty()) continue;
        SCOPED_TRACE(table.caption);
        const std::string caption = table.caption.substr(0, std::min(table.caption.find(','), table.caption.find(" (")));
        const auto& head = table.rows.front();
        const Checked* spec = nullptr;
        for (const auto& c : checks)
            if (table.caption.rfind(c.caption, 0) == 0) spec = &c;
        for (std::size_t r : district_rows) {
            const District& d = own.at(plain(table.rows[r][static_cast<std::size_t>(key)]));
            SCOPED_TRACE(d.name);
            // Section 3: the district's own row of the same table, every column.
            if (spec == nullptr && caption.find(" by district") != std::string::npos &&
                (caption.find("indicators") != std::string::npos)) {
                const auto* mine = d.aggregate_row(table);
                if (mine == nullptr) {
                    // The district holds none of the table's lines: its own
                    // report writes a sentence instead, the region dashes.
                    for (std::size_t c = 2; c < head.size(); ++c) EXPECT_EQ(plain(table.rows[r][c]), "\u2014");
                    continue;
                }
                for (std::size_t c = 1; c < head.size(); ++c) {
                    EXPECT_EQ(plain(table.rows[r][c]), plain((*mine)[c])) << head[c];
                    ++compared;
                }
                continue;
            }
            for (std::size_t c = 0; c < head.size(); ++c) {
                if (static_cast<int>(c) == key) continue;
                if (reasons.count(caption + "|" + head[c])) continue;
                const Column* col = nullptr;
                if (spec != nullptr)
                    for (const auto& k : spec->columns)
                        if (k.header == head[c]) col = &k;
                // The check columns of section 7: the share of the
                // district's matrix column flagged.
                if (col == nullptr && caption == "Facilities flagged by check and district") {
                    EXPECT_EQ(plain(table.rows[r][c]), flagged_cell(d, head[c])) << head[c];
                    ++compared;
                    continue;
                }
                if (col == nullptr) {
                    ADD_FAILURE() << "column neither compared nor listed: " << caption << " | " << head[c];
                    continue;
                }
                if (!col->expected) {
                    same_names(table.rows[r][c], own_names(d, spec->caption, head[c]), head[c], d.name);
                } else {
                    EXPECT_EQ(plain(table.rows[r][c]), col->expected(d)) << head[c];
                }
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 21u * 20u);

    // The deck's district tables are the document's: each district row of a
    // slide table equals the document's row of that district in the table
    // with the same columns.
    std::size_t deck_rows = 0;
    for (const Table& slide : slides) {
        if (slide.rows.size() < 2) continue;
        for (const Table& table : tables) {
            if (table.rows.front() != slide.rows.front()) continue;
            for (std::size_t r = 1; r < slide.rows.size(); ++r) {
                const std::string name = plain(slide.rows[r][0]);
                if (!own.count(name)) continue;
                for (const auto& row : table.rows)
                    if (plain(row[0]) == name) {
                        EXPECT_EQ(slide.rows[r], row) << slide.caption << " | " << name;
                        ++deck_rows;
                    }
            }
            break;
        }
    }
    EXPECT_GT(deck_rows, 21u);

    // The region's totals, summed again from the store by SQL: new FP
    // acceptors, FP visits, ANC1 and IPTp3 on the region's row, and its FP
    // conversion over the districts that hold both lines.
    const Table* fp = find_table(tables, "Family planning indicators by district");
    const Table* anc = find_table(tables, "ANC indicators by district");
    ASSERT_NE(fp, nullptr);
    ASSERT_NE(anc, nullptr);
    auto region_row = [](const Table& table) {
        for (const auto& row : table.rows)
            if (plain(row[0]) == "Region") return row;
        return std::vector<std::string>{};
    };
    const auto fp_row = region_row(*fp), anc_row = region_row(*anc);
    ASSERT_FALSE(fp_row.empty());
    ASSERT_FALSE(anc_row.empty());
    const auto acceptors = summed_by_district(store, "paVqAETXSmk"), visits = summed_by_district(store, "A264uv5KKmR"),
               anc1 = summed_by_district(store, "CD9kaxYlBJz"), iptp3 = summed_by_district(store, "jV7zlrz8kgy");
    auto all = [](const std::map<std::string, double>& by) {
        double sum = 0;
        for (const auto& [d, x] : by) sum += x;
        return sum;
    };
    EXPECT_EQ(figure(fp_row[static_cast<std::size_t>(column(*fp, "New acceptors"))]), all(acceptors));
    EXPECT_EQ(figure(fp_row[static_cast<std::size_t>(column(*fp, "Visits"))]), all(visits));
    EXPECT_EQ(figure(anc_row[static_cast<std::size_t>(column(*anc, "ANC1"))]), all(anc1));
    auto pooled = [](const std::map<std::string, double>& part, const std::map<std::string, double>& whole) {
        double p = 0, w = 0;
        for (const auto& [d, x] : whole)
            if (part.count(d)) {
                p += part.at(d);
                w += x;
            }
        return whole_pct(p, w);
    };
    // The figure before the counts it takes, which the region's row prints
    // where facility-months are left out (the figures test recomputes
    // them over the facility-months).
    auto percent = [](const std::string& cell) {
        const std::string text = plain(cell);
        return text.substr(0, text.find(" ("));
    };
    EXPECT_EQ(percent(fp_row[static_cast<std::size_t>(column(*fp, "Conversion (new / visits)"))]),
              pooled(acceptors, visits));
    EXPECT_EQ(percent(anc_row[static_cast<std::size_t>(column(*anc, "IPTp3/ANC1"))]), pooled(iptp3, anc1));
    // Every district holding one line of a ratio only is named as left out.
    std::string left_out;
    for (const auto& p : word_paragraphs(regional))
        if (p.rfind("Regional ratios.", 0) == 0) left_out = p;
    for (const auto& [d, x] : acceptors)
        if (!visits.count(d)) EXPECT_NE(left_out.find(d), std::string::npos) << d << " in: " << left_out;
}
