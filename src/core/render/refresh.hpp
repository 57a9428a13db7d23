#pragma once
// Filling a rendered report's contents lists, caption numbers and page
// numbers. Where Microsoft Word is installed (Windows), refresh_fields()
// has Word update every field and save; where it is not, or Word fails, or
// a list still shows its "Update Field" sentence, seed_contents() writes the
// lists in as plain entries (headings, table captions, figure captions), so
// the pages are never blank. The field instructions stay, so a later update
// in Word still builds the lists with page numbers.
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace corvane::office::docx {
class Document;
}

namespace corvane::core::render::docx {

// The two list collections a word processor keeps: the contents list and
// the lists built from caption sequences (tables, figures).
enum class WordLists { contents, figures };

// Thrown by WordSession::update_running_fields when the section's header or
// footer itself cannot be reached (the refresh then stops), as opposed to
// a failure to update its fields (which is passed over).
struct RunningTextUnreachable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One word-processor instance of its own, driven through automation, with
// at most one document open. Every call may throw on failure.
class WordSession {
public:
    virtual ~WordSession() = default;
    // No window, no prompts.
    virtual void hide() = 0;
    // Opens the document (absolute path), writable, kept off the recent
    // files list, without conversion prompts.
    virtual void open(const std::string& absolute_path) = 0;
    virtual void repaginate() = 0;
    // Every field of the main text.
    virtual void update_fields() = 0;
    virtual int list_count(WordLists lists) = 0;
    virtual void update_list(WordLists lists, int index) = 0;  // index from 1
    virtual int section_count() = 0;
    // The fields of the primary header (or footer) of a section (from 1).
    virtual void update_running_fields(int section, bool footer) = 0;
    virtual void save() = 0;
    virtual void save_as(const std::string& path) = 0;
    // Closes the document without saving it.
    virtual void close() = 0;
    virtual void quit() = 0;
    // Ends the word processor at once; called from another thread when the
    // wait on it runs out, while a call may be pending (which then fails).
    virtual void kill() = 0;
};

// Starts a new word-processor instance; throws when none can be started.
class WordLauncher {
public:
    virtual ~WordLauncher() = default;
    virtual std::unique_ptr<WordSession> start() = 0;
};

// Microsoft Word over COM on Windows; nullptr on other platforms.
std::shared_ptr<WordLauncher> system_word();

struct RefreshOptions {
    // The word processor to use; nullptr: none (the lists are written in).
    std::shared_ptr<WordLauncher> word = system_word();
    // How long the word processor may work before it is ended.
    std::chrono::milliseconds timeout = std::chrono::minutes(3);
};

// Has the word processor repaginate the document, update its fields, lists
// and running texts and save it; when that cannot be done or a list
// placeholder is left, writes the lists in with seed_contents(). True only
// when the word processor did all of it and no placeholder is left. Never
// throws for an ordinary failure. When the document cannot be saved in
// place, the word processor saves a copy in a temporary folder that is then
// written over the report through a temporary file and a rename, so a
// failure never leaves the report half-written.
bool refresh_fields(const std::filesystem::path& path, const RefreshOptions& options = {});

// Writes the document's headings, table captions and figure captions into
// its list placeholders, one entry a line ("—" for an empty list), and saves
// it in place. False, and the file untouched, when there was no placeholder
// to fill. Errors of reading or saving reach the caller.
bool seed_contents(const std::filesystem::path& path);

// The same on a document still being written, before its first save: where
// no word processor will refresh the file (no system_word()), a writer
// seeds the lists here and saves once, instead of saving, reopening and
// saving again. True when a list was written in.
bool seed_contents(office::docx::Document& document);

}  // namespace corvane::core::render::docx
