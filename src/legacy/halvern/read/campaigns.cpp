/*
 * Totals a district's campaign exports by element name and groups the elements under the campaigns
 * whose patterns they match. load() gets the files from candidate_files(), the period's own first,
 * and adds each value key once, so the earliest file that gives a key a number decides it. Blank
 * rows wait until all files are read, because a later file may still fill them. Only then are the
 * sums matched against CAMPAIGN_DATASETS.
 */
#include "legacy/halvern/read/campaigns.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "base/files.hpp"
#include "base/ordered_map.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/programme_files.hpp"
#include "legacy/halvern/read/value_keys.hpp"

namespace corvane::legacy::halvern::campaigns {

namespace fs = std::filesystem;
namespace pf = programme_files;

namespace {

// What one element name has gathered over all files; elements that share a name share these sums.
struct Accumulator {
    double total = 0;
    std::set<std::string> facs;
    std::set<BlankValue> blank;
    bool from_year_export = false;
};

// A row without a value, kept until every file is read: a key another row
// gives a number holds that number, not a blank.
struct PendingBlank {
    std::string element, period, unit, combo, attribute;
};

struct CandidateFile {
    fs::path path;
    bool year_export = false;  // a whole year's export, not the period's own
};

// The candidate files in reading order, each once.
std::vector<CandidateFile> candidate_files(const std::string& key, const std::string& period) {
    // For period 202601 the order is CAMP_202601 in folder 202601, CAMP_2026 in folder 2026, then
    // CAMP_2026 in _campaigns.
    std::vector<CandidateFile> out;
    if (!pf::literal_name_part(key)) return out;
    const fs::path root = apppaths::ROOT();
    std::set<std::string> taken;
    const std::string year = period.substr(0, 4);
    auto take = [&](const fs::path& file, const std::string& span) {
        std::error_code ec;
        // Two routes to one file, such as a link, get the same id and the file is read once; if
        // the path cannot be resolved, the path as given serves. For a period that is itself a
        // year, both turns of the loop below name the same file, and it does not count as a year
        // export.
        fs::path same = fs::weakly_canonical(file, ec);
        const std::string id = base::file_name_key(base::path_text(ec ? file : same));
        if (taken.insert(id).second) out.push_back({file, span != period});
    };
    for (const std::string& folder : {period, year}) {
        if (!pf::literal_name_part(folder)) continue;
        if (auto file = pf::file_if_present(root / base::path_from(folder), "CAMP_" + folder + "_" + key + ".csv"))
            take(*file, folder);
    }
    // The shared folder holds every year's export: only the period's year
    // belongs to the report.
    if (pf::literal_name_part(year))
        if (auto file = pf::file_if_present(root / "_campaigns", "CAMP_" + year + "_" + key + ".csv"))
            take(*file, year);
    return out;
}

}  // namespace

std::vector<Campaign> load(const std::string& district, const std::string& period) {
    const std::vector<CandidateFile> files = candidate_files(pf::district_key(district), period);
    if (files.empty()) return {};
    const auto names = pf::element_names();
    base::OrderedMap<Accumulator> elements;
    // The period's, the year's and the shared folder's exports overlap: a
    // value they repeat counts once.
    CountedKeys counted;
    std::vector<PendingBlank> blanks;
    for (const CandidateFile& file : files) {
        pf::CsvExport csv(file.path);
        const std::size_t deleted = csv.column("deleted"), value = csv.column("value"),
                          element = csv.column("dataelement"), orgunit = csv.column("orgunit"),
                          period = csv.column("period"), combo = csv.column("categoryoptioncombo"),
                          attribute = csv.column("attributeoptioncombo");
        while (csv.next()) {
            if (pf::is_deleted(csv.cell(deleted))) continue;
            const std::optional<std::string_view> text = csv.required(value, "value");
            const auto v = pf::number(text);
            const std::string_view uid = csv.required(element, "dataelement").value_or("");
            const std::string_view unit = csv.required(orgunit, "orgunit").value_or("");
            // Only an empty cell waits as a blank. A cell with text that is no number is dropped,
            // and neither kind claims its key, so another row can still give the number.
            if (!v) {
                if (!text || base::strip(*text).empty())
                    blanks.push_back({std::string(uid), std::string(csv.cell(period).value_or("")), std::string(unit),
                                      std::string(csv.cell(combo).value_or("")),
                                      std::string(csv.cell(attribute).value_or(""))});
                continue;
            }
            // The row's own period is part of the key but is not compared with the period asked
            // for: rows of a year export for other months are added too, and the year mark tells
            // of it.
            if (!counted.first({uid, csv.cell(period).value_or(""), unit, csv.cell(combo).value_or(""),
                                csv.cell(attribute).value_or("")}))
                continue;
            const std::string name = pf::name_of(names, std::string(uid));
            Accumulator* acc = elements.find(name);
            if (!acc) acc = &elements.set(name, {});
            // A zero is the key's value: the unit reported it, and it adds
            // nothing.
            acc->facs.insert(std::string(unit));
            // The zero has claimed its key and its unit by now, but it does not mark the element
            // as drawn from a year export.
            if (*v == 0) continue;
            acc->total += *v;
            acc->from_year_export = acc->from_year_export || file.year_export;
        }
    }
    // A key met blank, and given a number by no row, is one cell left blank.
    for (const PendingBlank& b : blanks) {
        // Asking the same key set passes over keys that got a number as well as a blank already
        // met in another file.
        if (!counted.first({b.element, b.period, b.unit, b.combo, b.attribute})) continue;
        const std::string name = pf::name_of(names, b.element);
        Accumulator* acc = elements.find(name);
        if (!acc) acc = &elements.set(name, {});
        acc->blank.insert({b.unit, b.period});
    }
    std::vector<Campaign> out;
    // Each campaign goes through all elements afresh, so an element matching two patterns is
    // listed under both.
    for (const CampaignDataset& campaign : CAMPAIGN_DATASETS) {
        const base::Regex pattern(campaign.pattern, base::Regex::IGNORECASE);
        std::optional<base::Regex> except;
        if (!campaign.except.empty()) except.emplace(campaign.except, base::Regex::IGNORECASE);
        std::vector<ElementRow> rows;
        bool year_export = false;
        // Elements with only zeros or blanks get no row, and their blanks go unlisted.
        for (const auto& [name, acc] : elements)
            if (acc.total > 0 && pattern.contains(name) && !(except && except->contains(name))) {
                rows.push_back({name, acc.total, acc.facs.size(), {acc.blank.begin(), acc.blank.end()}});
                year_export = year_export || acc.from_year_export;
            }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ElementRow& a, const ElementRow& b) { return a.total > b.total; });
        // A campaign without rows is left out; one row with a value from a year export marks the
        // whole campaign.
        if (!rows.empty()) out.push_back({std::string(campaign.label), std::move(rows), year_export});
    }
    return out;
}

}  // namespace corvane::legacy::halvern::campaigns
