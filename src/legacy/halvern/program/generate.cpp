#include "legacy/halvern/program/generate.hpp"

#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "base/file_lock.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/process.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/fetch/fetch_request.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/ai_narrative.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/denominators.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/readiness.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/word/make_docx.hpp"
#include "plot/text.hpp"

namespace corvane::legacy::halvern::generate {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PROGRAM = "halvern";
constexpr std::string_view DEFAULT_SCOPE = "Dunor";
constexpr std::string_view DEFAULT_PERIOD = "202601";
const std::string RULE(70, '=');

// One answer: the prompt on `out`, one line of `in` with the white space
// around it removed (an empty answer at the end of the input).
std::string ask(std::string_view prompt, std::istream& in, std::ostream& out) {
    out << prompt << std::flush;
    std::string line;
    if (!std::getline(in, line)) line.clear();
    return base::strip(line);
}

void check_period(std::string_view period) {
    static const base::Regex shape(R"([0-9]{6}|[0-9]{4}|[0-9]{4}[QS][0-9])");
    if (!shape.fullmatch(period)) throw unrecognised_period(period);
    // A month 00 or 13 has the shape too.
    if (period.size() == 6 && period[4] != 'Q' && period[4] != 'S') {
        const int month = (period[4] - '0') * 10 + (period[5] - '0');
        if (month < 1 || month > 12) throw unrecognised_period(period);
    }
    // A quarter 5 or a semester 3 has the shape and no months: refused
    // with the same message, before anything is written.
    months_of(period);
}

Stop unknown_language(std::string_view word) {
    return Stop("unknown language '" + std::string(word) + "' (use en or fr)");
}

// The command that runs this pipeline again, the data home as given.
std::string rerun_command(std::string_view scope, std::string_view period) {
    return console_command(
        {std::string(PROGRAM), base::path_text(apppaths::DATA()), std::string(scope), std::string(period)});
}

std::string joined(const std::vector<std::string>& items, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? std::string(sep) : "") + items[i];
    return out;
}

std::chrono::milliseconds& tree_wait_setting() {
    static std::chrono::milliseconds wait = std::chrono::minutes(20);
    return wait;
}

// The data tree to this run alone while it moves exports in and makes the
// period's documents: a second run on the same tree waits until the first
// has done so, then finds the documents made (a run killed meanwhile lets
// go of its hold with its end). The reports are written outside the hold.
base::FileLock hold_the_tree(std::ostream& out) {
    const fs::path root = apppaths::ROOT();
    fs::create_directories(root);
    const fs::path file = root / TREE_LOCK_FILE;
    std::optional<base::FileLock> held = base::FileLock::try_take(file);
    if (held) return std::move(*held);
    out << "[ingest] another halvern run is updating the data tree " << base::path_text(root)
        << "; waiting for it to finish.\n"
        << std::flush;
    const auto until = std::chrono::steady_clock::now() + tree_wait_setting();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if ((held = base::FileLock::try_take(file))) return std::move(*held);
        if (std::chrono::steady_clock::now() >= until)
            throw Stop("Another halvern run is still updating the data tree " + base::path_text(root) +
                       " (moving its exports in, parsing its months); this run changed nothing. Run it again once "
                       "the other one has finished.");
    }
}

unsigned& report_workers_setting() {
    static unsigned count = 0;
    return count;
}

// Calls task(i) once for each i below n, lowest first taken first, on the
// calling thread and up to `threads` - 1 more (all joined before this
// returns), until `stop` is set. The tasks catch their own failures. When
// no more threads can be started, the ones there are do the work.
template <class Task>
void each_index(std::size_t n, unsigned threads, const std::atomic<bool>& stop, const Task& task) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; !stop.load() && (i = next.fetch_add(1)) < n;) task(i);
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, n);
    try {
        while (helpers.size() + 1 < wanted)
            helpers.emplace_back([&work] {
                work();
                // Windows keeps a thread's text state unless it is let go.
                plot::release_thread_text();
            });
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& helper : helpers) helper.join();
}

// Whether a report's period document (present, not an empty map) and its
// previous period's, when it has one, can be read.
bool documents_readable(const std::string& stem, const std::string& period, const std::optional<std::string>& prev) {
    const auto doc = report::load(stem, period);
    if (!doc || doc->empty()) return false;
    if (prev && !prev->empty()) report::load(stem, *prev);
    return true;
}

// The line that names a report of a region-wide run that failed, so that
// the reports printed around it are not taken for the whole run.
std::string failure_line(const std::string& name, const std::exception_ptr& failure) {
    std::string message = "unknown error";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    return "failed: " + name + ": " + message + "\n";
}

// A job for every report, each one's printed lines and failure.
struct JobResult {
    std::ostringstream printed;
    std::exception_ptr failure;
};

// The years before the period's that the yearly trends read: the same part
// of each year, as yearly_coverage_rows takes them, and the whole years, as
// the TB notification trend takes them (the period's year too).
constexpr int TREND_YEARS_BEFORE = 4;

// A period document, or a month's that stands in for it, counted under an
// earlier rule is counted again (with its exports; else used with a
// warning), so that a trend never sets figures of two rules side by side.
// Nothing is made where no document is.
// (ensure_period keeps a document set of this rule as it is.)
void recount_earlier_rule(std::string_view period, std::ostream& out) {
    if (has_output(period)) {
        ensure_period(period, out);
        return;
    }
    for (const std::string& m : months_of(period))
        if (has_output(m)) ensure_period(m, out);
}

// The earlier documents the trends of a report read, each of this rule
// once the call is done, or said to be used as it is.
void recount_trend_years(const std::string& period, std::ostream& out) {
    if (!base::is_ascii_digits(std::string_view(period).substr(0, 4))) return;
    const int year = std::stoi(period.substr(0, 4));
    const std::string part = period.substr(4);
    // A run of months has no same part in other years; a year's same part
    // is the whole year.
    if (period.find('-') == std::string::npos)
        for (int back = TREND_YEARS_BEFORE; back >= 1; --back)
            recount_earlier_rule(std::to_string(year - back) + part, out);
    if (part.empty()) return;
    // The TB trend reads each year's own document alone.
    for (int back = TREND_YEARS_BEFORE; back >= 0; --back)
        if (const std::string whole = std::to_string(year - back); has_output(whole)) ensure_period(whole, out);
}

}  // namespace

void set_report_workers(unsigned count) { report_workers_setting() = count; }

unsigned report_workers() {
    if (report_workers_setting() > 0) return report_workers_setting();
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

std::vector<ReportJob> region_jobs(std::string_view period_view, const std::optional<std::string>& prev,
                                   std::string_view lang_view) {
    const std::string period(period_view), lang(lang_view);
    std::vector<ReportJob> jobs;
    for (const std::string& d : district_files(period))
        jobs.push_back({[d, period, prev] { return documents_readable(d, period, prev); },
                        [d, period, prev, lang](std::ostream& out) { run_district(d, period, prev, lang, out); },
                        d + " " + period});
    jobs.push_back({[period, prev] { return documents_readable("REGION", period, prev); },
                    [period, prev, lang](std::ostream& out) { run_region(period, prev, lang, out); },
                    "REGION " + period});
    return jobs;
}

void run_jobs(const std::vector<ReportJob>& jobs, std::string_view lang, std::ostream& out) {
    // What the workers share is made here first: the language, and
    // libxml2's global state (the Word documents), which must be started on
    // one thread before others use it.
    i18n::set_lang(lang);
    xmlInitParser();
    const unsigned threads = report_workers();

    std::vector<char> ready(jobs.size(), 0);
    const std::atomic<bool> never{false};
    each_index(jobs.size(), threads, never, [&](std::size_t i) {
        try {
            ready[i] = jobs[i].ready() ? 1 : 0;
        } catch (...) {
            ready[i] = 0;
        }
    });

    for (std::size_t begin = 0; begin < jobs.size();) {
        const auto unready = std::find(ready.begin() + std::ptrdiff_t(begin), ready.end(), 0);
        const std::size_t end = std::size_t(unready - ready.begin());
        std::vector<JobResult> results(end - begin);
        std::atomic<bool> failed{false};
        each_index(results.size(), threads, failed, [&](std::size_t i) {
            try {
                jobs[begin + i].build(results[i].printed);
            } catch (...) {
                results[i].failure = std::current_exception();
                failed = true;
            }
            // Each worker's heap keeps what a report freed; handed back, the
            // reports side by side stay well within the memory of a few.
            base::release_free_memory();
        });
        // The jobs are taken in order: all before a failed one have been
        // built. Those after it that were under way have written their
        // reports too, so their lines are printed as well.
        std::exception_ptr first_failure;
        for (std::size_t i = 0; i < results.size(); ++i) {
            out << results[i].printed.str();
            if (!results[i].failure) continue;
            out << failure_line(jobs[begin + i].name, results[i].failure);
            if (!first_failure) first_failure = results[i].failure;
        }
        if (first_failure) std::rethrow_exception(first_failure);
        if (end == jobs.size()) break;
        try {
            jobs[end].build(out);
        } catch (...) {
            out << failure_line(jobs[end].name, std::current_exception());
            throw;
        }
        begin = end + 1;
    }
}

std::string console_command(const std::vector<std::string>& words) {
#ifdef _WIN32
    return base::windows_command_line(words);
#else
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        // Letters outside ASCII need no quotes in a POSIX shell.
        const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::string_view("@%+=:,./_-").find(c) != std::string_view::npos;
        });
        if (plain) {
            line += word;
            continue;
        }
        line += '\'';
        for (char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
#endif
}

bool ensure_period(std::string_view period, std::ostream& out) {
    if (has_output(period)) {
        if (document_set_of_this_rule(out_dir(period))) return true;
        // Documents counted under an earlier rule are counted again from the
        // exports they came from, a longer period's from its months'; with
        // no export left they are all there is, and the run says so.
        const std::vector<std::string> parts = months_of(period);
        const bool exports = parts.empty() ? has_csvs(period) : std::any_of(parts.begin(), parts.end(), has_csvs);
        if (!exports) {
            out << "[warn] " << period
                << ": documents counted under an earlier rule and no export left to count them again \u2014 "
                   "used as they are.\n";
            return true;
        }
    }
    const std::vector<std::string> months = months_of(period);
    if (months.empty()) {
        if (!has_csvs(period)) return false;
        out << "[parse] " << period << "\n";
        parse::aggregate(period, out);
        return true;
    }
    std::vector<std::string> ready, missing;
    for (const std::string& m : months) (ensure_period(m, out) ? ready : missing).push_back(m);
    if (ready.empty()) return false;
    if (!missing.empty())
        out << "[warn] " << period << ": only " << ready.size() << "/" << months.size()
            << " months available (missing " << joined(missing, ", ") << ") \u2014 aggregating what exists.\n";
    out << "[aggregate] " << period << " <- " << ready.size() << " months\n";
    aggregate_periods::main(period, ready, out);
    return true;
}

std::string emit_fetch_script(std::string_view district, std::string_view period, std::ostream& out) {
    std::vector<std::string> need = missing_months(period);
    if (need.empty()) {
        need = months_of(period);
        if (need.empty()) need = {std::string(period)};
    }
    const std::string year(period.substr(0, 4));
    std::optional<std::string> population_year;
    if (!fs::exists(denominators::denominators_file(year))) population_year = year;
    const std::string path = base::path_text(fetch_request::build(district, need, population_year));

    out << "\n"
        << RULE << "\n"
        << "DATA NEEDED for " << district << " " << period << " \u2014 " << need.size() << " month(s) to fetch.\n"
        << "The proxy blocks automated downloads, so fetch runs in your browser:\n"
        << "  1. Open " << fetch_request::dhis_address() << " in your browser and log in\n"
        << "  2. Press F12 -> Console tab\n"
        << "  3. Open this file, copy all of it, paste into the console, Enter:\n"
        << "       " << path << "\n"
        << "  4. Wait for the green 'ALL DONE', then re-run:\n"
        << "       " << rerun_command(district, period) << "\n"
        << RULE << "\n";
    return path;
}

void render_docx(const report::Written& written, std::ostream& out) {
    const bool french = base::name_has_suffix(base::path_text(written.markdown.filename()), "_fr.md");
    const std::string text = ai_narrative::enhance_markdown(written.text, french, out);
    if (text != written.text) base::write_file_atomic(written.markdown, base::text_file_line_ends(text));
    make_docx::render(written.markdown, text, out);
}

void run_district(std::string_view district, std::string_view period, const std::optional<std::string>& prev,
                  std::string_view lang, std::ostream& out) {
    std::optional<std::string_view> previous;
    if (prev) previous = *prev;
    render_docx(report::main(district, period, previous, lang, out), out);
}

void run_region(std::string_view period, const std::optional<std::string>& prev, std::string_view lang,
                std::ostream& out) {
    std::optional<std::string_view> previous;
    if (prev) previous = *prev;
    render_docx(regional_report::main(period, previous, lang, out), out);
}

namespace {

// The run after the sweep.
void run_after_sweep(const Command& command, std::ostream& out, std::optional<base::FileLock>& tree) {
    const std::string& scope = command.scope;
    const std::string& period = command.period;
    const std::string& lang = command.lang;
    const std::string upper = base::to_upper(scope);
    const bool region_wide = upper == "ALL" || upper == "REGION";
    std::optional<std::string> district;
    if (region_wide) {
        if (!ensure_period(period, out)) {
            out << "\n"
                << "No data for " << period << ". '" << scope << "' spans all 21 districts \u2014 fetch each with:\n"
                << "    " << console_command({std::string(PROGRAM), base::path_text(apppaths::DATA())})
                << " <District> <YYYYMM>\n"
                << "Or request a single district instead (e.g. " << rerun_command(DEFAULT_SCOPE, period) << ").\n";
            return;
        }
    } else {
        ensure_period(period, out);
        district = find_district(scope, period);
        if (!district) {
            emit_fetch_script(scope, period, out);
            return;
        }
    }

    recount_trend_years(period, out);

    std::optional<std::string> prev = prev_of(period);
    if (prev && !ensure_period(*prev, out)) {
        prev.reset();
        out << "[note] no previous-period data \u2014 comparisons omitted.\n";
    }

    // Every document the reports read is made: another run may take the
    // tree now.
    tree.reset();

    if (upper == "ALL") {
        run_jobs(region_jobs(period, prev, lang), lang, out);
    } else if (upper == "REGION") {
        run_region(period, prev, lang, out);
    } else {
        run_district(*district, period, prev, lang, out);
    }

    out << "\n" << "Done. Reports are in: " << base::path_text(apppaths::data("reports")) << "\n";
}

}  // namespace

Command read_command(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
    std::vector<std::string> words = argv;
    Command command{.scope = {}, .period = {}, .lang = "en"};
    bool language_given = false;
    if (!words.empty()) {
        const std::string last = base::to_lower(words.back());
        if (last == "fr" || last == "en") {
            command.lang = last;
            language_given = true;
            words.pop_back();
        }
    }
    // The word after the period is the language when the last is none:
    // another word there would otherwise leave the report in English
    // without a word said.
    if (!language_given && words.size() >= 3) {
        const std::string third = base::to_lower(words[2]);
        if (third != "fr" && third != "en") throw unknown_language(words[2]);
        command.lang = third;
    }
    if (words.size() >= 2) {
        command.scope = words[0];
        command.period = words[1];
    } else if (words.size() == 1) {
        command.scope = words[0];
        command.period = DEFAULT_PERIOD;
    } else {
        command.scope = ask("District name (or ALL / REGION) [Dunor]: ", in, out);
        if (command.scope.empty()) command.scope = DEFAULT_SCOPE;
        command.period = ask("Period (YYYYMM / YYYY / YYYYQn / YYYYSn) [202601]: ", in, out);
        if (command.period.empty()) command.period = DEFAULT_PERIOD;
        const std::string answer = base::to_lower(ask("Language (en / fr) [en]: ", in, out));
        command.lang = answer.starts_with("fr") ? "fr" : "en";
    }
    check_period(command.period);
    return command;
}

void check_scope(const Command& command, const fs::path& bundled_tree) {
    const std::string upper = base::to_upper(command.scope);
    if (upper == "ALL" || upper == "REGION") return;
    if (find_district(command.scope, command.period)) return;
    const fs::path home_tree = apppaths::META() / "orgunit_tree_LM.json";
    const fs::path& tree = fs::exists(home_tree) ? home_tree : bundled_tree;
    fetch_request::DistrictMap map;
    try {
        map = fetch_request::district_ids(tree);
    } catch (const std::exception&) {
        return;  // no tree to tell by
    }
    fetch_request::resolve_district(command.scope, map);
}

void set_tree_wait(std::chrono::milliseconds wait) { tree_wait_setting() = wait; }

void main(const Command& command, std::ostream& out) {
    SweptFiles swept;
    // Held until the documents are made, also while a failure during the
    // sweep or a parse puts the swept files back.
    std::optional<base::FileLock> tree;
    // Whatever error ends the run, the sweep's own included, the tree keeps
    // the exports it held before, and the downloads that replaced them wait
    // in Downloads again. A stop is no error of the exports: the run refused
    // its words (a period, a district) or found no data, and the sweep
    // stands.
    try {
        tree = hold_the_tree(out);
        // What a run killed part way left beside the reference files.
        clear_abandoned_temporaries(apppaths::META());
        ingest_downloads(out, &swept);
        run_after_sweep(command, out, tree);
    } catch (const Stop&) {
        swept.keep();
        throw;
    } catch (...) {
        swept.take_back(out);
        throw;
    }
    swept.keep();
}

void main(const std::vector<std::string>& argv, std::istream& in, std::ostream& out) {
    main(read_command(argv, in, out), out);
}

void main(const std::vector<std::string>& argv) { main(argv, std::cin, std::cout); }

}  // namespace corvane::legacy::halvern::generate
