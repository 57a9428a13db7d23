#pragma once
// What the EPI report's text tests share: the report language set for one
// scope, a report context over a model, and a table read back the way the
// Word writer reads it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::testing::epi {

// Sets the EPI report language until the end of the scope, then English.
struct ReportLanguage {
    explicit ReportLanguage(const char* code) { legacy::epi_report::i18n::set_lang(code); }
    ~ReportLanguage() { legacy::epi_report::i18n::set_lang("en"); }
    ReportLanguage(const ReportLanguage&) = delete;
    ReportLanguage& operator=(const ReportLanguage&) = delete;
};

// A context over the model's own scope and period, without findings,
// figures or history.
inline legacy::epi_report::report_context::Context context_of(const legacy::epi_report::epi_data::Model& model,
                                                               const legacy::epi_report::targets::Targets* targets,
                                                               std::string lang = "en") {
    return {.model = model,
            .targets = targets,
            .findings = nullptr,
            .figures = nullptr,
            .scope = model.scope,
            .period = model.period,
            .lang = std::move(lang),
            .history = {}};
}

// The rows of the tables among these lines as the Word writer reads them:
// outer pipes removed, cut at every "|", cells trimmed, separators dropped.
inline std::vector<std::vector<std::string>> read_back(const std::vector<std::string>& lines) {
    namespace markdown = core::render::markdown;
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : lines) {
        if (!line.starts_with("|")) continue;
        auto cells = markdown::split_cells(line);
        if (!markdown::is_separator(cells)) rows.push_back(std::move(cells));
    }
    return rows;
}

// The body rows (header left out) of the table whose caption line begins
// "*Table: " + `caption`; none, with a test failure, when no table has it.
inline std::vector<std::vector<std::string>> rows_under_caption(const std::vector<std::string>& lines,
                                                                std::string_view caption) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("*Table: " + std::string(caption))) continue;
        std::vector<std::string> block;
        for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with("|"); ++j) block.push_back(lines[j]);
        auto rows = read_back(block);
        if (!rows.empty()) rows.erase(rows.begin());
        return rows;
    }
    ADD_FAILURE() << "no table " << caption;
    return {};
}

}  // namespace corvane::testing::epi
