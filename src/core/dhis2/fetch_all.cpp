#include "core/dhis2/fetch_all.hpp"

#include <algorithm>
#include <cmath>

#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/template_fill.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/fetch.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"

namespace corvane::embedded {
extern const std::string_view FETCH_ALL_JS;
extern const std::string_view FETCH_ALL_HTML;
}  // namespace corvane::embedded

namespace corvane::core::dhis2::fetch_all {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

double size_of(std::string_view key) {
    for (const auto& s : SIZE_MB)
        if (s.key == key) return s.megabytes;
    return 0;
}

template <class Range>
std::string query_of(const Range& datasets) {
    return fetch::dataset_query(std::vector<std::string_view>(datasets.begin(), datasets.end()));
}

}  // namespace

Estimate plan(const std::vector<std::string>& reports, int districts, int months, int weeks) {
    auto has = [&](std::string_view key) { return std::find(reports.begin(), reports.end(), key) != reports.end(); };
    Estimate e;
    e.full = has("district");
    e.weekly = e.full || has("rh");
    e.gas = has("epi") || e.full;
    double per_month = 0;
    if (e.full) {
        per_month = size_of("full");
    } else {
        for (const char* key : {"malaria", "rh", "epi"})
            if (has(key)) per_month += size_of(key);
    }
    const double weekly = e.full ? size_of("weekly_full") : e.weekly ? size_of("weekly_rh") : 0;
    const double megabytes = districts * months * (per_month + weekly + size_of("rates"));
    e.megabytes = std::round(megabytes * 10) / 10;
    const int dm = districts * months * (e.gas ? 2 : 1);
    e.requests = dm + 4 + (e.weekly ? districts * weeks : 0) + (e.full ? districts * 6 : has("malaria") ? districts : 0);
    e.files = dm + (e.weekly ? districts : 0) + 2 + (e.full ? 2 * districts + 1 : has("malaria") ? 1 : 0);
    e.minutes = static_cast<int>(std::lround(e.requests * SECONDS_PER_REQUEST / 60.0));
    return e;
}

std::map<std::string, std::vector<std::string>> keep_lists(const NameRules& reads) {
    std::map<std::string, std::set<std::string>> sets{{"malaria", {}}, {"rh", {}}, {"epi", {}}};
    const auto& elements = metadata::load().elements;
    const auto readable = indicators::registry::readable_ids(elements);
    for (const auto& [id, name] : elements) {
        for (const auto& qualified : indicators::registry::classify(name)) {
            const std::string programme = qualified.substr(0, qualified.find('.'));
            if (auto it = sets.find(programme); it != sets.end()) it->second.insert(std::string(id));
        }
        // What a report reads by name (the malaria review's register
        // lines), as far as the store keeps it (what some definition reads).
        for (const auto& rule : reads) {
            if (rule.report == "epi") continue;
            auto it = sets.find(std::string(rule.report));
            if (it != sets.end() && readable.count(std::string(id)) && rule.reads(name)) it->second.insert(std::string(id));
        }
    }
    for (const auto& rule : reads)
        if (rule.report == "epi")
            for (const auto& id : epi_readable(rule.reads)) sets["epi"].insert(id);
    std::map<std::string, std::vector<std::string>> out;
    for (auto& [key, ids] : sets) out[key].assign(ids.begin(), ids.end());
    return out;
}

const std::set<std::string>& epi_readable(const ElementRule& rule) {
    // The first caller's rule: every caller hands the EPI import's one.
    static const std::set<std::string> ids = [&] {
        std::set<std::string> out;
        for (const auto& [id, name] : metadata::load().elements)
            if (rule(name)) out.insert(std::string(id));
        return out;
    }();
    return ids;
}

std::string legacy_key(std::string_view district) {
    std::string out(district);
    for (char& c : out)
        if (c == ' ') c = '_';
    return out;
}

json configuration(const NameRules& reads) {
    json districts = json::object(), areas = json::object(), keys = json::object();
    for (const auto& d : reference::DISTRICTS) districts[std::string(d.name)] = std::string(d.uid);
    for (const auto& d : reference::DISTRICTS) {
        json names = json::object();
        for (const auto& [id, name] : fetch::areas_of(d.uid)) names[id] = name;
        areas[std::string(d.uid)] = std::move(names);
    }
    for (const auto& d : reference::DISTRICTS) keys[std::string(d.name)] = legacy_key(d.name);
    const auto lists = keep_lists(reads);
    json keep = json::object();
    for (const char* key : {"malaria", "rh", "epi"}) keep[key] = lists.at(key);
    json reports = json::object();
    for (const auto& r : REPORTS) reports[std::string(r.key)] = {{"en", std::string(r.en)}, {"fr", std::string(r.fr)}};
    json size = json::object();
    for (const auto& s : SIZE_MB) size[std::string(s.key)] = s.megabytes;
    std::vector<std::string_view> monthly(reference::RMA_DATASETS.begin(), reference::RMA_DATASETS.end());
    monthly.insert(monthly.end(), reference::GAS_DATASETS.begin(), reference::GAS_DATASETS.end());
    json config = json::object();
    config["districts"] = std::move(districts);
    config["areas"] = std::move(areas);
    config["keys"] = std::move(keys);
    config["keep"] = std::move(keep);
    config["reports"] = std::move(reports);
    config["size"] = std::move(size);
    config["secondsPerRequest"] = SECONDS_PER_REQUEST;
    config["rma"] = query_of(reference::RMA_DATASETS);
    config["gas"] = query_of(reference::GAS_DATASETS);
    config["weekly"] = query_of(reference::WEEKLY_DATASETS);
    config["camp"] = query_of(CAMPAIGN_DATASETS);
    config["pnlt"] = query_of(PNLT_DATASETS);
    config["pop"] = "dataSet=" + std::string(reference::dataset_uid("population"));
    config["rateMonthly"] = fetch::rate_dx(monthly);
    config["rateWeekly"] =
        fetch::rate_dx(std::vector<std::string_view>(reference::WEEKLY_DATASETS.begin(), reference::WEEKLY_DATASETS.end()));
    return config;
}

std::string build_script(const NameRules& reads) {
    const std::string text =
        base::fill(embedded::FETCH_ALL_JS,
                    {{"__CONFIG__", base::json_line(configuration(reads), false)}, fetch::csv_records_token()});
    return base::strip(text) + "\n";
}

fs::path write_page(const NameRules& reads) {
    paths::ensure_dirs();
    const std::string script = build_script(reads);
    const fs::path dir = paths::fetch_dir();
    base::write_file_atomic(dir / "fetch_any.js", script);
    const std::string page = base::fill(embedded::FETCH_ALL_HTML,
                                         {{"__HREF__", fetch::bookmarklet_href(script)},
                                          {"__HOST__", fetch::html_escape(fetch::detail::dhis_host())}});
    const fs::path html = dir / "fetch_any.html";
    base::write_file_atomic(html, page);
    return html;
}

}  // namespace corvane::core::dhis2::fetch_all
