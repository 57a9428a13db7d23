// Slides written straight as XML text (SlideWriter): shapes appended in
// drawing order into one buffer per slide, the slide part's bytes set when
// the presentation is packaged. No tree is built, parsed, serialised or
// freed, which is what a deck of hundreds of slides spends its time on.
#include <cmath>

#include "base/error.hpp"
#include "office/pptx.hpp"
#include "office/pptx_internal.hpp"
#include "office/pptx_template.hpp"
#include "office/xml.hpp"

namespace corvane::office {

namespace {

void put(std::string& out, long long v) { out += std::to_string(v); }

// Escapes the value, so text from a caller, such as a typeface name, may hold quotes or
// ampersands. The name is written as it is.
void attr(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += xml::escape(value);
    out += '"';
}

void attr(std::string& out, const char* name, long long value) {
    out += ' ';
    out += name;
    out += "=\"";
    put(out, value);
    out += '"';
}

void xfrm(std::string& out, Emu x, Emu y, Emu w, Emu h) {
    out += "<a:xfrm><a:off x=\"";
    put(out, x);
    out += "\" y=\"";
    put(out, y);
    out += "\"/><a:ext cx=\"";
    put(out, w);
    out += "\" cy=\"";
    put(out, h);
    out += "\"/></a:xfrm>";
}

// A p:sp up to its shape properties' opening tag.
void open_shape(std::string& out, int id, const char* name, const char* shape_props) {
    // Leaves p:sp and p:spPr open, and the caller has to close both. The name goes in without
    // escaping, so it must be plain text such as the fixed shape names; shape_props has to be one
    // complete p:cNvSpPr element.
    out += "<p:sp><p:nvSpPr><p:cNvPr";
    attr(out, "id", id);
    out += " name=\"";
    out += name;
    out += ' ';
    put(out, id - 1);
    out += "\"/>";
    out += shape_props;
    out += "<p:nvPr/></p:nvSpPr><p:spPr>";
}

void solid(std::string& out, std::string_view rgb) {
    out += "<a:solidFill><a:srgbClr val=\"";
    // rgb_hex may throw when the opening tag is already in the buffer, so callers need a
    // StreamShapeRollback in place.
    out += rgb_hex(rgb);
    out += "\"/></a:solidFill>";
}

// Run properties as the DOM writer makes them (lang and dirty first).
void run_properties(std::string& out, const RunStyle& s) {
    out += "<a:rPr lang=\"en-US\" dirty=\"0\"";
    // An unset option writes nothing and is inherited, while false is written as 0 and so switches
    // off an inherited bold or italic. A size of 10.5 points becomes sz="1050".
    if (s.size) attr(out, "sz", pptx_detail::centipoints(*s.size, "text size"));
    if (s.bold) attr(out, "b", *s.bold ? "1" : "0");
    if (s.italic) attr(out, "i", *s.italic ? "1" : "0");
    if (!s.colour && !s.font) {
        out += "/>";
        return;
    }
    out += '>';
    // DrawingML fixes the order of these children: the fill comes before the typeface.
    if (s.colour) solid(out, *s.colour);
    if (s.font) {
        out += "<a:latin";
        attr(out, "typeface", *s.font);
        out += "/>";
    }
    out += "</a:rPr>";
}

void paragraphs(std::string& out, const std::vector<TextParagraph>& ps) {
    // A text body must hold at least one paragraph, so an empty list still writes one.
    if (ps.empty()) out += "<a:p/>";
    for (const TextParagraph& p : ps) {
        out += "<a:p>";
        const char* algn = pptx_detail::align_value(p.align);
        if (p.level && (*p.level < 0 || *p.level > 8))
            throw base::ValueError("An outline level outside 0 to 8: " + std::to_string(*p.level));
        if (algn || p.space_after || p.level) {
            out += "<a:pPr";
            if (p.level && *p.level != 0) attr(out, "lvl", static_cast<long long>(*p.level));  // 0 as the DOM: none
            if (algn) attr(out, "algn", algn);
            // Spacing is a child element and not an attribute, so it needs the long form of a:pPr,
            // after the attributes are done. 6 points are written as val="600".
            if (p.space_after) {
                out += "><a:spcAft><a:spcPts";
                attr(out, "val", pptx_detail::centipoints(*p.space_after, "paragraph spacing"));
                out += "/></a:spcAft></a:pPr>";
            } else {
                out += "/>";
            }
        }
        for (const TextRun& r : p.runs) {
            // A line feed is a line break carrying the run's look.
            const std::string text = pptx_detail::clean_text(r.text);
            // Each pass writes one run and, when a line feed follows it, a break. "a\nb" gives
            // run, break, run; "a\n" ends in an empty run, and an empty text still gives one empty
            // run.
            std::size_t start = 0;
            for (;;) {
                std::size_t lf = text.find('\n', start);
                out += "<a:r>";
                run_properties(out, r.style);
                out += "<a:t>";
                out += xml::escape(std::string_view(text).substr(start, lf == std::string::npos ? std::string::npos : lf - start));
                out += "</a:t></a:r>";
                if (lf == std::string::npos) break;
                out += "<a:br>";
                run_properties(out, r.style);
                out += "</a:br>";
                start = lf + 1;
            }
        }
        // The end mark has to be the last child of the paragraph, after the runs and breaks.
        if (p.end_size) {
            out += "<a:endParaRPr lang=\"en-US\" dirty=\"0\"";
            attr(out, "sz", pptx_detail::centipoints(*p.end_size, "text size"));
            out += "/>";
        }
        out += "</a:p>";
    }
}

// fit_shape is set for text boxes only. Table cells pass false, and Anchor::inherit as well, since
// their anchor belongs on a:tcPr and not here.
void body_properties(std::string& out, bool word_wrap, Anchor anchor, bool fit_shape) {
    out += "<a:bodyPr";
    if (word_wrap) out += " wrap=\"square\"";
    if (fit_shape) out += " rtlCol=\"0\"";
    if (const char* a = pptx_detail::anchor_value(anchor)) attr(out, "anchor", a);
    out += fit_shape ? "><a:spAutoFit/></a:bodyPr>" : "/>";
}

// A shape refused half-way (a colour, a level, a row of the wrong length)
// leaves the slide as it was before the shape: the text written for it is
// cut off again, so the slide still reads as XML.
class StreamShapeRollback {
public:
    // Notes the length of the text at this moment, so it must be constructed before the shape's
    // first byte is appended.
    explicit StreamShapeRollback(std::string& body) : body_(body), size_(body.size()) {}
    ~StreamShapeRollback() {
        // Runs while an exception unwinds as well as on a normal return, so keep() has to be the
        // last step of a writer. If a colour is refused when the text has grown from 5000 to 5300
        // bytes, it goes back to 5000.
        if (!kept_) body_.resize(size_);
    }
    StreamShapeRollback(const StreamShapeRollback&) = delete;
    StreamShapeRollback& operator=(const StreamShapeRollback&) = delete;
    void keep() { kept_ = true; }

private:
    std::string& body_;
    std::size_t size_;
    bool kept_ = false;
};

// Zero is allowed. Positions are not checked with this, so a shape may start left of or above the
// slide.
void check_size(Emu v, const char* what) {
    if (v < 0) throw base::ValueError(std::string("A negative ") + what + ": " + std::to_string(v));
}

}  // namespace

// The buffer holds only the shapes; xml() adds the slide around them. Neither pointer is owned,
// and both must outlive the writer.
SlideWriter::SlideWriter(Presentation* owner, Part* part) : owner_(owner), part_(part) { body_.reserve(16384); }

std::size_t SlideWriter::number() const { return PptxSlide(owner_, part_).number(); }

// last_id_ starts at 1, so the first shape gets id 2 and the number 1 in its name. A shape that is
// rolled back does not return its id: the ids may have gaps but do not repeat.
int SlideWriter::next_id() { return ++last_id_; }

void SlideWriter::rectangle(Emu left, Emu top, Emu width, Emu height, std::string_view fill, std::string_view line) {
    shape(ShapeKind::rect, left, top, width, height, fill, line);
}

void SlideWriter::shape(ShapeKind kind, Emu left, Emu top, Emu width, Emu height, std::string_view fill,
                        std::string_view line) {
    check_size(width, "width");
    check_size(height, "height");
    std::string& o = body_;
    StreamShapeRollback rollback(o);
    open_shape(o, next_id(), pptx_detail::shape_base_name(kind), "<p:cNvSpPr/>");
    xfrm(o, left, top, width, height);
    o += "<a:prstGeom prst=\"";
    o += pptx_detail::preset_name(kind);
    o += "\"><a:avLst/></a:prstGeom>";
    // The p:style further down would supply an accent fill and outline, so "none" has to be
    // written out as a:noFill. Leaving the element out would bring the theme's look back. The
    // empty effect list does the same for effects.
    if (fill.empty()) o += "<a:noFill/>";
    else solid(o, fill);
    o += "<a:ln>";
    if (line.empty()) o += "<a:noFill/>";
    else solid(o, line);
    o += "</a:ln><a:effectLst/></p:spPr>"
         "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr></a:lnRef>"
         "<a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
         "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef>"
         "<a:fontRef idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>"
         "<p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/></a:p></p:txBody></p:sp>";
    rollback.keep();
}

void SlideWriter::text_box(Emu left, Emu top, Emu width, Emu height, const std::vector<TextParagraph>& text,
                           Anchor anchor, bool word_wrap) {
    check_size(width, "width");
    check_size(height, "height");
    std::string& o = body_;
    StreamShapeRollback rollback(o);
    open_shape(o, next_id(), "TextBox", "<p:cNvSpPr txBox=\"1\"/>");
    xfrm(o, left, top, width, height);
    // There is no p:style here, so the outline needs no a:noFill of its own. The height is stored
    // as given; it is not measured from the text.
    o += "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody>";
    body_properties(o, word_wrap, anchor, true);
    o += "<a:lstStyle/>";
    paragraphs(o, text);
    o += "</p:txBody></p:sp>";
    rollback.keep();
}

void SlideWriter::picture(const std::filesystem::path& image, Emu left, Emu top, std::optional<Emu> width,
                          std::optional<Emu> height) {
    // Reading the file and checking the sizes come first, so a refused picture adds no media part,
    // no relationship and no id to the slide.
    pptx_detail::Picture picture = pptx_detail::load_picture(image);
    if (width) check_size(*width, "width");
    if (height) check_size(*height, "height");
    auto [w, h] = pptx_detail::picture_size(picture.info, width, height);
    Part* media = owner_->image_part(picture.bytes, picture.info.extension, picture.info.content_type);
    const std::string rid = part_->relate(*media, reltype::image);
    // The element is built in full before it is appended, so this needs no rollback, unlike the
    // shapes written piece by piece.
    body_ += pptx_detail::picture_xml(next_id(), rid, image, left, top, w, h);
}

void SlideWriter::table(Emu left, Emu top, const std::vector<Emu>& widths, const std::vector<Emu>& heights,
                        const std::vector<std::vector<TableCellText>>& rows) {
    if (widths.empty() || rows.empty() || rows.size() != heights.size() || widths.size() > 1000 || rows.size() > 1000)
        throw base::ValueError("A table needs 1 to 1000 rows and columns, each row with its height");
    // The frame's extent is the sum of its columns and rows: three columns of 914400 give
    // cx="2743200". The sums are needed before the grid is written, so the sizes are checked here,
    // ahead of the first byte.
    Emu width = 0;
    Emu height = 0;
    for (Emu w : widths) {
        check_size(w, "column width");
        width += w;
    }
    for (Emu h : heights) {
        check_size(h, "row height");
        height += h;
    }
    const int id = next_id();
    std::string& o = body_;
    StreamShapeRollback rollback(o);
    o += "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr";
    attr(o, "id", id);
    o += " name=\"Table ";
    put(o, id - 1);
    o += "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>"
         "<p:xfrm><a:off x=\"";
    put(o, left);
    o += "\" y=\"";
    put(o, top);
    o += "\"/><a:ext cx=\"";
    put(o, width);
    o += "\" cy=\"";
    put(o, height);
    o += "\"/></p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
         "<a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>";
    o += kDefaultTableStyle;
    o += "</a:tableStyleId></a:tblPr><a:tblGrid>";
    for (Emu w : widths) {
        o += "<a:gridCol w=\"";
        put(o, w);
        o += "\"/>";
    }
    o += "</a:tblGrid>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Found only while writing, when earlier rows are already in the buffer; the rollback
        // removes them together with the frame.
        if (rows[r].size() != widths.size()) throw base::ValueError("A table row without one cell a column");
        o += "<a:tr h=\"";
        put(o, heights[r]);
        o += "\">";
        std::size_t covered = 0;  // cells still covered by a merge to their left
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const TableCellText& cell = rows[r][c];
            o += "<a:tc";
            // A covered cell is handled first, so its own span is ignored. With a span of 3 in
            // column 0, covered becomes 2, columns 1 and 2 get hMerge, and column 3 is free again.
            // Spans of 0 and 1 both mean an unmerged cell.
            if (covered > 0) {
                o += " hMerge=\"1\"";
                --covered;
            } else if (cell.span > 1) {
                if (c + cell.span > widths.size()) throw base::ValueError("Not a column span of the table");
                attr(o, "gridSpan", static_cast<long long>(cell.span));
                covered = cell.span - 1;
            }
            // Covered cells write their text and properties too, because the grid needs a cell
            // element in every column; the merge merely hides them.
            o += "><a:txBody>";
            body_properties(o, cell.word_wrap, Anchor::inherit, false);
            o += "<a:lstStyle/>";
            paragraphs(o, cell.paragraphs);
            o += "</a:txBody><a:tcPr";
            if (cell.margins) {
                const auto& m = *cell.margins;
                // The array order left, right, top, bottom has to match the four attributes below.
                for (Emu v : m) check_size(v, "cell margin");
                attr(o, "marL", m[0]);
                attr(o, "marR", m[1]);
                attr(o, "marT", m[2]);
                attr(o, "marB", m[3]);
            }
            if (const char* a = pptx_detail::anchor_value(cell.anchor)) attr(o, "anchor", a);
            // Unlike in shape(), no a:noFill is written for an empty fill, because that would hide
            // the header and band colours of the table style.
            if (cell.fill.empty()) {
                o += "/>";
            } else {
                o += '>';
                solid(o, cell.fill);
                o += "</a:tcPr>";
            }
            o += "</a:tc>";
        }
        o += "</a:tr>";
    }
    o += "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    rollback.keep();
}

void SlideWriter::chart(const BarChart& chart, Emu left, Emu top, Emu width, Emu height) {
    check_size(width, "width");
    check_size(height, "height");
    // The chart's parts must exist before the slide can relate to them, and the relationship id is
    // needed for the frame. The relationship belongs to this slide's part, since the frame's id is
    // looked up there. The sizes are checked before anything is added to the package.
    ChartParts parts = add_chart_parts(owner_->package_, chart, "/ppt");
    const std::string rid = part_->relate(*parts.chart, reltype::chart);
    body_ += pptx_detail::chart_frame_xml(next_id(), rid, left, top, width, height);
}

std::string SlideWriter::xml() const {
    // The empty slide is built once and shared by all writers; cut depends on it and so must be
    // declared after it.
    static const std::string empty = pptx_template::slide_xml();
    // Inserting before the closing tag makes the shapes the last children of the shape tree, in
    // the order they were added. This relies on the template holding exactly this tag: without it
    // cut would be npos and the second append would throw std::out_of_range.
    static const std::size_t cut = empty.find("</p:spTree>");
    std::string out;
    out.reserve(empty.size() + body_.size());
    out.append(empty, 0, cut);
    // body_ is only read, so xml() can be called again later and then includes the shapes added
    // since.
    out += body_;
    out.append(empty, cut, std::string::npos);
    return out;
}

}  // namespace corvane::office
