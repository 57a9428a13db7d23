// The default template of a new word-processing document: the main part
// with one A4 section, the styles, the list numbering and the settings.
#include "office/docx_template.hpp"

namespace corvane::office::docx::detail {

namespace {

// The page is 11906 by 16838 twips (A4) with 1440-twip (one inch) margins, which leaves 11906 -
// 2880 = 9026 twips for text; the Header and Footer styles set their right tab to that width, so
// change the two together. The body holds only its w:sectPr, which must stay the last child:
// BlockContainer::add_paragraph puts new paragraphs in front of it. The root declares the drawing,
// chart and VML prefixes as well, so content added later can use them.
constexpr const char* kDocument =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w10="urn:schemas-microsoft-com:office:word"><w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/><w:cols w:space="708"/><w:docGrid w:linePitch="360"/></w:sectPr></w:body></w:document>)";

// This text follows the tag name directly: it starts with a space, finishes the opening tag with
// its namespaces and then adds the empty paragraph. The caller writes what stands before and after
// it, so it is not well-formed XML by itself.
constexpr const char* kHeaderFooterRoot =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w10="urn:schemas-microsoft-com:office:word"><w:p/>)";

// Builds one heading style. The size is in half-points and the space before in twips, so size 32
// and before 240 give 16 pt type with 12 pt above it. The child elements must keep this order,
// because the schema defines them as a sequence. The colour is pasted in without escaping, so it
// has to be a plain RRGGBB or "auto" value.
std::string heading(int level, int size, const char* color, bool italic, int before) {
    std::string n = std::to_string(level);
    std::string s = "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n + "\"><w:name w:val=\"heading " + n +
                    "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:uiPriority w:val=\"9\"/>";
    if (level > 1) s += "<w:unhideWhenUsed/>";
    // Outline levels count from 0 while heading numbers count from 1, so "Heading3" gets outline
    // level 2. keepNext holds the heading on the same page as the paragraph after it.
    s += "<w:qFormat/><w:pPr><w:keepNext/><w:keepLines/><w:spacing w:before=\"" + std::to_string(before) +
         "\" w:after=\"0\"/><w:outlineLvl w:val=\"" + std::to_string(level - 1) +
         "\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Calibri Light\" w:hAnsi=\"Calibri Light\" w:eastAsia=\"Calibri Light\" "
         "w:cs=\"Calibri Light\"/>";
    // The italic flags must come before w:color and w:sz in the run properties. w:iCs is the
    // counterpart for complex scripts such as Arabic, which ignore w:i.
    if (italic) s += "<w:i/><w:iCs/>";
    s += "<w:color w:val=\"" + std::string(color) + "\"/><w:sz w:val=\"" + std::to_string(size) +
         "\"/><w:szCs w:val=\"" + std::to_string(size) + "\"/></w:rPr></w:style>";
    return s;
}

// Builds one level of the bulleted list. The level counts from 0 and must not be negative, since
// it picks the glyph by remainder. Level 4, for example, has 4 % 3 = 1, so it shows "o" in Courier
// New and is indented 720 + 4 * 360 = 2160 twips.
std::string bullet_level(int ilvl) {
    // The glyphs are spelled as UTF-8 bytes to match the encoding the XML header declares,
    // whatever encoding the source file is read in. The font choice below depends on this order:
    // only index 1 takes Courier New.
    static const char* glyphs[] = {"\xE2\x80\xA2", "o", "\xE2\x96\xAA"};  // bullet, o, small square
    // Each level moves a quarter inch (360 twips) to the right. The hanging indent is also 360, so
    // the marker of one level stands where the text of the level above begins.
    int left = 720 + 360 * ilvl;
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) +
           "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"" + glyphs[ilvl % 3] +
           "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"" + std::to_string(left) +
           "\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"" + (ilvl % 3 == 1 ? "Courier New" : "Symbol") +
           "\" w:hAnsi=\"" + (ilvl % 3 == 1 ? "Courier New" : "Symbol") + "\" w:hint=\"default\"/></w:rPr></w:lvl>";
}

// Builds one level of the numbered list, with the same indents as bullet_level. In w:lvlText a
// placeholder such as %3 stands for the current number of the third level and counts from 1, hence
// ilvl + 1. For ilvl 2 the result is lower-case Roman numerals, the text "%3.", right alignment
// and a left indent of 1440 twips.
std::string decimal_level(int ilvl) {
    static const char* formats[] = {"decimal", "lowerLetter", "lowerRoman"};
    int left = 720 + 360 * ilvl;
    // Right alignment for the Roman levels makes numerals of different widths, such as i. and
    // viii., end at the same position.
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" +
           formats[ilvl % 3] + "\"/><w:lvlText w:val=\"%" + std::to_string(ilvl + 1) +
           ".\"/><w:lvlJc w:val=\"" + (ilvl % 3 == 2 ? "right" : "left") + "\"/><w:pPr><w:ind w:left=\"" +
           std::to_string(left) + "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
}

// Gives all six table edges the same single line. The size is in eighths of a point, so 4 draws
// half a point and 8 a full point. The caller must place the result inside a w:tblPr element.
std::string table_borders(int size, const char* color) {
    std::string s = "<w:tblBorders>";
    // The edge names are listed in the order the schema requires within w:tblBorders.
    for (const char* e : {"top", "left", "bottom", "right", "insideH", "insideV"})
        s += std::string("<w:") + e + " w:val=\"single\" w:sz=\"" + std::to_string(size) + "\" w:space=\"0\" w:color=\"" +
             color + "\"/>";
    return s + "</w:tblBorders>";
}

}  // namespace

std::string default_document_xml() { return kDocument; }

// The same tag name is used to open and close the root, so the two cannot disagree. With footer
// set the result is a w:ftr root around one w:p.
std::string default_header_xml(bool footer) {
    const char* tag = footer ? "w:ftr" : "w:hdr";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + tag + kHeaderFooterRoot +
           "</" + tag + ">";
}

// Builds the styles part from front to back: document defaults, the default style of each type,
// nine headings, the other paragraph styles and two table styles. The pieces are plain text, so a
// style added here must be appended before the closing root tag.
std::string default_styles_xml() {
    // The defaults apply wherever no style says otherwise: 22 half-points is 11 pt, 160 twips is 8
    // pt after a paragraph, and a line value of 259 with the "auto" rule means 259 / 240, about
    // 1.08 lines. The four styles marked w:default are what content without a style reference
    // uses.
    std::string s =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:eastAsia="Calibri" w:hAnsi="Calibri" w:cs="Times New Roman"/><w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="en-GB" w:eastAsia="en-US" w:bidi="ar-SA"/></w:rPr></w:rPrDefault>)"
        R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)"
        R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
        R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
        R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/><w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)";
    // Both tables are indexed by level - 1 and need an entry for each of the nine levels. Level 3,
    // for example, takes 24 half-points (12 pt) and colour 1F3763.
    const int sizes[] = {32, 26, 24, 22, 22, 22, 22, 21, 21};
    const char* colors[] = {"2F5496", "2F5496", "1F3763", "2F5496", "2F5496", "1F3763", "1F3763", "272727", "272727"};
    // Levels 4, 7 and 9 are italic, which sets them apart from neighbours of the same size. Level
    // 1 gets 240 twips (12 pt) above it, the others 40 (2 pt).
    for (int level = 1; level <= 9; ++level)
        s += heading(level, sizes[level - 1], colors[level - 1], level == 4 || level == 7 || level == 9,
                     level == 1 ? 240 : 40);
    // ListBullet and ListNumber reach their lists through numId 1 and 2, which must match the
    // w:num entries in default_numbering_xml. In the Header and Footer styles the centre tab at
    // 4513 is half of the 9026-twip text width, and the right tab sits at its end.
    s += R"(<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:uiPriority w:val="10"/><w:qFormat/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/><w:contextualSpacing/></w:pPr><w:rPr><w:rFonts w:ascii="Calibri Light" w:hAnsi="Calibri Light" w:eastAsia="Calibri Light" w:cs="Calibri Light"/><w:spacing w:val="-10"/><w:kern w:val="28"/><w:sz w:val="56"/><w:szCs w:val="56"/></w:rPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="Caption"><w:name w:val="caption"/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:uiPriority w:val="35"/><w:unhideWhenUsed/><w:qFormat/><w:pPr><w:spacing w:after="200" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:i/><w:iCs/><w:color w:val="44546A"/><w:sz w:val="18"/><w:szCs w:val="18"/></w:rPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="ListBullet"><w:name w:val="List Bullet"/><w:basedOn w:val="Normal"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/><w:pPr><w:numPr><w:numId w:val="1"/></w:numPr><w:contextualSpacing/></w:pPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="ListNumber"><w:name w:val="List Number"/><w:basedOn w:val="Normal"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/><w:pPr><w:numPr><w:numId w:val="2"/></w:numPr><w:contextualSpacing/></w:pPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="Header"><w:name w:val="header"/><w:basedOn w:val="Normal"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/><w:pPr><w:tabs><w:tab w:val="center" w:pos="4513"/><w:tab w:val="right" w:pos="9026"/></w:tabs><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="Footer"><w:name w:val="footer"/><w:basedOn w:val="Normal"/><w:uiPriority w:val="99"/><w:unhideWhenUsed/><w:pPr><w:tabs><w:tab w:val="center" w:pos="4513"/><w:tab w:val="right" w:pos="9026"/></w:tabs><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:style>)";
    // The literal stops inside an open w:tblPr so that the borders land there, and the next
    // literal closes it. The paragraph spacing is reset because the document default would
    // otherwise put 8 pt below the text in each cell.
    s += R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/><w:uiPriority w:val="39"/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:tblPr>)" +
         table_borders(4, "auto") + R"(</w:tblPr></w:style>)";
    // A light grid in the third accent colour: thin green borders, a bold
    // header row over a heavier rule, banded rows.
    s += R"(<w:style w:type="table" w:styleId="LightGrid-Accent3"><w:name w:val="Light Grid Accent 3"/><w:basedOn w:val="TableNormal"/><w:uiPriority w:val="62"/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:tblPr><w:tblStyleRowBandSize w:val="1"/><w:tblStyleColBandSize w:val="1"/>)" +
         table_borders(8, "9BBB59") +
         R"(</w:tblPr>)"
         R"(<w:tblStylePr w:type="firstRow"><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:b/><w:bCs/></w:rPr><w:tblPr/><w:tcPr><w:tcBorders><w:top w:val="single" w:sz="8" w:space="0" w:color="9BBB59"/><w:left w:val="single" w:sz="8" w:space="0" w:color="9BBB59"/><w:bottom w:val="single" w:sz="18" w:space="0" w:color="9BBB59"/><w:right w:val="single" w:sz="8" w:space="0" w:color="9BBB59"/><w:insideH w:val="nil"/><w:insideV w:val="single" w:sz="8" w:space="0" w:color="9BBB59"/></w:tcBorders></w:tcPr></w:tblStylePr>)"
         R"(<w:tblStylePr w:type="lastRow"><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:b/><w:bCs/></w:rPr><w:tblPr/><w:tcPr><w:tcBorders><w:top w:val="double" w:sz="6" w:space="0" w:color="9BBB59"/></w:tcBorders></w:tcPr></w:tblStylePr>)"
         R"(<w:tblStylePr w:type="firstCol"><w:rPr><w:b/><w:bCs/></w:rPr></w:tblStylePr>)"
         R"(<w:tblStylePr w:type="lastCol"><w:rPr><w:b/><w:bCs/></w:rPr></w:tblStylePr>)"
         R"(<w:tblStylePr w:type="band1Vert"><w:tblPr/><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="E6EED5"/></w:tcPr></w:tblStylePr>)"
         R"(<w:tblStylePr w:type="band1Horz"><w:tblPr/><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="E6EED5"/></w:tcPr></w:tblStylePr>)"
         R"(</w:style>)";
    s += "</w:styles>";
    return s;
}

// Lists are defined in two steps: a w:abstractNum describes the look of the levels, and a w:num
// makes it usable under the id that paragraphs refer to. The schema wants the w:abstractNum
// elements before the first w:num, so a new list has to be added in two places.
std::string default_numbering_xml() {
    std::string s =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:numbering xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)";
    s += R"(<w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="hybridMultilevel"/>)";
    // The format allows nine levels, 0 to 8, and the deepest one is indented 720 + 8 * 360 = 3600
    // twips.
    for (int i = 0; i < 9; ++i) s += bullet_level(i);
    s += "</w:abstractNum>";
    s += R"(<w:abstractNum w:abstractNumId="1"><w:multiLevelType w:val="hybridMultilevel"/>)";
    for (int i = 0; i < 9; ++i) s += decimal_level(i);
    s += "</w:abstractNum>";
    // Number 1 points to the bullets (abstract 0) and number 2 to the decimals (abstract 1). The
    // numbers start at 1 because Word reads numId 0 as "no numbering".
    s += R"(<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>)";
    s += "</w:numbering>";
    return s;
}

// Without the compatibilityMode entry Word would open the document in compatibility mode with
// older layout rules. The default tab stop of 720 twips is half an inch, the same as the first
// list indent.
std::string default_settings_xml() {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:zoom w:percent="100"/><w:defaultTabStop w:val="720"/><w:characterSpacingControl w:val="doNotCompress"/><w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/></w:compat><w:decimalSymbol w:val="."/><w:listSeparator w:val=","/></w:settings>)";
}

}  // namespace corvane::office::docx::detail
