// Every JSON file a program reads, made bad, through the built programs: a
// probe the user imports, the metadata bundle, each shipped definition file
// and the RH settings, nested far too deep, holding a number no double
// holds, or cut short. Each is refused with its message and the program's
// own exit status, without a crash or a sanitizer report, and nothing under
// the data home changes; the same file nested one level less than the limit
// is read.
//
// The programs run from a program folder of the suite's own, whose resource
// tree is a copy of the build's: a case writes its file there and puts the
// shipped one back afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "core/store/db.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
using corvane::base::path_text;
using corvane::base::read_file;
using corvane::base::write_file_atomic;
using corvane::testing::TempDir;

namespace {

constexpr int LIMIT = corvane::base::JSON_MAX_DEPTH;

// Arrays `levels` deep around one number.
std::string nested(int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); }

// How a shipped JSON object is spoiled.
enum class Fault { deep, huge_number, cut_short, just_deep_enough };

// The shipped object with a member added at its end (the object counted,
// a deep one nests 100,000 levels and one just deep enough the limit less
// one), or its first half.
std::string spoiled(const std::string& shipped, Fault fault) {
    const std::size_t close = shipped.rfind('}');
    const auto with_member = [&](const std::string& member) {
        return shipped.substr(0, close) + ", \"spoiled\": " + member + shipped.substr(close);
    };
    switch (fault) {
    case Fault::deep: return with_member(nested(100000 - 1));
    case Fault::huge_number: return with_member("1e99999");
    case Fault::just_deep_enough: return with_member(nested(LIMIT - 2));
    case Fault::cut_short: {
        std::size_t half = shipped.size() / 2;
        while (half > 0 && static_cast<unsigned char>(shipped[half]) >= 0x80) --half;  // not inside a character
        return shipped.substr(0, half);
    }
    }
    return shipped;
}

// The end of the refusal a file name is given for the fault.
std::string refusal(const std::string& file, Fault fault) {
    switch (fault) {
    case Fault::deep: return file + ": JSON nested deeper than 200 levels";
    case Fault::huge_number: return file + ": number out of range: 1e99999";
    case Fault::cut_short: return file + ": not JSON at line ";
    case Fault::just_deep_enough: break;
    }
    return {};
}

const char* fault_name(Fault fault) {
    switch (fault) {
    case Fault::deep: return "nested 100,000 levels";
    case Fault::huge_number: return "1e99999";
    case Fault::cut_short: return "cut short";
    case Fault::just_deep_enough: return "nested to the limit less one";
    }
    return "";
}

// What a data home holds: every file and its bytes (the store's rows in
// place of its bytes, which a program that merely opens it may touch),
// without the raw copies an import keeps of every file it is given.
std::map<std::string, std::string> contents(const fs::path& home) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        const std::string name = path_text(fs::relative(entry.path(), home));
        if (!entry.is_regular_file() || name.starts_with("raw") || name.starts_with("corvane.db")) continue;
        out[name] = read_file(entry.path());
    }
    db::open_store(home / "corvane.db", [&](db::Connection& conn) {
        for (const char* table : {"data_value", "reporting_rate", "import_log", "element", "orgunit", "combo"}) {
            auto st = conn.prepare(std::string("SELECT * FROM ") + table);
            std::vector<std::string> rows;
            while (st.step()) {
                std::string row;
                for (int i = 0; i < st.column_count(); ++i) row += st.text(i) + "|";
                rows.push_back(std::move(row));
            }
            std::sort(rows.begin(), rows.end());
            for (const std::string& row : rows) out[std::string("store ") + table] += row + "\n";
        }
    });
    return out;
}

bool sanitizer_spoke(const std::string& output) {
    return output.find("Sanitizer") != std::string::npos || output.find("runtime error:") != std::string::npos;
}

const std::string GOOD_PROBE =
    R"({"corvane_reference": "rh", "dataElements": [{"id": "e1", "zeroIsSignificant": false}], "orgUnits": []})";

// The programs in a program folder of the suite's own, and a data home
// holding a store and a reference file, copied for each test.
class JsonFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>("corvane-json-files");
        for (const char* name : {"corvane-import", "corvane-rh", "corvane-rh-map", "corvane-dqr"}) {
            const std::string file = corvane::testing::program_file_name(name);
            corvane::testing::place_program(corvane::testing::bin_dir() / file, prog() / file);
        }
        // The build's resource tree holds links into the source tree: the
        // copy follows them, so a case never writes into the sources.
        fs::copy(corvane::testing::bin_dir() / "corvane", prog() / "corvane", fs::copy_options::recursive);

        const fs::path downloads = dir_->path() / "Downloads";
        fs::create_directories(downloads);
        write_file_atomic(downloads / "CORVANE_reference.json", GOOD_PROBE);
        write_file_atomic(downloads / "values.csv",
                          "dataelement,period,orgunit,categoryoptioncombo,attributeoptioncombo,value\n"
                          "abcdefghij1,202601,abcdefghij2,HllvX50cXC0,HllvX50cXC0,5\n");
        const auto made = run_in(template_home(), "corvane-import",
                                 {path_text(downloads / "CORVANE_reference.json"), path_text(downloads / "values.csv")});
        ASSERT_EQ(made.status, 0) << made.output;
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path prog() { return dir_->path(); }
    static fs::path template_home() { return dir_->path() / "home"; }
    static fs::path resource(const std::string& relative) {
        return prog() / "corvane" / corvane::base::path_from(relative);
    }
    static corvane::testing::CommandResult run_in(const fs::path& home, const std::string& program,
                                                  const std::vector<std::string>& args) {
        auto env = corvane::testing::home_env(home.parent_path() / "user");
        env.emplace_back("CORVANE_HOME", path_text(home));
        return corvane::testing::run_program(prog() / corvane::testing::program_file_name(program), args, env);
    }

    JsonFiles() {
        fs::copy(template_home(), home(), fs::copy_options::recursive);
        fs::create_directories(downloads());
    }

    fs::path home() const { return tmp_.path() / "home"; }
    fs::path downloads() const { return tmp_.path() / "Downloads"; }
    // The import names a file by its raw copy, which is renamed when a copy
    // of that name was kept the same second: each run starts without them.
    corvane::testing::CommandResult run(const std::string& program, const std::vector<std::string>& args) const {
        fs::remove_all(home() / "raw");
        return run_in(home(), program, args);
    }

    TempDir tmp_;
    static std::unique_ptr<TempDir> dir_;
};

std::unique_ptr<TempDir> JsonFiles::dir_;

// A resource file replaced (or, with no text, removed) for the object's life.
class Replaced {
public:
    Replaced(fs::path file, const std::optional<std::string>& text) : file_(std::move(file)), shipped_(read_file(file_)) {
        if (text) {
            write_file_atomic(file_, *text);
        } else {
            fs::remove(file_);
        }
    }
    ~Replaced() { write_file_atomic(file_, shipped_); }
    Replaced(const Replaced&) = delete;
    Replaced& operator=(const Replaced&) = delete;

private:
    fs::path file_;
    std::string shipped_;
};

// The shipped resource files and a program that reads each, with the exit
// status it stops with when the file cannot be read (as when it is missing).
// Every definition file is read whenever one is looked up.
struct Reader {
    const char* file;  // under the resource tree
    const char* program;
    const char* args;
    int refused_status;
};

const Reader READERS[] = {
    {"core/indicators/definitions/epi.json", "corvane-dqr", "epi Dunor 2026Q1", 1},
    {"core/indicators/definitions/malaria.json", "corvane-dqr", "epi Dunor 2026Q1", 1},
    {"core/indicators/definitions/rh.json", "corvane-rh", "Dunor 202606 --console", 1},
    {"core/indicators/definitions/rh.json", "corvane-rh-map", "--check", 1},
    {"products/rh/config.json", "corvane-rh", "Dunor 202606 --console", 1},
    {"metadata/meta_bundle.json", "corvane-rh-map", "--check", 1},
};

}  // namespace

TEST_F(JsonFiles, ShippedFilesRefusedByTheirReaders) {
    for (const Reader& reader : READERS) {
        const std::string shipped = read_file(resource(reader.file));
        const std::string name = path_text(corvane::base::path_from(reader.file).filename());
        const std::vector<std::string> args = corvane::testing::words(reader.args);
        const std::string through = std::string(reader.file) + " through " + reader.program + ", ";
        const int shipped_status = run(reader.program, args).status;
        for (const Fault fault : {Fault::deep, Fault::huge_number, Fault::cut_short, Fault::just_deep_enough}) {
            const std::string what = through + fault_name(fault);
            const auto before = contents(home());
            corvane::testing::CommandResult r;
            {
                const Replaced replaced(resource(reader.file), spoiled(shipped, fault));
                r = run(reader.program, args);
            }
            EXPECT_FALSE(sanitizer_spoke(r.output)) << what << "\n" << r.output;
            if (fault == Fault::just_deep_enough) {
                EXPECT_EQ(r.status, shipped_status) << what << "\n" << r.output;
                EXPECT_EQ(r.output.find("JSON"), std::string::npos) << what << "\n" << r.output;
                continue;
            }
            EXPECT_EQ(r.status, reader.refused_status) << what << "\n" << r.output;
            EXPECT_NE(r.output.find(refusal(name, fault)), std::string::npos) << what << "\n" << r.output;
            EXPECT_EQ(contents(home()), before) << what;
        }
    }
}

TEST_F(JsonFiles, ImportReportsABadProbeFailedAndGoesOn) {
    const fs::path held = home() / "reference" / "dhis2_reference.json";
    const fs::path probe = downloads() / "probe.json";
    const fs::path other = downloads() / "CORVANE_reference.json";
    write_file_atomic(other, GOOD_PROBE);
    for (const Fault fault : {Fault::deep, Fault::huge_number, Fault::cut_short}) {
        write_file_atomic(probe, spoiled(GOOD_PROBE, fault));
        const auto before = contents(home());
        const auto r = run("corvane-import", {path_text(probe)});
        EXPECT_FALSE(sanitizer_spoke(r.output)) << fault_name(fault) << "\n" << r.output;
        EXPECT_EQ(r.status, 1) << fault_name(fault) << "\n" << r.output;
        EXPECT_TRUE(r.output.starts_with("  FAILED  probe.json: " + refusal("probe.json", fault)))
            << fault_name(fault) << "\n" << r.output;
        EXPECT_EQ(contents(home()), before) << fault_name(fault);
        // Given with a good one, the bad file fails and the good one is kept.
        const auto both = run("corvane-import", {path_text(probe), path_text(other)});
        EXPECT_EQ(both.status, 1) << both.output;
        EXPECT_NE(both.output.find("\n  kept    CORVANE_reference.json: reference metadata for 1 elements\n"),
                  std::string::npos)
            << both.output;
    }
    write_file_atomic(probe, spoiled(GOOD_PROBE, Fault::just_deep_enough));
    const auto r = run("corvane-import", {path_text(probe)});
    EXPECT_FALSE(sanitizer_spoke(r.output)) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.output.starts_with("  kept    probe.json: reference metadata for 1 elements\n")) << r.output;
    EXPECT_NE(read_file(held).find("\"spoiled\": " + nested(LIMIT - 2) + "}"), std::string::npos);
}
