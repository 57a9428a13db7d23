/*
 * Builds the XML of a presentation's fixed parts as plain strings; nothing is written to disk
 * here. Master and layouts both describe their placeholders as Placeholder records and pass them
 * through placeholder_xml, whose master flag decides whether geometry and text properties are
 * spelled out or left to be inherited. A layout index is looked up twice, in layouts() for name
 * and type and in layout_placeholders() for the boxes, so the two must keep the same order.
 * Positions are held as fractions and become EMU for the slide size passed in. The text styles'
 * outline levels come from level_properties.
 */
#include "office/pptx_template.hpp"
#include "office/xml.hpp"

#include <optional>
#include <stdexcept>

namespace corvane::office::pptx_template {

namespace {

using Emu = std::int64_t;

// Callers wrap this in std::string before adding to it, because two char pointers can't be joined
// with +.
const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string n(Emu v) { return std::to_string(v); }

// The root group that a p:spTree has to begin with. It takes shape id 1, which is why the shapes
// written after it count from 2.
std::string group_header() {
    return "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
           "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";
}

// x and w are multiplied by the slide's width, y and h by its height, so the same table serves
// slides of any proportions.
struct Rect {
    double x, y, w, h;  // fractions of the slide
};

// One placeholder before it is written. An empty type, size or orient, an idx of -1 and a missing
// rect each leave their attribute or element out of the XML; an empty prompt instead selects the
// standard text for the type.
struct Placeholder {
    std::string type;  // "" for a content placeholder
    int idx = -1;      // -1: none written
    std::string name;
    std::optional<Rect> rect;  // nullopt: inherited from the master
    std::string size;          // "half", "quarter" or ""
    std::string orient;        // "vert" or ""
    std::string prompt;
};

// Writes one p:sp in the child order the schema fixes: nvSpPr, spPr, then txBody with bodyPr,
// lstStyle and paragraphs. The id has to be unique within the shape tree, so callers count it up.
// Name and prompt are escaped, while type, orient and size go in as they stand and must be plain
// tokens.
std::string placeholder_xml(const Placeholder& ph, int id, Emu sw, Emu sh, bool master) {
    std::string s = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + xml::escape(ph.name) +
                    "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph";
    if (!ph.type.empty()) s += " type=\"" + ph.type + "\"";
    if (!ph.orient.empty()) s += " orient=\"" + ph.orient + "\"";
    if (!ph.size.empty()) s += " sz=\"" + ph.size + "\"";
    if (ph.idx >= 0) s += " idx=\"" + std::to_string(ph.idx) + "\"";
    s += "/></p:nvPr></p:nvSpPr><p:spPr>";
    // The casts cut off the fraction: on a slide 9144000 wide, x = 0.0688 gives 629107.2 and is
    // written as 629107. Without a rect, p:spPr holds no position and the master's matching
    // placeholder supplies it.
    if (ph.rect) {
        auto x = static_cast<Emu>(ph.rect->x * static_cast<double>(sw));
        auto y = static_cast<Emu>(ph.rect->y * static_cast<double>(sh));
        auto w = static_cast<Emu>(ph.rect->w * static_cast<double>(sw));
        auto h = static_cast<Emu>(ph.rect->h * static_cast<double>(sh));
        s += "<a:xfrm><a:off x=\"" + n(x) + "\" y=\"" + n(y) + "\"/><a:ext cx=\"" + n(w) + "\" cy=\"" + n(h) + "\"/></a:xfrm>";
    }
    // Layout placeholders take their outline from the master, so the shape is named there alone.
    if (master) s += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
    s += "</p:spPr><p:txBody>";
    if (master) {
        // Body text starts at the top of its box; title, date, footer and slide number are centred
        // vertically.
        std::string anchor = ph.type == "title" ? "ctr" : (ph.type == "body" ? "t" : "ctr");
        s += "<a:bodyPr vert=\"" + std::string(ph.orient == "vert" ? "eaVert" : "horz") +
             "\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" rtlCol=\"0\" anchor=\"" + anchor +
             "\"><a:normAutofit/></a:bodyPr>";
    } else {
        // An empty bodyPr inherits insets, anchor and autofit from the master. Vertical text has
        // to be stated again, because the master's own placeholders are all horizontal.
        s += "<a:bodyPr" + std::string(ph.orient == "vert" ? " vert=\"eaVert\"" : "") + "/>";
    }
    s += "<a:lstStyle/>";
    if (ph.type == "dt" || ph.type == "ftr" || ph.type == "sldNum") {
        // Date to the left, footer in the middle, number to the right, matching where kDate,
        // kFooter and kNumber sit on the slide.
        std::string algn = ph.type == "dt" ? "l" : (ph.type == "ftr" ? "ctr" : "r");
        // Swaps the empty list style appended just above for a filled one by cutting its 13
        // characters off the end of s. This holds only while that element is the last thing
        // appended, so nothing may be added between the two steps.
        if (master)
            s = s.substr(0, s.size() - std::string("<a:lstStyle/>").size()) + "<a:lstStyle><a:lvl1pPr algn=\"" + algn +
                "\"><a:defRPr sz=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"><a:tint val=\"75000\"/></a:schemeClr>"
                "</a:solidFill></a:defRPr></a:lvl1pPr></a:lstStyle>";
        // The slide number is a field that the viewer fills in; the escaped <#> is the text shown
        // in its place on master and layout. Date and footer get an empty paragraph, since a
        // txBody needs at least one.
        if (ph.type == "sldNum")
            s += "<a:p><a:fld id=\"{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}\" type=\"slidenum\"><a:rPr lang=\"en-US\"/>"
                 "<a:t>&lt;#&gt;</a:t></a:fld><a:endParaRPr lang=\"en-US\"/></a:p>";
        else
            s += "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>";
    } else if (ph.type == "body" || ph.type.empty()) {
        // A prompt replaces all five sample levels with one paragraph. Without one, each level
        // gets its own paragraph, so that a user can edit the style of each on the master or
        // layout.
        const char* levels[] = {"Click to edit Master text styles", "Second level", "Third level", "Fourth level",
                                "Fifth level"};
        if (!ph.prompt.empty()) {
            s += "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + xml::escape(ph.prompt) + "</a:t></a:r></a:p>";
        } else {
            for (int i = 0; i < 5; ++i) {
                s += "<a:p>";
                // Level 0 is the default and needs no pPr; "Second level" is written with lvl="1".
                if (i > 0) s += "<a:pPr lvl=\"" + std::to_string(i) + "\"/>";
                s += "<a:r><a:rPr lang=\"en-US\"/><a:t>" + std::string(levels[i]) + "</a:t></a:r></a:p>";
            }
        }
    } else {
        // Titles, subtitles and pictures end up here with a single paragraph. The layouts'
        // subtitle and picture records bring their own prompt, so the fallback text serves the
        // titles.
        std::string prompt = ph.prompt.empty() ? "Click to edit Master title style" : ph.prompt;
        s += "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + xml::escape(prompt) + "</a:t></a:r><a:endParaRPr lang=\"en-US\"/></a:p>";
    }
    s += "</p:txBody></p:sp>";
    return s;
}

// Where the master puts its placeholders, as fractions of the slide.
const Rect kTitle{0.0688, 0.0532, 0.8625, 0.1935};
// Shares its left edge and width with kTitle. It ends at 0.2662 + 0.6352 = 0.9014, above the
// footer row that starts at 0.9268.
const Rect kBody{0.0688, 0.2662, 0.8625, 0.6352};
// The three footer boxes span the same width as title and body: kDate starts at 0.0688 and kNumber
// ends at 0.7063 + 0.2250 = 0.9313, which is also 0.0688 + 0.8625.
const Rect kDate{0.0688, 0.9268, 0.2250, 0.0532};
const Rect kFooter{0.3313, 0.9268, 0.3375, 0.0532};
const Rect kNumber{0.7063, 0.9268, 0.2250, 0.0532};

// The footer row of a layout. Indices 10 to 12 keep clear of the content placeholders, which use 1
// to 4. The master numbers the same three 2 to 4; they are matched by type, so the numbers may
// differ.
std::vector<Placeholder> footers() {
    return {{"dt", 10, "Date Placeholder", std::nullopt, "half", "", ""},
            {"ftr", 11, "Footer Placeholder", std::nullopt, "quarter", "", ""},
            {"sldNum", 12, "Slide Number Placeholder", std::nullopt, "quarter", "", ""}};
}

// The placeholders of one layout, numbered as in layouts(); a layout added there needs its case
// here. Within a layout each written idx has to be unique, because slides refer to their
// placeholder by it. Records without a rect take the master's box.
std::vector<Placeholder> layout_placeholders(std::size_t index) {
    // Shared by the layouts whose title stays where the master puts it; the others write their own
    // record with a box.
    Placeholder title{"title", -1, "Title", std::nullopt, "", "", ""};
    std::vector<Placeholder> out;
    switch (index) {
        case 0:
            out = {{"ctrTitle", -1, "Title", Rect{0.125, 0.1637, 0.75, 0.3482}, "", "", ""},
                   {"subTitle", 1, "Subtitle", Rect{0.125, 0.5253, 0.75, 0.2415}, "", "", "Click to edit Master subtitle style"}};
            break;
        // A placeholder with no type counts as content and takes the box of the master's body.
        case 1: out = {title, {"", 1, "Content Placeholder", std::nullopt, "", "", ""}}; break;
        case 2:
            out = {{"title", -1, "Title", Rect{0.0719, 0.2491, 0.8625, 0.4157}, "", "", ""},
                   {"body", 1, "Text Placeholder", Rect{0.0719, 0.6687, 0.8625, 0.2185}, "", "", "Click to edit Master text styles"}};
            break;
        case 3:
            // Two equal columns inside the master's body box: the left one ends at 0.0688 + 0.425
            // = 0.4938 and the right one starts at 0.5063.
            out = {title, {"", 1, "Content Placeholder", Rect{0.0688, 0.2662, 0.425, 0.6352}, "half", "", ""},
                   {"", 2, "Content Placeholder", Rect{0.5063, 0.2662, 0.425, 0.6352}, "half", "", ""}};
            break;
        case 4:
            // Each column is a heading on top of a content box. The heading ends at 0.2449 +
            // 0.1204 = 0.3653, exactly where the content starts, so the two values have to change
            // together.
            out = {title,
                   {"body", 1, "Text Placeholder", Rect{0.0698, 0.2449, 0.4227, 0.1204}, "", "", "Click to edit Master text styles"},
                   {"", 2, "Content Placeholder", Rect{0.0698, 0.3653, 0.4227, 0.5384}, "half", "", ""},
                   {"body", 3, "Text Placeholder", Rect{0.5058, 0.2449, 0.4248, 0.1204}, "quarter", "", "Click to edit Master text styles"},
                   {"", 4, "Content Placeholder", Rect{0.5058, 0.3653, 0.4248, 0.5384}, "quarter", "", ""}};
            break;
        case 5: out = {title}; break;
        // Returns at once, past the loop that adds date, footer and number to the other layouts.
        case 6: return {};  // blank: no placeholder at all
        case 7:
            // The title ends at 0.0667 + 0.2333 = 0.3000, where the text below it begins, with the
            // content to the right of both. The picture layout in the next case uses the same
            // three boxes.
            out = {{"title", -1, "Title", Rect{0.0698, 0.0667, 0.3220, 0.2333}, "", "", ""},
                   {"", 1, "Content Placeholder", Rect{0.4245, 0.1440, 0.5058, 0.7106}, "", "", ""},
                   {"body", 2, "Text Placeholder", Rect{0.0698, 0.3000, 0.3220, 0.5558}, "half", "", "Click to edit Master text styles"}};
            break;
        case 8:
            out = {{"title", -1, "Title", Rect{0.0698, 0.0667, 0.3220, 0.2333}, "", "", ""},
                   {"pic", 1, "Picture Placeholder", Rect{0.4245, 0.1440, 0.5058, 0.7106}, "", "", "Click icon to add picture"},
                   {"body", 2, "Text Placeholder", Rect{0.0698, 0.3000, 0.3220, 0.5558}, "half", "", "Click to edit Master text styles"}};
            break;
        case 9: out = {title, {"body", 1, "Vertical Text Placeholder", std::nullopt, "", "vert", ""}}; break;
        case 10:
            // The title is a strip down the right side. The body stops at 0.0688 + 0.6344 =
            // 0.7032, just short of the title's left edge at 0.7156.
            out = {{"title", -1, "Vertical Title", Rect{0.7156, 0.0532, 0.2156, 0.8469}, "", "vert", ""},
                   {"body", 1, "Vertical Text Placeholder", Rect{0.0688, 0.0532, 0.6344, 0.8469}, "", "vert", ""}};
            break;
        // layout_xml checks the index against layouts() first, so this is reached when a layout
        // has been listed there without a case here.
        default: throw std::out_of_range("layout index");
    }
    // Added last, so the footers get the highest shape ids and lie above the content in the
    // drawing order.
    for (auto& f : footers()) out.push_back(f);
    return out;
}

// One outline level as an element such as a:lvl1pPr, with level counted from 1. rpr_attrs is set
// directly behind the tag name, so when not empty it must begin with a space. extra_ppr comes
// before a:defRPr, the order the schema wants for spacing and bullets.
std::string level_properties(const char* tag_prefix, int level, Emu mar_l, Emu indent, const std::string& extra_ppr,
                             const std::string& rpr_attrs, const std::string& rpr_children) {
    std::string s = "<a:" + std::string(tag_prefix) + std::to_string(level) + "pPr marL=\"" + n(mar_l) + "\" indent=\"" +
                    n(indent) + "\" algn=\"l\" defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" latinLnBrk=\"0\" hangingPunct=\"1\">" +
                    extra_ppr + "<a:defRPr" + rpr_attrs + ">" + rpr_children + "</a:defRPr></a:" + tag_prefix +
                    std::to_string(level) + "pPr>";
    return s;
}

// These refer to the theme's minor font rather than naming a face, so body text follows the
// a:minorFont written by theme_xml.
const char* kMinorFonts = "<a:latin typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/>";

}  // namespace


// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The position of an entry is its layout index.
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> list = {
        {"Title Slide", "title"},           {"Title and Content", "obj"},
        {"Section Header", "secHead"},      {"Two Content", "twoObj"},
        {"Comparison", "twoTxTwoObj"},      {"Title Only", "titleOnly"},
        {"Blank", "blank"},                 {"Content with Caption", "objTx"},
        {"Picture with Caption", "picTx"},  {"Title and Vertical Text", "vertTx"},
        {"Vertical Title and Text", "vertTitleAndTx"},
    };
    return list;
}

std::string layout_xml(std::size_t index, Emu sw, Emu sh) {
    // at() throws std::out_of_range for an index past the list, before anything is built.
    const Layout& layout = layouts().at(index);
    std::string s = std::string(kDecl) + "<p:sldLayout " + kPresentationNs + " type=\"" + layout.type + "\" preserve=\"1\">" +
                    "<p:cSld name=\"" + xml::escape(layout.name) + "\"><p:spTree>" + group_header();
    // Id 1 belongs to the root group.
    int id = 2;
    for (const auto& ph : layout_placeholders(index)) {
        Placeholder named = ph;
        // Numbers the names from 1 in drawing order: "Title 1", "Subtitle 2", "Date Placeholder 3"
        // for the first layout. The shape with id 2 gets number 1.
        named.name = ph.name + " " + std::to_string(id - 1);
        s += placeholder_xml(named, id++, sw, sh, false);
    }
    s += "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
    return s;
}

// Writes the background and placeholders, then the colour map, the layout list and the text
// styles, in the order the schema sets. The relationship ids go in unescaped and have to match the
// master part's relationships.
std::string master_xml(const std::vector<std::string>& layout_rel_ids, Emu sw, Emu sh) {
    std::string s = std::string(kDecl) + "<p:sldMaster " + kPresentationNs + "><p:cSld>" +
                    "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" + group_header();
    // The names already end in their number, so unlike in layout_xml they are passed on unchanged.
    // Every record has a rect, because a master has nothing to inherit a position from.
    std::vector<Placeholder> phs = {{"title", -1, "Title Placeholder 1", kTitle, "", "", ""},
                                    {"body", 1, "Text Placeholder 2", kBody, "", "", ""},
                                    {"dt", 2, "Date Placeholder 3", kDate, "half", "", ""},
                                    {"ftr", 3, "Footer Placeholder 4", kFooter, "quarter", "", ""},
                                    {"sldNum", 4, "Slide Number Placeholder 5", kNumber, "quarter", "", ""}};
    int id = 2;
    for (const auto& ph : phs) s += placeholder_xml(ph, id++, sw, sh, true);
    s += "</p:spTree></p:cSld>"
         "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
         "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
         "<p:sldLayoutIdLst>";
    // The format requires layout ids of at least 2147483648 and no overlap with master ids. The
    // range lies above a signed 32-bit int, hence the wide type; eleven layouts end at 2147483659.
    std::uint64_t layout_id = 2147483649u;
    for (const auto& rid : layout_rel_ids) s += "<p:sldLayoutId id=\"" + std::to_string(layout_id++) + "\" r:id=\"" + rid + "\"/>";
    s += "</p:sldLayoutIdLst><p:txStyles>";

    // Titles.
    s += "<p:titleStyle><a:lvl1pPr algn=\"l\" defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" latinLnBrk=\"0\" hangingPunct=\"1\">"
         "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPct val=\"0\"/></a:spcBef><a:buNone/>"
         "<a:defRPr sz=\"4400\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
         "<a:latin typeface=\"+mj-lt\"/><a:ea typeface=\"+mj-ea\"/><a:cs typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr></p:titleStyle>";
    // Body text: bulleted outline levels, each half an inch deeper.
    s += "<p:bodyStyle>";
    // Hundredths of a point: 28, 24 and 20 for the first three levels, 18 from the fourth on.
    const int body_sizes[] = {2800, 2400, 2000, 1800, 1800, 1800, 1800, 1800, 1800};
    for (int i = 0; i < 9; ++i) {
        std::string ppr = "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"" +
                          std::string(i == 0 ? "1000" : "500") +
                          "\"/></a:spcBef><a:buFont typeface=\"Arial\" panose=\"020B0604020202020204\" "
                          "pitchFamily=\"34\" charset=\"0\"/><a:buChar char=\"&#8226;\"/>";
        // The negative indent hangs the bullet a quarter inch left of the text. For i = 2 the text
        // starts at 228600 + 914400 = 1143000 and the bullet at 914400.
        s += level_properties("lvl", i + 1, 228600 + 457200 * i, -228600, ppr,
                              " sz=\"" + std::to_string(body_sizes[i]) + "\" kern=\"1200\"",
                              std::string("<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>") + kMinorFonts);
    }
    s += "</p:bodyStyle><p:otherStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>";
    // Text outside title and body placeholders: the same steps inward, but with no bullet and so
    // no hanging indent.
    for (int i = 0; i < 9; ++i)
        s += level_properties("lvl", i + 1, 457200 * i, 0, "", " sz=\"1800\" kern=\"1200\"",
                              std::string("<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>") + kMinorFonts);
    s += "</p:otherStyle></p:txStyles></p:sldMaster>";
    return s;
}

// Returns a bare element without XML declaration or namespaces, so it must be placed in a part
// that binds the a: and p: prefixes. Its nine levels equal the master's otherStyle; a change to
// one probably belongs in both.
std::string default_text_style_xml() {
    std::string s = "<p:defaultTextStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>";
    for (int i = 0; i < 9; ++i)
        s += level_properties("lvl", i + 1, 457200 * i, 0, "", " sz=\"1800\" kern=\"1200\"",
                              std::string("<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>") + kMinorFonts);
    s += "</p:defaultTextStyle>";
    return s;
}

std::string theme_xml() {
    auto solid = [](const std::string& inner) { return "<a:solidFill>" + inner + "</a:solidFill>"; };
    // phClr stands for the colour that a shape's style reference brings along, so each fill below
    // is a pattern applied to that colour.
    std::string ph = "<a:schemeClr val=\"phClr\"/>";
    std::string s = std::string(kDecl) +
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\"><a:themeElements>"
        "<a:clrScheme name=\"Office\">"
        "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
        "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
        "<a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
        "<a:accent3><a:srgbClr val=\"A5A5A5\"/></a:accent3><a:accent4><a:srgbClr val=\"FFC000\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"5B9BD5\"/></a:accent5><a:accent6><a:srgbClr val=\"70AD47\"/></a:accent6>"
        "<a:hlink><a:srgbClr val=\"0563C1\"/></a:hlink><a:folHlink><a:srgbClr val=\"954F72\"/></a:folHlink>"
        "</a:clrScheme>"
        "<a:fontScheme name=\"Office\">"
        "<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
        "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
        "</a:fontScheme>"
        "<a:fmtScheme name=\"Office\"><a:fillStyleLst>" +
        solid(ph) + solid("<a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/></a:schemeClr>") +
        solid("<a:schemeClr val=\"phClr\"><a:shade val=\"80000\"/></a:schemeClr>") +
        "</a:fillStyleLst><a:lnStyleLst>";
    // Line widths in EMU, 12700 to the point: 0.5, 1 and 1.5 points. Shapes pick an entry of these
    // style lists by position, and the schema asks for at least three in each. The master's
    // background reference 1001 picks the first background fill, the plain colour.
    for (const char* w : {"6350", "12700", "19050"})
        s += "<a:ln w=\"" + std::string(w) + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" + solid(ph) +
             "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
    s += "</a:lnStyleLst><a:effectStyleLst>"
         "<a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
         "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>" +
         solid(ph) + solid("<a:schemeClr val=\"phClr\"><a:tint val=\"95000\"/></a:schemeClr>") +
         solid("<a:schemeClr val=\"phClr\"><a:shade val=\"90000\"/></a:schemeClr>") +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
    return s;
}

std::string table_styles_xml() {
    auto fill = [](const std::string& clr) { return "<a:fill><a:solidFill>" + clr + "</a:solidFill></a:fill>"; };
    // One cell border in the light theme colour; side is the element name and w the width in EMU.
    auto ln = [](const char* side, const char* w) {
        return "<a:" + std::string(side) + "><a:ln w=\"" + w + "\" cmpd=\"sng\"><a:solidFill><a:schemeClr val=\"lt1\"/>"
               "</a:solidFill></a:ln></a:" + side + ">";
    };
    std::string accent = "<a:schemeClr val=\"accent1\"/>";
    std::string bold_light = "<a:tcTxStyle b=\"on\"><a:fontRef idx=\"minor\"><a:prstClr val=\"black\"/></a:fontRef>"
                             "<a:schemeClr val=\"lt1\"/></a:tcTxStyle>";
    // The def attribute and styleId carry the same id, which makes this the default table style;
    // they must change together. The parts follow the schema's order. Even bands set no fill and
    // so show the 20% tint of wholeTbl between the 40% odd ones. The 38100 borders, 3 points, set
    // the first and last rows off from the rest.
    std::string s = std::string(kDecl) +
        "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\">"
        "<a:tblStyle styleId=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\" styleName=\"Medium Style 2 - Accent 1\">"
        "<a:wholeTbl><a:tcTxStyle><a:fontRef idx=\"minor\"><a:prstClr val=\"black\"/></a:fontRef>"
        "<a:schemeClr val=\"dk1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr>" +
        ln("left", "12700") + ln("right", "12700") + ln("top", "12700") + ln("bottom", "12700") + ln("insideH", "12700") +
        ln("insideV", "12700") + "</a:tcBdr>" + fill("<a:schemeClr val=\"accent1\"><a:tint val=\"20000\"/></a:schemeClr>") +
        "</a:tcStyle></a:wholeTbl>"
        "<a:band1H><a:tcStyle><a:tcBdr/>" + fill("<a:schemeClr val=\"accent1\"><a:tint val=\"40000\"/></a:schemeClr>") +
        "</a:tcStyle></a:band1H><a:band2H><a:tcStyle><a:tcBdr/></a:tcStyle></a:band2H>"
        "<a:band1V><a:tcStyle><a:tcBdr/>" + fill("<a:schemeClr val=\"accent1\"><a:tint val=\"40000\"/></a:schemeClr>") +
        "</a:tcStyle></a:band1V><a:band2V><a:tcStyle><a:tcBdr/></a:tcStyle></a:band2V>"
        "<a:lastCol>" + bold_light + "<a:tcStyle><a:tcBdr/>" + fill(accent) + "</a:tcStyle></a:lastCol>"
        "<a:firstCol>" + bold_light + "<a:tcStyle><a:tcBdr/>" + fill(accent) + "</a:tcStyle></a:firstCol>"
        "<a:lastRow>" + bold_light + "<a:tcStyle><a:tcBdr>" + ln("top", "38100") + "</a:tcBdr>" + fill(accent) +
        "</a:tcStyle></a:lastRow>"
        "<a:firstRow>" + bold_light + "<a:tcStyle><a:tcBdr>" + ln("bottom", "38100") + "</a:tcBdr>" + fill(accent) +
        "</a:tcStyle></a:firstRow></a:tblStyle></a:tblStyleLst>";
    return s;
}

std::string pres_props_xml() { return std::string(kDecl) + "<p:presentationPr " + kPresentationNs + "/>"; }

std::string view_props_xml() {
    return std::string(kDecl) + "<p:viewPr " + kPresentationNs +
           "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/></p:normalViewPr>"
           "<p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>";
}

// The shape tree holds nothing but its root group, and colours are mapped as the master maps them.
std::string slide_xml() {
    return std::string(kDecl) + "<p:sld " + kPresentationNs + "><p:cSld><p:spTree>" + group_header() +
           "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

}  // namespace corvane::office::pptx_template
