#pragma once
// AnswerParts: a page-command answer handed to the page in parts. Handing a long text to the web
// view holds the UI thread for as long as the text is long (it is made a script string and
// copied for the web process), so an answer longer than ANSWER_PART_BYTES goes in parts: the
// call's reply carries the first, and the page asks for each next one by the ticket that came
// with the part before it. The UI thread answers other events between the parts.

#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace velmora {

// The most one part carries, in bytes of UTF-8: a part never splits a character.
inline constexpr std::size_t ANSWER_PART_BYTES = 512 << 10;
// Answers whose rest is kept at once; a further one drops the oldest.
inline constexpr std::size_t KEPT_ANSWERS = 4;

struct AnswerPart {
    std::string text;
    // The ticket of the part that follows, 0 after the last one.
    std::uint64_t next = 0;

    bool operator==(const AnswerPart&) const = default;
};

class AnswerParts {
public:
    explicit AnswerParts(std::size_t part_bytes = ANSWER_PART_BYTES) : part_bytes_(part_bytes) {}

    // The first part of an answer to a call from a document of `origin`; the rest, if any, is
    // kept for that origin under the ticket the part names.
    AnswerPart first(std::string answer, std::string_view origin);

    // The part kept under `ticket`, asked for from a document of `origin`: only the origin the
    // answer was given to may have it. Each part is given once.
    Result<AnswerPart> next(std::uint64_t ticket, std::string_view origin);

    // Drops the rest of every answer given to another origin than `origin`, as when the window
    // shows another site.
    void keep_only(std::string_view origin);

private:
    struct Kept {
        std::uint64_t ticket;
        std::string origin;
        std::string text;
        std::size_t at; // where the next part begins
    };

    // The part of `kept` from its `at` on, moving `at` past it.
    std::string cut(Kept& kept) const;

    std::size_t part_bytes_;
    std::deque<Kept> kept_;
    std::uint64_t last_ticket_ = 0;
};

} // namespace velmora
