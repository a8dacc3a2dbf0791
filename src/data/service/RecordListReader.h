// The reader that turns an XML answer into a list of records. A list is given
// by its record element (each start of it appends a new record) and the
// element names that fill fields, each with the field it fills in the last
// record. Attributes are never read.
//
// An element's character data may come in several pieces; the field takes
// the whole gathered text. Text of a field element outside any record, and
// white space between elements, are dropped. A field element that occurs
// again in the same record and holds text replaces the field.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/service/TextValues.h"
#include "platform/core/XmlParser.h"

namespace jc {

template <class Record>
struct RecordList {
    // Takes the gathered text (it may move from it).
    using Fill = void (*)(Record&, std::string&&);
    std::string recordElement;
    std::vector<std::pair<std::string, Fill>> fields;  // in the order of xmlElements; names distinct
};

template <class Record>
class RecordListReader final : public XmlParserDelegate {
public:
    using Records = std::vector<std::shared_ptr<Record>>;

    explicit RecordListReader(const RecordList<Record>& list) : m_list(list) {
        m_xmlElements.reserve(list.fields.size());
        for (const auto& f : list.fields) m_xmlElements.push_back(f.first);
        m_keys.reserve(m_xmlElements.size());
        for (const auto& name : m_xmlElements) m_keys.push_back(keyOf(name));
        m_recordKey = keyOf(m_list.recordElement);
        m_table.fill(-1);
        m_useTable = m_xmlElements.size() <= kTableSize / 2;
        for (size_t i = 0; m_useTable && i < m_xmlElements.size(); ++i) {
            if (indexOf(m_xmlElements[i], m_keys[i]) >= 0) continue;  // the first of equal names wins
            size_t h = slotOf(m_keys[i]);
            while (m_table[h] >= 0) h = (h + 1) & (kTableSize - 1);
            m_table[h] = static_cast<int8_t>(i);
        }
    }

    // Reads the whole document; true when it was read to its end without a
    // parse error. What was read before an error is kept.
    bool parse(XmlParser& parser) {
        updateWantsCharacters();
        parser.setDelegate(this);
        bool ok = parser.parse();
        parser.setDelegate(nullptr);
        flush();
        return ok;
    }

    const Records& records() const { return m_records; }
    Records takeRecords() { return std::move(m_records); }

    const std::vector<std::string>& xmlElements() const { return m_xmlElements; }
    int elementsCount() const { return static_cast<int>(m_xmlElements.size()); }
    int xmlIndex() const { return m_xmlIndex; }
    bool inRecord() const { return m_inRecord; }

    void parserDidStartElement(XmlParser& parser, const std::string& name,
                               const std::map<std::string, std::string>&) override {
        parserDidStartElementNamed(parser, name, nullptr);
    }

    void parserDidStartElementNamed(XmlParser&, std::string_view name, const char**) override {
        const uint32_t key = keyOf(name);
        if (key == m_recordKey && sameName(name, m_list.recordElement)) {
            // Pending text belongs to the record that was last until now; the
            // text gathered so far goes on into the new one.
            flush(true);
            m_inRecord = true;
            m_records.push_back(Record::create());
        }
        const int match = indexOf(name, key);
        if (match >= 0) {
            flush();
            m_xmlIndex = match;
            m_gathered.clear();
        }
        updateWantsCharacters();
    }

    void parserFoundCharacters(XmlParser&, std::string_view piece) override {
        if (!m_inRecord || m_xmlIndex < 0 || m_records.empty()) return;
        m_gathered.append(piece);
        m_dirty = true;
    }

    void parserDidEndElement(XmlParser& parser, const std::string& name) override {
        parserDidEndElementNamed(parser, name);
    }

    void parserDidEndElementNamed(XmlParser&, std::string_view name) override {
        flush();
        m_xmlIndex = -1;
        if (m_inRecord && keyOf(name) == m_recordKey && sameName(name, m_list.recordElement)) m_inRecord = false;
        updateWantsCharacters();
    }

private:
    // The field is set from the gathered text once per run of pieces rather
    // than at every piece: the same result without copying a long text over
    // and over.
    void flush(bool keepGathered = false) {
        if (!m_dirty) return;
        m_dirty = false;
        if (m_xmlIndex < 0 || m_records.empty()) return;
        auto fill = m_list.fields[static_cast<size_t>(m_xmlIndex)].second;
        if (keepGathered) {
            fill(*m_records.back(), std::string(m_gathered));
        } else {
            // Nothing reads the gathered text after this until a start clears it.
            fill(*m_records.back(), std::move(m_gathered));
            m_gathered.clear();
        }
    }

    // The field a name fills, or -1: one probe of a small open-addressing
    // table for most names (a list too long for it is scanned).
    int indexOf(std::string_view name, uint32_t key) const {
        if (!m_useTable) {
            for (size_t i = 0; i < m_keys.size(); ++i)
                if (m_keys[i] == key && sameName(name, m_xmlElements[i])) return static_cast<int>(i);
            return -1;
        }
        for (size_t h = slotOf(key);; h = (h + 1) & (kTableSize - 1)) {
            const int i = m_table[h];
            if (i < 0) return -1;
            if (m_keys[static_cast<size_t>(i)] == key && sameName(name, m_xmlElements[static_cast<size_t>(i)]))
                return i;
        }
    }

    static constexpr size_t kTableSize = 64;
    static size_t slotOf(uint32_t key) { return (key * 2654435761u) >> 26; }  // the top 6 bits

    // A name's length and first and last letters in one word: names are told
    // apart by it first, from a small array, before their letters are read.
    static uint32_t keyOf(std::string_view name) {
        if (name.empty()) return 0;
        return static_cast<uint32_t>(name.size() & 0xffff) |
               static_cast<uint32_t>(static_cast<unsigned char>(name.front())) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(name.back())) << 24;
    }

    // Names are short: compared in place a word at a time (two words that
    // may overlap cover up to 16 letters) rather than through a call.
    static bool sameName(std::string_view a, std::string_view b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        if (n >= 8 && n <= 16) return word<uint64_t>(a, 0) == word<uint64_t>(b, 0) &&
                                      word<uint64_t>(a, n - 8) == word<uint64_t>(b, n - 8);
        if (n >= 4 && n < 8) return word<uint32_t>(a, 0) == word<uint32_t>(b, 0) &&
                                    word<uint32_t>(a, n - 4) == word<uint32_t>(b, n - 4);
        return a == b;
    }

    template <class Word>
    static Word word(std::string_view s, size_t at) {
        Word w;
        std::memcpy(&w, s.data() + at, sizeof w);
        return w;
    }

    // Text is kept only in a field element inside a record.
    void updateWantsCharacters() { setWantsCharacters(m_inRecord && m_xmlIndex >= 0); }

    const RecordList<Record>& m_list;
    std::vector<std::string> m_xmlElements;
    std::vector<uint32_t> m_keys;  // keyOf each of m_xmlElements
    uint32_t m_recordKey = 0;
    std::array<int8_t, kTableSize> m_table;  // indexes into m_xmlElements, -1 where free
    bool m_useTable = true;
    int m_xmlIndex = -1;
    bool m_inRecord = false;
    bool m_dirty = false;
    std::string m_gathered;
    Records m_records;
};

}  // namespace jc
