/*
 * Points Tcl and Tk at their script libraries and tests, without opening a display, that both can
 * be found. The check runs the start step first, since the library paths must be in the
 * environment before an interpreter initialises.
 */
#include "app/toolkit.hpp"

#include <tcl.h>
#include <tk.h>

#include <filesystem>
#include <stdexcept>

#include "base/files.hpp"
#include "base/platform.hpp"

namespace corvane::app {

namespace fs = std::filesystem;

void start_tcl() {
#ifdef _WIN32
    const fs::path shipped = base::executable_dir() / "corvane";
    // A variable already set wins. A folder lacking init.tcl is not named, which leaves Tcl to its
    // own search.
    if (!base::env_text("TCL_LIBRARY") && fs::exists(shipped / "tcl" TCL_VERSION / "init.tcl"))
        base::set_env_path("TCL_LIBRARY", shipped / ("tcl" TCL_VERSION));
    if (!base::env_text("TK_LIBRARY") && fs::exists(shipped / "tk" TK_VERSION / "tk.tcl"))
        base::set_env_path("TK_LIBRARY", shipped / ("tk" TK_VERSION));
#endif
    Tcl_FindExecutable(base::path_text(base::executable_path()).c_str());
}

std::string check_toolkit() {
    start_tcl();
    Tcl_Interp* interp = Tcl_CreateInterp();
    // Deletes the interpreter on return and on each throw below; the error text has been copied
    // into the exception by then.
    struct Closer {
        Tcl_Interp* i;
        ~Closer() { Tcl_DeleteInterp(i); }
    } closer{interp};
    if (Tcl_Init(interp) != TCL_OK) throw std::runtime_error(std::string("Tcl: ") + Tcl_GetStringResult(interp));
    // Tk's script library without a display: where Tk_Init would look first
    // (TK_LIBRARY), else beside Tcl's own library.
    fs::path library;
    if (auto env = base::env_path("TK_LIBRARY")) {
        library = *env;
    } else {
        if (Tcl_Eval(interp, "info library") != TCL_OK) throw std::runtime_error(Tcl_GetStringResult(interp));
        library = base::path_from(Tcl_GetStringResult(interp)).parent_path() / ("tk" TK_VERSION);
    }
    if (!fs::exists(library / "tk.tcl")) throw std::runtime_error("Tk script library missing: " + base::path_text(library));
    return "Tk " TK_VERSION;
}

}  // namespace corvane::app
