/*
 * Opens an .xlsx file as a zip archive, parses the XML parts it needs and fills sheets of typed
 * cells in the XlsxReader constructor; later calls look values up in memory. Relationship parts
 * lead from the package to the workbook, and from there to shared texts, styles and worksheets.
 * Shared texts, the date flags of the styles and the 1904 setting must be in hand before the
 * sheets are read, because cells depend on them. Helpers report trouble as NotAWorkbook or
 * ValueError, and the constructor turns both into a ValueError that names the file.
 */
#include "office/xlsx_reader.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "office/xlsx_writer.hpp"

namespace corvane::office {

namespace fs = std::filesystem;
using base::ValueError;

namespace {

// Parts larger than this are refused rather than inflated into memory.
constexpr zip_uint64_t kMaxPartBytes = 512ull * 1024 * 1024;

// Carries a bare reason without the file name, for use inside this file. The XlsxReader
// constructor catches it and puts the path in front, so the helpers need not know which file they
// work on.
class NotAWorkbook : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns one read-only libzip handle from construction to destruction. Parts are copied out as
// strings, so nothing returned by read() depends on the archive staying open.
class Archive {
public:
    explicit Archive(const fs::path& path) {
        int err = 0;
        // libzip takes UTF-8 names on Windows too.
        zip_ = zip_open(base::path_text(path).c_str(), ZIP_RDONLY, &err);
        if (!zip_) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, err);
            // The message belongs to the zip_error_t, so it is copied before zip_error_fini
            // releases it.
            std::string why = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            throw NotAWorkbook(why);
        }
    }
    ~Archive() {
        // zip_discard closes the archive without trying to write anything back.
        if (zip_) zip_discard(zip_);
    }
    // A copy would hold the same handle and discard it a second time.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Gives the inflated bytes of a part. A part that is absent gives nullopt, which callers may
    // treat as normal, while a part that is there but cannot be opened or read throws.
    std::optional<std::string> read(const std::string& name) const {
        zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
        // The exact name wins; the search that ignores case is a fallback for packages whose
        // relationships and entry names differ in case.
        if (index < 0) index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return std::nullopt;
        zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (!f) throw NotAWorkbook("cannot open the part " + name + ": " + zip_strerror(zip_));
        std::string data;
        char buffer[65536];
        for (;;) {
            zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                // The error text belongs to the open entry, so it is copied before zip_fclose.
                std::string why = zip_file_strerror(f);
                zip_fclose(f);
                throw NotAWorkbook("cannot read the part " + name + ": " + why);
            }
            if (n == 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
            // The limit is checked on the bytes really inflated, not on the size the archive
            // declares, so at most one buffer is held beyond it.
            if (data.size() > kMaxPartBytes) {
                zip_fclose(f);
                throw NotAWorkbook("the part " + name + " is too large");
            }
        }
        zip_fclose(f);
        return data;
    }

private:
    zip_t* zip_ = nullptr;
};

// Lets unique_ptr release a libxml2 tree with xmlFreeDoc. Node pointers taken from the tree are
// dead once its Doc goes out of scope.
struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

// Parses a part into a tree that is sure to have a root element, so callers use
// xmlDocGetRootElement without a null check. `name` serves the messages of libxml2 and of the
// exceptions.
Doc parse_xml(const std::string& data, const std::string& name) {
    // xmlReadMemory takes the length as an int; this keeps the cast below from changing the value.
    if (data.size() > static_cast<std::size_t>(INT32_MAX)) throw NotAWorkbook("the part " + name + " is too large");
    xmlDoc* doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), name.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || !xmlDocGetRootElement(doc)) {
        if (doc) xmlFreeDoc(doc);
        throw NotAWorkbook("the part " + name + " is not well-formed XML");
    }
    return Doc(doc);
}

// Compares the local name and ignores the namespace, so an element matches whichever prefix the
// file uses for it. A null node is simply no match.
bool is(const xmlNode* n, const char* local) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

// Direct children only, in document order. A null parent gives an empty list, which lets calls be
// nested, as in children(child(root, "sheets"), "sheet"), without testing whether the middle
// element exists.
std::vector<xmlNode*> children(const xmlNode* n, const char* local) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (is(c, local)) out.push_back(c);
    return out;
}

// The first match among the direct children, or null when the parent is null or has no such child.
xmlNode* child(const xmlNode* n, const char* local) {
    for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (is(c, local)) return c;
    return nullptr;
}

// An attribute by local name, in no namespace unless `any_ns`.
std::optional<std::string> attr(const xmlNode* n, const char* local, bool in_namespace = false) {
    // Unlike child() and children(), this needs a non-null node.
    for (xmlAttr* a = n->properties; a; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), local) != 0) continue;
        // The flag selects one kind or the other: with `in_namespace` set, an attribute without a
        // namespace is passed over. That is how the sheet loop gets the prefixed relationship id.
        if ((a->ns != nullptr) != in_namespace) continue;
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
        // An attribute that is present but empty may come back as null from libxml2; it gives ""
        // here, so nullopt keeps meaning that the attribute is absent.
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    }
    return std::nullopt;
}

// The joined text of the node and its descendants. libxml2 hands out an allocated copy, which is
// freed here after being copied into the string.
std::string content(const xmlNode* n) {
    xmlChar* v = xmlNodeGetContent(n);
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
}

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for another character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the _xHHHH_ escapes with which spreadsheet texts carry characters
// XML cannot hold.
std::string unescape_xstring(const std::string& s) {
    if (s.find("_x") == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // An escape is seven characters long, so the closing underscore sits at i + 6, and that
        // index must exist before it is read.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            int v = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k) {
                int d = hex_digit(s[i + static_cast<std::size_t>(k)]);
                if (d < 0) {
                    ok = false;
                    break;
                }
                v = v * 16 + d;
            }
            if (ok) {
                base::append_utf8(out, static_cast<char32_t>(v));
                // Jumps over the whole escape, so decoded output is not scanned again.
                // "_x005F_x0041_" therefore gives the literal text "_x0041_": the first escape
                // yields "_", and the remaining "x0041_" no longer begins with an underscore.
                i += 7;
                continue;
            }
        }
        // Copies a single character when no valid escape starts here, so an escape that begins at
        // the next underscore is still found.
        out += s[i++];
    }
    return out;
}

// The text of a string item: its own <t>, or the <t> of its runs, without
// phonetic hints.
std::string string_item_text(const xmlNode* si) {
    std::string out;
    // Walks the children in document order to keep the runs in sequence. Phonetic text lies in
    // elements of another name and is thus left out.
    for (xmlNode* c = si->children; c; c = c->next) {
        if (is(c, "t")) out += content(c);
        else if (is(c, "r"))
            for (xmlNode* t : children(c, "t")) out += content(t);
    }
    return unescape_xstring(out);
}

// Resolves a relationship target against the folder of the part that owns
// the relationships.
std::string resolve_target(const std::string& base_folder, const std::string& target) {
    // A leading slash means the target counts from the package root; otherwise it is joined to the
    // folder, which must end in a slash or be empty.
    std::string joined = (!target.empty() && target[0] == '/') ? target.substr(1) : base_folder + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits at slashes and rebuilds the path from the segments that count. "xl/" with
    // "../docProps/app.xml" passes "xl", drops it again at "..", and ends as "docProps/app.xml". A
    // ".." at the root has nothing to drop and is ignored.
    while (start <= joined.size()) {
        std::size_t slash = joined.find('/', start);
        if (slash == std::string::npos) slash = joined.size();
        std::string seg = joined.substr(start, slash - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// Keeps the trailing slash, so the result can be put straight in front of a relative target:
// "xl/workbook.xml" gives "xl/", and a part at the root gives "".
std::string folder_of(const std::string& part) {
    auto slash = part.rfind('/');
    return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty part name stands for the package
// itself and gives "_rels/.rels".
std::string rels_of(const std::string& part) {
    auto slash = part.rfind('/');
    std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + name + ".rels";
}

// One internal link from a part to another. Keeping just the end of the type URI lets types be
// compared by a short word, whatever namespace comes before it.
struct Relationship {
    std::string type;  // last segment of the type URI
    std::string target;  // resolved part name
};

// Maps relationship ids to resolved targets. The map is ordered by id, not by position in the
// file, and a repeated id keeps its last entry.
std::map<std::string, Relationship> read_relationships(const Archive& zip, const std::string& part) {
    std::map<std::string, Relationship> out;
    std::string name = rels_of(part);
    auto data = zip.read(name);
    // A part without relationships has no such file, so this is an empty result and not an error.
    if (!data) return out;
    Doc doc = parse_xml(*data, name);
    for (xmlNode* r : children(xmlDocGetRootElement(doc.get()), "Relationship")) {
        auto id = attr(r, "Id");
        auto type = attr(r, "Type");
        auto target = attr(r, "Target");
        if (!id || !type || !target) continue;
        // An external target is an address outside the package and must not be resolved to a part
        // name.
        if (attr(r, "TargetMode").value_or("") == "External") continue;
        std::string t = *type;
        auto slash = t.rfind('/');
        out[*id] = Relationship{slash == std::string::npos ? t : t.substr(slash + 1), resolve_target(folder_of(part), *target)};
    }
    return out;
}

// Days from 1970-01-01 to a date of the Gregorian calendar, negative before it. 1899-12-30 gives
// -25569, the distance between the 1900 date system's base and 1970.
long long days_from_civil(int y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of a year.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The adjustment for
    // negative years makes the division round down, which keeps yoe within 0 to 399.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same eras and March-based years. For -25569 it finds
// era 4, year 299 of the era and day 304 of that year, hence 1899-12-30.
void civil_from_days(long long z, int& y, int& m, int& d) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 9 is December, while 10 and 11 are January and
    // February, which the next line moves into the following year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// An ISO 8601 date or date-time text of a cell of type "d".
std::optional<XlsxDate> parse_iso_date(const std::string& s, bool date1904) {
    int y, mo, d, h = 0, mi = 0;
    double sec = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &mo, &d) != 3) return std::nullopt;
    auto t = s.find('T');
    // Two fields are enough: a time without seconds is accepted, and `sec` then stays 0.
    if (t != std::string::npos && std::sscanf(s.c_str() + t + 1, "%2d:%2d:%lf", &h, &mi, &sec) < 2) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec >= 61) return std::nullopt;
    long long base = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
    // Builds the serial a numeric date cell would hold, with the time as a fraction of a day:
    // 2024-01-01T12:00 becomes 45292.5 in the 1900 system.
    double serial = static_cast<double>(days_from_civil(y, mo, d) - base) + (h * 3600 + mi * 60 + sec) / 86400.0;
    // 1900-01-01 lies two days after the base but is serial 1; date_from_serial adds the day back
    // when it reads the result.
    if (!date1904 && serial < 61) serial -= 1;  // before the phantom 1900-02-29
    // Going through the serial gives such a cell the same fields and `serial` as a date stored as
    // a number.
    return date_from_serial(serial, date1904);
}

}  // namespace

// ---------------------------------------------------------------- dates

std::string XlsxDate::iso() const {
    char buf[64];
    // Microseconds count in this test though they are not printed, so a time just after midnight
    // still shows "00:00:00" and not a bare date.
    if (hour == 0 && minute == 0 && second == 0 && microsecond == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

// Splits the serial into whole days and a time of day, then adds the days to the base of the date
// system. 1.5 gives 1 day and 12 hours, hence 1900-01-01 12:00:00.
XlsxDate date_from_serial(double serial, bool date1904) {
    XlsxDate out;
    out.serial = serial;
    // This must come before the rounding: llround has no defined result for NaN or infinity, and
    // the limit keeps the microsecond count well inside 64 bits.
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) throw ValueError("Not a date serial number: " + base::shortest_float_text(serial));
    // Stored times are exact to the millisecond; finer digits are noise of
    // the binary fraction.
    long long total_us = std::llround(serial * 86400e3) * 1000;
    // Rounds down for negative serials too, so the time left over is never negative: -0.25 is day
    // -1 plus 18 hours.
    long long days = total_us >= 0 ? total_us / 86400000000LL : -((-total_us + 86400000000LL - 1) / 86400000000LL);
    long long us = total_us - days * 86400000000LL;
    long long base = days_from_civil(1899, 12, 30);
    if (date1904) {
        base = days_from_civil(1904, 1, 1);
    } else if (days >= 1 && days < 60) {
        // Serial 1 is 1900-01-01: before the phantom 1900-02-29 (serial 60,
        // shown here as 1900-02-28) the count runs one day later than the
        // days since 1899-12-30.
        base = days_from_civil(1899, 12, 31);
    }
    civil_from_days(base + days, out.year, out.month, out.day);
    out.hour = static_cast<int>(us / 3600000000LL);
    out.minute = static_cast<int>(us / 60000000LL % 60);
    out.second = static_cast<int>(us / 1000000LL % 60);
    out.microsecond = static_cast<int>(us % 1000000LL);
    return out;
}

bool is_builtin_date_format(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// Scans the code once and stops at the first date or time letter that would be displayed as a
// value. "[Red]0.00" is no date, because the letters in the brackets are skipped; "yyyy-mm-dd" is
// decided at its first letter.
bool is_date_format_code(std::string_view code) {
    bool in_quote = false;
    int bracket = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (in_quote) {
            if (c == '"') in_quote = false;
            continue;
        }
        if (bracket > 0) {
            if (c == ']') --bracket;
            continue;
        }
        switch (c) {
            case '"': in_quote = true; break;
            case '[': ++bracket; break;
            case '\\':
            case '_':
            // When this is the last character, the extra step just ends the loop.
            case '*': ++i; break;  // the next character is shown or padded, not a code
            case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
            case 'h': case 'H': case 's': case 'S':
                return true;
            default: break;
        }
    }
    return false;
}

// ---------------------------------------------------------------- cells

XlsxCell XlsxCell::number(double value, bool integral) {
    XlsxCell c;
    c.kind_ = Kind::Number;
    c.number_ = value;
    c.integral_ = integral;
    return c;
}
XlsxCell XlsxCell::text(std::string value) {
    XlsxCell c;
    c.kind_ = Kind::Text;
    c.text_ = std::move(value);
    return c;
}
XlsxCell XlsxCell::boolean(bool value) {
    XlsxCell c;
    c.kind_ = Kind::Boolean;
    c.boolean_ = value;
    return c;
}
// The serial is stored as the number too, yet as_number() still gives nullopt, since it goes by
// the kind.
XlsxCell XlsxCell::date(XlsxDate value) {
    XlsxCell c;
    c.kind_ = Kind::Date;
    c.date_ = value;
    c.number_ = value.serial;
    return c;
}
// The code shares its field with text cells, so as_text() serves both and the kind tells them
// apart.
XlsxCell XlsxCell::error(std::string code) {
    XlsxCell c;
    c.kind_ = Kind::Error;
    c.text_ = std::move(code);
    return c;
}

std::optional<double> XlsxCell::as_number() const {
    if (kind_ == Kind::Number) return number_;
    return std::nullopt;
}

std::string XlsxCell::text_form() const {
    switch (kind_) {
        case Kind::Empty: return "";
        case Kind::Text:
        case Kind::Error: return text_;
        case Kind::Boolean: return boolean_ ? "True" : "False";
        case Kind::Date: return date_.iso();
        case Kind::Number:
            // Below 1e15 a double holds whole numbers exactly, so "%.0f" prints the true digits
            // and fits the buffer. Larger values, and those stored with a point or exponent, take
            // the shortest form.
            if (integral_ && std::fabs(number_) < 1e15) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.0f", number_);
                return buf;
            }
            return base::shortest_float_text(number_);
    }
    return "";
}

// ---------------------------------------------------------------- sheets

const XlsxCell& XlsxReadSheet::at(std::size_t row, std::size_t column) const {
    // One shared empty cell stands for the missing ones, so a reference can be returned without
    // adding an entry to the map.
    static const XlsxCell empty;
    auto it = cells_.find({row, column});
    return it == cells_.end() ? empty : it->second;
}

const XlsxCell& XlsxReadSheet::cell(std::string_view reference) const {
    auto [row, column] = parse_cell_reference(reference);
    return at(row, column);
}

std::vector<std::vector<XlsxCell>> XlsxReadSheet::rows() const {
    // The result is a full rectangle, so its size follows the farthest cells and not the number
    // stored: one cell at row 1000, column 50 gives 50000 entries. Keys count from 1 and the
    // vectors from 0.
    std::vector<std::vector<XlsxCell>> out(max_row_, std::vector<XlsxCell>(max_column_));
    for (const auto& [key, value] : cells_) out[key.first - 1][key.second - 1] = value;
    return out;
}

// ---------------------------------------------------------------- workbook

XlsxReader::~XlsxReader() = default;

// Does the whole load, and the archive is closed again on leaving the try block. When it throws,
// no reader exists, so callers do not see a half-filled workbook.
XlsxReader::XlsxReader(const fs::path& path) : path_(path) {
    const std::string file = base::path_text(path);
    try {
        if (!fs::is_regular_file(path)) throw NotAWorkbook("no such file");
        Archive zip(path);

        // The usual place, used when the package relationships name no main document.
        std::string workbook_part = "xl/workbook.xml";
        for (const auto& [id, rel] : read_relationships(zip, ""))
            if (rel.type == "officeDocument") workbook_part = rel.target;
        auto workbook_xml = zip.read(workbook_part);
        if (!workbook_xml) throw NotAWorkbook("it holds no workbook part");
        Doc workbook = parse_xml(*workbook_xml, workbook_part);
        xmlNode* root = xmlDocGetRootElement(workbook.get());
        if (!is(root, "workbook")) throw NotAWorkbook("its main part is no spreadsheet workbook");
        if (xmlNode* pr = child(root, "workbookPr")) {
            // Both spellings of an XML boolean are accepted. The setting has to be known before
            // the cells are read, because it shifts their dates.
            std::string v = attr(pr, "date1904").value_or("0");
            date1904_ = v == "1" || v == "true";
        }
        auto rels = read_relationships(zip, workbook_part);

        std::vector<std::string> shared;
        // One flag for each cell format, in file order; the style number of a cell is an index
        // into this list.
        std::vector<bool> date_styles;
        for (const auto& [id, rel] : rels) {
            if (rel.type == "sharedStrings") {
                if (auto data = zip.read(rel.target)) {
                    Doc sst = parse_xml(*data, rel.target);
                    // Order matters here: cells refer to these texts by position, so an item
                    // without text still takes its place as "".
                    for (xmlNode* si : children(xmlDocGetRootElement(sst.get()), "si")) shared.push_back(string_item_text(si));
                }
            } else if (rel.type == "styles") {
                if (auto data = zip.read(rel.target)) {
                    Doc styles = parse_xml(*data, rel.target);
                    xmlNode* sroot = xmlDocGetRootElement(styles.get());
                    std::map<int, bool> custom;
                    for (xmlNode* f : children(child(sroot, "numFmts"), "numFmt")) {
                        auto id = attr(f, "numFmtId");
                        if (id) custom[std::atoi(id->c_str())] = is_date_format_code(attr(f, "formatCode").value_or(""));
                    }
                    for (xmlNode* xf : children(child(sroot, "cellXfs"), "xf")) {
                        int id = std::atoi(attr(xf, "numFmtId").value_or("0").c_str());
                        auto it = custom.find(id);
                        // A format defined in the workbook takes precedence over the built-in
                        // meaning of the same number.
                        date_styles.push_back(it != custom.end() ? it->second : is_builtin_date_format(id));
                    }
                }
            }
        }

        for (xmlNode* s : children(child(root, "sheets"), "sheet")) {
            // A fresh sheet for each entry, appended in the order of the workbook's list, which is
            // the order sheet_names() gives.
            auto sheet = std::make_unique<XlsxReadSheet>();
            sheet->name_ = attr(s, "name").value_or("");
            auto rid = attr(s, "id", true);
            auto rel = rid ? rels.find(*rid) : rels.end();
            // An entry that leads to something other than a worksheet, such as a chart sheet,
            // keeps its name in the list but has no cells.
            if (rel != rels.end() && rel->second.type == "worksheet") {
                auto data = zip.read(rel->second.target);
                if (!data) throw NotAWorkbook("the sheet " + base::quote_text(sheet->name_) + " has no part");
                Doc ws = parse_xml(*data, rel->second.target);
                std::size_t row_number = 0;
                for (xmlNode* row : children(child(xmlDocGetRootElement(ws.get()), "sheetData"), "row")) {
                    // A row without a number follows the one before it. A negative number wraps to
                    // a huge unsigned value, and the range check below refuses it.
                    if (auto r = attr(row, "r")) row_number = static_cast<std::size_t>(std::atoll(r->c_str()));
                    else ++row_number;
                    if (row_number < 1 || row_number > 1048576) throw NotAWorkbook("a row number out of range");
                    // Cells without a reference continue from the previous one: after "C5" the
                    // next is column 4. Starting at 0 makes the first such cell column 1.
                    std::size_t column = 0;
                    for (xmlNode* c : children(row, "c")) {
                        std::size_t row_of_cell = row_number;
                        if (auto ref = attr(c, "r")) {
                            auto rc = parse_cell_reference(*ref);
                            row_of_cell = rc.first;
                            column = rc.second;
                        } else {
                            ++column;
                        }
                        std::string type = attr(c, "t").value_or("n");
                        xmlNode* v = child(c, "v");
                        XlsxCell value;
                        if (type == "inlineStr") {
                            if (xmlNode* is_node = child(c, "is")) value = XlsxCell::text(string_item_text(is_node));
                        } else if (v) {
                            std::string text = content(v);
                            if (type == "s") {
                                long long idx = std::atoll(text.c_str());
                                // Tested for a negative value first, since the cast to an unsigned
                                // type would hide the sign.
                                if (idx < 0 || static_cast<std::size_t>(idx) >= shared.size())
                                    throw NotAWorkbook("a cell names a shared text that does not exist");
                                value = XlsxCell::text(shared[static_cast<std::size_t>(idx)]);
                            } else if (type == "str") {
                                // Texts stored in the cell itself are unescaped here; shared ones
                                // already were when the list was built.
                                value = XlsxCell::text(unescape_xstring(text));
                            } else if (type == "b") {
                                value = XlsxCell::boolean(base::strip(text) == "1" || base::strip(text) == "true");
                            } else if (type == "e") {
                                value = XlsxCell::error(text);
                            } else if (type == "d") {
                                auto d = parse_iso_date(base::strip(text), date1904_);
                                // A text that does not parse as a date is kept as text, so the
                                // content is not lost.
                                value = d ? XlsxCell::date(*d) : XlsxCell::text(text);
                            } else {
                                // Reached for "n", the default, and for type names not handled
                                // above.
                                double number = 0;
                                std::string trimmed(base::strip(text));
                                if (!trimmed.empty() && base::parse_double(trimmed, number) && std::isfinite(number)) {
                                    // A missing style means format 0. An index beyond the list, or
                                    // a negative one after the cast, fails the test below and
                                    // leaves a plain number.
                                    std::size_t style = static_cast<std::size_t>(std::atoll(attr(c, "s").value_or("0").c_str()));
                                    if (style < date_styles.size() && date_styles[style])
                                        value = XlsxCell::date(date_from_serial(number, date1904_));
                                    else
                                        value = XlsxCell::number(number, trimmed.find_first_of(".eE") == std::string::npos);
                                } else if (!trimmed.empty()) {
                                    // An empty value is passed over, but other content that is no
                                    // finite number makes the load fail.
                                    throw NotAWorkbook("a number cell holds " + base::quote_text(trimmed));
                                }
                            }
                        }
                        // Cells that carry just a style are dropped and do not stretch the sheet's
                        // extent. An empty text is of kind Text, so it is stored and does count.
                        if (value.empty()) continue;
                        // When a position occurs twice, the later cell replaces the earlier one.
                        sheet->cells_[{row_of_cell, column}] = value;
                        sheet->max_row_ = std::max(sheet->max_row_, row_of_cell);
                        sheet->max_column_ = std::max(sheet->max_column_, column);
                    }
                }
            }
            sheets_.push_back(std::move(sheet));
        }
        if (sheets_.empty()) throw NotAWorkbook("it holds no sheet");
    } catch (const NotAWorkbook& e) {
        throw ValueError(file + " is not a readable .xlsx workbook: " + e.what());
    } catch (const ValueError& e) {
        // Helpers such as date_from_serial throw ValueError without knowing the file, so their
        // message gets the same prefix.
        throw ValueError(file + " is not a readable .xlsx workbook: " + e.what());
    }
}

std::vector<std::string> XlsxReader::sheet_names() const {
    std::vector<std::string> out;
    for (const auto& s : sheets_) out.push_back(s->name());
    return out;
}

// Compares byte for byte, so case matters, as in sheet().
bool XlsxReader::has_sheet(std::string_view name) const {
    for (const auto& s : sheets_)
        if (s->name() == name) return true;
    return false;
}

// The reference points into the reader and is valid as long as the reader lives. If two sheets
// share a name, the first in workbook order is returned.
const XlsxReadSheet& XlsxReader::sheet(std::string_view name) const {
    for (const auto& s : sheets_)
        if (s->name() == name) return *s;
    throw ValueError("Worksheet " + base::quote_text(std::string(name)) + " does not exist in " + base::path_text(path_));
}

}  // namespace corvane::office
