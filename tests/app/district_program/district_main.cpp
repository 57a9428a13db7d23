// corvane-test-district DATA_HOME SCOPE PERIOD LANG: a stand-in for the
// district program. It records how it was started in DATA_HOME/started.txt
// (one argument a line, then "cwd:<working folder>"), then follows the script
// named by CORVANE_TEST_DISTRICT_SCRIPT, one step a line:
//   out TEXT          TEXT and a line end to standard output
//   err TEXT          the same to standard error
//   bytes HEX         raw bytes (two hex digits each) to standard output
//   flood N           N numbered lines to each stream, interleaved
//   write PATH        a 12,000-byte file at DATA_HOME/PATH (folders made)
//   copy FROM|PATH    the file FROM copied to DATA_HOME/PATH
//   sleep MS          waits
//   exit N            ends with status N (0 at the end of the script)
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"

namespace fs = std::filesystem;
using namespace corvane::base;

int main(int argc, char** argv) {
    const std::vector<std::string> args = program_arguments(argc, argv);
    if (args.empty()) return 2;
    const fs::path home = path_from(args[0]);
    {
        std::string started;
        for (const auto& arg : args) started += arg + "\n";
        started += "cwd:" + path_text(fs::current_path()) + "\n";
        fs::create_directories(home);
        write_file_atomic(home / "started.txt", started);
    }
    const auto script = env_path("CORVANE_TEST_DISTRICT_SCRIPT");
    if (!script) return 0;
    // Both streams buffered (a long run writes fast), and flushed before
    // every wait and at the end.
    std::setvbuf(stderr, nullptr, _IOFBF, 1 << 16);
#ifdef _WIN32
    // The bytes as the script gives them, line ends included.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const auto flush = [] {
        std::fflush(stdout);
        std::fflush(stderr);
    };
    std::ifstream in(*script, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto blank = line.find(' ');
        const std::string step = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (step == "out") {
            std::printf("%s\n", rest.c_str());
        } else if (step == "err") {
            std::fprintf(stderr, "%s\n", rest.c_str());
        } else if (step == "bytes") {
            for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
                std::putchar(static_cast<int>(std::stoul(rest.substr(i, 2), nullptr, 16)));
        } else if (step == "flood") {
            const long n = std::stol(rest);
            for (long i = 0; i < n; ++i) {
                std::printf("output line %ld of a long run\n", i);
                std::fprintf(stderr, "error line %ld of a long run\n", i);
            }
        } else if (step == "write") {
            const fs::path to = home / path_from(rest);
            fs::create_directories(to.parent_path());
            write_file_atomic(to, std::string(12000, 'x'));
        } else if (step == "copy") {
            const auto split = rest.find('|');
            const fs::path to = home / path_from(rest.substr(split + 1));
            fs::create_directories(to.parent_path());
            write_file_atomic(to, read_file(path_from(rest.substr(0, split))));
        } else if (step == "sleep") {
            flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(rest)));
        } else if (step == "exit") {
            flush();
            return std::stoi(rest);
        }
    }
    flush();
    return 0;
}
