// Field refresh through a word processor, with the lists written in when it
// cannot be used.
#include "core/render/refresh.hpp"

#include <condition_variable>
#include <mutex>
#include <random>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/unicode.hpp"
#include "core/render/docx.hpp"
#include "office/xml.hpp"

namespace corvane::core::render::docx {

namespace fs = std::filesystem;
namespace xml = office::xml;

namespace {

bool has_marker(std::string_view text) {
    return text.find(kPlaceholderEn) != std::string_view::npos || text.find(kPlaceholderFr) != std::string_view::npos;
}

constexpr std::string_view kEmptyList = "\u2014";

// A new, empty folder under the system's temporary folder.
fs::path new_temp_folder() { return base::make_temp_dir(fs::temp_directory_path(), "corvane-refresh"); }

// What the worker and the waiting caller share.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool killed = false;
    bool filled = false;
    WordSession* session = nullptr;
    std::exception_ptr interruption;
};

// The guarded run of the word processor, then its clean-up. Sets
// shared->filled when every step went through.
void drive(const std::shared_ptr<WordLauncher>& launcher, const fs::path& target, Shared& shared) {
    std::unique_ptr<WordSession> word;
    bool document_open = false;
    bool filled = false;
    try {
        word = launcher->start();
        {
            std::lock_guard lock(shared.mutex);
            shared.session = word.get();
            if (shared.killed) word->kill();
        }
        word->hide();
        word->open(base::path_text(fs::weakly_canonical(fs::absolute(target))));
        document_open = true;
        word->repaginate();
        word->update_fields();
        for (WordLists lists : {WordLists::contents, WordLists::figures}) {
            try {
                const int count = word->list_count(lists);
                for (int i = 1; i <= count; ++i) word->update_list(lists, i);
            } catch (const std::exception&) {
                // This collection only; the next one is still updated.
            }
        }
        const int sections = word->section_count();
        for (int s = 1; s <= sections; ++s)
            for (bool footer : {false, true}) {
                try {
                    word->update_running_fields(s, footer);
                } catch (const RunningTextUnreachable&) {
                    throw;
                } catch (const std::exception&) {
                }
            }
        word->update_fields();
        try {
            word->save();
            word->close();
            document_open = false;
        } catch (const std::exception&) {
            // Saved through a copy instead: the copy is then written over the
            // report through a temporary file and a rename, so the report is
            // either the old file or the whole new one.
            const fs::path folder = new_temp_folder();
            const fs::path copy = folder / target.filename();
            word->save_as(base::path_text(copy));
            document_open = false;
            word->close();
            base::write_file_atomic(target, base::read_file(copy));
            std::error_code ec;
            base::remove_tree(folder, ec);
        }
        document_open = false;
        filled = true;
    } catch (const std::exception&) {
        filled = false;
    } catch (...) {
        std::lock_guard lock(shared.mutex);
        shared.interruption = std::current_exception();
    }
    // Clean-up, whichever way the run ended; its own errors are ignored.
    if (word && document_open) {
        try {
            word->close();
        } catch (...) {
        }
    }
    if (word) {
        try {
            word->quit();
        } catch (...) {
        }
    }
    {
        std::lock_guard lock(shared.mutex);
        shared.session = nullptr;
    }
    word.reset();
    {
        std::lock_guard lock(shared.mutex);
        shared.filled = filled;
        shared.done = true;
    }
    shared.changed.notify_all();
}

// What writing the lists into an open document found and did.
struct Seeded {
    bool placeholder = false;  // a body paragraph shows a list placeholder
    bool changed = false;      // and at least one list was written in
};

// The list a placeholder paragraph stands for: by its field's instruction
// (" TOC \o ..." the headings, "\c "Table"" or "\c "Figure"" the captions
// of that sequence), so one hint may serve all three lists; a paragraph
// without such an instruction goes by the words of its placeholder.
const std::vector<std::string>* list_for(const od::Paragraph& paragraph, const std::string& text,
                                         const ListEntries& lists) {
    std::string instruction;
    for (xmlNodePtr n : xml::descendants(paragraph.node(), "w:instrText")) instruction += xml::text(n);
    if (instruction.find("\\c \"Figure\"") != std::string::npos) return &lists.figures;
    if (instruction.find("\\c \"Table\"") != std::string::npos) return &lists.tables;
    if (instruction.find("TOC") != std::string::npos && instruction.find("\\o") != std::string::npos)
        return &lists.headings;
    const std::string lower = base::to_lower(text);
    if (lower.find("figure") != std::string::npos) return &lists.figures;
    if (lower.find("mati\u00E8re") != std::string::npos || lower.find("content") != std::string::npos)
        return &lists.headings;
    return &lists.tables;
}

Seeded seed_document(od::Document& document) {
    const ListEntries lists = list_entries(document);
    Seeded out;
    for (const od::Paragraph& paragraph : document.paragraphs()) {
        const std::string text = paragraph.text();
        if (!has_marker(text)) continue;
        out.placeholder = true;
        const std::vector<std::string>* chosen = list_for(paragraph, text, lists);
        std::vector<std::string> entries = chosen->empty() ? std::vector<std::string>{std::string(kEmptyList)} : *chosen;

        xmlNodePtr placeholder = nullptr;
        for (xmlNodePtr t : paragraph.text_elements())
            if (has_marker(xml::text(t))) {
                placeholder = t;
                break;
            }
        if (!placeholder) continue;

        // The entries take the place of the placeholder inside the field's
        // result, so Word's next update replaces them with the real list.
        xml::set_attr(placeholder, "xml:space", "preserve");
        xml::set_text(placeholder, entries.front());
        xmlNodePtr after = placeholder;
        for (std::size_t i = 1; i < entries.size(); ++i) {
            xmlNodePtr br = xml::create(placeholder->doc, "w:br");
            xmlAddNextSibling(after, br);
            xmlNodePtr t = xml::create(placeholder->doc, "w:t");
            xml::set_attr(t, "xml:space", "preserve");
            xml::set_text(t, entries[i]);
            xmlAddNextSibling(br, t);
            after = t;
        }
        out.changed = true;
    }
    return out;
}

}  // namespace

#ifndef _WIN32
std::shared_ptr<WordLauncher> system_word() { return nullptr; }
#endif

bool refresh_fields(const fs::path& path, const RefreshOptions& options) {
    const fs::path target = path;
    bool filled = false;
    bool settled = true;
    if (options.word) {
        auto shared = std::make_shared<Shared>();
        // The worker owns what it uses, so that one the word processor never
        // lets go of can be left behind; it signals `done` as its last step.
        base::start_detached([launcher = options.word, target, shared] { drive(launcher, target, *shared); });
        std::unique_lock lock(shared->mutex);
        if (!shared->changed.wait_for(lock, options.timeout, [&] { return shared->done; })) {
            // The word processor is taking too long: end it; its pending
            // call fails and the worker cleans up.
            shared->killed = true;
            if (shared->session) shared->session->kill();
            settled = shared->changed.wait_for(lock, std::chrono::seconds(30), [&] { return shared->done; });
        }
        if (settled) {
            filled = shared->filled;
            std::exception_ptr interruption = shared->interruption;
            lock.unlock();
            if (interruption) std::rethrow_exception(interruption);
        } else {
            // Never answered even when ended: leave the file alone.
            return false;
        }
    }
    // A placeholder left (the test of still_placeholder) gets the lists
    // written in; the file is opened once for both.
    try {
        auto document = od::Document::open(target);
        const Seeded seeded = seed_document(*document);
        if (seeded.placeholder) {
            if (seeded.changed) document->save(target);
            return false;
        }
    } catch (const std::exception&) {
    }
    return filled;
}

bool seed_contents(od::Document& document) { return seed_document(document).changed; }

bool seed_contents(const fs::path& path) {
    auto document = od::Document::open(path);
    const Seeded seeded = seed_document(*document);
    if (seeded.changed) document->save(path);
    return seeded.changed;
}

}  // namespace corvane::core::render::docx
