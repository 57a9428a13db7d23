#pragma once
// Regular expressions on UTF-8 texts through PCRE2 (UTF + UCP), taking the
// pattern syntax the definitions and reports are written in: (?P<name>...),
// (?P=name), \d \s \w \b in the Unicode sense, \Z, and $ matching at the end
// or before a final newline. A Regex is compiled once (with JIT where the
// platform has it) and is safe to share between threads.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::base {

class Regex;

// One match: the groups are views into the subject, which must outlive it.
class Match {
public:
    // Group 0 is the whole match; a group that did not take part is nullopt.
    std::optional<std::string_view> group(std::size_t index = 0) const;
    std::optional<std::string_view> group(std::string_view name) const;
    // The group's text, or "" when it did not take part.
    std::string str(std::size_t index = 0) const;
    std::string str(std::string_view name) const;
    // Byte offsets in the subject (npos when the group did not take part).
    std::size_t start(std::size_t index = 0) const;
    std::size_t end(std::size_t index = 0) const;
    std::size_t group_count() const { return spans_.size() - 1; }

private:
    friend class Regex;
    std::string_view subject_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    const Regex* regex_ = nullptr;
};

class Regex {
public:
    enum Flags : unsigned {
        NONE = 0,
        IGNORECASE = 1u << 0,
        MULTILINE = 1u << 1,
        DOTALL = 1u << 2,
        VERBOSE = 1u << 3,
    };

    // Fails with ValueError on a pattern that does not compile.
    explicit Regex(std::string_view pattern, unsigned flags = NONE);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    const std::string& pattern() const { return pattern_; }

    // First match anywhere at or after `pos` (byte offset).
    std::optional<Match> search(std::string_view subject, std::size_t pos = 0) const;
    // A match that starts at `pos`.
    std::optional<Match> match(std::string_view subject, std::size_t pos = 0) const;
    // A match that covers the whole subject.
    std::optional<Match> fullmatch(std::string_view subject) const;
    bool contains(std::string_view subject) const { return search(subject).has_value(); }
    // Every non-overlapping match, left to right (empty matches included, as
    // finditer gives them).
    std::vector<Match> find_all(std::string_view subject) const;
    // Replaces every match (or the first `count` when count > 0). The
    // replacement understands \1..\99, \g<n>, \g<name>, \\ and \n \t.
    std::string sub(std::string_view replacement, std::string_view subject, std::size_t count = 0) const;
    std::string sub(const std::function<std::string(const Match&)>& fn, std::string_view subject,
                    std::size_t count = 0) const;
    // Splits around matches; captured groups are not included.
    std::vector<std::string> split(std::string_view subject) const;

    int group_index(std::string_view name) const;  // -1 when there is no such group
    std::size_t group_count() const;

    // The pattern written for PCRE2 (exposed for tests).
    static std::string translate(std::string_view pattern);

private:
    enum class Anchor { None, Start, Full };
    std::optional<Match> run(std::string_view subject, std::size_t pos, Anchor anchor) const;
    std::optional<Match> run_with(std::string_view subject, std::size_t pos, unsigned options) const;
    std::string pattern_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Escapes every character that has a meaning in a pattern.
std::string regex_escape(std::string_view text);

}  // namespace corvane::base
