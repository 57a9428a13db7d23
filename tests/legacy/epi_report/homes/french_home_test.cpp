// A French report and deck built from the whole region's sample home are
// written in French: the Dunor January 2026 document and the region's
// first-quarter document and deck, read back paragraph by paragraph (body,
// headers, footers, slides and charts), hold none of the phrases of the
// table below (French once written without its apostrophes, English once
// written into a French chart, sentence, instruction, title or cover) and
// none of the accented words spelt without their accents; no paragraph of
// the documents shows the stars of its Markdown. Names the data gives, the antigens' display labels, the
// reference grids' headers and the lists that are one text in both
// languages are not looked for. Every paragraph read is written beside the
// files (one .txt per file) for a reader to go through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/docx_keeps.hpp"
#include "legacy/epi_report/generate_support.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_report = corvane::legacy::epi_report::epi_report;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ooxml = corvane::testing::ooxml;
using Texts = std::vector<std::string>;

namespace {

// Every paragraph of the package's parts whose names start with one of
// `prefixes` and end in ".xml", its runs joined, in the zip's order; empty
// paragraphs left out.
Texts paragraphs(const fs::path& file, const Texts& prefixes, const std::string& paragraph, const std::string& run) {
    Texts out;
    for (const std::string& name : ooxml::zip_names(file)) {
        bool wanted = false;
        for (const std::string& p : prefixes) wanted = wanted || name.starts_with(p);
        if (!wanted || !name.ends_with(".xml")) continue;
        const ooxml::Xml xml(file, name);
        for (xmlNodePtr p : xml.nodes("//" + paragraph)) {
            std::string text;
            for (const std::string& piece : xml.strs(".//" + run, p)) text += piece;
            if (!text.empty()) out.push_back(text);
        }
    }
    return out;
}

Texts document_texts(const fs::path& docx) {
    Texts texts = paragraphs(docx, {"word/document", "word/header", "word/footer"}, "w:p", "w:t");
    for (const std::string& t : paragraphs(docx, {"word/charts/"}, "a:p", "a:t")) texts.push_back(t);
    return texts;
}

Texts deck_texts(const fs::path& pptx) {
    Texts texts = paragraphs(pptx, {"ppt/slides/slide"}, "a:p", "a:t");
    for (const std::string& t : paragraphs(pptx, {"ppt/charts/"}, "a:p", "a:t")) texts.push_back(t);
    return texts;
}

enum class In { Document, Deck, Both };

struct Phrase {
    const char* text;
    In where;
};

// French the system wrote before without its accents or apostrophes, and
// English it wrote into a French chart: none may come back.
const std::vector<Phrase>& unwanted_phrases() {
    static const std::vector<Phrase> table{
        {"La ou ", In::Both},
        {" n a ", In::Both},
        {" il l a ", In::Both},
        {" l effectif", In::Both},
        {" d enfants", In::Both},
        {" l export", In::Both},
        {" d un ", In::Both},
        {" d une ", In::Both},
        {"L OFFRE", In::Deck},
        {"l arborescence", In::Deck},
        {"OEUVRE", In::Deck},
        {"Nber HA", In::Both},
        {"administre sans", In::Both},
        {"a valider", In::Both},
        {"rapportent a ", In::Deck},
        {"HepB 0 a ", In::Document},
        // English sentences, instructions, titles and covers once written
        // into the French documents.
        {"against a ", In::Both},
        {" more.", In::Both},
        {" more;", In::Both},
        {"and 1 more", In::Both},
        {" of 1", In::Both},
        {" of 2", In::Both},
        {" of 5", In::Both},
        {" of 8", In::Both},
        {"and Penta", In::Both},
        {"and VAP", In::Both},
        {"Health District", In::Both},
        {"LOWMARCH REGION", In::Deck},
        {"HEALTH DISTRICT", In::Deck},
        {"Service PEV : complete", In::Both},
        {"Service PEV : update", In::Both},
        {"Service PEV : enter", In::Both},
        {"Service PEV : validate", In::Both},
        {"Service PEV : record", In::Both},
        {"Service PEV : resolve", In::Both},
        {"vaccines dans", In::Both},
        {" n est ", In::Both},
        {"(0.0 %)", In::Both},
        {"0 d\u00e9passent", In::Deck},
    };
    return table;
}

// Words of a French run that French writes with an accent, as they were
// written without one (compared whole and in any letter case).
const std::vector<std::string>& unaccented_words() {
    static const std::vector<std::string> words{
        "activites", "administrees", "administres", "antigene",     "antigenes",   "completude",  "consommee",
        "consommees", "deja",        "denominateur", "denominateurs", "depassent", "derniere",    "dernieres",
        "donnee",     "donnees",     "ecart",        "ecarts",       "enregistrees", "equite",     "etait",
        "ete",        "etre",        "garcons",      "meme",         "memes",       "negatif",     "negatifs",
        "periode",    "premiere",    "premieres",    "qualite",      "quantite",    "recu",        "recus",
        "proratisees", "presentation", "vaccines",
        "simultanement", "strategie", "superieur",   "systematique", "unite",       "unites",
    };
    return words;
}

// The words of a text, lower-cased (ASCII letters only: an accented
// letter ends a word).
std::vector<std::string> ascii_words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : text + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += static_cast<char>(c | 0x20);
        } else if (!word.empty()) {
            // A letter of a multi-byte character joins no word.
            if (static_cast<unsigned char>(c) < 0x80) out.push_back(word);
            word.clear();
        }
    }
    return out;
}

void write_texts(const fs::path& file, const Texts& texts) {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& t : texts) out << t << "\n";
}

// No paragraph of a document shows the stars of its Markdown emphasis.
void expect_no_stars(const Texts& texts, const std::string& what) {
    for (const std::string& text : texts)
        EXPECT_FALSE(text.size() > 1 && text.front() == '*' && text.back() == '*')
            << what << ": a paragraph between stars: " << text;
}

void expect_french(const Texts& texts, In kind, const std::string& what) {
    for (const Phrase& phrase : unwanted_phrases()) {
        if (phrase.where != In::Both && phrase.where != kind) continue;
        for (const std::string& text : texts)
            EXPECT_EQ(text.find(phrase.text), std::string::npos) << what << ": \"" << phrase.text << "\" in: " << text;
    }
    for (const std::string& text : texts)
        for (const std::string& word : ascii_words(text))
            EXPECT_EQ(std::count(unaccented_words().begin(), unaccented_words().end(), word), 0)
                << what << ": \"" << word << "\" without its accents in: " << text;
}

// What French writes otherwise than a word-for-word rendering: a period
// named with its article ("pour le trimestre 2 2026", "au trimestre 2
// 2026"), "la base" with its own article, a contact named as French names
// it mid-sentence, a percent sign after a space, a count of days with its
// thousands separator.
void expect_french_forms(const Texts& texts, const std::string& what) {
    static const corvane::base::Regex period("\\b(pour|en|au|du|de|qu'en) (Trimestre|Semestre) ");
    // The objective row's cells ("90%", "<7%") are one text in both
    // languages; a percentage of a sentence or a heading is not.
    static const corvane::base::Regex percent("[0-9]%");
    static const corvane::base::Regex objective_cell("^<?[0-9]+%$");
    static const corvane::base::Regex days("[0-9]{4,} jours-formation|Les plus longues : [^.]*\\([0-9]{4,}\\)");
    for (const std::string& text : texts) {
        EXPECT_FALSE(period.search(text)) << what << ": " << text;
        if (!objective_cell.search(text)) EXPECT_FALSE(percent.search(text)) << what << ": " << text;
        EXPECT_FALSE(days.search(text)) << what << ": " << text;
        EXPECT_EQ(text.find(" du base "), std::string::npos) << what << ": " << text;
        EXPECT_EQ(text.find("au contact \u00c0"), std::string::npos) << what << ": " << text;
    }
}

}  // namespace

// A district's and the region's quarter over the CIS population, in French.
TEST(EpiFrenchHome, PeriodsSourcesAndNumbersAreWrittenAsFrenchWritesThem) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::own_output_dir("epi/french-forms");
    const t::epi::ReportsIn reports(out / "reports");
    const auto district = epi_report::generate(cache, "Orrin", "2026Q2", "fr", "cis", false, {"docx", "pptx"});
    const auto region = epi_report::generate(cache, "REGION", "2026Q2", "fr", "cis", false, {"docx"});
    i18n::set_lang("en");
    ASSERT_TRUE(district.docx && district.pptx && region.docx);
    const Texts district_document = document_texts(*district.docx);
    const Texts district_deck = deck_texts(*district.pptx);
    const Texts region_document = document_texts(*region.docx);
    write_texts(out / "orrin_2026Q2_document.txt", district_document);
    write_texts(out / "orrin_2026Q2_deck.txt", district_deck);
    write_texts(out / "region_2026Q2_document.txt", region_document);
    ASSERT_GT(district_document.size(), 100u);
    expect_french_forms(district_document, "Orrin 2026Q2 document");
    expect_french_forms(district_deck, "Orrin 2026Q2 deck");
    expect_french_forms(region_document, "REGION 2026Q2 document");
    // What they are written as instead, once at least.
    const auto holds = [](const Texts& texts, const std::string& part) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(holds(district_document, "pour le trimestre 2 2026"));
    // The CIS record named by its year and its file.
    EXPECT_TRUE(holds(district_document, "issus de l'extrait de population CIS 2026 (cis_population_2026.json)"));
    EXPECT_TRUE(holds(region_document, "issus de l'extrait de population CIS 2026 (cis_population_2026.json)"));
    EXPECT_TRUE(holds(district_document, "au contact de la naissance"));
}

TEST(EpiFrenchHome, TheFrenchDocumentAndDeckAreWrittenInFrench) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::own_output_dir("epi/french");
    const t::epi::ReportsIn reports(out / "reports");

    const auto district = epi_report::generate(cache, "Dunor", "202601", "fr", "microplan", false, {"docx"});
    const auto region = epi_report::generate(cache, "REGION", "2026Q1", "fr", "microplan", false, {"docx", "pptx"});
    i18n::set_lang("en");
    ASSERT_TRUE(district.docx && region.docx && region.pptx);

    const Texts district_document = document_texts(*district.docx);
    const Texts region_document = document_texts(*region.docx);
    const Texts region_deck = deck_texts(*region.pptx);
    write_texts(out / "dunor_202601_document.txt", district_document);
    write_texts(out / "region_2026Q1_document.txt", region_document);
    write_texts(out / "region_2026Q1_deck.txt", region_deck);
    ASSERT_GT(district_document.size(), 100u);
    ASSERT_GT(region_deck.size(), 100u);

    expect_no_stars(district_document, "Dunor 202601 document");
    expect_no_stars(region_document, "REGION 2026Q1 document");
    expect_french(district_document, In::Document, "Dunor 202601 document");
    expect_french(region_document, In::Document, "REGION 2026Q1 document");
    expect_french(region_deck, In::Deck, "REGION 2026Q1 deck");
    // No heading or caption ends a page apart from what it introduces.
    for (const auto& doc : {*district.docx, *region.docx})
        EXPECT_EQ(t::epi::stranded_paragraphs(t::ooxml::Xml(doc, "word/document.xml")), Texts{}) << doc;
}

namespace {

// The words of a text of two letters or more, lower-cased, accented
// letters kept (a word is a run of letters of any script).
std::vector<std::string> all_words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    const auto flush = [&] {
        if (word.size() > 1) out.push_back(corvane::base::casefold(word));
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += static_cast<char>(c);
        } else if (c >= 0xC3 && c <= 0xC5 && i + 1 < text.size()) {
            // A Latin letter with an accent (U+00C0 to U+017F).
            word += text.substr(i, 2);
            ++i;
        } else {
            flush();
        }
    }
    flush();
    return out;
}

// Words French writes as English does, met in these documents: each was
// read in its French sentence, where it is a French word.
const std::set<std::string>& shared_words() {
    static const std::set<std::string> words{
        "abandon", "absence", "action", "actions", "contact", "contacts", "correction", "excursions", "figure",
        "figures", "intervention", "investigation", "maximum", "minimum", "mois", "non", "notification",
        "performance", "promptitude", "service", "site", "table", "villages", "administration", "an", "analyse", "budget", "cause", "causes", "central",
        "communication", "date", "de", "description", "direction", "distribution", "district", "districts", "dose",
        "doses", "en", "fax", "finance", "fixe", "format", "global", "identification", "important", "information",
        "introduction", "justification", "le", "les", "local", "mobilisation", "national", "note", "notes", "objectif",
        "observations", "on", "page", "pages", "plan", "plus", "population", "pour", "pratique", "programme", "promotion",
        "public", "rang", "rapport", "region", "rubrique", "sanitaire", "signature", "source", "sources", "stock",
        "stocks", "structure", "surveillance", "total", "totale", "totaux", "type", "validation", "vaccination",
        "vaccinations", "version", "zone", "zones",
    };
    return words;
}

// The names that stay in both languages: the antigens' and the vaccines'
// abbreviations, the datasets' and the dropout rates' short names, and the
// systems the data come from.
const std::set<std::string>& names_that_stay() {
    static const std::set<std::string> names{
        "bcg", "dhis", "dor", "gdor", "hepb", "hep", "hpv", "ipv", "mr", "mrdr", "opv", "pcv", "penta", "rota", "rtss",
        "sdor", "td", "vap", "yf", "cis", "pev", "rma", "gas", "gavi", "unicef", "rss", "fpp",
    };
    return names;
}

// The words of an English document's tables: every header and every row's
// label (the Markdown's tables for the Word document, the slides' tables
// for the deck). The system's own English stands there, with the names of
// the data, which the caller takes out.
std::set<std::string> table_words(const fs::path& markdown, const std::optional<fs::path>& pptx) {
    std::set<std::string> out;
    const auto add = [&out](const std::string& text) {
        for (std::string& word : all_words(text)) out.insert(std::move(word));
    };
    const Texts lines = corvane::testing::epi::generated::markdown_lines(markdown);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("|")) continue;
        const bool header = i + 1 < lines.size() && lines[i + 1].starts_with("|---");
        if (lines[i].starts_with("|---")) continue;
        const auto second = lines[i].find('|', 1);
        add(header ? lines[i] : lines[i].substr(1, second == std::string::npos ? std::string::npos : second - 1));
    }
    if (pptx)
        for (const std::string& name : ooxml::zip_names(*pptx)) {
            if (!name.starts_with("ppt/slides/slide") || !name.ends_with(".xml")) continue;
            const ooxml::Xml slide(*pptx, name);
            for (xmlNodePtr table : slide.nodes("//a:tbl")) {
                const auto rows = slide.nodes("a:tr", table);
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    const auto cells = slide.nodes("a:tc", rows[r]);
                    for (std::size_t c = 0; c < cells.size() && (r == 0 || c == 0); ++c)
                        add(slide.str("string(.)", cells[c]));
                }
            }
        }
    return out;
}

// The letterhead's English column, which a document of either language
// carries beside the French one.
bool letterhead_english(const std::string& text, const std::string& scope) {
    const std::string upper = corvane::base::to_upper(scope);
    return text == "DAZARURE RI RIVAZIRI" || text == "Reruz \u2013 Ovov \u2013 Uduruzazed" ||
           text == "RAREVEZI DO ZEROZI RUZURA" || text == "LOWMARCH REGIONAL DELEGATION FOR PUBLIC HEALTH" ||
           text == "LOWMARCH REGION" || text == upper + " HD" || text == upper + " HEALTH DISTRICT";
}

// Every word of the names the data give: the facilities, health areas
// and districts of the scope's model.
std::set<std::string> data_names(const std::shared_ptr<corvane::legacy::epi_report::ingest_epi::Cache>& cache,
                                 const std::string& scope) {
    const auto model = corvane::legacy::epi_report::epi_data::build(cache, scope, "2026Q1");
    std::set<std::string> out;
    const auto add = [&out](std::string_view name) {
        for (std::string& word : all_words(std::string(name))) out.insert(std::move(word));
    };
    for (const auto& name : model.facility_names()) add(name);
    for (const auto& name : model.area_names()) add(name);
    for (const auto& [district, uid] : corvane::legacy::epi_report::epi_vocabulary::_all_districts()) add(district);
    add(scope);
    // The region's own name, which its total rows carry.
    add("Lowmarch");
    return out;
}

}  // namespace

// Every French document of one district and of the region (Hollin's report
// and deck, the region's report) holds no English word: no word its English
// twin prints that is not also French, a name the data give or one of the
// abbreviations both languages use.
TEST(EpiFrenchHome, NoEnglishWordInTheFrenchDocuments) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto cache = t::epi::home_cache(t::epi::epi_region_home());
    const fs::path out = t::own_output_dir("epi/french-words");
    const t::epi::ReportsIn reports(out / "reports");

    struct Build {
        std::string scope;
        std::vector<std::string> outputs;
    };
    const std::vector<Build> builds{{"Hollin", {"docx", "pptx"}}, {"REGION", {"docx"}}};
    for (const Build& build : builds) {
        const auto english = epi_report::generate(cache, build.scope, "2026Q1", "en", "microplan", false, build.outputs);
        const auto french = epi_report::generate(cache, build.scope, "2026Q1", "fr", "microplan", false, build.outputs);
        i18n::set_lang("en");
        ASSERT_TRUE(english.docx && french.docx) << build.scope;
        const std::set<std::string> names = data_names(cache, build.scope);
        const std::set<std::string> english_words = table_words(english.markdown, english.pptx);
        std::vector<std::pair<std::string, Texts>> documents{{build.scope + " document", document_texts(*french.docx)}};
        if (french.pptx) documents.emplace_back(build.scope + " deck", deck_texts(*french.pptx));
        for (const auto& [what, texts] : documents) {
            write_texts(out / (build.scope + "_" + (what.ends_with("deck") ? "deck" : "document") + ".txt"), texts);
            std::set<std::string> reported;
            for (const std::string& text : texts)
                for (const std::string& word : letterhead_english(text, build.scope) ? Texts{} : all_words(text)) {
                    if (!english_words.contains(word) || shared_words().contains(word) ||
                        names_that_stay().contains(word) || names.contains(word) || !reported.insert(word).second)
                        continue;
                    ADD_FAILURE() << what << ": the English word \"" << word << "\" in: " << text;
                }
        }
    }
}
