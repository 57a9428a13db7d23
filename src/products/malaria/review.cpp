/*
 * Command-line front of the malaria review: main() parses the arguments, run() turns a scope and a
 * period into an evaluated review, and summary() prints its counts before the letter is written.
 * The period is checked before the store is opened, so a bad one costs no database work. Refusals
 * travel as base::ValueError, which main() turns into a message and exit status 2; other
 * exceptions from run() or the writer pass on to the caller. The writer is handed in by the caller
 * and is needed only when a document is wanted.
 */
#include "products/malaria/review.hpp"

#include <iostream>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "base/error.hpp"
#include "base/platform.hpp"
#include "base/text_forms.hpp"
#include "core/dhis2/reference.hpp"
#include "core/periods.hpp"
#include "core/store/db.hpp"
#include "products/malaria/data.hpp"

namespace corvane::products::malaria::review {

const std::string DESCRIPTION =
    "Run the malaria data review and write the letter.\n"
    "\n"
    "  corvane-malaria Dunor 202511\n"
    "  corvane-malaria REGION 202511 --lang fr\n"
    "\n"
    "The figures come from the store.";

void check_period(std::string_view period, std::optional<std::string> current_month) {
    const auto months = core::periods::months_for(period);  // its refusals pass on unchanged
    if (months.empty())
        throw base::ValueError(base::quote_text(period) + " is not a period: use YYYYMM, YYYYQn, YYYYSn or YYYY.");
    // The local clock is used only when the caller gives no month; passing one makes the result
    // repeatable.
    if (!current_month) current_month = base::format_time(base::local_time_now(), "%Y%m");
    if (months.back() > *current_month)
        throw base::ValueError(std::string(period) + " is not over yet; a review covers a finished period.");
}

engine::Review run(std::string_view scope, std::string_view period, std::optional<std::string> current_month) {
    check_period(period, std::move(current_month));
    const std::string name = core::dhis2::reference::scope_name(scope);
    // The connection is used only inside the callback; the dataset is returned from it, and
    // evaluation runs afterwards on that alone.
    data::Dataset dataset = core::store::db::open_store(
        [&](core::store::Connection& conn) { return data::load(conn, name, period); });
    if (dataset.units.empty()) throw base::ValueError("No facility of " + name + " is in the store.");
    return engine::evaluate(dataset);
}

// Each unit is counted twice, once by status and once by priority, so the counts add up to twice
// the number of facilities. The prefix keeps a priority apart from a status of the same text, and
// the map lists the keys in sorted order.
std::string summary(const engine::Review& review) {
    std::map<std::string, int> counts;
    for (const auto& u : review.units) {
        ++counts[u.status];
        ++counts["priority:" + u.priority];
    }
    std::string out = "  " + review.scope + " " + review.period + ": " + std::to_string(review.units.size()) +
                      " facilities.\n  ";
    bool first = true;
    for (const auto& [key, n] : counts) {
        if (!first) out += ", ";
        out += key + " " + std::to_string(n);
        first = false;
    }
    return out + "\n";
}

int main(const std::vector<std::string>& argv, const LetterWriter& write) {
    CLI::App app(DESCRIPTION, "corvane-malaria");
    // A "/..." argument is a path, never an option (CLI11 takes it for one on Windows).
    app.allow_windows_style_options(false);
    app.formatter(std::make_shared<CLI::Formatter>());
    std::string scope, period, lang = "en";
    bool console = false;
    app.add_option("scope", scope, "a district name, or REGION")->required();
    app.add_option("period", period, "YYYYMM, YYYYQn, YYYYSn or YYYY")->required();
    app.add_option("--lang", lang)->check(CLI::IsMember({"en", "fr"}))->capture_default_str();
    app.add_flag("--console", console, "print a summary, write no document");
    try {
        // CLI11 takes its argument vector in reverse order, last argument first. argv must not
        // include the program name, which would be read as the scope.
        std::vector<std::string> reversed(argv.rbegin(), argv.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, std::cout, std::cerr);
        // A help request ends with 0; every other parse error becomes 2, the same status as a
        // refused scope or period.
        return status == 0 ? 0 : 2;
    }
    base::use_utf8_console();
    engine::Review review;
    try {
        review = run(scope, period);
    } catch (const base::ValueError& e) {
        std::cout << "  " << e.what() << "\n";
        std::cout.flush();
        return 2;
    }
    std::cout << summary(review);
    std::cout.flush();
    if (console) return 0;
    // Tested after the --console return, so a summary can be had without a writer.
    if (!write) throw std::runtime_error("the malaria letter cannot be written: this build has no letter writer");
    const auto written = write(review, lang, "docx");
    std::cout << "  Word: " << written.at("docx") << "\n";
    return 0;
}

}  // namespace corvane::products::malaria::review
