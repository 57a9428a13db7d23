// Deck blocks read into the deck's operations, and the module's entries.
#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/render/slides.hpp"

namespace corvane::core::render::slides {

namespace fs = std::filesystem;
using base::ValueError;

namespace {

// Turns loosely typed JSON blocks into typed specs and hands each to the matching Deck operation.
// The small readers settle what absent, null and wrongly typed values mean; larger ones build
// whole table, chart and tile specs from them, and render_block picks the reader by the block's
// kind. The entries build a Deck, lay out the blocks in order and save only after the last one, so
// an error in a block is thrown before the save is reached.
const Block& need(const Block& block, const char* key) {
    auto it = block.find(key);
    if (it == block.end()) throw MissingKey(key);
    return *it;
}

// Gives nullptr only for an absent key. A present null comes back as a valid pointer, so callers
// that treat null as absent must test is_null() too. The pointer leads into the block and lasts no
// longer than it does.
const Block* find(const Block& block, const char* key) {
    auto it = block.find(key);
    return it == block.end() ? nullptr : &*it;
}

std::string text_of(const Block& value) { return base::value_text(value); }

// An optional text: absent or null is empty.
std::string opt_text(const Block& block, const char* key, std::string fallback = {}) {
    const Block* v = find(block, key);
    // The fallback serves an absent key only; a present null gives an empty text even when a
    // fallback was passed.
    if (!v) return fallback;
    if (v->is_null()) return {};
    return text_of(*v);
}

// Keeps "no text" apart from "empty text": absent and null give nullopt, while a present "" gives
// an optional that holds an empty string. opt_text merges these cases.
std::optional<std::string> maybe_text(const Block& block, const char* key) {
    const Block* v = find(block, key);
    if (!v || v->is_null()) return std::nullopt;
    return text_of(*v);
}

// Reads a flag that need not be a boolean: absent, null, false, 0, an empty list and an empty map
// count as false, and a number such as 2 counts as true.
bool truthy(const Block* v) {
    if (!v || v->is_null()) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string() || v->is_array() || v->is_object()) return !v->empty();
    return false;
}

// Returns the same reference it was given, so a caller can check and loop in one expression; what
// only names the value in the error message.
const Block& list_of(const Block& v, const std::string& what) {
    if (!v.is_array()) throw ValueError("The " + what + " of a deck block is not a list: " + text_of(v));
    return v;
}

// A colour key or a table colour: a text, or nothing for absent and null.
std::string colour_text(const Block* v, const std::string& what) {
    // Only the type is checked here. Whether the text is a usable colour is left to
    // office::rgb_hex, which tile_of and table_of call for some of their colours.
    if (!v || v->is_null()) return {};
    if (!v->is_string()) throw ValueError("The " + what + " of a deck block is not a colour: " + text_of(*v));
    return v->get<std::string>();
}

// Null means "no number" and is no error. A text is accepted when parse_double reads it, so "12.5"
// gives 12.5; a boolean, a list or an unreadable text throws.
std::optional<double> number_of(const Block& v, const std::string& what) {
    if (v.is_null()) return std::nullopt;
    if (v.is_number()) return v.get<double>();
    double out = 0;
    if (v.is_string() && base::parse_double(v.get<std::string>(), out)) return out;
    throw ValueError("The " + what + " " + text_of(v) + " does not read as a number.");
}

std::vector<std::string> texts_of(const Block& v, const std::string& what) {
    std::vector<std::string> out;
    for (const auto& item : list_of(v, what)) out.push_back(text_of(item));
    return out;
}

// Each entry must be a list of exactly two values, as in [["Period", 2026]]; both are turned into
// text, so numbers are accepted on either side.
std::vector<std::pair<std::string, std::string>> pairs_of(const Block& v, const std::string& what) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& item : list_of(v, what)) {
        if (!item.is_array() || item.size() != 2)
            throw ValueError("An entry of the " + what + " of a deck block is not a pair: " + text_of(item));
        out.emplace_back(text_of(item[0]), text_of(item[1]));
    }
    return out;
}

// Stricter than opt_text: a number here is an error and is not converted to text.
std::string tile_text(const Block& tile, const char* key) {
    const Block* v = find(tile, key);
    if (!v || v->is_null()) return {};
    if (!v->is_string()) throw ValueError(std::string("The ") + key + " of a tile is not a text: " + text_of(*v));
    return v->get<std::string>();
}

TileSpec tile_of(const Block& tile) {
    if (!tile.is_object()) throw ValueError("A tile is not a map: " + text_of(tile));
    TileSpec t;
    // The figure goes through text_of, so a tile may carry the number 85 as well as the text
    // "85%", while label and sub must be texts.
    if (const Block* f = find(tile, "figure")) t.figure = text_of(*f);
    t.label = tile_text(tile, "label");
    t.sub = tile_text(tile, "sub");
    t.fill = colour_text(find(tile, "fill"), "tile fill");
    t.ink = colour_text(find(tile, "ink"), "tile ink");
    // Checked now, so a bad colour stops the deck before its slide is drawn.
    if (!t.fill.empty()) t.fill = office::rgb_hex(t.fill);
    if (!t.ink.empty()) t.ink = office::rgb_hex(t.ink);
    return t;
}

TableSpec table_of(const Block& block) {
    TableSpec t;
    t.caption = maybe_text(block, "caption");
    // The key must be present, but its value may be null: that leaves t.header empty, which stands
    // for a table without a header row.
    const Block& header = need(block, "header");
    if (!header.is_null()) {
        for (const auto& h : list_of(header, "header")) {
            if (!h.is_string()) throw ValueError("A table header entry is not a text: " + text_of(h));
            t.header.push_back(h.get<std::string>());
        }
    }
    t.rows = table_rows(need(block, "rows"));
    t.first_bold = truthy(find(block, "first_bold"));
    // An absent key keeps the navy default of TableSpec. A null is not skipped as it is for the
    // other optional keys; it fails the string test and throws.
    if (const Block* f = find(block, "header_fill")) {
        if (!f->is_string()) throw ValueError("The header fill of a table is not a colour: " + text_of(*f));
        t.header_fill = f->get<std::string>();
    }
    t.legend = opt_text(block, "legend");
    if (const Block* g = find(block, "groups"); g && !g->is_null()) {
        for (const auto& item : list_of(*g, "groups")) {
            // A group such as ["2026", 3] spans three columns. The integer test refuses 2.5, and
            // the sign test must come before the read as size_t, where -1 would turn into a huge
            // count.
            if (!item.is_array() || item.size() != 2 || !item[1].is_number_integer() || item[1].get<long long>() < 0)
                throw ValueError("A table group is not a label and a column count: " + text_of(item));
            t.groups.emplace_back(text_of(item[0]), item[1].get<std::size_t>());
        }
    }
    t.fit = truthy(find(block, "fit"));
    // A null gives nullopt through number_of, the same as leaving the key out.
    if (const Block* s = find(block, "min_size")) t.min_size = number_of(*s, "smallest table size");
    t.title = maybe_text(block, "title");
    if (const Block* k = find(block, "legend_keys"); k && !k->is_null()) {
        for (const auto& group : list_of(*k, "colour key")) {
            if (!group.is_array() || group.size() != 2)
                throw ValueError("A colour-key group is not a heading and its pairs: " + text_of(group));
            KeyGroup g{text_of(group[0]), pairs_of(group[1], "colour key")};
            // Called for its check alone and the result is dropped: a bad colour stops the table
            // before anything of it is drawn, and the pair keeps its text as written.
            for (const auto& pair : g.pairs) office::rgb_hex(pair.first);
            t.legend_keys.push_back(std::move(g));
        }
    }
    return t;
}

ChartSpec chart_of(const Block& block) {
    ChartSpec c;
    c.categories = texts_of(need(block, "categories"), "categories");
    for (const auto& s : list_of(need(block, "series"), "series")) {
        if (!s.is_object()) throw ValueError("A chart series is not a map: " + text_of(s));
        SeriesSpec out;
        out.name = text_of(need(s, "name"));
        // A null becomes an empty optional and keeps its place: [4, null, 7] gives three entries,
        // so 7 still belongs to the third category.
        for (const auto& v : list_of(need(s, "values"), "values")) out.values.push_back(number_of(v, "chart value"));
        // One text colours the whole series, while a list gives a colour per bar, in which a null
        // entry becomes the empty text. Only one of colour and colours is ever filled.
        if (const Block* colours = find(s, "colours"); colours && !colours->is_null()) {
            if (colours->is_string()) {
                out.colour = colours->get<std::string>();
            } else {
                for (const auto& one : list_of(*colours, "colours")) out.colours.push_back(colour_text(&one, "bar colour"));
            }
        }
        c.series.push_back(std::move(out));
    }
    c.caption = opt_text(block, "caption");
    if (const Block* m = find(block, "maximum")) c.maximum = number_of(*m, "chart maximum");
    // Null is skipped here so that the default "0" stays; opt_text would have replaced it with an
    // empty format.
    if (const Block* f = find(block, "number_format"); f && !f->is_null()) c.number_format = text_of(*f);
    c.legend = opt_text(block, "legend");
    c.title = maybe_text(block, "title");
    return c;
}

}  // namespace

std::vector<std::vector<TableCell>> table_rows(const Block& rows) {
    std::vector<std::vector<TableCell>> out;
    // Runs before list_of has checked the type, which is harmless: size() on a JSON value that is
    // no list or map is 0 or 1, and the check then throws.
    out.reserve(rows.size());
    for (const auto& r : list_of(rows, "rows")) {
        // The reference stays valid because nothing is added to out until this row's cells are
        // done.
        std::vector<TableCell>& cells = out.emplace_back();
        for (const auto& c : list_of(r, "table row")) {
            if (!c.is_object()) throw ValueError("A table cell is not a map: " + text_of(c));
            TableCell cell;
            cell.text = text_of(need(c, "text"));
            cell.fill = colour_text(find(c, "fill"), "cell fill");
            cell.ink = colour_text(find(c, "ink"), "cell ink");
            cell.bold = truthy(find(c, "bold"));
            cells.push_back(std::move(cell));
        }
    }
    return out;
}

void Deck::render_block(const Block& block) {
    if (!block.is_object()) throw ValueError("A deck block is not a map: " + text_of(block));
    const Block& kind_value = need(block, "kind");
    // A kind that is not a text draws nothing, just as an unknown kind falls through the chain
    // below; only a missing kind is an error.
    if (!kind_value.is_string()) return;
    const std::string& kind = kind_value.get_ref<const std::string&>();
    if (kind == "cover") {
        std::string kicker;
        if (const Block* k = find(block, "kicker"); k && !k->is_null()) {
            if (!k->is_string()) throw ValueError("The kicker of a cover is not a text: " + text_of(*k));
            kicker = k->get<std::string>();
        }
        // The values are all read before cover() is called, so a malformed cover block throws
        // without starting its slide. The other kinds keep the same order.
        const std::string title = text_of(need(block, "title"));
        std::vector<std::pair<std::string, std::string>> details;
        if (const Block* d = find(block, "details"); d && !d->is_null()) details = pairs_of(*d, "details");
        cover(kicker, title, opt_text(block, "subtitle"), opt_text(block, "period"), details, opt_text(block, "scope"));
    } else if (kind == "h1") {
        divider(text_of(need(block, "text")));
    } else if (kind == "h2") {
        subheading(text_of(need(block, "text")));
    } else if (kind == "para" || kind == "small" || kind == "box") {
        // The style travels in add_text's title parameter, the slot where Pending keeps a box's
        // style; for the two list kinds below, the same slot holds the list's title.
        add_text(kind, text_of(need(block, "text")), {}, maybe_text(block, "style"));
    } else if (kind == "bullets" || kind == "numbered") {
        add_text(kind, "", texts_of(need(block, "items"), "items"), maybe_text(block, "title"));
    } else if (kind == "tiles") {
        std::vector<TileSpec> items;
        for (const auto& item : list_of(need(block, "items"), "items")) {
            // These items are positional, figure then label then the line under it, and carry no
            // colours, so the two empty texts ask for the default look. Tilegrid tiles are maps
            // and can set their own.
            if (!item.is_array() || item.size() != 3)
                throw ValueError("A tiles item is not a figure, a label and a line under it: " + text_of(item));
            items.push_back(TileSpec{text_of(item[0]), text_of(item[1]), text_of(item[2]), "", ""});
        }
        tiles(items);
    } else if (kind == "tilegrid") {
        std::vector<std::vector<TileSpec>> rows;
        for (const auto& r : list_of(need(block, "rows"), "rows")) {
            std::vector<TileSpec>& tiles_row = rows.emplace_back();
            for (const auto& tile : list_of(r, "tile row")) tiles_row.push_back(tile_of(tile));
        }
        tilegrid(rows);
    } else if (kind == "table") {
        table(table_of(block));
    } else if (kind == "chart") {
        chart(chart_of(block));
    } else if (kind == "picture") {
        picture(base::path_from(text_of(need(block, "path"))), opt_text(block, "caption"));
    } else if (kind == "closing") {
        closing();
    }
}

void Deck::render(const Blocks& blocks) {
    for (const Block& block : blocks) render_block(block);
    // Paragraphs and lists wait in pending_ for a content slide, so a deck whose last block is one
    // of them needs this to have it placed.
    flush();
}

namespace {

Written write_deck(Deck& deck, const Blocks& blocks, const fs::path& path) {
    deck.render(blocks);
    deck.save(path);
    // The count is read after save(), which may flush text and add the closing slide; read
    // earlier, it could come out short.
    return Written{base::path_text(path), deck.count()};
}

Blocks markdown_blocks(const fs::path& markdown_path, bool short_deck, const std::vector<std::string>& skip) {
    std::string bytes = base::read_file(markdown_path);
    if (!base::is_valid_utf8(bytes))
        throw ValueError("The report " + base::path_text(markdown_path) + " is not UTF-8 text.");
    fs::path folder = markdown_path.parent_path();
    // A bare "report.md" has an empty parent path, so its pictures are looked up from the working
    // folder. A byte-order mark left in place would sit before the first character and keep a "# "
    // from starting the first line.
    Blocks blocks = blocks_from_markdown(base::strip_bom(bytes), folder.empty() ? fs::current_path() : folder);
    // The skip patterns matter only for the short deck; the full deck ignores them. brief() runs
    // with its default limits of 16 rows and 3 bullets.
    return short_deck ? brief(blocks, skip) : blocks;
}

}  // namespace

Written write(const Blocks& blocks, const fs::path& path, std::string_view footer, std::string_view lang,
              std::string_view scope, bool dividers) {
    // Deck cannot be copied, so it is built here and lent to write_deck by reference; each call
    // starts with a fresh one.
    Deck deck{std::string(footer), std::string(lang), std::string(scope), dividers};
    return write_deck(deck, blocks, path);
}

Written from_markdown(const fs::path& markdown_path, const fs::path& pptx_path, std::string_view footer,
                      std::string_view lang, std::string_view scope, bool short_deck, const std::vector<std::string>& skip) {
    // The report is read and converted before write() builds a Deck, so an unreadable or non-UTF-8
    // file fails before the target is touched. Dividers are fixed to off on this route.
    return write(markdown_blocks(markdown_path, short_deck, skip), pptx_path, footer, lang, scope, false);
}

Written detail::write(const Blocks& blocks, const fs::path& path, std::string_view footer, std::string_view lang,
                      std::string_view scope, bool dividers, const fs::path& crest) {
    // The fifth argument selects the constructor that takes the crest from the given file instead
    // of the shipped resources; the rest runs as in the public write().
    Deck deck{std::string(footer), std::string(lang), std::string(scope), dividers, crest};
    return write_deck(deck, blocks, path);
}

Written detail::from_markdown(const fs::path& markdown_path, const fs::path& pptx_path, std::string_view footer,
                              std::string_view lang, std::string_view scope, bool short_deck,
                              const std::vector<std::string>& skip, const fs::path& crest) {
    return detail::write(markdown_blocks(markdown_path, short_deck, skip), pptx_path, footer, lang, scope, false, crest);
}

}  // namespace corvane::core::render::slides
