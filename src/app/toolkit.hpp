#pragma once
// What the window needs of the desktop toolkit, checked without a display.
#include <string>

namespace corvane::app {

// A display-less Tcl interpreter finds the Tcl and the Tk script libraries;
// returns "Tk <major>.<minor>" of the linked Tk. Throws std::runtime_error
// naming what is missing.
std::string check_toolkit();

}  // namespace corvane::app
