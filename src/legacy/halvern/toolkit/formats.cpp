// The toolkit's constants, number, grade and heading texts, and the
// numbering of a report's figures.
#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/markdown_safe.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;

const base::Regex& STRING_RX() {
    static const base::Regex rx{R"([Tt][ée]l[ée]phone|Responsable|\bE[- ]?mail\b|\bAdresse\b)", base::Regex::IGNORECASE};
    return rx;
}

// ---- numbers

std::string fmt(double v) { return i18n::fnum(v); }
std::string fmt(std::string_view v) { return i18n::fnum(v); }

namespace {
std::string percent(double n, std::optional<double> d, int decimals) {
    // A whole below zero is no whole: its share is not available.
    if (!d || *d <= 0) return i18n::T("n/a", "n/d");
    return i18n::fpct(100.0 * n / *d, decimals);
}
}  // namespace

std::string pct(double n, std::optional<double> d) { return percent(n, d, 1); }
std::string share(double part, std::optional<double> whole) { return percent(part, whole, 0); }

std::string figure_to_validate(std::string_view what) {
    return i18n::T("_Figure to validate: " + std::string(what) +
                       ". Check the recording with the facilities before publication._",
                   "_Chiffre à valider : " + std::string(what) +
                       ". Vérifier l'enregistrement auprès des formations sanitaires avant publication._");
}

// ---- grades

std::string grade(std::string_view text, double value, double green_at, double amber_at, bool reverse) {
    const char* letter = reverse ? (value <= green_at ? "G" : value <= amber_at ? "Y" : "R")
                                 : (value >= green_at ? "G" : value >= amber_at ? "Y" : "R");
    return std::string("{{") + letter + "}}" + std::string(text);
}

std::string grade_dev(std::optional<double> value, double good, double warn) {
    if (!value) return "\u2014";
    const double v = *value;
    const char* letter = (v >= 0 && v <= good)                             ? "G"
                         : ((v >= -good && v < 0) || (v > good && v <= warn)) ? "Y"
                                                                              : "R";
    return std::string("{{") + letter + "}}" + deviation_text(v);
}

std::string deviation_text(double v, int decimals) {
    // A rate below zero that the decimals shown would round to "0%" keeps
    // its sign with the first decimal that shows it (-0.34 is "-0.3%",
    // -0.04 at one decimal "-0.04%").
    // The text is asked, as it rounds halves as it does (-0.5 is "0%").
    std::string text = i18n::fpct(v, decimals);
    for (int dec = decimals + 1; dec <= decimals + 4 && v < 0 && text.find_first_of("123456789") == std::string::npos;
         ++dec)
        text = i18n::fpct(v, dec);
    return text;
}

std::optional<double> dropout(std::optional<double> a, double b) {
    if (!a || *a == 0) return std::nullopt;
    return 100.0 * (*a - b) / *a;
}

// ---- headings and months

std::string H2(std::string_view en) { return "## " + i18n::TT(en); }
std::string H3(std::string_view en) { return "### " + i18n::TT(en); }

std::string part_of_year(std::string_view part) {
    if (i18n::is_fr() && part.starts_with("Q")) return "T" + std::string(part.substr(1));
    // A month is named as the sentences name months ("Apr", "avril").
    if (part.size() == 2 && base::is_ascii_digits(part)) {
        const int m = std::stoi(std::string(part));
        if (m >= 1 && m <= 12) return month_in_text(month_abbr(m));
    }
    return std::string(part);
}

std::string month_abbr(int m) {
    if (m < 0 || m > 12) throw base::ValueError("month number out of range: " + std::to_string(m));
    return std::string(i18n::is_fr() ? MONTH_ABBR_FR[static_cast<std::size_t>(m)]
                                     : MONTH_ABBR[static_cast<std::size_t>(m)]);
}

std::string month_in_text(std::string_view abbr) {
    if (!i18n::is_fr()) return std::string(abbr);
    for (std::size_t m = 1; m < MONTH_NAME_FR.size(); ++m)
        if (MONTH_ABBR_FR[m] == abbr) return std::string(MONTH_NAME_FR[m]);
    return std::string(abbr);
}

// ---- figures

std::string figure_file_name(int n) { return "fig" + std::string(n >= 0 && n < 10 ? "0" : "") + std::to_string(n) + ".png"; }

Figures::Figures(std::string_view district, std::string_view period) {
    std::string stem = base::safe_file_part(district) + "_" + base::safe_file_part(period);
    if (i18n::is_fr()) stem += "_fr";
    const fs::path common = fs::path("figures") / base::path_from(stem);
    held_ = std::make_shared<base::HeldFolder>(apppaths::data("reports") / common);
    dir_ = held_->path();
    rel_ = common / dir_.filename();
}

std::pair<int, fs::path> Figures::next_path() {
    ++n;
    return {n, dir_ / figure_file_name(n)};
}

std::string Figures::md(std::string_view caption) const {
    std::string folder = base::path_text(rel_);
    for (char& c : folder)
        if (c == '\\') c = '/';
    // A district named "Dunor (Nord)" puts a ")" into the folder: the
    // shared figure line writes such a path in its bracketed form.
    const std::string path = folder + "/" + figure_file_name(n);
    if (auto line = base::figure_line("Figure " + std::to_string(n) + ": " + std::string(caption), path)) return *line;
    throw base::ValueError("The picture path " + path + " cannot be written into a report.");
}

void Figures::give_back() { --n; }

}  // namespace corvane::legacy::halvern::report
