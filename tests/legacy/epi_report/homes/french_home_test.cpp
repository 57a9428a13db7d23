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
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/docx_keeps.hpp"
#include "legacy/epi_report/homes/epi_homes.hpp"
#include "legacy/epi_report/report.hpp"
#include "legacy/epi_report/text/i18n.hpp"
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

}  // namespace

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
