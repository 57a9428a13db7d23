#pragma once
// The window drawn with Tk: one interpreter on the main thread, the only
// thread that calls Tcl. Widgets, variables, styles, timers and message
// boxes are Tcl commands; the handlers are C++ commands in the namespace
// ::corvane that call the Core (core.hpp). Nothing escapes into Tcl: an
// error of a handler becomes a "FAILED: " status line.
//
//   Tcl_Interp* interp = window::make_interpreter();   // Tcl and Tk loaded
//   window::TkWindow app(interp, window::Services{...});
//   app.run();                                         // until closed
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/core.hpp"

struct Tcl_Interp;

namespace corvane::app::window {

// A Tcl interpreter with Tcl and Tk initialised (a display is needed for
// Tk). Throws with Tcl's message when either fails.
Tcl_Interp* make_interpreter();

// How the window hands a document or a page to the desktop; tests record.
struct Desktop {
    std::function<void(const std::filesystem::path&)> open;  // default application
    std::function<void(const std::string&)> browse;          // default web browser
};
// The platform's: base::open_with_default and base::open_in_browser.
Desktop system_desktop();

// The orchestration's services for the real window.
Services default_services();

class TkWindow : public View {
public:
    TkWindow(Tcl_Interp* interp, Services services, Desktop desktop = system_desktop());
    ~TkWindow() override;
    TkWindow(const TkWindow&) = delete;
    TkWindow& operator=(const TkWindow&) = delete;

    // Runs the event loop until the root window is destroyed.
    void run();

    Core& core() { return *core_; }
    const Geometry& geometry() const { return geometry_; }
    // Evaluates a script; Tcl's error message as std::runtime_error.
    std::string eval(const std::string& script);
    // Writes the root window's pixels as a PNG.
    void screenshot(const std::filesystem::path& png);

    // View
    void say(const std::string& line) override;
    void warn(const std::string& message) override;
    void error(const std::string& message) override;
    bool ask(const std::string& question) override;
    void set_busy(bool busy) override;
    void show_choices() override;
    void rebuild() override;
    void product_controls(const ProductControls& controls) override;
    void open(const std::filesystem::path& target) override;
    void browse(const std::string& uri) override;

    // The handlers behind the ::corvane commands.
    void command(const std::string& name, const std::vector<std::string>& args);

private:
    void define_layout_procs();
    void build();
    void read_choices();
    int px(double value) const { return window::px(value, geometry_.scale); }
    std::string t(std::string_view en, std::string_view fr) const { return core_->t(en, fr); }

    Tcl_Interp* interp_;
    Desktop desktop_;
    Geometry geometry_;
    std::unique_ptr<Core> core_;
    std::vector<std::string> buttons_;
    int cards_ = 0;
};

}  // namespace corvane::app::window
