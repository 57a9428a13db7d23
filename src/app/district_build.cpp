// The district activity report: started as the district program, exactly as
// a user starts it by hand, on its own data home; its Word document (or a
// short deck made from its Markdown) is read back and copied into this
// program's reports folder.
#include <algorithm>
#include <map>
#include <utility>

#include "app/builds.hpp"
#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/process.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "core/render/markdown.hpp"

namespace corvane::app::actions::builds {

namespace fs = std::filesystem;

namespace {

DistrictLaunch& launch_setting() {
    static DistrictLaunch launch;
    return launch;
}

bool is_region(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

std::string suffix_of(std::string_view lang) { return lang == "fr" ? "_fr" : ""; }

// What a file of the reports folder was before the run: a document that
// still stands as it stood was written by an earlier run.
struct FileState {
    fs::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<fs::path, FileState>;

std::optional<FileState> state_of(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    FileState state;
    state.time = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    state.size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return state;
}

Snapshot snapshot(const fs::path& folder) {
    Snapshot out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const fs::path& entry : base::list_dir(folder))
        if (auto state = state_of(entry)) out.emplace(entry.filename(), *state);
    return out;
}

// Whether this run wrote `file`: it stands now and did not stand so before,
// or it bears a time from the run. Some file systems keep whole seconds (two
// on FAT), so that a document saved again within the second of the last
// save looks unchanged: a time no more than two seconds before the start
// counts as the run's.
bool written_now(const fs::path& file, const Snapshot& before, fs::file_time_type started) {
    const auto now = state_of(file);
    if (!now) return false;
    const auto was = before.find(file.filename());
    return was == before.end() || !(was->second == *now) || now->time + std::chrono::seconds(2) >= started;
}

[[noreturn]] void not_built(std::string_view lang, const std::string& why, const base::ProcessResult& run) {
    const std::string output = base::decode_utf8_lossy(run.output);
    const std::string errors = base::decode_utf8_lossy(run.errors);
    throw base::ValueError(T(lang, "The halvern report was not built. ",
                             "Le rapport de district n'a pas \u00e9t\u00e9 produit. ") +
                           why + output_tail(output, errors));
}

// The Word document the district program says it wrote, in `reports`: the
// file named on its last "Word report: " line. The program names its
// documents after its own org-unit tree, which may spell a district other
// than the window does (a district renamed in DHIS2), so its word is taken
// over any name made here. None when it printed no such line.
std::optional<fs::path> printed_document(const std::string& output, const fs::path& reports) {
    static constexpr std::string_view WORD_REPORT = "Word report: ";
    std::optional<fs::path> found;
    for (const std::string& line : core::render::markdown::split_lines(output)) {
        const std::string text = base::strip(line);
        if (!text.starts_with(WORD_REPORT)) continue;
        const fs::path named = base::path_from(text.substr(WORD_REPORT.size()));
        const std::string name = base::path_text(named.filename());
        if (name.ends_with(".docx")) found = reports / named.filename();
    }
    return found;
}

// The stem of a Word document's Markdown: the document's name without
// ".docx" and without the " (revised)" a document open elsewhere was
// saved under.
std::string markdown_stem_of(const fs::path& docx) {
    static constexpr std::string_view REVISED = " (revised)";
    std::string stem = base::path_text(docx.stem());
    if (stem.ends_with(REVISED)) stem.erase(stem.size() - REVISED.size());
    return stem;
}

}  // namespace

const DistrictLaunch& district_launch() { return launch_setting(); }
void set_district_launch(DistrictLaunch launch) { launch_setting() = std::move(launch); }

DistrictCommand district_command(const fs::path& home, std::string_view scope, std::string_view period,
                                 std::string_view lang) {
    // The program always runs packaged: every start runs the district
    // program itself, from its own folder, with the four words a user types.
    const fs::path program = district_launch().program.value_or(DISTRICT_EXE());
    return {{base::path_text(program), base::path_text(home), std::string(scope), std::string(period),
             std::string(lang)},
            program.parent_path()};
}

std::string output_tail(std::string_view output, std::string_view errors) {
    const std::string all = base::strip(std::string(output) + std::string(errors));
    const std::vector<std::string> lines = core::render::markdown::split_lines(all);
    std::string out;
    for (std::size_t i = lines.size() > 6 ? lines.size() - 6 : 0; i < lines.size(); ++i) {
        if (!out.empty()) out += ' ';
        out += lines[i];
    }
    return out;
}

std::string district_stem(const fs::path& reports, std::string_view scope, std::string_view period,
                          std::string_view lang) {
    const std::string suffix = suffix_of(lang);
    if (is_region(scope)) return "REGION_" + std::string(period) + suffix;
    // Made as the district program makes its documents' names: the whole
    // "District_<name>" through the shared sanitiser, so that a name with
    // a "/" or of great length gives the same piece on both sides.
    std::string district = "District_" + std::string(scope);
    std::replace(district.begin(), district.end(), ' ', '_');
    const std::string stem = base::safe_file_part(district) + "_" + std::string(period) + suffix;
    std::error_code ec;
    if (!fs::is_directory(reports, ec)) return stem;
    // The program may spell the district in another letter case: the exact
    // name when its file is there, else the first variant by code point, so
    // that the choice does not hang on the folder's listing order.
    const std::string tail = "_" + std::string(period) + suffix + ".md";
    const std::string key = base::casefold(stem);
    std::vector<std::string> variants;
    for (const fs::path& entry : base::list_dir(reports)) {
        const std::string name = base::path_text(entry.filename());
        if (!name.starts_with("District_") || !name.ends_with(tail) || name.size() < tail.size() + 9) continue;
        const std::string base_name = name.substr(0, name.size() - 3);
        if (base_name == stem) return stem;
        if (base::casefold(base_name) == key) variants.push_back(base_name);
    }
    if (variants.empty()) return stem;
    return *std::min_element(variants.begin(), variants.end(), [](const std::string& a, const std::string& b) {
        return base::compare_code_points(a, b) < 0;
    });
}

fs::path to_reports(const fs::path& made) {
    core::paths::ensure_dirs();
    const fs::path target = core::paths::reports_dir() / made.filename();
    base::copy_file_keep_time(made, target);
    fs::permissions(target, fs::status(made).permissions(), fs::perm_options::replace);
    return target;
}

BuildResult halvern(const BuildRequest& request) {
    // `draft` is accepted and ignored: the district program never writes a
    // draft; it names the fetch still to run instead.
    const fs::path home = core::paths::halvern_home();
    const DistrictCommand command = district_command(home, request.scope, request.period, request.lang);
    const fs::path reports = home / "reports";
    // A document left by an earlier run must not pass for this run's.
    const Snapshot before = snapshot(reports);
    const fs::file_time_type started = fs::file_time_type::clock::now();

    base::ProcessOptions options;
    options.working_dir = command.folder;
    options.separate_errors = true;
    options.timeout = district_launch().limit;
    const std::vector<std::string> args(command.command.begin() + 1, command.command.end());
    const base::ProcessResult run = base::run_process(base::path_from(command.command.front()), args, options);
    if (!run.started) throw std::runtime_error(base::decode_utf8_lossy(run.output));
    if (run.timed_out) {
        const double minutes = static_cast<double>(district_launch().limit.count()) / 60000.0;
        const std::string n = base::format_general(minutes);
        not_built(request.lang,
                  T(request.lang, "halvern did not finish within " + n + " minutes and was stopped. ",
                    "halvern ne s'est pas termin\u00e9 en " + n + " minutes et a \u00e9t\u00e9 arr\u00eat\u00e9. "),
                  run);
    }

    std::string stem = district_stem(reports, request.scope, request.period, request.lang);
    // A Word document open in another program stays as it was; the district
    // program then saves the new one beside it, as "<stem> (revised).docx".
    fs::path docx = reports / base::path_from(stem + ".docx");
    if (!written_now(docx, before, started)) docx = reports / base::path_from(stem + " (revised).docx");
    if (const auto printed = printed_document(base::decode_utf8_lossy(run.output), reports);
        printed && !written_now(docx, before, started) && written_now(*printed, before, started)) {
        docx = *printed;
        stem = markdown_stem_of(docx);
    }
    const fs::path markdown = reports / base::path_from(stem + ".md");
    if (run.exit_code != 0 || !written_now(docx, before, started)) not_built(request.lang, "", run);

    BuildResult out;
    out.markdown = markdown;
    out.docx = docx;
    out.draft = false;
    out.notes = std::vector<std::string>{};
    if (request.fmt == "pptx") {
        const std::string label = core::periods::label(request.period, request.lang);
        const std::string scope(request.scope);
        const std::string place = is_region(scope) ? T(request.lang, "Lowmarch Region", "R\u00e9gion du Basmarche")
                                                   : T(request.lang, scope + " Health District",
                                                       "District de sant\u00e9 " + core::i18n::de_name(scope));
        const std::string footer = T(request.lang, "District health report \u00b7 " + place + " \u00b7 " + label,
                                     "Rapport sanitaire du district \u00b7 " + place + " \u00b7 " + label);
        const std::vector<std::string> skip(std::begin(DISTRICT_DECK_SKIP), std::end(DISTRICT_DECK_SKIP));
        const BuildResult deck = deck_from_markdown(markdown, request.lang, footer, request.scope, skip);
        out.pptx = deck.pptx;
        out.slides = deck.slides;
        out.docx.reset();
    }
    if (out.docx && !out.docx->empty()) out.docx = to_reports(*out.docx);
    if (out.pptx && !out.pptx->empty()) out.pptx = to_reports(*out.pptx);
    return out;
}

}  // namespace corvane::app::actions::builds
