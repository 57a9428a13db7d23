#include "legacy/epi_report/model/contacts.hpp"

#include <cmath>

#include <array>
#include <utility>

#include "legacy/epi_report/text/i18n.hpp"

namespace corvane::legacy::epi_report::epi_contacts {

namespace {

struct Contact {
    std::string_view label_en, label_fr, phrase_en, phrase_fr;
    std::vector<std::string_view> antigens;
    std::vector<std::string_view> left_out{};
};

// HepB0 is not of the birth contact; IPV2 and MR2 belong to none. Rota3,
// given at the 14-week visit, is not compared with that visit's antigens,
// and the report says so.
const std::array<Contact, 5>& contacts() {
    static const std::array<Contact, 5> table{{
        {"At birth", "\u00c0 la naissance", "birth", "de la naissance", {"BCG", "OPV0"}},
        {"6 weeks", "6 semaines", "6-week", "de 6 semaines", {"Penta1", "PCV1", "OPV1", "Rota1"}},
        {"10 weeks", "10 semaines", "10-week", "de 10 semaines", {"Penta2", "PCV2", "OPV2", "Rota2"}},
        {"14 weeks", "14 semaines", "14-week", "de 14 semaines", {"Penta3", "PCV3", "OPV3", "IPV1"}, {"Rota3"}},
        {"9 months", "9 mois", "9-month", "de 9 mois", {"MR1", "YF"}},
    }};
    return table;
}

}  // namespace

std::vector<ContactGroup> SAME_CONTACT() {
    std::vector<ContactGroup> groups;
    for (const auto& c : contacts())
        groups.push_back({i18n::T(c.label_en, c.label_fr), i18n::T(c.phrase_en, c.phrase_fr),
                          std::vector<std::string>(c.antigens.begin(), c.antigens.end()),
                          std::vector<std::string>(c.left_out.begin(), c.left_out.end())});
    return groups;
}

std::optional<ContactGap> widest_unit(const std::vector<std::string>& units, const CountOf& value_of,
                                      const std::vector<std::string>& antigens) {
    std::optional<ContactGap> widest;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A zero is left out: a unit that gave none of an antigen is not the
        // disagreement to correct.
        std::vector<std::pair<const std::string*, double>> present;
        for (const auto& code : antigens) {
            const auto count = value_of(units[i], code);
            // A count to validate (a NaN) leaves no unit the widest: which
            // one it would be stands on that count.
            if (count && std::isnan(*count)) return std::nullopt;
            if (count && *count != 0) present.emplace_back(&code, *count);
        }
        if (present.size() < 2) continue;
        auto high = present.front();
        auto low = present.front();
        for (const auto& p : present) {
            if (p.second > high.second) high = p;
            if (p.second < low.second) low = p;
        }
        const double spread = (high.second - low.second) / high.second * 100.0;
        if (!widest || spread > widest->spread)
            widest = ContactGap{units[i], spread, *low.first, *high.first, low.second, high.second,
                                static_cast<int>(i)};
    }
    return widest;
}

std::string contact_correction(std::string_view phrase, std::string_view low_label) {
    const std::string low(low_label);
    return "open the tally and register for the " + std::string(phrase) + " contact. Where " + low +
           " was given and not recorded, enter those doses. Where " + low +
           " was out of stock or not offered, record that and plan the missed doses";
}

}  // namespace corvane::legacy::epi_report::epi_contacts
