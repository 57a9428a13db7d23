/*
 * Holds the window's behaviour apart from the toolkit: it keeps the user's choices, checks them,
 * runs jobs and words their results, while a View draws and a Services object supplies the real
 * work. A job runs on a detached worker and hands back a closure through the outcome queue; drain
 * runs that closure on the window's side, where choices and view may be touched. The worker must
 * therefore not use the Core itself. One job runs at a time, guarded by busy_. Choices are loaded
 * from a JSON file at start and saved before each build and on close.
 */
#include "app/window/core.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>

#include "app/smoke.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/platform.hpp"
#include "base/text_forms.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "plot/text.hpp"

namespace corvane::app::window {

namespace fs = std::filesystem;
namespace periods = core::periods;
using actions::BuildRequest;
using actions::BuildResult;
using actions::Intake;

// ---- Sizing -------------------------------------------------------------------

int px(double value, double scale) {
    // nearbyint rounds in the current mode, to nearest with halves to even.
    return static_cast<int>(std::nearbyint(value * scale));
}

// At 144 dpi on a 1920 by 1080 screen the scale is 1.5, so the width is 1380, while the height
// wants 1140 and is held to 972, nine tenths of the screen. The minimum becomes 1170 by 900.
Geometry geometry(double dpi, int screen_width, int screen_height) {
    Geometry g;
    // Below 96 dpi the window is not shrunk.
    g.scale = std::max(1.0, dpi / 96.0);
    g.width = std::min(px(920, g.scale), static_cast<int>(0.9 * screen_width));
    g.height = std::min(px(760, g.scale), static_cast<int>(0.9 * screen_height));
    // Capped by the opening size: on a 600 pixel high screen the window opens 540 high, and a
    // minimum of 600 would exceed it.
    g.min_width = std::min(px(780, g.scale), g.width);
    g.min_height = std::min(px(600, g.scale), g.height);
    return g;
}

// ---- Settings file ------------------------------------------------------------

fs::path settings_file() { return core::paths::home() / "app_settings.json"; }

// Always returns a JSON object, which lets choices_from look keys up without testing the type
// first.
Json load_settings() {
    try {
        Json parsed = base::read_json(settings_file());
        if (parsed.is_object()) return parsed;
    } catch (const std::exception&) {
        // A first run, an unreadable file or one that is not a JSON object:
        // the window starts on its defaults, silently.
    }
    return Json::object();
}

namespace {

// A stored value shown as text: a text as it is, anything else as its JSON
// text.
std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// An absent key gives nullopt, so the caller keeps its default. A value typed as a number by hand,
// such as 2026, comes back as the text "2026".
std::optional<std::string> stored_text(const Json& stored, const char* key) {
    auto it = stored.find(key);
    if (it == stored.end()) return std::nullopt;
    return text_of(*it);
}

// Strips ASCII white space at both ends and leaves inner spaces alone; a text of nothing but
// blanks becomes empty.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Starts from the defaults of Choices and overwrites just the keys that are present, so a file
// with some keys absent still loads.
Choices choices_from(const Json& stored, std::span<const actions::Product> products) {
    Choices c;
    // Kept as raw JSON rather than text, so that saving writes back the value that was read;
    // Core::ui turns it into text for use.
    if (auto it = stored.find("ui"); it != stored.end()) c.ui = *it;
    // Absent, null, false or any value that is no text names no product.
    std::string product;
    if (auto it = stored.find("product"); it != stored.end() && it->is_string()) product = it->get<std::string>();
    // The stored key is matched against the products this program offers, since the settings may
    // name one that it does not have.
    c.product = actions::saved_product(product, products);
    if (auto v = stored_text(stored, "scope")) c.scope = *v;
    if (auto v = stored_text(stored, "period")) c.period = *v;
    if (auto v = stored_text(stored, "period_to")) c.period_to = *v;
    if (auto v = stored_text(stored, "report_lang")) c.report_lang = *v;
    if (auto v = stored_text(stored, "output")) c.output = *v;
    c.source = actions::source_key(stored_text(stored, "source").value_or("microplan"));
    return c;
}

// The draft choice is not written, so it lasts for the session alone. The periods are trimmed
// here, as they may hold what the user typed.
std::string settings_text(const Choices& c) {
    Json out = Json::object();
    out["ui"] = c.ui;
    out["product"] = c.product;
    out["scope"] = c.scope;
    out["period"] = trimmed(c.period);
    out["period_to"] = trimmed(c.period_to);
    out["report_lang"] = c.report_lang;
    out["output"] = c.output;
    out["source"] = c.source;
    return out.dump(2, ' ', true);
}

// The folder has to exist before the file is written. Failures are thrown to the caller:
// on_generate reports them and does not build, close prints them and goes on.
void save_settings(const Choices& choices) {
    core::paths::ensure_dirs();
    base::write_file_atomic(settings_file(), settings_text(choices));
}

// ---- Outcome queue ----------------------------------------------------------

void OutcomeQueue::put(std::function<void()> outcome) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(outcome));
}

// Does not wait: an empty queue gives nullopt. The outcome is moved out and the lock released
// before the caller runs it, so a long outcome does not hold up a worker that wants to put
// another.
std::optional<std::function<void()>> OutcomeQueue::take() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    auto out = std::move(items_.front());
    items_.pop_front();
    return out;
}

// ---- Errors -------------------------------------------------------------------

namespace {

// A build that failed after fetch files were read in: the intake travels
// with the failure, so that the user sees what the store took (and
// refused) before the failure itself.
class ImportedThenFailed : public std::runtime_error {
public:
    // The fixed text is not meant for the user; the failure handler of on_generate unwraps this
    // class and reports the inner error instead.
    ImportedThenFailed(Intake intake, std::exception_ptr error)
        : std::runtime_error("build failed after an import"), intake(std::move(intake)), error(std::move(error)) {}
    Intake intake;
    std::exception_ptr error;
};

}  // namespace

// The failure text first, then one line for each entry of its trace.
std::string describe(const std::exception_ptr& error) {
    std::string out = smoke::failure_text(error);
    for (const auto& line : smoke::trace_lines(error)) out += "\n" + line;
    return out;
}

// The error must hold an exception, because rethrowing an empty pointer is undefined.
// IncompletePeriod is tried first since it can word itself in the window's language; other
// exceptions give their what() text as it is.
std::string message_of(const std::exception_ptr& error, std::string_view lang) {
    try {
        std::rethrow_exception(error);
    } catch (const periods::IncompletePeriod& e) {
        return e.message(lang);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an error of no known kind";
    }
}

// ---- The window's logic -----------------------------------------------------

Core::Core(View& view, Services services, const Json& stored) : view_(view), services_(std::move(services)) {
    // Reads the products from the member: the parameter has already been moved from at this point.
    choices = choices_from(stored, services_.products);
}

// A stored value that is no text is used as its JSON text instead of throwing.
std::string Core::ui() const { return choices.ui.is_string() ? choices.ui.get<std::string>() : choices.ui.dump(); }

std::string Core::t(std::string_view en, std::string_view fr) const { return actions::T(ui(), en, fr); }

// Returns a reference, so code that outlasts the call, like the job in on_generate, takes a copy.
const actions::Product& Core::product() const { return actions::product(choices.product, services_.products); }

// Choosing the language already in use does nothing. Otherwise the window is laid out again first,
// and the status lines then follow in the new language.
void Core::set_ui(const std::string& code) {
    if (choices.ui.is_string() && choices.ui.get<std::string>() == code) return;
    choices.ui = code;
    view_.rebuild();  // lays the buttons out disabled while busy()
    refresh_status();
}

ProductControls Core::product_changed(const std::optional<std::string>& shown) {
    if (services_.products.empty()) {
        // A program built without any product offers nothing to build.
        ProductControls none;
        view_.product_controls(none);
        return none;
    }
    // Labels are compared in the current interface language. A label that matches no product
    // leaves the choice as it was.
    if (shown)
        for (const auto& p : services_.products)
            if (p.label(ui()) == *shown) choices.product = p.key;
    const actions::Product& p = product();
    ProductControls c;
    c.show_source = !p.sources.empty();
    c.scopes = p.scopes();
    if (p.regional_only) {
        choices.scope = "REGION";
        c.scope_locked = true;
        c.scope_hint = t("This review always covers the whole region.", "Cette revue couvre toujours toute la r\u00e9gion.");
    } else if (p.district_only) {
        // A scope left over from another review, such as REGION, is cleared unless this product
        // lists it; a listed district survives the change.
        if (std::find(c.scopes.begin(), c.scopes.end(), choices.scope) == c.scopes.end()) choices.scope.clear();
        c.scope_hint = t("This review is built for one district.", "Cette revue se fait par district.");
    }
    // The year test comes first, so a product built by whole years gets that hint even if it also
    // accepts ranges.
    if (p.period_kind == "year")
        c.period_hint = t("A whole year, e.g. 2025", "Une ann\u00e9e enti\u00e8re, p. ex. 2025");
    else if (p.ranges)
        c.period_hint = t("202601, 2026Q1, 2026S1 or 2026; or a first and last month",
                          "202601, 2026Q1, 2026S1 ou 2026 ; ou un premier et un dernier mois");
    else
        c.period_hint = t("202601, 2026Q1, 2026S1 or 2026 (leave 'to month' empty)",
                          "202601, 2026Q1, 2026S1 ou 2026 (laisser \u00ab au mois \u00bb vide)");
    // Sent last, once both the controls and choices.scope are settled.
    view_.product_controls(c);
    return c;
}

// Writes the store summary between two rules. Errors become a line here, so callers such as set_ui
// and the job outcomes need no handler around it.
void Core::refresh_status() {
    say(RULE);
    try {
        for (const auto& line : actions::summary_lines(services_.store_summary(), ui())) say(line);
    } catch (...) {
        // An unreadable store must not take the window down with it.
        say(t("FAILED: ", "\u00c9CHEC : ") + message_of(std::current_exception(), ui()));
    }
    say(RULE);
}

// Names the files that failed or held reference metadata; a data file read without error gets no
// line of its own and shows in the totals. Then come the months still lacking districts, and a
// fresh status.
void Core::report_import(const core::store::importer::ImportRecord& record) {
    for (const auto& row : record.files) {
        const std::string name = base::path_text(row.file.filename());
        // Tested before the kind, so a reference file that failed is reported as failed and not as
        // kept.
        if (row.error)
            say(t("  FAILED " + name + ": " + *row.error, "  \u00c9CHEC " + name + " : " + *row.error));
        else if (row.kind == "reference")
            say(t("  Kept " + name + ": reference metadata for " + std::to_string(row.read) +
                      " elements (which store zeros) and each facility's type.",
                  "  Conserv\u00e9 " + name + " : m\u00e9tadonn\u00e9es de r\u00e9f\u00e9rence pour " +
                      std::to_string(row.read) + " \u00e9l\u00e9ments (z\u00e9ros stock\u00e9s) et le type de chaque "
                      "formation."));
    }
    // Counts failed files as well, while new_ counts values.
    const std::string files = std::to_string(record.files.size());
    say(t(files + " file(s), " + base::group_digits(std::to_string(record.new_)) + " new values.",
          files + " fichier(s), " + std::to_string(record.new_) + " nouvelles valeurs."));
    for (const auto& [month, districts] : record.missing) {
        std::string names;
        for (const auto& d : districts) names += (names.empty() ? "" : ", ") + d;
        const std::string n = std::to_string(districts.size());
        say(t("  " + month + ": still no data for " + n + " district(s): " + names,
              "  " + month + " : toujours aucune donn\u00e9e pour " + n + " district(s) : " + names));
    }
    refresh_status();
}

// Reports one intake part by part: the store import, the placed district files, the immunisation
// data, then the requests that failed. A part that brought nothing is left out, but the opening
// line with the file count is always written.
void Core::report_fetch(const Intake& intake) {
    const std::string files = std::to_string(intake.files);
    say(t("Read " + files + " new fetch file(s) from Downloads.",
          files + " nouveau(x) fichier(s) lu(s) depuis T\u00e9l\u00e9chargements."));
    if (intake.store) report_import(*intake.store);
    if (!intake.halvern.empty()) {
        const std::string n = std::to_string(intake.halvern.size());
        say(t("Halvern: " + n + " file(s) placed.", "Rapport de district : " + n + " fichier(s) plac\u00e9s."));
    }
    // Absent, null and empty all mean that there is no immunisation import to report.
    if (intake.epi && !intake.epi->is_null() && !intake.epi->empty()) {
        say(t("EPI report: the immunisation data is updated.",
              "Rapport PEV : les donn\u00e9es de vaccination sont \u00e0 jour."));
        for (const std::string& note : legacy::epi_report::ingest_epi::import_notes(*intake.epi, ui())) say(note);
    }
    if (!intake.missing.empty()) {
        std::string listed;
        // Eight entries at most, to keep the line readable: with 11 failed requests the count says
        // 11 and the first 8 are listed.
        for (std::size_t i = 0; i < intake.missing.size() && i < 8; ++i)
            listed += (i ? "; " : "") + intake.missing[i];
        const std::string n = std::to_string(intake.missing.size());
        say(t("The fetch reported " + n + " request(s) that did not come through: " + listed,
              "Le t\u00e9l\u00e9chargement signale " + n + " requ\u00eate(s) manqu\u00e9e(s) : " + listed));
    }
}

// The flag changes before the view is told, so a view that asks busy() during its update gets the
// new answer.
void Core::set_busy(bool busy) {
    busy_ = busy;
    view_.set_busy(busy);
}

// The job runs on the worker and returns a closure, the outcome, which drain later runs. Busy is
// set before the thread starts, so a second request is refused from the first moment. The job must
// turn its own failures into an outcome, since nothing here catches them and an outcome is what
// clears busy again.
void Core::start(std::function<std::function<void()>()> job) {
    set_busy(true);
    // The worker co-owns the queue alone: a worker that outlives the window
    // still has a queue to put its outcome on.
    // A build draws its charts' text through this thread's own font map,
    // which Windows keeps past the thread's end unless it is let go.
    base::start_detached([queue = outcomes_, job = std::move(job)] {
        auto outcome = job();
        plot::release_thread_text();
        queue->put(std::move(outcome));
    });
}

// Delivers every waiting outcome and returns at once if there is none. To be called on the
// window's thread, as outcomes touch the view and the choices.
void Core::drain() {
    while (auto outcome = outcomes_->take()) {
        // Cleared before the outcome runs, because an outcome may start the next job: the draft
        // offer calls on_generate again, which would return at once if busy_ were still set.
        set_busy(false);
        try {
            (*outcome)();
        } catch (...) {
            // Nothing reaches the toolkit: the line, and later outcomes are
            // still delivered.
            say(t("FAILED: ", "\u00c9CHEC : ") + message_of(std::current_exception(), ui()));
        }
    }
}

// Writes the failure to the log and shows it as an error box, both with the same message.
void Core::failed(const std::exception_ptr& error, const std::string& /*detail*/) {
    const std::string message = message_of(error, ui());
    say(t("FAILED: ", "\u00c9CHEC : ") + message);
    view_.error(message);
}

// Checks period and scope, saves the choices, then starts the build. Each check that fails warns
// and returns before anything is saved or started. A draft value given here overrides the stored
// choice for this one build.
void Core::on_generate(std::optional<bool> draft) {
    if (busy_ || services_.products.empty()) return;  // one job at a time, whichever entry point asked
    // A copy, because the worker keeps it after this method has returned.
    const actions::Product item = product();
    std::string period;
    try {
        // Joins the two month fields into one period text and checks it against what the product
        // accepts; what comes back is the form used from here on.
        period = actions::check_period(actions::period_from(choices.period, choices.period_to), item.period_kind,
                                       ui(), item.ranges);
    } catch (const base::ValueError& e) {
        view_.warn(e.what());
        return;
    }
    // Puts the checked period back into the two fields: 202601-202603 becomes 202601 and 202603,
    // while a single period empties the second field.
    if (periods::is_range(period)) {
        const auto dash = period.find('-');
        choices.period = period.substr(0, dash);
        choices.period_to = period.substr(dash + 1);
    } else {
        choices.period = period;
        choices.period_to.clear();
    }
    // Shown before the scope is checked, so the user sees the tidied period even when the scope is
    // then refused.
    view_.show_choices();
    std::string scope;
    try {
        scope = actions::check_scope(item, choices.scope, ui());
    } catch (const base::ValueError& e) {
        view_.warn(e.what());
        return;
    }
    // Starts from English and docx; the lines below replace them only with values that are known
    // to fit.
    BuildRequest request{scope, period, "en", draft.value_or(choices.draft), "docx", std::nullopt};
    // The choice holds the label shown in the list, not the code, so it is translated here. An
    // unknown label leaves English.
    for (const auto& l : LANGUAGES)
        if (l.label == choices.report_lang) request.lang = std::string(l.code);
    // A format saved with another product and not offered by this one falls back to docx.
    if (std::find(item.formats.begin(), item.formats.end(), choices.output) != item.formats.end())
        request.fmt = choices.output;
    if (!item.sources.empty()) request.source = choices.source;
    // A failed save ends the request here, before any fetch file is read in or any document built.
    try {
        services_.save_settings(choices);
    } catch (...) {
        const auto error = std::current_exception();
        failed(error, describe(error));
        return;
    }
    say(t("Building: ", "Production : ") + item.label(t("en", "fr")) + ", " + scope + ", " + period + " ...");

    // Copied into a local so that the job captures the function and not this: the worker may
    // outlive the window.
    auto import_for = services_.import_for;
    run<BuildResult>(
        [item, request, import_for, summary = services_.store_summary]() -> BuildResult {
            std::optional<Intake> intake;
            // The intake comes before the build, so that the report is made from the data just
            // fetched. If it throws, no build is tried and the error goes out as it is.
            if (import_for) intake = import_for(request.scope, request.period);
            // The window shows a fresh store summary once the job is done.
            // Read it here, off the window thread: store_summary keeps the
            // summary of an unchanged store, so the window's own refresh
            // finds it ready instead of reading the store while the event
            // loop waits. A failure here is the refresh's to report.
            const auto prepare_summary = [&summary] {
                // Swallowed here so that a summary that fails cannot turn a finished build into a
                // failed one.
                try {
                    if (summary) summary();
                } catch (...) {
                }
            };
            BuildResult result;
            try {
                result = item.build(request);
            } catch (...) {
                // The inner handler has ended when this returns, so the current exception on the
                // next line is the build's again.
                prepare_summary();
                if (intake) throw ImportedThenFailed(std::move(*intake), std::current_exception());
                throw;
            }
            prepare_summary();
            // Set after the build, whose assignment replaces the whole result.
            result.imported = std::move(intake);
            return result;
        },
        [this](BuildResult result) {
            // What was read in is told first, then the state of the store, then the document made
            // from it.
            if (result.imported) report_fetch(*result.imported);
            refresh_status();
            // A presentation takes precedence over a Word document; with neither, the path is
            // empty.
            const fs::path document = result.pptx ? *result.pptx : result.docx.value_or(fs::path());
            last_document = document;
            if (result.draft.value_or(false))
                say(t("DRAFT: the period is incomplete; the document is watermarked on every page.",
                      "PROJET : p\u00e9riode incompl\u00e8te ; le document est filigran\u00e9 sur chaque page."));
            for (const auto& note : result.notes.value_or(std::vector<std::string>{})) say(note);
            if (result.findings) {
                const std::string n = std::to_string(*result.findings);
                say(t(n + " findings.", n + " constats."));
            }
            const std::string path = base::path_text(document);
            if (result.pptx) {
                const std::string n = std::to_string(result.slides.value_or(0));
                say(t("PowerPoint slides: " + path + " (" + n + " slides)",
                      "Diaporama PowerPoint : " + path + " (" + n + " diapositives)"));
            } else {
                say(t("Word document: ", "Document Word : ") + path);
            }
            view_.open(document);
            if (result.workbook)
                say(t("Facility tables (Excel): ", "Tableaux par formation (Excel) : ") +
                    base::path_text(*result.workbook));
            if (result.feedback && !result.feedback->empty()) {
                const std::string n = std::to_string(result.feedback->size());
                say(t("Facility feedback sheets: " + n + " file(s), one page per facility, in the reports folder.",
                      "Fiches de retour aux formations : " + n +
                          " fichier(s), une page par formation, dans le dossier des rapports."));
            }
        },
        [this](std::exception_ptr error, std::string detail) {
            // Takes an import that came with the failure apart: the intake is reported, and the
            // inner error takes the wrapper's place. Any other error passes through unchanged.
            try {
                std::rethrow_exception(error);
            } catch (const ImportedThenFailed& e) {
                // The intake first: its refusals may explain the failure.
                report_fetch(e.intake);
                error = e.error;
                // The detail passed in described the wrapper, so it is made again from the inner
                // error.
                detail = describe(error);
            } catch (...) {
            }
            try {
                // An incomplete period is an offer, not a failure: the user may build it as a
                // draft. Declining ends here without an error box.
                std::rethrow_exception(error);
            } catch (const periods::IncompletePeriod& e) {
                const std::string message = e.message(ui());
                say(message);
                // Yes starts the whole request again with draft set for that build alone;
                // choices.draft is not changed, so the next build follows the user's own setting.
                if (view_.ask(message + "\n\n" +
                              t("Build it as a draft, watermarked on every page?",
                                "Le produire comme projet, filigran\u00e9 sur chaque page ?")))
                    on_generate(true);
                return;
            } catch (...) {
            }
            failed(error, detail);
        });
}

// Writes the bookmark page on the worker and opens it in the browser once it is there. It shares
// the one-job rule with on_generate.
void Core::on_bookmark() {
    if (busy_) return;
    auto page_of = services_.bookmark_page;
    // Made absolute on the worker, because the path is later turned into a file address, which
    // cannot be relative.
    run<fs::path>([page_of] { return fs::absolute(page_of()); },
                  [this](fs::path page) {
                      say(t("Bookmark page: ", "Page du favori : ") + base::path_text(page));
                      say(t("Drag the button on that page onto your bookmarks bar, once. Then click it in your "
                            "logged-in DHIS2 tab.",
                            "Glissez le bouton de cette page dans la barre de favoris, une fois. Cliquez-le ensuite "
                            "dans l'onglet DHIS2 connect\u00e9."));
                      view_.browse(base::file_uri(page));
                  },
                  [this](std::exception_ptr error, std::string detail) { failed(error, detail); });
}

// The reports folder may not exist before the first build, so it is created before it is opened.
void Core::on_open_folder() {
    core::paths::ensure_dirs();
    view_.open(core::paths::reports_dir());
}

// Remembers this session's last document only. It may have been moved or deleted since, so its
// presence is checked, and a failed check counts as absent.
void Core::on_open_last() {
    std::error_code ec;
    if (last_document && fs::exists(*last_document, ec)) {
        view_.open(*last_document);
        return;
    }
    say(t("Nothing generated in this session yet.", "Rien n'a encore \u00e9t\u00e9 produit dans cette session."));
}

// Saves the choices one last time. A failure goes to the error stream rather than the view, and
// does not keep the window from closing.
void Core::close() {
    try {
        services_.save_settings(choices);
    } catch (const std::exception& e) {
        std::cerr << "AI-Corvane: error: the window settings were not saved: " << e.what() << "\n";
    }
}

}  // namespace corvane::app::window
