// Writes the EPI fetch pages of a fixture configuration, for the browser's
// escaping tests:
//
//   epi-fetch-fixture OUT
//
// OUT/resources/metadata holds the shipped catalogues with Dunor's first
// three health areas renamed "__RMA_Q__", "__OU__" and an <img> tag with an
// onerror handler; the DHIS2 address holds a double quote, "<" and "&".
// The pages are written under OUT/data: the fixed run of Dunor, January
// 2026, the universal bookmark and the Penta3 history of 2023. Prints the
// three pages' paths, one a line, then the renamed areas as "UID<TAB>name".
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/dhis2/fetch.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/fetch/bookmark.hpp"
#include "legacy/epi_report/fetch/history.hpp"
#include "legacy/epi_report/fetch/pages.hpp"

namespace fs = std::filesystem;
namespace epi = corvane::legacy::epi_report;

int main(int argc, char** argv) {
    corvane::base::use_utf8_console();
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    if (args.size() != 1) {
        std::cerr << "usage: epi-fetch-fixture OUT\n";
        return 2;
    }
    try {
        const fs::path out = corvane::base::path_from(args[0]);
        const fs::path shipped = epi::epi_config::folders().METADATA;
        const fs::path metadata = out / "resources" / "metadata";
        fs::create_directories(metadata);
        for (const char* file : {"all_dataelements.json", "meta_bundle.json"})
            corvane::base::copy_file_replacing(shipped / file, metadata / file);

        const std::string dunor = epi::epi_config::districts().at("Dunor");
        const std::vector<std::string> names{"__RMA_Q__", "__OU__", "<img src=x onerror=\"window.hit=1\">"};
        auto tree = nlohmann::ordered_json::parse(corvane::base::read_file(shipped / "orgunit_tree_LM.json"));
        std::vector<std::pair<std::string, std::string>> renamed;
        for (auto& unit : tree) {
            if (renamed.size() == names.size()) break;
            if (unit.value("level", 0) != 4 || !unit.contains("parent") || unit["parent"].value("id", "") != dunor) continue;
            const std::string& name = names[renamed.size()];
            unit["name"] = unit["shortName"] = "AS " + name;
            renamed.emplace_back(unit["id"].get<std::string>(), name);
        }
        corvane::base::write_file_atomic(metadata / "orgunit_tree_LM.json", tree.dump());

        epi::epi_config::set_folders(epi::epi_config::folders_for(out / "resources", out / "data"));
        corvane::core::dhis2::fetch::detail::set_dhis_host("https://x\"<&.test");
        for (const fs::path& page : {epi::epi_fetch::build_page("Dunor", "202601"),
                                     epi::epi_bookmark::build_universal_page(),
                                     epi::fetch_history::build_page("Penta3", std::vector<std::string>{"2023"})})
            std::cout << corvane::base::path_text(page) << "\n";
        for (const auto& [id, name] : renamed) std::cout << id << "\t" << name << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "epi-fetch-fixture: " << e.what() << "\n";
        return 1;
    }
}
