// corvane-test-echo: prints what it was started with, one line each, so a
// test can see exactly what a child receives.
//   --exit=N      exit with status N          --sleep=MS    wait first
//   --env=NAME    print NAME=value or "NAME unset"
//   --stderr=TEXT write TEXT to standard error
//   --cwd         print the working folder    --console     switch the console to UTF-8
// Every argument is printed as "arg:<text>" (UTF-8), the options included.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "base/files.hpp"
#include "base/platform.hpp"

int main(int argc, char** argv) {
    using namespace corvane::base;
    int status = 0;
    for (const std::string& arg : program_arguments(argc, argv)) {
        std::printf("arg:%s\n", arg.c_str());
        if (arg.starts_with("--exit=")) status = std::stoi(arg.substr(7));
        if (arg.starts_with("--sleep=")) std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(arg.substr(8))));
        if (arg.starts_with("--env=")) {
            const std::string name = arg.substr(6);
            auto value = env_text(name.c_str());
            if (value) std::printf("%s=%s\n", name.c_str(), value->c_str());
            else std::printf("%s unset\n", name.c_str());
        }
        if (arg.starts_with("--stderr=")) std::fprintf(stderr, "%s\n", arg.substr(9).c_str());
        if (arg == "--cwd") std::printf("cwd:%s\n", path_text(std::filesystem::current_path()).c_str());
        if (arg == "--console") std::printf("console:%s\n", use_utf8_console() ? "utf-8" : "other");
    }
    std::fflush(stdout);
    return status;
}
