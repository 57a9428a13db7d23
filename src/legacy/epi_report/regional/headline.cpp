// The opening block of section 6 and the body that joins the sections.
#include <algorithm>
#include <cmath>

#include "core/render/markdown.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/regional/regional.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/narrative.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::epi_regional {

using i18n::T;

namespace {

// The names in code-point order, the first four, joined by ", ".
std::string headline_names(std::vector<std::string> names) {
    // Sorts the function's own copy, so the caller's list keeps its order. std::string compares
    // bytes as unsigned values, which for UTF-8 text is the same as code-point order: an accented
    // capital sorts after every plain ASCII letter.
    std::sort(names.begin(), names.end());
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
        if (i) out += ", ";
        // Names go through line_safe because they are set inside a Markdown sentence. The cut at
        // four is silent here, so the callers print the full count next to the names.
        out += core::render::markdown::line_safe(names[i]);
    }
    return out;
}

// Sums the values that are present and skips the absent ones. A sum of exactly 0 comes back as
// absent, which covers an empty list, a list of absent values and a list of zeros alike, so no
// zero denominator is handed on to the coverage calculation.
Value headline_sum(const std::vector<Value>& values) {
    double sum = 0;
    for (const auto& value : values)
        if (value) sum += *value;
    return sum == 0 ? std::nullopt : Value(sum);
}

}  // namespace

// One pass over the districts sorts them into the lists behind the caveats and counts those that
// met the objective. The points then follow in a fixed order: regional coverage, change against
// the earlier period, caveats. Each point is added only when its figures exist, and with no point
// at all the result is empty.
Lines _headline(const Context& ctx, const std::vector<std::string>& districts, const DistrictAntigenValue& value_of,
                const DistrictAntigenValue& target_of, const Completeness& completeness,
                const epi_reference_tables::ScopeTotal* region) {
    std::vector<std::string> over, thin, to_validate;
    std::vector<Value> doses, denominators;
    std::size_t reached = 0;
    for (const auto& district : districts) {
        const Value given = value_of(district, "Penta1");
        const Value wanted = target_of(district, "surviving_infants");
        doses.push_back(given);
        denominators.push_back(wanted);
        const Value coverage = formatting::coverage(given, wanted);
        // The tests from here to the end of the loop are separate ifs, so one district can be
        // named in several caveats, for instance both over 100% and under-reporting.
        if (formatting::is_to_validate(coverage)) to_validate.push_back(district);
        if (coverage && *coverage > 100.0) over.push_back(district);
        // Coverage above 100 does not count as meeting the objective; the district goes to the
        // caveat on doses exceeding the denominator instead. Exactly 100 still counts, so 100.0
        // raises the count while 100.1 goes to the other list.
        if (coverage && *coverage <= 100.0 && *coverage >= epi_vocabulary::OBJECTIVE) ++reached;
        // A district with no completeness entry is not called thin, as nothing is known of its
        // reporting. The limit is strict: 79.9 is listed, 80.0 is not.
        if (auto it = completeness.find(district); it != completeness.end() && it->second < 80.0) thin.push_back(district);
    }
    std::vector<std::string> points;
    // The caller's regional total wins when it is given. Without it, doses and denominators are
    // summed over the districts first and divided once, so large districts weigh more than small
    // ones: 90 of 100 and 100 of 400 make 190 of 500, not the mean of two rates.
    const Value regional = region ? formatting::coverage(region->doses("Penta1"), region->target("surviving_infants"))
                                  : formatting::coverage(headline_sum(doses), headline_sum(denominators));
    // Tested before the plain case so that a doubtful regional figure is announced without its
    // percentage. The count of districts is still given, since it rests on each district's own
    // coverage. An absent regional figure matches neither branch and adds no point.
    if (formatting::is_to_validate(regional)) {
        const std::string of = std::to_string(reached), all = std::to_string(districts.size());
        const std::string objective = std::to_string(static_cast<int>(epi_vocabulary::OBJECTIVE));
        points.push_back(T("To validate: the region's Penta 1 coverage over the period, built on a dose cell below "
                               "zero or holding no number; " + of + " of " + all + " districts met the " + objective +
                               "% objective.",
                           "\u00c0 valider : la couverture Penta 1 de la r\u00e9gion sur la p\u00e9riode, "
                           "calcul\u00e9e sur une case de doses n\u00e9gative ou sans nombre ; " + of +
                               " districts sur " + all + " atteignent l'objectif de " + objective + " %."));
    } else if (regional) {
        const std::string share = formatting::pct(regional);
        const std::string of = std::to_string(reached), all = std::to_string(districts.size());
        const std::string objective = std::to_string(static_cast<int>(epi_vocabulary::OBJECTIVE));
        points.push_back(T("The region reached " + share + " Penta 1 coverage over the period, and " + of + " of " + all +
                               " districts met the " + objective + "% objective.",
                           "La r\u00e9gion atteint " + share + " de couverture Penta 1 sur la p\u00e9riode, et " + of +
                               " districts sur " + all + " atteignent l'objectif de " + objective + " %."));
    }
    // A comparison needs two periods. The codes are sorted as text and the last two taken, so the
    // order in which the history was filled does not matter, but the codes must sort as text in
    // time order.
    if (ctx.history.size() >= 2) {
        std::vector<std::string> held;
        for (const auto& [code, model] : ctx.history) held.push_back(code);
        std::sort(held.begin(), held.end());
        // The code was read from this same map, so the lookup finds it and can be dereferenced
        // directly. What it yields is a pointer to a model that may itself be null, hence the
        // tests below.
        const auto* latest = *ctx.history.find(held.back());
        const auto* earlier = *ctx.history.find(held[held.size() - 2]);
        // An absent total counts as 0, which gives no comparison.
        const double now = latest ? latest->total("Penta1").value_or(0.0) : 0.0;
        const double before = earlier ? earlier->total("Penta1").value_or(0.0) : 0.0;
        const bool unsure = (latest && latest->dose_below_zero("Penta1")) || (earlier && earlier->dose_below_zero("Penta1"));
        // Both totals must be non-zero even for the doubtful case, so a missing period yields no
        // sentence at all. The same condition on the next branch keeps the division by the earlier
        // total from dividing by zero.
        if (unsure && now != 0 && before != 0) {
            const std::string earlier_label = periods::label(held[held.size() - 2], ctx.lang);
            points.push_back(T("To validate: the first doses against " + earlier_label +
                                   ", built on a dose cell below zero or holding no number.",
                               "\u00c0 valider : les premi\u00e8res doses par rapport \u00e0 " + earlier_label +
                                   ", calcul\u00e9es sur une case de doses n\u00e9gative ou sans nombre."));
        } else if (now != 0 && before != 0) {
            // The sign is carried by the word and the figures are printed without it. From 2000 to
            // 1800 the change is -10, which gives "fewer", a difference of 200 and a size of 10.
            // Equal totals give a change of 0 and fall under "more".
            const double change = (now - before) / before * 100.0;
            const std::string way = change < 0 ? T("fewer", "de moins") : T("more", "de plus");
            const std::string difference = formatting::num(std::fabs(now - before));
            const std::string earlier_label = periods::label(held[held.size() - 2], ctx.lang);
            const std::string size = formatting::pct(std::fabs(change));
            // "qu'au trimestre 1 2026", "qu'en mars 2026", "que sur la période de ...".
            const std::string earlier_at = narrative::en_period(earlier_label);
            // French elides "que" before a vowel, so the first letter of the period phrase picks
            // the form. Only "a" and "e" are tested; the elided form carries no space, the full
            // one does.
            const std::string earlier_fr =
                (earlier_at.starts_with("a") || earlier_at.starts_with("e") ? "qu'" : "que ") + earlier_at;
            points.push_back(T("That is " + difference + " " + way + " first doses than " + earlier_label + ", a change of " +
                                   size + ".",
                               "Soit " + difference + " premi\u00e8res doses " + way + " " + earlier_fr +
                                   ", un \u00e9cart de " + size + "."));
        }
    }
    std::vector<std::string> caveats;
    if (!over.empty()) {
        // The count is that of the whole list while the names stop at four: seven districts read
        // as 7 followed by four names.
        const std::string count = std::to_string(over.size()), names = headline_names(over);
        caveats.push_back(T(count + " " + narrative::agree(static_cast<double>(over.size()), "district records", "districts record") +
                                " more doses than their denominator allows (" + names + ")",
                            count + " districts enregistrent plus de doses que leur d\u00e9nominateur ne le permet (" + names + ")"));
    }
    if (!to_validate.empty()) {
        const std::string count = std::to_string(to_validate.size()), names = headline_names(to_validate);
        caveats.push_back(T("the Penta 1 coverage of " + count + " " +
                                narrative::agree(static_cast<double>(to_validate.size()), "district", "districts") +
                                " is to validate, built on a dose cell below zero or holding no number (" + names + ")",
                            "la couverture Penta 1 de " + count + " district(s) est \u00e0 valider, calcul\u00e9e sur "
                            "une case de doses n\u00e9gative ou sans nombre (" + names + ")"));
    }
    if (!thin.empty()) {
        const std::string count = std::to_string(thin.size()), names = headline_names(thin);
        caveats.push_back(T(count + " " + narrative::agree(static_cast<double>(thin.size()), "district reports", "districts report") +
                                " under 80% of what is expected of them (" + names + ")",
                            count + " rapportent moins de 80 % de ce qui est attendu (" + names + ")"));
    }
    if (!caveats.empty()) {
        // The glue goes between caveats and not before the first, so three caveats joined with ";
        // and " read "a; and b; and c". The caveats are written as fragments without a final full
        // stop, which the sentence below adds.
        const auto joined = [&](std::string_view glue) {
            std::string out;
            for (std::size_t i = 0; i < caveats.size(); ++i) out += (i ? std::string(glue) : std::string()) + caveats[i];
            return out;
        };
        points.push_back(T("Before any of these figures is acted on: " + joined("; and ") + ".",
                           "Avant d'agir sur ces chiffres : " + joined(" ; et ") + "."));
    }
    // Leaves before the title is written, so the bold heading never stands over an empty block.
    if (points.empty()) return {};
    Lines lines{T("**What this section shows**", "**Ce que montre cette section**"), ""};
    for (auto& point : points) {
        lines.push_back(std::move(point));
        // The empty line after each point makes it a paragraph of its own in Markdown; without it,
        // neighbouring points would run together.
        lines.emplace_back();
    }
    return lines;
}

// Runs the section builders in the order listed, which is the order of the printed report. The
// list needs builders of one and the same signature, so _headline, with its extra arguments,
// cannot be added to it.
Lines build(const Context& ctx, std::string_view /*source*/) {
    Lines body;
    for (const auto builder : {_framework, _management, _surveillance, _aefi_reporting, _vaccination, _logistics,
                               _communication, _actions_finance})
        for (auto& line : builder(ctx)) body.push_back(std::move(line));
    return body;
}

}  // namespace corvane::legacy::epi_report::epi_regional
