/*
 * Opens, edits and writes Office packages: zip archives of named parts, a content-type list and
 * the relationships that link the parts. from_bytes unpacks the archive into Part objects owned by
 * Impl, and a Part parses its bytes into an XML tree only when asked. Edits set flags on the part,
 * the relationships, the content types or the core properties; to_bytes regenerates what is
 * flagged and writes the rest back from the stored bytes. write_zip packs the result, libzip takes
 * over when it declines, and save puts the file in place after a lock check.
 */
#include "office/package.hpp"
#include "base/platform.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>
#include <unordered_map>

#include <zip.h>
#include <zlib.h>

#include "base/error.hpp"
#include "base/files.hpp"
#include "office/xml.hpp"

namespace corvane::office {

namespace fs = std::filesystem;

namespace {


// Gives the extension in lower case and without its dot, or an empty string. A dot before the last
// slash belongs to a folder: "/a.b/c" has no extension, while "/_rels/.rels" has "rels".
std::string extension_of(std::string_view name) {
    auto slash = name.rfind('/');
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(name.substr(dot + 1));
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Ids, types and targets are escaped because they go into attribute values as raw text; a URL with
// "&" would otherwise make the XML malformed.
std::string serialize_rels(const std::vector<Relationship>& rels) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const auto& r : rels) {
        out += "<Relationship Id=\"" + xml::escape(r.id) + "\" Type=\"" + xml::escape(r.type) + "\" Target=\"" +
               xml::escape(r.target) + "\"";
        if (r.external) out += " TargetMode=\"External\"";
        out += "/>";
    }
    out += "</Relationships>";
    return out;
}

// Missing attributes become empty strings, and a relationship is internal unless TargetMode is
// exactly "External". The order of the elements is kept.
std::vector<Relationship> parse_rels(std::string_view bytes) {
    std::vector<Relationship> out;
    xmlDocPtr doc = xml::parse(bytes);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    for (xmlNodePtr c = root ? root->children : nullptr; c; c = c->next) {
        // Compares the local name only, so a namespace prefix makes no difference; text and
        // comment nodes are passed over.
        if (c->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(c->name), "Relationship") != 0)
            continue;
        Relationship r;
        r.id = xml::attr(c, "Id").value_or("");
        r.type = xml::attr(c, "Type").value_or("");
        r.target = xml::attr(c, "Target").value_or("");
        r.external = xml::attr(c, "TargetMode").value_or("") == "External";
        out.push_back(std::move(r));
    }
    xmlFreeDoc(doc);
    return out;
}

std::string now_w3cdtf() { return base::format_time(base::utc_time_now(), "%Y-%m-%dT%H:%M:%SZ"); }

// The message is copied out before zip_error_fini, which may free the text that zip_error_strerror
// returned. Takes over the cleanup of err, so callers must not finish it again.
[[noreturn]] void zip_fail(const char* what, zip_error_t* err) {
    std::string msg = std::string(what) + ": " + zip_error_strerror(err);
    zip_error_fini(err);
    throw base::ValueError(msg);
}

// ---- Writing the zip container ----
//
// Parts are deflated in pieces of a fixed size on a few threads, each piece
// primed with the 32 KiB before it and ended on a byte boundary, so that
// the pieces joined form one deflate stream. The pieces are cut at fixed
// places, so the bytes do not depend on how many threads did the work.
// Every entry carries the same time stamp (1980-01-01 00:00, as office
// suites write), so the same parts always give the same file.

constexpr std::size_t kPiece = std::size_t{1} << 20;
// Deflate can refer back at most 32 KiB, so a longer dictionary would bring nothing.
constexpr std::size_t kWindow = std::size_t{1} << 15;

// One file of the archive. Name and data are borrowed, so the strings must outlive the entry and
// must not move while it is in use.
struct Entry {
    const std::string* name;
    const std::string* data;
    bool deflated;
    std::vector<std::string> pieces;  // deflated pieces, in order
    std::vector<std::uint32_t> crcs;  // CRC-32 of each piece's input
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0;
};

// Deflates data[begin, end) primed with data[dict, begin); the last piece
// of an entry finishes the stream.
bool deflate_piece(const std::string& data, std::size_t dict, std::size_t begin, std::size_t end, bool last,
                   std::string& out) {
    // The negative window size asks for raw deflate without zlib header or checksum, which is what
    // a zip entry holds and what lets pieces be joined. Level 1 favours speed.
    z_stream zs{};
    if (deflateInit2(&zs, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    bool ok = true;
    // The dictionary lets the first bytes of this piece refer back to the end of the previous one.
    // When the pieces are joined, the decoder has just produced those bytes, so the references
    // hold.
    if (begin > dict)
        ok = deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(data.data() + dict),
                                  static_cast<uInt>(begin - dict)) == Z_OK;
    const std::size_t n = end - begin;
    // A first guess at the room needed; the loop doubles it if the output, flush marker included,
    // does not fit.
    out.resize(deflateBound(&zs, static_cast<uLong>(n)) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + begin));
    zs.avail_in = static_cast<uInt>(n);
    std::size_t used = 0;
    while (ok) {
        if (used == out.size()) out.resize(out.size() * 2);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        zs.avail_out = static_cast<uInt>(out.size() - used);
        int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        used = out.size() - zs.avail_out;
        // The last piece is complete at Z_STREAM_END. Another piece is complete only when its
        // input is used up and output room is left: a full buffer may mean that part of the flush
        // is still pending, so the loop goes round with more space.
        if (last ? rc == Z_STREAM_END : ((rc == Z_OK || rc == Z_BUF_ERROR) && zs.avail_in == 0 && zs.avail_out > 0))
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) ok = false;
    }
    deflateEnd(&zs);
    out.resize(used);
    return ok;
}

// Fills pieces, crcs, crc and compressed of every entry. Stored entries go through the same jobs,
// since they need a CRC too, but get no pieces.
void compress_entries(std::vector<Entry>& entries) {
    struct Job {
        Entry* entry;
        std::size_t index;
    };
    std::vector<Job> jobs;
    for (Entry& e : entries) {
        const std::size_t n = e.data->size();
        // Rounds up: 2.5 MiB make 3 pieces. An empty part still gets one, because a deflated entry
        // needs a finished stream even when it has no content.
        const std::size_t count = n == 0 ? 1 : (n + kPiece - 1) / kPiece;
        // Sized before any worker starts, so that each job writes to its own slot and the vectors
        // never move under another thread. No lock is needed for the results.
        e.pieces.resize(count);
        e.crcs.resize(count);
        for (std::size_t i = 0; i < count; ++i) jobs.push_back({&e, i});
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // fetch_add hands each job number to one thread only; a thread stops once the numbers run
        // past the list.
        for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) {
            Entry& e = *jobs[j].entry;
            const std::string& data = *e.data;
            const std::size_t i = jobs[j].index;
            const std::size_t begin = i * kPiece;
            const std::size_t end = std::min(data.size(), begin + kPiece);
            e.crcs[i] = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(data.data() + begin), static_cast<uInt>(end - begin)));
            if (!e.deflated) continue;
            // The window before the piece, cut off at the start of the data. Piece 0 has none;
            // piece 1 starts at 1048576 and is primed from 1015808. The dictionary is read from
            // the source data, so pieces need not wait for each other.
            const std::size_t dict = begin > kWindow ? begin - kWindow : 0;
            if (!deflate_piece(data, dict, begin, end, i + 1 == e.pieces.size(), e.pieces[i])) failed = true;
        }
    };
    std::size_t total = 0;
    for (const Entry& e : entries) total += e.data->size();
    // Threads pay off on large parts only; small packages stay on this one.
    std::size_t threads = std::min<std::size_t>({jobs.size(), 4, std::max(1u, std::thread::hardware_concurrency())});
    if (total < 2 * kPiece) threads = 1;
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works as well, through the direct call below.
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The results and the failed flag are read only after every worker has ended.
    for (auto& t : pool) t.join();
    if (failed) throw base::ValueError("cannot build the package: compression failed");
    for (Entry& e : entries) {
        // Joins the CRCs of the pieces into that of the whole entry without reading the data
        // again. crc32_combine needs the length of the second block: for 2.5 MiB the lengths are 1
        // MiB, then 0.5 MiB.
        e.crc = 0;
        for (std::size_t i = 0; i < e.crcs.size(); ++i) {
            const std::size_t begin = i * kPiece;
            const std::size_t len = std::min(e.data->size(), begin + kPiece) - begin;
            e.crc = i == 0 ? e.crcs[0]
                           : static_cast<std::uint32_t>(crc32_combine(e.crc, e.crcs[i], static_cast<z_off_t>(len)));
        }
        e.compressed = 0;
        if (e.deflated)
            for (const auto& piece : e.pieces) e.compressed += piece.size();
        else
            e.compressed = e.data->size();
    }
}

// Zip fields are little-endian. Bytes are taken out by shifting, so the result does not depend on
// the byte order of the machine.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The archive, or nothing when it needs the 64-bit extensions (four
// gigabytes, or more than 65535 entries): the general writer does those.
std::optional<std::string> write_zip(std::vector<Entry>& entries) {
    // The largest 32-bit value is itself the zip marker for "see the 64-bit extension", so sizes
    // must stay below it.
    constexpr std::uint64_t kMax = 0xFFFFFFFFu;
    if (entries.size() > 0xFFFF) return std::nullopt;
    std::uint64_t total = 0;
    for (const Entry& e : entries) {
        if (e.data->size() >= kMax || e.name->size() > 0xFFFF) return std::nullopt;
        // A rough check on the uncompressed sizes, made before time is spent on compression. The
        // 128 bytes stand for the headers of an entry.
        total += e.data->size() + e.name->size() + 128;
    }
    if (total >= kMax) return std::nullopt;
    compress_entries(entries);
    // The exact size: 22 bytes for the end record and, per entry, 30 for the local header, 46 for
    // the directory header, the name twice and the data. Below the limit, every offset fits in 32
    // bits too.
    std::uint64_t size = 22;
    for (const Entry& e : entries) size += 30 + 46 + 2 * e.name->size() + e.compressed;
    if (size >= kMax) return std::nullopt;

    // The 26 bytes that the local and the directory header have in common. Both copies come from
    // this one place, so they cannot disagree. Sizes and CRC are known by now and go straight into
    // the header, with no data descriptor after the entry.
    auto header = [](std::string& out, const Entry& e) {
        bool utf8 = std::any_of(e.name->begin(), e.name->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        put16(out, 20);                  // version needed: 2.0
        put16(out, (utf8 ? 0x0800 : 0) | (e.deflated ? 0x0004 : 0));  // flags: UTF-8 name, fast deflate
        put16(out, e.deflated ? 8 : 0);  // method
        put16(out, 0);                   // time 00:00:00
        put16(out, 0x21);                // date 1980-01-01
        put32(out, e.crc);
        put32(out, static_cast<std::uint32_t>(e.compressed));
        put32(out, static_cast<std::uint32_t>(e.data->size()));
        put16(out, static_cast<std::uint32_t>(e.name->size()));
        put16(out, 0);  // extra field length
    };
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    std::vector<std::uint32_t> offsets;
    for (const Entry& e : entries) {
        // Noted before the local header is written: the directory entry must point at the header's
        // signature, not at the data.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        put32(out, 0x04034b50);
        header(out, e);
        out += *e.name;
        if (e.deflated)
            for (const auto& piece : e.pieces) out += piece;
        else
            out += *e.data;
    }
    const auto directory = static_cast<std::uint32_t>(out.size());
    // The directory follows all the data and runs in the same order, so that offsets[i] belongs to
    // entries[i].
    for (std::size_t i = 0; i < entries.size(); ++i) {
        put32(out, 0x02014b50);
        put16(out, 20);  // made by: MS-DOS attributes, 2.0
        header(out, entries[i]);
        put16(out, 0);   // comment length
        put16(out, 0);   // disk
        put16(out, 0);   // internal attributes
        put32(out, 0);   // external attributes
        put32(out, offsets[i]);
        out += *entries[i].name;
    }
    const auto directory_size = static_cast<std::uint32_t>(out.size() - directory);
    put32(out, 0x06054b50);
    // The two zeros are disk numbers and the count appears twice, for this disk and in total, as
    // the archive is a single volume.
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, directory_size);
    put32(out, directory);
    put16(out, 0);  // comment length
    return out;
}

}  // namespace

// ---- Relationships ----

const Relationship* Relationships::find(std::string_view id) const {
    // The pointer leads into rels_, so adding or removing a relationship can invalidate it. The
    // first match wins if an id occurs twice.
    for (const auto& r : rels_)
        if (r.id == id) return &r;
    return nullptr;
}

std::vector<const Relationship*> Relationships::of_type(std::string_view type) const {
    std::vector<const Relationship*> out;
    for (const auto& r : rels_)
        if (r.type == type) out.push_back(&r);
    return out;
}

// Takes one more than the highest "rIdN" in use, so gaps are not refilled: with rId1 and rId4
// present the new id is rId5. The first one in an empty list is rId1. No search for an equal
// relationship is made here; the relate methods do that.
std::string Relationships::add(std::string type, std::string target, bool external) {
    int highest = 0;
    for (const auto& r : rels_) {
        // Only "rId" followed by one to eight digits counts. The length limit keeps stoi within
        // int; ids of other forms, such as "rIdA", are ignored and cannot equal a generated one.
        if (r.id.size() > 3 && r.id.compare(0, 3, "rId") == 0 &&
            std::all_of(r.id.begin() + 3, r.id.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            r.id.size() < 12)
            highest = std::max(highest, std::stoi(r.id.substr(3)));
    }
    std::string id = "rId" + std::to_string(highest + 1);
    rels_.push_back({id, std::move(type), std::move(target), external});
    modified_ = true;
    return id;
}

void Relationships::remove(std::string_view id) {
    auto it = std::remove_if(rels_.begin(), rels_.end(), [&](const Relationship& r) { return r.id == id; });
    // An unknown id changes nothing and leaves modified_ alone, so the original bytes can still be
    // written back.
    if (it != rels_.end()) {
        rels_.erase(it, rels_.end());
        modified_ = true;
    }
}

// ---- Package internals ----

struct Package::Impl {
    // Owns the parts, in the order in which they are written. Each is a separate allocation, so
    // Part pointers and references stay valid while the vector grows.
    std::vector<std::unique_ptr<Part>> parts;
    // Part name to part, for lookup without a scan. It must change together with parts, because
    // its pointers do not own anything. Names are compared with their case.
    std::unordered_map<std::string, Part*> index;
    std::vector<std::pair<std::string, std::string>> defaults;  // extension -> content type, in order
    // True from the start, as a new package has no original list to fall back on; from_bytes
    // clears it.
    bool content_types_modified = true;
    std::string content_types_original;

    // Expects the extension in lower case, as it is stored. The first entry wins if one is
    // declared twice.
    const std::string* default_for(const std::string& ext) const {
        for (const auto& [e, ct] : defaults)
            if (e == ext) return &ct;
        return nullptr;
    }
};

// ---- Part ----

Part::Part(Package* pkg, std::string name, std::string ct)
    : package_(pkg), name_(std::move(name)), content_type_(std::move(ct)) {}

// The part owns its XML tree, so node pointers taken from it end with the part.
Part::~Part() {
    if (doc_) xmlFreeDoc(doc_);
}

void Part::set_content_type(std::string ct) {
    // An equal type must not set the flag, or saving an untouched package would rebuild its
    // content-type list.
    if (ct == content_type_) return;
    content_type_ = std::move(ct);
    package_->impl_->content_types_modified = true;
}

// Parses on first use and keeps the tree. Does not mark the part as edited, so changes made
// through this pointer are lost at saving unless xml() or root() is called as well.
xmlDocPtr Part::xml_for_reading() {
    if (!doc_) doc_ = xml::parse(bytes_);
    return doc_;
}

// Marks the part as edited whether or not the caller changes anything: from now on bytes()
// serializes the tree instead of returning the stored bytes.
xmlDocPtr Part::xml() {
    xml_for_reading();
    edited_ = true;
    return doc_;
}

// Goes through xml(), so even a look at the root marks the part as edited.
xmlNodePtr Part::root() { return xmlDocGetRootElement(xml()); }

// A tree parsed only for reading is passed over, which keeps an untouched part byte for byte as it
// was read.
std::string Part::bytes() const {
    if (doc_ && edited_) return xml::serialize(doc_);
    return bytes_;
}

void Part::set_bytes(std::string bytes) {
    // The old tree no longer matches the bytes. Node pointers obtained earlier are invalid after
    // this call.
    if (doc_) {
        xmlFreeDoc(doc_);
        doc_ = nullptr;
    }
    edited_ = false;
    bytes_ = std::move(bytes);
}

// Takes ownership of doc. Passing the tree the part already holds is allowed: the comparison keeps
// it from being freed and then stored.
void Part::set_xml(xmlDocPtr doc) {
    if (doc_ && doc_ != doc) xmlFreeDoc(doc_);
    doc_ = doc;
    edited_ = true;
    bytes_.clear();
}

// Keeps the closing slash, which resolve_target and relative_target rely on: "/word/document.xml"
// gives "/word/".
std::string Part::folder() const { return name_.substr(0, name_.rfind('/') + 1); }

// "/word/document.xml" gives "/word/_rels/document.xml.rels"; from_bytes undoes this when it looks
// for the owner of a relationship file.
std::string Part::rels_name() const {
    auto slash = name_.rfind('/');
    return name_.substr(0, slash + 1) + "_rels/" + name_.substr(slash + 1) + ".rels";
}

namespace {
// Whether a relationship target can name the part: its last segment must
// end the part name. Spares resolving every target of a part that relates
// hundreds of parts (a presentation and its slides).
bool may_name(std::string_view target, std::string_view part_name) {
    std::string_view leaf = target.substr(target.rfind('/') + 1);
    // Such a target says nothing about the last segment after resolving, so the full comparison
    // has to decide.
    if (leaf.empty() || leaf == "." || leaf == "..") return true;
    // The slash before the match is required: "image1.png" must not fit "/media/myimage1.png".
    return part_name.size() > leaf.size() && part_name.substr(part_name.size() - leaf.size()) == leaf &&
           part_name[part_name.size() - leaf.size() - 1] == '/';
}
}  // namespace

// Returns the id of an existing internal relationship of the same type and target, so relating
// twice gives the same id. Targets are compared after resolving, since "../media/a.png" and
// "/ppt/media/a.png" can mean the same part.
std::string Part::relate(const Part& target, std::string_view type) {
    const std::string dir = folder();
    for (const auto& r : rels_.all())
        if (!r.external && r.type == type && may_name(r.target, target.name()) &&
            Package::resolve_target(dir, r.target) == target.name())
            return r.id;
    return rels_.add(std::string(type), Package::relative_target(dir, target.name()));
}

// Each call adds a relationship, even for a URL already present. The URL is kept as given and is
// never resolved as a part name.
std::string Part::relate_external(std::string url, std::string_view type) {
    return rels_.add(std::string(type), std::move(url), true);
}

// Null covers three cases: an unknown id, an external target and a target that names no part of
// the package.
Part* Part::related(std::string_view rel_id) const {
    const Relationship* r = rels_.find(rel_id);
    if (!r || r->external) return nullptr;
    return package_->part(Package::resolve_target(folder(), r->target));
}

std::vector<Part*> Part::related_of_type(std::string_view type) const {
    std::vector<Part*> out;
    for (const auto& r : rels_.all()) {
        if (r.external || r.type != type) continue;
        // Targets without a part are left out, so the result holds no null and may be shorter than
        // the list of relationships.
        if (Part* p = package_->part(Package::resolve_target(folder(), r.target))) out.push_back(p);
    }
    return out;
}

// ---- Package ----

Package::Package() : impl_(std::make_unique<Impl>()) {
    // The two extensions every package needs: relationship files, and XML parts, whose more
    // specific types are written as overrides.
    impl_->defaults = {{"rels", content_type::relationships}, {"xml", content_type::xml}};
}

Package::~Package() = default;
Package::Package(Package&& other) noexcept
    : impl_(std::move(other.impl_)),
      rels_(std::move(other.rels_)),
      core_(std::move(other.core_)),
      core_dirty_(other.core_dirty_) {
    // Parts keep a plain pointer to their package, which would go on pointing at the old object
    // after a move. They are redirected here, and the same is needed in the assignment.
    if (impl_)
        for (auto& p : impl_->parts) p->package_ = this;
}
Package& Package::operator=(Package&& other) noexcept {
    if (this != &other) {
        // Releases the parts this package held before, so pointers to them are dead after the
        // assignment.
        impl_ = std::move(other.impl_);
        rels_ = std::move(other.rels_);
        core_ = std::move(other.core_);
        core_dirty_ = other.core_dirty_;
        if (impl_)
            for (auto& p : impl_->parts) p->package_ = this;
    }
    return *this;
}

Package Package::open(const fs::path& path) {
    std::string bytes = base::read_file(path);
    try {
        // Errors of from_bytes do not know where the bytes came from; the path is put in front so
        // that the message names the file.
        return from_bytes(bytes);
    } catch (const base::ValueError& e) {
        throw base::ValueError(base::path_text(path) + ": " + e.what());
    }
}

Package Package::from_bytes(std::string_view bytes) {
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer. It reads from the caller's bytes, which must stay
    // in place until the archive is discarded below.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) zip_fail("cannot read the package", &err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!za) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        zip_source_free(src);
        zip_fail("not a zip package", &err);
    }
    zip_error_fini(&err);

    // The entries are copied out first, so the archive can be closed before the package is built
    // and later errors need no zip cleanup.
    std::vector<std::pair<std::string, std::string>> entries;
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        if (!name) continue;
        std::string entry = name;
        if (!entry.empty() && entry.back() == '/') continue;  // folder entry
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (!f) {
            zip_discard(za);
            throw base::ValueError("cannot read package entry " + entry);
        }
        std::string data;
        data.resize(static_cast<std::size_t>(st.size));
        zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // A short read counts as a failure too: a truncated entry must not become a shorter part.
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            zip_discard(za);
            throw base::ValueError("cannot read package entry " + entry);
        }
        entries.emplace_back(std::move(entry), std::move(data));
    }
    zip_discard(za);

    Package pkg;
    const std::string* ct_bytes = nullptr;
    for (const auto& [name, data] : entries)
        if (name == "[Content_Types].xml") ct_bytes = &data;
    // Any zip file gets this far; the content-type list is what tells a package from other
    // archives.
    if (!ct_bytes) throw base::ValueError("not an Office package: no [Content_Types].xml");

    // Full part name to content type. Keys are put in lower case here and at the lookup, because
    // the list may spell a name with other capitals than the entry.
    std::unordered_map<std::string, std::string> overrides;
    pkg.impl_->defaults.clear();
    {
        xmlDocPtr doc = xml::parse(*ct_bytes);
        xmlNodePtr root = xmlDocGetRootElement(doc);
        for (xmlNodePtr c = root ? root->children : nullptr; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            std::string tag = reinterpret_cast<const char*>(c->name);
            if (tag == "Default")
                pkg.impl_->defaults.emplace_back(lower(xml::attr(c, "Extension").value_or("")),
                                                 xml::attr(c, "ContentType").value_or(""));
            else if (tag == "Override")
                overrides[lower(xml::attr(c, "PartName").value_or(""))] = xml::attr(c, "ContentType").value_or("");
        }
        xmlFreeDoc(doc);
    }
    // Kept so that to_bytes can write the list back unchanged as long as no part or type is
    // touched.
    pkg.impl_->content_types_original = *ct_bytes;
    pkg.impl_->content_types_modified = false;

    // Set aside until all parts exist, since a relationship file may stand before its part in the
    // archive.
    std::map<std::string, const std::string*> rels_entries;
    for (const auto& [name, data] : entries) {
        if (name == "[Content_Types].xml") continue;
        std::string part_name = "/" + name;
        if (extension_of(part_name) == "rels" && part_name.find("/_rels/") != std::string::npos) {
            rels_entries[part_name] = &data;
            continue;
        }
        std::string ct;
        // An override for the exact part beats the default for its extension; with neither, the
        // part counts as plain binary data.
        if (auto it = overrides.find(lower(part_name)); it != overrides.end())
            ct = it->second;
        else if (const std::string* d = pkg.impl_->default_for(extension_of(part_name)))
            ct = *d;
        else
            ct = "application/octet-stream";
        // The part points at this local package for now; the move constructor redirects it if the
        // return moves the package.
        auto part = std::unique_ptr<Part>(new Part(&pkg, part_name, ct));
        part->bytes_ = data;
        part->rels_.modified_ = false;
        pkg.impl_->index[part_name] = part.get();
        pkg.impl_->parts.push_back(std::move(part));
    }
    for (const auto& [rels_name, data] : rels_entries) {
        Relationships* target = nullptr;
        if (rels_name == "/_rels/.rels") {
            target = &pkg.rels_;
        } else {
            // "/word/_rels/document.xml.rels" -> "/word/document.xml"
            auto pos = rels_name.rfind("/_rels/");
            // The 7 is the length of "/_rels/" and the 5 that of ".rels". In the example pos is 5,
            // so "/word/" and "document.xml" are joined.
            std::string source = rels_name.substr(0, pos + 1) +
                                 rels_name.substr(pos + 7, rels_name.size() - pos - 7 - 5);
            if (Part* p = pkg.part(source)) target = &p->rels_;
        }
        if (!target) {
            // Relationships of a part that is not there: keep the bytes as a
            // plain part so nothing is lost.
            auto part = std::unique_ptr<Part>(new Part(&pkg, rels_name, content_type::relationships));
            part->bytes_ = *data;
            pkg.impl_->index[rels_name] = part.get();
            pkg.impl_->parts.push_back(std::move(part));
            continue;
        }
        // The original bytes stay beside the parsed list and are written back while modified_ is
        // false.
        target->rels_ = parse_rels(*data);
        target->original_ = *data;
        target->modified_ = false;
    }
    // Has to wait for the package relationships, through which the core properties are found. With
    // core_dirty_ false, that part is then saved as it was read.
    pkg.read_core_part();
    pkg.core_dirty_ = false;
    return pkg;
}

Part& Package::add_part(std::string name, std::string content_type, std::string bytes) {
    // Names are absolute, with a leading slash and no trailing one. Other code relies on this: the
    // zip entry name is the part name without its first character.
    if (name.empty() || name.front() != '/' || name.back() == '/')
        throw base::ValueError("malformed part name: " + name);
    if (part(name)) throw base::ValueError("part already exists: " + name);
    auto p = std::unique_ptr<Part>(new Part(this, name, std::move(content_type)));
    p->bytes_ = std::move(bytes);
    // Taken before the pointer is moved into the list; the part itself stays at its address.
    Part& ref = *p;
    impl_->index[name] = p.get();
    impl_->parts.push_back(std::move(p));
    impl_->content_types_modified = true;
    return ref;
}

Part& Package::add_xml_part(std::string name, std::string content_type, xmlDocPtr doc) {
    Part* created = nullptr;
    // The tree belongs to this call from the start, so it is freed when the part cannot be added.
    // Callers must not free it in either case.
    try {
        created = &add_part(std::move(name), std::move(content_type));
    } catch (...) {
        xmlFreeDoc(doc);
        throw;
    }
    created->set_xml(doc);
    return *created;
}

// An unknown name is ignored. Relationships held by other parts or by the package are not touched,
// so a caller has to remove those that lead here.
void Package::remove_part(std::string_view name) {
    auto it = impl_->index.find(std::string(name));
    if (it == impl_->index.end()) return;
    Part* p = it->second;
    impl_->index.erase(it);
    impl_->parts.erase(std::remove_if(impl_->parts.begin(), impl_->parts.end(),
                                      [&](const std::unique_ptr<Part>& q) { return q.get() == p; }),
                       impl_->parts.end());
    impl_->content_types_modified = true;
}

Part* Package::part(std::string_view name) const {
    auto it = impl_->index.find(std::string(name));
    return it == impl_->index.end() ? nullptr : it->second;
}

std::vector<Part*> Package::parts() const {
    std::vector<Part*> out;
    out.reserve(impl_->parts.size());
    for (const auto& p : impl_->parts) out.push_back(p.get());
    return out;
}

// Finds the lowest free number from 1 up among names of the form prefix, digits, suffix. With
// "/word/media/image" and ".png", image1.png and image3.png give 2.
int Package::next_index(std::string_view prefix, std::string_view suffix) const {
    std::vector<int> used;
    for (const auto& p : impl_->parts) {
        const std::string& n = p->name();
        if (n.size() <= prefix.size() + suffix.size()) continue;
        if (n.compare(0, prefix.size(), prefix) != 0) continue;
        if (n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        std::string mid = n.substr(prefix.size(), n.size() - prefix.size() - suffix.size());
        // At most nine digits, so that stoi stays within int. Names with anything else between
        // prefix and suffix do not take up a number.
        if (mid.empty() || mid.size() > 9 || !std::all_of(mid.begin(), mid.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            continue;
        used.push_back(std::stoi(mid));
    }
    std::sort(used.begin(), used.end());
    int n = 1;
    // Works on the sorted numbers: n moves up while it is taken, and the first larger number shows
    // a gap. Repeated numbers, as from "1" and "01", fall below n and are passed over.
    for (int u : used) {
        if (u == n)
            ++n;
        else if (u > n)
            break;
    }
    return n;
}

std::string Package::next_part_name(std::string_view prefix, std::string_view suffix) const {
    return std::string(prefix) + std::to_string(next_index(prefix, suffix)) + std::string(suffix);
}

std::string Package::relate(const Part& target, std::string_view type) {
    // Package relationships start at the root, so the target is the part name without its slash:
    // "/word/document.xml" becomes "word/document.xml".
    std::string rel_target = target.name().substr(1);
    for (const auto& r : rels_.all())
        if (!r.external && r.type == type && may_name(r.target, target.name()) &&
            resolve_target("/", r.target) == target.name())
            return r.id;
    return rels_.add(std::string(type), rel_target);
}

Part* Package::related_part(std::string_view type) const {
    // Goes on to the next relationship of the type when a target does not exist, so a dangling one
    // does not hide a usable one.
    for (const auto& r : rels_.all())
        if (!r.external && r.type == type)
            if (Part* p = part(resolve_target("/", r.target))) return p;
    return nullptr;
}

void Package::set_default_content_type(std::string extension, std::string ct) {
    extension = lower(std::move(extension));
    for (auto& [e, c] : impl_->defaults) {
        if (e == extension) {
            // Setting the type already in force changes nothing, which keeps the original list
            // usable.
            if (c != ct) {
                c = std::move(ct);
                impl_->content_types_modified = true;
            }
            return;
        }
    }
    impl_->defaults.emplace_back(std::move(extension), std::move(ct));
    impl_->content_types_modified = true;
}

// Only stores the values; the XML part is written by the next to_bytes.
void Package::set_core_properties(CoreProperties props) {
    core_ = std::move(props);
    core_dirty_ = true;
}

// Fills core_ from the part if there is one. It parses a tree of its own from the bytes, so the
// part is not marked as edited by being read.
void Package::read_core_part() {
    Part* p = related_part(reltype::core_properties);
    if (!p) return;
    xmlDocPtr doc = nullptr;
    try {
        doc = xml::parse(p->bytes());
    } catch (const base::ValueError&) {
        // Unreadable properties do not stop the document from opening; core_ keeps its default
        // values.
        return;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    auto get = [&](const char* qn) { return xml::text(xml::child(root, qn)); };
    core_.title = get("dc:title");
    core_.subject = get("dc:subject");
    core_.creator = get("dc:creator");
    core_.keywords = get("cp:keywords");
    core_.description = get("dc:description");
    core_.last_modified_by = get("cp:lastModifiedBy");
    core_.revision = get("cp:revision");
    core_.created = get("dcterms:created");
    core_.modified = get("dcterms:modified");
    core_.language = get("dc:language");
    xmlFreeDoc(doc);
}

// Builds the part anew from core_, so it holds just the fields named here.
void Package::write_core_part() {
    xmlDocPtr doc = xml::new_document("cp:coreProperties", {"dc", "dcterms", "dcmitype", "xsi"});
    xmlNodePtr root = xmlDocGetRootElement(doc);
    auto put = [&](const char* qn, const std::string& value) {
        // Empty fields get no element at all. The two dates are handled apart, as they are always
        // written.
        if (value.empty()) return;
        xml::set_text(xml::append(root, qn), value);
    };
    put("dc:title", core_.title);
    put("dc:subject", core_.subject);
    put("dc:creator", core_.creator);
    put("cp:keywords", core_.keywords);
    put("dc:description", core_.description);
    put("cp:lastModifiedBy", core_.last_modified_by);
    put("cp:revision", core_.revision);
    // Taken once, so that a document with neither date gets the same time for both.
    std::string stamp = now_w3cdtf();
    for (auto [qn, value] : {std::pair{"dcterms:created", &core_.created}, {"dcterms:modified", &core_.modified}}) {
        xmlNodePtr n = xml::append(root, qn);
        xml::set_attr(n, "xsi:type", "dcterms:W3CDTF");
        xml::set_text(n, value->empty() ? stamp : *value);
    }
    put("dc:language", core_.language);

    // Looks by relationship first, because an opened package may keep its properties under another
    // name. A part at the usual name without a relationship is reused, as add_part would refuse a
    // second one.
    Part* p = related_part(reltype::core_properties);
    if (!p) {
        p = part("/docProps/core.xml");
        if (!p) p = &add_part("/docProps/core.xml", content_type::core_properties);
        relate(*p, reltype::core_properties);
    }
    p->set_content_type(content_type::core_properties);
    // Hands the tree over to the part, which frees it later.
    p->set_xml(doc);
}

std::string Package::to_bytes() {
    // Comes first because it can add a part, a relationship and a content type, all of which are
    // collected below.
    if (core_dirty_) {
        write_core_part();
        core_dirty_ = false;
    }

    // Content-type list.
    std::string ct_bytes;
    if (!impl_->content_types_modified) {
        ct_bytes = impl_->content_types_original;
    } else {
        // Parts of an extension nobody declared yet get a default entry for
        // it (images, workbooks); all others that differ get an override.
        for (const auto& p : impl_->parts) {
            std::string ext = extension_of(p->name());
            // "xml" and "rels" are left out so that the type of one particular XML part never
            // becomes the default for all of them.
            if (ext.empty() || ext == "xml" || ext == "rels") continue;
            // The first part of an extension sets its default; a later one with another type gets
            // an override below. The new default stays in the package for the next save.
            if (!impl_->default_for(ext)) impl_->defaults.emplace_back(ext, p->content_type());
        }
        ct_bytes =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
        for (const auto& [ext, ct] : impl_->defaults)
            ct_bytes += "<Default Extension=\"" + xml::escape(ext) + "\" ContentType=\"" + xml::escape(ct) + "\"/>";
        for (const auto& p : impl_->parts) {
            const std::string* d = impl_->default_for(extension_of(p->name()));
            // A part needs no override when the default already says the same. The core
            // properties, for example, differ from the plain XML default and get one.
            if (d && *d == p->content_type()) continue;
            ct_bytes += "<Override PartName=\"" + xml::escape(p->name()) + "\" ContentType=\"" +
                        xml::escape(p->content_type()) + "\"/>";
        }
        ct_bytes += "</Types>";
    }

    // Entries: name and bytes, kept alive until the archive is closed.
    std::vector<std::pair<std::string, std::string>> entries;
    // Part names lose their leading slash on the way into the archive, and empty relationship
    // lists get no file.
    entries.emplace_back("[Content_Types].xml", std::move(ct_bytes));
    auto rels_bytes = [](const Relationships& r) { return r.modified() ? serialize_rels(r.all()) : r.original_; };
    if (!rels_.empty()) entries.emplace_back("_rels/.rels", rels_bytes(rels_));
    for (const auto& p : impl_->parts) {
        entries.emplace_back(p->name().substr(1), p->bytes());
        if (!p->rels().empty()) entries.emplace_back(p->rels_name().substr(1), rels_bytes(p->rels()));
    }

    {
        // Points into entries, which is complete by now: growing it later would move the strings
        // the plan refers to.
        std::vector<Entry> plan;
        plan.reserve(entries.size());
        for (const auto& [name, data] : entries) {
            // Media are stored, being compressed already; the rest deflated
            // at the fastest level (large documents save several times
            // faster).
            std::string ext = extension_of(name);
            bool packed = ext == "png" || ext == "jpeg" || ext == "jpg" || ext == "xlsx";
            plan.push_back(Entry{&name, &data, !packed, {}, {}, 0, 0});
        }
        // Without a result the code goes on to libzip, which can write the 64-bit extensions.
        // entries is unchanged, so nothing has to be collected again.
        if (auto out = write_zip(plan)) return std::move(*out);
    }

    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!src) zip_fail("cannot build the package", &err);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    if (!za) {
        zip_source_free(src);
        zip_fail("cannot build the package", &err);
    }
    // Closing the archive gives up one reference to src. This extra one keeps the finished bytes
    // readable afterwards and is released by zip_source_free on each way out.
    zip_source_keep(src);
    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
        if (!s) continue;
        zip_int64_t idx = zip_file_add(za, name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(s);
            std::string msg = std::string("cannot add ") + name + ": " + zip_strerror(za);
            zip_discard(za);
            zip_source_free(src);
            throw base::ValueError(msg);
        }
        // Media are stored, being compressed already; the rest deflated at
        // the fastest level (large documents save several times faster).
        std::string ext = extension_of(name);
        bool packed = ext == "png" || ext == "jpeg" || ext == "jpg" || ext == "xlsx";
        zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), packed ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 packed ? 0 : 1);
    }
    // libzip does the compression here, so errors in the data or in memory show up only now. A
    // failed close leaves the archive open, hence the discard.
    if (zip_close(za) != 0) {
        std::string msg = std::string("cannot build the package: ") + zip_strerror(za);
        zip_discard(za);
        zip_source_free(src);
        throw base::ValueError(msg);
    }
    std::string out;
    if (zip_source_open(src) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(src, &st) == 0) {
            out.resize(static_cast<std::size_t>(st.size));
            zip_int64_t got = zip_source_read(src, out.data(), st.size);
            if (got < 0) out.clear();
            else out.resize(static_cast<std::size_t>(got));
        }
        zip_source_close(src);
    }
    zip_source_free(src);
    if (out.empty()) throw base::ValueError("cannot build the package");
    return out;
}

void Package::save(const fs::path& path) {
    // The whole archive is built in memory first, so a failure while building never touches the
    // file on disk.
    std::string bytes = to_bytes();
    save_file_bytes(path, bytes);
}

// Turns a relationship target into an absolute part name. A target with a leading slash ignores
// the folder; "/ppt/slides/" with "../media/a.png" gives "/ppt/media/a.png".
std::string Package::resolve_target(std::string_view source_folder, std::string_view target) {
    std::string joined;
    if (!target.empty() && target.front() == '/')
        joined = std::string(target);
    else
        joined = std::string(source_folder) + std::string(target);
    std::vector<std::string> segs;
    std::size_t i = 0;
    while (i <= joined.size()) {
        std::size_t j = joined.find('/', i);
        if (j == std::string::npos) j = joined.size();
        std::string seg = joined.substr(i, j - i);
        if (seg == "..") {
            // A ".." at the root is dropped, so a target cannot climb above the package.
            if (!segs.empty()) segs.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segs.push_back(seg);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& s : segs) out += "/" + s;
    return out.empty() ? "/" : out;
}

std::string Package::relative_target(std::string_view source_folder, std::string_view part_name) {
    // Common folder prefix, then one ".." per remaining folder of the source.
    std::string src(source_folder), dst(part_name);
    // The end of the shared folders, moved only at a slash so that similar names do not count:
    // "/ppt/slides/" and "/ppt/slideLayouts/slideLayout1.xml" share "/ppt/", which is 5. One
    // folder of the source remains, giving "../slideLayouts/slideLayout1.xml".
    std::size_t common = 0;
    for (std::size_t k = 0; k < src.size() && k < dst.size() && src[k] == dst[k]; ++k)
        if (src[k] == '/') common = k + 1;
    std::string out;
    for (std::size_t k = common; k < src.size(); ++k)
        if (src[k] == '/') out += "../";
    out += dst.substr(common);
    return out;
}

// ---- Saving ----

void check_not_locked(const fs::path& path) {
    // Throws FileLockedError when a lock file or the file itself shows that the document is in
    // use; returns quietly for a path that does not exist yet.
    const std::string name = base::path_text(path.filename());
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    // LibreOffice keeps ".~lock.<name>#" beside an open document; Word keeps
    // an owner file "~$<name>", dropping the first two characters of longer
    // names.
    std::vector<fs::path> lock_files{dir / base::path_from(".~lock." + name + "#"),
                                     dir / base::path_from("~$" + name)};
    // For "Report.docx" this adds "~$port.docx" to the full form "~$Report.docx"; both are tried.
    if (name.size() > 2) lock_files.push_back(dir / base::path_from("~$" + name.substr(2)));
    for (const auto& lock : lock_files)
        if (fs::exists(lock, ec)) throw FileLockedError(path);
    // The error code keeps exists from throwing. A path that cannot be examined counts as absent
    // here, and the write that follows reports the trouble.
    if (fs::exists(path, ec)) {
        if (base::write_refused(path)) throw FileLockedError(path);
    }
}

void save_file_bytes(const fs::path& path, std::string_view bytes) {
    // Checked before writing because some systems, Linux among them, let a rename replace a file
    // that another program has open. The replacement could then succeed unnoticed while the
    // document is being edited elsewhere.
    check_not_locked(path);
    save_replacing(path, bytes);
}

}  // namespace corvane::office
