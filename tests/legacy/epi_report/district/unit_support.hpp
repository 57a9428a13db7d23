#pragma once
// What the tests of the district sections 4.1.4 to 4.1.11 share: models
// and denominators written by hand, a context over them with its own figure
// folder, and the lines of several cases joined into one golden text.
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "legacy/epi_report/word/figures.hpp"
#include "support/ooxml.hpp"

namespace corvane::testing::epi::sections2 {

namespace epi_data = legacy::epi_report::epi_data;
namespace targets = legacy::epi_report::targets;
namespace figures = legacy::epi_report::figures;
namespace report_context = legacy::epi_report::report_context;
using Lines = std::vector<std::string>;

// The months of a period code as the model build gives them.
inline std::vector<std::string> months_of(const std::string& period) {
    if (period == "2026Q1") return {"202601", "202602", "202603"};
    if (period == "2025Q1") return {"202501", "202502", "202503"};
    if (period.size() == 6) return {period};
    if (period == "2025") {
        std::vector<std::string> months;
        for (int m = 1; m <= 12; ++m) months.push_back("2025" + std::string(m < 10 ? "0" : "") + std::to_string(m));
        return months;
    }
    return {};
}

// A model of Dunor written by hand: totals, facilities (with their area)
// and health areas, each value as given.
struct HandModel {
    explicit HandModel(const std::string& period = "2026Q1", const std::string& scope = "Dunor")
        : model(scope, period, months_of(period)) {}

    HandModel& total(const std::string& code, double value) {
        model.indicators.set(code, value);
        return *this;
    }
    HandModel& facility(const std::string& name, const std::string& code, double value,
                        const std::string& area = "AS Alpha") {
        epi_data::entry(model.facilities, name).set(code, value);
        model.facility_area.set(name, area);
        return *this;
    }
    // A facility holding no dose at all.
    HandModel& empty_facility(const std::string& name) {
        epi_data::entry(model.facilities, name);
        return *this;
    }
    HandModel& area(const std::string& name, const std::string& code, double value) {
        epi_data::entry(model.health_areas, name).set(code, value);
        return *this;
    }
    HandModel& facility_month(const std::string& name, const std::string& month, const std::string& code,
                              double value) {
        epi_data::entry(epi_data::entry(model.facility_months, name), month).set(code, value);
        epi_data::entry(model.facilities, name);
        return *this;
    }
    // A facility of `area` in Dunor that sent its report in `months` alone,
    // 10 Penta 1 doses each.
    HandModel& sent(const std::string& name, const std::string& area, const std::vector<std::string>& months) {
        facility(name, "Penta1", 10.0, area);
        model.facility_district.set(name, "Dunor");
        for (const auto& month : months) {
            facility_month(name, month, "Penta1", 10.0);
            epi_data::entry(model.reporting_facilities, month).insert(model.intern(name));
        }
        return *this;
    }

    epi_data::Model model;
};

// Dunor's denominators by health area (annual figures), from `source`.
inline targets::Targets hand_targets(const std::vector<std::tuple<std::string, std::string, double>>& values,
                                     std::string_view source = targets::MICROPLAN) {
    targets::Targets t;
    t.source = std::string(source);
    t.year = "2026";
    for (const auto& [area, field, value] : values) {
        auto& entry = epi_data::entry(t.areas, targets::join_key(area));
        entry.name = area;
        entry.district = "Dunor";
        entry.values.set(field, value);
    }
    return t;
}

// A context over the model, in `lang`, whose regional CIS look-up answers
// `cis` (none: no CIS figure at all).
inline report_context::Context hand_context(const epi_data::Model& model, const targets::Targets* t,
                                            const std::string& lang, figures::Figures* figs = nullptr,
                                            std::optional<targets::Targets> cis = std::nullopt) {
    auto ctx = context_of(model, t, lang);
    ctx.figures = figs;
    ctx.regional_cis_loaded = std::make_shared<report_context::RegionalCis>();
    auto& held = *ctx.regional_cis_loaded;
    std::call_once(held.once, [&] { held.targets = std::move(cis); });
    return ctx;
}

// One golden text of several cases: each case's name as an HTML comment,
// an empty line, then its lines.
struct GoldenCases {
    void add(const std::string& name, const Lines& lines) {
        text += "<!-- " + name + " -->\n\n";
        for (const auto& line : lines) text += line + "\n";
    }
    std::string text;
};

// The lines with the figure folder written as "<figures>".
inline Lines without_folder(Lines lines, const figures::Figures& figs) {
    std::string folder = base::path_text(figs.folder());
    for (auto& c : folder)
        if (c == '\\') c = '/';
    for (auto& line : lines)
        for (auto at = line.find(folder); at != std::string::npos; at = line.find(folder))
            line.replace(at, folder.size(), "<figures>");
    return lines;
}

// The cover date of the documents these tests render: 2 April 2026.
inline std::tm cover_day() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 3;
    t.tm_mday = 2;
    return t;
}

// The native charts of a Word document and the workbooks embedded for them.
struct NativeCharts {
    int charts = 0;
    int workbooks = 0;
};
inline NativeCharts native_charts(const std::filesystem::path& docx) {
    NativeCharts found;
    for (const auto& name : ooxml::zip_names(docx)) {
        found.charts += name.starts_with("word/charts/chart") && name.ends_with(".xml") ? 1 : 0;
        found.workbooks += name.starts_with("word/embeddings/") && name.ends_with(".xlsx") ? 1 : 0;
    }
    return found;
}

}  // namespace corvane::testing::epi::sections2
