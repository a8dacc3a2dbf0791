// The optional texts of a record, kept in one block that the record owns
// instead of one string each: a record whose texts together fit in the inline
// bytes makes no allocation for them, and longer ones share one heap block. A
// list of thousands of records then costs one allocation (and one freeing) a
// record rather than one for every text longer than a string keeps in place.
//
// A text is read as a view into the block: it stays valid until the next
// change of any text of the same record.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jc {

template <size_t Count, size_t InlineBytes>
class RecordTexts {
public:
    RecordTexts() = default;
    RecordTexts(const RecordTexts& other) { *this = other; }
    // Copies the texts only, not the bytes of texts that other replaced.
    RecordTexts& operator=(const RecordTexts& other) {
        if (this != &other) {
            m_spans = {};
            m_size = 0;
            for (size_t i = 0; i < Count; ++i) set(i, other.get(i));
        }
        return *this;
    }

    std::optional<std::string_view> get(size_t field) const {
        const Span& s = m_spans[field];
        if (s.length == kAbsent) return std::nullopt;
        return std::string_view(data() + s.offset, s.length);
    }

    // The text may be a view into this block (another field's text, say).
    void set(size_t field, std::optional<std::string_view> text) {
        Span& s = m_spans[field];
        if (!text) {
            s = Span{};
            return;
        }
        if (text->size() >= kAbsent) throw std::length_error("record text too long");
        const auto length = static_cast<uint32_t>(text->size());
        if (s.length != kAbsent && length <= s.length) {
            // Fits where the old text was.
            if (length) std::memmove(data() + s.offset, text->data(), length);
            s.length = length;
        } else if (length <= m_capacity - m_size) {
            // Appended after every text in use, so it never overlaps the source.
            if (length) std::memcpy(data() + m_size, text->data(), length);
            s = Span{m_size, length};
            m_size += length;
        } else {
            grow(field, *text);
        }
    }

private:
    struct Span {
        uint32_t offset = 0;
        uint32_t length = kAbsent;
    };
    static constexpr uint32_t kAbsent = std::numeric_limits<uint32_t>::max();

    const char* data() const { return m_heap ? m_heap.get() : m_inline; }
    char* data() { return m_heap ? m_heap.get() : m_inline; }

    // Moves the texts in use and the new text of field into a larger heap
    // block, leaving behind the bytes of texts that were replaced.
    void grow(size_t field, std::string_view text) {
        size_t needed = text.size();
        for (size_t i = 0; i < Count; ++i)
            if (i != field && m_spans[i].length != kAbsent) needed += m_spans[i].length;
        const size_t capacity = std::max<size_t>(needed * 2, InlineBytes * 2);
        if (capacity >= kAbsent) throw std::length_error("record texts too long");
        auto block = std::make_unique_for_overwrite<char[]>(capacity);
        uint32_t size = 0;
        std::array<Span, Count> spans;
        for (size_t i = 0; i < Count; ++i) {
            const std::optional<std::string_view> t = i == field ? std::optional(text) : get(i);
            if (!t) continue;
            if (!t->empty()) std::memcpy(block.get() + size, t->data(), t->size());
            spans[i] = Span{size, static_cast<uint32_t>(t->size())};
            size += static_cast<uint32_t>(t->size());
        }
        m_heap = std::move(block);
        m_spans = spans;
        m_size = size;
        m_capacity = static_cast<uint32_t>(capacity);
    }

    std::array<Span, Count> m_spans{};
    uint32_t m_size = 0;  // bytes in use, replaced texts included
    uint32_t m_capacity = InlineBytes;
    std::unique_ptr<char[]> m_heap;  // once the texts outgrow the inline bytes
    char m_inline[InlineBytes];
};

// A copy of a record's text for a holder of its own.
inline std::optional<std::string> ownedText(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return std::string(*text);
}

}  // namespace jc
