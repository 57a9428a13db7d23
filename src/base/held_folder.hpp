#pragma once
// A folder of one build's own among the folders of other builds of the same
// output: two builds that run at once (two threads, or the window and a
// command line on one data home) never write, clear or read each other's
// files.
//
//   base::HeldFolder run(figures / "LM_EPI_Dunor_2026Q1_microplan_en");
//   // run.path(): .../LM_EPI_Dunor_2026Q1_microplan_en/7, held until `run` goes
//
// Each build claims a new numbered folder under the common parent (the
// parent made with its parents), created as one new folder, so no two
// builds ever get the same one, and holds it through a lock file beside it
// ("7.lock") for as long as the object lives: the system lets go of that
// hold however the build ends (kill -9 included), and on Windows the open
// lock file cannot be removed while its build runs.
//
// Once a build has written the report that links to its folder (the one
// that linked to an earlier build's being replaced), clear_others() removes
// the numbered folders no build holds any longer, so folders do not pile
// up: a folder outlives its build for as long as the report on disk may
// link to it, and a build that fails or is stopped before it writes its
// report takes nothing away. A folder changed less than `settled` ago stays,
// since its build may not have taken its hold yet; a folder that cannot be
// removed whole (a picture open in a viewer on Windows) stays for a later
// build. Only all-digit names and their ".lock" files are ever removed.
#include <chrono>
#include <filesystem>

namespace corvane::base {

class HeldFolder {
public:
    // Throws std::filesystem::filesystem_error when the parent or the new
    // folder cannot be made or the hold cannot be taken.
    explicit HeldFolder(const std::filesystem::path& parent,
                        std::chrono::seconds settled = std::chrono::seconds(10));
    // Lets go of the hold; the folder and its files stay.
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Removes the other numbered folders under the parent that no build
    // holds and that have settled; never throws.
    void clear_others() const;

private:
    std::filesystem::path path_;
    std::chrono::seconds settled_;
    int lock_ = -1;
};

// The lock file that holds a numbered folder: "<folder>.lock" beside it.
std::filesystem::path held_folder_lock(const std::filesystem::path& folder);

}  // namespace corvane::base
