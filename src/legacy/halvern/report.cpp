// The report's entry: the context computed once, the title block, the parts
// in outline order, and the file written at the very end.
#include "legacy/halvern/report.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/markdown_safe.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 13> MONTH_NAME_EN = {
    "",     "January", "February",  "March",   "April",    "May",      "June",
    "July", "August",  "September", "October", "November", "December"};

// The month number of characters 5 and 6 of a month code; a code without a
// month name (00, 13, letters) stops the run with a message rather than
// read past the month tables.
int month_number(std::string_view period) {
    const std::string_view digits = period.size() >= 6 ? period.substr(4, 2) : std::string_view{};
    const int m = base::is_ascii_digits(digits) ? (digits[0] - '0') * 10 + (digits[1] - '0') : 0;
    if (m < 1 || m > 12)
        throw Stop("unrecognised period '" + std::string(period) + "' (use YYYYMM, YYYY, YYYYQn or YYYYSn)");
    return m;
}

// The facilities that reported the period's activity: those its monthly
// forms' entries list. The weekly surveillance lines (MAPE) are read into
// the same document, but a facility that sent only its weekly reports did
// not report the month's activity (the staff note and the recommendations
// count it among those that did not report).
std::vector<std::string> facility_names(const Json& doc) {
    std::set<std::string> names;
    if (auto it = doc.find("indicators"); it != doc.end())
        for (const Json& entry : *it)
            if (auto f = entry.find("facilities");
                f != entry.end() && f->is_object() && monthly_report_line(entry))
                for (const auto& item : f->items()) names.insert(item.key());
    return {names.begin(), names.end()};  // std::string order is code-point order
}

Json read_denominators(std::string_view year) {
    const fs::path file = apppaths::META() / base::path_from("denominators_" + std::string(year) + ".json");
    if (!fs::exists(file))
        throw Stop("missing denominators file " + base::path_text(file) + " — fetch the population export of " +
                   std::string(year) + " (POPULATION_" + std::string(year) + "_LM.csv, or POPULATION_" +
                   std::string(year) + "_<district>.csv for one district) and run halvern again to build it");
    return base::read_json(file);
}

// The district's entry of the profile file, an empty object when the file
// or the entry is absent. A file that is not a JSON object, or an entry
// that is not one, ends the build.
Json read_profile(const fs::path& file, const std::string& orgunit) {
    if (!fs::exists(file)) return Json::object();
    const std::string bytes = base::read_file(file);
    const Json all = base::parse_json_nan(bytes, base::path_text(file.filename()));
    if (!all.is_object()) throw base::ValueError(base::path_text(file.filename()) + ": not a JSON object");
    auto it = all.find(orgunit);
    if (it == all.end()) return Json::object();
    if (!it->is_object())
        throw base::ValueError(base::path_text(file.filename()) + ": the profile of " + orgunit + " is not an object");
    return *it;
}

// The profile's value under `key` when it has the JSON type asked for; its
// absence gives `fallback`, another type ends the build.
Json profile_field(const Json& profile, const char* key, Json fallback, bool object) {
    auto it = profile.find(key);
    if (it == profile.end() || it->is_null()) return fallback;
    if (object ? !it->is_object() : !it->is_array())
        throw base::ValueError(std::string("district profile: '") + key + "' is not " +
                               (object ? "an object" : "a list"));
    return *it;
}

Written write_report(Context& ctx, std::ostream& out) {
    const fs::path out_dir = apppaths::data("reports");
    fs::create_directories(out_dir);
    clear_abandoned_temporaries(out_dir);
    // Named as the figure folder is, through the shared sanitiser.
    const fs::path path = out_dir / base::path_from(base::safe_file_part(ctx.district) + "_" +
                                                    base::safe_file_part(ctx.period) +
                                                    (i18n::is_fr() ? "_fr" : "") + ".md");
    std::string text;
    for (std::size_t i = 0; i < ctx.L.size(); ++i) {
        if (i) text += '\n';
        text += ctx.L[i];
    }
    base::write_file_atomic(path, base::text_file_line_ends(text));
    ctx.figs->clear_others();
    out << "report: " << base::path_text(path) << " (" << ctx.L.size() << " lines, " << ctx.figs->n
        << " figures)\n";
    return {path, std::move(text), ctx.figs->hold()};
}

}  // namespace

PeriodKind period_kind(std::string_view period) {
    if (period.size() == 4 && base::is_ascii_digits(period)) return PeriodKind::annual;
    if (period.size() == 6 && base::is_ascii_digits(period.substr(0, 4)) && (period[4] == 'Q' || period[4] == 'S') &&
        base::is_ascii_digits(period.substr(5)))
        return PeriodKind::part_year;
    return PeriodKind::month;
}

std::string district_display_name(std::string_view orgunit) {
    static const base::Regex prefix("^District[ _]");
    return base::to_upper(prefix.sub("", orgunit, 1));
}

std::string title_case(std::string_view text) { return base::to_title(text); }

std::pair<std::string, std::string> title_and_label(std::string_view period, std::string_view dname_view) {
    const std::string year(period.substr(0, std::min<std::size_t>(4, period.size())));
    const std::string dname(dname_view);
    switch (period_kind(period)) {
        case PeriodKind::annual:
            return {i18n::T("ANNUAL REPORT OF " + dname + " HEALTH DISTRICT, " + year,
                            "RAPPORT ANNUEL DU DISTRICT DE SANTÉ DE " + dname + ", " + year),
                    i18n::T("the year " + year, "l'année " + year)};
        case PeriodKind::part_year: {
            const std::string part = part_of_year(period.substr(4));
            return {i18n::T(dname + " HEALTH DISTRICT — ACTIVITY REPORT, " + part + " " + year,
                            "DISTRICT DE SANTÉ DE " + dname + " — RAPPORT D'ACTIVITÉS, " + part + " " + year),
                    part + " " + year};
        }
        case PeriodKind::month: {
            const int m = month_number(period);
            const std::string mn(MONTH_NAME_EN[m]);
            const std::string mnf(MONTH_NAME_FR[m]);
            return {i18n::T("MONTHLY REPORT OF " + dname + " HEALTH DISTRICT, " + base::to_upper(mn) + " " + year,
                            "RAPPORT MENSUEL DU DISTRICT DE SANTÉ DE " + dname + ", " + base::to_upper(mnf) + " " +
                                year),
                    i18n::T(mn + " " + year, mnf + " " + year)};
        }
    }
    return {};
}

std::string rates_district(std::string_view orgunit) {
    std::string out(orgunit);
    for (std::size_t at; (at = out.find("District ")) != std::string::npos;) out.erase(at, 9);
    return out;
}

long long round_half_even(double v) { return static_cast<long long>(std::nearbyint(v)); }

std::vector<std::string> blank_rows(std::size_t ncols, std::size_t n) {
    std::string row = "|";
    for (std::size_t i = 0; i < ncols; ++i) row += "   |";
    return std::vector<std::string>(n, row);
}

Written main(std::string_view district_view, std::string_view period_view, std::optional<std::string_view> prev_period,
             std::string_view lang, std::ostream& out, const Options& options) {
    i18n::set_lang(lang);

    Context ctx;
    ctx.district = std::string(district_view);
    ctx.period = std::string(period_view);

    std::optional<Json> doc = load(ctx.district, ctx.period);
    if (!doc || doc->empty())
        throw Stop("missing out JSON for " + ctx.district + " " + ctx.period + " — run parse first");
    ctx.doc = std::move(*doc);
    if (prev_period && !prev_period->empty()) {
        ctx.prev_doc = load(ctx.district, *prev_period);
        // Its ANC4 counted per facility-month on the form each sent it on,
        // as this period's is.
        if (ctx.prev_doc) keep_months_on_later_form(*ctx.prev_doc, ctx.district, *prev_period);
    }
    ctx.year = ctx.period.substr(0, std::min<std::size_t>(4, ctx.period.size()));
    ctx.denoms = read_denominators(ctx.year);

    const std::string orgunit = ctx.doc.value("orgunit", std::string());
    auto entry = ctx.denoms.is_object() ? ctx.denoms.find(orgunit) : ctx.denoms.end();
    ctx.dpop = ctx.denoms.is_object() && entry != ctx.denoms.end() && entry->is_object() ? *entry : Json::object();
    ctx.facs = facility_names(ctx.doc);
    if (auto m = ctx.doc.find("months_included"); m != ctx.doc.end() && m->is_number()) ctx.months = m->get<int>();
    ctx.dname = district_display_name(orgunit);
    // The month's name is checked before anything is created.
    std::tie(ctx.title, ctx.plabel) = title_and_label(ctx.period, ctx.dname);
    ctx.figs.emplace(ctx.district, ctx.period);
    ctx.trend.emplace(ctx.district, ctx.period);
    // A period's sums can hide a month in which a facility's part passed its
    // whole (a whole left blank beside the others' months): the period's
    // document keeps those facility-months for every figure counted from it.
    std::vector<std::pair<std::string, const Json*>> month_docs;
    for (const std::string& month : ctx.trend->months()) month_docs.emplace_back(month, ctx.trend->doc(month));
    keep_months_past_whole(ctx.doc, month_docs);

    const std::string generated = ctx.doc.value("generated", std::string());
    const std::string date = generated.substr(0, std::min<std::size_t>(10, generated.size()));
    ctx.L = {
        "# " + base::line_safe(ctx.title),
        i18n::T("**Lowmarch Region, Rezurado** — District Health Service — generated " + date + ".",
                "**Région du Basmarche, Ririvivo** — Service de Santé de District — généré le " + date + "."),
        i18n::T("_All figures computed deterministically from DHIS2 exports; interpretations are "
                "template-computed and must be reviewed by the district team before publication._",
                "_Tous les chiffres sont calculés de manière déterministe à partir des exports DHIS2 ; les "
                "interprétations sont générées par gabarit et doivent être revues par l'équipe de district avant "
                "publication._"),
        "",
    };

    const fs::path prof_path = options.profile_file ? *options.profile_file : apppaths::res("district_profiles.json");
    ctx.profile = read_profile(prof_path, orgunit);
    ctx.prof_facs = profile_field(ctx.profile, "facilities", Json::object(), true);
    ctx.trend->set_closures(closures_of(ctx.profile));
    ctx.areas = profile_field(ctx.profile, "health_areas", Json::array(), false);
    auto total = ctx.dpop.find("Population_Totale (les deux sexe)");
    ctx.pop = total != ctx.dpop.end() ? *total : Json(nullptr);
    // The areas whose facilities are counted but whose population the band
    // map lacks travel with it, for every section that divides by it.
    mark_population_gap(ctx.dpop, areas_without_population(ctx.dpop, ctx.profile, ctx.doc));
    // And the facilities' areas, against which the earlier years'
    // populations of the series across years are told apart.
    keep_facility_areas(ctx.dpop, ctx.profile);

    introduction(ctx);
    human_resources(ctx);
    completeness_and_timeliness(ctx);
    key_coverage(ctx);
    outline_sections(ctx);
    closing_sections(ctx);

    return write_report(ctx, out);
}

}  // namespace corvane::legacy::halvern::report
