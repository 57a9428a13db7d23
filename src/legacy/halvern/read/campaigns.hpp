#pragma once
// The supplementary mass campaigns (LLIN bed-net distribution and its
// census, the NTD mass drug administrations): the district's CAMP_ exports
// summed element by element, then listed campaign by campaign as the
// elements whose name the campaign's pattern finds (and its exception does
// not), with a positive total, largest first, the number of org units
// that reported each (a unit that sent 0 reported it) and the cells of it
// the exports left blank.
//
//   for (const auto& c : campaigns::load("Ash Vale", "2026Q1"))
//       ... c.campaign_label, c.rows[0].element_name, c.rows[0].total, c.rows[0].facilities
//
// Files, in this order, each read once: <ROOT>/<period>/CAMP_<period>_<key>.csv,
// <ROOT>/<year>/CAMP_<year>_<key>.csv, then <ROOT>/_campaigns/CAMP_<year>_<key>.csv
// (the shared folder's other years stay out); <key> is the district's name
// with blanks as "_". Rows are not filtered by period. One value per DHIS2
// key (value_keys.hpp) across the files: a value two of them hold, or one
// holds twice, counts once; a key whose first value is 0 adds nothing to
// the total. A row without a value (not deleted) whose key no other row
// gives a number is a cell left blank: counted as nothing, and no report
// of the figure by its unit.
// Nothing is cached or written.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::legacy::halvern::campaigns {

struct CampaignDataset {
    std::string_view label;    // English
    std::string_view uid;      // the DHIS2 dataset
    std::string_view pattern;  // searched in element names, without case
    std::string_view label_fr;  // the French report's
    std::string_view except = {};  // elements it finds that belong to another campaign
};

// The bed-net campaign's two datasets share one export: the census lists
// the households counted, the distribution the nets, the households served
// and the people covered, whichever form's wording a line has ("MILDA",
// "moustiquaires"). A census line that names the nets is the census's.
inline constexpr std::array<CampaignDataset, 7> CAMPAIGN_DATASETS{{
    {"LLIN (bed-net) mass distribution", "KV819NG1DHV", "MILDA|moustiquaire|m[ée]nages servis",
     "Distribution de masse de MILDA", "d[ée]nombr|recensement"},
    {"LLIN campaign \u2014 population census", "yBpuE3iSqTK", "d[ée]nombr|recensement",
     "Campagne MILDA \u2014 dénombrement de la population"},
    {"NTD MDA \u2014 Lymphatic filariasis", "SETLTdGBuz7", "MTN_?FL|filariose",
     "Traitement de masse MTN \u2014 Filariose lymphatique"},
    {"NTD MDA \u2014 Onchocerciasis", "v3QprGlBLpP", "MTN_?OV|onchocercose",
     "Traitement de masse MTN \u2014 Onchocercose"},
    {"NTD MDA \u2014 Schistosomiasis", "YnA8xYvGMqm", "MTN_?SCH|schistosom|bilharz",
     "Traitement de masse MTN \u2014 Schistosomiase"},
    {"NTD MDA \u2014 Soil-transmitted helminths (deworming)", "fjvvR4KqmTX", "MTN_?STH|g[ée]ohelmin",
     "Traitement de masse MTN \u2014 Géohelminthiases (déparasitage)"},
    {"NTD MDA \u2014 Trachoma", "g8tZo77DIgR", "MTN_?TRA|trachome", "Traitement de masse MTN \u2014 Trachome"},
}};

// The datasets the fetch asks for, in table order.
inline constexpr std::array<std::string_view, CAMPAIGN_DATASETS.size()> CAMPAIGN_DATASET_IDS = [] {
    std::array<std::string_view, CAMPAIGN_DATASETS.size()> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = CAMPAIGN_DATASETS[i].uid;
    return ids;
}();

// The French twin of a campaign label of the table; another text as it is.
constexpr std::string_view french_label(std::string_view label) {
    for (const CampaignDataset& dataset : CAMPAIGN_DATASETS)
        if (dataset.label == label) return dataset.label_fr;
    return label;
}

// A cell an export left blank: the org unit's id and the period as the
// export gives it ("2025", "202510").
struct BlankValue {
    std::string org_unit;
    std::string period;
    auto operator<=>(const BlankValue&) const = default;
};

struct ElementRow {
    std::string element_name;
    double total = 0;
    std::size_t facilities = 0;  // org units with a counted value, a 0 included
    std::vector<BlankValue> blank;  // its cells left blank, ascending
};

struct Campaign {
    std::string campaign_label;
    std::vector<ElementRow> rows;  // never empty, largest first
    // Some of its figures come from a whole year's export (the year's folder
    // or the shared one) while the period is shorter: they are the year's,
    // not the period's.
    bool from_year_export = false;
};

// The figure a campaign is headlined with, in the district report and in
// each district's cell of the regional one: its largest line.
inline const ElementRow& headline(const Campaign& campaign) { return campaign.rows.front(); }

// The campaigns of the district over the files for `period` (its first four
// characters are the year). No file: an empty list, and the element
// catalogue is not read. Throws programme_files::FileNotFound when a file
// was found but the catalogue is missing, base::ValueError for a malformed
// catalogue or an export that is not UTF-8 or lacks a column a row needs.
std::vector<Campaign> load(const std::string& district, const std::string& period);

}  // namespace corvane::legacy::halvern::campaigns
