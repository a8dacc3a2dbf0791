/*
 * Collects element text from parser events into numbered watches. Callers add their watches first,
 * then run parse(), then ask value() with the numbers they got. Text pieces gather while a watch
 * is flagged, and flush() turns them into the result.
 */
#include "data/service/SingleValueReader.h"

#include <algorithm>

namespace jc {

// The number is the index in m_watches, which only grows, so earlier numbers stay valid. A
// reference from value() may not survive a later watch().
int SingleValueReader::watch(std::initializer_list<const char*> names) {
    Watch w;
    for (const char* n : names) w.names.emplace_back(n);
    m_watches.push_back(std::move(w));
    return static_cast<int>(m_watches.size()) - 1;
}

bool SingleValueReader::parse(XmlParser& parser) {
    parser.setDelegate(this);
    bool ok = parser.parse();
    parser.setDelegate(nullptr);
    // Saves text whose end element never came, as when parsing stops early.
    for (auto& w : m_watches) w.flush();
    return ok;
}

const std::optional<std::string>& SingleValueReader::value(int n) const {
    return m_watches.at(static_cast<size_t>(n)).value;
}

bool SingleValueReader::isSet(int n) const {
    return m_watches.at(static_cast<size_t>(n)).flag;
}

bool SingleValueReader::Watch::matches(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The value follows the gathered text; it is taken once per run of pieces
// instead of at every piece, with the same result.
void SingleValueReader::Watch::flush() {
    if (dirty) value = gathered;
    dirty = false;
}

void SingleValueReader::parserDidStartElement(XmlParser&, const std::string& name,
                                              const std::map<std::string, std::string>&) {
    for (auto& w : m_watches) {
        if (!w.matches(name)) continue;
        // Flushing must come before clearing, or text of an enclosing watched element would be
        // lost.
        w.flush();
        w.flag = true;
        w.gathered.clear();
    }
}

void SingleValueReader::parserFoundCharacters(XmlParser&, std::string_view piece) {
    for (auto& w : m_watches) {
        if (!w.flag) continue;
        w.gathered.append(piece);
        w.dirty = true;
    }
}

void SingleValueReader::parserDidEndElement(XmlParser&, const std::string& name) {
    for (auto& w : m_watches) {
        if (!w.matches(name)) continue;
        w.flush();
        w.flag = false;
    }
}

}  // namespace jc
