// The regional builder: its district look-ups, the outline, the method
// note, the conclusions and the ranking rows.
#include "products/rh/regional.hpp"

#include <algorithm>
#include <map>

#include "core/i18n.hpp"
#include "core/render/markdown.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/performance_section.hpp"
#include "products/rh/regional_parts.hpp"

namespace corvane::products::rh::regional {

using core::i18n::T;
using namespace document::parts;

// A negative limit counts as 0 instead of wrapping to a huge size. The notes go with the items by
// index; an empty one, or a list shorter than the items, leaves the name bare. Five items with a
// limit of 3 give "A, B, C and 2 more".
std::string names(const std::vector<std::string>& items, int limit, const std::vector<std::string>* notes) {
    std::string out;
    std::size_t shown = std::min(items.size(), static_cast<std::size_t>(std::max(limit, 0)));
    for (std::size_t i = 0; i < shown; ++i) {
        if (i) out += ", ";
        out += document::cell_name(items[i]);
        if (notes != nullptr && i < notes->size() && !(*notes)[i].empty()) out += " (" + (*notes)[i] + ")";
    }
    if (items.size() > shown) {
        std::string more = std::to_string(items.size() - shown);
        out += T(" and " + more + " more", " et " + more + (items.size() - shown == 1 ? " autre" : " autres"));
    }
    return out;
}

// Prepares the look-ups the sections read. by_district keeps pointers to the elements of units, so
// units must not be resized or reordered afterwards.
RegionalBuilder::RegionalBuilder(const Results& results, std::string lang_, std::string stem_)
    : Builder(results, std::move(lang_), std::move(stem_)),
      districts(results.districts) {
    // The region's ratios over its facility-months, as each district's
    // own; a ratio names the districts whose facilities leave months out.
    std::vector<const engine::UnitResult*> all;
    for (const auto& u : units) all.push_back(&u);
    // Ratios, counts and left-out facilities come from one call, so the three describe the same
    // facility-months.
    auto pooled = engine::facility_months_performance(all, results.totals, results.rules);
    district_perf = std::move(pooled.performance);
    district_counts = std::move(pooled.counts);
    district_left_out = std::move(pooled.left_out);
    for (const auto& d : results.districts)
        for (const auto& [key, facilities] : d.left_out) {
            // Passing over empty lists means a key in left_out has at least one district behind
            // it.
            if (facilities.empty()) continue;
            auto* names_left = left_out.find(key);
            if (names_left == nullptr) names_left = &left_out.set(key, {});
            names_left->push_back(d.district);
        }
    for (const auto& d : districts) district_names.push_back(d.district);
    for (const auto& u : units) {
        const std::string* d = u.extra.find("district");
        // A unit without a district goes under the empty name instead of being dropped;
        // quality_rows groups such units the same way.
        std::string key = d == nullptr ? std::string() : *d;
        UnitList* list = by_district.find(key);
        if (list == nullptr) list = &by_district.set(key, {});
        list->push_back(&u);
    }
}

// ---- look-ups ----------------------------------------------------------------

DistrictReports RegionalBuilder::district_reporting(std::string_view name) const {
    // The figures are sums over the district's facilities: one that sent 2 of 3 expected and one
    // that sent 3 of 3 give 5 received of 6. A name with no units returns the default result.
    DistrictReports out;
    const UnitList* list = by_district.find(name);
    if (list == nullptr) return out;
    for (const auto* u : *list) {
        const engine::Reporting* rep = reporting(u->unit);
        // A unit without a reporting record adds nothing to expected or received, so it does not
        // lower the district's rate.
        if (rep == nullptr) continue;
        out.expected += rep->expected;
        out.received += rep->received;
        out.on_time += rep->on_time;
        for (const auto& [month, status] : rep->status) {
            // The first month not submitted is enough, and the break below keeps a facility from
            // being listed once per missing month. A month with a blank status is not taken as
            // missing.
            if (status && *status == engine::NOT_SUBMITTED) {
                out.missing.push_back(u->unit);
                const bool some = std::any_of(rep->forms_missing.begin(), rep->forms_missing.end(),
                                              [](const auto& months) { return !months.empty(); });
                // Pushed even when empty, so that entry i here belongs to entry i of missing.
                // names prints no brackets for an empty note.
                out.form_missing.push_back(some ? not_sent_months(*rep) : std::string());
                break;
            }
        }
    }
    return out;
}

// A month is empty when no facility of the district holds a value in it; one filled facility is
// enough to clear it. When none of them has values at all, every month of the data set is
// returned.
std::vector<std::string> RegionalBuilder::empty_months(std::string_view name) const {
    std::vector<const MonthValues*> held;
    for (const auto& u : ds.units) {
        if (!u.district || *u.district != name) continue;
        if (const MonthValues* months = ds.values.find(u.name)) held.push_back(months);
    }
    std::vector<std::string> out;
    for (const auto& month : ds.months) {
        bool any = false;
        for (const auto* months : held) {
            auto it = months->find(month);
            // A month absent from the map and a month present with nothing but blanks are treated
            // alike.
            if (it != months->end() && !it->second.all_blank()) {
                any = true;
                break;
            }
        }
        if (!any) out.push_back(month);
    }
    return out;
}

// Only shares above zero compete, so a district with nothing flagged gives no result. An equal
// share goes to the greater id, which makes the choice independent of the order of the checks:
// with 10, 40 and 40, the winner is whichever of the last two has the greater id.
std::optional<TopCheck> RegionalBuilder::top_check(const engine::DistrictResult& district) const {
    std::optional<TopCheck> best;
    for (auto entry : district.checks) {
        const auto& share = entry.value.share;
        if (!share || *share <= 0) continue;
        if (!best || *share > best->share || (*share == best->share && entry.id > best->id))
            best = TopCheck{entry.id, *share};
    }
    return best;
}

// Keeps the order of units. An unknown name and a district with nothing urgent both give an empty
// list.
UnitList RegionalBuilder::urgent_units(std::string_view name) const {
    UnitList out;
    const UnitList* list = by_district.find(name);
    if (list == nullptr) return out;
    for (const auto* u : *list)
        if (urgent(*u)) out.push_back(u);
    return out;
}

// The stored class counts only alongside a score; without one the district is grey.
std::string_view RegionalBuilder::district_class(const engine::DistrictResult& district) const {
    return district.score ? district.dq_class : engine::GREY;
}

// One urgent facility turns the district red whatever its score. district_class stays on the score
// alone, so the two can differ for the same district.
std::string_view RegionalBuilder::district_priority(const engine::DistrictResult& district) const {
    return urgent_units(district.district).empty() ? district_class(district) : engine::RED;
}

// Returns pointers into districts, valid as long as the builder leaves that list unchanged.
std::vector<const engine::DistrictResult*> RegionalBuilder::worst_districts() const {
    std::vector<const engine::DistrictResult*> out;
    for (const auto& d : districts) out.push_back(&d);
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) {
        auto key = [](const engine::DistrictResult* d) {
            // False sorts before true, so districts with a score come first, lowest first, and
            // those without go last, ordered by name. Scores of 62, none and 48 come out as 48,
            // 62, none.
            return std::tuple(!d->score.has_value(), d->score.value_or(0.0), std::string_view(d->district));
        };
        return key(a) < key(b);
    });
    return out;
}

// A facility that sent nothing is left out, not counted at 0: shares of 80 and 60 beside a silent
// facility average 70, not 46.7.
std::vector<double> RegionalBuilder::completeness_shares(const engine::DistrictResult& district) const {
    std::vector<double> shares;
    for (const auto& u : district.facilities)
        if (!sent_nothing(u)) shares.push_back(u.completeness_pct);
    return shares;
}

// ---- outline -----------------------------------------------------------------

std::vector<std::string>& RegionalBuilder::build() {
    // The order of the calls is the order of the document. Section numbers are written inside the
    // sections (3 in performance, 10 in conclusions), so moving a call means renumbering as well.
    title_line();
    abbreviations();
    summary();
    method();
    performance();
    deaths();
    reports();
    completeness();
    checks_by_district();
    unusual();
    dq_ranking();
    conclusions();
    plan();
    return lines;
}

// Adds the regional paragraph after the common method note. The 10% and 30% limits are plain text
// here, not read from the rules, so a change of the limits has to be made in both languages too.
void RegionalBuilder::method() {
    Builder::method();
    para(T("**Regional level.** A district's data quality score is the mean of its facilities' scores; its check "
           "results are the share of its assessed facilities flagged (green below 10%, yellow 10\u201329%, red 30% "
           "and above); each of its performance ratios is over its facilities' summed values of the months that "
           "report both of the ratio's lines. Facility detail is in each district's report.",
           "**Niveau régional.** Le score d'un district est la moyenne des scores de ses formations ; ses contrôles "
           "sont la part de ses formations évaluées signalées (vert sous 10 %, jaune 10\u201329 %, rouge à partir de "
           "30 %) ; chacun de ses ratios de performance porte sur les valeurs cumulées de ses formations des mois qui "
           "rapportent les deux lignes du ratio. Le détail par formation figure dans le rapport de chaque district."));
}

void RegionalBuilder::performance() {
    // A district row: its ratios over its facility-months, no
    // impossible-value mark, and the caesarean band of a unit with a theatre
    // (every district has one).
    // Each row names the facility values called impossible that its
    // figures include, which the district's own report marks the same way.
    std::vector<performance_section::PerfRow> rows;
    for (const auto& d : districts) {
        // The fields are filled by position and must follow the order of PerfRow: false is
        // flagged, true is surgery, the first empty braces are left_out and the last are within,
        // filled below.
        rows.push_back({d.district, d.performance, d.bands, d.totals, d.performance_score, d.performance_class, false,
                        true, {}, performance_section::district_counts(d), {}});
        // Valid only until the next push_back, which may move the rows; it is used up within this
        // round.
        auto& within = rows.back().within;
        const UnitList* list = by_district.find(d.district);
        if (list == nullptr) continue;
        // Only the ratios of this table are checked, and an entry is set only when a facility was
        // found, so a key in within has at least one value to name.
        for (const auto& on : performance_section::BUILT_ON()) {
            std::vector<performance_section::Inside> inside;
            for (const auto* u : *list)
                if (performance_section::impossible(u->performance, u->bands, on.key))
                    inside.push_back(performance_section::inside_of(*u, on));
            if (!inside.empty()) within.set(std::string(on.key), std::move(inside));
        }
    }
    const std::string region = T("Region", "Région");
    // The note is a temporary that write receives as a view: it lasts until the call ends and no
    // longer. The counts and left-out lists are passed by address and stay owned by this builder.
    performance_section::write(*this, rows, region, r.totals, district_perf, 3, {"district", "district"},
                               {"districts", "districts"}, left_out_note(), {&district_counts, &district_left_out});
}

// Follows RATIO_NAMES rather than left_out, so the ratios appear in that table's order and a key
// absent from it is not mentioned. When no ratio leaves anything out the text is empty and the
// section gets no lead paragraph.
std::string RegionalBuilder::left_out_note() const {
    std::vector<std::string> items;
    for (const auto& ratio : RATIO_NAMES) {
        const auto* names_left = left_out.find(ratio.key);
        if (names_left == nullptr || names_left->empty()) continue;
        std::vector<std::string> shown;
        for (const auto& d : *names_left) shown.push_back(parts::line(d));
        items.push_back(T(ratio.en, ratio.fr) + T(": ", " : ") + join(shown, ", "));
    }
    if (items.empty()) return {};
    return T("**Regional ratios.** Each regional and district ratio is over the facility-months that report both "
             "of its lines; a facility-month that reports one of them only is left out of it (the district's own "
             "report names the facilities and months). Left out: " + join(items, "; ") + ".",
             "**Ratios régionaux.** Chaque ratio régional et de district porte sur les mois des formations qui "
             "rapportent ses deux lignes ; un mois qui n'en rapporte qu'une en est exclu (le rapport du district "
             "nomme les formations et les mois). Exclus : " + join(items, " ; ") + ".");
}

void RegionalBuilder::conclusions() {
    add({"## 10. " + T("Conclusions and recommendations", "Conclusions et recommandations"), ""});
    std::vector<double> scores;
    std::vector<std::string> red;
    for (const auto& d : districts) {
        // A district without a score enters neither the mean nor the red list; counted as 0 it
        // would pull the mean down.
        if (!d.score) continue;
        scores.push_back(*d.score);
        // Uses the class of the score, not district_priority, so a district that is red only
        // because of an urgent facility is not named here.
        if (d.dq_class == engine::RED) red.push_back(core::render::markdown::cell_safe(d.district));
    }
    std::optional<double> mean;
    // The test avoids dividing by zero when no district has a score; the mean then stays blank.
    // Each district weighs the same whatever its number of facilities: 60 and 81 give 70.5.
    if (!scores.empty()) mean = engine::round1(engine::exact_sum(scores) / static_cast<double>(scores.size()));
    std::string m = document::num(mean, 1);
    std::string reds = red.empty() ? T("none", "aucun") : join(red, ", ");
    // The district report is where facility actions stay (not the district
    // activity report, which holds none of them).
    para(T("Mean district score " + m +
               ". Take the table below to the regional review. Facility actions stay in each district's report.",
           "Score moyen des districts " + m +
               ". Apporter le tableau ci-dessous à la revue régionale. Les actions par formation restent dans le "
               "rapport de chaque district."));
    table(T("Summary of findings and recommendations, " + label, "Synthèse des constats et des recommandations, " + label),
          {T("Area", "Domaine"), T("Finding", "Constat"), T("Recommendation", "Recommandation"), T("Level", "Niveau")},
          {{T("Data quality", "Qualité des données"),
            T("Mean district score " + m + ". Districts in red: " + reds + ".",
              "Score moyen des districts " + m + ". Districts en rouge : " + reds + "."),
            T("Hold a validation session in each red district before the next submission.",
              "Tenir une séance de validation dans chaque district rouge avant la prochaine transmission."),
            T("Region", "Région")}});
}

// Gives one row per district, combined from its facilities' ranks. A unit without a rank is
// skipped, so a district where none has one gets no row.
std::pair<std::vector<engine::QualityRank>, std::string> RegionalBuilder::quality_rows() const {
    auto ranks = r.quality_ranks();
    std::map<std::string, std::vector<engine::QualityRank>> groups;  // code-point order, the empty name first
    for (const auto& u : units) {
        const std::string* d = u.extra.find("district");
        const engine::QualityRank* row = ranks.find(u.unit);
        if (row != nullptr) groups[d == nullptr ? std::string() : *d].push_back(*row);
    }
    std::vector<engine::QualityRank> out;
    for (auto& [district, rows] : groups) {
        // The escaped name is for display only. The look-up below compares the raw key, since an
        // escaped name could differ from the one districts holds.
        out.push_back(engine::combine_ranks(core::render::markdown::cell_safe(district), rows));
        // Completeness as section 6 gives it: pooling every facility would
        // count one that sent nothing at 0, a second figure for one label.
        const auto own = std::find_if(districts.begin(), districts.end(),
                                      [&](const engine::DistrictResult& d) { return d.district == district; });
        // A group whose name is not among the districts, such as facilities without one, keeps the
        // figures combine_ranks gave.
        if (own == districts.end()) continue;
        const std::vector<double> shares = completeness_shares(*own);
        // The sum and the number of facilities must be replaced together: shares of 80 and 60 give
        // 140 and 2. Both are 0 when all the facilities sent nothing.
        out.back().filled = engine::exact_sum(shares);
        out.back().facilities = static_cast<long long>(shares.size());
    }
    return {std::move(out), T("District", "District")};
}

}  // namespace corvane::products::rh::regional
