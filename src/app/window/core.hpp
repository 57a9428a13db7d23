#pragma once
// The desktop window without its toolkit: the user's choices, the settings
// file, the screen sizing, the background job with its outcome queue and
// busy state, Generate's steps, the status lines and the bookmark set-up.
// The Tk view (tk_view.hpp) lays out widgets, keeps them in step with
// Core::choices and calls the handlers here; tests drive Core through a
// recording View.
//
// Threads: everything here runs on the window thread except a job's `work`,
// which runs on one detached worker that shares nothing with the window but
// the outcome queue, which it co-owns. One busy flag covers every entry
// point: while a job runs, Generate (button, Return, Ctrl+G, the draft
// question) and the bookmark do nothing.
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/actions.hpp"

namespace corvane::app::window {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view TITLE = "Velmora AI-Corvane";

// The report languages: the label the report-language box shows, and the
// build's language code.
struct ReportLanguage {
    std::string_view label;
    std::string_view code;
};
inline constexpr ReportLanguage LANGUAGES[] = {{"English", "en"}, {"Fran\u00e7ais", "fr"}};

// The palette.
inline constexpr std::string_view BRAND = "#00707A";
inline constexpr std::string_view BRAND_DARK = "#005A62";
inline constexpr std::string_view CANVAS = "#EEF3F7";
inline constexpr std::string_view CARD = "#FFFFFF";
inline constexpr std::string_view EDGE = "#D3DFE8";
inline constexpr std::string_view INK = "#17324D";
inline constexpr std::string_view MUTED = "#5B6B7A";
inline constexpr std::string_view SOFT = "#E4ECF2";

// A store summary is framed by two of these.
inline const std::string RULE(78, '=');

// ---- Sizing -------------------------------------------------------------------

// A pixel size given for a 96-DPI screen, scaled: value * scale rounded to
// the nearest integer, halves to the even one.
int px(double value, double scale);

struct Geometry {
    double scale = 1.0;  // pixels per inch / 96, never below 1
    int width = 0, height = 0;
    int min_width = 0, min_height = 0;
};
// The window's size on a screen of `dpi` pixels per inch and the given size
// in pixels: 920x760 scaled, at most 90 % of the screen; minimum 780x600
// scaled, at most the window's size.
Geometry geometry(double dpi, int screen_width, int screen_height);

// ---- Settings file ------------------------------------------------------------

// app_settings.json in the data home, computed afresh on each call.
std::filesystem::path settings_file();

// The parsed settings object; an empty object when the file is missing,
// unreadable, not UTF-8, not JSON or not a JSON object.
Json load_settings();

// The user's choices: the window's control variables.
struct Choices {
    Json ui = "en";  // kept as read until a language button is pressed
    std::string product;
    std::string scope = "REGION";
    std::string period = "202601";
    std::string period_to;
    std::string report_lang = "English";
    std::string output = "docx";
    std::string source = "microplan";
    bool draft = false;  // never stored
};

// The choices of a stored settings object: the product and the source
// mapped to valid keys over `products`, everything else as read (a value
// that is no text is shown as its JSON text).
Choices choices_from(const Json& stored, std::span<const actions::Product> products);

// The file's text: the eight keys in order, two-space indent, ASCII only
// (\u00e7), no newline after the closing brace; the periods trimmed.
std::string settings_text(const Choices& choices);

// Creates the data home's folders and writes the file. Failures reach the
// caller.
void save_settings(const Choices& choices);

// ---- Outcome queue ----------------------------------------------------------

// First in, first out, without a size limit; put on a worker, taken without
// waiting on the window thread.
class OutcomeQueue {
public:
    void put(std::function<void()> outcome);
    std::optional<std::function<void()>> take();

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> items_;
};

// ---- The view -------------------------------------------------------------------

// What the product controls show for the chosen product.
struct ProductControls {
    std::vector<std::string> scopes;
    bool scope_locked = false;  // disabled instead of read-only
    std::string scope_hint;
    std::string period_hint;
    bool show_source = false;
};

class View {
public:
    virtual ~View() = default;
    virtual void say(const std::string& line) = 0;         // one status line
    virtual void warn(const std::string& message) = 0;     // modal warning box
    virtual void error(const std::string& message) = 0;    // modal error box
    virtual bool ask(const std::string& question) = 0;     // modal yes/no box
    virtual void set_busy(bool busy) = 0;                  // buttons and cursor
    virtual void show_choices() = 0;                       // widgets follow Core::choices
    virtual void rebuild() = 0;                            // lay out again (language switch)
    virtual void product_controls(const ProductControls& controls) = 0;
    virtual void open(const std::filesystem::path& target) = 0;  // default application
    virtual void browse(const std::string& uri) = 0;             // default web browser
};

// What the window asks of the orchestration; tests swap them.
struct Services {
    // Asked on the window thread, and on the worker at the end of a Generate
    // (see on_generate): a stand-in must allow both.
    std::function<actions::StoreSummary()> store_summary = actions::store_summary;
    std::function<std::optional<actions::Intake>(const std::string&, const std::string&)> import_for;
    std::function<std::filesystem::path()> bookmark_page;
    std::function<void(const Choices&)> save_settings = window::save_settings;
    std::vector<actions::Product> products = actions::PRODUCTS();
};

// ---- The window's logic -----------------------------------------------------

class Core {
public:
    // Reads nothing itself: `stored` is the settings object.
    Core(View& view, Services services, const Json& stored);

    Choices choices;
    std::optional<std::filesystem::path> last_document;

    // The interface language as a code for T(): the stored text, else "en".
    std::string ui() const;
    std::string t(std::string_view en, std::string_view fr) const;
    const std::vector<actions::Product>& products() const { return services_.products; }
    const actions::Product& product() const;
    bool busy() const { return busy_; }

    void set_ui(const std::string& code);
    // The product whose label in the interface language is `shown` (none:
    // keep the key), and what its controls show.
    ProductControls product_changed(const std::optional<std::string>& shown = std::nullopt);
    // Status lines.
    void say(const std::string& line) { view_.say(line); }
    void refresh_status();
    void report_fetch(const actions::Intake& intake);
    void report_import(const core::store::importer::ImportRecord& record);

    void on_generate(std::optional<bool> draft = std::nullopt);
    void on_bookmark();
    void on_open_folder();
    void on_open_last();
    // One pass over the outcome queue; the view's timer calls it every 100 ms.
    void drain();
    // The close request: saves; a failure goes to standard error.
    void close();

    // Starts `work` on a worker; `done` or `on_error` runs in a later drain.
    template <class R>
    void run(std::function<R()> work, std::function<void(R)> done,
             std::function<void(std::exception_ptr, std::string)> on_error);
    void failed(const std::exception_ptr& error, const std::string& detail);

private:
    void set_busy(bool busy);
    void start(std::function<std::function<void()>()> job);

    View& view_;
    Services services_;
    std::shared_ptr<OutcomeQueue> outcomes_ = std::make_shared<OutcomeQueue>();
    bool busy_ = false;
};

// The diagnostic text of an error: its kind and message, then the layers it
// passed.
std::string describe(const std::exception_ptr& error);

// The message an error shows the user (an incomplete period worded in
// `lang`).
std::string message_of(const std::exception_ptr& error, std::string_view lang = "en");

template <class R>
void Core::run(std::function<R()> work, std::function<void(R)> done,
               std::function<void(std::exception_ptr, std::string)> on_error) {
    start([work = std::move(work), done = std::move(done),
           on_error = std::move(on_error)]() -> std::function<void()> {
        try {
            auto value = std::make_shared<R>(work());
            return [done, value] { done(std::move(*value)); };
        } catch (...) {
            auto error = std::current_exception();
            std::string detail = describe(error);
            return [on_error, error, detail] { on_error(error, detail); };
        }
    });
}

}  // namespace corvane::app::window
