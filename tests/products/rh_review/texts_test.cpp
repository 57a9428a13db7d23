// The RH review's text tables and the functions that read them, in both
// report languages.
#include <gtest/gtest.h>

#include <map>

#include "core/i18n.hpp"
#include "products/rh/engine/records.hpp"
#include "base/unicode.hpp"
#include "products/rh/texts.hpp"

namespace texts = corvane::products::rh::texts;
namespace engine = corvane::products::rh::engine;
namespace i18n = corvane::core::i18n;

namespace {

// Switches the text language for the life of one object. The destructor sets "en" rather than the
// language found at construction, so after a nested Language ends the outer one is no longer in
// force. The tests therefore create one per loop pass or per scope, and code that runs after it
// reads English again.
class Language {
public:
    explicit Language(const char* lang) { i18n::set_lang(lang); }
    ~Language() { i18n::set_lang("en"); }
};

// Keeps the table's own order, so comparing two results checks order as well as membership. Keys
// are copied into std::string so that tables can be compared with the ids and with one another,
// whatever string type they store.
template <class Table>
std::vector<std::string> keys(const Table& table) {
    std::vector<std::string> out;
    for (const auto& [k, v] : table) out.emplace_back(k);
    return out;
}

// Half-open range over the check ids: ids(15, 31) yields the 16 ids at positions 15 to 30. The
// index is not tested here, so `to` must stay within ALL_CHECK_IDS.
std::vector<std::string> ids(std::size_t from, std::size_t to) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < to; ++i) out.emplace_back(engine::ALL_CHECK_IDS[i]);
    return out;
}

}  // namespace

TEST(RhTexts, TableSizesAndOrders) {
    // The 31 checks split at position 15: the first 15 are scored and have a flag text, the other
    // 16 have an entry in EXTRA. A check added to either group moves these bounds, and the tables
    // below must then follow the order of ALL_CHECK_IDS.
    const auto all = ids(0, 31), scored = ids(0, 15), extra = ids(15, 31);
    EXPECT_EQ(keys(texts::CHECK_TITLE()), all);
    EXPECT_EQ(keys(texts::CHECK_PAIR()), all);
    EXPECT_EQ(keys(texts::CHECK_RULE()), all);
    EXPECT_EQ(keys(texts::CHECK_FIX()), all);
    EXPECT_EQ(keys(texts::CHECK_FLAG()), scored);
    EXPECT_EQ(keys(texts::EXTRA()), extra);
    EXPECT_EQ(texts::MESSAGE().size(), 28u);
    EXPECT_EQ(texts::EXTRA_MESSAGE().size(), 4u);
    EXPECT_EQ(texts::ACTION().size(), 30u);
    EXPECT_EQ(texts::SHORT_ACTION().size(), 12u);
    // The general "extra_check" entry has to stay last in both action tables, so new actions go in
    // front of it.
    EXPECT_EQ(keys(texts::ACTION()).back(), "extra_check");
    EXPECT_EQ(keys(texts::SHORT_ACTION()).back(), "extra_check");
    // A short action is a shorter wording of an existing action, so its key must exist in ACTION
    // as well. The two message tables below are the reverse case: they may share no code, so that
    // a code belongs to one of them alone.
    for (const auto& k : keys(texts::SHORT_ACTION())) EXPECT_TRUE(texts::find(texts::ACTION(), k)) << k;
    for (const auto& k : keys(texts::EXTRA_MESSAGE())) EXPECT_FALSE(texts::find(texts::MESSAGE(), k)) << k;
    EXPECT_EQ(texts::SHORT().size(), 44u);
    // The first 31 keys of SHORT, in four characters at most, then the
    // lines that four characters cut from their short label would head
    // alike (the postnatal visits in French, the IPTp doses), whole.
    EXPECT_EQ(texts::GRID().size(), 37u);
    EXPECT_EQ(texts::LONG().size(), 17u);
    auto short_keys = keys(texts::SHORT());
    auto grid_keys = keys(texts::GRID());
    // Compares the keys in order, not the labels: a line moved in SHORT must be moved in GRID too.
    // The whole-label lines are then the tail from position 31 on, 37 - 31 = 6 keys.
    EXPECT_EQ(std::vector<std::string>(grid_keys.begin(), grid_keys.begin() + 31),
              std::vector<std::string>(short_keys.begin(), short_keys.begin() + 31));
    EXPECT_EQ(std::vector<std::string>(grid_keys.begin() + 31, grid_keys.end()),
              (std::vector<std::string>{"PNC_6_10_DAYS", "PNC_6_WEEKS", "IPT1", "IPT2", "IPT3", "IPT4_PLUS"}));
    for (const auto& k : keys(texts::LONG())) EXPECT_TRUE(texts::find(texts::SHORT(), k)) << k;
    // Length is counted in code points after to_u32, not in bytes: "péri" is four characters but
    // five bytes in UTF-8. The loop stops at 31 because the tail may be longer, as "CPoNj" is with
    // five.
    for (std::size_t i = 0; i < 31; ++i) {
        const auto& [k, v] = texts::GRID()[i];
        EXPECT_LE(corvane::base::to_u32(v.en).size(), 4u) << k;
        EXPECT_LE(corvane::base::to_u32(v.fr).size(), 4u) << k;
    }
    // No two lines of SHORT head a grid column alike.
    for (const char* lang : {"en", "fr"}) {
        // grid() answers in the language currently set, so the guard must exist before the first
        // call, and the headings of the two languages are never compared with each other.
        Language language(lang);
        // Maps a heading to the first key that produced it. When the heading is already taken,
        // emplace inserts nothing and returns the earlier entry, which lets the failure message
        // name both keys that clash.
        std::map<std::string, std::string> seen;
        for (const auto& k : short_keys) {
            if (k.find("DEATHS_NOTIFIED") != std::string::npos || k.find("DEATHS_REVIEWED") != std::string::npos)
                continue;  // never required, never in the grid
            const auto [it, fresh] = seen.emplace(texts::grid(k), k);
            EXPECT_TRUE(fresh) << lang << ": " << it->first << " heads " << it->second << " and " << k;
        }
    }

    EXPECT_EQ(texts::find(texts::CHECK_TITLE(), "X4")->en, "Syphilis treated vs diagnosed");
    EXPECT_EQ(texts::find(texts::CHECK_TITLE(), "X4")->fr, "Syphilis traitée et diagnostiquée");
    EXPECT_EQ(texts::find(texts::CHECK_FIX(), "X13")->en, "Make both RMA sections carry the same newborn deaths");
    // M4 and M6 share one piece of advice, so a change to the wording of either has to be made to
    // both, in both languages.
    EXPECT_EQ(texts::find(texts::CHECK_FIX(), "M4")->en, texts::find(texts::CHECK_FIX(), "M6")->en);
    EXPECT_EQ(texts::find(texts::CHECK_FIX(), "M4")->fr, texts::find(texts::CHECK_FIX(), "M6")->fr);
    // Read by position, so this also fixes the order: index 7 is the eighth check. "_METHOD_SUM"
    // stands in the place of a line name although it is a computed sum, and its pair compares that
    // sum with the new acceptors.
    EXPECT_EQ(texts::CHECK_PAIR()[7].second, (texts::LinePair{"FP_NEW_ACCEPTORS", "_METHOD_SUM"}));
    EXPECT_EQ(texts::CHECK_PAIR()[6].second, (texts::LinePair{"FP_COUNSELLED", "FP_NEW_ACCEPTORS"}));
    EXPECT_EQ(texts::find(texts::CHECK_RULE(), "M1")->fr,
              "Naissances < accouchements : incohérent ; > 110 % et ≥ 2 de plus : à vérifier");
    EXPECT_EQ(texts::find(texts::CHECK_RULE(), "X1")->fr, "CPN1 < 12 sem. > CPN1 : impossible");
}

TEST(RhTexts, MessagesFilledInBothLanguages) {
    // The code is optional because message() must accept both an absent code and an empty one, and
    // give an empty text for either.
    struct Case {
        const char* lang;
        std::optional<std::string_view> code;
        std::vector<long long> args;
        std::string text;
    };
    // Covers the filling rules. With too few arguments the template comes back unfilled, "{0}"
    // included; a surplus one, such as 99 after 10 and 12, is ignored. The difference always shows
    // its sign, so 0 prints as "+0" and 3 as "+3". A code that MESSAGE lacks, such as "x_gt",
    // comes back as its own text, with or without arguments.
    for (const auto& c : std::vector<Case>{
             {"en", "", {}, ""},
             {"fr", std::nullopt, {}, ""},
             {"en", "anc4_gt_anc1", {3}, "ANC4 higher than ANC1 by 3"},
             {"fr", "anc4_gt_anc1", {3}, "CPN4 supérieure à la CPN1 de 3"},
             {"en", "anc4_gt_anc1", {}, "ANC4 higher than ANC1 by {0}"},
             {"en", "births_lt_deliveries", {10, 12, 99}, "Births (10) fewer than deliveries (12)"},
             {"en", "method_sum_mismatch", {5, 7, -2}, "Method sum 5 vs new acceptors 7 (difference -2)"},
             {"en", "method_sum_mismatch", {5, 7, 0}, "Method sum 5 vs new acceptors 7 (difference +0)"},
             {"fr", "method_sum_mismatch", {5, 7, 3}, "Somme des méthodes 5 pour 7 nouvelles acceptrices (écart +3)"},
             {"en", "x_gt", {7, 5}, "x_gt"},
             {"fr", "x_gt", {}, "x_gt"},
         }) {
        Language lang(c.lang);
        EXPECT_EQ(texts::message(c.code, c.args), c.text) << c.lang << " " << c.code.value_or("(none)");
    }
    // Adds the check id to the inputs, since the same code reads differently from check to check:
    // the names of the two compared lines come from the check.
    struct Extra {
        const char* lang;
        const char* cid;
        const char* code;
        std::vector<long long> args;
        std::string text;
    };
    // For X5 the template "{p} {0} exceeds {t} {1}" takes its names from the check's pair and its
    // numbers from the arguments, 7 and 5. With 7 alone nothing is filled, not even the names.
    // Codes of the ordinary table, such as "missing", still work with an extra check. C1 has no
    // pair, so "x_gt" there falls back to the bare code.
    for (const auto& c : std::vector<Extra>{
             {"en", "X5", "x_gt", {7, 5}, "HepB positive 7 exceeds screened 5"},
             {"fr", "X5", "x_gt", {7, 5}, "HépB positives 7 dépasse dépistées 5"},
             {"en", "X1", "x_part_missing", {12}, "ANC1 12 but ANC1 <12 wk left blank"},
             {"fr", "X1", "x_part_missing", {12}, "CPN1 12 mais CPN1 <12 sem. vide"},
             {"en", "X15", "x_not_on_rma", {2}, "2 notified weekly, none on the RMA"},
             {"en", "X5", "x_gt", {7}, "{p} {0} exceeds {t} {1}"},
             {"en", "C1", "anc4_gt_anc1", {3}, "ANC4 higher than ANC1 by 3"},
             {"en", "C1", "x_gt", {}, "x_gt"},
             {"en", "X5", "missing", {}, "Input missing"},
         }) {
        Language lang(c.lang);
        EXPECT_EQ(texts::extra_message(c.cid, c.code, c.args), c.text) << c.lang << " " << c.cid << " " << c.code;
    }
    // A check outside the extra group has no pair of names, and the result is then empty rather
    // than a pair of empty strings.
    EXPECT_FALSE(texts::pair_labels("C1"));
    // Expects the English names without setting a language, which holds because the guards in the
    // loops above have put "en" back.
    EXPECT_EQ(texts::pair_labels("X15"), std::make_pair(std::string("notified weekly"), std::string("RMA")));
    // Lives to the end of the test, so an assertion on English text added below it would read
    // French.
    Language fr("fr");
    EXPECT_EQ(texts::pair_labels("X15"), std::make_pair(std::string("notifiés hebdo."), std::string("RMA")));
}

TEST(RhTexts, TemplatesAgreeAcrossLanguages) {
    // Collects the placeholders with their braces and sorts them, because a translation may put
    // them in another order. Repeats are kept, so a placeholder used twice in one language must be
    // used twice in the other.
    auto placeholders = [](std::string_view t) {
        std::vector<std::string> out;
        for (std::size_t i = t.find('{'); i != std::string_view::npos; i = t.find('{', i + 1)) {
            // The length runs from the opening to the closing brace, both included: for "{0}" at
            // position 5 the brace closes at 7, and 7 - 5 + 1 gives 3 characters.
            out.emplace_back(t.substr(i, t.find('}', i) - i + 1));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const auto* table : {&texts::MESSAGE(), &texts::EXTRA_MESSAGE()}) {
        for (const auto& [code, pair] : *table) EXPECT_EQ(placeholders(pair.en), placeholders(pair.fr)) << code;
    }
}

TEST(RhTexts, LabelsGridAndFacilityNames) {
    struct Case {
        const char* lang;
        // The four functions tested here share this signature, so a single table of cases can run
        // them all.
        std::string (*fn)(std::string_view);
        std::string_view name;
        std::string text;
    };
    // Names without an entry show the fallbacks: short_label returns "ABORTIONS" whole, while grid
    // cuts it to "ABOR" and leaves an empty name empty. facility shortens "Health Centre" as whole
    // words, in this exact case and with a single space. A hyphen ends the word, so "Centre-North"
    // is shortened, but a further letter does not, as in "Centres". The "É" case checks that an
    // accented letter right before the phrase counts as part of the word.
    for (const auto& c : std::vector<Case>{
             {"en", texts::short_label, "ANC1", "ANC1"},
             {"fr", texts::short_label, "ANC1", "CPN1"},
             {"fr", texts::short_label, "ANC4", "CPN4"},
             {"fr", texts::grid, "ANC4", "CPN4"},
             {"en", texts::short_label, "DELIVERIES_HF", "Deliv."},
             {"fr", texts::short_label, "DELIVERIES_HF", "Acc."},
             {"en", texts::short_label, "ABORTIONS", "ABORTIONS"},
             {"en", texts::grid, "CAESAREAN", "CS"},
             {"fr", texts::grid, "CAESAREAN", "Ces"},
             {"en", texts::grid, "OBST_COMPLICATIONS", "Cmp"},
             {"fr", texts::grid, "OBST_COMPLICATIONS", "Cmp"},
             {"en", texts::grid, "PNC_6_10_DAYS", "PNCd"},
             {"fr", texts::grid, "PNC_6_10_DAYS", "CPoNj"},
             {"fr", texts::grid, "PNC_6_WEEKS", "CPoNs"},
             {"en", texts::grid, "IPT1", "IPTp1"},
             {"fr", texts::grid, "IPT3", "TPIg3"},
             {"en", texts::grid, "DELIVERIES_COMMUNITY", "Comm"},
             {"fr", texts::grid, "DELIVERIES_COMMUNITY", "Accc"},
             {"en", texts::grid, "PERINATAL_DEATHS_NOTIFIED", "peri"},
             {"fr", texts::grid, "PERINATAL_DEATHS_NOTIFIED", "péri"},
             {"en", texts::grid, "ABORTIONS", "ABOR"},
             {"en", texts::grid, "_METHOD_SUM", "_MET"},
             {"en", texts::grid, "", ""},
             {"en", texts::grid, " . .", " . ."},
             {"en", texts::long_label, "ANC1", "ANC first contact"},
             {"fr", texts::long_label, "ANC1", "CPN1"},
             {"en", texts::long_label, "PNC_6_10_DAYS", "PNC d6–10"},
             {"fr", texts::long_label, "PNC_6_10_DAYS", "CPoN J6–10"},
             {"en", texts::facility, "Integrated Health Centre", "IHC"},
             {"en", texts::facility, "Integrated Health Center", "IHC"},
             {"en", texts::facility, "Kelby Health Centre", "Kelby HC"},
             {"en", texts::facility, "Integrated Health Center Health Centre", "IHC HC"},
             {"en", texts::facility, "Kelby Health Centre-North", "Kelby HC-North"},
             {"en", texts::facility, "Kelby health centre", "Kelby health centre"},
             {"en", texts::facility, "Kelby Health Centres", "Kelby Health Centres"},
             {"en", texts::facility, "Kelby Health  Centre", "Kelby Health  Centre"},
             {"en", texts::facility, "ÉHealth Centre", "ÉHealth Centre"},
         }) {
        Language lang(c.lang);
        EXPECT_EQ(c.fn(c.name), c.text) << c.lang << " '" << c.name << "'";
    }
}
