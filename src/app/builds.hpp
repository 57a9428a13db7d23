#pragma once
// The product builds the catalogue names, one per product, each meeting the
// build contract of actions.hpp.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions.hpp"
#include "legacy/epi_report/report.hpp"
#include "products/rh/variables.hpp"

namespace corvane::app::actions::builds {

// The malaria review: the review run over the store, then the letter (Word)
// or its deck; "draft" false and no notes.
BuildResult malaria_review(const BuildRequest& request);

// The RH review: the rules loaded, the review run, then the document (Word)
// or its deck; "draft" false and the readiness lines as notes. While an MPDSR
// variable read from DHIS2 lines is not confirmed, a test generation: every
// MPDSR variable counted as confirmed, the preview watermark ("fr" exactly
// gives the French one) and the stem suffix "_TEST".
BuildResult rh_review(const BuildRequest& request);
// Whether the rules make a test generation: an MPDSR variable with parts
// that is not confirmed.
bool test_generation(const products::rh::variables::Rules& rules);

// ---- The district activity report, built by the district program ----------

// How the district build starts its program: the program file (none:
// DISTRICT_EXE()) and how long it waits for it to end before it stops it.
// Set on the main thread before any build runs (tests put a scripted program
// in place and shorten the wait).
struct DistrictLaunch {
    std::optional<std::filesystem::path> program;
    std::chrono::milliseconds limit = std::chrono::minutes(15);
};
const DistrictLaunch& district_launch();
void set_district_launch(DistrictLaunch launch);

// The district program's command line (the program first, then DATA_HOME,
// SCOPE, PERIOD, LANG unchanged) and its working folder, the program's own.
struct DistrictCommand {
    std::vector<std::string> command;
    std::filesystem::path folder;
};
DistrictCommand district_command(const std::filesystem::path& home, std::string_view scope, std::string_view period,
                                 std::string_view lang);

// The last words of a run: standard output then standard error, trimmed as
// a whole, the last six lines joined by one blank.
std::string output_tail(std::string_view output, std::string_view errors);

// The stem of the files the district program writes for a run in
// `reports`: "REGION_<period><suffix>" for the region (any case), else
// "District_<scope>" with blanks as "_" through the shared file-name
// sanitiser (as the program makes it), "_<period><suffix>", in the program's own
// spelling of the district when it differs in letter case only (the exact
// stem when its Markdown exists, else the first such file in code-point
// order). The suffix is "_fr" for the language "fr" exactly.
std::string district_stem(const std::filesystem::path& reports, std::string_view scope, std::string_view period,
                          std::string_view lang);

// Copies a finished file into this program's reports folder (made first),
// replacing a copy of an earlier build, with its modification time and
// permission bits; returns the copy.
std::filesystem::path to_reports(const std::filesystem::path& made);

// The district activity report: the district program run on the district
// home for the scope, period and language; its Word document (or a deck
// made from its Markdown) copied into the reports folder. Only a document
// this run wrote counts: the one of district_stem, else the one the program
// names on its "Word report: " line (its own tree may spell the district
// otherwise, after a renaming in DHIS2). Refused, with the program's last words, when it
// fails, does not finish within the launch's limit or writes no document.
BuildResult halvern(const BuildRequest& request);

// ---- The immunisation (EPI) report, built in-process by its own modules ----

// The EPI report's driver as the build calls it: scope, period, language,
// denominator source, whether a draft is allowed, the renderings wanted.
using EpiDriver = std::function<legacy::epi_report::epi_report::Generated(
    std::string_view scope, std::string_view period, std::string_view lang, std::string_view source,
    bool allow_draft, const std::vector<std::string>& outputs)>;
// Seam for tests: the driver the build calls. Set on the main thread before
// any build runs; an empty function restores epi_report::generate.
void set_epi_driver(EpiDriver driver);

// The immunisation report. Points the EPI modules at this program's places
// (their parsed cache at data/parsed and their list of facilities that do
// not vaccinate at data/non_vaccinating.json, both under the EPI home, and
// their reports at the reports folder, which also seeds the list once from
// the shipped one), then builds the one document asked for from the cache
// with the microplan denominators, or the CIS population for the source
// "cis" exactly. The modules keep those places for the rest of the process.
// A period the cache does not hold in full is refused as
// core::periods::IncompletePeriod worded in the report language (unless
// `draft`, which builds a watermarked draft, "draft" true); every other
// failure reaches the caller unchanged. The result holds markdown, docx
// and pptx as written, slides, draft, findings and the denominator notes.
BuildResult epi(const BuildRequest& request);
// The districts of the immunisation report as its data was imported: the
// reference's districts in its order, each by the name the EPI org-unit
// tree gives its UID now (a district renamed in DHIS2 takes its new name;
// one the tree lacks keeps the reference's). The reference's names alone
// when the tree cannot be read.
std::vector<std::string> epi_districts();
// The district of a scope in the EPI org-unit tree: a reference district's
// name becomes the tree's name of its UID; "REGION", a name the tree
// already holds and an unknown name stay as they are.
std::string epi_scope(std::string_view scope);

// The status panel's lines on a report's denominators, in `lang`: which
// source it used ("Denominators: CIS population (DHIS2)."), then, when
// another year's CIS population stood in, which year.
std::vector<std::string> epi_notes(const legacy::epi_report::epi_report::Generated& result, std::string_view lang);

}  // namespace corvane::app::actions::builds
