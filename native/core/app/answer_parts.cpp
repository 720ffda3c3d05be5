/*
 * Cuts long answers at character boundaries and queues what remains, oldest first, under a ticket
 * that changes with each part. An entry begins in first, advances in next until its text runs out,
 * and is dropped early by keep_only or by a full queue.
 */
#include "app/answer_parts.h"

#include <algorithm>

namespace velmora {

std::string AnswerParts::cut(Kept& kept) const {
    // With 4-byte parts, "abc€" is cut at 3, since byte 4 lies inside the euro sign.
    std::size_t end = std::min(kept.text.size(), kept.at + part_bytes_);
    // Back to the first byte of a character: a part is made a script string of its own.
    while (end < kept.text.size() && end > kept.at &&
           (static_cast<unsigned char>(kept.text[end]) & 0xC0) == 0x80)
        --end;
    // A part smaller than one character: the character whole.
    if (end == kept.at) {
        end = kept.at + 1;
        while (end < kept.text.size() &&
               (static_cast<unsigned char>(kept.text[end]) & 0xC0) == 0x80)
            ++end;
    }
    std::string part = kept.text.substr(kept.at, end - kept.at);
    kept.at = end;
    return part;
}

AnswerPart AnswerParts::first(std::string answer, std::string_view origin) {
    if (answer.size() <= part_bytes_) return {std::move(answer), 0};
    // Counting up before use keeps 0 free to mean that nothing follows.
    Kept kept{++last_ticket_, std::string(origin), std::move(answer), 0};
    std::string part = cut(kept);
    if (kept_.size() == KEPT_ANSWERS) kept_.pop_front();
    kept_.push_back(std::move(kept));
    return {std::move(part), kept_.back().ticket};
}

Result<AnswerPart> AnswerParts::next(std::uint64_t ticket, std::string_view origin) {
    auto found = std::ranges::find(kept_, ticket, &Kept::ticket);
    if (found == kept_.end() || found->origin != origin)
        return fail("no answer part " + std::to_string(ticket) + " is kept for this page");
    std::string part = cut(*found);
    if (found->at < found->text.size()) {
        // The new ticket retires the old one, so a repeated request fails instead of skipping
        // ahead.
        found->ticket = ++last_ticket_;
        return AnswerPart{std::move(part), found->ticket};
    }
    kept_.erase(found);
    return AnswerPart{std::move(part), 0};
}

void AnswerParts::keep_only(std::string_view origin) {
    std::erase_if(kept_, [&](const Kept& kept) { return kept.origin != origin; });
}

} // namespace velmora
