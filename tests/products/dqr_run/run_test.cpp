// corvane-dqr on sample data homes: the files it writes, read back as a
// reader would (LibreOffice, python-docx, openpyxl), its printed result and
// its refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "base/files.hpp"
#include "core/dhis2/reference.hpp"
#include "core/indicators/registry.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "sample/exports.hpp"
#include "support/support.hpp"
#include "products/dqr_run/region_runs.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace db = corvane::core::store::db;

namespace {

using corvane::testing::dqr::homes;

// A data home whose store is a copy of a shared one, with its own reports.
struct Home {
    // The constructor body already uses dir.path(), so this member has to keep its initialiser and
    // be ready before the body runs.
    t::TempDir dir{"dqr-run"};
    // The store is copied, not linked, so a test may delete rows from it
    // (RegionMissingADistrictMonth does) and the shared one stays whole. fs::copy_file throws when
    // the shared store is not there, so that home has to be built before a test asks for it.
    explicit Home(const std::string& shared) {
        fs::create_directories(dir.path());
        fs::copy_file(homes() / shared / "corvane.db", dir.path() / "corvane.db");
    }
    fs::path reports() const { return dir.path() / "reports"; }
    // Names of the regular files directly under reports/, without their path. A reports folder
    // that does not exist gives the empty set, so the tests can read an empty result as "nothing
    // was written".
    std::set<std::string> files() const {
        std::set<std::string> out;
        if (fs::exists(reports()))
            for (const auto& e : fs::directory_iterator(reports()))  // figures/ is made up front
                if (e.is_regular_file()) out.insert(corvane::base::path_text(e.path().filename()));
        return out;
    }
};

// The vector form keeps each argument whole, which scopes and programmes with spaces in them need
// (" rh ", "Du/nor: x"). The home goes in as CORVANE_HOME with each call, so tests on different
// homes do not share a setting.
t::CommandResult dqr(const fs::path& home, const std::vector<std::string>& args) {
    return t::run_program(t::program_path("corvane-dqr"), args, {{"CORVANE_HOME", corvane::base::path_text(home)}});
}
// For command lines whose arguments hold no spaces themselves.
t::CommandResult dqr(const fs::path& home, const std::string& args) { return dqr(home, t::words(args)); }

// Splits at '\n' only and keeps blank lines in the middle: "a\n\nb" gives "a", "" and "b". A '\r'
// would stay in the line, which is why files are passed through t::unix_lines before they are
// searched.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last newline still counts as a line, while a closing newline adds no empty
    // one: "a" and "a\n" both give one line.
    if (!line.empty()) out.push_back(line);
    return out;
}

// key -> value of the printed result, checking the layout of every line.
std::map<std::string, std::string> printed(const std::string& output) {
    // Kept in the order of printing, because lines are matched to keys by position below. A key
    // the program gains or moves has to be placed here at the same position, or every later line
    // is compared with the wrong name.
    static const std::vector<std::string> KEYS{
        "markdown", "docx", "workbook", "feedback", "draft", "incomplete_months", "programme", "scope", "period", "lang",
        "months_present", "months_absent", "baseline_months", "indicators_reported", "indicators_defined", "findings",
        "extreme", "moderate", "not_assessed", "facilities", "performance"};
    std::map<std::string, std::string> out;
    // A line under the value column goes on the entry above (the feedback
    // sheets print one path a line).
    std::vector<std::string> lines;
    for (const auto& line : lines_of(output)) {
        // A key line has only two leading spaces, so 25 of them can only mean a continuation. The
        // parts are joined with '\n' so that a caller can split them again with lines_of, as
        // RegionWithFeedback does. Without the check for empty lines, back() would be undefined on
        // a first line that is indented.
        if (line.starts_with(std::string(25, ' ')) && !lines.empty()) lines.back() += "\n" + line.substr(25);
        else lines.push_back(line);
    }
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The loop therefore has to stop at the shorter of the two lists.
    EXPECT_EQ(lines.size(), KEYS.size()) << output;
    for (std::size_t i = 0; i < lines.size() && i < KEYS.size(); ++i) {
        std::string key = "  " + KEYS[i];
        // Two spaces and the name are padded to 24 characters and one more space follows, so
        // values start at column 25: "  lang" is 6 characters and gets 18 spaces. resize would
        // also cut a name of more than 22 characters; the longest here, indicators_reported, has
        // 19.
        key.resize(24, ' ');
        EXPECT_EQ(lines[i].substr(0, 25), key + " ") << lines[i];
        out[KEYS[i]] = lines[i].substr(25);
    }
    return out;
}

// Rows of a Markdown table section that starts at the heading.
std::size_t table_rows(const std::string& md, const std::string& heading) {
    // The newlines on both sides make the heading match as a whole line, so a longer heading with
    // the same beginning is not taken for it.
    const auto at = md.find("\n" + heading + "\n");
    // A missing heading counts as 0, the same as a section without a table.
    if (at == std::string::npos) return 0;
    std::size_t rows = 0;
    bool in_table = false;
    // The 2 steps over the newline before the heading and the one after it, so the scan begins on
    // the line below the heading.
    for (const auto& line : lines_of(md.substr(at + heading.size() + 2))) {
        // Stopping at the next heading keeps a section without a table from being credited with
        // the table of the section after it.
        if (line.starts_with("## ") || line.starts_with("### ")) break;
        if (line.starts_with("|")) {
            in_table = true;
            ++rows;
        } else if (in_table) {
            // The first line without a pipe ends the table, so a second table in the same section
            // is not counted.
            break;
        }
    }
    // The header and the separator line are not data: 7 lines with pipes are 5 rows. Below 2 the
    // subtraction would wrap round, as the type is unsigned.
    return rows >= 2 ? rows - 2 : 0;
}

// Runs a Python check (the system python3 with python-docx and openpyxl);
// its output is "ok" or the failures.
std::string python(const std::string& script, const std::vector<fs::path>& args) {
    // The answer is made to equal what the check scripts print on success. A caller that expects
    // any other output has to test native_tools() itself, as IncompletePeriodsAndDrafts does.
    if (!t::native_tools()) return "ok\n";  // under Windows: read natively afterwards
    return t::run_python(script, args);
}

// Takes the document and the language. Problems are gathered in a list and printed together, so
// one run shows all of them. The contents list is a single paragraph with line breaks, hence the
// split of the paragraph after its heading. Rows of both outlier checks are compared, as the test
// is on the beginning of the name. The raw string ends at the first bracket followed by a double
// quote, so the script must not contain that pair.
const char* DOCX_CHECK = R"(
import sys, docx
from docx.enum.text import WD_ALIGN_PARAGRAPH
path, lang = sys.argv[1], sys.argv[2]
d = docx.Document(path)
errors = []
texts = [p.text for p in d.paragraphs]
heads = [p.text for p in d.paragraphs if p.style.name.startswith('Heading')]
fr = lang == 'fr'
want_heads = ['2. Complétude des indicateurs', '3. Constats', '5. Non évalué', '7. Performance par rapport aux cibles nationales'] if fr else \
             ['2. Indicator completeness', '3. Findings', '5. Not assessed', '7. Performance against national targets']
for h in want_heads:
    if h not in heads: errors.append('heading ' + h)
cover = ('Revue de la qualité des données : ' if fr else 'Data quality review: ')
if not any(t.startswith(cover) for t in texts): errors.append('programme line')
sign = ('Validé par : ' if fr else 'Validated by: ') + '_' * 30
if sign not in texts: errors.append('signatory line')
table = 'Tableau ' if fr else 'Table '
if not any(t.startswith(table) and (', par district' in t or ', by district' in t) for t in texts): errors.append('caption')
# count columns right-aligned
found = False
for tb in d.tables:
    head = [c.text for c in tb.rows[0].cells]
    if head[:2] in (['Indicator', 'Facilities reporting'], ['Indicateur', 'Formations rapportant']):
        found = True
        for r in tb.rows[1:]:
            if r.cells[1].paragraphs[0].alignment != WD_ALIGN_PARAGRAPH.RIGHT: errors.append('alignment'); break
if not found: errors.append('completeness table')
# The frame: running header, page numbers, lists written in.
import zipfile, re, collections
z = zipfile.ZipFile(path)
xml = z.read('word/document.xml').decode()
if '*' in ''.join(re.findall(r'<w:t(?: [^>]*)?>([^<]*)</w:t>', xml)): errors.append('literal asterisk')
if 'Update Field' in xml or 'Mettre à jour les champs' in xml: errors.append('list placeholder')
parts = {n: z.read(n).decode() for n in z.namelist() if n.endswith('.xml')}
if not any(' PAGE ' in v for n, v in parts.items() if n.startswith('word/footer')): errors.append('page number')
want = 'Revue de la qualité des données' if fr else 'Data quality review'
if not any(want in v for n, v in parts.items() if n.startswith('word/header')): errors.append('running header')
def after(heading):
    return texts[texts.index(heading) + 1] if heading in texts else ''
contents = after('TABLE DES MATIÈRES' if fr else 'TABLE OF CONTENTS')
if ('3. Constats' if fr else '3. Findings') not in contents.split('\n'): errors.append('contents list')
if not after('LISTE DES TABLEAUX' if fr else 'LIST OF TABLES').startswith('Tableau 1 : ' if fr else 'Table 1: '): errors.append('list of tables')
# No two outlier rows alike in every cell.
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
seen = collections.Counter()
for tb in d.element.body.iter(W + 'tbl'):
    rows = [[''.join(t.text or '' for t in tc.iter(W + 't')) for tc in tr.iter(W + 'tc')] for tr in tb.iter(W + 'tr')]
    if rows and rows[0][:2] in (['Unit', 'Month'], ['Unité', 'Mois']):
        for r in rows[1:]:
            if r[2].startswith('outlier'): seen[tuple(r)] += 1
twice = [k for k, v in seen.items() if v > 1]
if twice: errors.append('%d outlier rows repeated: %s' % (len(twice), twice[0]))
print('ok' if not errors else ' / '.join(errors))
)";

// The body is reduced to a string with B for a paragraph holding a page break and H for a heading,
// read from the first H on. "HBHBH" passes; "HH" means two headings with no break between them and
// "BB" two breaks with no heading between them. One of the two grade colours is enough for the
// fills.
const char* FEEDBACK_CHECK = R"(
import sys, docx
d = docx.Document(sys.argv[1])
ns = {'w': 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'}
errors = []
xml = d.element.xml
if 'TOC' in xml: errors.append('contents list')
seq = []
for el in d.element.body.iterchildren():
    if el.tag.endswith('}p'):
        if el.findall('.//w:br[@w:type="page"]', ns): seq.append('B')
        st = el.find('.//w:pStyle', ns)
        if st is not None and st.get('{%s}val' % ns['w']).startswith('Heading'): seq.append('H')
s = ''.join(seq)
body = s[s.index('H'):] if 'H' in s else ''
if 'HH' in body or 'BB' in body or not body: errors.append('page breaks ' + s[:40])
fills = set()
for tb in d.tables:
    for r in tb.rows:
        for c in r.cells:
            for sh in c._tc.findall('.//w:shd', ns):
                fills.add(sh.get('{%s}fill' % ns['w']))
if not ({'FF0000', '00B050'} & fills): errors.append('grade fills %s' % fills)
print('ok' if not errors else ' / '.join(errors))
)";

// Widths are keyed by the sheet's position counted from 0 and may differ by up to 1. In the
// indicator sheet the first three columns are text, so value cells are read from the fourth: an
// absent value has to be an empty cell, never a dash, and at least one must occur in the sample.
// Outlier rows must carry a month and differ from one another.
const char* WORKBOOK_CHECK = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
fr = sys.argv[2] == 'fr'
errors = []
titles = ['Lisez-moi', 'Indicateurs', 'Constats', 'Performance'] if fr else ['Read me', 'Indicators', 'Findings', 'Performance']
if wb.sheetnames != titles: errors.append('titles %s' % wb.sheetnames)
rm = wb.worksheets[0]
if rm.max_row != 7 or rm['A4'].value is not None: errors.append('read me rows')
if abs(rm.column_dimensions['A'].width - 110) > 1: errors.append('read me width')
widths = {1: [38, 22, 16, 14], 2: [38, 14, 16, 44, 11, 120], 3: [44, 38, 16, 10, 14, 10, 10, 14, 16]}
for i in (1, 2, 3):
    ws = wb.worksheets[i]
    if ws.freeze_panes != 'A2': errors.append('freeze %d' % i)
    if ws.auto_filter.ref != ws.dimensions: errors.append('filter %d %s %s' % (i, ws.auto_filter.ref, ws.dimensions))
    for c in ws[1]:
        if not c.font.bold or (c.font.color is None or not str(c.font.color.rgb).endswith('FFFFFF')) or not str(c.fill.fgColor.rgb).endswith('4F81BD'):
            errors.append('header style %d' % i); break
    for j, w in enumerate(widths[i]):
        col = openpyxl.utils.get_column_letter(j + 1)
        if abs(ws.column_dimensions[col].width - w) > 1: errors.append('width %d %s' % (i, col))
ind = wb.worksheets[1]
blank = dash = 0
for row in ind.iter_rows(min_row=2, min_col=4):
    for c in row:
        if c.value is None: blank += 1
        elif isinstance(c.value, str): dash += 1
if blank == 0: errors.append('no empty cell for an absent value')
if dash: errors.append('text in value cells')
found = wb.worksheets[2]
rows = [tuple(c.value for c in r) for r in found.iter_rows(min_row=2)]
if fr:
    english = [r for r in rows if r[1] in ('facility', 'area', 'scope') or r[4] in ('extreme', 'moderate')]
    if english: errors.append('English words %s' % (english[0],))
outliers = [r for r in rows if str(r[3]).startswith('outlier')]
if any(r[2] is None for r in outliers): errors.append('outlier rows without their month')
if len(set(outliers)) != len(outliers): errors.append('outlier rows repeated')
perf = wb.worksheets[3]
for row in perf.iter_rows(min_row=2):
    for c in row[3:7]:
        if c.value is not None and not isinstance(c.value, (int, float)): errors.append('perf cell %s' % c.value); break
print('ok' if not errors else ' / '.join(errors))
)";

// Whether LibreOffice converts every file, in one process, to a PDF of at
// least one page.
bool converts(const std::vector<fs::path>& files) {
    // Without LibreOffice the answer is true, so callers can expect success on any platform.
    if (!t::have_soffice()) return true;  // also under Windows: converted natively afterwards
    t::TempDir out("dqr-pdf");
    std::string log;
    // The results are read by index below, one for each input file in the same order, each empty
    // when that file gave no PDF.
    const auto pdfs = t::soffice_convert_all(files, "pdf", out.path(), &log);
    bool all = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Does not stop the loop, so each file that failed is named together with the log of the
        // shared run.
        EXPECT_TRUE(pdfs[i]) << files[i] << ": " << log;
        // The test of pdfs[i] has to stand before the page count, which dereferences it.
        all = all && pdfs[i] && t::pdf_page_count(*pdfs[i]) > 0;
    }
    return all;
}

}  // namespace

// ---- The shared homes --------------------------------------------------------

TEST(DqrHomes, Build) {
    // Returns nothing, as the ASSERT_TRUE inside requires; a failure there leaves this lambda
    // only, and the next home is still attempted.
    const auto make = [](const std::string& name, const std::string& scope) {
        const fs::path home = homes() / name;
        // Starts from nothing, so a store left by an earlier run is not imported into a second
        // time.
        fs::remove_all(home);
        fs::create_directories(home);
        // import_files is passed only the files and a flag, so the home reaches it through the
        // environment. This has to be set before the import.
        t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home));
        corvane::sample::Options o;
        o.scope = scope;
        // These 18 months carry the expectations further down: all of 2025 comes before 2026Q1 (12
        // baseline months), 2024Q1 is empty, and 2026 lacks July to December. Moving either end
        // changes those figures.
        o.first_month = 202501;
        o.last_month = 202606;
        o.weekly = false;
        o.rates = false;
        o.manifest = false;
        const auto summary = corvane::sample::write_exports(o, home / "inbox");
        std::vector<fs::path> files;
        // The summary gives names relative to the inbox, so the folder is put in front of each.
        for (const auto& f : summary.files) files.push_back(home / "inbox" / f);
        const auto record = corvane::core::store::importer::import_files(files, false);
        ASSERT_TRUE(record.errors.empty()) << name;
        // Only the store is needed afterwards; the exports can go once the import has read them,
        // not before.
        fs::remove_all(home / "inbox");
    };
    make("dunor", "Dunor");
    // The region is built only where the native tools are, so each test that opens it begins with
    // CORVANE_WHOLE_REGION_NATIVE_ONLY().
    if (t::native_tools()) make("region", "REGION");
}

// The homes take about a gigabyte: they go when the last test is done.
TEST(DqrHomes, Clean) { fs::remove_all(homes()); }

// ---- A district in French ---------------------------------------------------------

TEST(DqrRun, DunorInFrench) {
    Home h("dunor");
    const auto r = dqr(h.dir.path(), "epi Dunor 2026Q1 --lang fr");
    ASSERT_EQ(r.status, 0) << r.output;
    auto out = printed(r.output);
    const std::string stem = "DQR_epi_Dunor_2026Q1_fr";
    // Compared as a whole set, so a file too many fails as surely as one missing. A district's
    // review writes its own feedback sheet without being asked by --feedback.
    EXPECT_EQ(h.files(), (std::set<std::string>{stem + ".md", stem + ".docx", stem + "_facilities.xlsx",
                                                stem + "_feedback_Dunor.md", stem + "_feedback_Dunor.docx"}));
    EXPECT_EQ(out["markdown"], corvane::base::path_text(h.reports() / (stem + ".md")));
    const std::string feedback = corvane::base::path_text(h.reports() / (stem + "_feedback_Dunor.docx"));
    EXPECT_EQ(out["feedback"], feedback);
    EXPECT_EQ(out["draft"], "False");
    EXPECT_EQ(out["incomplete_months"], "{}");
    EXPECT_EQ(out["months_present"], "3 (202601..202603)");
    EXPECT_EQ(out["months_absent"], "none");
    EXPECT_EQ(out["baseline_months"], "12");
    EXPECT_EQ(out["not_assessed"], "0");
    const std::string md = t::unix_lines(corvane::base::read_file(h.reports() / (stem + ".md")));
    // The printed counts are checked against the rows of the document itself: extreme against 3.1,
    // moderate against 3.2, and findings against their sum.
    const std::size_t extreme = table_rows(md, "### 3.1 Nécessitant une correction");
    const std::size_t moderate = table_rows(md, "### 3.2 Nécessitant un examen");
    EXPECT_EQ(out["extreme"], std::to_string(extreme));
    EXPECT_EQ(out["moderate"], std::to_string(moderate));
    EXPECT_EQ(out["findings"], std::to_string(extreme + moderate));
    // Every rule (by its label) and both outlier checks (which have none)
    // found something.
    corvane::core::indicators::registry::reset();
    // The label is searched with its cell borders, so the same words in running text do not count
    // as a finding.
    for (const auto& rule : corvane::core::indicators::registry::programme("epi").rules)
        EXPECT_NE(md.find(" | " + rule["label_fr"].get<std::string>() + " | "), std::string::npos) << rule["id"];
    // The closing border keeps this from matching outlier_flat_baseline, which is looked for
    // separately.
    EXPECT_NE(md.find(" | outlier | "), std::string::npos);
    EXPECT_NE(md.find(" | outlier_flat_baseline | "), std::string::npos);
    // Section 1 belongs to the region's review (RegionWithFeedback expects it there) and has to be
    // absent from a district's.
    EXPECT_EQ(md.find("## 1. "), std::string::npos);
    EXPECT_NE(md.find("\n## 7. Performance par rapport aux cibles nationales\n"), std::string::npos);
    EXPECT_NE(out["performance"].find("'penta3_completion': {'met': "), std::string::npos);

    EXPECT_EQ(python(DOCX_CHECK, {h.reports() / (stem + ".docx"), "fr"}), "ok\n");
    EXPECT_EQ(python(FEEDBACK_CHECK, {h.reports() / (stem + "_feedback_Dunor.docx")}), "ok\n");
    EXPECT_EQ(python(WORKBOOK_CHECK, {h.reports() / (stem + "_facilities.xlsx"), "fr"}), "ok\n");
    EXPECT_TRUE(converts({h.reports() / (stem + ".docx"), h.reports() / (stem + "_feedback_Dunor.docx"),
                          h.reports() / (stem + "_facilities.xlsx")}));
    // The home is a temporary folder, so the finished documents are copied out of it, replacing
    // those of an earlier run.
    for (const auto& e : fs::directory_iterator(h.reports()))
        if (e.is_regular_file())
            corvane::base::copy_file_replacing(e.path(), t::output_dir("dqr-dunor-fr") / e.path().filename());
}

namespace {

// Penta 1 counts the routine doses alone, as the immunisation report and
// the packaged checks count them: Dunor's January 2026 is the known figure.
// The total cell of its completeness row.
std::string penta1_total(const fs::path& home) {
    // The scope is Dunor whatever the home holds, so the same figure can be asked of the
    // district's store and of the region's.
    const auto r = dqr(home, "epi Dunor 202601");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string md = t::unix_lines(corvane::base::read_file(home / "reports" / "DQR_epi_Dunor_202601_en.md"));
    const std::string head = "\n| Penta 1 | ";
    const auto at = md.find(head);
    // An empty text equals no number, so a missing row fails in the caller's comparison.
    if (at == std::string::npos) return {};
    // The search starts in the second cell, so the border found is the one before the total. In "|
    // Penta 1 | 41 | 987 | x |" it is the one after 41; 3 characters on the total begins, and it
    // runs to the next border, giving "987".
    const auto total = md.find(" | ", at + head.size());
    if (total == std::string::npos) return {};
    return md.substr(total + 3, md.find(" | ", total + 3) - total - 3);
}

}  // namespace

TEST(DqrRun, DunorPenta1IsTheKnownFigure) {
    Home h("dunor");
    EXPECT_EQ(penta1_total(h.dir.path()), std::to_string(corvane::sample::KNOWN_PENTA1));
}

TEST(DqrRun, ScopeInOtherCapitalsReadsTheStoresSpelling) {
    Home h("dunor");
    const auto r = dqr(h.dir.path(), "epi dunor 2026Q1");
    ASSERT_EQ(r.status, 0) << r.output;
    auto out = printed(r.output);
    // Needed beside the next check: two runs that both found nothing would also agree.
    EXPECT_NE(out["indicators_reported"], "0");
    EXPECT_EQ(out["indicators_reported"], printed(dqr(h.dir.path(), "epi Dunor 2026Q1").output)["indicators_reported"]);
    // The file name keeps the scope as it was typed, while the feedback sheet is named after the
    // district as the store spells it.
    EXPECT_TRUE(h.files().contains("DQR_epi_dunor_2026Q1_en.md"));
    EXPECT_TRUE(h.files().contains("DQR_epi_dunor_2026Q1_en_feedback_Dunor.docx"));
}

TEST(DqrRun, IncompletePeriodsAndDrafts) {
    Home h("dunor");
    auto r = dqr(h.dir.path(), "epi Dunor 2026 --lang fr");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_TRUE(r.output.starts_with("  La base ne contient pas toute la période (juillet 2026 : 1 district(s) manquant(s)"))
        << r.output;
    // Has to come before the draft run, which writes into the same reports folder.
    EXPECT_TRUE(h.files().empty());
    r = dqr(h.dir.path(), "epi Dunor 2026 --draft");
    ASSERT_EQ(r.status, 0) << r.output;
    auto out = printed(r.output);
    EXPECT_EQ(out["draft"], "True");
    // Each month is given with the number of districts missing in it, which for a single district
    // can only be 1.
    EXPECT_EQ(out["incomplete_months"],
              "{'202607': 1, '202608': 1, '202609': 1, '202610': 1, '202611': 1, '202612': 1}");
    EXPECT_EQ(out["months_absent"], "6 (202607..202612)");
    const std::string stem = "DQR_epi_Dunor_2026_en_DRAFT";
    EXPECT_TRUE(h.files().contains(stem + "_facilities.xlsx"));
    EXPECT_TRUE(h.files().contains(stem + "_feedback_Dunor.docx"));
    const std::string md = t::unix_lines(corvane::base::read_file(h.reports() / (stem + ".md")));
    EXPECT_NE(md.find("**The store holds no data for July 2026, August 2026, September 2026, October 2026, November "
                      "2026, December 2026.**"),
              std::string::npos);
    if (t::native_tools()) {  // under Windows the readers run natively afterwards
    // Counts the paragraphs with the warning in the body and in the section headers; the check
    // below passes when it stands in at least one of these places.
    const std::string watermark = python(R"(
import sys, docx
d = docx.Document(sys.argv[1])
w = 'DRAFT: the store does not hold the whole period. Not for circulation.'
body = sum(1 for p in d.paragraphs if w in p.text)
heads = sum(1 for s in d.sections for p in s.header.paragraphs if w in p.text)
print(body, heads)
)", {h.reports() / (stem + ".docx")});
    EXPECT_NE(watermark, "0 0\n") << watermark;
    // The feedback sheet carries DRAFT in its file name but must not show it in its page header.
    EXPECT_EQ(python("import sys, docx\nd = docx.Document(sys.argv[1])\nprint(any('DRAFT' in s.header.paragraphs[0].text for s in d.sections if s.header.paragraphs))\n",
                     {h.reports() / (stem + "_feedback_Dunor.docx")}),
              "False\n");
    }
    // A draft over a period held in full is an ordinary run.
    r = dqr(h.dir.path(), "epi Dunor 2026Q1 --draft");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(printed(r.output)["draft"], "False");
    EXPECT_TRUE(h.files().contains("DQR_epi_Dunor_2026Q1_en.docx"));
}

TEST(DqrRun, RefusalsWriteNothing) {
    Home h("dunor");
    // An empty start means that the usage text is expected instead of a particular message. The
    // arguments are a vector because " rh " has to arrive with its spaces.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string start;
    } cases[] = {
        {{" rh ", "Dunor", "2026Q1"}, 2, "  Reproductive health uses its own review: corvane-rh <district> <period>\n"},
        {t::words("Malaria Dunor 2026Q1"), 2, "  Malaria uses its own review: corvane-malaria <district> <period>\n"},
        {t::words("EPI Dunor 2026Q1"), 1, "corvane-dqr: error: No indicator definitions named 'EPI'."},
        {t::words("epi Dunor 2026Q5"), 1, "corvane-dqr: error: Unrecognised period '2026Q5'."},
        {t::words("epi Dunor 2024Q1"), 1, "corvane-dqr: error: The store holds no data for 2024Q1. Fetch and import it first.\n"},
        {t::words("epi Dunor 2026Q1 --lang de"), 2, ""},
        {t::words("epi Dunor"), 2, ""},
    };
    // Status 2 goes with a wrong call or a programme that has its own review, 1 with a request
    // that cannot be met. " rh " and "Malaria" are recognised despite spaces and capitals, whereas
    // "EPI" is refused, as the definitions are named in lower case.
    for (const auto& c : cases) {
        const auto r = dqr(h.dir.path(), c.args);
        EXPECT_EQ(r.status, c.status) << c.args.front() << ": " << r.output;
        // Every text starts with the empty string, so the cases without a message need the other
        // branch to check anything.
        if (!c.start.empty()) EXPECT_TRUE(r.output.starts_with(c.start)) << c.args.front() << ": " << r.output;
        else EXPECT_NE(r.output.find("Usage"), std::string::npos) << r.output;
    }
    EXPECT_TRUE(h.files().empty());
    const auto help = dqr(h.dir.path(), "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("corvane-dqr epi Dunor 2026Q1 --lang fr"), std::string::npos);
}

TEST(DqrRun, ScopeWithPathCharactersStaysInTheReportsFolder) {
    Home h("dunor");
    // No district of the sample has this name, so the run goes through as a draft and its file
    // name ends in _DRAFT.
    const auto r = dqr(h.dir.path(), {"epi", "Du/nor: x", "2026Q1", "--draft"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(printed(r.output)["scope"], "Du/nor: x");
    // Slash, colon and space each become one underscore, which is why two stand before the x. The
    // printed scope above stays as typed.
    EXPECT_TRUE(h.files().contains("DQR_epi_Du_nor__x_2026Q1_en_DRAFT.md")) << r.output;
    // An unreplaced slash would have made a folder of this name.
    EXPECT_FALSE(fs::exists(h.reports() / "DQR_epi_Du"));
}

TEST(DqrRun, LockedDocumentKeepsTheMarkdown) {
    Home h("dunor");
    fs::create_directories(h.reports());
    // The name follows LibreOffice's lock files: ".~lock.", the document's name, then "#". The
    // stream is a temporary, closed at the end of this statement, so the file is complete before
    // the program starts.
    std::ofstream(h.reports() / ".~lock.DQR_epi_Dunor_2026Q1_en.docx#") << "user";
    const auto r = dqr(h.dir.path(), "epi Dunor 2026Q1");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(r.output.starts_with("corvane-dqr: error: The file ")) << r.output;
    EXPECT_NE(r.output.find("DQR_epi_Dunor_2026Q1_en.docx"), std::string::npos);
    // The Markdown is written before the Word document, so it remains when the latter is refused.
    EXPECT_TRUE(fs::exists(h.reports() / "DQR_epi_Dunor_2026Q1_en.md"));
    EXPECT_FALSE(fs::exists(h.reports() / "DQR_epi_Dunor_2026Q1_en.docx"));
    // The workbook, made beside the documents, is saved only after them.
    EXPECT_FALSE(fs::exists(h.reports() / "DQR_epi_Dunor_2026Q1_en_facilities.xlsx"));
}

// ---- The region ------------------------------------------------------------------

namespace {

using corvane::testing::dqr::region_home;

}  // namespace

TEST(DqrRun, RegionWithFeedback) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    // This home links to the shared store rather than copying it, so tests that use it must leave
    // the store unchanged.
    const fs::path home = region_home("region-run");
    const auto r = dqr(home, "epi REGION 2026Q1 --feedback");
    ASSERT_EQ(r.status, 0) << r.output;
    auto out = printed(r.output);
    const auto districts = corvane::core::dhis2::reference::district_names();
    std::vector<std::string> sheets;
    // printed() has joined the paths with newlines; they are split again here, one sheet for each
    // district.
    for (const auto& path : lines_of(out["feedback"] + "\n")) sheets.push_back(fs::path(path).filename().string());
    EXPECT_EQ(sheets.size(), districts.size()) << out["feedback"];
    const std::string stem = "DQR_epi_REGION_2026Q1_en";
    const std::string md = t::unix_lines(corvane::base::read_file(home / "reports" / (stem + ".md")));
    EXPECT_NE(md.find("\n## 1. What this review covers\n"), std::string::npos);
    EXPECT_EQ(out["extreme"], std::to_string(table_rows(md, "### 3.1 Requiring correction")));
    EXPECT_EQ(out["moderate"], std::to_string(table_rows(md, "### 3.2 Requiring review")));
    corvane::core::indicators::registry::reset();
    for (const auto& rule : corvane::core::indicators::registry::programme("epi").rules)
        EXPECT_NE(md.find(" | " + rule["label_en"].get<std::string>() + " | "), std::string::npos) << rule["id"];
    EXPECT_NE(md.find(" | outlier | "), std::string::npos);
    EXPECT_NE(md.find(" | outlier_flat_baseline | "), std::string::npos);
    // The cold-chain lines that both the management form and the activity
    // report carry are read as one line, each facility-month from one form
    // (section 2 names the line, the preferred form first): no element of
    // the sample is left unread, so section 6 has nothing to show.
    EXPECT_NE(md.find("| Functional cold-chain equipment | "), std::string::npos);
    EXPECT_NE(md.find(" | PEV_GAS_DS.Nombre d'équipements de chaîne du froid foncti... |"), std::string::npos);
    // table_rows gives 0 both for a section without rows and for one that is left out, so either
    // form passes.
    EXPECT_EQ(table_rows(md, "## 6. Element selection"), 0u);
    for (const auto& d : districts) {
        std::string part = d;
        // File names carry the district with underscores for its spaces, so the name is changed in
        // the same way before the lookup.
        std::replace(part.begin(), part.end(), ' ', '_');
        EXPECT_TRUE(fs::exists(home / "reports" / (stem + "_feedback_" + part + ".docx"))) << d;
    }
    EXPECT_EQ(python(DOCX_CHECK, {home / "reports" / (stem + ".docx"), "en"}), "ok\n");
    EXPECT_EQ(python(WORKBOOK_CHECK, {home / "reports" / (stem + "_facilities.xlsx"), "en"}), "ok\n");
    // The regional document runs to hundreds of pages: a district's sheets
    // stand for the conversion here, the document itself is opened above.
    EXPECT_TRUE(converts({home / "reports" / (stem + "_feedback_Dunor.docx")}));
    EXPECT_EQ(python(FEEDBACK_CHECK, {home / "reports" / (stem + "_feedback_Dunor.docx")}), "ok\n");
}

// A year of the whole region as a district would send it: the frame, the
// lists written in, no stray stars, findings told apart; and the region's
// store counts Dunor's Penta 1 as the other reports do.
TEST(DqrRun, RegionYearIsAFinishedDocument) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const fs::path home = region_home("region-year");
    const auto r = dqr(home, "epi REGION 2025");
    ASSERT_EQ(r.status, 0) << r.output;
    // For the region, feedback sheets are made only on --feedback.
    EXPECT_EQ(printed(r.output)["feedback"], "none");
    const std::string stem = "DQR_epi_REGION_2025_en";
    EXPECT_EQ(python(DOCX_CHECK, {home / "reports" / (stem + ".docx"), "en"}), "ok\n");
    EXPECT_EQ(python(WORKBOOK_CHECK, {home / "reports" / (stem + "_facilities.xlsx"), "en"}), "ok\n");
    // Reviews Dunor's January 2026 in the region's home: the other districts in the store must not
    // alter its total.
    EXPECT_EQ(penta1_total(home), std::to_string(corvane::sample::KNOWN_PENTA1));
}

TEST(DqrRun, RegionMissingADistrictMonth) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    // A copy of the region without Dunor's June 2026.
    Home copy("region");
    // Only the values go; the org units stay, so Dunor is still expected and June counts as one
    // district short.
    db::open_store(copy.dir.path() / "corvane.db", [](db::Connection& conn) {
        conn.exec("DELETE FROM data_value WHERE month = '202606' AND orgunit_id IN "
                  "(SELECT id FROM orgunit WHERE district = 'Dunor')");
    });
    const fs::path home = copy.dir.path();
    auto r = dqr(home, "epi REGION 2026Q2");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("(June 2026: 1 missing)"), std::string::npos) << r.output;
    // Neither name may exist: a refused run must not leave a draft behind either.
    EXPECT_FALSE(fs::exists(home / "reports" / "DQR_epi_REGION_2026Q2_en.md"));
    EXPECT_FALSE(fs::exists(home / "reports" / "DQR_epi_REGION_2026Q2_en_DRAFT.md"));
    r = dqr(home, "epi REGION 2026Q2 --draft");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(printed(r.output)["incomplete_months"], "{'202606': 1}");
    const std::string md = t::unix_lines(corvane::base::read_file(home / "reports" / "DQR_epi_REGION_2026Q2_en_DRAFT.md"));
    const auto districts = corvane::core::dhis2::reference::district_names();
    // The row gives the districts present and then names the missing one: with 21 districts it
    // reads 20 and Dunor.
    EXPECT_NE(md.find("| June 2026 | " + std::to_string(districts.size() - 1) + " | Dunor |"), std::string::npos);
}
