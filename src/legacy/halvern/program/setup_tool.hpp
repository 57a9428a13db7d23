#pragma once
// First-run setup: the reference bundle shipped in the program folder
// (bootstrap/_metadata) copied into the data tree's _metadata folder. A
// file already there is never overwritten, so a deployment's own files and
// the denominators built from its exports stay; a file deleted there comes
// back at the next start. Runs at every start; nothing records that it ran.
#include <filesystem>
#include <iosfwd>

namespace corvane::legacy::halvern::setup_tool {

// The bundle folder: RES()/bootstrap/_metadata.
std::filesystem::path SRC();
// Where it goes: META() (the data tree's _metadata folder).
std::filesystem::path DEST();

// Creates `dest` (with its parents), then copies every regular file of
// `src` whose name stands nowhere in `dest` (a file, folder or link of that
// name counts), in code-point order of the names, keeping the source's
// modification time and permission bits; sub-folders are skipped. Prints
// the "[setup]" lines unless `quiet`: the four missing-bundle lines when
// `src` is no folder (nothing copied, `dest` created all the same), else
// the summary with the count. Returns the number of files copied.
// Throws std::filesystem::filesystem_error when `dest` cannot be made, `src`
// listed or a file copied; what was copied before stays.
int copy_bundle(const std::filesystem::path& src, const std::filesystem::path& dest, bool quiet, std::ostream& out);

// copy_bundle(SRC(), DEST(), quiet, standard output).
void main(bool quiet = false);

}  // namespace corvane::legacy::halvern::setup_tool
