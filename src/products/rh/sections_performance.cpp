// Section 3, programme performance: the frame, the seven subsections and
// the district builder's rows.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/rh/charts.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/engine/engine.hpp"
#include "products/rh/performance_section.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::performance_section {

using core::i18n::T;
using document::Builder;
using document::DASH;
using document::parts::blank;

namespace {

// Just over 100, so that a ratio equal to 100 but for floating-point rounding is not treated as
// exceeding it: 100.0000000001 stays below the limit and 100.5 is over. cell() uses it for the
// values to verify, and the postnatal charts use it for the red bars.
constexpr double OVER_100 = 100.000000001;


// An indicator a subsection reads directly: the row must carry the key
// (std::out_of_range otherwise); none when absent.
std::optional<double> at(const engine::Indicators& map, std::string_view key) {
    // A value that blank() rejects comes back as an empty optional. Callers can then test the
    // result on its own and dereference it, without a second call to blank().
    const auto& v = map.at(key);
    return blank(v) ? std::nullopt : v;
}
// An indicator that may be missing from the map.
std::optional<double> find(const engine::Indicators& map, std::string_view key) {
    // A key that is not in the map and a key holding a blank give the same empty result. The sort
    // and impossible() use this form, so a row without the key counts as having no value.
    const auto* v = map.find(key);
    return v == nullptr || blank(*v) ? std::nullopt : *v;
}
// Two situations give an empty result here: the key is absent, or it is present with no band.
// cell() treats both as uncoloured, but impossible() needs to tell them apart and so looks into
// the map itself first.
std::optional<std::string_view> band_of(const engine::Bands& bands, std::string_view key) {
    const auto* b = bands.find(key);
    return b == nullptr ? std::nullopt : *b;
}
std::optional<double> total(const Values& totals, Var v) { return document::parts::total(totals, v); }
// Strict, as is its twin below: exactly 100 is not above 100 and exactly 50 is not below 50. A
// blank gives false in both, so a facility that reported nothing is not named among the low or the
// high ones.
bool above(std::optional<double> v, double limit) { return !blank(v) && *v > limit; }
bool below(std::optional<double> v, double limit) { return !blank(v) && *v < limit; }

std::string capitalised(std::string_view word) {
    std::string out(word);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold. Only the first byte is touched, which suits words that start with an
    // ASCII letter, such as "facility" and "formation".
    if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// Rows in the given order, each name case-folded once.
std::vector<std::pair<std::string, const PerfRow*>> folded(const std::vector<const PerfRow*>& rows) {
    std::vector<std::pair<std::string, const PerfRow*>> out;
    for (const PerfRow* r : rows) out.emplace_back(base::casefold(r->name), r);
    return out;
}

// The pointers refer to the caller's vector and stay valid as long as it is neither resized nor
// destroyed. The sorted and filtered lists of the section are made of such pointers, so no row is
// copied.
std::vector<const PerfRow*> pointers(const std::vector<PerfRow>& rows) {
    std::vector<const PerfRow*> out;
    for (const auto& r : rows) out.push_back(&r);
    return out;
}

// Stable sort on (value, folded name), ascending or, with `descending`,
// highest value first and equal values by folded name ascending.
std::vector<const PerfRow*> by_value(const std::vector<const PerfRow*>& rows,
                                     const std::function<double(const PerfRow&)>& value, bool descending) {
    // Folded names settle ties so that the order does not depend on how the rows arrived. With A
    // at 12, b at 12 and C at 30, descending gives C, A, b and ascending gives A, b, C.
    auto keyed = folded(rows);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        // value is called on both rows at each comparison and has to return a number for every
        // row. The caesarean and score charts drop the blank rows before they call by_value,
        // because their functions dereference the optional.
        double va = value(*a.second), vb = value(*b.second);
        if (va != vb) return descending ? va > vb : va < vb;
        return a.first < b.first;
    });
    std::vector<const PerfRow*> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

// Declared early because Section::cascade calls it, while its body stands further down in the
// reopened unnamed namespace, which is the same namespace within one source file.
std::vector<const PerfRow*> worst_of(const std::vector<const PerfRow*>& rows, std::string_view key, bool reverse);

// Alphabetical order on the folded names. The sort is stable, so two rows whose names fold to the
// same text keep the order in which they came.
std::vector<const PerfRow*> by_name(const std::vector<const PerfRow*>& rows) {
    auto keyed = folded(rows);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const PerfRow*> out;
    for (const auto& k : keyed) out.push_back(k.second);
    return out;
}

// The LARC target as the settings hold it: a number other than 0, else 100.
std::pair<double, std::string> larc_target(const variables::Rules& rules) {
    // Returns the target as a number for comparisons and as text for the sentence. The text is the
    // number as the configuration writes it, so 60 prints as "60" and 62.5 as "62.5", without
    // trailing zeros. A target that is absent, not a number or 0 gives the default of 100.
    const auto& config = rules.config();
    if (config.is_object()) {
        auto it = config.find("larc_target");
        if (it != config.end() && it->is_number() && it->get<double>() != 0) return {it->get<double>(), it->dump()};
    }
    return {100.0, "100"};
}

struct Group {
    std::string_view en, fr;
    std::vector<std::string_view> variables;  // empty: the settings' LARC list
};
// The order fixes the order of the chart's series and settles ties for the largest group in
// method_mix. Six groups are assumed by the array of sums there. The LARC entry leaves its list
// empty on purpose: group_sum and group_label both read emptiness as the sign to use the LARC list
// of the settings.
const std::array<Group, 6>& method_groups() {
    static const std::array<Group, 6> groups = {{
        {"Pills / EC", "Pilules / PdL", {"FP_PROGESTIN_PILL", "FP_ESTRO_PROGESTIN_PILL", "FP_MORNING_AFTER"}},
        {"Injectables", "Injectables", {"FP_IM_INJECTION", "FP_SC_INJECTION"}},
        {"LARC", "MLDR", {}},
        {"Permanent", "Définitives", {"FP_TUBAL_LIGATION", "FP_VASECTOMY"}},
        {"Condoms", "Préservatifs", {"FP_MALE_CONDOM", "FP_FEMALE_CONDOM"}},
        {"Natural", "Naturelle", {"FP_NATURAL_METHOD"}},
    }};
    return groups;
}

// One call of `write`: its arguments and what the subsections share.
class Section {
public:
    // The builder, rows, totals and indicators are kept as references, so they must outlive the
    // object; write() respects this by building and running it in one expression. The aggregate's
    // name is copied. The plural is turned into text in the body, once, because nearly every
    // sentence uses it.
    Section(Builder& b, const std::vector<PerfRow>& rows, std::string_view aggregate, const Values& totals,
            const engine::Indicators& perf, int number, Twin unit_word, Twin plural, Pooling pooling)
        : b_(b), rules_(b.rules), rows_(rows), aggregate_(aggregate), totals_(totals), perf_(perf),
          number_(number), unit_word_(unit_word), plural_(plural), pooling_(pooling) {
        units_ = T(plural_.first, plural_.second);
        figure_dir_ = b_.figure_dir();
        stem_ = b_.stem;
    }

    // Runs the subsections in printed order. Two of them are tied: family_planning must come
    // before method_mix, since it sets the flag that lets the mix be drawn. An empty lead adds no
    // paragraph.
    void run(std::string_view lead) {
        b_.add({"## " + std::to_string(number_) + ". " + T("Programme performance", "Performance du programme"), ""});
        if (!lead.empty()) b_.para(lead);
        // The dagger is explained only when some row carries it. name() and chart_name() test the
        // same flag, so a mark in a table or on a chart has its explanation at the head of the
        // section.
        if (std::any_of(rows_.begin(), rows_.end(), [](const PerfRow& r) { return r.flagged; }))
            b_.para(T("Read these figures with the data quality sections: " + units_ +
                          " with an impossible value (section 7) are marked \u2020.",
                      "Lire ces chiffres avec les sections sur la qualité des données : les " + units_ +
                          " ayant une valeur impossible (section 7) sont marquées \u2020."));
        antenatal();
        delivery();
        caesarean();
        postnatal();
        family_planning();
        method_mix();
        score();
    }

private:
    Builder& b_;
    const variables::Rules& rules_;
    const std::vector<PerfRow>& rows_;
    std::string aggregate_;
    const Values& totals_;
    const engine::Indicators& perf_;
    int number_;
    Twin unit_word_, plural_;
    // Points to the aggregate's ratio counts and to what was left out of them. Either pointer may
    // be null, and the readers test for that and then print the plain percentage.
    Pooling pooling_;
    std::string units_;
    std::filesystem::path figure_dir_;
    std::string stem_;
    // True once the family-planning table has been written. It stays false when that subsection
    // found no value, and method_mix then writes its short sentence even if method counts exist.
    bool methods_shown_ = false;

    // ---- the local functions ----
    std::string name(const PerfRow& r) const {
        // The dagger is added after cell_name has treated the name for a table cell, so the mark
        // is not itself subject to that treatment.
        return document::cell_name(r.name) + (r.flagged ? " \u2020" : "");
    }
    // A unit's label on a chart (a picture: no Markdown to escape).
    std::string chart_name(const PerfRow& r, bool mark = true) const {
        // mark is set to false by the method-mix chart, which shows names without the dagger.
        return texts::facility(r.name) + (mark && r.flagged ? " \u2020" : "");
    }
    // The names keep the order of the given rows and carry no dagger. They go into running
    // sentences, where shown_name is used in place of the table-cell form.
    std::string listed(const std::vector<const PerfRow*>& rows) const {
        std::vector<std::string> names;
        for (const PerfRow* r : rows) names.push_back(document::shown_name(r->name));
        return document::parts::join(names, ", ");
    }
    // Gives the count with the right form of the unit, as "1 facility" or "12 facilities". The
    // sentences built around it choose their verb separately by testing for a count of one.
    std::string how_many(std::size_t count) const {
        if (count == 1) return "1 " + T(unit_word_.first, unit_word_.second);
        return document::count_text(static_cast<long long>(count)) + " " + units_;
    }
    void interpret(std::string_view text) {
        b_.note("**" + T("Interpretation.", "Interprétation.") + "** " + std::string(text));
    }
    // The section number comes from the caller, so the same code can stand at another place in a
    // document: with number 3 and k equal to 1 the line begins "### 3.1".
    void heading(int k, std::string_view en, std::string_view fr) {
        b_.add({"### " + std::to_string(number_) + "." + std::to_string(k) + " " + T(en, fr), ""});
    }
    std::string bold_aggregate() const { return "**" + aggregate_ + "**"; }
    std::string unit_header() const { return T(capitalised(unit_word_.first), capitalised(unit_word_.second)); }
    // Returned as a string, not a view, so that it can be joined with literals by +. The English
    // and French words are both needed at once because each caption is built in both languages
    // before one is chosen.
    std::string unit_en() const { return std::string(unit_word_.first); }
    std::string unit_fr() const { return std::string(unit_word_.second); }
    // Keeps the order of the rows, so the lists of names in the sentences follow the caller's
    // order and not the worst-first order of the table above them.
    std::vector<const PerfRow*> where(const std::function<bool(const PerfRow&)>& keep) const {
        std::vector<const PerfRow*> out;
        for (const auto& r : rows_)
            if (keep(r)) out.push_back(&r);
        return out;
    }
    std::filesystem::path chart_path(std::string_view suffix) const {
        return figure_dir_ / base::path_from(stem_ + std::string(suffix));
    }
    // A chart of `count` units at `per` inches a unit: one figure, or, when
    // one would stand taller than a page, several of consecutive units in
    // the same order (parts as even as they go, "_2.png" on from the
    // second), each captioned "(1 of 2)"; `draw(from, to, path)` draws the
    // units [from, to) into path and returns it.
    template <class Draw>
    void figures(std::size_t count, double per, std::string_view suffix, const std::string& caption, Draw draw) {
        // The number of units that fit one page depends on the height each takes: grouped bars
        // pass a larger or smaller figure than plain ones, and the split adapts to it.
        const std::size_t most = charts::most_units(per);
        // Both divisions round up. With at most 20 units a figure, 41 units need (41 + 19) / 20 =
        // 3 parts of (41 + 2) / 3 = 14, giving 14, 14 and 13 instead of 20, 20 and 1. Since each
        // part holds no more than the maximum, the last one cannot come out empty.
        const std::size_t parts = count <= most ? 1 : (count + most - 1) / most;
        const std::size_t each = parts == 1 ? count : (count + parts - 1) / parts;
        // Removes the extension so that a part number can go before it. With "_cs.png" the files
        // end in "_cs.png", "_cs_2.png" and "_cs_3.png"; the first keeps the plain name whether or
        // not the chart is split.
        const std::string stem_part(suffix.substr(0, suffix.rfind('.')));
        for (std::size_t k = 0; k < parts; ++k) {
            // The range is half open, and min trims the last part: with 41 units in parts of 14,
            // the third covers 28 to 41 and not 28 to 42. draw must cut its names and its values
            // with the same pair, or bars would stand beside the wrong unit.
            const std::size_t from = k * each, to = std::min(count, from + each);
            const std::string n = std::to_string(k + 1), of = std::to_string(parts);
            auto path = draw(from, to, chart_path(k == 0 ? std::string(suffix) : stem_part + "_" + n + ".png"));
            b_.figure(parts == 1 ? caption : caption + T(" (" + n + " of " + of + ")", " (" + n + " sur " + of + ")"),
                      path);
        }
    }
    template <class Item>
    static std::vector<Item> slice(const std::vector<Item>& all, std::size_t from, std::size_t to) {
        // Copies the half-open range [from, to). The bounds are not checked, so they have to lie
        // within the list; figures() provides pairs that do when the list has the length it was
        // given.
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to)};
    }
    // Notes on the figures of the table being written, put under it.
    mutable std::vector<std::string> notes_;
    // To be called right after the table or paragraph the notes belong to; a later call would put
    // them under the next one. Clearing the list keeps a note from being printed twice. The list
    // is mutable because the const methods that build cells add to it.
    void flush_notes() {
        for (const auto& text : notes_) b_.note(text);
        notes_.clear();
    }
    // The facility values called impossible a figure of the aggregate row
    // includes: the district rows' own lists in the regional document, else
    // the facility rows that call their value impossible.
    std::vector<Inside> inside_total(std::string_view key) const {
        std::vector<Inside> out;
        // A ratio outside BUILT_ON gives an empty list, and so its aggregate is not marked. This
        // is what happens to ANC4/ANC1 even though its cell goes through the same call.
        const BuiltOn* on = built_on_entry(key);
        if (on == nullptr) return out;
        for (const auto& r : rows_) {
            // A regional row stands for a district, so its own percentage does not tell which
            // facility is at fault for the excess; the list it carries does. In a district
            // document the rows are the facilities, and each is tested directly.
            if (b_.regional()) {
                if (const auto* w = r.within.find(key)) out.insert(out.end(), w->begin(), w->end());
            } else if (impossible(r.performance, r.bands, key)) {
                out.push_back({r.name, engine::n(line(r, key, on->first, true).value_or(0.0)),
                               engine::n(line(r, key, on->second, false).value_or(0.0))});
            }
        }
        return out;
    }
    // A district's or the region's figure that includes facility values
    // called impossible: one verdict, the red cell marked ‡, and a note
    // under the table naming the values and giving the figure without them.
    // `taken` is what the plain cell says of the counts the figure takes
    // (" (part/whole)" where it leaves facility-months out): the marked cell
    // keeps it, so that the figure still equals its own counts.
    std::string built_on(const std::string& who, std::string_view key, std::optional<double> value,
                         const Values& totals, const std::vector<Inside>& inside, std::string plain,
                         const engine::RatioCounts* counts = nullptr, const std::string& taken = {}) const {
        // An empty note means there is nothing to mark, and the cell comes back exactly as the
        // caller prepared it.
        std::string note = built_on_note(who, key, value, totals, inside, counts);
        if (note.empty()) return plain;
        // Besides returning the cell, this queues the note, so each figure should pass here once
        // for each table or the same note would be printed twice.
        notes_.push_back(std::move(note));
        // Red is set whatever band the figure would have had, because a figure resting on
        // impossible values is not to be read as good or fair. The counts in taken stay inside the
        // text so that the reader can still divide them.
        return document::shade(engine::RED, pc(value) + taken) + " \u2021";
    }
    // The aggregate's figure in a sentence with no table above it: marked
    // ‡ with its note, to put under the paragraph, when it includes
    // facility values called impossible.
    std::string aggregate_said(std::string_view key, int dec = 0) {
        // Call it once for each figure and reuse the text in both languages: every call can queue
        // a note. dec sets the decimals of the sentence, while the note takes its own from
        // BUILT_ON.
        const auto value = at(perf_, key);
        std::string note = built_on_note(aggregate_, key, value, totals_, inside_total(key), aggregate_counts(key));
        if (note.empty()) return pc(value, dec);
        notes_.push_back(std::move(note));
        // Remembers that this ratio is marked, so that a later mention through aggregate_pc
        // carries the same sign.
        marked_.insert(std::string(key));
        return pc(value, dec) + " \u2021";
    }
    // A ratio's own count of one of its lines: over the months the ratio
    // takes when it leaves some out (as section 7 prints them), else the
    // period's total.
    static std::optional<double> line(const PerfRow& r, std::string_view key, Var v, bool first) {
        // The entry for the ratio takes precedence over the period's totals. If a facility sent
        // ANC1 for two months and ANC4 for one, this gives the ANC1 of that one month, whereas the
        // ANC1 column goes on showing both.
        if (const auto* c = r.counts.find(key)) return first ? c->first : c->second;
        return total(r.totals, v);
    }
    // A ratio's cell. The months it leaves out are named after it, and its
    // own two counts too unless the row's count columns print them: a count
    // column always prints the period's total of its line, so that every
    // column adds up to the aggregate row; `first_column` and
    // `second_column` are what the row's columns print of the ratio's two
    // lines (none: no column prints that line).
    std::string ratio(const PerfRow& r, std::string_view key, Var first, Var second,
                      std::optional<std::string_view> band, bool verify_over_100,
                      std::optional<double> first_column, std::optional<double> second_column) const {
        const auto value = at(r.performance, key);
        // Reached by rows that carry a list of facility values called impossible inside their own
        // figure. Such a cell is marked and explained by a note, and the usual additions about
        // months are replaced by the counts alone.
        if (const auto* w = r.within.find(key); w != nullptr && !w->empty()) {
            const auto* c = r.counts.find(key);
            // The empty RatioCounts is only a placeholder: without an entry, a null pointer is
            // handed to built_on, which makes the note subtract from the row's period totals
            // instead.
            const engine::RatioCounts own = c ? engine::RatioCounts{c->first, c->second} : engine::RatioCounts{};
            // A district row's counts are those of a ratio its facilities
            // leave months out of.
            return built_on(r.name, key, value, r.totals, *w, cell(value, band), c ? &own : nullptr,
                            c && !blank(value) ? counts_text(key, own) : std::string());
        }
        // From here the row is an ordinary one. The coloured percentage is made first, and what
        // follows only adds brackets after it, so the colour depends on the value and not on the
        // months left out.
        std::string out = cell(value, band, verify_over_100);
        const auto* months = r.left_out.find(key);
        const bool left = months != nullptr && !months->empty();
        // A missing ratio whose lines a month still holds on one side (a 0
        // or a count beside a blank) names those months after its dash.
        if (blank(value)) return left ? out + " (" + T("without ", "sans ") + b_.month_names(*months) + ")" : out;
        const auto a = line(r, key, first, true), b = line(r, key, second, false);
        // Compared only when a column prints the line; an empty column argument means no column
        // does. Take ANC1 of 40 and 50 with ANC4 of 30 and blank: the ratio is 30 / 40 = 75%, the
        // ANC1 column shows 90, and since 90 differs from 40 the cell adds "30/40".
        const bool other_first = first_column && first_column != a;
        const bool other_second = second_column && second_column != b;
        // A district row of the region whose facilities leave months out of
        // the ratio prints the counts it takes, as its own report's row does.
        const bool pooled = b_.regional() && r.counts.find(key) != nullptr;
        // The counts come before the months left out, inside one pair of brackets. With neither to
        // say, the cell stays a bare percentage, so brackets in the table signal that the columns
        // do not give the ratio by themselves.
        std::vector<std::string> said;
        if (left || pooled || other_first || other_second) {
            // A share prints its part over its whole (facility deliveries
            // over all deliveries), the two figures it divides.
            const auto whole = key == "P5" && a && b ? std::optional<double>(*a + *b) : b;
            said.push_back(num(a) + "/" + num(whole));
        }
        if (left) said.push_back(T("without ", "sans ") + b_.month_names(*months));
        if (said.empty()) return out;
        return out + " (" + document::parts::join(said, ", ") + ")";
    }
    // The aggregate row's count of a line: the sum of the column above it,
    // every row's period total (blank when every row's is).
    std::optional<double> column_sum(Var v) const {
        // Stays empty until a row has a value, so a column of blanks gives a blank and not 0. A
        // blank beside other values adds nothing: 12, blank and 0 give 12, while blank and 0 give
        // 0.
        std::optional<double> sum;
        for (const auto& r : rows_)
            if (const auto x = total(r.totals, v)) sum = sum.value_or(0.0) + *x;
        return sum;
    }
    // The aggregate row's cell of a ratio: its plain percent, or the
    // marked figure when it includes facility values called impossible.
    std::string aggregate_cell(std::string_view key) {
        auto inside = inside_total(key);
        // The condition matches the one under which built_on_note returns a text, so the key is
        // recorded exactly when the cell gets its mark. Sentences that call aggregate_pc rely on
        // this having run first.
        if (!inside.empty() && !blank(at(perf_, key))) marked_.insert(std::string(key));
        return built_on(aggregate_, key, at(perf_, key), totals_, inside, aggregate_plain(key),
                        aggregate_counts(key), taken_counts(key, at(perf_, key), pooling_));
    }
    // The aggregate's two lines of a ratio over the facility-months it takes.
    const engine::RatioCounts* aggregate_counts(std::string_view key) const {
        // Null when the caller supplied no counts or the ratio has none. built_on_note then falls
        // back on the totals, so the null needs no handling by the callers.
        return pooling_.counts == nullptr ? nullptr : pooling_.counts->find(key);
    }
    // The aggregate's figure of a ratio in its row: with its own counts when
    // a row leaves months out of it, since the columns then hold more than
    // the ratio takes.
    std::string aggregate_plain(std::string_view key) const {
        const auto value = at(perf_, key);
        // The counts appear only when some row left a period out of this ratio. Otherwise the
        // columns of the aggregate row already show the two numbers and the bare percentage is
        // enough.
        return pc(value) + taken_counts(key, value, pooling_);
    }
    // The aggregate's figure in a sentence, with the table's mark.
    std::string aggregate_pc(std::string_view key) const {
        // Repeats the mark without queuing a second note, since the table's own note already
        // explains it. It has to be called after the aggregate row is built; before that the key
        // is not yet recorded.
        return pc(at(perf_, key)) + (marked_.count(std::string(key)) ? " \u2021" : "");
    }
    // Keys of the ratios whose aggregate has been marked. It is kept for the whole section and not
    // cleared with the notes, so the table and the sentence after it agree.
    std::set<std::string> marked_;
    // Sentences are appended with a leading space, so when the opening one is left out the text
    // starts with a space. This removes leading spaces only, and a text made of nothing but spaces
    // becomes empty.
    static std::string strip(std::string text) {
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        return text;
    }

    // ---- 3.1 ----
    void antenatal() {
        heading(1, "Antenatal care", "Consultations prénatales");
        // ANC4/ANC1 and LLIN/ANC1 decide whether the table is written. at() throws if a row lacks
        // the key, so the caller has to provide both keys on every row, blank where there is no
        // value.
        bool any = std::any_of(rows_.begin(), rows_.end(), [](const PerfRow& r) {
            return !blank(at(r.performance, "P1")) || !blank(at(r.performance, "P2"));
        });
        if (!any) {
            b_.para(T("No ANC value is held for this period.", "Aucune valeur CPN pour cette période."));
            return;
        }
        const bool en = b_.lang == "en";
        std::vector<std::vector<std::string>> body;
        // Lowest ANC4/ANC1 first, with the facilities that have no ratio at the end, so the rows
        // needing attention open the table.
        for (const PerfRow* r : worst(rows_, "P1")) {
            // This ratio's band is worked out here from the value and the rules, not read from the
            // row. Its cell also asks for verification above 100%, which takes precedence over
            // that band and turns it yellow.
            auto ipt = at(r->performance, "P3_IPT3");
            const auto anc1 = total(r->totals, Var::ANC1), anc4 = total(r->totals, Var::ANC4),
                       llin = total(r->totals, Var::LLIN_DISTRIBUTED);
            // The last two arguments of each ratio are what this row's columns print. LLIN/ANC1
            // passes both, so it repeats its counts only if they differ from the columns. IPTp3
            // has no column of its own, hence the empty first one, and only its ANC1 is compared.
            body.push_back({name(*r), num(anc1), num(anc4),
                            ratio(*r, "P1", Var::ANC4, Var::ANC1, band_of(r->bands, "P1"), false, anc4, anc1),
                            num(llin),
                            ratio(*r, "P2", Var::LLIN_DISTRIBUTED, Var::ANC1, band_of(r->bands, "P2"), false, llin,
                                  anc1),
                            ratio(*r, "P3_IPT3", Var::IPT3, Var::ANC1, engine::band(ipt, rules_, false), true,
                                  std::nullopt, anc1)});
        }
        // The counts are sums of the columns above, while the percentages come from the
        // aggregate's own indicators. They can therefore differ from a division of the two sums,
        // and the cell then shows the counts it used.
        body.push_back({bold_aggregate(), num(column_sum(Var::ANC1)), num(column_sum(Var::ANC4)),
                        aggregate_cell("P1"), num(column_sum(Var::LLIN_DISTRIBUTED)), aggregate_cell("P2"),
                        aggregate_plain("P3_IPT3")});
        b_.table(T("ANC indicators by " + unit_en() + ", " + b_.label,
                   "Indicateurs CPN par " + unit_fr() + ", " + b_.label),
                 {unit_header(), en ? "ANC1" : "CPN1", en ? "ANC4" : "CPN4", T("ANC4/ANC1", "CPN4/CPN1"),
                  T("LLIN", "MILDA"), T("LLIN/ANC1", "MILDA/CPN1"), T("IPTp3/ANC1", "TPIg3/CPN1")},
                 body, {1, 2, 3, 4, 5, 6});
        flush_notes();

        // These lists feed the sentences and do not follow the table's order. A facility at
        // exactly 50% is not among the low ones, and one at exactly 100% is not among those above.
        auto low = where([](const PerfRow& r) { return below(at(r.performance, "P1"), 50); });
        auto llin_over = where([](const PerfRow& r) { return above(at(r.performance, "P2"), 100); });
        auto ipt_over = where([](const PerfRow& r) { return above(at(r.performance, "P3_IPT3"), 100); });
        std::string rate = pc(at(perf_, "P1"));
        // Both languages are built side by side and one is chosen at the end. Any sentence added
        // to one text needs its twin in the other, under the same condition.
        std::string en_text = aggregate_ + " ANC4/ANC1 is " + rate + ".";
        std::string fr_text = aggregate_ + " : CPN4/CPN1 " + rate + ".";
        if (!low.empty()) {
            const bool one = low.size() == 1;
            en_text += " " + how_many(low.size()) + (one ? " keeps fewer than half of its" : " keep fewer than half of their") +
                       " ANC1 clients to ANC4: " + listed(low) + ".";
            fr_text += " " + how_many(low.size()) + (one ? " garde" : " gardent") +
                       " moins de la moitié des CPN1 jusqu'à la CPN4 : " + listed(low) + ".";
        }
        if (!llin_over.empty()) {
            en_text += " LLINs above ANC1, which is impossible (section 7): " + listed(llin_over) + ".";
            fr_text += " MILDA supérieures aux CPN1, ce qui est impossible (section 7) : " + listed(llin_over) + ".";
        }
        if (auto ipt = at(perf_, "P3_IPT3")) {
            en_text += " IPTp3 reaches " + pc(ipt) + " of ANC1.";
            fr_text += " Le TPIg3 atteint " + pc(ipt) + " des CPN1.";
        }
        if (!ipt_over.empty()) {
            en_text += " IPTp3 above ANC1, to verify in the ANC register: " + listed(ipt_over) + ".";
            fr_text += " TPIg3 supérieur aux CPN1, à vérifier dans le registre CPN : " + listed(ipt_over) + ".";
        }
        interpret(T(en_text, fr_text));
    }

    // ---- 3.2 ----
    void delivery() {
        heading(2, "Delivery care", "Accouchements");
        // Facility deliveries decide whether the table is written, as AMTSL coverage and the
        // complication rate are both divided by them.
        bool any = std::any_of(rows_.begin(), rows_.end(),
                               [](const PerfRow& r) { return !blank(total(r.totals, Var::DELIVERIES_HF)); });
        if (!any) {
            b_.para(T("No delivery value is held for this period.", "Aucun accouchement pour cette période."));
            return;
        }
        std::vector<std::vector<std::string>> body;
        // The order follows AMTSL coverage, lowest first, although the institutional share stands
        // in an earlier column.
        for (const PerfRow* r : worst(rows_, "P4")) {
            const auto deliveries = total(r->totals, Var::DELIVERIES_HF);
            const auto community = total(r->totals, Var::DELIVERIES_COMMUNITY);
            // The institutional share is handed its two parts, facility and community deliveries,
            // and ratio() adds them for the whole: 80 and 20 are shown as 80/100 when counts are
            // needed. The complication rate gets no band, so its cell has no colour.
            body.push_back({name(*r), num(deliveries), num(community),
                            ratio(*r, "P5", Var::DELIVERIES_HF, Var::DELIVERIES_COMMUNITY, band_of(r->bands, "P5"),
                                  false, deliveries, community),
                            ratio(*r, "P4", Var::AMTSL, Var::DELIVERIES_HF, band_of(r->bands, "P4"), false,
                                  std::nullopt, deliveries),
                            ratio(*r, "P7", Var::OBST_COMPLICATIONS, Var::DELIVERIES_HF, std::nullopt, false,
                                  std::nullopt, deliveries)});
        }
        // AMTSL coverage can be marked when it rests on impossible facility values. The other two
        // ratios are not in BUILT_ON and are written plainly, with their counts where months were
        // left out.
        body.push_back({bold_aggregate(), num(column_sum(Var::DELIVERIES_HF)),
                        num(column_sum(Var::DELIVERIES_COMMUNITY)), aggregate_plain("P5"), aggregate_cell("P4"),
                        aggregate_plain("P7")});
        b_.table(T("Delivery indicators by " + unit_en() + ", " + b_.label,
                   "Indicateurs d'accouchement par " + unit_fr() + ", " + b_.label),
                 {unit_header(), T("Deliveries", "Accouchements"), T("Community deliveries", "Acc. communautaires"),
                  T("Institutional share", "Part en FOSA"), T("AMTSL coverage", "Couverture GATPA"),
                  T("Complication rate", "Taux de complications")},
                 body, {1, 2, 3, 4, 5});
        flush_notes();

        auto over = where([](const PerfRow& r) { return above(at(r.performance, "P4"), 100); });
        auto low = where([](const PerfRow& r) { return below(at(r.performance, "P4"), 50); });
        std::string count = num(column_sum(Var::DELIVERIES_HF));
        // Read after the aggregate row has been built, because the double dagger is carried over
        // from there. Moved above the table, the sentence would give the figure without its mark.
        std::string rate = aggregate_pc("P4");
        std::string en_text = count + " deliveries in facilities; AMTSL coverage " + rate + ".";
        std::string fr_text = count + " accouchements en FOSA ; couverture GATPA " + rate + ".";
        if (!over.empty()) {
            en_text += " AMTSL above deliveries, which is impossible: " + listed(over) + ".";
            fr_text += " GATPA supérieure aux accouchements, ce qui est impossible : " + listed(over) + ".";
        }
        if (!low.empty()) {
            en_text += " AMTSL below half of deliveries: " + listed(low) + ".";
            fr_text += " GATPA sous la moitié des accouchements : " + listed(low) + ".";
        }
        if (auto share = at(perf_, "P5")) {
            en_text += " Institutional share " + pc(share) + ".";
            fr_text += " Part en FOSA " + pc(share) + ".";
        }
        en_text += " The complication rate has no target.";
        fr_text += " Le taux de complications n'a pas de cible.";
        interpret(T(en_text, fr_text));
    }

    // ---- 3.3 ----
    void caesarean() {
        heading(3, "Caesarean section rate", "Taux de césarienne");
        const double high_from = rules_.number(variables::Setting::CS_RATE_HIGH);
        // A whole threshold is printed without decimals and another with one, so 15 reads "15" and
        // 12.5 reads "12.5". The same text serves the caption and the sentence.
        const std::string high_text = document::num(high_from, high_from == std::floor(high_from) ? 0 : 1);
        auto rate = [](const PerfRow& r) { return at(r.performance, "P6"); };
        // Units with a rate other than 0 are charted. A reported 0 goes to the next list and a
        // missing rate to neither, so the text can tell a facility without caesareans from one
        // that sent nothing.
        auto cs_rows = where([&](const PerfRow& r) { return rate(r) && *rate(r) != 0; });
        auto omitted = where([&](const PerfRow& r) { return rate(r) && *rate(r) == 0; });
        // The part of the zero list that has a theatre. These facilities are counted among those
        // not on the chart and then also named, because having a theatre and no caesarean calls
        // for a look.
        auto none_theatre = where([&](const PerfRow& r) { return r.surgery && rate(r) && *rate(r) == 0; });
        // A theatre and at least one delivery, but no rate at all. Without deliveries there is
        // nothing to divide by, so a facility without any is not asked for a count.
        auto silent_theatre = where([&](const PerfRow& r) {
            return r.surgery && !rate(r) && engine::n(r.totals[Var::DELIVERIES_HF]) > 0;
        });
        std::vector<const PerfRow*> high;
        for (const PerfRow* r : cs_rows)
            if (*rate(*r) >= high_from) high.push_back(r);

        // A missing chart has two causes, and the text keeps them apart: some facility reported 0,
        // or no rate is held at all.
        if (cs_rows.empty()) {
            if (!omitted.empty())
                b_.para(T("No caesarean was reported in this period, so the chart is empty.",
                          "Aucune césarienne n'a été rapportée sur cette période, le graphique est donc vide."));
            else
                b_.para(T("No caesarean value is held for this period.", "Aucune césarienne pour cette période."));
        } else {
            // Highest rate first, since a high rate is what the threshold line is there to show.
            // The class comes with the row, so bars and tables share one grading.
            std::vector<charts::Ranked> bars;
            for (const PerfRow* r : by_value(cs_rows, [&](const PerfRow& x) { return *rate(x); }, true))
                bars.push_back({chart_name(*r), *rate(*r), band_of(r->bands, "P6")});
            const std::string xlabel = T("Caesarean sections, % of facility deliveries",
                                         "Césariennes, % des accouchements en FOSA");
            figures(bars.size(), charts::PER, "_cs.png",
                    T("Caesarean section rate by " + unit_en() + " (WHO reference 5\u201315%; review threshold " +
                          high_text + "%)",
                      "Taux de césarienne par " + unit_fr() + " (référence OMS 5\u201315 % ; seuil de revue " +
                          high_text + " %)"),
                    [&](std::size_t from, std::size_t to, const std::filesystem::path& path) {
                        // The names, rates and classes are cut together because they sit in one
                        // list. The three reference lines are drawn on every part of a split
                        // chart.
                        return charts::ranked_bars(slice(bars, from, to), path, xlabel,
                                                   {.lines = {5, 15, high_from}});
                    });
        }
        // With no bar and no theatre to mention, the paragraph above has said everything.
        // Facilities that reported 0 without a theatre do not by themselves call for an
        // interpretation.
        if (cs_rows.empty() && none_theatre.empty() && silent_theatre.empty()) return;
        std::string en_text, fr_text;
        if (!cs_rows.empty()) {
            // Asked for once and used in both languages, since each call may queue a note. The
            // sentence gives one decimal, in line with the rate's entry in BUILT_ON.
            std::string agg = aggregate_said("P6", 1);
            en_text = aggregate_ + " caesarean rate is " + agg + ".";
            fr_text = aggregate_ + " : taux de césarienne " + agg + ".";
        }
        if (!omitted.empty()) {
            bool one = omitted.size() == 1;
            en_text += " " + how_many(omitted.size()) + " with no caesarean " + (one ? "is" : "are") +
                       " not on the chart.";
            fr_text += " " + how_many(omitted.size()) + " sans césarienne ne " + (one ? "figure" : "figurent") +
                       " pas sur le graphique.";
        }
        if (!high.empty()) {
            en_text += " At or above " + high_text + "%: " + listed(high) +
                       "; review indications, referrals and the theatre register.";
            fr_text += " À " + high_text + " % ou plus : " + listed(high) +
                       " ; revoir indications, références et registre du bloc.";
        }
        if (!silent_theatre.empty()) {
            en_text += " Deliveries but no caesarean value despite a theatre: " + listed(silent_theatre) +
                       "; enter the count, or 0.";
            fr_text += " Accouchements sans valeur de césarienne malgré un bloc : " + listed(silent_theatre) +
                       " ; saisir le nombre, ou 0.";
        }
        if (!none_theatre.empty()) {
            en_text += " No caesarean despite a theatre: " + listed(none_theatre) + ".";
            fr_text += " Aucune césarienne malgré un bloc : " + listed(none_theatre) + ".";
        }
        // When there is no bar, the sentence with the aggregate is absent and the text begins with
        // the space of the next one, which strip removes.
        interpret(strip(T(en_text, fr_text)));
        // This subsection has no table, so a queued note is placed under the interpretation that
        // contains the marked figure.
        flush_notes();
    }

    // ---- 3.4 ----
    struct Cascade {
        // True when a chart was written. When false, zero tells the caller why: 0 means no figure
        // at all, and 1 or more means that only zeros were reported.
        bool drawn = false;
        // Units with at least one reported figure, all of them 0. Units with no figure are not
        // counted here.
        std::size_t zero = 0;
    };
    // (indicator key, label in the report language).
    using Keys = std::vector<std::pair<std::string_view, std::string>>;

    Cascade cascade(const Keys& keys, std::string_view filename, const std::string& caption) {
        // A series that is blank for every unit is dropped, so it takes up no room in the chart or
        // its legend. The others keep the order of keys.
        Keys present;
        for (const auto& k : keys)
            if (std::any_of(rows_.begin(), rows_.end(),
                            [&](const PerfRow& r) { return !blank(at(r.performance, k.first)); }))
                present.push_back(k);
        if (present.empty()) return {};
        std::vector<const PerfRow*> chosen;
        std::size_t omitted = 0;
        // One value other than 0 puts a unit on the chart, even beside a 0. With 0 and 40 it is
        // drawn, with 0 and a blank it is counted as omitted, and with blanks alone it is neither.
        for (const auto& r : rows_) {
            bool value = false, zero = false;
            for (const auto& k : present) {
                auto v = at(r.performance, k.first);
                if (!v) continue;
                (*v != 0 ? value : zero) = true;
            }
            if (value) chosen.push_back(&r);
            else if (zero) ++omitted;
        }
        if (chosen.empty()) return {false, omitted};
        // Sorted by the first series that survived, lowest first, with units lacking that figure
        // at the end. For the mother this is the 48-hour stay unless no unit reported it, in which
        // case the next series decides.
        auto ordered = worst_of(chosen, present.front().first, false);
        charts::Series series;
        // Each series walks through the same ordered list, and so do the names below. Position i
        // therefore means the same unit in all of them, and a blank has to be pushed as a blank:
        // skipping it would shift the later units.
        for (const auto& [key, label] : present) {
            std::vector<std::optional<double>> values;
            for (const PerfRow* r : ordered) values.push_back(at(r->performance, key));
            series.emplace_back(label, std::move(values));
        }
        std::vector<std::string> names;
        for (const PerfRow* r : ordered) names.push_back(chart_name(*r));
        const std::string xlabel = T("% of facility deliveries", "% des accouchements en FOSA");
        // A share above its deliveries cannot happen: red, as the tables grade it.
        const charts::Impossible impossible{OVER_100, T("Above deliveries: impossible",
                                                         "Au-delà des accouchements : impossible")};
        figures(names.size(), charts::PER_GROUPED, "_" + std::string(filename) + ".png", std::string(caption),
                [&](std::size_t from, std::size_t to, const std::filesystem::path& path) {
                    // Every series is cut with the same bounds as the names, so a split chart
                    // keeps its values beside the right unit.
                    charts::Series part;
                    for (const auto& [label, values] : series) part.emplace_back(label, slice(values, from, to));
                    return charts::grouped_bars(slice(names, from, to), part, path, xlabel, 80.0, impossible);
                });
        return {true, omitted};
    }

    void postnatal() {
        heading(4, "Postnatal care", "Consultations postnatales");
        // The sentence on counselling has two forms. With no aggregate value it says the line was
        // not reported and leaves out the remark about the performance score.
        if (at(perf_, "P8")) {
            const std::string ebf = aggregate_said("P8");
            b_.para(T("Postnatal care of the mother and of the newborn are separate. Exclusive breastfeeding "
                      "counselling within 48 hours covers " +
                          ebf +
                          " of deliveries. That line is counselling, not a postnatal visit, and it stays in the "
                          "performance score.",
                      "Les consultations postnatales de la mère et du nouveau-né sont séparées. Le counseling sur "
                      "l'allaitement maternel exclusif dans les 48 h couvre " +
                          ebf +
                          " des accouchements. Cette ligne est un counseling, pas une consultation postnatale, et "
                          "elle reste dans le score de performance."));
            // Flushed here and not at the end of the subsection, so that the note stands directly
            // under this paragraph and before the charts.
            flush_notes();
        } else
            b_.para(T("Postnatal care of the mother and of the newborn are separate. Exclusive breastfeeding "
                      "counselling within 48 hours was not reported. That line is counselling, not a postnatal visit.",
                      "Les consultations postnatales de la mère et du nouveau-né sont séparées. Le counseling sur "
                      "l'allaitement maternel exclusif dans les 48 h n'a pas été rapporté. Cette ligne est un "
                      "counseling, pas une consultation postnatale."));
        // The keys are indicator names and the labels go into the chart's legend. Their order
        // matters twice: it is the order of the bars, and the first one with data decides how the
        // units are sorted.
        const Keys mother_keys = {{"Pm48", T("Stayed 48 hours", "Séjour 48 h")},
                                  {"P9", T("Day 6 to 10", "Jour 6 à 10")},
                                  {"P10", T("6 weeks", "6 semaines")}};
        const Keys newborn_keys = {{"Pn48", T("Within 48 hours", "Dans les 48 h")},
                                   {"Pn610", T("Day 6 to 10", "Jour 6 à 10")}};
        Cascade mother = cascade(mother_keys, "pnc_mother",
                                 T("Postnatal care of the mother by " + unit_en() + " (% of deliveries; dashed line 80%)",
                                   "Consultation postnatale de la mère par " + unit_fr() +
                                       " (% des accouchements ; tirets 80 %)"));
        Cascade newborn = cascade(newborn_keys, "pnc_newborn",
                                  T("Postnatal care of the newborn by " + unit_en() +
                                        " (% of deliveries; dashed line 80%)",
                                    "Consultation postnatale du nouveau-né par " + unit_fr() +
                                        " (% des accouchements ; tirets 80 %)"));
        // A drawn chart needs no sentence. Otherwise the count of zero-only units chooses between
        // "everything is zero" and "nothing is held", which mean different things to someone
        // following up on a report.
        if (!mother.drawn)
            b_.para(mother.zero >= 1
                        ? T("Every reported figure for the mother is zero, so that chart is empty.",
                            "Chaque chiffre rapporté pour la mère est à zéro, ce graphique est donc vide.")
                        : T("No postnatal figure for the mother is held for this period.",
                            "Aucune donnée postnatale de la mère pour cette période."));
        if (!newborn.drawn)
            b_.para(newborn.zero >= 1
                        ? T("Every reported figure for the newborn is zero, so that chart is empty.",
                            "Chaque chiffre rapporté pour le nouveau-né est à zéro, ce graphique est donc vide.")
                        : T("No postnatal consultation of the newborn is held for this period.",
                            "Aucune consultation postnatale du nouveau-né pour cette période."));

        struct Bit {
            std::string_view key, en, fr;
            // Sends the phrase to the mother's sentence or to the newborn's.
            bool mother;
        };
        // Phrases for the middle of a sentence, distinct from the chart labels above. The keys
        // must match those of the charts, or the text would speak of a figure that is not drawn.
        static constexpr std::array<Bit, 5> BITS = {{{"Pm48", "stayed 48 hours", "séjour 48 h", true},
                                                     {"P9", "day 6 to 10", "jour 6 à 10", true},
                                                     {"P10", "6 weeks", "6 semaines", true},
                                                     {"Pn48", "within 48 hours", "dans les 48 h", false},
                                                     {"Pn610", "day 6 to 10", "jour 6 à 10", false}}};
        std::vector<std::string> mother_bits, mother_bits_fr, newborn_bits, newborn_bits_fr;
        for (const auto& bit : BITS) {
            auto v = at(perf_, bit.key);
            if (!v) continue;
            // Held in a variable because it goes into both languages while it may queue a note and
            // record a mark. Each key is asked for once, so each note appears once when the list
            // is flushed at the end.
            const std::string said = aggregate_said(bit.key);
            (bit.mother ? mother_bits : newborn_bits).push_back(std::string(bit.en) + " " + said);
            (bit.mother ? mother_bits_fr : newborn_bits_fr).push_back(std::string(bit.fr) + " " + said);
        }
        using document::parts::join;
        std::string en_text, fr_text;
        if (!mother_bits.empty()) {
            en_text += aggregate_ + ", mother: " + join(mother_bits, ", ") + " of deliveries.";
            fr_text += aggregate_ + ", mère : " + join(mother_bits_fr, ", ") + " des accouchements.";
        }
        if (!newborn_bits.empty()) {
            en_text += " Newborn: " + join(newborn_bits, ", ") + " of deliveries.";
            fr_text += " Nouveau-né : " + join(newborn_bits_fr, ", ") + " des accouchements.";
        }
        // Adds the same sentence in both languages. The French fragment ends in "ne " so that the
        // verb falls between "ne" and "pas"; the verb itself depends on the count.
        auto not_on_chart = [&](std::size_t count, std::string_view en_what, std::string_view fr_what) {
            bool one = count == 1;
            en_text += " " + how_many(count) + std::string(en_what) + (one ? "is" : "are") + " not on that chart.";
            fr_text += " " + how_many(count) + std::string(fr_what) + (one ? "figure" : "figurent") +
                       " pas sur ce graphique.";
        };
        // Said only beside a chart that exists. When none was drawn, the earlier paragraph has
        // already explained the zeros.
        if (mother.drawn && mother.zero >= 1)
            not_on_chart(mother.zero, " with no postnatal figure for the mother ",
                         " sans chiffre postnatal pour la mère ne ");
        if (newborn.drawn && newborn.zero >= 1)
            not_on_chart(newborn.zero, " with no postnatal consultation of the newborn ",
                         " sans consultation postnatale du nouveau-né ne ");
        auto p9 = at(perf_, "P9"), p10 = at(perf_, "P10");
        // A fall is mentioned, while equal or rising coverage is passed over. The difference is in
        // percentage points: 70 on days 6 to 10 and 55 at 6 weeks gives 15. If either figure is
        // missing no comparison is made.
        if (p9 && p10 && *p10 < *p9) {
            en_text += " Coverage of the mother is lower at 6 weeks than on days 6 to 10, by " + pc(*p9 - *p10) + ".";
            fr_text += " La couverture de la mère est plus basse à 6 semaines qu'entre le 6e et le 10e jour, de " +
                       pc(*p9 - *p10) + ".";
        }
        auto pn48 = at(perf_, "Pn48"), pn610 = at(perf_, "Pn610");
        // The same comparison for the newborn, with the first 48 hours as the starting point and
        // days 6 to 10 as the later one.
        if (pn48 && pn610 && *pn610 < *pn48) {
            en_text += " Coverage of the newborn is lower on days 6 to 10 than within 48 hours, by " +
                       pc(*pn48 - *pn610) + ".";
            fr_text += " La couverture du nouveau-né est plus basse entre le 6e et le 10e jour que dans les 48 h, de " +
                       pc(*pn48 - *pn610) + ".";
        }
        // Each unit above its deliveries, with the lines and shares the charts
        // draw red; only the mother's day 6 to 10 line has a check (C9) that
        // section 7 lists it under.
        struct Over {
            std::string_view key, en, fr;
        };
        static constexpr std::array<Over, 5> OVER = {{{"Pm48", "mother stayed 48 hours", "mère séjour 48 h"},
                                                      {"P9", "mother day 6 to 10", "mère jour 6 à 10"},
                                                      {"P10", "mother 6 weeks", "mère 6 semaines"},
                                                      {"Pn48", "newborn within 48 hours", "nouveau-né dans les 48 h"},
                                                      {"Pn610", "newborn day 6 to 10", "nouveau-né jour 6 à 10"}}};
        std::vector<std::string> over_en, over_fr;
        // Set when a unit exceeds its deliveries on the mother's day 6 to 10 line. The closing
        // sentence then sends the reader to section 7, which would be misleading for the other
        // four lines.
        bool checked = false;
        // Goes through the units first and the lines second, so a facility above 100% on two lines
        // appears once, with both in its brackets: "X (mother stayed 48 hours 120%, mother 6 weeks
        // 105%)".
        for (const auto& r : rows_) {
            std::vector<std::string> en_lines, fr_lines;
            for (const auto& o : OVER) {
                auto v = at(r.performance, o.key);
                if (!above(v, 100)) continue;
                en_lines.push_back(std::string(o.en) + " " + pc(v));
                fr_lines.push_back(std::string(o.fr) + " " + pc(v));
                checked = checked || o.key == "P9";
            }
            if (en_lines.empty()) continue;
            const std::string shown = document::shown_name(r.name);
            over_en.push_back(shown + " (" + join(en_lines, ", ") + ")");
            over_fr.push_back(shown + " (" + join(fr_lines, ", ") + ")");
        }
        if (!over_en.empty()) {
            en_text += " Above deliveries, which is impossible (red on the charts): " + join(over_en, ", ") + ".";
            fr_text += " Supérieure aux accouchements, ce qui est impossible (en rouge sur les graphiques) : " +
                       join(over_fr, ", ") + ".";
        }
        if (checked) {
            en_text += " The mother's day 6 to 10 line is also in section 7 (C9).";
            fr_text += " La ligne de la mère du jour 6 à 10 figure aussi à la section 7 (C9).";
        }
        std::string text = strip(T(en_text, fr_text));
        // Every sentence here is conditional, so the text can be empty; without this test the note
        // would consist of its heading alone.
        if (!text.empty()) interpret(text);
        flush_notes();
    }

    // ---- 3.5 ----
    std::optional<double> method_total(const Values& values) const {
        // Gives no value in two cases: no method is configured, or the methods add up to 0. The
        // cell is then blank instead of showing a 0 that could be read as a reported figure.
        if (rules_.methods().empty()) return std::nullopt;
        double sum = engine::method_sum(values, rules_);
        return sum == 0 ? std::nullopt : std::optional<double>(sum);
    }

    void family_planning() {
        heading(5, "Family planning", "Planification familiale");
        bool any = std::any_of(rows_.begin(), rows_.end(), [](const PerfRow& r) {
            return !blank(total(r.totals, Var::FP_NEW_ACCEPTORS)) || !blank(total(r.totals, Var::FP_VISITS));
        });
        if (!any) {
            b_.para(T("No family planning value is held for this period.", "Aucune valeur PF pour cette période."));
            // Keeps method_mix from drawing a chart under a subsection that has just said nothing
            // is held.
            methods_shown_ = false;
            return;
        }
        std::vector<std::vector<std::string>> body;
        // Lowest conversion first. New acceptors above visits are a matter to verify, not an
        // impossibility, so this ratio asks for the yellow cell above 100%. The LARC share is
        // printed without counts, and its method sum stands in the column before it.
        for (const PerfRow* r : worst(rows_, "P11"))
            body.push_back({name(*r), num(total(r->totals, Var::FP_VISITS)),
                            num(total(r->totals, Var::FP_COUNSELLED)),
                            num(total(r->totals, Var::FP_NEW_ACCEPTORS)),
                            ratio(*r, "P11", Var::FP_NEW_ACCEPTORS, Var::FP_VISITS, band_of(r->bands, "P11"), true,
                                  total(r->totals, Var::FP_NEW_ACCEPTORS), total(r->totals, Var::FP_VISITS)),
                            num(method_total(r->totals)), cell(at(r->performance, "P12"), band_of(r->bands, "P12"))});
        // The count columns are added up from the rows, but the method sum is computed from the
        // aggregate's own totals by the same function the rows use. None of these ratios can be
        // marked, as neither is in BUILT_ON.
        body.push_back({bold_aggregate(), num(column_sum(Var::FP_VISITS)), num(column_sum(Var::FP_COUNSELLED)),
                        num(column_sum(Var::FP_NEW_ACCEPTORS)), aggregate_plain("P11"), num(method_total(totals_)),
                        pc(at(perf_, "P12"))});
        b_.table(T("Family planning indicators by " + unit_en() + ", " + b_.label,
                   "Indicateurs de planification familiale par " + unit_fr() + ", " + b_.label),
                 {unit_header(), T("Visits", "Visites"), T("Counselled", "Conseillées"),
                  T("New acceptors", "Nouvelles acceptrices"),
                  T("Conversion (new / visits)", "Conversion (nouv. / visites)"),
                  T("Method sum", "Somme méthodes"), T("LARC share", "Part MLDR")},
                 body, {1, 2, 3, 4, 5, 6});

        // Exactly as many new acceptors as visits gives 100% and is not listed.
        auto conv_over = where([](const PerfRow& r) { return above(at(r.performance, "P11"), 100); });
        auto [target, target_text] = larc_target(rules_);
        std::string acceptors = num(column_sum(Var::FP_NEW_ACCEPTORS));
        std::string conversion = pc(at(perf_, "P11")), share = pc(at(perf_, "P12"));
        std::string en_text = acceptors + " new acceptors; conversion (new acceptors over FP visits) " + conversion +
                              "; LARC share " + share + " against a target of " + target_text + "%.";
        std::string fr_text = acceptors + " nouvelles acceptrices ; conversion (nouvelles acceptrices sur visites PF) " +
                              conversion + " ; part MLDR " + share + " pour une cible de " + target_text + " %.";
        if (!conv_over.empty()) {
            // The list closes its sentence like every other list of the section.
            en_text += " More new acceptors than FP visits, to verify in the FP register: " + listed(conv_over) + ".";
            fr_text += " Plus de nouvelles acceptrices que de visites PF, à vérifier dans le registre PF : " +
                       listed(conv_over) + ".";
        }
        // Depends on the target in force and not on where it came from, so a configured target of
        // 100 gets the sentence as well.
        if (target >= 100) {
            en_text += " With the default target of 100%, every LARC share reads red; set a realistic target in "
                       "the configuration.";
            fr_text += " Avec la cible par défaut de 100 %, toute part MLDR est rouge ; fixer une cible "
                       "réaliste dans la configuration.";
        }
        interpret(T(en_text, fr_text));
        // Reached only after the table was written. This is the permission method_mix looks for.
        methods_shown_ = true;
    }

    // ---- 3.6 ----
    // A group's sum over a set of totals: its mapped variables, blanks as 0.
    double group_sum(const Group& g, const Values& values) const {
        // Variables that are not mapped are skipped and blanks add nothing, so a group with no
        // data gives 0 and remains in the chart as an empty share.
        double sum = 0;
        auto add = [&](std::string_view var) {
            if (rules_.is_mapped(var)) sum += engine::n(values.get(var).value_or(BLANK));
        };
        // The LARC list comes from the settings, so the group follows a change in the
        // configuration, while the other groups are fixed in method_groups.
        if (g.variables.empty())
            for (const auto& var : rules_.larc()) add(var);
        else
            for (std::string_view var : g.variables) add(var);
        return sum;
    }
    std::string group_label(const Group& g) const {
        if (g.variables.empty()) return b_.lang == "en" ? "LARC" : "MLDR";
        return T(g.en, g.fr);
    }

    void method_mix() {
        heading(6, "Family planning method mix", "Gamme des méthodes de PF");
        std::vector<const PerfRow*> with_methods;
        // All three conditions are needed: the family-planning table was written, some method is
        // configured, and the facility's sum is above 0. The last one also protects the division
        // below.
        if (methods_shown_ && !rules_.methods().empty())
            for (const PerfRow* r : by_name(pointers(rows_)))
                if (engine::method_sum(r->totals, rules_) > 0) with_methods.push_back(r);
        if (with_methods.empty()) {
            b_.para(T("No method count is held for this period.", "Aucun décompte par méthode pour cette période."));
            return;
        }
        const auto& groups = method_groups();
        charts::Groups shares;
        for (const auto& g : groups) {
            // Each share is the group's part of that facility's own method sum. With 30
            // injectables out of 120 the value is 25, whatever the size of the facility, so
            // facilities can be compared by their mix.
            std::vector<double> values;
            for (const PerfRow* r : with_methods)
                values.push_back(100.0 * group_sum(g, r->totals) / engine::method_sum(r->totals, rules_));
            shares.emplace_back(group_label(g), std::move(values));
        }
        std::vector<std::string> names;
        for (const PerfRow* r : with_methods) names.push_back(chart_name(*r, false));
        const std::string xlabel = T("% of new acceptors by method group", "% des nouvelles acceptrices par groupe");
        figures(names.size(), charts::PER, "_fpmix.png",
                T("Family planning method mix by " + unit_en(), "Gamme des méthodes de PF par " + unit_fr()),
                [&](std::size_t from, std::size_t to, const std::filesystem::path& path) {
                    charts::Groups part;
                    for (const auto& [label, values] : shares) part.emplace_back(label, slice(values, from, to));
                    return charts::stacked_shares(slice(names, from, to), part, path, xlabel);
                });
        // One slot for each group, in the order of method_groups. The size is written out, so a
        // seventh group would need a larger array here.
        std::array<double, 6> whole{};
        double overall = 0;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            whole[i] = group_sum(groups[i], totals_);
            overall += whole[i];
        }
        // The chart above is kept, but no leading group can be named without a sum to divide by.
        if (overall == 0) return;
        // The comparison is strict, so on a tie the group that comes first in method_groups is
        // named: with 40 for pills and 40 for injectables, the sentence speaks of pills.
        std::size_t top = 0;
        for (std::size_t i = 1; i < whole.size(); ++i)
            if (whole[i] > whole[top]) top = i;
        std::string label = group_label(groups[top]);
        std::string share = pc(100.0 * whole[top] / overall);
        interpret(T(label + " account for " + share + " of new acceptors.",
                    label + " représentent " + share + " des nouvelles acceptrices."));
    }

    // ---- 3.7 ----
    void score() {
        heading(7, "Overall performance score", "Score global de performance");
        // Units without a score are left out of the chart, of the counts and of the lowest three.
        // This filter is also what allows the score to be dereferenced further down.
        auto scored = where([](const PerfRow& r) { return !blank(r.score); });
        if (scored.empty()) {
            b_.para(T("No performance score could be computed.", "Aucun score de performance calculable."));
            return;
        }
        // Ascending, so the chart starts with the weakest unit and the first entries can be reused
        // below as the lowest ones.
        auto ordered = by_value(scored, [](const PerfRow& r) { return *r.score; }, false);
        std::vector<charts::Ranked> bars;
        // The colour is the class the row already carries; nothing is graded again here.
        for (const PerfRow* r : ordered) bars.push_back({chart_name(*r), *r->score, r->score_class});
        const charts::RankedOptions options{.lines = {50, 80},
                                            .limit = 100,
                                            .legend = {{engine::RED, T("Red <50", "Rouge <50")},
                                                       {engine::YELLOW, T("Yellow 50\u2013<80", "Jaune 50\u2013<80")},
                                                       {engine::GREEN, T("Green \u226580", "Vert \u226580")}}};
        const std::string xlabel = T("Score (0\u2013100)", "Score (0\u2013100)");
        figures(bars.size(), charts::PER, "_perf.png",
                T("Overall performance score by " + unit_en() + " (dashed lines: 50 and 80)",
                  "Score global de performance par " + unit_fr() + " (tirets : 50 et 80)"),
                [&](std::size_t from, std::size_t to, const std::filesystem::path& path) {
                    return charts::ranked_bars(slice(bars, from, to), path, xlabel, options);
                });
        std::size_t green = 0, yellow = 0, red = 0;
        // Each comparison adds 0 or 1. The classes are counted from the rows and not from the
        // score, so the sentence agrees with the colours of the bars. A class other than these
        // three is counted nowhere.
        for (const PerfRow* r : scored) {
            green += r->score_class == engine::GREEN;
            yellow += r->score_class == engine::YELLOW;
            red += r->score_class == engine::RED;
        }
        // Takes up to three; with two scored units it names both. min keeps the end of the range
        // inside the list.
        std::vector<const PerfRow*> lowest(ordered.begin(), ordered.begin() + long(std::min<std::size_t>(3, ordered.size())));
        std::string g = std::to_string(green), y = std::to_string(yellow), r = std::to_string(red);
        interpret(T(g + " green, " + y + " yellow, " + r + " red. Lowest: " + listed(lowest) +
                        ". The score is the mean of ANC4/ANC1, LLIN/ANC1, AMTSL, exclusive breastfeeding counselling "
                        "within 48 hours, FP conversion and LARC attainment (values above 100% count 0), plus the "
                        "caesarean band where there is a theatre and the maternal death response where a death "
                        "occurred. The counselling line is not a postnatal visit.",
                    g + " vert, " + y + " jaune, " + r + " rouge. Les plus bas : " + listed(lowest) +
                        ". Le score est la moyenne de CPN4/CPN1, MILDA/CPN1, GATPA, counseling pour l'allaitement "
                        "maternel exclusif dans les 48 h, conversion PF et atteinte MLDR (au-delà de 100 % : 0), "
                        "plus la bande de césarienne avec bloc et la riposte aux décès maternels lorsqu'il y en a "
                        "eu. La ligne de counseling n'est pas une consultation postnatale."));
    }
};

}  // namespace

// The ratios whose district or regional figure can be marked for resting on impossible facility
// values. Each entry gives the key, the two lines divided, the label in both languages, the
// decimals and the section that lists those values. A ratio not entered here is never marked. The
// table is built on first use and lasts for the whole run, so pointers to its entries remain
// valid.
const std::vector<BuiltOn>& BUILT_ON() {
    static const std::vector<BuiltOn> table = {
        {"P2", Var::LLIN_DISTRIBUTED, Var::ANC1, "LLIN/ANC1", "MILDA/CPN1", 0, "section 7", "section 7"},
        {"P4", Var::AMTSL, Var::DELIVERIES_HF, "AMTSL coverage", "couverture GATPA", 0, "section 7", "section 7"},
        {"P6", Var::CAESAREAN, Var::DELIVERIES_HF, "caesarean rate", "taux de césarienne", 1, "section 7", "section 7"},
        {"P8", Var::EBF_COUNSEL_48H, Var::DELIVERIES_HF, "counselling within 48 hours",
         "counseling dans les 48 h", 0, "section 7", "section 7"},
        {"P9", Var::PNC_6_10_DAYS, Var::DELIVERIES_HF, "mother's postnatal care on days 6 to 10",
         "CPoN de la mère du 6e au 10e jour", 0, "section 7, C9", "section 7, C9"},
        {"P10", Var::PNC_6_WEEKS, Var::DELIVERIES_HF, "mother's postnatal care at 6 weeks",
         "CPoN de la mère à 6 semaines", 0, "section 3.4", "section 3.4"},
        {"Pm48", Var::MOTHER_STAY_48H, Var::DELIVERIES_HF, "mothers kept 48 hours", "mères gardées 48 h", 0,
         "section 3.4", "section 3.4"},
        {"Pn48", Var::PNC_NEWBORN_48H, Var::DELIVERIES_HF, "newborn's postnatal care within 48 hours",
         "CPoN du nouveau-né dans les 48 h", 0, "section 3.4", "section 3.4"},
        {"Pn610", Var::PNC_NEWBORN_6_10, Var::DELIVERIES_HF, "newborn's postnatal care on days 6 to 10",
         "CPoN du nouveau-né du 6e au 10e jour", 0, "section 3.4", "section 3.4"},
    };
    return table;
}

// Returns null for a ratio that is not in the table, and each caller tests for it. This is how a
// ratio without an entry passes through the marking code unchanged.
const BuiltOn* built_on_entry(std::string_view key) {
    for (const auto& b : BUILT_ON())
        if (b.key == key) return &b;
    return nullptr;
}

// Names the facilities whose own ratio is impossible, in the order of the units, with the two
// counts of each. The lists carried by regional rows hold the same kind of entry, and the test is
// the one inside_total applies to facility rows, so both documents judge a facility alike.
std::vector<Inside> impossible_within(const std::vector<engine::UnitResult>& units, std::string_view key) {
    std::vector<Inside> out;
    const BuiltOn* on = built_on_entry(key);
    if (on == nullptr) return out;
    for (const auto& u : units)
        if (impossible(u.performance, u.bands, key)) out.push_back(inside_of(u, *on));
    return out;
}

Inside inside_of(const engine::UnitResult& unit, const BuiltOn& on) {
    // The counts over the months the ratio really takes are preferred to the period's totals. The
    // note subtracts these numbers from the aggregate, so both sides need to cover the same
    // months.
    if (const auto taken = engine::ratio_counts(unit, on.key)) return {unit.unit, taken->first, taken->second};
    return {unit.unit, engine::n(unit.totals[on.first]), engine::n(unit.totals[on.second])};
}

std::string built_on_note(const std::string& who, std::string_view key, std::optional<double> value,
                          const Values& totals, const std::vector<Inside>& inside, const engine::RatioCounts* counts) {
    const BuiltOn* on = built_on_entry(key);
    // The one place that decides whether a figure is marked: an empty result makes every caller
    // print it plainly. It is empty when no facility value is impossible, when the figure itself
    // is blank, or when the ratio has no entry.
    if (inside.empty() || blank(value) || on == nullptr) return {};
    std::vector<std::string> named;
    // Starts from the aggregate's two counts and takes away each facility listed. With 300 AMTSL
    // for 280 deliveries, of which one facility gives 120 for 40, what remains is 180 of 240, and
    // the note sets 75% beside the 107% of the cell.
    double first = counts ? engine::n(counts->first) : engine::n(totals[on->first]),
           second = counts ? engine::n(counts->second) : engine::n(totals[on->second]);
    for (const auto& i : inside) {
        named.push_back(document::shown_name(i.name) + " " + num(i.first) + T(" for ", " pour ") + num(i.second));
        first -= i.first;
        second -= i.second;
    }
    const std::string label = T(on->en, on->fr), shown = document::shown_name(who), figure = pc(value, on->dec);
    const std::string list_en = document::parts::join(named, ", ");
    // With nothing left in the second line there is no ratio to give, and the note says so instead
    // of printing a division by zero.
    const bool rest = second > 0;
    // A figure without them that rounds to the figure itself takes one
    // decimal more, so that the note shows the difference it makes.
    const auto rest_share = engine::pct(first, second);
    // The printed texts are compared, not the values. If the figure is 84.6 and the rest 85.2,
    // both print as 85% without decimals, so the rest is written as 85.2%.
    const int rest_dec = pc(rest_share, on->dec) == figure ? on->dec + 1 : on->dec;
    const std::string without =
        num(first) + T(" of ", " sur ") + num(second) + " = " + pc(rest_share, rest_dec);
    const std::string where = T(on->where_en, on->where_fr);
    return T("\u2021 " + shown + " " + label + " " + figure + " includes facility values that cannot be (" + where +
                 "): " + list_en + (rest ? ". Without them: " + without + "." : ". Nothing else is left of it."),
             "\u2021 " + shown + " " + label + " " + figure + " inclut des valeurs de formation impossibles (" + where +
                 ") : " + list_en + (rest ? ". Sans elles : " + without + "." : ". Il n'en reste rien d'autre."));
}

// Decides whether a value is impossible or merely high. At 120%, a ratio with no entry among the
// bands is impossible, one graded red is impossible, and one graded yellow is not. A value of
// exactly 100, a blank or a missing key is not impossible either.
bool impossible(const engine::Indicators& performance, const engine::Bands& bands, std::string_view key) {
    const auto value = find(performance, key);
    if (!above(value, 100)) return false;
    // The postnatal shares carry no band: above their deliveries they are
    // impossible all the same, as section 3.4 says.
    if (bands.find(key) == nullptr) return true;
    // The key exists here, but its band may be empty; an empty band counts as not red, so such a
    // ratio is not called impossible.
    const auto band = band_of(bands, key);
    return band && *band == engine::RED;
}

std::string taken_counts(std::string_view key, std::optional<double> value, const Pooling& pooling) {
    // Both pointers have to be set, since one gives the counts and the other tells whether they
    // are worth printing.
    if (blank(value) || pooling.counts == nullptr || pooling.left_out == nullptr) return {};
    const auto* c = pooling.counts->find(key);
    const auto* leaving = pooling.left_out->find(key);
    // No counts, or nobody leaving anything out, gives an empty text. The aggregate's columns then
    // already hold the numbers of the ratio and repeating them would add nothing.
    if (c == nullptr || leaving == nullptr || leaving->empty()) return {};
    return counts_text(key, *c);
}

// The text starts with a space so that it can be placed straight after a percentage. Counts of 30
// and 40 give " (30/40)"; for the institutional share, 80 in facilities and 20 in the community
// give " (80/100)".
std::string counts_text(std::string_view key, const engine::RatioCounts& counts) {
    // A share prints its part over its whole (facility deliveries over all
    // deliveries), the two figures it divides.
    const double whole = key == "P5" ? counts.first + counts.second : counts.second;
    return " (" + num(counts.first) + "/" + num(whole) + ")";
}

// Keeps the counts of those ratios that at least one facility leaves months out of, in the order
// of left_out. The presence of an entry has a meaning of its own: for a regional row, ratio()
// prints the counts whenever it finds one, so adding the other ratios here would put brackets in
// every cell.
base::OrderedMap<std::pair<double, double>> district_counts(const engine::DistrictResult& district) {
    base::OrderedMap<std::pair<double, double>> out;
    for (const auto& [key, facilities] : district.left_out)
        if (const auto* c = district.ratio_counts.find(key); c != nullptr && !facilities.empty()) out.set(key, *c);
    return out;
}

std::string pc(std::optional<double> value, int dec) { return document::pc(value, dec); }
// Fixes the decimals at 0 for the counts of this section. The caesarean threshold, which may need
// one decimal, calls document::num directly.
std::string num(std::optional<double> value) { return document::num(value, 0); }

// The order of the tests is the rule. A blank is a dash whatever its band; a ratio to verify turns
// yellow above 100% even if its band says otherwise; then the band decides, and without one the
// percentage is plain. IPTp3 at 104% is thus yellow, while LLIN/ANC1 at 104% takes its own band.
std::string cell(std::optional<double> value, std::optional<std::string_view> band, bool verify_over_100) {
    if (blank(value)) return std::string(DASH);
    if (verify_over_100 && *value > OVER_100) return document::shade(engine::YELLOW, pc(value));
    if (band) return document::shade(*band, pc(value));
    return pc(value);
}

namespace {
// Rows with no value are set aside before sorting and put back at the end in name order, in both
// directions. Values of 40, 10 and blank give 10, 40, blank, or 40, 10, blank when reversed.
// Reversing also reverses the names of equal rows, unlike by_value, which keeps them ascending.
std::vector<const PerfRow*> worst_of(const std::vector<const PerfRow*>& rows, std::string_view key, bool reverse) {
    std::vector<const PerfRow*> with, without;
    for (const PerfRow* r : rows) (find(r->performance, key) ? with : without).push_back(r);
    auto keyed = folded(with);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        // The dereference is sound because the sorted list holds only rows for which find returned
        // a value.
        double va = *find(a.second->performance, key), vb = *find(b.second->performance, key);
        if (reverse) return va != vb ? va > vb : a.first > b.first;
        return va != vb ? va < vb : a.first < b.first;
    });
    std::vector<const PerfRow*> out;
    for (const auto& k : keyed) out.push_back(k.second);
    for (const PerfRow* r : by_name(without)) out.push_back(r);
    return out;
}
}  // namespace

// The result points into rows, so the caller has to keep that vector unchanged while using it.
// Passing a temporary would leave the pointers dangling.
std::vector<const PerfRow*> worst(const std::vector<PerfRow>& rows, std::string_view key, bool reverse) {
    return worst_of(pointers(rows), key, reverse);
}

// The entry point for both kinds of rows: facilities under a district, or districts under a
// region. The object lives for this one expression, so its notes and marks start empty at each
// call, and the references it keeps are those of the arguments.
void write(Builder& builder, const std::vector<PerfRow>& rows, std::string_view aggregate, const Values& totals,
           const engine::Indicators& perf, int number, Twin unit_word, Twin plural, std::string_view lead,
           Pooling pooling) {
    Section(builder, rows, aggregate, totals, perf, number, unit_word, plural, pooling).run(lead);
}

}  // namespace corvane::products::rh::performance_section

namespace corvane::products::rh::document {

using core::i18n::T;

namespace {
// The months each facility ratio leaves out, for the ratios section 3 shows
// or scores (the first, second and fourth IPTp doses it does neither with);
// empty when no ratio leaves a month out.
std::string months_left_out(const Builder& b) {
    std::vector<std::string> items;
    // One item for each ratio, with every facility that leaves months out of it and the months in
    // brackets. A facility can therefore appear under several ratios.
    for (const auto& ratio : parts::RATIO_NAMES) {
        const std::string_view key = ratio.key;
        if (key == "P3_IPT1" || key == "P3_IPT2" || key == "P3_IPT4") continue;
        std::vector<std::string> shown;
        for (const engine::UnitResult* u : b.reporting_units) {
            const auto* months = u->left_out.find(key);
            // A unit with no entry and one with an empty list are treated alike: neither is named.
            if (months != nullptr && !months->empty())
                shown.push_back(shown_name(u->unit) + " (" + b.month_names(*months) + ")");
        }
        if (!shown.empty()) items.push_back(T(ratio.en, ratio.fr) + T(": ", " : ") + parts::join(shown, ", "));
    }
    // An empty text is what run() takes as no lead, so a period in which every ratio uses all its
    // months gets no paragraph at all.
    if (items.empty()) return {};
    return T("**Facility ratios.** Each facility's ratio is over the months that report both of its lines, as "
             "section 7 judges its checks; a month that reports one of them only could not be assessed and is left "
             "out of it, and out of the district's ratio, which is over the same facility-months. Not assessed: " +
                 parts::join(items, "; ") + ".",
             "**Ratios des formations.** Chaque ratio d'une formation porte sur les mois qui rapportent ses deux "
             "lignes, comme la section 7 juge ses contrôles ; un mois qui n'en rapporte qu'une n'a pas pu être "
             "évalué et en est exclu, ainsi que du ratio du district, qui porte sur les mêmes mois des formations. "
             "Non évalués : " + parts::join(items, " ; ") + ".");
}
}  // namespace

void Builder::performance() {
    // One row for each reporting facility. The values are given by position, so their order has to
    // follow the members of PerfRow. The seventh is true when the facility has a hard flag, which
    // gives its name the dagger. The list of impossible values inside is not set, as a facility
    // has no units within it.
    std::vector<performance_section::PerfRow> rows;
    for (const engine::UnitResult* u : reporting_units)
        rows.push_back({u->unit, u->performance, u->bands, u->totals, u->performance_score, u->performance_class,
                        !u->hard_flags().empty(), u->surgery, u->left_out, u->left_out_counts});
    // The pooling arguments are addresses of the builder's own members and stay valid during the
    // call. The lead is a temporary string seen through a view, which is sound because it lives
    // until the call ends. The number 3 heads every subsection, and other sections cite those
    // numbers in their text.
    performance_section::write(*this, rows, "District", r.totals, district_perf, 3, {"facility", "formation"},
                               {"facilities", "formations"}, months_left_out(*this),
                               {&district_counts, &district_left_out});
}

}  // namespace corvane::products::rh::document
