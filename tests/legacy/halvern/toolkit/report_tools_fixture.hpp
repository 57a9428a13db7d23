#pragma once
// The report toolkit's tests: a scratch data tree, indicator documents made
// from short entry lists, and English restored after each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/json_read.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/reader_fixture.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace corvane::testing {

using Json = nlohmann::ordered_json;

// One indicator entry; facilities in the order given.
inline Json entry(const std::string& element, const std::string& category, double total,
                  const std::vector<std::pair<std::string, double>>& facilities = {}) {
    Json e = Json::object();
    e["element"] = element;
    e["category"] = category;
    e["total"] = total;
    e["facilities"] = Json::object();
    for (const auto& [name, v] : facilities) e["facilities"][name] = v;
    return e;
}

// A district document of these entries.
inline Json document(const std::string& orgunit, std::vector<Json> entries, const std::string& period = "") {
    Json d = Json::object();
    if (!period.empty()) d["period"] = period;
    d["orgunit"] = orgunit;
    d["level"] = "district";
    d["indicators"] = Json::array();
    for (Json& e : entries) d["indicators"].push_back(std::move(e));
    return d;
}

// French number texts written with "_" for U+00A0, so tables stay readable.
inline std::string nb(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '_' ? std::string("\u00A0") : std::string(1, c);
    return out;
}

// Cases that set the report language: English again afterwards, as each
// build's entry sets it afresh.
class EnglishAfterEach : public ::testing::Test {
protected:
    ~EnglishAfterEach() override { legacy::halvern::i18n::set_lang("en"); }
};

// Source folder of the toolkit's fixture documents.
inline std::filesystem::path report_fixtures() { return halvern::fixtures() / "report_tools"; }

// A fixture document of that folder.
inline Json read_fixture(const std::string& name) { return base::read_json(report_fixtures() / name); }

class ReportTree : public ReaderTree {
protected:
    ~ReportTree() override { legacy::halvern::i18n::set_lang("en"); }

    // Writes the document at <period>/out/<district>.json.
    void put_doc(const std::string& period, const std::string& district, const Json& doc) const {
        write(period + "/out/" + district + ".json", doc.dump(1));
    }
    // Copies a fixture document to <period>/out/<district>.json.
    void put_fixture(const std::string& fixture, const std::string& period, const std::string& district) const {
        write(period + "/out/" + district + ".json", read_fixture(fixture).dump(1));
    }
};

}  // namespace corvane::testing
