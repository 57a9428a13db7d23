#pragma once
// One data quality review run: reads the store once for three windows of
// months (the period's held months, the twelve before, the same months a
// year earlier), runs the quality engine on the series in memory and writes
// the Markdown and Word documents, the facility workbook and, for a district
// or when asked, the feedback sheets, all in the reports folder under one
// stem. The command line (`main`) prints the result, one line per entry.
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "products/dqr/review.hpp"

namespace corvane::products::dqr {

// A programme that has a review of its own (reproductive health, malaria).
class Refused : public std::runtime_error {
public:
    explicit Refused(const std::string& message) : std::runtime_error(message) {}
};

struct MeasureCounts {
    std::size_t met = 0, below = 0, unreliable = 0;
};

// The 21 entries of a run, in the order they are printed.
struct BuildResult {
    std::filesystem::path markdown, docx, workbook;
    std::vector<std::filesystem::path> feedback;
    bool draft = false;
    std::map<std::string, std::size_t> incomplete_months;
    std::string programme, scope, period, lang;
    std::vector<std::string> months_present, months_absent;
    std::size_t baseline_months = 0, indicators_reported = 0, indicators_defined = 0;
    std::size_t findings = 0, extreme = 0, moderate = 0, not_assessed = 0, facilities = 0;
    std::vector<std::pair<std::string, MeasureCounts>> performance;
    // Not printed: wall-clock seconds of each stage, for the benchmark.
    std::vector<std::pair<std::string, double>> seconds;
};

// The refusal message for rh / malaria (trimmed, any case), or nullopt.
std::optional<std::string> refusal(std::string_view programme_name);

// The whole run. Refused, registry::LookupError, the period parser's
// ValueError, ValueError "The store holds no data for ...",
// periods::IncompletePeriod (no draft), and any writer's error
// (office::FileLockedError for a document held open) reach the caller;
// files written before a failure stay.
BuildResult build(const std::string& programme_name, const std::string& scope, const std::string& period,
                  const std::string& lang = "en", bool draft = false, std::optional<bool> feedback = std::nullopt);

// The printed lines: two blanks, the key padded to 22, a blank, the value;
// the feedback sheets one path a line, the first beside the key and the
// others under it ("none" when there is none).
std::vector<std::string> result_lines(const BuildResult& result);

// The command line; returns the exit status (0 done, 2 refused or
// malformed, 1 any other error).
int main(const std::vector<std::string>& args);

}  // namespace corvane::products::dqr
