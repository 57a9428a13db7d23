/*
 * Offers search, match, replace and split on top of PCRE2, working on UTF-8 bytes, so positions
 * are byte offsets. The constructor translates the pattern and compiles it once; every match then
 * goes through run_with, which copies the group offsets into a Match. find_all repeats that over a
 * subject, and both sub and split are built on its list. A Match keeps the address of its Regex to
 * look up group names, so the Regex must stay in place while names are used.
 */
#include "base/regex.hpp"

// Must come before pcre2.h, where it makes the plain pcre2_ names stand for the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/error.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"

namespace corvane::base {

// Owns the compiled pattern. code stays null when compiling fails; the constructor's throw still
// destroys this object, hence the test.
struct Regex::Impl {
    pcre2_code* code = nullptr;
    ~Impl() {
        if (code) pcre2_code_free(code);
    }
};

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string Regex::translate(std::string_view p) {
    // PCRE2 already reads (?P<name>...), (?P=name), \d \s \w \b (with UCP)
    // and $ as the pattern files mean them. What differs: \Z (end of text
    // only) and the \uXXXX / \UXXXXXXXX escapes.
    std::string out;
    out.reserve(p.size() + 8);
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        // Ordinary characters are copied, and so is a lone backslash at the very end, which is
        // left for PCRE2 to judge.
        if (c != '\\' || i + 1 >= p.size()) {
            out += c;
            continue;
        }
        char n = p[i + 1];
        // An escape is consumed as a pair, so an escaped backslash followed by a plain Z is not
        // mistaken for \Z.
        if (n == 'Z') {
            out += "\\z";
            ++i;
        } else if (n == 'u' && i + 5 < p.size() && is_hex(p[i + 2]) && is_hex(p[i + 3]) && is_hex(p[i + 4]) && is_hex(p[i + 5])) {
            out += "\\x{";
            out.append(p.substr(i + 2, 4));
            out += "}";
            i += 5;
        } else if (n == 'U' && i + 9 < p.size()) {
            bool ok = true;
            // Checks the eight digits at offsets 2 to 9; the length test above keeps i + k inside
            // p.
            for (std::size_t k = 2; k < 10; ++k) ok = ok && is_hex(p[i + k]);
            if (ok) {
                out += "\\x{";
                out.append(p.substr(i + 2, 8));
                out += "}";
                i += 9;
            } else {
                out += c;
                out += n;
                ++i;
            }
        } else {
            out += c;
            out += n;
            ++i;
        }
    }
    return out;
}

// Throws ValueError for a pattern PCRE2 rejects. PCRE2_MATCH_INVALID_UTF lets a subject contain
// broken UTF-8: such bytes match nothing instead of making the whole call fail.
Regex::Regex(std::string_view pattern, unsigned flags) : pattern_(pattern), impl_(std::make_unique<Impl>()) {
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (flags & IGNORECASE) options |= PCRE2_CASELESS;
    if (flags & MULTILINE) options |= PCRE2_MULTILINE;
    if (flags & DOTALL) options |= PCRE2_DOTALL;
    if (flags & VERBOSE) options |= PCRE2_EXTENDED;
    std::string translated = translate(pattern);
    int err = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options, &err,
                                &offset, nullptr);
    if (!impl_->code) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(err, buf, sizeof buf);
        throw ValueError("Bad pattern " + quote_text(pattern) + ": " + reinterpret_cast<char*>(buf) +
                         " at position " + std::to_string(offset));
    }
    // The result is ignored on purpose: where JIT is not available, pcre2_match uses its
    // interpreter and finds the same matches.
    pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);
}

// Defaulted here, where Impl is complete, as unique_ptr needs that to delete it. A moved-from
// Regex has no impl_ left and must not be used for matching.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// Start ties the match to pos; Full also ties it to the end of the subject, which makes PCRE2 try
// other alternatives: a|ab on "ab" matches "a" with Start and "ab" with Full.
std::optional<Match> Regex::run(std::string_view subject, std::size_t pos, Anchor anchor) const {
    return run_with(subject, pos, anchor == Anchor::None ? 0u
                                   : anchor == Anchor::Start ? static_cast<unsigned>(PCRE2_ANCHORED)
                                                             : static_cast<unsigned>(PCRE2_ANCHORED | PCRE2_ENDANCHORED));
}

// The whole subject is passed along with pos instead of a cut-off tail, so lookbehind and \b still
// see the text before pos, and ^ does not match at pos merely because the search begins there.
std::optional<Match> Regex::run_with(std::string_view subject, std::size_t pos, unsigned options) const {
    if (pos > subject.size()) return std::nullopt;
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), pos, options, md,
                         nullptr);
    // The match data is freed on each way out, before the throw too. No match is an ordinary
    // result; other negative codes, such as an exceeded match limit, throw.
    if (rc < 0) {
        pcre2_match_data_free(md);
        if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(rc, buf, sizeof buf);
        throw ValueError(std::string("Regular expression failed: ") + reinterpret_cast<char*>(buf));
    }
    uint32_t count = 0;
    pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &count);
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    uint32_t pairs = pcre2_get_ovector_count(md);
    Match m;
    m.subject_ = subject;
    m.regex_ = this;
    // One slot per group plus slot 0 for the whole match. A pair of npos marks a group that took
    // no part.
    m.spans_.resize(count + 1, {std::string_view::npos, std::string_view::npos});
    for (uint32_t i = 0; i <= count && i < pairs; ++i) {
        // rc is one more than the highest group that matched. For (a)|(b)|(c) on "b" it is 3:
        // group 1 is unset, group 2 is stored, and group 3 is passed over because 3 >= rc.
        if (ov[2 * i] == PCRE2_UNSET || static_cast<int>(i) >= rc) continue;
        m.spans_[i] = {ov[2 * i], ov[2 * i + 1]};
    }
    pcre2_match_data_free(md);
    return m;
}

std::optional<Match> Regex::search(std::string_view subject, std::size_t pos) const {
    return run(subject, pos, Anchor::None);
}

std::optional<Match> Regex::match(std::string_view subject, std::size_t pos) const {
    return run(subject, pos, Anchor::Start);
}

std::optional<Match> Regex::fullmatch(std::string_view subject) const { return run(subject, 0, Anchor::Full); }

// Lists the matches from left to right, empty ones included. a* on "baa" gives "" at 0, "aa" at 1
// and "" at 3.
std::vector<Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> out;
    std::size_t pos = 0;
    bool last_empty = false;
    while (pos <= subject.size()) {
        // After an empty match pos has not moved, so the same empty match would be found forever.
        // The option forbids an empty match at pos but still allows a longer one there or any
        // match further on.
        auto m = run_with(subject, pos, last_empty ? static_cast<unsigned>(PCRE2_NOTEMPTY_ATSTART) : 0u);
        if (!m) break;
        // Read before the match is moved into out.
        last_empty = m->start() == m->end();
        pos = m->end();
        out.push_back(std::move(*m));
    }
    return out;
}

// Copies the text between matches and puts fn's result, taken literally, in place of each match. A
// count of 0 replaces all of them; text after the last replaced match is copied as it is.
std::string Regex::sub(const std::function<std::string(const Match&)>& fn, std::string_view subject,
                       std::size_t count) const {
    std::string out;
    std::size_t last = 0;
    std::size_t n = 0;
    for (const auto& m : find_all(subject)) {
        if (count > 0 && n >= count) break;
        out.append(subject.substr(last, m.start() - last));
        out += fn(m);
        last = m.end();
        ++n;
    }
    out.append(subject.substr(last));
    return out;
}

// Expands the backslash references in repl anew for each match. An invalid reference therefore
// throws only when something matches.
std::string Regex::sub(std::string_view repl, std::string_view subject, std::size_t count) const {
    auto expand = [this, repl](const Match& m) {
        std::string out;
        for (std::size_t i = 0; i < repl.size(); ++i) {
            char c = repl[i];
            if (c != '\\' || i + 1 >= repl.size()) {
                out += c;
                continue;
            }
            char n = repl[i + 1];
            if (n >= '0' && n <= '9') {
                std::size_t j = i + 1;
                std::size_t idx = static_cast<std::size_t>(n - '0');
                // Takes at most two digits, so \12 means group 12. Group 1 followed by the digit 2
                // is written \g<1>2.
                if (j + 1 < repl.size() && repl[j + 1] >= '0' && repl[j + 1] <= '9') {
                    idx = idx * 10 + static_cast<std::size_t>(repl[j + 1] - '0');
                    ++j;
                }
                // A number beyond the last group is an error, whereas an existing group that took
                // no part yields an empty text.
                if (idx > m.group_count()) throw ValueError("invalid group reference " + std::to_string(idx));
                out += m.str(idx);
                i = j;
            } else if (n == 'g' && i + 2 < repl.size() && repl[i + 2] == '<') {
                auto close = repl.find('>', i + 3);
                if (close == std::string_view::npos) throw ValueError("missing >, unterminated name");
                std::string_view name = repl.substr(i + 3, close - i - 3);
                // An empty name does not count as numeric and goes to the name lookup.
                bool numeric = !name.empty();
                for (char d : name) numeric = numeric && d >= '0' && d <= '9';
                if (numeric) {
                    std::size_t idx = std::stoul(std::string(name));
                    if (idx > m.group_count()) throw ValueError("invalid group reference " + std::string(name));
                    out += m.str(idx);
                } else {
                    if (group_index(name) < 0) throw ValueError("unknown group name '" + std::string(name) + "'");
                    out += m.str(name);
                }
                i = close;
            } else if (n == 'n') {
                out += '\n';
                ++i;
            } else if (n == 't') {
                out += '\t';
                ++i;
            } else if (n == 'r') {
                out += '\r';
                ++i;
            } else if (n == '\\') {
                out += '\\';
                ++i;
            } else {
                // Unknown escapes are kept, backslash included.
                out += c;
                out += n;
                ++i;
            }
        }
        return out;
    };
    return sub(std::function<std::string(const Match&)>(expand), subject, count);
}

// Returns the pieces between matches, without the text of capture groups. "," on "a,,b" gives "a",
// "" and "b"; with no match the whole subject is the single piece.
std::vector<std::string> Regex::split(std::string_view subject) const {
    std::vector<std::string> out;
    std::size_t last = 0;
    for (const auto& m : find_all(subject)) {
        out.emplace_back(subject.substr(last, m.start() - last));
        last = m.end();
    }
    out.emplace_back(subject.substr(last));
    return out;
}

// The copy supplies the terminating null that PCRE2 expects and a string_view may lack. Every
// lookup error becomes -1.
int Regex::group_index(std::string_view name) const {
    std::string n(name);
    int rc = pcre2_substring_number_from_name(impl_->code, reinterpret_cast<PCRE2_SPTR>(n.c_str()));
    return rc < 0 ? -1 : rc;
}

std::size_t Regex::group_count() const {
    uint32_t count = 0;
    pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &count);
    return count;
}

// Returns nullopt both for an index out of range and for a group that took no part; a group that
// matched nothing gives an empty view instead.
std::optional<std::string_view> Match::group(std::size_t index) const {
    if (index >= spans_.size() || spans_[index].first == std::string_view::npos) return std::nullopt;
    return subject_.substr(spans_[index].first, spans_[index].second - spans_[index].first);
}

// An unknown name throws, unlike an index out of range, which gives nullopt.
std::optional<std::string_view> Match::group(std::string_view name) const {
    int idx = regex_ ? regex_->group_index(name) : -1;
    if (idx < 0) throw ValueError("no such group '" + std::string(name) + "'");
    return group(static_cast<std::size_t>(idx));
}

// Folds a missing group and an empty one into the same empty text; group() tells them apart.
std::string Match::str(std::size_t index) const {
    auto g = group(index);
    return g ? std::string(*g) : std::string();
}

std::string Match::str(std::string_view name) const {
    auto g = group(name);
    return g ? std::string(*g) : std::string();
}

// Byte offset in the subject, or npos when the group took no part or does not exist.
std::size_t Match::start(std::size_t index) const {
    return index < spans_.size() ? spans_[index].first : std::string_view::npos;
}

std::size_t Match::end(std::size_t index) const {
    return index < spans_.size() ? spans_[index].second : std::string_view::npos;
}

std::string regex_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!alnum && u < 0x80) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace corvane::base
