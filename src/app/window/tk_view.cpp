/*
 * Builds and runs the desktop window by sending Tcl/Tk scripts to an interpreter, and links it to
 * Core in both directions. A widget event calls a ::corvane:: command, which trampoline hands to
 * TkWindow::command; that copies the controls into Core::choices and calls a Core handler, and
 * Core answers through the View methods, which turn into scripts again. The Tcl array ::corvane::v
 * holds the values the widgets share with C++. A 100 ms timer drains the job outcomes on this same
 * thread. The constructor's order matters: commands, geometry and layout procedures come first,
 * then Core, then the widgets, and last the first drain, which starts the timer.
 */
#include "app/window/tk_view.hpp"

#include <tcl.h>
#include <tk.h>

#ifndef _WIN32
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "app/toolkit.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"
#include "plot/png.hpp"

namespace corvane::app::window {

namespace fs = std::filesystem;

namespace {

// One Tcl word holding `text` exactly, whatever it holds.
std::string q(const std::string& text) {
    // Tcl_Merge quotes where needed: `a b` becomes `{a b}`, an empty text becomes `{}`, and `$` or
    // `[` lose their meaning. Any text that may hold spaces or special characters must pass
    // through here before it is joined to a script.
    const char* argv[] = {text.c_str()};
    char* merged = Tcl_Merge(1, argv);
    // Copied before the release: the merged text is Tcl's allocation and goes back through
    // Tcl_Free, not free or delete.
    std::string out(merged);
    Tcl_Free(merged);
    return out;
}

std::string q(std::string_view text) { return q(std::string(text)); }

// Entry point from Tcl for each name in COMMANDS; `data` is the TkWindow given at registration. It
// catches whatever the handler throws, because a C++ exception must not unwind through Tcl's C
// frames.
int trampoline(ClientData data, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    auto* self = static_cast<TkWindow*>(data);
    std::vector<std::string> args;
    for (int i = 1; i < objc; ++i) args.emplace_back(Tcl_GetString(objv[i]));
    // The name arrives as the script wrote it, so `::corvane::ui_en` is cut to `ui_en`. Without a
    // colon rfind gives npos, and npos + 1 is 0, which keeps the whole name.
    const std::string name = Tcl_GetString(objv[0]);
    try {
        self->command(name.substr(name.rfind(':') + 1), args);
    } catch (...) {
        // Nothing propagates into Tcl: the failure is a status line.
        try {
            // Writing the status line can throw as well, for instance once the window is destroyed
            // and its Tk commands fail, hence the inner try.
            self->say(self->core().t("FAILED: ", "\u00c9CHEC : ") + message_of(std::current_exception(), self->core().ui()));
        } catch (...) {
        }
    }
    // Success is reported even after a failure, so Tcl raises no background error of its own and
    // the calling script carries on.
    return TCL_OK;
}

// The constructor registers these names and the destructor deletes them. Each needs a branch in
// TkWindow::command, and a name bound in a script but absent here would be an unknown command to
// Tcl.
constexpr const char* COMMANDS[] = {"generate", "ui_en",     "ui_fr",     "product", "source",
                                    "folder",   "last",      "bookmark",  "close",   "drain"};

}  // namespace

// Returns an interpreter with Tcl and Tk both loaded, which the caller then owns; TkWindow uses it
// without deleting it. A failure of either initialisation becomes a runtime_error with Tcl's own
// message.
Tcl_Interp* make_interpreter() {
    start_tcl();
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
        // The message is copied first because the result text belongs to the interpreter deleted
        // on the next line.
        const std::string message = Tcl_GetStringResult(interp);
        Tcl_DeleteInterp(interp);
        throw std::runtime_error(message);
    }
    return interp;
}

// Fills the two services that have no default in Services; the store summary, the settings writer
// and the product list keep the defaults declared there.
Services default_services() {
    Services s;
    s.import_for = [](const std::string& scope, const std::string& period) {
        return actions::import_for(scope, period);
    };
    s.bookmark_page = actions::bookmark_page;
    return s;
}

Desktop system_desktop() { return {base::open_with_default, base::open_in_browser}; }

// The interpreter must outlive this object, and the object must stay at its address, since `this`
// is registered with Tcl as the data of every command.
TkWindow::TkWindow(Tcl_Interp* interp, Services services, Desktop desktop)
    : interp_(interp), desktop_(std::move(desktop)) {
    // The namespace has to exist before show_choices sets ::corvane::v, because Tcl refuses a
    // variable in a namespace it does not know.
    eval("namespace eval ::corvane {}");
    for (const char* name : COMMANDS)
        Tcl_CreateObjCommand(interp_, (std::string("::corvane::") + name).c_str(), trampoline, this, nullptr);
    eval(std::string("wm title . ") + q(TITLE));
    // `winfo fpixels . 1i` is the number of pixels in one inch, that is the DPI: 144 gives a scale
    // of 1.5 and, on a large enough screen, a window of 1380x1140.
    const double dpi = std::stod(eval("winfo fpixels . 1i"));
    geometry_ = window::geometry(dpi, std::stoi(eval("winfo screenwidth .")), std::stoi(eval("winfo screenheight .")));
    eval("wm geometry . " + std::to_string(geometry_.width) + "x" + std::to_string(geometry_.height));
    eval("wm minsize . " + std::to_string(geometry_.min_width) + " " + std::to_string(geometry_.min_height));
    eval(". configure -background " + std::string(CANVAS));
    define_layout_procs();
    // Where the toolkit cannot show a Windows icon (X11), its own stays.
    eval("catch {wm iconbitmap . -default " + q(base::path_text(core::paths::res("assets", "app_icon.ico"))) + "}");
    // Core must exist before build, which reads the choices, the products and the interface
    // language from it. Core receives *this as its View, so its calls can come back here from now
    // on.
    core_ = std::make_unique<Core>(*this, std::move(services), load_settings());
    build();
    // This replaces Tk's default of destroying the window at once: the close command lets Core
    // save first and then destroys it.
    eval("wm protocol . WM_DELETE_WINDOW ::corvane::close");
    eval("bind . <Control-g> ::corvane::generate");
    // The wheel scrolls the body wherever the pointer is, except over the
    // status text and the lists, which scroll themselves.
    eval("proc ::corvane::wheel {w units} {"
         " if {![winfo exists .view] || [winfo class $w] in {Text TCombobox}} return;"
         " .view yview scroll $units units }");
    // Wheel up (%D above 0) moves the view by -2 units and wheel down by 2. A unit is the canvas's
    // yscrollincrement, 20 pixels at scale 1, so a wheel event moves 40.
    eval("bind . <MouseWheel> {::corvane::wheel %W [expr {%D > 0 ? -2 : 2}]}");
    // X11 may report the wheel as buttons 4 (up) and 5 (down) instead of MouseWheel events.
    eval("bind . <Button-4> {::corvane::wheel %W -2}");
    eval("bind . <Button-5> {::corvane::wheel %W 2}");
    // Has to follow build: say drops a line while the status text does not exist.
    core_->refresh_status();
    // Makes the first pass over the queue and arms the timer; each pass then arms the next.
    command("drain", {});
}

TkWindow::~TkWindow() {
    // After this no binding or pending timer can reach the destroyed object through its registered
    // pointer. The interpreter must still be alive here.
    for (const char* name : COMMANDS) Tcl_DeleteCommand(interp_, (std::string("::corvane::") + name).c_str());
}

// Returns once the main window is gone, which the close command brings about with `destroy .`.
void TkWindow::run() { Tk_MainLoop(); }

// Runs a script at once and returns its result as a copy, since the next script overwrites the
// interpreter's result. A Tcl error is thrown as a runtime_error; callers that must not throw use
// Tcl_Eval directly or wrap the script in `catch`.
std::string TkWindow::eval(const std::string& script) {
    if (Tcl_Eval(interp_, script.c_str()) != TCL_OK) throw std::runtime_error(Tcl_GetStringResult(interp_));
    return Tcl_GetStringResult(interp_);
}

// Product, source and interface language are left out: the first two boxes show translated labels,
// not keys, so their own commands map them, and the language comes from the EN and FR buttons. A
// variable that is not set reads as empty text.
void TkWindow::read_choices() {
    auto& c = core_->choices;
    auto var = [&](const char* name) {
        const char* v = Tcl_GetVar2(interp_, "::corvane::v", name, TCL_GLOBAL_ONLY);
        return std::string(v ? v : "");
    };
    c.scope = var("scope");
    c.period = var("period");
    c.period_to = var("period_to");
    c.report_lang = var("report_lang");
    c.output = var("output");
    c.draft = var("draft") == "1";
}

// The reverse of read_choices, over the same six variables. Widgets linked to a variable redraw by
// themselves; the product and source boxes have no such link and get their text in build.
void TkWindow::show_choices() {
    const auto& c = core_->choices;
    auto set = [&](const char* name, const std::string& value) {
        Tcl_SetVar2(interp_, "::corvane::v", name, value.c_str(), TCL_GLOBAL_ONLY);
    };
    set("scope", c.scope);
    set("period", c.period);
    set("period_to", c.period_to);
    set("report_lang", c.report_lang);
    set("output", c.output);
    set("draft", c.draft ? "1" : "0");
}

// Runs one named command from Tcl, or the first drain from the constructor. The arguments are
// ignored, as handlers read what they need from the widgets.
void TkWindow::command(const std::string& name, const std::vector<std::string>& args) {
    if (name == "drain") {
        // Handled before read_choices, so the timer does not copy half-typed fields into the
        // choices. The next pass is armed only after this one returns, so a message box opened by
        // an outcome, which keeps the event loop turning, cannot start a second drain inside the
        // first.
        core_->drain();
        // When the window is going away the timer is refused: polling ends.
        Tcl_Eval(interp_, "catch {after 100 ::corvane::drain}");
        return;
    }
    // Copies the controls first, so that every handler, close included, works with what the user
    // sees, such as a period typed a moment ago.
    read_choices();
    if (name == "generate") {
        core_->on_generate();
    } else if (name == "ui_en" || name == "ui_fr") {
        core_->set_ui(name == "ui_en" ? "en" : "fr");
    } else if (name == "product") {
        // The box holds a label in the interface language; product_changed finds the product it
        // belongs to.
        core_->product_changed(eval(".body.c0.card.grid.product get"));
    } else if (name == "source") {
        // Turns the shown label back into its key, the inverse of source_label in build, so the
        // stored choice does not depend on the interface language.
        core_->choices.source = actions::source_key(eval(".body.c0.card.grid.source get"));
    } else if (name == "folder") {
        core_->on_open_folder();
    } else if (name == "last") {
        core_->on_open_last();
    } else if (name == "bookmark") {
        core_->on_bookmark();
    } else if (name == "close") {
        // The save comes before the window goes. Tcl_Eval is used for the destroy so that an error
        // there is not thrown.
        core_->close();
        Tcl_Eval(interp_, "destroy .");
    }
    (void)args;
}

// ---- View ---------------------------------------------------------------------

void TkWindow::say(const std::string& line) {
    // Lines sent while no status text exists are dropped rather than raising an error.
    if (eval("winfo exists .body.c3.card.log") != "1") return;
    // A disabled text widget ignores inserts from scripts too, so it is opened for the insert and
    // closed again to keep the user from typing in it.
    eval(".body.c3.card.log configure -state normal");
    eval(".body.c3.card.log insert end " + q(line + "\n"));
    eval(".body.c3.card.log configure -state disabled");
    // Scrolled to the end once, when the lines of this turn of the event
    // loop are in: `see` lays the text out, and doing so for every line of
    // an import report (a wrapped line per month) held the loop for seconds
    // on Windows.
    eval("if {![info exists ::corvane::scroll]} {"
         " set ::corvane::scroll [after idle {unset ::corvane::scroll; catch {.body.c3.card.log see end}}] }");
}

void TkWindow::warn(const std::string& message) {
    eval("tk_messageBox -icon warning -title " + q(TITLE) + " -message " + q(message));
}

void TkWindow::error(const std::string& message) {
    eval("tk_messageBox -icon error -title " + q(TITLE) + " -message " + q(message));
}

bool TkWindow::ask(const std::string& question) {
    // A yesno box returns `yes` or `no`; the call comes back when the user has answered.
    return eval("tk_messageBox -icon question -type yesno -title " + q(TITLE) + " -message " + q(question)) == "yes";
}

void TkWindow::set_busy(bool busy) {
    // buttons_ holds the buttons made by build's `button` helper, so the EN and FR buttons stay
    // usable during a job. Switching then rebuilds the window, which is why build applies the busy
    // state again at its end.
    for (const auto& b : buttons_) eval("catch {" + b + " configure -state " + (busy ? "disabled" : "normal") + "}");
    // `{}` clears the cursor set for the job. The buttons carry their own hand2 cursor and keep it
    // throughout.
    eval(std::string(". configure -cursor ") + (busy ? "watch" : "{}"));
    // A job reports in the status panel, the last card: in a window too
    // short for every card the body scrolls down to it.
    if (busy) eval("catch {.view yview moveto 1}");
}

void TkWindow::rebuild() { build(); }

// Applies a product's settings to the scope box, the two hints and the source row. It addresses
// widgets by path, so the grid of the first card must have been built.
void TkWindow::product_controls(const ProductControls& c) {
    std::string list;
    // Each scope is quoted as one word, so a name with spaces stays a single entry of the list.
    for (const auto& s : c.scopes) list += " " + q(s);
    const std::string grid = ".body.c0.card.grid";
    eval(grid + ".scope configure -values [list" + list + "] -state " + (c.scope_locked ? "disabled" : "readonly"));
    // The list of values does not alter the text shown, so the scope is written separately from
    // Core::choices.
    Tcl_SetVar2(interp_, "::corvane::v", "scope", core_->choices.scope.c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp_, "::corvane::v", "scope_hint", c.scope_hint.c_str(), TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp_, "::corvane::v", "period_hint", c.period_hint.c_str(), TCL_GLOBAL_ONLY);
    // `grid remove` hides the pair but remembers its place, so the plain `grid` brings both back
    // to row 6 with the options given in build.
    if (c.show_source)
        eval("grid " + grid + ".source_label " + grid + ".source");
    else
        eval("grid remove " + grid + ".source_label " + grid + ".source");
}

void TkWindow::open(const fs::path& target) { desktop_.open(target); }
void TkWindow::browse(const std::string& uri) { desktop_.browse(uri); }

// ---- Layout ---------------------------------------------------------------------

void TkWindow::define_layout_procs() {
    // These paddings are written into fit_body as numbers and must equal the offsets at which
    // build places the body in the canvas, 18 and 14 before scaling.
    const std::string padx = std::to_string(px(18)), pady = std::to_string(px(14));
    // The body lies in the canvas .view, padded as a packed body would be:
    // as wide as the view, and as tall as the view or as its cards need,
    // whichever is more. So the status card takes the height left over in
    // a tall window, and a short window scrolls rather than squeezing the
    // status text to nothing (the cards keep their requested heights). The
    // scroll bar shows only while the cards do not fit. Called at idle,
    // once, after the view or a card changed size.
    eval("proc ::corvane::refit {} {"
         " if {[info exists ::corvane::refit_pending]} return;"
         " set ::corvane::refit_pending [after idle ::corvane::fit_body] }");
    // Example at scale 1: a 900x500 view and cards needing 600 give need = 628 and tall = 628, so
    // the body becomes 864x600 and the scroll bar appears. In a 700-high view tall is 700, the
    // body is 672 high, the bar goes and the view returns to the top. The body is resized only
    // when a value differs, so the size events it causes die out. The bar is packed before .view
    // because the expanding view would otherwise leave it no room.
    eval("proc ::corvane::fit_body {} {"
         " unset -nocomplain ::corvane::refit_pending;"
         " if {![winfo exists .view] || ![winfo exists .body]} return;"
         " set w [winfo width .view]; set h [winfo height .view];"
         " set need [expr {[winfo reqheight .body] + 2 * " + pady + "}];"
         " set tall [expr {max($need, $h)}];"
         " set bw [expr {max(1, $w - 2 * " + padx + ")}]; set bh [expr {$tall - 2 * " + pady + "}];"
         " if {[.view itemcget body -width] != $bw || [.view itemcget body -height] != $bh} {"
         "  .view itemconfigure body -width $bw -height $bh };"
         " .view configure -scrollregion [list 0 0 $w $tall];"
         " if {$need > $h} { if {[winfo manager .vbar] eq {}} { pack .vbar -side right -fill y -before .view } }"
         " elseif {[winfo manager .vbar] ne {}} { pack forget .vbar; .view yview moveto 0 } }");
    // A label that wraps at the width its place gives it (at most `most`
    // pixels when `most` is above 0): a hint or a note never runs past the
    // card's edge.
    eval("proc ::corvane::wrap {label most} {"
         " set room [expr {[winfo width $label] - 2 * ([$label cget -borderwidth] + [$label cget -padx]"
         " + [$label cget -highlightthickness])}];"
         " if {$most > 0 && $room > $most} { set room $most };"
         " if {$room > 0 && [$label cget -wraplength] != $room} { $label configure -wraplength $room } }");
}

// Lays the whole window out from Core::choices; used at start and for each rebuild. It destroys
// every child of the main window, so the status lines shown so far are lost and any widget path is
// valid only until the next call.
void TkWindow::build() {
    eval("foreach w [winfo children .] {destroy $w}");
    // The old paths named widgets just destroyed; the `button` helper fills the list again.
    buttons_.clear();
    // Restarting the count gives the cards the same names c0 to c3 each time. Other methods spell
    // out .body.c0.card.grid and .body.c3.card.log, so a card added or moved here changes what
    // those paths mean.
    cards_ = 0;
    // The variables are set before the widgets linked to them exist, so each widget starts with
    // the chosen value.
    show_choices();
    const std::string brand(BRAND), dark(BRAND_DARK), canvas(CANVAS), card(CARD), edge(EDGE), ink(INK),
        muted(MUTED), soft(SOFT);
    const auto P = [&](double v) { return std::to_string(px(v)); };
    // Makes Tk's two-sided padding, for example `{0 12}` for nothing before and 12 pixels after,
    // at scale 1.
    const auto pads = [&](double a, double b) { return "{" + P(a) + " " + P(b) + "}"; };

    // Header band.
    eval("frame .header -background " + brand + " -height " + P(84));
    eval("pack .header -fill x");
    // Without this the frame would shrink to fit its contents and lose the height given above.
    eval("pack propagate .header 0");
    const std::string logo = base::path_text(core::paths::res("assets", "velmora_header.png"));
    // Images are not children of a window, so destroying the widgets leaves the previous build's
    // logo behind.
    eval("catch {image delete corvane_logo}");
    // Halves the picture until it is at most 56 scaled pixels high: at scale 1, 200 goes to 100
    // and then to 50. The image is deleted and made again under the same name, because copying
    // into the old one would keep its larger size. If the file cannot be loaded the header simply
    // has no logo.
    eval("if {![catch {image create photo corvane_logo -file " + q(logo) + "}]} {"
         " while {[image height corvane_logo] > " + P(56) + "} {"
         "  set half [image create photo]; $half copy corvane_logo -subsample 2 2;"
         "  image delete corvane_logo; image create photo corvane_logo; corvane_logo copy $half; image delete $half };"
         " label .header.logo -image corvane_logo -background " + brand + ";"
         " pack .header.logo -side right -padx " + pads(0, 20) + " }");
    eval("frame .header.switch -background " + brand);
    eval("pack .header.switch -side right -padx " + P(12));
    // The stored value may be any JSON type, and get<std::string> throws on one that is not text.
    // In that case neither language button is drawn as the selected one.
    const std::string ui = core_->choices.ui.is_string() ? core_->choices.ui.get<std::string>() : "";
    for (const auto& [code, text] : {std::pair{"en", "EN"}, std::pair{"fr", "FR"}}) {
        eval(std::string("button .header.switch.") + code + " -text " + text + " -relief flat -cursor hand2" +
             " -background " + (ui == code ? dark : brand) + " -foreground white -activebackground " + dark +
             " -activeforeground white -command ::corvane::ui_" + code);
        eval(std::string("pack .header.switch.") + code + " -side left -padx 1");
    }
    eval("frame .header.titles -background " + brand);
    eval("pack .header.titles -side left -fill both -expand 1");
    eval("label .header.titles.title -text " + q(TITLE) + " -foreground white -background " + brand +
         " -font {{Segoe UI Semibold} 17}");
    eval("pack .header.titles.title -anchor w -padx " + P(22) + " -pady " + pads(12, 0));
    eval("label .header.titles.region -text " +
         q(t("Lowmarch Regional Delegation of Public Health",
             "D\u00e9l\u00e9gation R\u00e9gionale de la Sant\u00e9 Publique du Basmarche")) +
         " -foreground #BFE3E6 -background " + brand + " -font {{Segoe UI} 10}");
    // On a narrow window the region line wraps under the title rather than
    // losing its ends.
    eval(".header.titles.region configure -anchor w -justify left");
    eval("pack .header.titles.region -anchor w -fill x -padx " + P(22));
    // 0 means no upper limit: the text wraps at whatever width the label is given.
    eval("bind .header.titles.region <Configure> {::corvane::wrap %W 0}");

    // Body and its cards, in a view that scrolls them when the window is
    // shorter than they are (see define_layout_procs).
    eval("canvas .view -background " + canvas + " -highlightthickness 0 -borderwidth 0 -yscrollincrement " +
         P(20) + " -yscrollcommand {.vbar set}");
    // Created but not packed: fit_body shows it when the cards do not fit.
    eval("ttk::scrollbar .vbar -orient vertical -command {.view yview}");
    eval("pack .view -side left -fill both -expand 1");
    eval("bind .view <Configure> ::corvane::refit");
    eval("frame .body -background " + canvas);
    // The `body` tag is the name by which fit_body sizes this canvas item.
    eval(".view create window " + P(18) + " " + P(14) + " -anchor nw -window .body -tags body");
    // The body is the view's sibling, not its child, so the view does not
    // clip it: the header stays above the part scrolled out at the top.
    eval("raise .header");
    // Adds the next card, a title above a bordered frame, and returns the path of the inner frame
    // where the content goes. With `grow` the card shares in the spare height; the status card is
    // the one that asks for it.
    const auto make_card = [&](const std::string& title, bool grow) {
        const std::string outer = ".body.c" + std::to_string(cards_++);
        const std::string fill = grow ? "-fill both -expand 1" : "-fill x";
        eval("frame " + outer + " -background " + canvas);
        eval("pack " + outer + " " + fill + " -pady " + pads(0, 12));
        // A card that grows or shrinks (a hint wrapping) changes the body's
        // height.
        eval("bind " + outer + " <Configure> ::corvane::refit");
        eval("label " + outer + ".title -text " + q(title) + " -foreground " + muted + " -background " + canvas +
             " -font {{Segoe UI Semibold} 9}");
        eval("pack " + outer + ".title -anchor w -pady " + pads(0, 4));
        eval("frame " + outer + ".card -background " + card + " -highlightbackground " + edge +
             " -highlightcolor " + edge + " -highlightthickness 1 -padx " + P(16) + " -pady " + P(14));
        eval("pack " + outer + ".card " + fill);
        return outer + ".card";
    };
    // Creates a button and records it for set_busy, but leaves the packing to the caller.
    const auto button = [&](const std::string& path, const std::string& text, const std::string& command,
                            bool primary) {
        if (primary)
            eval("button " + path + " -text " + q(text) + " -command " + command + " -background " + brand +
                 " -foreground white -font {{Segoe UI Semibold} 11} -relief flat -padx " + P(22) + " -pady " +
                 P(10) + " -cursor hand2 -activebackground " + dark + " -activeforeground white");
        else
            eval("button " + path + " -text " + q(text) + " -command " + command + " -relief flat -background " +
                 soft + " -foreground " + ink + " -padx " + P(14) + " -pady " + P(9) + " -cursor hand2");
        buttons_.push_back(path);
    };
    // Places an existing widget in column 1 with its label in column 0 and, when `hint_var` is
    // given, a hint in column 2. A row with a hint must use span 1, or the widget would cover the
    // hint's column. Label and hint are named after the row, so a row number can be used once per
    // grid.
    const auto field = [&](const std::string& grid, int row, const std::string& label, const std::string& widget,
                           const char* hint_var, int span) {
        const std::string l = grid + ".l" + std::to_string(row);
        eval("label " + l + " -text " + q(label) + " -foreground " + ink + " -background " + card +
             " -font {{Segoe UI Semibold} 10}");
        eval("grid " + l + " -row " + std::to_string(row) + " -column 0 -sticky w -pady " + P(4) + " -padx " +
             pads(0, 14));
        eval("grid " + widget + " -row " + std::to_string(row) + " -column 1 -columnspan " + std::to_string(span) +
             " -sticky w -pady " + P(4));
        if (hint_var) {
            const std::string h = grid + ".h" + std::to_string(row);
            eval("label " + h + " -textvariable ::corvane::v(" + hint_var + ") -foreground " + muted +
                 " -background " + card + " -font {{Segoe UI} 9} -anchor w -justify left");
            // The hint fills what its column leaves (the text still starts
            // at the west edge) and wraps there.
            eval("grid " + h + " -row " + std::to_string(row) + " -column 2 -sticky we -padx " + P(12));
            eval("bind " + h + " <Configure> {::corvane::wrap %W 0}");
        }
    };

    // What to produce.
    const std::string c0 = make_card(t("What to produce", "Que produire"), false);
    const std::string grid = c0 + ".grid";
    eval("frame " + grid + " -background " + card);
    eval("pack " + grid + " -fill x");
    // A narrow window takes its width from the hints' column alone.
    eval("grid columnconfigure " + grid + " 2 -weight 1");
    std::string labels;
    for (const auto& p : core_->products()) labels += " " + q(p.label(core_->ui()));
    eval("ttk::combobox " + grid + ".product -state readonly -width 52 -values [list" + labels + "]");
    // With no products the box stays empty and product() is not asked for one.
    if (!core_->products().empty()) eval(grid + ".product set " + q(core_->product().label(core_->ui())));
    // This event comes from a choice by the user; the `set` above does not raise it, so building
    // the window runs no product command.
    eval("bind " + grid + ".product <<ComboboxSelected>> ::corvane::product");
    field(grid, 0, t("Review", "Revue"), grid + ".product", nullptr, 2);
    // A starting list; product_controls replaces it with the scopes of the chosen product.
    std::string scopes = " REGION";
    for (const auto& d : core::dhis2::reference::district_names()) scopes += " " + q(d);
    eval("ttk::combobox " + grid + ".scope -textvariable ::corvane::v(scope) -width 26 -state readonly -values [list" +
         scopes + "]");
    field(grid, 1, t("Scope", "P\u00e9rim\u00e8tre"), grid + ".scope", "scope_hint", 1);
    eval("frame " + grid + ".period -background " + card);
    eval("entry " + grid + ".period.first -width 11 -textvariable ::corvane::v(period)");
    eval("label " + grid + ".period.to -text " + q(t("to month", "au mois")) + " -foreground " + ink +
         " -background " + card + " -font {{Segoe UI} 10} -padx " + P(8));
    eval("entry " + grid + ".period.last -width 11 -textvariable ::corvane::v(period_to)");
    eval("pack " + grid + ".period.first " + grid + ".period.to " + grid + ".period.last -side left");
    // Return generates from the two period fields alone, whereas Ctrl+G is bound to the whole
    // window.
    eval("bind " + grid + ".period.first <Return> ::corvane::generate");
    eval("bind " + grid + ".period.last <Return> ::corvane::generate");
    field(grid, 2, t("Period", "P\u00e9riode"), grid + ".period", "period_hint", 1);
    std::string languages;
    // The box and Choices::report_lang both hold the label, such as English, not the language
    // code.
    for (const auto& l : LANGUAGES) languages += " " + q(l.label);
    eval("ttk::combobox " + grid + ".lang -textvariable ::corvane::v(report_lang) -width 26 -state readonly "
         "-values [list" + languages + "]");
    field(grid, 3, t("Report language", "Langue du rapport"), grid + ".lang", nullptr, 1);
    // ttk buttons take no background option of their own, so the card's colours reach them through
    // a named style.
    eval("ttk::style configure Card.TRadiobutton -background " + card + " -foreground " + ink);
    eval("frame " + grid + ".format -background " + card);
    eval("ttk::radiobutton " + grid + ".format.docx -style Card.TRadiobutton -variable ::corvane::v(output) "
         "-value docx -text " + q(t("Word document", "Document Word")));
    eval("ttk::radiobutton " + grid + ".format.pptx -style Card.TRadiobutton -variable ::corvane::v(output) "
         "-value pptx -text " + q(t("PowerPoint slides", "Diaporama PowerPoint")));
    eval("pack " + grid + ".format.docx -side left -padx " + pads(0, 18));
    eval("pack " + grid + ".format.pptx -side left");
    field(grid, 5, t("Format", "Format"), grid + ".format", nullptr, 1);
    // Built without the `field` helper because product_controls shows and hides this label by its
    // fixed name, together with the box.
    eval("label " + grid + ".source_label -text " + q(t("Population (EPI)", "Population (PEV)")) + " -foreground " +
         ink + " -background " + card + " -font {{Segoe UI Semibold} 10}");
    eval("grid " + grid + ".source_label -row 6 -column 0 -sticky w -pady " + P(4) + " -padx " + pads(0, 14));
    std::string sources;
    for (const auto& s : actions::EPI_SOURCES) sources += " " + q(actions::source_label(s.key, core_->ui()));
    eval("ttk::combobox " + grid + ".source -width 26 -state readonly -values [list" + sources + "]");
    eval(grid + ".source set " + q(actions::source_label(core_->choices.source, core_->ui())));
    eval("bind " + grid + ".source <<ComboboxSelected>> ::corvane::source");
    eval("grid " + grid + ".source -row 6 -column 1 -sticky w -pady " + P(4));
    eval("ttk::style configure Card.TCheckbutton -background " + card + " -foreground " + ink);
    eval("ttk::checkbutton " + grid + ".draft -style Card.TCheckbutton -variable ::corvane::v(draft) -text " +
         q(t("If the period is incomplete, build a watermarked draft without asking",
             "Si la p\u00e9riode est incompl\u00e8te, produire un projet filigran\u00e9 sans demander")));
    // Row 4 puts the box between the language and the format although it is created last; the Tab
    // key follows the order of creation, so it is reached after them.
    eval("grid " + grid + ".draft -row 4 -column 1 -columnspan 2 -sticky w -pady " + pads(6, 0));
    // Has to follow the scope and source widgets, which product_controls configures by path.
    core_->product_changed();

    // Generate.
    const std::string c1 = make_card(t("Generate", "Produire"), false);
    eval("frame " + c1 + ".row -background " + card);
    eval("pack " + c1 + ".row -fill x");
    button(c1 + ".row.generate", t("Generate", "Produire"), "::corvane::generate", true);
    button(c1 + ".row.folder", t("Open reports folder", "Ouvrir le dossier des rapports"), "::corvane::folder", false);
    button(c1 + ".row.last", t("Open last document", "Ouvrir le dernier document"), "::corvane::last", false);
    eval("pack " + c1 + ".row.generate -side left");
    // Packed from the right, so the first one lies outermost: the folder button ends at the edge
    // with the last-document button to its left.
    eval("pack " + c1 + ".row.folder -side right");
    eval("pack " + c1 + ".row.last -side right -padx " + P(8));
    eval("label " + c1 + ".note -foreground " + muted + " -background " + card +
         " -font {{Segoe UI} 9} -anchor w -justify left -text " +
         q(t("Reads any new fetch files in Downloads for this report, then builds it. No DHIS2 session needed. Ctrl+G "
             "also generates.",
             "Lit les nouveaux fichiers t\u00e9l\u00e9charg\u00e9s pour ce rapport, puis le produit, sans session "
             "DHIS2. Ctrl+G produit aussi.")));
    eval("pack " + c1 + ".note -anchor w -fill x -pady " + pads(8, 0));
    eval("bind " + c1 + ".note <Configure> {::corvane::wrap %W 0}");

    // Get new data.
    const std::string c2 = make_card(t("Get new data  (only for a new period or a refresh)",
                                       "Nouvelles donn\u00e9es  (nouvelle p\u00e9riode ou mise \u00e0 jour)"),
                                     false);
    eval("frame " + c2 + ".row -background " + card);
    eval("pack " + c2 + ".row -fill x");
    button(c2 + ".row.bookmark", t("Set up the fetch bookmark", "Pr\u00e9parer le favori de t\u00e9l\u00e9chargement"),
           "::corvane::bookmark", false);
    eval("pack " + c2 + ".row.bookmark -side left");
    eval("label " + c2 + ".note -foreground " + muted + " -background " + card + " -font {{Segoe UI} 9} -wraplength " +
         P(820) + " -anchor w -justify left -text " +
         q(t("Save the bookmark once. Then click it in your logged-in DHIS2 tab, tick the reports, the scope and the "
             "period. The files go to Downloads; Generate reads them.",
             "Enregistrez le favori une fois, puis cliquez-le dans votre onglet DHIS2 connect\u00e9 et cochez "
             "rapports, p\u00e9rim\u00e8tre et p\u00e9riode. Les fichiers vont dans T\u00e9l\u00e9chargements ; "
             "Produire les lit.")));
    eval("pack " + c2 + ".note -anchor w -fill x -pady " + pads(8, 0));
    // The same wrapping with a ceiling: at scale 1 a label with room for 900 pixels wraps at 820,
    // and one with room for 600 wraps at 600.
    eval("bind " + c2 + ".note <Configure> {::corvane::wrap %W " + P(820) + "}");

    // Status.
    const std::string c3 = make_card(t("Status", "\u00c9tat"), true);
    // The ten lines are a requested height that counts in fit_body's need, so a short window
    // scrolls instead of flattening the log.
    eval("text " + c3 + ".log -height 10 -wrap word -relief flat -background #FBFDFE -foreground " + ink +
         " -font {Consolas 9} -padx " + P(10) + " -pady " + P(8));
    eval("pack " + c3 + ".log -fill both -expand 1");
    eval(c3 + ".log configure -state disabled");

    // A rebuild during a job lays the buttons out as the job left them.
    if (core_->busy()) set_busy(true);
}

// ---- Screenshot ---------------------------------------------------------------

void TkWindow::screenshot(const fs::path& png) {
#ifdef _WIN32
    (void)png;
    throw std::runtime_error("screenshots are taken under X11");
#else
    // Runs all pending events, idle layout included, so that the window is drawn and the sizes
    // read below are final.
    eval("update");
    Tk_Window main = Tk_MainWindow(interp_);
    Display* display = Tk_Display(main);
    const int width = Tk_Width(main), height = Tk_Height(main);
    // Reads the pixels on the screen, child widgets included. The window must be viewable and lie
    // wholly on the screen, as XGetImage requires, and another window over it would appear in the
    // picture.
    XImage* image = XGetImage(display, Tk_WindowId(main), 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    // Brings one colour of a pixel to 0-255, whatever the display's depth. For mask 0xF800 the
    // shift is 11 and the mask becomes 0x1F, so a value of 16 gives 16 * 255 / 31 = 131. An 8-bit
    // channel comes out unchanged, and an empty mask gives 0 without dividing by zero.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Rows are packed without padding, three bytes a pixel, which matches the stride of
            // width * 3 passed to the encoder. The cast comes first so the product is computed in
            // size_t.
            unsigned char* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
        }
    // Frees the image and its pixel data, so it has to wait until the loop has read the last pixel
    // and mask.
    XDestroyImage(image);
    fs::create_directories(png.parent_path());
    // The last argument turns the scale back into pixels per inch: 1.5 gives 144. As the scale is
    // never below 1, the value is at least 96.
    base::write_file_atomic(png, plot::encode_png_rgb(rgb.data(), width, height, static_cast<std::size_t>(width) * 3,
                                                      geometry_.scale * 96));
#endif
}

}  // namespace corvane::app::window
