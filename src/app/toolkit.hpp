#pragma once
// What the window needs of the desktop toolkit, checked without a display.
#include <string>

namespace corvane::app {

// A display-less Tcl interpreter finds the Tcl and the Tk script libraries;
// returns "Tk <major>.<minor>" of the linked Tk. Throws std::runtime_error
// naming what is missing.
std::string check_toolkit();

// Starts the Tcl library for this program (Tcl_FindExecutable); call once
// on the main thread, before any interpreter or worker thread exists. On
// Windows it first names the program folder's script folders,
// corvane/tcl8.6 and corvane/tk8.6, through TCL_LIBRARY and TK_LIBRARY
// (unless they are set already): Tcl looks for them in <dll folder>/../lib,
// which a flat program folder does not have.
void start_tcl();

}  // namespace corvane::app
