// The RH reviews of 2026Q1 of the 21 districts and of the region on the
// whole-region sample home, read back from the Markdown each writes: a
// facility-month whose RMA form (any of the three; RMA II holds every RH
// line) did not come while another form of the month did is named as not
// submitted, with the form, wherever the review speaks of submission; every
// facility ratio of section 3 equals the counts printed beside it, takes the
// months holding both its lines and names every other month holding one of
// them; every count column holds the facilities' quarter totals and adds up
// to its district's row; every district and regional ratio is over the
// facility-months holding both its lines; and every district or regional
// figure that includes a facility value called impossible is marked with it. The facility-months and the months of
// each line are found by the test's own SQL over the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include <sqlite3.h>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "tables.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace review = corvane::products::rh::review;
namespace document = corvane::products::rh::document;
using namespace rh_tables;

namespace {

constexpr const char* FIGURES_PERIOD = "2026Q1";

// ---- the Markdown ------------------------------------------------------------------


struct Written {
    std::vector<std::string> lines;
    std::vector<Table> tables;
    const Table* table(const std::string& caption_start) const { return find_table(tables, caption_start); }
    const std::vector<std::string>* row(const std::string& caption_start, const std::string& first) const {
        const Table* t = table(caption_start);
        if (t == nullptr) return nullptr;
        for (std::size_t r = 1; r < t->rows.size(); ++r)
            if (!t->rows[r].empty() && t->rows[r][0] == first) return &t->rows[r];
        return nullptr;
    }
};

// The review's Markdown as its builder writes it, in the language given
// (the Word document and the deck are made from these lines).
// A copy of the Markdown is kept in `kept` for the reader of a failure.
Written written_review(const review::Results& r, const std::string& lang, const fs::path& kept) {
    corvane::core::i18n::set_lang(lang);
    corvane::core::paths::ensure_dirs();
    const std::string stem = document::stem(r.dataset.scope, r.dataset.period, lang, "");
    auto builder = document::make_builder(r, lang, stem);
    Written w;
    std::string text;
    for (const auto& line : builder->build()) {
        text += line + "\n";
        for (auto& l : markdown_lines(line)) w.lines.push_back(std::move(l));
    }
    corvane::base::write_file_atomic(kept / corvane::base::path_from(stem + ".md"), text);
    w.tables = markdown_tables(w.lines);
    return w;
}

// The reviews of the region and of every district, English, written from one
// copy of the whole-region store; the programme's unit keys by org-unit id,
// to find a facility's row.
struct Reviews {
    t::TempDir home{"rh-figures"};
    Written region;
    std::map<std::string, Written> districts;
    std::map<std::string, std::string> key_of;  // org-unit id -> the facility's key in its district's review
    std::map<std::string, std::map<std::string, std::string>> id_of;  // district -> table name cell -> org-unit id
    std::map<std::string, std::vector<std::string>> ids_in;  // district -> the org-unit ids of its review

    // `kept`: the test's own output folder.
    std::string period;
    explicit Reviews(const std::string& kept_as, std::string period_ = FIGURES_PERIOD) : period(std::move(period_)) {
        fs::copy_file(t::output_dir("rh-region-home") / "region" / "corvane.db", store());
        t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
        const fs::path kept = t::own_output_dir(kept_as);
        auto month = [] { return std::string("202612"); };
        const auto r = review::run("REGION", period, std::nullopt, month);
        region = written_review(r, "en", kept);
        for (const auto& d : r.districts) {
            const auto own = review::run(d.district, period, std::nullopt, month);
            for (const auto& u : own.dataset.units) {
                key_of[u.id] = u.name;
                id_of[d.district][document::cell_name(u.name)] = u.id;
                ids_in[d.district].push_back(u.id);
            }
            districts[d.district] = written_review(own, "en", kept);
        }
    }
    fs::path store() const { return home.path() / "corvane.db"; }
};

// ---- the reporting rates, by the test's own SQL -------------------------------------

struct Unsent {
    std::string id, district, month;
    std::string form;  // "RMA II"
};

// The facility-months of the period in which one RMA form was expected and
// not received while another RMA form of the same month was, form by form.
std::vector<Unsent> forms_not_sent(const fs::path& store) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(store.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const char* sql =
        "WITH f AS (SELECT r.orgunit_id AS unit, o.district AS district, r.period AS period,"
        " CASE r.dataset_id WHEN 'uMHYwNtFfLy' THEN 'RMA I' WHEN 'm6NgYco0pWd' THEN 'RMA II' ELSE 'RMA III' END"
        " AS form,"
        " SUM(CASE WHEN r.metric = 'EXPECTED_REPORTS' THEN r.value ELSE 0 END) AS expected,"
        " SUM(CASE WHEN r.metric = 'ACTUAL_REPORTS' THEN r.value ELSE 0 END) AS received"
        " FROM reporting_rate r JOIN orgunit o ON o.id = r.orgunit_id"
        " WHERE r.period IN ('202601', '202602', '202603') AND o.district IS NOT NULL"
        " AND r.dataset_id IN ('uMHYwNtFfLy', 'm6NgYco0pWd', 'kjcYuq9TbbQ')"
        " GROUP BY r.orgunit_id, o.district, r.period, r.dataset_id)"
        " SELECT f.unit, f.district, f.period, f.form FROM f"
        " WHERE f.expected > 0 AND f.received = 0 AND (SELECT SUM(g.received) FROM f g"
        " WHERE g.unit = f.unit AND g.period = f.period AND g.form <> f.form) > 0"
        " ORDER BY f.district, f.unit, f.period, f.form";
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), SQLITE_OK);
    std::vector<Unsent> out;
    auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, column))); };
    while (sqlite3_step(q) == SQLITE_ROW) out.push_back({text(0), text(1), text(2), text(3)});
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

std::string month_word(const std::string& month) {
    static const std::map<std::string, std::string> words = {{"202601", "Jan"}, {"202602", "Feb"}, {"202603", "Mar"}};
    return words.at(month);
}

// Whether a text names the month after the form ("RMA II, "; the months of
// one form come as one list: "RMA II, Jan, Mar; RMA III, Feb").
bool names_form_month(const std::string& text, const std::string& form, const std::string& month) {
    const std::size_t at = text.find(form + ", ");
    if (at == std::string::npos) return false;
    std::size_t end = text.find_first_of(");|", at);
    if (end == std::string::npos) end = text.size();
    return text.substr(at, end - at).find(month_word(month)) != std::string::npos;
}

// ---- a ratio and its counts ---------------------------------------------------------

// A ratio cell's own counts, "(a/b, without …)", when it prints them.
std::optional<std::pair<double, double>> own_counts(const std::string& cell) {
    const std::size_t open = cell.find(" (");
    const std::size_t slash = cell.find('/', open == std::string::npos ? cell.size() : open);
    if (open == std::string::npos || slash == std::string::npos) return std::nullopt;
    const auto a = figure(cell.substr(open + 2, slash - open - 2)), b = figure(cell.substr(slash + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// Org-unit id -> month -> an element's value of the period, summed over its
// combos; a month with no row is absent (blank), a 0 row is 0.
using ByMonth = std::map<std::string, std::map<std::string, double>>;
// `first` and `last`: the period's first and last month (2026Q1 unless told).
ByMonth element_by_month(const fs::path& store, const std::string& element, const std::string& first = "202601",
                         const std::string& last = "202603") {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(store.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const char* sql = "SELECT orgunit_id, month, SUM(value) FROM data_value WHERE element_id = ? AND value IS NOT NULL"
                      " AND month BETWEEN ? AND ? GROUP BY orgunit_id, month";
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &q, nullptr), SQLITE_OK);
    sqlite3_bind_text(q, 1, element.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, first.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 3, last.c_str(), -1, SQLITE_TRANSIENT);
    ByMonth out;
    while (sqlite3_step(q) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))][reinterpret_cast<const char*>(
            sqlite3_column_text(q, 1))] = sqlite3_column_double(q, 2);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

// The months a ratio cell names as left out: those after "without ".
std::set<std::string> months_named(const std::string& cell) {
    std::set<std::string> out;
    const std::size_t at = cell.find("without ");
    if (at == std::string::npos) return out;
    const std::string rest = cell.substr(at, cell.find(')', at) - at);
    for (const char* m : {"202601", "202602", "202603"})
        if (rest.find(month_word(m)) != std::string::npos) out.insert(m);
    return out;
}

std::string num_text(double x) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", x);
    return buffer;
}


// ---- the count columns and the aggregate rows --------------------------------------

// The count columns of section 3's facility tables, each with its element
// (none: the store is not asked, the column only summed).
struct CountColumn {
    const char* caption;  // the facility table's caption start
    std::size_t cell;
    const char* element;
};
const std::vector<CountColumn>& count_columns() {
    static const std::vector<CountColumn> columns = {
        {"ANC indicators by facility", 1, "CD9kaxYlBJz"},             // ANC1
        {"ANC indicators by facility", 2, "vjcW5oMGXtK"},             // ANC4
        {"ANC indicators by facility", 4, "n94w97WVd2I"},             // LLIN
        {"Delivery indicators by facility", 1, "hFnN33b2Wyf"},        // deliveries
        {"Delivery indicators by facility", 2, "az35HR0MXOp"},        // community deliveries
        {"Family planning indicators by facility", 1, "A264uv5KKmR"},  // visits
        {"Family planning indicators by facility", 2, nullptr},       // counselled
        {"Family planning indicators by facility", 3, "paVqAETXSmk"},  // new acceptors
    };
    return columns;
}

// A ratio of section 3 on the two elements it divides.
struct PooledRatio {
    const char* facilities;  // the district's table
    const char* districts;   // the region's table
    std::size_t cell;
    const char* first;
    const char* second;  // the share: its other part
    bool share;
};
const std::vector<PooledRatio>& pooled_ratios() {
    static const std::vector<PooledRatio> ratios = {
        {"ANC indicators by facility", "ANC indicators by district", 3, "vjcW5oMGXtK", "CD9kaxYlBJz", false},
        {"ANC indicators by facility", "ANC indicators by district", 5, "n94w97WVd2I", "CD9kaxYlBJz", false},
        {"ANC indicators by facility", "ANC indicators by district", 6, "jV7zlrz8kgy", "CD9kaxYlBJz", false},
        {"Delivery indicators by facility", "Delivery indicators by district", 3, "hFnN33b2Wyf", "az35HR0MXOp", true},
        {"Delivery indicators by facility", "Delivery indicators by district", 4, "TmW2kSjLMu6", "hFnN33b2Wyf", false},
        {"Delivery indicators by facility", "Delivery indicators by district", 5, "k7cnGwlT8NR", "hFnN33b2Wyf", false},
        {"Family planning indicators by facility", "Family planning indicators by district", 4, "paVqAETXSmk",
         "A264uv5KKmR", false},
    };
    return ratios;
}

// A ratio over the facility-months of `ids` that hold both of its elements,
// in percent; none when no facility-month holds both or the whole is 0.
std::optional<double> over_facility_months(const ByMonth& first, const ByMonth& second,
                                           const std::vector<std::string>& ids, bool share) {
    double a = 0, b = 0;
    for (const auto& id : ids) {
        const auto f = first.find(id), g = second.find(id);
        if (f == first.end() || g == second.end()) continue;
        for (const auto& [month, x] : f->second)
            if (const auto y = g->second.find(month); y != g->second.end()) {
                a += x;
                b += y->second;
            }
    }
    const double whole = share ? a + b : b;
    if (whole == 0) return std::nullopt;
    return 100.0 * a / whole;
}

// The two counts such a ratio takes (the part, and the whole it is over) and
// whether some facility-month of `ids` holds one of its elements only, which
// the ratio leaves out.
struct Taken {
    double part = 0, whole = 0;
    bool leaves = false;
};
Taken taken_over_facility_months(const ByMonth& first, const ByMonth& second, const std::vector<std::string>& ids,
                                 bool share) {
    Taken out;
    double a = 0, b = 0;
    static const std::map<std::string, double> none;
    for (const auto& id : ids) {
        const auto f = first.find(id), g = second.find(id);
        const auto& xs = f == first.end() ? none : f->second;
        const auto& ys = g == second.end() ? none : g->second;
        for (const auto& [month, x] : xs) {
            if (const auto y = ys.find(month); y != ys.end()) {
                a += x;
                b += y->second;
            } else {
                out.leaves = true;
            }
        }
        for (const auto& [month, y] : ys) out.leaves = out.leaves || !xs.count(month);
    }
    out.part = a;
    out.whole = share ? a + b : b;
    return out;
}

// The name cell of a row without the mark of a facility with a flagged check.
std::string unmarked(std::string name) {
    const std::string mark = " \u2020";
    if (name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
        name.erase(name.size() - mark.size());
    return name;
}

}  // namespace

// ---- The count columns add up; every rate over the facility-months ------------------

namespace {

// Every count column of section 3 adds up to its district's row and holds
// each facility's quarter total of the store; every district's and the
// region's ratio is over the facility-months that hold both of its lines,
// in the district's review and in the region's alike.
void expect_columns_and_pooled_rates(const Reviews& reviews, const std::string& first, const std::string& last) {
    SCOPED_TRACE(reviews.period);
    std::map<std::string, ByMonth> elements;
    for (const auto& c : count_columns())
        if (c.element != nullptr && !elements.count(c.element))
            elements[c.element] = element_by_month(reviews.store(), c.element, first, last);
    for (const auto& r : pooled_ratios())
        for (const char* e : {r.first, r.second})
            if (!elements.count(e)) elements[e] = element_by_month(reviews.store(), e, first, last);
    std::vector<std::string> faults;
    std::size_t columns = 0, cells = 0, rates = 0, own_counted = 0, marked_counted = 0;
    for (const auto& [district, w] : reviews.districts) {
        for (const auto& c : count_columns()) {
            const Table* table = w.table(c.caption);
            if (table == nullptr) continue;
            std::optional<double> sum;
            const std::vector<std::string>* total = nullptr;
            for (std::size_t r = 1; r < table->rows.size(); ++r) {
                const auto& row = table->rows[r];
                if (row[0] == "**District**") {
                    total = &row;
                    continue;
                }
                const auto x = figure(row[c.cell]);
                if (x) sum = sum.value_or(0) + *x;
                if (c.element == nullptr) continue;
                // The facility's quarter total of the store.
                const auto id = reviews.id_of.at(district).find(unmarked(row[0]));
                if (id == reviews.id_of.at(district).end()) {
                    faults.push_back(district + ", " + c.caption + ": no facility " + row[0]);
                    continue;
                }
                std::optional<double> stored;
                const auto& by = elements.at(c.element);
                if (const auto f = by.find(id->second); f != by.end())
                    for (const auto& [month, v] : f->second) stored = stored.value_or(0) + v;
                ++cells;
                if (x != stored)
                    faults.push_back(district + ", " + c.caption + ", " + row[0] + ", column " + std::to_string(c.cell) +
                                     ": " + row[c.cell] + ", the store's quarter " +
                                     (stored ? num_text(*stored) : std::string("blank")));
            }
            if (total == nullptr) {
                faults.push_back(district + ", " + c.caption + ": no District row");
                continue;
            }
            ++columns;
            if (figure((*total)[c.cell]) != sum)
                faults.push_back(district + ", " + c.caption + ", column " + std::to_string(c.cell) + ": District " +
                                 (*total)[c.cell] + ", the column's sum " + (sum ? num_text(*sum) : std::string("none")));
        }
        // The district's ratios, in its own review and on its row of the region's.
        for (const auto& r : pooled_ratios()) {
            const auto expected = over_facility_months(elements.at(r.first), elements.at(r.second),
                                                       reviews.ids_in.at(district), r.share);
            const auto* own = w.row(r.facilities, "**District**");
            const auto* regional = reviews.region.row(r.districts, district);
            const Taken taken = taken_over_facility_months(elements.at(r.first), elements.at(r.second),
                                                           reviews.ids_in.at(district), r.share);
            for (const auto* row : {own, regional}) {
                if (row == nullptr) continue;
                const auto printed = figure((*row)[r.cell]);
                ++rates;
                const std::string where = district + (row == own ? ", own review, " : ", regional row, ") +
                                          r.facilities + " column " + std::to_string(r.cell) + ": " + (*row)[r.cell];
                if (printed.has_value() != expected.has_value() ||
                    (printed && std::fabs(*printed - *expected) > 0.5 + 1e-9))
                    faults.push_back(where + ", the store's facility-months " +
                                     (expected ? num_text(*expected) : std::string("none")));
                // A rate leaving facility-months out prints the counts it
                // takes, marked ‡ or not: the columns hold more than it.
                if (printed && taken.leaves) {
                    ++own_counted;
                    if (own_counts((*row)[r.cell]) != std::pair{taken.part, taken.whole})
                        faults.push_back(where + ", the store's facility-months take " + num_text(taken.part) + "/" +
                                         num_text(taken.whole));
                    marked_counted += (*row)[r.cell].find("\u2021") != std::string::npos;
                }
            }
        }
    }
    // The region's row over every facility-month of the region.
    std::vector<std::string> all;
    for (const auto& [district, ids] : reviews.ids_in) all.insert(all.end(), ids.begin(), ids.end());
    for (const auto& r : pooled_ratios()) {
        const auto expected = over_facility_months(elements.at(r.first), elements.at(r.second), all, r.share);
        const auto* row = reviews.region.row(r.districts, "**Region**");
        if (row == nullptr) continue;
        const auto printed = figure((*row)[r.cell]);
        ++rates;
        if (printed.has_value() != expected.has_value() || (printed && std::fabs(*printed - *expected) > 0.5 + 1e-9))
            faults.push_back(std::string("Region, ") + r.districts + " column " + std::to_string(r.cell) + ": " +
                             (*row)[r.cell] + ", the store's facility-months " +
                             (expected ? num_text(*expected) : std::string("none")));
        const Taken taken = taken_over_facility_months(elements.at(r.first), elements.at(r.second), all, r.share);
        if (printed && taken.leaves) {
            ++own_counted;
            if (own_counts((*row)[r.cell]) != std::pair{taken.part, taken.whole})
                faults.push_back(std::string("Region, ") + r.districts + " column " + std::to_string(r.cell) + ": " +
                                 (*row)[r.cell] + ", the store's facility-months take " + num_text(taken.part) + "/" +
                                 num_text(taken.whole));
            marked_counted += (*row)[r.cell].find("\u2021") != std::string::npos;
        }
    }
    std::printf("[figures] %s: %zu count columns summed, %zu facility counts against the store, %zu district and "
                "regional rates over the facility-months (%zu leaving some out print their counts, %zu of them "
                "marked), %zu faults\n",
                reviews.period.c_str(), columns, cells, rates, own_counted, marked_counted, faults.size());
    for (std::size_t i = 0; i < faults.size() && i < 200; ++i) ADD_FAILURE() << faults[i];
    EXPECT_GT(columns, 21u * 7u);
    EXPECT_GT(cells, 21u * 50u);
    EXPECT_GT(rates, 21u * 7u * 2u);
    EXPECT_GT(marked_counted, 0u);
}
}  // namespace

// ---- A form not sent ----------------------------------------------------------------

TEST(RhRegionFigures, AFormNotSentIsNamedAsNotSent) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    Reviews reviews("rh-figures-unsent");
    const auto unsent = forms_not_sent(reviews.store());
    std::map<std::string, std::map<std::string, int>> by_district;  // district -> form -> facility-months
    for (const auto& u : unsent) ++by_district[u.district][u.form];
    // The sample plants such months in most districts, the ones the readers
    // tried among them.
    EXPECT_EQ(by_district["Kestrel Ford"]["RMA II"], 6);
    EXPECT_EQ(by_district["Mirebank"]["RMA II"], 3);
    EXPECT_EQ(by_district["Ash Vale"]["RMA III"], 2);
    ASSERT_GT(by_district.size(), 15u);
    std::map<std::string, std::size_t> named;
    for (const auto& u : unsent) {
        ASSERT_TRUE(reviews.key_of.count(u.id)) << u.id;
        const std::string key = reviews.key_of.at(u.id);
        SCOPED_TRACE(u.district + ", " + key + ", " + u.form + ", " + u.month);
        const Written& own = reviews.districts.at(u.district);
        const std::string cell = document::cell_name(key), shown = document::shown_name(key);
        // Section 5: its status.
        const auto* status = own.row("RMA report submission status", cell);
        ASSERT_NE(status, nullptr);
        EXPECT_NE((*status)[3].find("not submitted"), std::string::npos) << (*status)[3];
        EXPECT_TRUE(names_form_month((*status)[3], u.form, u.month)) << (*status)[3];
        // The matrix: Rep is red.
        const auto* matrix = own.row("Data quality overview matrix", cell);
        if (matrix != nullptr) EXPECT_EQ((*matrix)[1].rfind("{{r}}", 0), 0u) << (*matrix)[1];
        // The findings name it with the form and the month.
        bool found = false;
        for (const auto& line : own.lines) {
            if (line.find("**RMA not submitted**") == std::string::npos) continue;
            // After the name, which may hold brackets of its own.
            std::size_t at = line.find(shown + " (");
            if (at != std::string::npos) at += shown.size();
            found = at != std::string::npos &&
                    names_form_month(line.substr(at, line.find(')', at) - at), u.form, u.month);
        }
        EXPECT_TRUE(found) << "the findings";
        // Annex A: a row that names the form and the month, to be obtained,
        // never filled with zeros.
        const Table* plan = own.table("Corrective action plan by facility");
        ASSERT_NE(plan, nullptr);
        bool planned = false;
        for (const auto& row : plan->rows)
            if (row.size() > 4 && row[1] == cell && row[3].rfind("Not submitted: " + u.form + ", ", 0) == 0 &&
                names_form_month(row[3], u.form, u.month))
                planned = row[4].find("Obtain") != std::string::npos && row[4].find("enter 0") == std::string::npos;
        EXPECT_TRUE(planned) << "Annex A";
        // The regional list of facilities with a report missing.
        const auto* listed = reviews.region.row("RMA reports by district", u.district);
        ASSERT_NE(listed, nullptr);
        const std::string& facilities = (*listed)[5];
        std::size_t at = facilities.find(cell + " (");
        if (at != std::string::npos) at += cell.size();
        if (at != std::string::npos)
            EXPECT_TRUE(names_form_month(facilities.substr(at, facilities.find(')', at) - at), u.form, u.month))
                << facilities;
        else
            EXPECT_NE(facilities.find(" more"), std::string::npos) << facilities;
        ++named[u.form];
    }
    EXPECT_GT(named["RMA III"], 21u);
    for (const auto& [form, count] : named)
        std::printf("[figures] %zu facility-months without %s named in %zu districts\n", count, form.c_str(),
                    by_district.size());
}

// ---- The counts beside a ratio -----------------------------------------------------

TEST(RhRegionFigures, TheCountsBesideARatioAreItsOwn) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    Reviews reviews("rh-figures-counts");
    struct Ratio {
        const char* caption;
        std::size_t cell, first, second;  // the ratio's column, and those of its two counts (0: none printed)
        bool share;                        // first over first plus second
    };
    const std::vector<Ratio> ratios = {
        {"ANC indicators by facility", 3, 2, 1, false},
        {"ANC indicators by facility", 5, 4, 1, false},
        {"ANC indicators by facility", 6, 0, 0, false},
        {"Delivery indicators by facility", 3, 1, 2, true},
        {"Delivery indicators by facility", 4, 0, 0, false},
        {"Delivery indicators by facility", 5, 0, 0, false},
        {"Family planning indicators by facility", 4, 3, 1, false},
    };
    std::size_t compared = 0, own = 0;
    std::vector<std::string> faults;
    for (const auto& [district, w] : reviews.districts) {
        for (const auto& ratio : ratios) {
            const Table* table = w.table(ratio.caption);
            if (table == nullptr) continue;
            for (std::size_t r = 1; r < table->rows.size(); ++r) {
                const auto& row = table->rows[r];
                if (row[0].rfind("**", 0) == 0) continue;  // the district's row
                const auto value = figure(row[ratio.cell]);
                if (!value) continue;
                std::optional<std::pair<double, double>> counts = own_counts(row[ratio.cell]);
                if (counts) {
                    ++own;
                } else if (ratio.first != 0) {
                    const auto a = figure(row[ratio.first]), b = figure(row[ratio.second]);
                    if (a && b) counts = std::pair{*a, ratio.share ? *a + *b : *b};
                }
                if (!counts || counts->second == 0) continue;
                ++compared;
                const double exact = 100.0 * counts->first / counts->second;
                if (std::fabs(exact - *value) > 0.5 + 1e-9) {
                    std::string whole;
                    for (const auto& c : row) whole += " | " + c;
                    faults.push_back(district + ", " + ratio.caption + ", column " + std::to_string(ratio.cell) + ": " +
                                     row[ratio.cell] + " beside " + num_text(counts->first) + " / " +
                                     num_text(counts->second) + " (row" + whole + ")");
                }
            }
        }
    }
    std::printf("[figures] %zu facility ratios against their counts (%zu with counts of their own), %zu faults\n",
                compared, own, faults.size());
    for (const auto& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(compared, 21u * 20u);
    // From the store, by the test's own lines: each facility ratio takes the
    // months holding both of its lines, prints the counts of those months
    // (its own, or the columns beside it) and names every other month that
    // holds one of them, a 0 beside a blank as any figure.
    struct Lines {
        const char* caption;
        std::size_t cell;
        const char* first;   // numerator's element
        const char* second;  // denominator's element (the share: its other part)
        bool share;
    };
    const std::vector<Lines> lines = {
        {"ANC indicators by facility", 3, "vjcW5oMGXtK", "CD9kaxYlBJz", false},             // ANC4 / ANC1
        {"ANC indicators by facility", 5, "n94w97WVd2I", "CD9kaxYlBJz", false},             // LLIN / ANC1
        {"Delivery indicators by facility", 3, "hFnN33b2Wyf", "az35HR0MXOp", true},         // in a facility
        {"Delivery indicators by facility", 4, "TmW2kSjLMu6", "hFnN33b2Wyf", false},        // AMTSL / deliveries
        {"Family planning indicators by facility", 4, "paVqAETXSmk", "A264uv5KKmR", false},  // new / visits
        {"ANC indicators by facility", 6, "jV7zlrz8kgy", "CD9kaxYlBJz", false},             // IPTp3 / ANC1
        {"Delivery indicators by facility", 5, "k7cnGwlT8NR", "hFnN33b2Wyf", false},        // complications
    };
    std::map<std::string, ByMonth> elements;
    for (const auto& l : lines)
        for (const char* e : {l.first, l.second})
            if (!elements.count(e)) elements[e] = element_by_month(reviews.store(), e);
    std::vector<std::string> unnamed;
    std::size_t recomputed = 0, zero_beside_blank = 0, dash_naming = 0;
    for (const auto& [district, w] : reviews.districts) {
        for (const auto& l : lines) {
            const Table* table = w.table(l.caption);
            if (table == nullptr) continue;
            for (std::size_t r = 1; r < table->rows.size(); ++r) {
                const auto& row = table->rows[r];
                if (row[0].rfind("**", 0) == 0) continue;
                const auto value = figure(row[l.cell]);
                std::string name = row[0];  // without the mark of a facility with a flagged check
                if (const std::string mark = " \u2020"; name.size() > mark.size() &&
                                                        name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
                    name.erase(name.size() - mark.size());
                const auto found = reviews.id_of[district].find(name);
                ASSERT_NE(found, reviews.id_of[district].end()) << row[0];
                const std::string& id = found->second;
                const auto& first = elements[l.first], &second = elements[l.second];
                const auto f = first.find(id), g = second.find(id);
                double a = 0, b = 0;
                bool any_both = false;
                std::set<std::string> left;
                for (const char* m : {"202601", "202602", "202603"}) {
                    const bool has_a = f != first.end() && f->second.count(m);
                    const bool has_b = g != second.end() && g->second.count(m);
                    if (has_a && has_b) {
                        any_both = true;
                        a += f->second.at(m);
                        b += g->second.at(m);
                    } else if (has_a != has_b) {
                        left.insert(m);
                        const double held = has_a ? f->second.at(m) : g->second.at(m);
                        zero_beside_blank += held == 0;
                    }
                }
                // No month holding both lines: the ratio is missing, and its
                // dash still names every month holding one of them.
                if (!any_both) {
                    EXPECT_FALSE(value) << district << ", " << l.caption << ", " << row[0] << ": " << row[l.cell];
                    if (left.empty()) continue;
                    ++dash_naming;
                    if (months_named(row[l.cell]) != left)
                        unnamed.push_back(district + ", " + l.caption + ", " + row[0] + ": " + row[l.cell] +
                                          " (no month holds both lines; months holding one: " +
                                          std::to_string(left.size()) + ")");
                    // The note under the section's tables lists it as not assessed.
                    const auto note = std::find_if(w.lines.begin(), w.lines.end(), [](const std::string& line) {
                        return line.find("Not assessed: ") != std::string::npos;
                    });
                    if (note == w.lines.end() ||
                        note->find(document::shown_name(reviews.key_of.at(id)) + " (") == std::string::npos)
                        unnamed.push_back(district + ", " + l.caption + ", " + row[0] + ": not in the list of " +
                                          "ratios not assessed");
                    continue;
                }
                const double whole = l.share ? a + b : b;
                if (!value) {
                    if (whole > 0)
                        unnamed.push_back(district + ", " + l.caption + ", " + row[0] + ": " + row[l.cell] +
                                          " (the store's months give " + num_text(a) + "/" + num_text(whole) + ")");
                    continue;
                }
                ++recomputed;
                const std::string where_text = district + ", " + l.caption + ", " + row[0] + ": " + row[l.cell];
                if (months_named(row[l.cell]) != left)
                    unnamed.push_back(where_text + " (months left out by the store: " + std::to_string(left.size()) +
                                      ")");
                if (whole > 0 && std::fabs(100.0 * a / whole - *value) > 0.5 + 1e-9)
                    unnamed.push_back(where_text + " (the store's months give " + num_text(a) + "/" + num_text(whole) +
                                      ")");
                const auto counts = own_counts(row[l.cell]);
                if (counts && (counts->first != a || counts->second != whole))
                    unnamed.push_back(where_text + " (own counts, the store's " + num_text(a) + "/" +
                                      num_text(whole) + ")");
            }
        }
    }
    std::printf("[figures] %zu facility ratios recomputed from the store, %zu months with 0 beside a blank, "
                "%zu missing ratios with a month holding one line\n",
                recomputed, zero_beside_blank, dash_naming);
    for (const auto& u : unnamed) ADD_FAILURE() << u;
    EXPECT_GT(recomputed, 21u * 20u);
    EXPECT_GT(zero_beside_blank, 0u);
    EXPECT_GT(dash_naming, 0u);
    // A count column is the quarter's total of its line, whatever months its
    // ratios take: a ratio over other months prints its own counts, and one
    // that prints none leaves no month out (the column is then its count).
    struct Shared {
        const char* caption;
        std::size_t column;
        std::vector<std::pair<std::size_t, bool>> cells;  // a ratio's column; whether the column is its first count
    };
    const std::vector<Shared> shared = {
        {"ANC indicators by facility", 1, {{3, false}, {5, false}, {6, false}}},
        {"Delivery indicators by facility", 1, {{3, true}, {4, false}, {5, false}}},
    };
    std::size_t apart = 0;
    for (const auto& [district, w] : reviews.districts) {
        for (const auto& sh : shared) {
            const Table* table = w.table(sh.caption);
            if (table == nullptr) continue;
            for (std::size_t r = 1; r < table->rows.size(); ++r) {
                const auto& row = table->rows[r];
                if (row[0].rfind("**", 0) == 0) continue;
                const auto column = figure(row[sh.column]);
                for (const auto& [c, first] : sh.cells) {
                    if (!figure(row[c])) continue;
                    const auto counts = own_counts(row[c]);
                    if (counts) {
                        apart += !column || (first ? counts->first : counts->second) != *column;
                    } else if (!months_named(row[c]).empty()) {
                        std::string whole;
                        for (const auto& cell : row) whole += " | " + cell;
                        ADD_FAILURE() << district << ", " << sh.caption << ": a ratio leaving months out relies on "
                                      << "column " << sh.column << ", the quarter's total:" << whole;
                    }
                }
            }
        }
    }
    EXPECT_GT(apart, 0u);
    // Olerle IHC: ANC4/ANC1 over the months holding ANC4 (16 ANC1), LLIN/ANC1
    // over all three, the columns' 22 of 29.
    const auto* olerle = reviews.districts.at("Ash Vale").row("ANC indicators by facility", "Olerle IHC");
    ASSERT_NE(olerle, nullptr);
    EXPECT_EQ(own_counts((*olerle)[3]), (std::pair<double, double>{1, 16})) << (*olerle)[3];
    EXPECT_FALSE(own_counts((*olerle)[5])) << (*olerle)[5];
    EXPECT_EQ(plain((*olerle)[4]), "22");
    EXPECT_EQ(plain((*olerle)[1]), "29");
    // LMF HC Halonga's ANC4/ANC1 and LLIN/ANC1 take the months holding
    // ANC1, and print those counts of their own: the columns hold the
    // quarter's totals.
    const auto* halonga = reviews.districts.at("Kestrel Ford").row("ANC indicators by facility", "LMF HC Halonga");
    ASSERT_NE(halonga, nullptr);
    EXPECT_EQ(plain((*halonga)[1]), "10");
    EXPECT_EQ(own_counts((*halonga)[3]).value_or(std::pair<double, double>{}).second, 10.0) << (*halonga)[3];
    EXPECT_EQ(own_counts((*halonga)[5]).value_or(std::pair<double, double>{}).second, 10.0) << (*halonga)[5];

    expect_columns_and_pooled_rates(reviews, "202601", "202603");
    // A quarter of the year before, the same.
    expect_columns_and_pooled_rates(Reviews("rh-figures-counts-2025", "2025Q4"), "202510", "202512");
}

// ---- A district figure on impossible facility values ---------------------------------

TEST(RhRegionFigures, ADistrictFigureOnImpossibleValuesIsMarked) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    Reviews reviews("rh-figures-impossible");
    struct Ratio {
        const char* facilities;
        const char* districts;
        std::size_t cell;
        const char* label;
    };
    const std::vector<Ratio> ratios = {
        {"ANC indicators by facility", "ANC indicators by district", 5, "LLIN/ANC1"},
        {"Delivery indicators by facility", "Delivery indicators by district", 4, "AMTSL coverage"},
    };
    // A note under a table: "‡ <who> <label> <figure> includes … <names>".
    auto note_names = [](const Written& w, const std::string& who, const std::string& label,
                         const std::vector<std::string>& names) {
        for (const auto& line : w.lines) {
            if (line.rfind("> \u2021 " + who + " " + label + " ", 0) != 0) continue;
            for (const auto& n : names)
                if (line.find(n + " ") == std::string::npos) return false;
            return true;
        }
        return false;
    };
    std::size_t marked = 0;
    for (const auto& ratio : ratios) {
        SCOPED_TRACE(ratio.label);
        std::vector<std::string> all;
        for (const auto& [district, w] : reviews.districts) {
            SCOPED_TRACE(district);
            const Table* table = w.table(ratio.facilities);
            if (table == nullptr) continue;
            std::vector<std::string> impossible;
            const std::vector<std::string>* total = nullptr;
            for (std::size_t r = 1; r < table->rows.size(); ++r) {
                const auto& row = table->rows[r];
                if (row[0] == "**District**") {
                    total = &row;
                    continue;
                }
                const std::string& c = row[ratio.cell];
                const auto value = figure(c);
                if (c.rfind("{{r}} \u2716", 0) == 0 && value && *value > 100) {
                    std::string name = row[0];
                    if (name.size() > 4 && name.compare(name.size() - 4, 4, " \u2020") == 0) name.resize(name.size() - 4);
                    impossible.push_back(name);
                }
            }
            ASSERT_NE(total, nullptr);
            const auto* regional = reviews.region.row(ratio.districts, district);
            ASSERT_NE(regional, nullptr);
            if (impossible.empty() || !figure((*total)[ratio.cell])) continue;
            ++marked;
            all.insert(all.end(), impossible.begin(), impossible.end());
            // Where the district's figure stands: its own review and the region's.
            for (const std::string* c : {&(*total)[ratio.cell], &(*regional)[ratio.cell]}) {
                EXPECT_EQ(c->rfind("{{r}} \u2716", 0), 0u) << *c;
                EXPECT_NE(c->find("\u2021"), std::string::npos) << *c;
            }
            EXPECT_EQ(plain((*total)[ratio.cell]), plain((*regional)[ratio.cell]));
            EXPECT_TRUE(note_names(w, "District", ratio.label, impossible)) << "the district's note";
            EXPECT_TRUE(note_names(reviews.region, district, ratio.label, impossible)) << "the regional note";
        }
        if (all.empty()) continue;
        const auto* region_row = reviews.region.row(ratio.districts, "**Region**");
        ASSERT_NE(region_row, nullptr);
        EXPECT_NE((*region_row)[ratio.cell].find("\u2021"), std::string::npos) << (*region_row)[ratio.cell];
        EXPECT_TRUE(note_names(reviews.region, "Region", ratio.label, all)) << "the region's note";
    }
    EXPECT_GE(marked, 2u);
    // Kestrel Ford's LLIN/ANC1 without Abornel, Lenwa and Lenoro, over the
    // facility-months holding both lines.
    bool without = false;
    for (const auto& line : reviews.districts.at("Kestrel Ford").lines)
        without = without || (line.rfind("> \u2021 District LLIN/ANC1 107%", 0) == 0 &&
                              line.find("Without them: 1,878 of 2,051 = 92%.") != std::string::npos);
    EXPECT_TRUE(without);
    // A figure no table prints takes the same verdict where it stands: the
    // counselling within 48 hours of section 1's tile and findings and of
    // section 3.4's sentence, never a green tick beside its note.
    std::size_t counselled = 0;
    for (const auto& [district, w] : reviews.districts) {
        SCOPED_TRACE(district);
        bool note = false, tile_marked = false, green = false, said = false;
        for (const auto& line : w.lines) {
            note = note || line.rfind("> \u2021 District counselling within 48 hours ", 0) == 0;
            if (const std::size_t at = line.find("<br>EBF counselling within 48 hours"); at != std::string::npos) {
                const std::size_t from = line.rfind("| ", at);
                const std::string tile = line.substr(from, at - from);
                tile_marked = tile.find("{{r}} \u2716") != std::string::npos && tile.find("\u2021") != std::string::npos;
                green = tile.find("\u2714") != std::string::npos;
            }
            said = said || (line.find("counselling within 48 hours covers ") != std::string::npos &&
                            line.find("\u2021 of deliveries") != std::string::npos);
        }
        EXPECT_EQ(tile_marked, note);
        if (note) EXPECT_FALSE(green);
        if (note) EXPECT_TRUE(said);
        counselled += note;
    }
    EXPECT_GE(counselled, 1u);
    // The postnatal shares no check covers: where section 3.4 calls a
    // facility's share above its deliveries impossible, the district's share
    // in that paragraph, in section 1's findings and in its note carries the
    // same verdict.
    struct Postnatal {
        const char* over;      // the facility's share in the list called impossible
        const char* said;      // the district's share in section 3.4's sentence
        const char* finding;   // the same in section 1's findings (none: not there)
        const char* note;      // the note under the paragraph
    };
    const std::vector<Postnatal> postnatal = {
        {"(newborn within 48 hours ", "Newborn: within 48 hours ", "the newborn's postnatal care within 48 hours covers ",
         "> \u2021 District newborn's postnatal care within 48 hours "},
        {"(mother stayed 48 hours ", "mother: stayed 48 hours ", nullptr, "> \u2021 District mothers kept 48 hours "},
    };
    std::size_t shares = 0;
    for (const auto& [district, w] : reviews.districts) {
        SCOPED_TRACE(district);
        for (const auto& p : postnatal) {
            bool called = false, said = false, found = p.finding == nullptr, noted = false;
            for (const auto& line : w.lines) {
                const std::size_t above = line.find("Above deliveries, which is impossible");
                if (above != std::string::npos) {
                    called = called || line.find(p.over, above) != std::string::npos ||
                             line.find(std::string(", ") + (p.over + 1), above) != std::string::npos;
                    if (const std::size_t at = line.find(p.said); at != std::string::npos)
                        said = line.compare(line.find('%', at) + 1, 4, " \u2021") == 0;
                }
                if (p.finding != nullptr)
                    if (const std::size_t at = line.find(p.finding); at != std::string::npos)
                        found = line.compare(line.find('%', at) + 1, 4, " \u2021") == 0;
                noted = noted || line.rfind(p.note, 0) == 0;
            }
            if (!called) continue;
            ++shares;
            EXPECT_TRUE(said) << p.said;
            EXPECT_TRUE(found) << p.finding;
            EXPECT_TRUE(noted) << p.note;
        }
    }
    std::printf("[figures] %zu district postnatal shares that include a facility share called impossible\n", shares);
    EXPECT_GE(shares, 1u);
}

// ---- French documents in French --------------------------------------------------

namespace {

// Words of the English texts that no French sentence of the review holds.
const std::set<std::string>& english_words() {
    static const std::set<std::string> words = {
        "the",       "of",        "and",      "with",     "without",  "others",   "other",     "complete",
        "only",      "not",       "submitted", "late",    "time",     "for",      "includes",  "values",
        "blank",     "facility",  "facilities", "deliveries", "delivery", "reported", "report",  "reports",
        "missing",   "more",      "none",     "than",     "which",    "where",    "when",      "each",
        "every",     "month",     "months",   "received", "expected", "above",    "below",     "between",
        "verify",    "check",     "checks",   "is",       "are",      "was",      "were",      "has",
        "have",      "be",        "to",       "by",       "from",     "at",       "in",        "no",
        "all",       "one",       "newborn",  "mother",   "visits",   "new",      "acceptors", "rate",
        "share",     "ANC",       "ANC1",     "ANC4",     "LLIN",     "LLINs",    "AMTSL",     "IPTp",
        "IPTp1",     "IPTp2",     "IPTp3",    "IPTp4",    "FP",       "RH",       "EBF",       "PNC",
        "Blank",     "Unusual",   "Zeros",    "Obtain",   "Fill",     "Table",    "Not",       "Only",
        "Facility",  "Facilities", "Region",  "Deliveries", "Visits",   "Others",
    };
    return words;
}

// The words of the English list that stand in a French document: the
// English abbreviations of the glossary, which pairs each with its French
// one ("LLIN / MILDA"), on its own rows only. The facilities' and
// districts' own names are taken out before the scan.
const std::set<std::string>& names_that_stay() {
    static const std::set<std::string> names = {"ANC", "AMTSL", "LLIN", "IPTp", "PNC", "FP"};
    return names;
}
bool glossary_row(const std::string& line) {
    const std::size_t bar = line.find(" | ", 2);
    if (line.rfind("| ", 0) != 0 || bar == std::string::npos) return false;
    const std::string first = line.substr(2, bar - 2);
    const std::size_t slash = first.find(" / ");
    return slash != std::string::npos && names_that_stay().count(first.substr(0, slash)) > 0;
}

// Every org-unit name of the store, longest first (a name inside another).
std::vector<std::string> unit_names(const fs::path& store) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(store.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM orgunit WHERE name IS NOT NULL", -1, &q, nullptr), SQLITE_OK);
    std::vector<std::string> out;
    while (sqlite3_step(q) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    sqlite3_close(db);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return out;
}

// The English words of a French text, each with the text around it; the
// names given are taken out first, and the Markdown's own marks (a caption's
// "*Table: ", a picture's path) are no words of the document.
std::vector<std::string> english_in(std::string text, const std::vector<std::string>& names) {
    for (const auto& name : names)
        for (std::size_t at; !name.empty() && (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), " ");
    std::vector<std::string> lines = markdown_lines(text);
    std::vector<std::string> out;
    for (auto line : lines) {
        if (line.rfind("![", 0) == 0) continue;
        if (line.rfind("*Table: ", 0) == 0) line.erase(0, 8);
        const bool glossary = glossary_row(line);
        std::string word;
        auto flush = [&](std::size_t at) {
            if (!word.empty() && english_words().count(word) && !(glossary && names_that_stay().count(word)))
                out.push_back(word + " in \"" + line.substr(at > 60 ? at - 60 : 0, 120) + "\"");
            word.clear();
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (std::isalnum(c) || c >= 0x80)
                word += line[i];
            else
                flush(i);
        }
        flush(line.size());
    }
    return out;
}

// Every text run of every slide of a deck, a slide a line.
std::string deck_text(const fs::path& pptx) {
    std::string out;
    const auto names = corvane::testing::ooxml::zip_names(pptx);
    for (std::size_t k = 1;; ++k) {
        const std::string name = "ppt/slides/slide" + std::to_string(k) + ".xml";
        if (std::find(names.begin(), names.end(), name) == names.end()) break;
        const corvane::testing::ooxml::Xml slide(pptx, name);
        for (const auto& run : slide.strs("//a:t")) out += run + " ";
        out += "\n";
    }
    return out;
}

}  // namespace

TEST(RhRegionFigures, FrenchDocumentsHoldNoEnglishWord) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    t::TempDir home("rh-french");
    fs::copy_file(t::output_dir("rh-region-home") / "region" / "corvane.db", home.path() / "corvane.db");
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    const fs::path kept = t::own_output_dir("rh-figures-french");
    const auto names = unit_names(home.path() / "corvane.db");
    auto month = [] { return std::string("202612"); };
    std::vector<std::string> found;
    std::size_t documents = 0;
    auto scan = [&](const review::Results& r) {
        const auto written = document::write(r, "fr", "", "", "pptx");
        const fs::path md = corvane::base::path_from(written.at("markdown")),
                       pptx = corvane::base::path_from(written.at("pptx"));
        for (const auto& f : {md, pptx}) corvane::base::copy_file_replacing(f, kept / f.filename());
        for (const auto& w : english_in(corvane::base::read_file(md), names))
            found.push_back(md.filename().string() + ": " + w);
        for (const auto& w : english_in(deck_text(pptx), names)) found.push_back(pptx.filename().string() + ": " + w);
        documents += 2;
    };
    const auto region = review::run("REGION", FIGURES_PERIOD, std::nullopt, month);
    scan(region);
    for (const auto& d : region.districts) scan(review::run(d.district, FIGURES_PERIOD, std::nullopt, month));
    std::printf("[figures] %zu French documents scanned, %zu English words\n", documents, found.size());
    std::map<std::string, int> by_word;
    for (const auto& f : found) ++by_word[f.substr(f.find(": ") + 2, f.find(" in \"") - f.find(": ") - 2)];
    for (const auto& [w, n] : by_word) std::printf("[figures]   %s: %d\n", w.c_str(), n);
    for (std::size_t i = 0; i < found.size() && i < 200; ++i) ADD_FAILURE() << found[i];
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(documents, 44u);
}
