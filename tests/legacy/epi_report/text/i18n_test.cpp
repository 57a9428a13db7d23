// The EPI report modules' report language, kept apart from the main one.
#include <gtest/gtest.h>

#include "core/i18n.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace epi_i18n = corvane::legacy::epi_report::i18n;
namespace core_i18n = corvane::core::i18n;

// The two modules are set to opposite languages, first one way and then the other, so a shared
// setting would fail in at least one half.
TEST(EpiI18n, OwnActiveLanguage) {
    core_i18n::set_lang("en");
    epi_i18n::set_lang("en");
    // set_lang returns the code it settled on, here "FR" lowered to "fr".
    EXPECT_EQ(epi_i18n::set_lang("FR"), "fr");
    EXPECT_EQ(core_i18n::get_lang(), "en");
    EXPECT_EQ(epi_i18n::fnum(58181), "58\u202F181");
    EXPECT_EQ(core_i18n::fnum(58181), "58,181");
    EXPECT_EQ(epi_i18n::fpct(35.3), "35,3\u202F%");
    EXPECT_EQ(epi_i18n::fpct("35.3"), "35,3\u202F%");
    EXPECT_EQ(epi_i18n::TT("Coverage"), "Couverture");
    EXPECT_EQ(epi_i18n::T("Coverage", "Couverture"), "Couverture");
    EXPECT_TRUE(epi_i18n::is_fr());

    core_i18n::set_lang("fr");
    EXPECT_EQ(epi_i18n::set_lang("en"), "en");
    EXPECT_TRUE(core_i18n::is_fr());
    EXPECT_EQ(epi_i18n::fnum(35.3), "35.3");
    EXPECT_EQ(epi_i18n::fpct(35.3), "35.3%");
    EXPECT_EQ(epi_i18n::TT("Coverage"), "Coverage");
    // The active language outlives the test, so both modules are left in English for whatever runs
    // next.
    core_i18n::set_lang("en");
}

TEST(EpiI18n, OwnTable) {
    epi_i18n::register_pairs({{"Doses", "Doses administr\u00e9es"}});
    epi_i18n::set_lang("fr");
    core_i18n::set_lang("fr");
    EXPECT_EQ(epi_i18n::TT("Doses"), "Doses administr\u00e9es");
    // The pair was registered with the report's table only; the main table has no entry and hands
    // back the English key.
    EXPECT_EQ(core_i18n::TT("Doses"), "Doses");
    EXPECT_EQ(epi_i18n::TT("Health area"), "Aire de sant\u00e9");
    epi_i18n::set_lang("en");
    core_i18n::set_lang("en");
}
