// The test programs' main: GoogleTest's, and one thing more. A program that
// scripts/wine-exec runs is told in CORVANE_EXIT_STATUS_FILE where to leave
// the status it ends with, just before it returns it: wine's server kills a
// program whose Unix side is slow to leave after its last thread has ended,
// and the status then reaches the runner only through that file. The file is
// written as bytes: the number and a line feed, nothing of text mode's CR.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const char* file = std::getenv("CORVANE_EXIT_STATUS_FILE");
    if (file != nullptr && *file != '\0') {
        if (std::FILE* out = std::fopen(file, "wb")) {
            std::fprintf(out, "%d\n", status);
            std::fclose(out);
        }
    }
    return status;
}
