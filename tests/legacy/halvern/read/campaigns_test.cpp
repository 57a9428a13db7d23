// Campaigns: the district's CAMP_ exports summed by element and listed
// under each campaign whose pattern finds the element's name.
#include <gtest/gtest.h>

#include "base/error.hpp"
#include "legacy/halvern/read/campaigns.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/reader_fixture.hpp"

namespace campaigns = corvane::legacy::halvern::campaigns;
using corvane::legacy::halvern::programme_files::FileNotFound;

namespace {

// Checks how campaigns::load turns a district's CAMP_ exports into campaigns with one row per
// element name, and which files it reads for a period. Each test that counts something writes
// small exports made of this header and row() lines into the fixture's tree, then loads them by
// district and period. The catalogue written by the fixture's constructor links element ids to
// names, and those names decide the campaign. The column order here has to match the one row()
// writes.
const char* HEADER = "dataelement,period,orgunit,categoryoptioncombo,value,deleted\n";

// Fields are joined without quoting, so a comma inside an argument would shift the columns after
// it. The period defaults to 2024 whatever file the row goes into, and an empty deleted field
// marks a live row.
std::string row(const std::string& element, const std::string& orgunit, const std::string& value,
                const std::string& deleted = "", const std::string& period = "2024") {
    return element + "," + period + "," + orgunit + ",coc1," + value + "," + deleted + "\n";
}

class HalvernCampaigns : public corvane::testing::ReaderTree {
protected:
    // The entries are chosen in pairs: fl and fl2 share one name, so their rows must merge, while
    // geo and GEO differ only in case as ids and must stay apart. "Autre élément" belongs to no
    // campaign.
    HalvernCampaigns() {
        catalogue({{"milda", "CAMP_MILDA distribuées"},
                   {"menages", "CAMP_MILDA Ménages dénombrés"},
                   {"couverts", "CAMP_MILDA Personnes couvertes"},
                   {"nets", "CAMP2026_3.Moustiquaires imprégnées remises aux ménages"},
                   {"served", "CAMP2026_2.Ménages servis au site de distribution"},
                   {"census", "CAMP2026_1.Ménages dénombrés lors du recensement"},
                   {"fl", "MTN_FL Personnes traitées"},
                   {"fl2", "MTN_FL Personnes traitées"},
                   {"geo", "Traitement géohelminthiase"},
                   {"GEO", "ENFANTS DÉPARASITÉS GEOHELMINTHES"},
                   {"tra", "Traitement trachome"},
                   {"zero", "MTN_SCH Zéro"},
                   {"other", "Autre élément"}});
    }
};

// The pointer leads into the caller's list and lasts only as long as that list. Null means the
// campaign is not listed, which is how a test sees that one was left out.
const campaigns::Campaign* find(const std::vector<campaigns::Campaign>& list, std::string_view label) {
    for (const auto& c : list)
        if (c.campaign_label == label) return &c;
    return nullptr;
}

}  // namespace

TEST_F(HalvernCampaigns, TableAndIds) {
    // Stops the test on a wrong size, before the loop indexes seven entries.
    ASSERT_EQ(campaigns::CAMPAIGN_DATASET_IDS.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        // The two tables are parallel: position i in the id list must be the uid of data set i, so
        // an entry added to or moved in one has to follow in the other.
        EXPECT_EQ(campaigns::CAMPAIGN_DATASET_IDS[i], campaigns::CAMPAIGN_DATASETS[i].uid);
        EXPECT_EQ(campaigns::CAMPAIGN_DATASETS[i].uid.size(), 11u);
    }
    EXPECT_EQ(campaigns::CAMPAIGN_DATASETS[1].label, "LLIN campaign \u2014 population census");
}

TEST_F(HalvernCampaigns, EachBedNetCampaignListsItsOwnLines) {
    write("2024/CAMP_2024_Dunor.csv",
          std::string(HEADER) + row("milda", "ou1", "100") + row("milda", "ou2", "50") + row("menages", "ou1", "30") +
              row("fl", "ou1", "7") + row("fl2", "ou3", "8") + row("geo", "ou1", "5") + row("GEO", "ou2", "6") +
              row("tra", "ou1", "0") + row("tra", "ou2", "") + row("tra", "ou3", "abc") +
              row("tra", "ou4", "9", "true") + row("tra", "ou5", "2", "TRUE") + row("zero", "ou1", "5") +
              row("zero", "ou2", "-5") + row("other", "ou1", "99") + row("unlisted_MILDA", "ou1", "4") +
              row("nets", "ou3", "80") + row("served", "ou3", "40") + row("census", "ou3", "45"));
    const auto list = campaigns::load("Dunor", "2024");
    // Distribution, census, filariasis, helminths and trachoma. Schistosomiasis sums to 0 and
    // drops out, and the 99 of "other" matches no pattern.
    ASSERT_EQ(list.size(), 5u);
    // The distribution: the nets, the households served, whichever form's
    // wording; the households counted are the census's, not its own.
    EXPECT_EQ(list[0].campaign_label, "LLIN (bed-net) mass distribution");
    // Largest total first: ou1's 100 and ou2's 50 make 150, then 80, 40 and 4. The order of the
    // rows is part of what is checked, so they are compared by index.
    const std::vector<std::pair<std::string, double>> distribution{{"CAMP_MILDA distribuées", 150},
                                                                   {"CAMP2026_3.Moustiquaires imprégnées remises aux ménages", 80},
                                                                   {"CAMP2026_2.Ménages servis au site de distribution", 40},
                                                                   // A UID the catalogue lacks stands for itself.
                                                                   {"unlisted_MILDA", 4}};
    ASSERT_EQ(list[0].rows.size(), distribution.size());
    for (std::size_t i = 0; i < distribution.size(); ++i) {
        EXPECT_EQ(list[0].rows[i].element_name, distribution[i].first);
        EXPECT_DOUBLE_EQ(list[0].rows[i].total, distribution[i].second);
    }
    // Counts distinct org units, here ou1 and ou2.
    EXPECT_EQ(list[0].rows[0].facilities, 2u);
    EXPECT_EQ(list[1].campaign_label, "LLIN campaign \u2014 population census");
    ASSERT_EQ(list[1].rows.size(), 2u);
    // The census's 45 comes before the 30 although its row is written last in the file.
    EXPECT_EQ(list[1].rows[0].element_name, "CAMP2026_1.Ménages dénombrés lors du recensement");
    EXPECT_DOUBLE_EQ(list[1].rows[0].total, 45);
    EXPECT_EQ(list[1].rows[1].element_name, "CAMP_MILDA Ménages dénombrés");
    EXPECT_DOUBLE_EQ(list[1].rows[1].total, 30);
    // Two UIDs of one name: one row, the union of their org units.
    const auto* fl = find(list, "NTD MDA \u2014 Lymphatic filariasis");
    ASSERT_TRUE(fl);
    ASSERT_EQ(fl->rows.size(), 1u);
    // 7 from fl at ou1 and 8 from fl2 at ou3.
    EXPECT_DOUBLE_EQ(fl->rows[0].total, 15);
    EXPECT_EQ(fl->rows[0].facilities, 2u);
    // Accents and capitals fold; equal totals keep the order first counted.
    const auto* sth = find(list, "NTD MDA \u2014 Soil-transmitted helminths (deworming)");
    ASSERT_TRUE(sth);
    ASSERT_EQ(sth->rows.size(), 2u);
    // GEO's 6 goes before geo's 5; the names differ in accents and spelling, yet both fall under
    // this campaign.
    EXPECT_EQ(sth->rows[0].element_name, "ENFANTS DÉPARASITÉS GEOHELMINTHES");
    // Only the TRUE-in-capitals row of trachoma counts; the unit that sent
    // 0 reported the line too, the blank and the text ones did not.
    const auto* tra = find(list, "NTD MDA \u2014 Trachoma");
    ASSERT_TRUE(tra);
    EXPECT_DOUBLE_EQ(tra->rows[0].total, 2);
    // The two are ou1, which sent 0, and ou5, which sent 2. ou4's row is marked deleted with a
    // lowercase "true" and adds nothing.
    EXPECT_EQ(tra->rows[0].facilities, 2u);
    // Only the empty cell is listed as blank; ou3's "abc" is neither counted as a report nor
    // listed here.
    EXPECT_EQ(tra->rows[0].blank, (std::vector<campaigns::BlankValue>{{"ou2", "2024"}}));
    // 5 and -5 make 0: not listed.
    EXPECT_FALSE(find(list, "NTD MDA \u2014 Schistosomiasis"));
}

TEST_F(HalvernCampaigns, EqualTotalsKeepTheirOrder) {
    // The catalogue lists milda before couverts and the file has them the other way round, so the
    // expected first row shows that ties follow the file.
    write("2024/CAMP_2024_Dunor.csv", std::string(HEADER) + row("couverts", "ou1", "5") + row("milda", "ou1", "5"));
    const auto list = campaigns::load("Dunor", "2024");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].rows[0].element_name, "CAMP_MILDA Personnes couvertes");
}

TEST_F(HalvernCampaigns, WhichFilesCount) {
    // Every file in this test carries a different amount, so a total tells which files were read.
    write("2024/CAMP_2024_Dunor.csv", std::string(HEADER) + row("milda", "ou1", "1"));
    write("2024Q1/CAMP_2024Q1_Dunor.csv", std::string(HEADER) + row("milda", "ou2", "10"));
    write("202403/CAMP_202403_Dunor.csv", std::string(HEADER) + row("milda", "ou3", "100"));
    // The shared folder gives the period's year only: 2023 stays out of
    // 2024, and another district's file out of Dunor's.
    write("_campaigns/CAMP_2023_Dunor.csv", std::string(HEADER) + row("milda", "ou4", "1000", "", "2023"));
    write("_campaigns/CAMP_2024_Dunor.csv", std::string(HEADER) + row("milda", "ou8", "20000"));
    write("_campaigns/CAMP_2024_North_Dunor.csv", std::string(HEADER) + row("milda", "ou5", "10000"));
    write("_campaigns/CAMP_2024_Dunorx.csv", std::string(HEADER) + row("milda", "ou6", "100000"));
    write("_campaigns/CAMP_2024_Ash_Vale.csv", std::string(HEADER) + row("milda", "ou7", "1000000"));
    // The first row of the first campaign is enough, since milda is the only element written here.
    // An empty list gives 0.
    auto total = [](const std::vector<campaigns::Campaign>& list) { return list.empty() ? 0 : list[0].rows[0].total; };
    // 1 from the year's own folder and 20000 from the shared one; the quarter's and the month's
    // files stay out.
    EXPECT_DOUBLE_EQ(total(campaigns::load("Dunor", "2024")), 20001);
    // A quarter adds its own 10 to the year's 20001.
    EXPECT_DOUBLE_EQ(total(campaigns::load("Dunor", "2024Q1")), 20011);
    // A month adds its own 100 to the year's 20001, but not the 10 of the quarter it falls in.
    EXPECT_DOUBLE_EQ(total(campaigns::load("Dunor", "202403")), 20101);
    EXPECT_DOUBLE_EQ(total(campaigns::load("Dunor", "2023")), 1000);
    EXPECT_TRUE(campaigns::load("Dunor", "2025").empty());
    // The shared folder has a 2023 file for Dunor only, and a name that merely ends in Dunor must
    // not pick it up.
    EXPECT_TRUE(campaigns::load("North Dunor", "2023").empty());
    // Spaces in the district's name stand as underscores in the file's name.
    EXPECT_DOUBLE_EQ(total(campaigns::load("North Dunor", "2024")), 10000);
    EXPECT_DOUBLE_EQ(total(campaigns::load("Ash Vale", "2024")), 1000000);
    // Names holding wildcards or path parts must match nothing. Read as a pattern, "Dun?r" would
    // find Dunor's files; read as a path, "Ash_Vale/../Dunor" could lead to them.
    for (const char* name : {"*", "*Dunor", "Ash_Vale/../Dunor", "..", "Dun?r"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(campaigns::load(name, "2024").empty());
    }
}

TEST_F(HalvernCampaigns, NothingToCount) {
    EXPECT_TRUE(campaigns::load("Dunor", "2024").empty());
    // Without a file the catalogue is not read.
    std::filesystem::remove(root() / "_metadata" / "all_dataelements.json");
    EXPECT_TRUE(campaigns::load("Dunor", "2024").empty());
    write("2024/CAMP_2024_Dunor.csv", std::string(HEADER) + row("milda", "ou1", "0") + row("milda", "ou1", "3", "true"));
    // Once an export exists the catalogue is needed, and its absence is an error even though these
    // rows add up to nothing.
    EXPECT_THROW(campaigns::load("Dunor", "2024"), FileNotFound);
    catalogue({{"milda", "CAMP_MILDA distribuées"}});
    // With the catalogue back, a 0 and a deleted 3 leave a total of 0, so the campaign is not
    // listed.
    EXPECT_TRUE(campaigns::load("Dunor", "2024").empty());
    // The header lacks period and orgunit among others, and such a file has to raise an error, not
    // pass for one without data.
    write("2024/CAMP_2024_Dunor.csv", "dataelement,value\nmilda,3\n");
    EXPECT_THROW(campaigns::load("Dunor", "2024"), corvane::base::ValueError);
}

TEST_F(HalvernCampaigns, AUnitThatSentZeroReportedTheLineAndOneLeftBlankDidNot) {
    // ou2 sent 0, ou3 left its cell blank (twice), ou4 left it blank in one
    // row and gave it a number in another: ou4's key holds that number.
    // The year's export and the shared folder's repeat ou5's blank once.
    write("2024/CAMP_2024_Dunor.csv", std::string(HEADER) + row("milda", "ou1", "100") + row("milda", "ou2", "0") +
                                          row("milda", "ou3", "") + row("milda", "ou3", " ") +
                                          row("milda", "ou4", "") + row("milda", "ou4", "5") +
                                          row("milda", "ou5", "") + row("milda", "ou6", "", "true"));
    write("_campaigns/CAMP_2024_Dunor.csv", std::string(HEADER) + row("milda", "ou5", ""));
    const auto list = campaigns::load("Dunor", "2024");
    ASSERT_EQ(list.size(), 1u);
    const campaigns::ElementRow& r = list[0].rows.at(0);
    EXPECT_DOUBLE_EQ(r.total, 105);
    // ou1, ou2 with its 0, and ou4 through its 5; the total is 100 + 0 + 5.
    EXPECT_EQ(r.facilities, 3u);
    // One entry per unit and period: ou3's empty cell and its single space give one, and ou5's
    // blanks from two files give one. ou4 has a number, and ou6's row is deleted, so neither
    // appears.
    EXPECT_EQ(r.blank, (std::vector<campaigns::BlankValue>{{"ou3", "2024"}, {"ou5", "2024"}}));
}
