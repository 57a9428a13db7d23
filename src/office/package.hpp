#pragma once
// The Open Packaging Conventions container shared by the document writers:
// a zip file of parts, each part with a name ("/word/document.xml"), a
// content type and either bytes or a parsed libxml2 document, the
// relationships of each part and of the package itself, the content-type
// list and the core properties.
//
// Parts that are never touched keep their bytes exactly as read, so a
// document opened, edited and saved changes only the parts that were edited.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "office/errors.hpp"

namespace corvane::office {

// Namespace names used across the package, word-processing, presentation and
// chart writers.
namespace ns {
inline constexpr const char* content_types = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* relationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* core_properties =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr const char* dc = "http://purl.org/dc/elements/1.1/";
inline constexpr const char* dcterms = "http://purl.org/dc/terms/";
inline constexpr const char* dcmitype = "http://purl.org/dc/dcmitype/";
inline constexpr const char* xsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* a = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* c = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* p = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr const char* v = "urn:schemas-microsoft-com:vml";
inline constexpr const char* o = "urn:schemas-microsoft-com:office:office";
inline constexpr const char* w10 = "urn:schemas-microsoft-com:office:word";
inline constexpr const char* mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr const char* extended_properties =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
}  // namespace ns

// Relationship types.
namespace reltype {
inline constexpr const char* office_document =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* core_properties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr const char* extended_properties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr const char* styles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* numbering =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr const char* settings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr const char* font_table =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";
inline constexpr const char* theme = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr const char* header = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr const char* footer = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr const char* image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* chart = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr const char* package = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
inline constexpr const char* hyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr const char* slide = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";
inline constexpr const char* slide_layout =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";
inline constexpr const char* slide_master =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster";
}  // namespace reltype

// Content types.
namespace content_type {
inline constexpr const char* relationships = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr const char* xml = "application/xml";
inline constexpr const char* core_properties = "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr const char* extended_properties =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr const char* wml_document =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr const char* wml_styles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr const char* wml_numbering =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
inline constexpr const char* wml_settings =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr const char* wml_font_table =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";
inline constexpr const char* wml_header = "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml";
inline constexpr const char* wml_footer = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
inline constexpr const char* theme = "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr const char* chart = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr const char* xlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
inline constexpr const char* png = "image/png";
inline constexpr const char* jpeg = "image/jpeg";
}  // namespace content_type

class Package;
class Part;

struct Relationship {
    std::string id;      // "rId3"
    std::string type;    // one of reltype::*
    std::string target;  // as written: relative to the source part's folder, or a URL when external
    bool external = false;
};

// The relationships of one source (a part, or the package itself).
class Relationships {
public:
    const std::vector<Relationship>& all() const { return rels_; }
    const Relationship* find(std::string_view id) const;
    std::vector<const Relationship*> of_type(std::string_view type) const;
    // Adds a relationship with a fresh id ("rId<N>", N one more than the
    // highest in use) and returns the id.
    std::string add(std::string type, std::string target, bool external = false);
    // Removes the relationship with this id (no-op when absent).
    void remove(std::string_view id);
    bool empty() const { return rels_.empty(); }
    // True when changed since read (a new package's relationships always are).
    bool modified() const { return modified_; }

private:
    friend class Package;
    std::vector<Relationship> rels_;
    bool modified_ = true;
    std::string original_;  // bytes of the .rels part as read
};

// One part of the package. Owned by its Package; pointers and references
// stay valid for the package's life (until the part is removed).
class Part {
public:
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    const std::string& name() const { return name_; }  // "/word/document.xml"
    const std::string& content_type() const { return content_type_; }
    void set_content_type(std::string ct);
    Package& package() const { return *package_; }

    // The part parsed as XML, for editing: parsed on first use, and from
    // then on serialized again when the package is saved. Throws
    // base::ValueError when the part is not well-formed XML.
    xmlDocPtr xml();
    // The part parsed as XML for reading only: saving keeps the part's
    // original bytes unless xml() is also called.
    xmlDocPtr xml_for_reading();
    // The part's root element (through xml()).
    xmlNodePtr root();
    bool is_parsed() const { return doc_ != nullptr; }
    // Current content as bytes (serialized when parsed and edited).
    std::string bytes() const;
    // Replaces the content with raw bytes (drops any parsed tree).
    void set_bytes(std::string bytes);
    // Replaces the content with a parsed document; the part takes ownership.
    void set_xml(xmlDocPtr doc);

    Relationships& rels() { return rels_; }
    const Relationships& rels() const { return rels_; }
    // Relates this part to another part of the same package and returns the
    // relationship id. An existing relationship of the same type to the same
    // part is reused.
    std::string relate(const Part& target, std::string_view type);
    // An external relationship (a hyperlink URL); always a new id.
    std::string relate_external(std::string url, std::string_view type);
    // The part a relationship of this part points to, or nullptr (external,
    // unknown id, or missing part).
    Part* related(std::string_view rel_id) const;
    // Every part this part relates to with the given type, in order.
    std::vector<Part*> related_of_type(std::string_view type) const;
    // The folder of this part's name ("/word/" for "/word/document.xml").
    std::string folder() const;
    // The name of the .rels part holding this part's relationships.
    std::string rels_name() const;

private:
    friend class Package;
    Part(Package* pkg, std::string name, std::string ct);
    Package* package_;
    std::string name_;
    std::string content_type_;
    std::string bytes_;
    xmlDocPtr doc_ = nullptr;
    bool edited_ = false;
    Relationships rels_;
};

// Title, author and the like, written to /docProps/core.xml.
struct CoreProperties {
    std::string title;
    std::string subject;
    std::string creator;
    std::string keywords;
    std::string description;
    std::string last_modified_by;
    std::string revision = "1";
    std::string created;   // W3CDTF, "2026-01-31T08:00:00Z"; empty: the save time
    std::string modified;  // empty: the save time
    std::string language;
};

class Package {
public:
    Package();
    ~Package();
    Package(Package&&) noexcept;
    Package& operator=(Package&&) noexcept;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Reads a package; base::ValueError when the file is no zip package
    // (or lacks its content-type list), std::system_error when unreadable.
    static Package open(const std::filesystem::path& path);
    static Package from_bytes(std::string_view bytes);

    // Adds a part; base::ValueError when the name is taken or malformed
    // (it must start with "/" and not end with "/").
    Part& add_part(std::string name, std::string content_type, std::string bytes = {});
    Part& add_xml_part(std::string name, std::string content_type, xmlDocPtr doc);
    void remove_part(std::string_view name);
    Part* part(std::string_view name) const;
    bool has_part(std::string_view name) const { return part(name) != nullptr; }
    // Parts in package order (as read, then as added).
    std::vector<Part*> parts() const;

    // The first free number N for a part named prefix + N + suffix, such as
    // ("/word/media/image", ".png"): numbers in use are read off every part
    // name with that prefix and suffix and digits only between; gaps are
    // filled.
    int next_index(std::string_view prefix, std::string_view suffix) const;
    // prefix + next_index(prefix, suffix) + suffix.
    std::string next_part_name(std::string_view prefix, std::string_view suffix) const;

    // The package's own relationships (/_rels/.rels).
    Relationships& rels() { return rels_; }
    std::string relate(const Part& target, std::string_view type);
    // The first part the package relates to with this type (the main
    // document part for reltype::office_document), or nullptr.
    Part* related_part(std::string_view type) const;

    // Default content types by extension ("png" -> "image/png"). Parts whose
    // content type differs from their extension's default get an override.
    void set_default_content_type(std::string extension, std::string content_type);

    // Core properties: read from the package when present; written on save
    // when set_core_properties was called or the package is new.
    const CoreProperties& core_properties() const { return core_; }
    void set_core_properties(CoreProperties props);

    // The whole package as zip bytes.
    std::string to_bytes();
    // Writes the package to `path` through a temporary file in the same
    // folder. FileLockedError when another program holds the file.
    void save(const std::filesystem::path& path);

    // Resolves a relationship target written relative to `source_folder`
    // ("/word/") into a part name ("../media/a.png" -> "/media/a.png").
    static std::string resolve_target(std::string_view source_folder, std::string_view target);
    // The target text for `part_name` as seen from `source_folder`.
    static std::string relative_target(std::string_view source_folder, std::string_view part_name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Relationships rels_;
    CoreProperties core_;
    bool core_dirty_ = true;
    void write_core_part();
    void read_core_part();
    friend class Part;
};

// Raises FileLockedError when `path` is held by another program: a lock
// file of an office suite beside it (".~lock.<name>#", "~$<name>"), or an
// existing file that cannot be opened for writing. The one place where that
// is decided; every writer's save goes through it.
void check_not_locked(const std::filesystem::path& path);
// check_not_locked, then the replacing save of errors.hpp.
void save_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace corvane::office
