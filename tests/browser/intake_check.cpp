// What the intake makes of a browser's downloads, for the bookmark tests:
//
//   corvane-intake-check SCOPE PERIOD   (HOME: the folder holding Downloads)
//
// prints one JSON object: the names `waiting` lists for the scope and
// period, then what `import_for` did with them (files handed in, the store's
// row per file with its error, the values the store then holds). With
// --values alone it prints the values the store holds; with --held, every
// data value it holds (element, org unit, period, combination, value) in
// key order, and the elements the importer keeps.
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/inbox.hpp"
#include "base/files.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"

namespace inbox = corvane::app::inbox;
namespace db = corvane::core::store::db;

namespace {
std::int64_t values_held() {
    return db::open_store([](db::Connection& conn) { return db::stats(conn).values; });
}

nlohmann::ordered_json every_value() {
    return db::open_store([](db::Connection& conn) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        auto st = conn.prepare(
            "SELECT element_id, orgunit_id, period, combo_id, value FROM data_value ORDER BY 1, 2, 3, 4");
        while (st.step()) out.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.real(4)});
        return out;
    });
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    nlohmann::ordered_json out;
    if (args.size() == 1 && args[0] == "--values") {
        out["values"] = values_held();
    } else if (args.size() == 1 && args[0] == "--held") {
        out["values"] = every_value();
        const auto keep = corvane::core::store::importer::keep_set();
        out["keep"] = std::vector<std::string>(keep.begin(), keep.end());
    } else if (args.size() == 2) {
        out["waiting"] = nlohmann::ordered_json::array();
        for (const auto& file : inbox::waiting(args[0], args[1]))
            out["waiting"].push_back(corvane::base::path_text(file.filename()));
        const auto summary = inbox::import_for(args[0], args[1]);
        out["files"] = summary ? summary->files : 0;
        out["rows"] = nlohmann::ordered_json::array();
        if (summary && summary->store)
            for (const auto& row : summary->store->files)
                out["rows"].push_back({{"file", corvane::base::path_text(row.file.filename())},
                                       {"kind", row.kind},
                                       {"error", row.error ? nlohmann::ordered_json(*row.error) : nullptr}});
        out["values"] = values_held();
    } else {
        std::cerr << "usage: corvane-intake-check SCOPE PERIOD | --values | --held\n";
        return 2;
    }
    std::cout << out.dump() << "\n";
    return 0;
}
