// Reads the text of watched elements. Each watch is one result under one
// flag: a start of any of its element names sets the flag and starts an empty
// gathered text, an end of any of them clears it, and the text gathered while
// the flag is set becomes the result, so a later such element that holds text
// replaces an earlier one. A watch whose elements never held text has no
// result.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/XmlParser.h"

namespace jc {

class SingleValueReader final : public XmlParserDelegate {
public:
    // Adds a watch; returns its number for value().
    int watch(std::initializer_list<const char*> names);

    // Reads the whole document; true when it was read to its end without a
    // parse error. Values read before an error are kept.
    bool parse(XmlParser& parser);

    const std::optional<std::string>& value(int watchNumber) const;
    bool isSet(int watchNumber) const;  // the watch's flag (inside one of its elements)

    void parserDidStartElement(XmlParser&, const std::string& name,
                               const std::map<std::string, std::string>&) override;
    void parserFoundCharacters(XmlParser&, std::string_view piece) override;
    void parserDidEndElement(XmlParser&, const std::string& name) override;

private:
    struct Watch {
        std::vector<std::string> names;
        bool flag = false;
        bool dirty = false;
        std::string gathered;
        std::optional<std::string> value;
        bool matches(const std::string& name) const;
        void flush();
    };
    std::vector<Watch> m_watches;
};

}  // namespace jc
