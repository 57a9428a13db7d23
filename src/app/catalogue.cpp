// The product catalogue, the text twins and the population sources.
#include <string>

#include "app/actions.hpp"
#include "app/builds.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"

namespace corvane::app::actions {

namespace reference = core::dhis2::reference;

// Only the first two letters count, in lower case: "fr" and "fr_CA" give French, while "FR", "en"
// or no language give English.
std::string T(std::optional<std::string_view> lang, std::string_view en, std::string_view fr) {
    return std::string(lang && lang->starts_with("fr") ? fr : en);
}

// An unknown format and a rendering that was not made both come back as nullopt, so a caller
// cannot tell them apart here.
std::optional<std::filesystem::path> BuildResult::written(std::string_view fmt) const {
    if (fmt == "docx") return docx;
    if (fmt == "pptx") return pptx;
    return std::nullopt;
}

std::string Product::label(std::optional<std::string_view> lang) const { return T(lang, label_en, label_fr); }

std::vector<std::string> Product::scopes() const {
    // This test comes first, so it wins if district_only is set as well.
    if (regional_only) return {std::string(reference::REGION_SCOPE)};
    std::vector<std::string> out;
    if (!district_only) out.emplace_back(reference::REGION_SCOPE);
    // A product's own district function, when set, replaces the reference names. It runs on each
    // call to scopes(), not once when the catalogue is built.
    for (auto& name : districts ? districts() : reference::district_names()) out.push_back(std::move(name));
    return out;
}

// Built on the first call and kept for the rest of the process, so references handed out by
// product(key) stay valid.
const std::vector<Product>& PRODUCTS() {
    // The window offers what stands here, in this order; a product joins the
    // list with its build, never before.
    static const std::vector<Product> products = [] {
        std::vector<Product> out;
        auto add = [&](std::string key, std::string en, std::string fr, BuildFn build) {
            Product p;
            p.key = std::move(key);
            p.label_en = std::move(en);
            p.label_fr = std::move(fr);
            p.build = build;
            p.ranges = true;
            out.push_back(std::move(p));
        };
        add("rh_review", "Reproductive health: performance and data quality review",
            "Sant\u00e9 de la reproduction : revue de la performance et de la qualit\u00e9 des donn\u00e9es",
            builds::rh_review);
        add("malaria_review", "Malaria data review", "Revue des donn\u00e9es de paludisme", builds::malaria_review);
        add("epi", "Immunisation report (EPI)", "Rapport de vaccination (PEV)", builds::epi);
        // out.back() is the product added last, so these settings must stay between its add and
        // the next one.
        for (const auto& source : EPI_SOURCES) out.back().sources.emplace_back(source.key);
        out.back().districts = builds::epi_districts;
        // The district program reads a month, quarter, semester or year only.
        add("halvern", "Full district health report", "Rapport sanitaire complet du district", builds::halvern);
        out.back().ranges = false;
        return out;
    }();
    return products;
}

// The base class is initialised before key_, so the message reads the key before it is moved from.
LookupError::LookupError(std::string key) : std::out_of_range("no product " + key), key_(std::move(key)) {}

// The reference points into the caller's catalogue and lasts only as long as that does. An unknown
// key throws, whereas saved_product falls back.
const Product& product(std::string_view key, std::span<const Product> catalogue) {
    for (const auto& p : catalogue)
        if (p.key == key) return p;
    throw LookupError(std::string(key));
}
const Product& product(std::string_view key) { return product(key, PRODUCTS()); }

std::string saved_product(std::optional<std::string_view> key, std::span<const Product> catalogue) {
    const std::string text(key.value_or(""));
    for (const auto& p : catalogue)
        if (p.key == text) return p.key;
    // A missing or unknown key gives the first product, "rh_review" with PRODUCTS(); an empty
    // catalogue gives an empty string.
    return catalogue.empty() ? std::string() : catalogue.front().key;
}
std::string saved_product(std::optional<std::string_view> key) { return saved_product(key, PRODUCTS()); }

std::string source_label(std::string_view key, std::optional<std::string_view> lang) {
    for (const auto& s : EPI_SOURCES)
        if (s.key == key) return T(lang, s.label_en, s.label_fr);
    // An unknown key is shown as it stands, so epi_notes still names a source.
    return std::string(key);
}

// Accepts the label in either language or the key itself, so the window's language need not be
// known. Anything else gives the first source.
std::string source_key(std::string_view label) {
    for (const auto& s : EPI_SOURCES)
        if (s.label_en == label || s.label_fr == label || s.key == label) return std::string(s.key);
    return std::string(EPI_SOURCES[0].key);
}

const std::filesystem::path& DISTRICT_EXE() {
    // The platform's own program name: halvern.exe on Windows, halvern on
    // Debian, as the build writes it.
#ifdef _WIN32
    static constexpr const char* name = "halvern.exe";
#else
    static constexpr const char* name = "halvern";
#endif
    // A sibling of the resource folder: RES() at /opt/app/res gives /opt/app/district/halvern.
    // Worked out once, on the first call.
    static const std::filesystem::path exe = core::paths::RES().parent_path() / "district" / name;
    return exe;
}

const std::filesystem::path& DISTRICT_TOOL() {
    static const std::filesystem::path tool = DISTRICT_EXE().parent_path();
    return tool;
}

}  // namespace corvane::app::actions
