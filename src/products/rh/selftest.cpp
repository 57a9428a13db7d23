/*
 * Builds a small made-up district in a fresh database, so that the reproductive health checks have
 * known data to run on. Each facility gets noisy random months from a fixed-seed generator, then a
 * final month without noise into which chosen errors, gaps and deaths are planted. A month of
 * values is an array indexed by position in the element list, where an empty slot means not
 * reported and zero means reported as none. The generator is shared across facilities, so the
 * order of facilities, months and draws decides every number in the history.
 */
#include "products/rh/selftest.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "base/platform.hpp"
#include "core/dhis2/metadata.hpp"
#include "core/dhis2/reference.hpp"
#include "core/periods.hpp"
#include "core/store/db.hpp"

namespace corvane::products::rh::selftest {

namespace fs = std::filesystem;

// Each row ends with the expected monthly first antenatal visits, deliveries and family planning
// visits that values() starts from. The order matters: the facilities draw from one generator, so
// moving a row changes the history of those after it. Names are matched as text in plant() and
// build_store(), so a rename must be made there too.
const std::array<Facility, 15> FACILITIES = {{
    {"fx00", "Sample District Hospital", "Urban", 64, 58, 70},
    {"fx01", "Sample CMA North", "North", 38, 30, 40},
    {"fx02", "IHC Alpha", "Urban", 30, 22, 34},
    {"fx03", "IHC Bravo", "Urban", 26, 18, 28},
    {"fx04", "IHC Charlie", "North", 20, 14, 22},
    {"fx05", "IHC Delta", "North", 24, 16, 26},
    {"fx06", "IHC Echo", "East", 18, 12, 30},
    {"fx07", "IHC Foxtrot", "East", 16, 11, 18},
    {"fx08", "IHC Golf", "East", 14, 9, 20},
    {"fx09", "IHC Hotel", "South", 15, 10, 16},
    {"fx10", "IHC India", "South", 12, 7, 14},
    {"fx11", "IHC Juliet", "South", 22, 15, 24},
    {"fx12", "IHC Kilo", "West", 10, 6, 10},
    {"fx13", "IHC Lima", "West", 8, 5, 8},
    {"fx14", "IHC Mike", "West", 17, 12, 18},
}};

// The position of a key here is its slot in a ValueMap, and the id is what gets written to the
// store. Each id must also be in the element catalogue, or build_store() throws.
const std::array<Element, 46> ELEMENT = {{
    {"anc1", "CD9kaxYlBJz"}, {"anc4", "vjcW5oMGXtK"}, {"iptp1", "Cf16e6FmTzX"}, {"iptp2", "drO822KakJ6"},
    {"iptp3", "jV7zlrz8kgy"}, {"iptp4_plus", "hx3bltFK9C8"}, {"llin_anc", "n94w97WVd2I"},
    {"deliveries", "hFnN33b2Wyf"}, {"deliveries_community", "az35HR0MXOp"}, {"amtsl", "TmW2kSjLMu6"},
    {"caesareans", "YDRal6qwUuc"}, {"obstetric_complications", "k7cnGwlT8NR"},
    {"ebf_counselling_48h", "umCCxOO2kh3"}, {"pnc_mother_day6_10", "JGkKI3vSxgH"},
    {"pnc_mother_week6", "UwwG4dNKUlm"}, {"fp_visits", "A264uv5KKmR"}, {"fp_counselled", "oEctveYy7uv"},
    {"fp_new_acceptors", "paVqAETXSmk"}, {"fp_progestin_pill", "Epa0CKKgSTM"}, {"fp_combined_pill", "NSm2YjVmJ28"},
    {"fp_emergency_pill", "TNlYAKuCnBS"}, {"fp_im_injectable", "J9u4kdRQ9rR"}, {"fp_sc_injectable", "FKI6lJqlch9"},
    {"fp_implant_implanon", "JfYBkthMANI"}, {"fp_implant_jadelle", "L6sElDIypO2"},
    {"fp_implant_levoplan", "akpvIESEONi"}, {"fp_iud_copper", "mfgYQwsukg1"}, {"fp_iud_hormonal", "NEpVPPDcc5q"},
    {"fp_tubal_ligation", "SqYyALXHuul"}, {"fp_vasectomy", "f4QNo5va6SC"}, {"fp_male_condom", "REwyqucXJqV"},
    {"fp_female_condom", "EgNfwW32WoX"}, {"fp_natural", "Jym4Za6UXWR"}, {"live_births", "Or0dTqyc6px"},
    {"stillbirths_fresh", "vTMvb9wXvae"}, {"stillbirths_macerated", "nfmvjUaNIIl"},
    {"maternal_deaths", "jj6uK32WUTD"}, {"maternal_deaths_community", "HzA3ivRh1SJ"},
    {"maternal_deaths_reviewed", "ToQMe8ZyrGZ"}, {"neonatal_deaths_24h", "Tc7OmW907XJ"},
    {"neonatal_deaths_day1_6", "DcZd7EtUD6X"}, {"neonatal_deaths_day7_27", "fZZo6aggDT3"},
    {"stillbirths_reviewed", "vUv01sazKMC"}, {"neonatal_deaths_reviewed", "IEQEzKcJjaT"},
    {"mape_maternal_deaths", "bLPIkQ8tYKS"}, {"mape_perinatal_deaths", "kTGN0aw2Z0C"},
}};

// Runs parallel to SHARES, entry by entry. The first nine, up to fp_iud_copper, are also blanked
// by index for one facility in plant(), so reordering this list changes that case.
const std::array<std::string_view, 15> METHODS = {
    "fp_progestin_pill", "fp_combined_pill",  "fp_emergency_pill",   "fp_im_injectable", "fp_sc_injectable",
    "fp_implant_implanon", "fp_implant_jadelle", "fp_implant_levoplan", "fp_iud_copper",   "fp_iud_hormonal",
    "fp_tubal_ligation", "fp_vasectomy",      "fp_male_condom",      "fp_female_condom", "fp_natural"};
// Share of new acceptors per method. The shares add up to 1, so after rounding down the remainder
// is small and never negative.
const std::array<double, 15> SHARES = {0.10, 0.12, 0.04, 0.24, 0.12, 0.12, 0.04, 0.02,
                                       0.04, 0.0,  0.0,  0.0,  0.12, 0.0,  0.04};

// Linear search that throws on an unknown key, so a misspelt key in the tables below stops the
// build instead of being skipped.
std::size_t key_index(std::string_view key) {
    for (std::size_t i = 0; i < ELEMENT.size(); ++i) {
        if (ELEMENT[i].key == key) return i;
    }
    throw std::out_of_range("no fixture key '" + std::string(key) + "'");
}

// ---- generator ----------------------------------------------------------------

Generator::Generator(std::uint32_t seed) {
    // init_genrand(19650218), then init_by_array with the one-word key.
    mt_[0] = 19650218u;
    // Mersenne Twister (MT19937) seeding. The unsigned 32-bit arithmetic is meant to wrap, so
    // these types must not be widened.
    for (int i = 1; i < 624; ++i) {
        mt_[i] = 1812433253u * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    }
    const std::uint32_t key[1] = {seed};
    const int key_length = 1;
    int i = 1, j = 0;
    // Mixes the seed into the whole state. With a key of one word, j is back at 0 after each step,
    // so the same word is added every time.
    for (int k = 624; k > 0; --k) {
        mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525u)) + key[j] + static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        // Index 0 is only a copy of the last word, which lets the next step read mt_[i - 1] at i =
        // 1.
        if (i >= 624) {
            mt_[0] = mt_[623];
            i = 1;
        }
        if (j >= key_length) j = 0;
    }
    for (int k = 623; k > 0; --k) {
        mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        ++i;
        if (i >= 624) {
            mt_[0] = mt_[623];
            i = 1;
        }
    }
    // Sets the top bit so the state can never be all zero, a state the generator could not leave.
    mt_[0] = 0x80000000u;
    // Marks the block as used up, so the first call to next32() refreshes the state before it
    // reads.
    index_ = 624;
}

std::uint32_t Generator::next32() {
    if (index_ >= 624) {
        // Refreshes all 624 words in place. Later steps read words already renewed in this pass,
        // so the loop must run upwards.
        for (int k = 0; k < 624; ++k) {
            std::uint32_t y = (mt_[k] & 0x80000000u) | (mt_[(k + 1) % 624] & 0x7fffffffu);
            mt_[k] = mt_[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        index_ = 0;
    }
    std::uint32_t y = mt_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// Joins 27 and 26 random bits into a 53-bit fraction, the full precision of a double. The result
// can be 0 but never 1.
double Generator::random() {
    const std::uint32_t a = next32() >> 5, b = next32() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

// Box-Muller method: two uniform draws give two normal values. The second is kept in unit form and
// scaled on the next call, which may have another mu and sigma. Every other call therefore takes
// nothing from the generator.
double Generator::gauss(double mu, double sigma) {
    if (spare_) {
        double z = *spare_;
        spare_.reset();
        return mu + z * sigma;
    }
    const double x2pi = random() * 2.0 * std::numbers::pi;
    // Taking 1 minus the draw keeps the argument above zero, so the logarithm stays finite.
    const double g2rad = std::sqrt(-2.0 * std::log(1.0 - random()));
    spare_ = std::sin(x2pi) * g2rad;
    return mu + std::cos(x2pi) * g2rad * sigma;
}

// ---- the value model -------------------------------------------------------------

fs::path home() { return base::user_home() / "CORVANE" / "selftest" / "rh"; }

std::vector<std::string> months() {
    std::vector<std::string> out;
    // Plain string comparison works because year and month are written as fixed-width digits. The
    // last month is PERIOD itself.
    for (std::string m = "202509"; m <= std::string(PERIOD); m = core::periods::month_after(m)) out.push_back(m);
    return out;
}

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
// 4.
long long half_even(double x) { return static_cast<long long>(std::nearbyint(x)); }

void set(ValueMap& v, std::string_view key, std::optional<long long> value) { v[key_index(key)] = value; }
// Reads an empty slot as 0, so it must not be used to tell a missing value from a reported zero.
long long get(const ValueMap& v, std::string_view key) { return v[key_index(key)].value_or(0); }

}  // namespace

// Makes one month that is consistent in itself, from three expected levels. Without noise it takes
// nothing from the generator and gives the same result each time. With noise, each count() call is
// a draw, so adding or moving one shifts every later number.
ValueMap values(double anc1, double deliveries, double visits, Generator& rng, bool noisy) {
    auto count = [&](double x) -> long long {
        if (!noisy) return half_even(x);
        // The spread is the square root of the expected count, and at least 1: for 64 first visits
        // the standard deviation is 8. Negative draws are cut to 0.
        long long g = half_even(rng.gauss(x, std::max(1.0, std::sqrt(x))));
        return g < 0 ? 0 : g;
    };
    ValueMap v{};
    const long long a = count(anc1);
    const long long d = count(deliveries);
    set(v, "anc1", a);
    set(v, "anc4", count(anc1 * 0.6));
    set(v, "iptp1", count(anc1 * 0.9));
    set(v, "iptp2", count(anc1 * 0.75));
    set(v, "iptp3", count(anc1 * 0.55));
    set(v, "iptp4_plus", count(anc1 * 0.3));
    set(v, "llin_anc", a);
    set(v, "deliveries", d);
    set(v, "deliveries_community", count(deliveries * 0.2));
    set(v, "amtsl", d);
    set(v, "caesareans", 0);
    set(v, "obstetric_complications", count(deliveries * 0.12));
    set(v, "ebf_counselling_48h", d > 0 ? d - 1 : 0);
    set(v, "pnc_mother_day6_10", count(deliveries * 0.65));
    set(v, "pnc_mother_week6", count(deliveries * 0.4));
    set(v, "fp_visits", count(visits));
    set(v, "fp_counselled", count(visits * 0.8));
    const long long n = count(visits * 0.5);
    set(v, "fp_new_acceptors", n);
    long long shared = 0;
    for (std::size_t i = 0; i < METHODS.size(); ++i) {
        // Rounds down, so the parts never exceed the total. The shortfall goes to the injectable
        // below: for 35 new acceptors the parts add up to 31, and the other 4 raise injectables
        // from 8 to 12, so methods and total agree.
        const auto part = static_cast<long long>(static_cast<double>(n) * SHARES[i]);
        set(v, METHODS[i], part);
        shared += part;
    }
    set(v, "fp_im_injectable", get(v, "fp_im_injectable") + (n - shared));
    set(v, "live_births", d);
    for (auto key : {"stillbirths_fresh", "stillbirths_macerated", "maternal_deaths", "maternal_deaths_community",
                     "maternal_deaths_reviewed", "neonatal_deaths_24h", "neonatal_deaths_day1_6",
                     "neonatal_deaths_day7_27", "stillbirths_reviewed", "neonatal_deaths_reviewed",
                     "mape_maternal_deaths", "mape_perinatal_deaths"}) {
        set(v, key, 0);
    }
    // About one noisy month in four gets a stillbirth, which is also reviewed and reported weekly.
    // The test for noise comes first, so a month without noise makes no draw here.
    if (noisy && rng.random() < 0.25) {
        set(v, "stillbirths_fresh", 1);
        // In about three of ten such months births exceed deliveries by one, as with twins. For 5
        // deliveries that gives 5 live births and 1 stillbirth; otherwise 4 and 1.
        const double w = rng.random();
        set(v, "live_births", std::max<long long>(0, d - 1 + (w < 0.3 ? 1 : 0)));
        set(v, "stillbirths_reviewed", 1);
        set(v, "mape_perinatal_deaths", 1);
    }
    return v;
}

namespace {

using Plant = std::vector<std::pair<std::string_view, std::optional<long long>>>;

// Overwrites chosen values in the final month, each set tied to a facility by name. The numbers
// only work against that facility's levels in FACILITIES, so changing a level can undo a planted
// case.
void plant(std::map<std::string, ValueMap>& cur) {
    constexpr std::nullopt_t B = std::nullopt;
    auto apply = [&](std::string_view name, const Plant& settings) {
        // A name that is not in the map is passed over without an error.
        auto it = cur.find(std::string(name));
        if (it == cur.end()) return;
        for (const auto& [key, value] : settings) set(it->second, key, value);
    };
    // Agrees between sources: 2 and 1 stillbirths plus 1 early death make the 4 perinatal deaths
    // of the weekly report. The 59 births stand against 58 deliveries.
    apply("Sample District Hospital", {{"caesareans", 15}, {"maternal_deaths", 1}, {"maternal_deaths_reviewed", 1},
                                       {"mape_maternal_deaths", 1}, {"stillbirths_fresh", 2},
                                       {"stillbirths_macerated", 1}, {"neonatal_deaths_24h", 1}, {"live_births", 56},
                                       {"stillbirths_reviewed", 2}, {"mape_perinatal_deaths", 4}});
    // A maternal death that both sources report but nobody reviewed, and no caesarean among 30
    // deliveries.
    apply("Sample CMA North", {{"caesareans", 0}, {"maternal_deaths", 1}, {"maternal_deaths_reviewed", 0},
                               {"mape_maternal_deaths", 1}, {"stillbirths_fresh", 1}, {"live_births", 29},
                               {"mape_perinatal_deaths", 1}});
    // More nets than first visits, 34 against 26, and only 15 live births for 18 deliveries with
    // no stillbirth to explain the gap.
    apply("IHC Bravo", {{"llin_anc", 34}, {"live_births", 15}});
    // Fourth visits exceed first visits, 23 against 20, and two stillbirths are reviewed where one
    // is reported.
    apply("IHC Charlie", {{"anc4", 23}, {"llin_anc", 15}, {"stillbirths_fresh", 1}, {"live_births", 13},
                          {"stillbirths_reviewed", 2}, {"mape_perinatal_deaths", 1}});
    // With 16 deliveries, both 19 and 21 are more than is possible. The 16 new acceptors also
    // disagree with the methods, which still add up to 13.
    apply("IHC Delta", {{"amtsl", 19}, {"ebf_counselling_48h", 21}, {"fp_new_acceptors", 16}, {"anc4", B},
                        {"fp_iud_copper", B}, {"maternal_deaths_community", 1}, {"stillbirths_macerated", 1},
                        {"live_births", 15}});
    // The 18 new acceptors exceed both the 12 counselled and the 15 found by adding the methods.
    // The 16 live births stand against 12 deliveries.
    apply("IHC Echo", {{"fp_emergency_pill", B}, {"fp_tubal_ligation", B}, {"fp_vasectomy", B},
                       {"fp_female_condom", B}, {"fp_new_acceptors", 18}, {"fp_counselled", 12}, {"live_births", 16}});
    // A newborn death is reported with no live birth, although the model gives 11 deliveries.
    apply("IHC Foxtrot", {{"ebf_counselling_48h", B}, {"obstetric_complications", B}, {"live_births", 0},
                          {"neonatal_deaths_24h", 1}});
    apply("IHC Golf", {{"fp_counselled", 7}, {"neonatal_deaths_24h", B}, {"neonatal_deaths_day1_6", B}});
    // About four times the usual 15 first visits. Nets rise by the same amount, so the two still
    // agree and only the jump against earlier months stands out.
    apply("IHC Hotel", {{"anc1", 61}, {"llin_anc", 61}});
    {
        // Combines impossible values with wide gaps: 9 caesareans and 10 complications for 7
        // deliveries, and 20 nets for 12 first visits, while many other elements are left blank.
        Plant india = {{"obstetric_complications", 10}, {"llin_anc", 20}, {"caesareans", 9}, {"amtsl", B},
                       {"anc4", B}, {"fp_visits", B}, {"fp_counselled", B}, {"fp_new_acceptors", B}};
        for (std::size_t i = 0; i < 9; ++i) india.emplace_back(METHODS[i], B);
        for (auto key : {"live_births", "stillbirths_fresh", "stillbirths_macerated", "maternal_deaths",
                         "neonatal_deaths_24h", "neonatal_deaths_day1_6"}) {
            india.emplace_back(key, B);
        }
        apply("IHC India", india);
    }
    {
        // Two opposites that must stay distinct: one facility reports nothing at all, the other
        // reports zero for every element.
        Plant kilo, lima;
        for (const auto& e : ELEMENT) {
            kilo.emplace_back(e.key, B);
            lima.emplace_back(e.key, 0);
        }
        apply("IHC Kilo", kilo);
        apply("IHC Lima", lima);
    }
    // The review has no maternal death in the same month. build_store() places an unreviewed death
    // for this facility in 202608.
    apply("IHC Mike", {{"pnc_mother_day6_10", 0}, {"ebf_counselling_48h", 0}, {"maternal_deaths_reviewed", 1}});
}

bool is_weekly(std::string_view key) { return key == "mape_maternal_deaths" || key == "mape_perinatal_deaths"; }

}  // namespace

// Applies the planted case of one facility to its values. The other facilities are in the map only
// as empty entries, and a facility with no case comes back unchanged.
ValueMap planted(std::string_view name, ValueMap v) {
    std::map<std::string, ValueMap> cur;
    for (const auto& f : FACILITIES) cur[std::string(f.name)] = ValueMap{};
    cur[std::string(name)] = v;
    plant(cur);
    return cur[std::string(name)];
}

// Replaces any store in the target folder, or in home() when none is given, and returns the
// folder. It also points CORVANE_HOME there for the whole process, and that setting remains after
// the call.
fs::path build_store(const std::optional<fs::path>& target) {
    const fs::path folder = target ? *target : home();
    fs::create_directories(folder);
    const fs::path store = folder / "corvane.db";
    const auto beside = [&](const char* suffix) { return fs::path(store) += suffix; };
    // SQLite's side files must go with the database: an old write-ahead log left beside a new file
    // belongs to other data.
    for (const fs::path& p : {store, beside("-wal"), beside("-shm")}) {
        if (fs::exists(p)) fs::remove(p);
    }
    base::set_env_path("CORVANE_HOME", folder);

    const auto& names = core::dhis2::metadata::load().elements;
    // The fixed seed makes every build give the same numbers.
    Generator rng(11);
    const auto all_months = months();
    const std::string period(PERIOD);

    auto conn = core::store::db::connect(store);
    // One transaction holds all the inserts, which is much faster in SQLite than a commit per row
    // and means a build that throws is never committed halfway.
    conn.exec("BEGIN");
    {
        auto st = conn.prepare("INSERT INTO element (id, name) VALUES (?, ?)");
        for (const auto& e : ELEMENT) {
            const std::string* name = names.find(e.id);
            if (name == nullptr) throw std::out_of_range("the element catalogue has no element '" + std::string(e.id) + "'");
            st.bind(1, e.id).bind(2, *name);
            st.run();
        }
    }
    {
        auto st = conn.prepare(
            "INSERT INTO orgunit (id, name, level, parent_id, district, health_area) VALUES (?, ?, ?, ?, ?, ?)");
        for (const auto& f : FACILITIES) {
            st.bind(1, f.id).bind(2, f.name).bind(3, core::dhis2::reference::LEVEL_FACILITY);
            st.bind(4, "ha_" + std::string(f.health_area)).bind(5, SCOPE).bind(6, std::string(f.health_area) + " HA");
            st.run();
        }
    }
    // Through the store's writer, which keeps the store's value count.
    core::store::db::ValueWriter values_writer(conn);
    auto rates_st = conn.prepare("INSERT OR REPLACE INTO reporting_rate VALUES (?, ?, ?, ?, ?)");
    // Picks for each month the first week that counts as belonging to it, since a week can touch
    // two months. The weekly elements are stored under that week.
    std::map<std::string, std::string> week_of;
    for (const auto& m : all_months) {
        for (const auto& w : core::periods::weeks_of_month(m)) {
            if (core::periods::month_of_week(w) == m) {
                week_of[m] = w;
                break;
            }
        }
    }
    const std::string_view rma_iii = core::dhis2::reference::dataset_uid("rma_iii");
    for (const auto& f : FACILITIES) {
        std::vector<ValueMap> maps;
        for (std::size_t i = 0; i + 1 < all_months.size(); ++i) {
            ValueMap v = values(f.anc1, f.deliveries, f.visits, rng, true);
            const std::string& m = all_months[i];
            // This facility has no planted case, and its stillbirths are cleared from the history
            // too. The values are changed after the draw, so the random sequence for later
            // facilities stays the same.
            if (f.name == "IHC Alpha") {
                set(v, "stillbirths_fresh", 0);
                set(v, "live_births", get(v, "deliveries"));
                set(v, "stillbirths_reviewed", 0);
                set(v, "mape_perinatal_deaths", 0);
            }
            if (f.name == "IHC Mike" && m == "202608") {
                set(v, "maternal_deaths", 1);
                set(v, "mape_maternal_deaths", 1);
                set(v, "maternal_deaths_reviewed", 0);
            }
            // Three months without any value, while the reporting rates below count 202607 as
            // sent. That month is thus a report received with nothing in it.
            if (f.name == "IHC Kilo" && (m == "202606" || m == "202607" || m == "202608")) v = ValueMap{};
            maps.push_back(v);
        }
        // The final month is added last, so maps lines up with all_months index by index.
        maps.push_back(planted(f.name, values(f.anc1, f.deliveries, f.visits, rng, false)));
        for (std::size_t i = 0; i < all_months.size(); ++i) {
            const std::string& m = all_months[i];
            for (std::size_t k = 0; k < ELEMENT.size(); ++k) {
                // An empty slot writes no row, while a zero does. This is how the store keeps "not
                // reported" apart from "none".
                if (!maps[i][k]) continue;
                // Weekly elements are filed under a week, but the month is passed as well in the
                // last field, so they can still be matched to it.
                const std::string& at = is_weekly(ELEMENT[k].key) ? week_of[m] : m;
                values_writer.add(
                    {std::string(ELEMENT[k].id), std::string(f.id), at, "default", static_cast<double>(*maps[i][k]), m});
            }
        }
        // Starts at the second month, so the first has values but no reporting rates.
        for (std::size_t i = 1; i < all_months.size(); ++i) {
            const std::string& m = all_months[i];
            const bool sent = !(f.name == "IHC Kilo" && (m == "202606" || m == "202608" || m == period));
            // Late reports occur only in the final month. They count as received but not as on
            // time, giving 1 expected, 1 received and 0 on time.
            const bool late = m == period && (f.name == "IHC Lima" || f.name == "IHC Mike" || f.name == "IHC Golf");
            const std::pair<const char*, double> rows[] = {
                {"EXPECTED_REPORTS", 1}, {"ACTUAL_REPORTS", sent ? 1 : 0}, {"ACTUAL_REPORTS_ON_TIME", sent && !late ? 1 : 0}};
            for (const auto& [metric, value] : rows) {
                rates_st.bind(1, rma_iii).bind(2, metric).bind(3, m).bind(4, f.id).bind(5, value);
                rates_st.run();
            }
        }
    }
    // Comes before the COMMIT, so whatever the writer still has to store falls inside the same
    // transaction.
    values_writer.finish();
    conn.exec("COMMIT");
    conn.close();
    return folder;
}

}  // namespace corvane::products::rh::selftest
