// Generation speed and memory of the sample fetch files: the whole region
// over a range of months, written one district-month at a time, then read
// back with the export reader. Usage: bench-sample [FIRST_MONTH LAST_MONTH]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/dhis2/ingest.hpp"
#include "sample/exports.hpp"

namespace fs = std::filesystem;

// Writes the sample files, then reads them back, each step timed on the steady clock. The two
// months count only when both are given: with a single argument the range stays 202501 to 202512.
int main(int argc, char** argv) {
    corvane::sample::Options o;
    o.first_month = argc > 2 ? std::atoi(argv[1]) : 202501;
    o.last_month = argc > 2 ? std::atoi(argv[2]) : 202512;
    o.seed = 11;
    const fs::path dir = fs::temp_directory_path() / "corvane-bench-sample";
    // Files left by an interrupted run must go first, because the read-back parses each .csv it
    // finds in this folder and would add them to the row count.
    fs::remove_all(dir);

    auto t0 = std::chrono::steady_clock::now();
    const auto s = corvane::sample::write_exports(o, dir);
    const double write_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    t0 = std::chrono::steady_clock::now();
    std::size_t rows = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".csv") {
            const auto r = corvane::core::dhis2::ingest::parse_file(e.path());
            rows += r.values.size() + r.rates.size();
        }
    const double read_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    rusage ru{};
    // Read after both steps, so the one figure covers writing and reading together. Linux gives
    // ru_maxrss in KiB, hence the division by 1024.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("region %d-%d: %zu files, %llu values, %llu rate rows, %.1f MB\n", o.first_month, o.last_month,
                s.files.size(), static_cast<unsigned long long>(s.values), static_cast<unsigned long long>(s.rate_rows),
                static_cast<double>(s.bytes) / 1e6);
    std::printf("write %.2f s (%.0f values/s); read back %zu rows in %.2f s; peak RSS %ld MB\n", write_s,
                static_cast<double>(s.values) / write_s, rows, read_s, ru.ru_maxrss / 1024);
    fs::remove_all(dir);
    return 0;
}
