// The district tool's report language: one language at a time, its text
// twins and catalogue, and its number style.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "legacy/halvern/i18n.hpp"

namespace i18n = corvane::legacy::halvern::i18n;

namespace {

// Restores English after each case, as a build's entry sets it afresh.
class HalvernI18n : public ::testing::Test {
protected:
    // The language lives in i18n, not in the fixture, so a case that ends in French would hand
    // French to the next one. Teardown also runs after a failed assertion.
    void TearDown() override { i18n::set_lang("en"); }
};

// French forms with "_" standing for U+00A0, so the table stays readable.
std::string nb(std::string text) {
    // Going byte by byte is sound on UTF-8, since "_" is ASCII and never part of a longer
    // sequence: "1_234,5" becomes 1, U+00A0, 234,5.
    std::string out;
    for (char c : text) {
        if (c == '_')
            out += "\u00A0";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Sets no language itself, so it reads the state at process start or the one the previous teardown
// left.
TEST_F(HalvernI18n, StartsInEnglish) {
    EXPECT_EQ(i18n::get_lang(), "en");
    EXPECT_FALSE(i18n::is_fr());
}

TEST_F(HalvernI18n, SetLangByPrefix) {
    struct Case {
        std::optional<std::string> arg;
        const char* lang;
    };
    // The match is on the leading letters "fr" in either case. Nothing is trimmed, so " fr" falls
    // to English, as do an unknown code, an empty text and an absent one.
    const Case cases[] = {
        {"fr", "fr"},       {"FR", "fr"}, {"fr_CM", "fr"}, {"french", "fr"}, {"Fran\u00e7ais", "fr"},
        {"FRAN\u00c7AIS", "fr"}, {"en", "en"}, {"EN", "en"},  {"de", "en"},     {"", "en"},
        {std::nullopt, "en"}, {" fr", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg.value_or("<absent>"));
        // French is put in force before each row, so a row expecting "en" proves that the call
        // switched the language rather than left it alone.
        i18n::set_lang("fr");
        if (c.arg) {
            EXPECT_EQ(i18n::set_lang(*c.arg), c.lang);
        } else {
            EXPECT_EQ(i18n::set_lang(std::nullopt), c.lang);
        }
        EXPECT_EQ(i18n::get_lang(), c.lang);
        EXPECT_EQ(i18n::is_fr(), std::string(c.lang) == "fr");
    }
}

TEST_F(HalvernI18n, TextTwins) {
    EXPECT_EQ(i18n::T("Deliveries", "Accouchements"), "Deliveries");
    EXPECT_EQ(i18n::T("Deliveries"), "Deliveries");
    EXPECT_EQ(i18n::T("Deliveries", ""), "Deliveries");
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::T("Deliveries", "Accouchements"), "Accouchements");
    // An empty French twin is a text of its own and comes back empty; only a missing one, as on
    // the next line, falls back to the English.
    EXPECT_EQ(i18n::T("Deliveries", ""), "");
    EXPECT_EQ(i18n::T("Deliveries"), "Deliveries");
    EXPECT_EQ(i18n::T(" Odd  text ", " Texte "), " Texte ");
}

TEST_F(HalvernI18n, ElisionBeforeAVowelOrAMuteH) {
    struct Case {
        const char* word;
        const char* next;
        const char* text;
    };
    // Leading asterisks are looked past but kept, so "**Avr**" elides on its A, while "***" holds
    // no letter and leaves the word whole. An h elides in "hospitalisations" but not in "hernie",
    // and Y, digits and an empty text never elide here.
    const Case cases[] = {
        {"de", "hospitalisations", "d'hospitalisations"},
        {"de", "Affections aigues", "d'Affections aigues"},
        {"de", "Écoles", "d'Écoles"},
        {"de", "Hôpital de district", "d'Hôpital de district"},
        {"que", "**Upper Wendle**", "qu'**Upper Wendle**"},
        {"que", "Ash Vale", "qu'Ash Vale"},
        {"de", "**Avr**", "d'**Avr**"},
        {"de", "Paludisme", "de Paludisme"},
        {"de", "Yalermor", "de Yalermor"},
        {"de", "hernie", "de hernie"},
        {"de", "80 %", "de 80 %"},
        {"de", "", "de "},
        {"que", "***", "que ***"},
    };
    for (const Case& c : cases) EXPECT_EQ(i18n::elide(c.word, c.next), c.text) << c.next;
    // The rule does not depend on the language in force.
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::elide("de", "hospitalisations"), "d'hospitalisations");
}

// The plural starts at 2, as in French, so 0 and 1.5 take the singular even with English in force.
TEST_F(HalvernI18n, AgreementWithACount) {
    EXPECT_EQ(i18n::agree(0, "patient", "patients"), "patient");
    EXPECT_EQ(i18n::agree(1, "patient", "patients"), "patient");
    EXPECT_EQ(i18n::agree(1.5, "patient", "patients"), "patient");
    EXPECT_EQ(i18n::agree(2, "patient", "patients"), "patients");
    EXPECT_EQ(i18n::agree(1234, "patient", "patients"), "patients");
}

TEST_F(HalvernI18n, CatalogueLooksUpOnlyInFrench) {
    i18n::register_pairs({{"Halvern heading", "Premier"}});
    // A later registration of the same key replaces the earlier one, hence "Titre" below and not
    // "Premier". Teardown does not take the pairs back.
    i18n::register_pairs({{"Halvern heading", "Titre"}, {"Halvern column", "Colonne"}});
    EXPECT_EQ(i18n::TT("Halvern heading"), "Halvern heading");
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::TT("Halvern heading"), "Titre");
    EXPECT_EQ(i18n::TT("Halvern column"), "Colonne");
    // Keys match exactly, case and trailing space included; a key that is not found comes back
    // unchanged.
    EXPECT_EQ(i18n::TT("halvern heading"), "halvern heading");
    EXPECT_EQ(i18n::TT("Halvern heading "), "Halvern heading ");
    EXPECT_EQ(i18n::TT("Nobody registered this"), "Nobody registered this");
    i18n::set_lang("en");
    EXPECT_EQ(i18n::TT("Halvern column"), "Halvern column");
}

TEST_F(HalvernI18n, NumbersInBothLanguages) {
    struct Case {
        double v;
        std::optional<int> dec;
        const char* en;
        const char* fr;
    };
    // With no count of decimals, a whole value shows none and any other shows one. That choice is
    // made before rounding, so 2.96 gives "3.0" while 3.0 gives "3". Exact ties go to the even
    // digit: 35.25 gives 35.2 and 0.375 gives 0.38. 2.675 gives 2.67 because its double lies just
    // below the tie. Grouping follows rounding, so 999.96 becomes "1,000.0".
    const Case cases[] = {
        {58181, std::nullopt, "58,181", "58_181"},
        {35.3, std::nullopt, "35.3", "35,3"},
        {1234567.891, std::nullopt, "1,234,567.9", "1_234_567,9"},
        {35, 1, "35.0", "35,0"},
        {1000000, 0, "1,000,000", "1_000_000"},
        {3.0, std::nullopt, "3", "3"},
        {2.96, std::nullopt, "3.0", "3,0"},
        {0.04, std::nullopt, "0.0", "0,0"},
        // A value that rounds to zero has no sign.
        {-0.04, std::nullopt, "0.0", "0,0"},
        {-0.0, std::nullopt, "0", "0"},
        {-0.04, 1, "0.0", "0,0"},
        {-0.4, 0, "0", "0"},
        {-0.06, 1, "-0.1", "-0,1"},
        {35.25, 1, "35.2", "35,2"},
        {35.25, std::nullopt, "35.2", "35,2"},
        {0.125, 2, "0.12", "0,12"},
        {0.375, 2, "0.38", "0,38"},
        {2.675, 2, "2.67", "2,67"},
        {0.5, 0, "0", "0"},
        {1.5, 0, "2", "2"},
        {2.5, 0, "2", "2"},
        {-1234.5, 0, "-1,234", "-1_234"},
        {-58181.46, 2, "-58,181.46", "-58_181,46"},
        {999.96, 1, "1,000.0", "1_000,0"},
        {1.0 / 0.0, 1, "inf", "inf"},
        {-1.0 / 0.0, 2, "-inf", "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        i18n::set_lang("en");
        EXPECT_EQ(i18n::fnum(c.v, c.dec), c.en);
        i18n::set_lang("fr");
        EXPECT_EQ(i18n::fnum(c.v, c.dec), nb(c.fr));
    }
}

TEST_F(HalvernI18n, NumberArgumentsOfOtherKinds) {
    EXPECT_EQ(i18n::fnum(58181), "58,181");
    // Text is read as a number after the white space around it is dropped, and an exponent is
    // accepted: "1e3" is the whole value 1000 and so shows no decimals.
    EXPECT_EQ(i18n::fnum(" 7 "), "7");
    EXPECT_EQ(i18n::fnum("\t35.3\n"), "35.3");
    EXPECT_EQ(i18n::fnum("1e3"), "1,000");
    EXPECT_EQ(i18n::fnum("-2.5e-1", 2), "-0.25");
    // An integer past 2^53 is taken to the nearest double first.
    EXPECT_EQ(i18n::fnum(std::int64_t{9007199254740993}), "9,007,199,254,740,992");
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::fnum("1234.5"), nb("1_234,5"));
    // This value is above the largest signed 32-bit integer, 2147483647, so a narrowing to int on
    // the way would show here.
    EXPECT_EQ(i18n::fnum(std::uint32_t{4000000000u}), nb("4_000_000_000"));
}

TEST_F(HalvernI18n, NumbersRefused) {
    // A decimal comma, a space between digits, a trailing sign and blank text are refused whether
    // or not decimals are given.
    for (const char* text : {"12,5", "n/a", "", "   ", "1 000", "35.3%"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(i18n::fnum(text), corvane::base::ValueError);
        EXPECT_THROW(i18n::fnum(text, 1), corvane::base::ValueError);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values that are not finite are refused only when the decimals are left out; with a count
    // they print as "nan" or "inf".
    EXPECT_THROW(i18n::fnum(nan), corvane::base::ValueError);
    EXPECT_THROW(i18n::fnum(inf), corvane::base::ValueError);
    EXPECT_THROW(i18n::fnum(-inf), corvane::base::ValueError);
    EXPECT_EQ(i18n::fnum(nan, 1), "nan");
}

TEST_F(HalvernI18n, Percentages) {
    struct Case {
        double x;
        int dec;
        const char* en;
        const char* fr;
    };
    // English percentages have no thousands separator, unlike fnum, while French ones group and
    // put a no-break space before the sign. 0.05 rounds up to 0.1 because its double lies just
    // above the tie; 0.25 is an exact tie and goes to 0.2.
    const Case cases[] = {
        {35.3, 1, "35.3%", "35,3_%"},
        {1234.56, 1, "1234.6%", "1_234,6_%"},
        {35, 0, "35%", "35_%"},
        {0.05, 1, "0.1%", "0,1_%"},
        {0.25, 1, "0.2%", "0,2_%"},
        {99.95, 1, "100.0%", "100,0_%"},
        {-0.04, 1, "0.0%", "0,0_%"},
        {-0.4, 0, "0%", "0_%"},
        {2.675, 2, "2.67%", "2,67_%"},
        {1000000, 0, "1000000%", "1_000_000_%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        i18n::set_lang("en");
        EXPECT_EQ(i18n::fpct(c.x, c.dec), c.en);
        i18n::set_lang("fr");
        EXPECT_EQ(i18n::fpct(c.x, c.dec), nb(c.fr));
    }
    i18n::set_lang("en");
    // The decimals default to one whatever the value, so 50 gives "50.0%" where fnum would drop
    // them.
    EXPECT_EQ(i18n::fpct(35.3), "35.3%");
    EXPECT_EQ(i18n::fpct(50), "50.0%");
}

TEST_F(HalvernI18n, PercentageOfTextOnlyInFrench) {
    // In English even a well-formed number is refused as text. French parses it, trims it and
    // rounds it, but still refuses a decimal comma.
    EXPECT_THROW(i18n::fpct("35.3"), corvane::base::ValueError);
    i18n::set_lang("fr");
    EXPECT_EQ(i18n::fpct("35.3"), nb("35,3_%"));
    EXPECT_EQ(i18n::fpct(" 1234.56 "), nb("1_234,6_%"));
    EXPECT_THROW(i18n::fpct("12,5"), corvane::base::ValueError);
}
