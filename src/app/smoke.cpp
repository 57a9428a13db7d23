/*
 * Runs a list of named checks in order and writes each verdict to a result file as soon as it is
 * known. The run turns a check's outcome into a line: a returned text is a pass, a thrown Skip a
 * skip, anything else thrown a failure. Steps wrapped in traced put Layer errors around a failure,
 * and unwind takes them off again for the short text and the trace. The product checks come from
 * the BUILDS table. The known-figure check points the EPI modules at another parsed cache and runs
 * before the product builds.
 */
#include "app/smoke.hpp"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <typeinfo>

#include "app/toolkit.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/text_forms.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/indicators/registry.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "core/store/db.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "products/fetch_reads.hpp"
#include "products/rh/variables.hpp"

namespace corvane::app::smoke {

namespace fs = std::filesystem;

const std::string_view USAGE =
    "The packaged program's own checks: AI-Corvane.exe --smoke RESULT_FILE\n"
    "\n"
    "The checks build one real file of every product from the data on this computer and check the\n"
    "known figure (Dunor Penta 1 for January 2026 is 230).\n"
    "\n"
    "Point CORVANE_HOME at a copy of the store before the run: the reports it builds are written there.\n"
    "\n"
    "The district program writes into its own home: give it a scratch copy through CORVANE_DISTRICT_HOME.\n"
    "\n"
    "Each line of the result file is PASS, FAIL or SKIP and a name, written as the checks run, so that a\n"
    "crash still leaves the lines before it.\n";

// Built on the first call and shared by reference afterwards. A product whose key has no branch
// adds no row, so a new product is built by the checks only once it has a branch here.
const std::vector<BuildRow>& BUILDS() {
    // One row per product build the packaged program can make, in the
    // catalogue's order; a product's rows join with its build.
    static const std::vector<BuildRow> rows = [] {
        std::vector<BuildRow> out;
        for (const auto& p : actions::PRODUCTS()) {
            if (p.key == "rh_review") {
                out.push_back({p.key, "Dunor", "202606", "docx", std::nullopt});
                out.push_back({p.key, "Dunor", "202606", "pptx", std::nullopt});
            } else if (p.key == "malaria_review") {
                out.push_back({p.key, "Dunor", "202511", "docx", std::nullopt});
            } else if (p.key == "epi") {
                // The two epi rows differ in format, period length and population source, so a
                // month and a quarter are both built.
                out.push_back({p.key, "Dunor", "202601", "docx", "microplan"});
                out.push_back({p.key, "Dunor", "2026Q2", "pptx", "cis"});
            } else if (p.key == "halvern") {
                out.push_back({p.key, "Dunor", "202601", "docx", std::nullopt});
            }
        }
        return out;
    }();
    return rows;
}

// ---- failures ----------------------------------------------------------------

namespace {

// The name of a type without its namespaces or template arguments:
// corvane::core::periods::IncompletePeriod gives IncompletePeriod.
std::string short_name(const std::type_info& type) {
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; when it fails,
    // the mangled name is used instead.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // An error thrown with a nested one is a wrapper around its own type.
    if (name.starts_with("std::_Nested_exception<") && name.ends_with(">"))
        name = name.substr(23, name.size() - 24);
    // Template arguments go first because they may hold "::" themselves: for a::Box<b::Item>,
    // cutting at the last "::" first would leave "Item>" instead of "Box".
    if (auto angle = name.find('<'); angle != std::string::npos) name.resize(angle);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

// An error taken apart: the Layer texts, outermost first, then the type name and message of the
// first error inside them that is not a Layer.
struct Unwound {
    std::vector<std::string> layers;
    std::string kind;
    std::string message;
};

// Each pass rethrows the current error to learn its type, then steps to the nested one or stops.
// Two traced calls around a ValueError give two layers and the kind ValueError. A null pointer
// skips the loop and leaves every field empty.
Unwound unwind(const std::exception_ptr& error) {
    Unwound out;
    std::exception_ptr at = error;
    while (at) {
        try {
            std::rethrow_exception(at);
        } catch (const Layer& layer) {
            // This handler must stand before the std::exception one, which also matches a Layer
            // and would end the walk at the outermost wrapper.
            out.layers.emplace_back(layer.what());
            at = nullptr;
            // std::throw_with_nested throws a type derived from both Layer and
            // std::nested_exception, so the cast finds the wrapped error. A Layer thrown on its
            // own ends the loop with kind and message empty.
            if (auto* nested = dynamic_cast<const std::nested_exception*>(&layer)) at = nested->nested_ptr();
        } catch (const std::exception& e) {
            out.kind = short_name(typeid(e));
            out.message = e.what();
            at = nullptr;
        } catch (...) {
            out.kind = "UnknownError";
            out.message = "an error of no known kind";
            at = nullptr;
        }
    }
    return out;
}

}  // namespace

// Only the innermost error goes in; the layers that unwind collected are left to trace_lines.
std::string failure_text(const std::exception_ptr& error) {
    const Unwound u = unwind(error);
    return u.kind + "(" + base::quote_text(u.message) + ")";
}

std::vector<std::string> trace_lines(const std::exception_ptr& error) {
    const Unwound u = unwind(error);
    std::vector<std::string> lines;
    for (const auto& layer : u.layers) lines.push_back("in " + layer);
    std::string last = u.kind + ": " + u.message;
    std::size_t start = 0;
    // Splits at newlines so that run can indent every line: a two-line message gives two entries,
    // and one ending in a newline gives an empty last entry.
    for (;;) {
        const auto end = last.find('\n', start);
        lines.push_back(last.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// ---- the checks ----------------------------------------------------------------

std::string resources() {
    if (!fs::exists(core::paths::res("assets", "app_icon.ico"))) throw CheckFailed("app icon missing");
    if (!fs::exists(core::store::db::SCHEMA())) throw CheckFailed("store schema missing");
    const auto& programmes = core::indicators::registry::load_all();
    if (programmes.empty()) throw CheckFailed("no indicator definitions");
    // Loading is itself part of the check: an error in the rules fails it, with this step named in
    // the trace.
    const auto rules = traced("RH rules load", [] { return products::rh::variables::load(); });
    return std::to_string(programmes.size()) + " programme definitions, " +
           std::to_string(rules.variables().size()) + " RH variables";
}

std::string epi_lines() {
    const auto& ids = core::dhis2::fetch_all::epi_readable(products::epi_reads);
    if (ids.empty()) throw CheckFailed("the EPI tool's element rule is missing");
    return std::to_string(ids.size()) + " EPI elements read";
}

void epi_tool() {}

std::string known_figure() {
    epi_tool();
    const fs::path folder = core::paths::epi_home() / "data" / "parsed";
    // Skip has to be thrown outside traced, which would wrap it in a Layer that run no longer
    // recognises as a Skip and reports as a failure.
    if (!fs::exists(folder / "epi_values.json")) throw Skip("no EPI data at " + base::path_text(folder));
    // Must precede load_parsed, which reads from the folder set here.
    legacy::epi_report::epi_config::redirect_parsed(folder);
    const auto cache = std::make_shared<legacy::epi_report::ingest_epi::Cache>(
        traced("EPI cache load", [] { return legacy::epi_report::ingest_epi::load_parsed(); }));
    const auto model = traced("EPI model build", [&] {
        return legacy::epi_report::epi_data::build(cache, KNOWN_SCOPE, KNOWN_PERIOD);
    });
    const std::optional<double> total = model.total("Penta1");
    const std::string what = std::string(KNOWN_SCOPE) + " Penta 1 " + core::periods::label(std::string(KNOWN_PERIOD), "en");
    // The comparison is exact, so 230.5 fails just as a missing total does; the latter is printed
    // as None.
    if (!total || *total != KNOWN_PENTA1)
        throw CheckFailed(what + " is " + (total ? base::shortest_float_text(*total) : std::string("None")) + ", expected " +
                          std::to_string(KNOWN_PENTA1));
    return what + " = " + base::format_general(*total);
}

std::string build_check(const actions::Product& item, const BuildRow& row) {
    if (row.key == "halvern") {
        // The district program builds from its own tree: nothing there for
        // the period, nothing to build from.
        const fs::path home = core::paths::halvern_home();
        std::error_code ec;
        // With ec passed, an error during the lookup counts as not there, so the check is skipped
        // rather than failed.
        if (!fs::exists(home / base::path_from(row.period), ec))
            throw Skip("no district data for " + row.period + " at " + base::path_text(home));
    }
    actions::BuildRequest request{row.scope, row.period, "en", false, row.fmt, std::nullopt};
    // For a product without sources the row's source is ignored and the request keeps its empty
    // one.
    if (!item.sources.empty()) request.source = row.source;
    const actions::BuildResult result =
        traced("build " + item.key, [&] { return item.build(request); });
    const auto file = result.written(row.fmt);
    std::error_code ec;
    // A build that returns normally can still fail here: the result must name a path for the
    // format, and that path must be a regular file. A lookup error counts as no file.
    if (!file || file->empty() || !fs::is_regular_file(*file, ec)) throw CheckFailed("no " + row.fmt + " written");
    const auto size = fs::file_size(*file);
    const std::string name = base::path_text(file->filename());
    // Exactly 10000 bytes still fails. The KB figure is cut down by integer division, so 10001
    // bytes pass and read "9 KB".
    if (size <= 10000) throw CheckFailed(name + " is only " + std::to_string(size) + " bytes");
    return name + ", " + std::to_string(size / 1024) + " KB";
}

std::vector<Check> checks() {
    std::vector<Check> out;
    out.push_back({"resources", resources});
    out.push_back({"window imports", check_toolkit});
    out.push_back({"EPI fetch lines", epi_lines});
    out.push_back({"known figure", known_figure});
    // Each lambda holds its own copy of the row and looks the product up only when run, so
    // anything the lookup throws is caught there as that check's failure.
    for (const auto& row : BUILDS())
        out.push_back({row.name(), [row] { return build_check(actions::product(row.key), row); }});
    return out;
}

// ---- the run ----------------------------------------------------------------

int run(const std::vector<std::string>& argv, const std::vector<Check>& checks, std::ostream& usage_out) {
    if (argv.empty()) {
        usage_out << USAGE;
        usage_out.flush();
        return 2;
    }
    const fs::path file = base::path_from(argv.front());
    // Binary mode keeps the CR LF that say writes as it is; text mode on Windows would expand its
    // LF once more. Earlier contents of the file are discarded.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + argv.front() + ": " + std::strerror(errno));
    const auto say = [&](const std::string& line) {
        out << line << "\r\n";
        out.flush();
        // Tested after the flush, so that a write error shows at the line that met it and not at
        // some later one.
        if (!out) throw std::runtime_error("cannot write " + argv.front() + ": " + std::strerror(errno));
    };

    const auto home = base::env_text("CORVANE_HOME");
    say("program " + base::path_text(base::executable_path()) + "  home " + home.value_or("(default)"));
    bool failed = false;
    for (const auto& check : checks) {
        std::string line;
        std::vector<std::string> trace;
        try {
            line = "PASS  " + check.name + ": " + check.run();
        } catch (const Skip& skip) {
            line = "SKIP  " + check.name + ": " + skip.what();
        } catch (...) {
            // Reached for any type thrown, also one not derived from std::exception, so a failing
            // check does not stop those after it.
            failed = true;
            const auto error = std::current_exception();
            line = "FAIL  " + check.name + ": " + failure_text(error);
            trace = trace_lines(error);
            trace.insert(trace.begin(), "in check " + check.name);
        }
        // Stands outside the try block, so a failed write leaves run as an error instead of being
        // recorded against the check.
        say(line);
        // Keeps the last four lines, since the error itself stands at the end. The check line, two
        // layers and a two-line message make five, so from is 1 and the check line is dropped.
        const std::size_t from = trace.size() > 4 ? trace.size() - 4 : 0;
        for (std::size_t i = from; i < trace.size(); ++i) say("        " + trace[i]);
    }
    say(failed ? "FAILED" : "ALL PASSED");
    out.close();
    return failed ? 1 : 0;
}

int main(const std::vector<std::string>& argv) { return run(argv, checks(), std::cout); }

}  // namespace corvane::app::smoke
