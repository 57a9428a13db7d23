// The report language: twins, the fixed-string table and the number forms
// of both languages.
#include "core/i18n.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace i18n = corvane::core::i18n;
using corvane::base::ValueError;

namespace {

// Writes a French expectation with "_" for the narrow no-break space, so
// the tables stay readable.
std::string nb(std::string text) {
    // Each "_" becomes the three bytes of NNBSP, so "58_181" turns into "58", the space, then
    // "181". An expectation passed through here therefore cannot contain a real underscore.
    std::string out;
    for (char c : text) {
        if (c == '_') {
            out += i18n::NNBSP;
        } else {
            out += c;
        }
    }
    return out;
}

// Puts the process-wide language back to English after each test.
class I18n : public ::testing::Test {
protected:
    // Only the language is put back. Pairs added with register_pairs outlive the test, so a test
    // that replaces a built-in text has to restore it itself.
    void TearDown() override { i18n::set_lang("en"); }
};

}  // namespace

// Spells out the UTF-8 bytes of U+202F. nb() builds its expectations from the same constant, so
// the other tests would follow a change to it without failing.
TEST_F(I18n, NarrowNoBreakSpace) { EXPECT_EQ(i18n::NNBSP, "\xE2\x80\xAF"); }

TEST_F(I18n, SetLangChoosesFrenchOnlyForFr) {
    // Holds only while no earlier test in the process leaves French active, which is what TearDown
    // ensures.
    EXPECT_EQ(i18n::get_lang(), "en");
    struct Case {
        const char* lang;
        const char* result;
    };
    // The texts that give French all begin with "fr" in some letter case, whatever follows. A
    // leading blank is not trimmed, so " fr" gives English, as do the empty text and unknown
    // languages.
    for (const Case& c : std::vector<Case>{{"FR", "fr"},
                                           {"fr", "fr"},
                                           {"fr-CA", "fr"},
                                           {"french", "fr"},
                                           {"Fran\u00e7ais", "fr"},
                                           {"English", "en"},
                                           {"en", "en"},
                                           {"", "en"},
                                           {"None", "en"},
                                           {"de", "en"},
                                           {" fr", "en"}}) {
        // set_lang returns the code it settled on, not the text it was given: "fr-CA" comes back
        // as "fr".
        EXPECT_EQ(i18n::set_lang(c.lang), c.result) << c.lang;
        EXPECT_EQ(i18n::get_lang(), c.result) << c.lang;
        EXPECT_EQ(i18n::is_fr(), std::string(c.result) == "fr") << c.lang;
    }
}

TEST_F(I18n, TwinsAndTheFixedStringTable) {
    i18n::set_lang("en");
    EXPECT_EQ(i18n::T("Coverage", "Couverture"), "Coverage");
    EXPECT_EQ(i18n::TT("Coverage"), "Coverage");
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::T("Coverage", "Couverture"), "Couverture");
    // With no French twin the English text is used, and nullopt counts as no twin. An empty twin
    // is different: it was given, so the result is empty.
    EXPECT_EQ(i18n::T("Coverage"), "Coverage");
    EXPECT_EQ(i18n::T("Coverage", std::nullopt), "Coverage");
    EXPECT_EQ(i18n::T("Coverage", ""), "");
    EXPECT_EQ(i18n::T(std::string("Dose"), std::string("Dose")), "Dose");

    struct Case {
        const char* en;
        const char* fr;
    };
    // French is still active here. Rows with the same word on both sides, such as "District",
    // cannot tell a found entry from a missing one. The last row is a missing entry, which comes
    // back unchanged.
    for (const Case& c : std::vector<Case>{{"Health area", "Aire de sant\u00e9"},
                                           {"Health facility", "Formation sanitaire"},
                                           {"District", "District"},
                                           {"Month", "Mois"},
                                           {"Target", "Cible"},
                                           {"Doses", "Doses"},
                                           {"Coverage", "Couverture"},
                                           {"Dropout", "Abandon"},
                                           {"Antigen", "Antig\u00e8ne"},
                                           {"Objective", "Objectif"},
                                           {"Not available", "Non disponible"},
                                           {"Table", "Tableau"},
                                           {"Figure", "Figure"},
                                           {"Contents", "Sommaire"},
                                           {"List of figures", "Liste des figures"},
                                           {"List of tables", "Liste des tableaux"},
                                           {"Not in the table", "Not in the table"}}) {
        EXPECT_EQ(i18n::TT(c.en), c.fr) << c.en;
    }
    i18n::set_lang("en");
    EXPECT_EQ(i18n::TT("Not in the table"), "Not in the table");
}

TEST_F(I18n, RegisterAddsAndReplaces) {
    // One pair replaces a built-in entry and the other is new. Both go into the table that the
    // free function TT reads.
    i18n::register_pairs({{"Total", "Total g\u00e9n\u00e9ral"}, {"Sessions held", "S\u00e9ances tenues"}});
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::TT("Total"), "Total g\u00e9n\u00e9ral");
    EXPECT_EQ(i18n::TT("Sessions held"), "S\u00e9ances tenues");
    i18n::register_pairs({{"Total", "Total"}});  // back to the built-in text for the other tests
    EXPECT_EQ(i18n::TT("Total"), "Total");
    i18n::set_lang("en");
    // In English the key itself is the text, so a registered pair has no effect on it.
    EXPECT_EQ(i18n::TT("Sessions held"), "Sessions held");
}

TEST_F(I18n, NumbersInBothLanguages) {
    struct Case {
        double value;
        // nullopt leaves the choice to the value: a whole number gets no decimals (35.0 gives
        // "35") and others get one. 3.0000001 is not whole, so it gives "3.0".
        std::optional<int> dec;
        const char* en;
        const char* fr;
    };
    // Rounding works on the stored binary value, and exact ties go to the even digit: 2.25 gives
    // 2.2 and 2.5 gives 2. 2.35 is stored slightly above its decimal form and gives 2.4, while
    // 2.675 is stored slightly below and gives 2.67. Grouping follows rounding, so 999.95 becomes
    // "1,000.0". A negative value that rounds to zero keeps its sign.
    const std::vector<Case> cases = {
        {58181, std::nullopt, "58,181", "58_181"},
        {35.3, std::nullopt, "35.3", "35,3"},
        {35.0, std::nullopt, "35", "35"},
        {58181.46, 1, "58,181.5", "58_181,5"},
        {-58181.46, std::nullopt, "-58,181.5", "-58_181,5"},
        {12, 3, "12.000", "12,000"},
        {999.95, std::nullopt, "1,000.0", "1_000,0"},
        {3.0000001, std::nullopt, "3.0", "3,0"},
        {2.25, std::nullopt, "2.2", "2,2"},
        {2.35, std::nullopt, "2.4", "2,4"},
        {2.675, 2, "2.67", "2,67"},
        {0.125, 2, "0.12", "0,12"},
        {0.5, 0, "0", "0"},
        {1.5, 0, "2", "2"},
        {2.5, 0, "2", "2"},
        {-0.04, std::nullopt, "-0.0", "-0,0"},
        {1234567.891, 2, "1,234,567.89", "1_234_567,89"},
        {-999, std::nullopt, "-999", "-999"},
        {-1000, std::nullopt, "-1,000", "-1_000"},
        {0, std::nullopt, "0", "0"},
        {std::numeric_limits<double>::infinity(), 1, "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), 0, "-inf", "-inf"},
        {std::nan(""), 2, "nan", "nan"},
    };
    for (const auto& c : cases) {
        // std::to_string prints six decimals, so 3.0000001 appears as 3.000000 in a failure
        // message.
        const std::string where = std::to_string(c.value) + " dec " + (c.dec ? std::to_string(*c.dec) : "none");
        // fnum follows the active language and fr_num is French under both, hence the same fr_num
        // check in each half.
        i18n::set_lang("en");
        EXPECT_EQ(i18n::fnum(c.value, c.dec), c.en) << where;
        EXPECT_EQ(i18n::fr_num(c.value, c.dec), nb(c.fr)) << where;
        i18n::set_lang("fr");
        EXPECT_EQ(i18n::fnum(c.value, c.dec), nb(c.fr)) << where;
        EXPECT_EQ(i18n::fr_num(c.value, c.dec), nb(c.fr)) << where;
    }
    // Texts that read as numbers, and whole numbers of any integer type.
    i18n::set_lang("en");
    EXPECT_EQ(i18n::fnum("58181"), "58,181");
    // Blanks around the number are accepted. 35.25 is an exact tie, so one decimal gives 35.2.
    EXPECT_EQ(i18n::fnum(" 35.25 ", 1), "35.2");
    EXPECT_EQ(i18n::fnum(std::string("7")), "7");
    EXPECT_EQ(i18n::fnum(58181LL), "58,181");
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::fnum("58181"), nb("58_181"));
    // Exponent notation is read too: "1e3" is the whole number 1000, so it is grouped and has no
    // decimals.
    EXPECT_EQ(i18n::fr_num("1e3"), nb("1_000"));
}

TEST_F(I18n, PercentagesInBothLanguages) {
    struct Case {
        double value;
        int dec;
        const char* en;
        const char* fr;
    };
    // English percentages are not grouped, unlike fnum: 58181.46 gives "58181.5%". The French form
    // groups the digits and also puts a narrow space before the sign, even after "inf". Ties again
    // go to the even digit, so -12.5 without decimals gives -12.
    const std::vector<Case> cases = {
        {35.3, 1, "35.3%", "35,3_%"},
        {35.25, 1, "35.2%", "35,2_%"},
        {100, 1, "100.0%", "100,0_%"},
        {58181.46, 1, "58181.5%", "58_181,5_%"},
        {7, 0, "7%", "7_%"},
        {0.05, 2, "0.05%", "0,05_%"},
        {-12.5, 0, "-12%", "-12_%"},
        {std::numeric_limits<double>::infinity(), 1, "inf%", "inf_%"},
    };
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.value) + " dec " + std::to_string(c.dec);
        i18n::set_lang("en");
        EXPECT_EQ(i18n::fpct(c.value, c.dec), c.en) << where;
        EXPECT_EQ(i18n::fr_pct(c.value, c.dec), nb(c.fr)) << where;
        i18n::set_lang("fr");
        EXPECT_EQ(i18n::fpct(c.value, c.dec), nb(c.fr)) << where;
        EXPECT_EQ(i18n::fr_pct(c.value, c.dec), nb(c.fr)) << where;
    }
    i18n::set_lang("en");
    EXPECT_EQ(i18n::fpct(35.3), "35.3%");
    EXPECT_EQ(i18n::fpct("35.3"), "35.3%");
    EXPECT_EQ(i18n::fr_pct("35.3"), nb("35,3_%"));
}

TEST_F(I18n, RefusedValues) {
    // An empty text is refused rather than read as 0. The decimal comma is refused as well, so
    // French output such as "1,5" cannot be read back in.
    for (const char* text : {"", "abc", "1,5", "12 %", "None"}) {
        EXPECT_THROW(i18n::fnum(text), ValueError) << text;
        EXPECT_THROW(i18n::fpct(text), ValueError) << text;
        EXPECT_THROW(i18n::fr_num(text), ValueError) << text;
        EXPECT_THROW(i18n::fr_pct(text), ValueError) << text;
    }
    // No integer part to compare with.
    EXPECT_THROW(i18n::fnum(std::numeric_limits<double>::infinity()), ValueError);
    // The refusal depends on dec being left out: with dec 2 the same value prints as "nan".
    EXPECT_THROW(i18n::fnum(std::nan("")), ValueError);
    EXPECT_THROW(i18n::fr_num("nan"), ValueError);
    // A negative count of decimals is an error, not a request to round to tens.
    EXPECT_THROW(i18n::fnum(1.5, -1), ValueError);
    EXPECT_THROW(i18n::fpct(1.5, -1), ValueError);
}

TEST_F(I18n, SeparateInstancesKeepTheirOwnLanguage) {
    // The free functions share one process-wide language, while this object holds its own and
    // starts in English. The two are set to opposite languages in turn, so a leak in either
    // direction would show.
    i18n::Language other;
    i18n::set_lang("fr");
    EXPECT_EQ(other.get_lang(), "en");
    EXPECT_EQ(other.fnum(58181), "58,181");
    other.set_lang("fr");
    i18n::set_lang("en");
    EXPECT_TRUE(other.is_fr());
    EXPECT_EQ(other.fpct(35.3), nb("35,3_%"));
    EXPECT_EQ(i18n::fpct(35.3), "35.3%");
}

TEST_F(I18n, DeBeforeANameIsElidedBeforeAVowel) {
    struct Case {
        const char* name;
        const char* result;
    };
    const std::vector<Case> cases{
        {"Elmsworth", "d'Elmsworth"},
        {"Orrin", "d'Orrin"},
        {"Ash Vale", "d'Ash Vale"},
        {"Upper Wendle", "d'Upper Wendle"},
        {"Ilvane", "d'Ilvane"},
        {"elmsworth", "d'elmsworth"},
        {"\u00c9tang", "d'\u00c9tang"},
        {"\u00catre", "d'\u00catre"},
        {"\u00c0rles", "d'\u00c0rles"},
        {"\u00e9tang", "d'\u00e9tang"},
        {"\u00d4mes", "d'\u00d4mes"},
        {"Dunor", "de Dunor"},
        {"Hollin", "de Hollin"},  // an "h" keeps the "de"
        {"hollin", "de hollin"},
        {"Yarrow", "de Yarrow"},
        {"\u00c7a", "de \u00c7a"},
        {"1er secteur", "de 1er secteur"},
        {"", "de "},
    };
    for (const Case& c : cases) EXPECT_EQ(i18n::de_name(c.name), c.result) << c.name;
    // The same whatever the active language.
    i18n::set_lang("en");
    EXPECT_EQ(i18n::de_name("Orrin"), "d'Orrin");
}
