// The review document's builder: its derived facts, the line primitives,
// the table cells and the questions the sections ask about one facility.
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>

#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "core/render/markdown.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using engine::Status;
using parts::blank;

namespace {

struct ClassRow {
    std::string_view cls, mark, symbol;
};
// One row per class word: marker letter and symbol.
constexpr std::array<ClassRow, 5> CLASSES = {{
    {engine::GREEN, "g", "\u2714"},
    {engine::YELLOW, "y", "!"},
    {engine::RED, "r", "\u2716"},
    {engine::GREY, "n", "\u2013"},
    {engine::LIGHT, "a", "n/a"},
}};

const ClassRow& class_row(std::string_view cls) {
    for (const auto& row : CLASSES)
        if (row.cls == cls) return row;
    throw std::invalid_argument("not a class word: '" + std::string(cls) + "'");
}


std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// ---- cells -------------------------------------------------------------------

std::string_view mark(std::string_view cls) { return class_row(cls).mark; }
std::string_view symbol(std::string_view cls) { return class_row(cls).symbol; }

std::string_view status_class(Status status) {
    switch (status) {
        case Status::OK: return engine::GREEN;
        case Status::SOFT: return engine::YELLOW;
        case Status::HARD: return engine::RED;
        case Status::NAS: return engine::GREY;
        case Status::NAP: return engine::LIGHT;
    }
    return engine::GREY;
}

int status_rank(Status status) {
    switch (status) {
        case Status::HARD: return 0;
        case Status::SOFT: return 1;
        case Status::NAS: return 2;
        case Status::NAP: return 3;
        case Status::OK: return 4;
    }
    return 4;
}

int priority_order(std::string_view cls) {
    if (cls == engine::RED) return 0;
    if (cls == engine::GREY) return 1;
    if (cls == engine::YELLOW) return 2;
    if (cls == engine::GREEN) return 3;
    return -1;
}

std::string_view check_heading(std::string_view id) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> HEADINGS = {{
        {"C1", "7.1"}, {"C2", "7.2"}, {"C3", "7.3"}, {"C4", "7.4"}, {"C5", "7.5"},
        {"C6", "7.6"}, {"C7", "7.7"}, {"C8", "7.8"}, {"C9", "7.9"}, {"M1", "7.10"},
        {"M2", "7.11"}, {"M3", "7.12"}, {"M4", "7.13"}, {"M5", "7.14"}, {"M6", "7.15"},
    }};
    for (const auto& [cid, heading] : HEADINGS)
        if (cid == id) return heading;
    return {};
}

std::string check_span(const std::vector<std::string_view>& ids, bool across) {
    std::vector<std::string> items;
    for (std::size_t start = 0; start < ids.size();) {
        std::size_t end = start + 1;
        while (end < ids.size() && engine::check_index(ids[end]) == engine::check_index(ids[end - 1]) + 1 &&
               (across || ids[end].front() == ids[start].front()))
            ++end;
        if (end - start >= 3) {
            items.push_back(std::string(ids[start]) + core::i18n::T(" to ", " à ") + std::string(ids[end - 1]));
        } else {
            for (std::size_t k = start; k < end; ++k) items.emplace_back(ids[k]);
        }
        start = end;
    }
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) out += k + 1 < items.size() ? ", " : core::i18n::T(" and ", " et ");
        out += items[k];
    }
    return out;
}

std::string shade(std::optional<std::string_view> cls, std::string_view text, bool with_symbol) {
    if (!cls) return text.empty() ? std::string(DASH) : std::string(text);
    const ClassRow& row = class_row(*cls);
    std::string marker = "{{" + std::string(row.mark) + "}}";
    if (*cls == engine::LIGHT) return rtrim(marker + " " + (text.empty() ? std::string("n/a") : std::string(text)));
    if (with_symbol || text.empty()) return rtrim(marker + " " + std::string(row.symbol) + " " + std::string(text));
    return marker + " " + std::string(text);
}

std::string num(std::optional<double> value, int dec) {
    if (blank(value)) return std::string(DASH);
    return core::i18n::fnum(*value, dec);
}

std::string pc(std::optional<double> value, int dec) {
    if (blank(value)) return std::string(DASH);
    return core::i18n::fpct(*value, dec);
}

std::string count_text(long long n) { return core::i18n::fnum(static_cast<double>(n), 0); }

std::string counted(long long n, std::string_view one_en, std::string_view many_en, std::string_view one_fr,
                    std::string_view many_fr) {
    return count_text(n) + " " + T(std::string(n == 1 ? one_en : many_en), std::string(n == 1 ? one_fr : many_fr));
}

std::string class_word(std::string_view cls) {
    if (cls == engine::RED) return T("Red", "Rouge");
    if (cls == engine::YELLOW) return T("Yellow", "Jaune");
    if (cls == engine::GREEN) return T("Green", "Vert");
    if (cls == engine::GREY) return T("Not scored", "Non noté");
    throw std::invalid_argument("not a facility class: '" + std::string(cls) + "'");
}

std::vector<const engine::UnitResult*> worst_first(const std::vector<const engine::UnitResult*>& units) {
    struct Keyed {
        bool unscored;
        double score;
        std::string folded;
        const engine::UnitResult* unit;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(units.size());
    for (const auto* u : units)
        keyed.push_back({!u->scored(), u->scored() ? *u->score : 0.0, base::casefold(u->unit), u});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.unscored != b.unscored) return !a.unscored;
        if (a.score != b.score) return a.score < b.score;
        return a.folded < b.folded;  // UTF-8 bytes order as code points
    });
    std::vector<const engine::UnitResult*> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(k.unit);
    return out;
}

// ---- the builder ---------------------------------------------------------------

Builder::Builder(const Results& results, std::string lang_, std::string stem_)
    : r(results), rules(results.rules), ds(results.dataset), lang(std::move(lang_)), stem(std::move(stem_)),
      units(results.units), clock([] { return base::local_time_now(); }) {
    label = core::periods::label(ds.period, lang);
    monthly = ds.months.size() == 1;
    mpdsr_mapped = rules.is_mapped(Var::MAT_DEATHS_HF) && rules.is_mapped(Var::LIVE_BIRTHS);
    for (Var v : {Var::MAT_DEATHS_HF, Var::MAT_DEATHS_NOTIFIED, Var::STILLBIRTH_FRESH, Var::STILLBIRTH_MACERATED,
                  Var::NEONATAL_DEATHS_EARLY}) {
        if (!is_blank(r.totals[v])) {
            deaths_held = true;
            break;
        }
    }
    mpdsr_on = mpdsr_mapped && deaths_held;
    district_window = district_window_();
    district_mpdsr = engine::mpdsr_unit(r.totals, district_window, rules);
    {
        std::vector<const engine::UnitResult*> all;
        for (const auto& u : units) all.push_back(&u);
        auto pooled = engine::facility_months_performance(all, r.totals, rules);
        district_perf = std::move(pooled.performance);
        district_counts = std::move(pooled.counts);
        district_left_out = std::move(pooled.left_out);
    }
    std::set<std::string_view> reporting_names;
    for (const auto& u : units) {
        if (u.status == engine::REPORTED) {
            reporting_units.push_back(&u);
            reporting_names.insert(u.unit);
        }
    }
    for (const auto& o : r.outliers) {
        if (!reporting_names.contains(o.unit)) continue;
        outliers.push_back(&o);
        outliers_by_unit[o.unit].push_back(&o);
    }
}

Values Builder::district_window_() const {
    if (!monthly) return r.totals;
    std::vector<Values> maps;
    for (const auto& u : ds.units)
        for (auto& v : ds.window_list(ds.window_months, u.name)) maps.push_back(std::move(v));
    return engine::sum_months(maps, rules.layout());
}

void Builder::add(std::initializer_list<std::string_view> given) {
    for (auto line : given) lines.emplace_back(line);
}
void Builder::add(std::string_view line) { lines.emplace_back(line); }

void Builder::para(std::string_view text) { add({text, ""}); }
void Builder::note(std::string_view text) { add({"> " + std::string(text), ""}); }
void Builder::action(std::string_view text) { add({">! " + std::string(text), ""}); }

void Builder::figure(std::string_view caption, const std::filesystem::path& path) {
    std::string p = base::path_text(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    add({core::render::markdown::figure_line(caption, p), ""});
}

void Builder::table(std::string_view caption, const std::vector<std::string>& header,
                    const std::vector<std::vector<std::string>>& rows, const std::vector<int>& right, bool matrix) {
    auto row_line = [](const std::vector<std::string>& cells) {
        std::string line = "| ";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) line += " | ";
            line += cells[i];
        }
        return line + " |";
    };
    add("*Table: " + std::string(caption) + "*");
    if (matrix) add("[[MATRIX]]");
    add(row_line(header));
    std::string align = "|";
    for (std::size_t i = 0; i < header.size(); ++i) {
        bool is_right = std::find(right.begin(), right.end(), static_cast<int>(i)) != right.end();
        align += is_right ? "---:" : "---";
        align += "|";
    }
    add(align);
    for (const auto& row : rows) add(row_line(row));
    add("");
}

std::filesystem::path Builder::figure_dir() const {
    if (!figures_)
        figures_ = std::make_unique<base::HeldFolder>(core::paths::figures_dir() /
                                                      base::path_from(base::safe_file_part(stem)));
    return figures_->path();
}

const engine::Reporting* Builder::reporting(std::string_view unit) const {
    const auto* entry = r.reporting.find(unit);
    if (entry == nullptr || !entry->has_value()) return nullptr;
    return &**entry;
}

std::string Builder::month_names(const std::vector<std::string>& months) const {
    std::string out;
    for (const auto& m : months) {
        std::string word = core::periods::label(m, lang);
        word = word.substr(0, word.find(' '));
        // The first three characters (code points) of the month's name.
        std::size_t end = 0;
        for (int n = 0; n < 3 && end < word.size(); ++n) {
            ++end;
            while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) ++end;
        }
        if (!out.empty()) out += ", ";
        out += word.substr(0, end);
    }
    return out;
}

std::string Builder::not_sent_months(const engine::Reporting& rep) const {
    std::vector<std::string> whole;
    for (const auto& [month, word] : rep.status) {
        if (!word || *word != engine::NOT_SUBMITTED) continue;
        if (!rep.some_form_missing(month)) whole.push_back(month);
    }
    std::vector<std::string> forms;
    for (std::size_t f = 0; f < rep.forms_missing.size(); ++f) {
        if (rep.forms_missing[f].empty()) continue;
        std::string form(texts::RMA_FORMS[f]);
        forms.push_back(monthly ? form : form + ", " + month_names(rep.forms_missing[f]));
    }
    std::string out = monthly ? std::string() : month_names(whole);
    for (const auto& form : forms) out += (out.empty() ? "" : "; ") + form;
    return out;
}

std::string Builder::form_not_sent(const engine::Reporting& rep, std::size_t form) const {
    return std::string(texts::RMA_FORMS[form]) + ", " + month_names(rep.forms_missing[form]);
}

bool Builder::rh_form_missing(std::string_view unit, std::string_view month) const {
    const auto* rep = reporting(unit);
    return rep != nullptr && rep->form_missing(RH_FORM_AT, month);
}

std::string_view Builder::unit_class(const engine::UnitResult& unit) const {
    return unit.scored() ? unit.dq_class : engine::GREY;
}

bool Builder::urgent(const engine::UnitResult& unit) const {
    if (notified_not_on_rma(unit) != nullptr) return true;
    if (!mpdsr_on) return false;
    auto get = [&](std::string_view key) -> std::optional<double> {
        const auto* v = unit.mpdsr.find(key);
        return v == nullptr ? std::nullopt : *v;
    };
    auto window = get("maternal_deaths_window");
    if (blank(window) || *window == 0) return false;
    auto d7 = get("D7"), d8 = get("D8");
    return blank(d7) || *d7 < 100 || blank(d8) || *d8 < 100;
}

std::string_view Builder::priority(const engine::UnitResult& unit) const {
    return urgent(unit) ? engine::RED : unit_class(unit);
}

std::vector<std::pair<std::string_view, const engine::PeriodCheck*>> Builder::flagged(
    const engine::UnitResult& unit) const {
    std::vector<std::pair<std::string_view, const engine::PeriodCheck*>> out;
    for (auto e : unit.checks)
        if (e.value.flagged()) out.emplace_back(e.id, &e.value);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        bool ah = a.second->status == Status::HARD, bh = b.second->status == Status::HARD;
        if (ah != bh) return ah;
        return a.first < b.first;
    });
    return out;
}

const engine::PeriodCheck* Builder::notified_not_on_rma(const engine::UnitResult& unit) const {
    const auto* m4 = unit.checks.find("M4");
    if (m4 == nullptr || m4->code != "md_notified_not_on_rma") return nullptr;
    return m4;
}

std::string Builder::check_comment(const engine::PeriodCheck& check, std::string_view id) const {
    bool extra = texts::pair_labels(id).has_value();
    std::string text = extra ? texts::extra_message(id, check.code, std::span<const long long>(check.args.begin(),
                                                                                                check.args.size()))
                             : texts::message(check.code,
                                              std::span<const long long>(check.args.begin(), check.args.size()));
    if (!text.empty() && !monthly && check.month && check.flagged())
        return core::periods::label(*check.month, lang) + ": " + text;
    return text;
}

}  // namespace corvane::products::rh::document
