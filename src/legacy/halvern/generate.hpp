#pragma once
// The one command of the district tool: saved DHIS2 exports in, finished
// reports out.
//
//   generate::main({"Dunor", "2026Q1", "fr"});
//   // sweeps Downloads, parses 202601..202603 where needed, merges 2026Q1,
//   // then writes DATA()/reports/District_Dunor_2026Q1_fr.md and .docx
//
// When a district's months are missing it writes the browser-console fetch
// script instead, prints how to run it in a logged-in DHIS2 tab and returns
// normally (status 0): halvern never logs in to DHIS2 itself. Nothing is
// caught here: a refused period or an unknown district is a Stop, any other
// failure reaches the entry, and what was written before it stays for the
// next run. Every step reads the disk afresh.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::legacy::halvern::generate {

// The command words after the data home: SCOPE PERIOD LANG, as typed. A
// last word "en" or "fr" (any case) is the language; one word is the scope
// with the period 202601; no word asks the three questions on `out`,
// reading each answer as one line of `in`. Stop "unrecognised period '…'"
// for a period that is no YYYYMM, YYYY, YYYYQn or YYYYSn (after the sweep).
void main(const std::vector<std::string>& argv, std::istream& in, std::ostream& out);
void main(const std::vector<std::string>& argv);

// Makes the period's indicator documents exist: reused when its output
// folder holds one, else parsed (a month with exports) or merged from the
// months that have data. False when nothing could be made (a fetch is
// needed). Prints the "[parse]", "[warn]" and "[aggregate]" lines.
bool ensure_period(std::string_view period, std::ostream& out = std::cout);

// Writes the fetch script of the district (as typed) for the period's
// missing months, the population export included when the year has no
// denominators file, prints the "DATA NEEDED" box and returns the script's
// path as text. Stop, before any box, for a district the script writer
// does not know.
std::string emit_fetch_script(std::string_view district, std::string_view period, std::ostream& out = std::cout);

// The district report (base name such as District_Dunor), then its prose
// rewrite and its Word document.
void run_district(std::string_view district, std::string_view period, const std::optional<std::string>& prev,
                  std::string_view lang = "en", std::ostream& out = std::cout);
// The regional report (REGION_<period>), then its prose rewrite and its
// Word document. Stop when the period has no regional document.
void run_region(std::string_view period, const std::optional<std::string>& prev, std::string_view lang = "en",
                std::ostream& out = std::cout);
// The prose rewrite of DATA()/reports/<md_name> in place, then its Word
// document beside it.
void render_docx(std::string_view md_name, std::ostream& out = std::cout);

// A command as the user would type it into this system's console: the
// words joined by blanks, each quoted only when it needs to be (double
// quotes as the Windows command line takes them; single quotes for a POSIX
// shell).
std::string console_command(const std::vector<std::string>& words);

}  // namespace corvane::legacy::halvern::generate
