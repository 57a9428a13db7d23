// Which facilities the report counts and which it still waits for, and the
// keys that keep two facilities (or health areas) of one name apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/epi_report/model/model_support.hpp"

namespace {

namespace t = corvane::testing::epi;
namespace d = corvane::legacy::epi_report::epi_data;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
using Names = std::vector<std::string>;
using Awaiting = corvane::base::OrderedMap<Names>;

class EpiFacilityLists : public t::EpiModelDeployment {
protected:
    // A model of these dose lines, for the scope, January 2026.
    d::Model reported(const std::string& lines, const std::string& scope = "REGION") {
        cache_ = cache_of(lines);
        d::Model m = model_of(cache_, scope, {"202601"});
        add_doses(m, cache_);
        return m;
    }
    static std::string dose(const char* facility, const std::string& value = "5") {
        return t::line(t::PENTA1, "202601", facility, t::FIXE, value);
    }
    std::shared_ptr<ingest::Cache> cache_;
};

TEST_F(EpiFacilityLists, VaccinatingFacilities) {
    const d::Model m = reported(dose(t::BETA, "0") + dose(t::ALPHA) + dose(t::GAMMA) + dose(t::HOLLIN));
    // A facility whose doses are all 0 reported; the one the unit listed
    // in capitals with blanks around is dropped.
    EXPECT_EQ(m.vaccinating_facilities(), (Names{"CSB Hollin", "CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(m.vaccinating_facilities("REGION"), m.vaccinating_facilities());
    EXPECT_EQ(m.vaccinating_facilities("region"), m.vaccinating_facilities());
    EXPECT_EQ(m.vaccinating_facilities("Dunor"), (Names{"CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(m.vaccinating_facilities("DUNOR"), (Names{"CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(m.vaccinating_facilities("Dunor "), Names{});
    EXPECT_EQ(m.vaccinating_facilities("Yarrow"), Names{});
    // The list is read at each call.
    t::put(data() / "data" / "non_vaccinating.json", R"(["csi beta"])");
    EXPECT_EQ(m.vaccinating_facilities(), (Names{"Clinique Gamma", "CSB Hollin", "CSI Alpha"}));
}

TEST_F(EpiFacilityLists, AFacilityWithoutDistrictIsOnlyInTheRegionsList) {
    d::Model m("REGION", "202601", {"202601"});
    d::entry(m.facilities, "CSI Nowhere").set("BCG", 1);
    d::entry(m.facilities, "CSI Alpha").set("BCG", 1);
    m.facility_district.set("CSI Alpha", "Dunor");
    EXPECT_EQ(m.vaccinating_facilities(), (Names{"CSI Alpha", "CSI Nowhere"}));
    EXPECT_EQ(m.vaccinating_facilities("Dunor"), (Names{"CSI Alpha"}));
    // The empty scope is the region, never a district without name.
    EXPECT_EQ(m.vaccinating_facilities(""), (Names{"CSI Alpha", "CSI Nowhere"}));
}

TEST_F(EpiFacilityLists, NamesOfOneFoldedFormKeepTheirOrder) {
    d::Model m("REGION", "202601", {"202601"});
    for (const char* name : {"b", "A", "a", "B", "Ä"}) d::entry(m.facilities, name).set("BCG", 1);
    EXPECT_EQ(m.vaccinating_facilities(), (Names{"A", "a", "b", "B", "Ä"}));
}

TEST_F(EpiFacilityLists, AnEmptyModelAwaitsEveryExpectedFacility) {
    const d::Model m("REGION", "202601", {"202601"});
    EXPECT_EQ(m.vaccinating_facilities(), Names{});
    // Closed and listed facilities are not expected; a name expected in two
    // districts is awaited in both.
    EXPECT_EQ(m.facilities_awaiting_by_district(),
              (Awaiting{{"Dunor", {"CSI Alpha", "CSI Beta"}},
                        {"Hollin", {"CSB Hollin", "CSB Maro"}},
                        {"Yarrow", {"CSB Maro", "CSB Yarrow"}}}));
}

TEST_F(EpiFacilityLists, TheRegionsExpectedFacilitiesInOnePass) {
    const auto all = t::config::facility_names_by_district();
    ASSERT_EQ(all.size(), 3u);
    for (const auto& [district, names] : all) EXPECT_EQ(names, t::config::facility_names_of(district)) << district;
    EXPECT_EQ(all.at("Dunor"), (Names{"CSI Alpha", "CSI Beta"}));
}

TEST_F(EpiFacilityLists, ADistrictModelAwaitsTheOtherDistricts) {
    const d::Model m = reported(dose(t::ALPHA) + dose(t::BETA), "Dunor");
    // Dunor's all reported: no entry rather than an empty list.
    EXPECT_EQ(m.facilities_awaiting_by_district(),
              (Awaiting{{"Hollin", {"CSB Hollin", "CSB Maro"}}, {"Yarrow", {"CSB Maro", "CSB Yarrow"}}}));
    const d::Model some = reported(dose(t::ALPHA), "Dunor");
    EXPECT_EQ(some.facilities_awaiting_by_district().at("Dunor"), Names{"CSI Beta"});
}

TEST_F(EpiFacilityLists, NamesakesInTwoDistrictsStayApart) {
    // Hollin's CSB Maro reported, Yarrow's did not: Yarrow still awaits its own.
    const d::Model one = reported(dose(t::MARO_H) + dose(t::ALPHA) + dose(t::BETA) + dose(t::HOLLIN));
    EXPECT_EQ(one.facility_names(), (Names{"CSB Hollin", "CSB Maro", "CSI Alpha", "CSI Beta"}));
    EXPECT_EQ(one.facilities_awaiting_by_district(), (Awaiting{{"Yarrow", {"CSB Maro", "CSB Yarrow"}}}));
    // The one list judges alike: Hollin's report does not answer for Yarrow's.
    EXPECT_EQ(one.facilities_awaiting_confirmation(), (Names{"CSB Maro", "CSB Yarrow"}));
    EXPECT_EQ(one.facilities_awaiting_confirmation("Hollin"), Names{});
    EXPECT_EQ(one.facilities_awaiting_confirmation("yarrow"), (Names{"CSB Maro", "CSB Yarrow"}));

    // Both reported: two facilities, each named after its district.
    const d::Model both = reported(dose(t::MARO_H, "3") + dose(t::MARO_Y, "4") + dose(t::HOLLIN));
    EXPECT_EQ(both.facility_names(), (Names{"CSB Hollin", "CSB Maro (Hollin)", "CSB Maro (Yarrow)"}));
    EXPECT_EQ(both.facility("CSB Maro (Hollin)", "Penta1"), std::optional<double>(3));
    EXPECT_EQ(both.facility("CSB Maro (Yarrow)", "Penta1"), std::optional<double>(4));
    EXPECT_EQ(both.facility("CSB Maro", "Penta1"), std::nullopt);
    EXPECT_EQ(both.keys.facility_name("CSB Maro (Yarrow)"), "CSB Maro");
    EXPECT_EQ(both.keys.facility_name("CSB Hollin"), "CSB Hollin");
    EXPECT_EQ(both.vaccinating_facilities("Hollin"), (Names{"CSB Hollin", "CSB Maro (Hollin)"}));
    EXPECT_EQ(both.vaccinating_facilities("Yarrow"), (Names{"CSB Maro (Yarrow)"}));
    EXPECT_EQ(both.facilities_awaiting_by_district(),
              (Awaiting{{"Dunor", {"CSI Alpha", "CSI Beta"}}, {"Yarrow", {"CSB Yarrow"}}}));
    // The unit's list names facilities as the tree does: both go.
    t::put(data() / "data" / "non_vaccinating.json", R"(["CSB Maro"])");
    EXPECT_EQ(both.vaccinating_facilities(), (Names{"CSB Hollin"}));

    // Each district's own model meets one CSB Maro only: no suffix there.
    const d::Model hollin = reported(dose(t::MARO_H) + dose(t::MARO_Y), "Hollin");
    EXPECT_EQ(hollin.facility_names(), (Names{"CSB Maro"}));
}

TEST_F(EpiFacilityLists, HealthAreasOfOneNameInTwoDistricts) {
    cache_ = cache_of(dose(t::MARO_H) + dose(t::HOLLIN) + dose(t::MARO_Y) + dose(t::YARROW) + dose(t::ALPHA));
    const auto rows = in_scope(*cache_, "REGION", {"202601"});
    const d::UnitKeys keys(*cache_, rows);
    Names areas;
    for (const auto* row : rows) areas.emplace_back(keys.area(*cache_, *row));
    EXPECT_EQ(areas, (Names{"Maro (Hollin)", "Beta", "Maro (Yarrow)", "Maro (Yarrow)", "Alpha"}));
    EXPECT_EQ(keys.area_name("Maro (Yarrow)"), "Maro");
    EXPECT_EQ(keys.area_name("Beta"), "Beta");
    // A district's own rows meet one Maro.
    const d::UnitKeys yarrow(*cache_, in_scope(*cache_, "Yarrow", {"202601"}));
    EXPECT_EQ(yarrow.area(*cache_, *rows[2]), "Maro");
}

// A second CSB Maro in Hollin itself.
class EpiNamesakesInOneDistrict : public EpiFacilityLists {
protected:
    std::string extra_units() const override {
        return R"J(,
 {"id": "fMaroH00002", "name": "CSB Maro", "level": 5, "parent": {"id": "aBeta000001"}})J";
    }
};

TEST_F(EpiNamesakesInOneDistrict, KeysTakeTheOrgUnitIdWhereTheDistrictIsNotEnough) {
    const d::Model m = reported(dose(t::MARO_H, "1") + dose("fMaroH00002", "2") + dose(t::MARO_Y, "3"));
    EXPECT_EQ(m.facility_names(), (Names{"CSB Maro (Yarrow)", "CSB Maro (fMaroH00001)", "CSB Maro (fMaroH00002)"}));
    EXPECT_EQ(m.facility("CSB Maro (fMaroH00002)", "Penta1"), std::optional<double>(2));
    // A rate row finds its facility by org-unit id.
    ingest::RateRow rate;
    rate.orgunit_id = cache_->names.intern("fMaroH00002");
    rate.facility = cache_->names.intern("CSB Maro");
    rate.district = cache_->names.intern("Hollin");
    EXPECT_EQ(m.keys.facility(*cache_, rate), "CSB Maro (fMaroH00002)");
    rate.orgunit_id = cache_->names.intern("fMaroY00001");
    EXPECT_EQ(m.keys.facility(*cache_, rate), "CSB Maro (Yarrow)");
    // Without id, by name and district.
    rate.orgunit_id = ingest::ABSENT;
    rate.district = cache_->names.intern("Yarrow");
    EXPECT_EQ(m.keys.facility(*cache_, rate), "CSB Maro (Yarrow)");
    // Both of Hollin's are expected under one name, and both reported.
    EXPECT_EQ(m.facilities_awaiting_by_district().find("Hollin")->size(), 1u);
    EXPECT_EQ(m.facilities_awaiting_by_district().at("Hollin"), Names{"CSB Hollin"});
}

}  // namespace
