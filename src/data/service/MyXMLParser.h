// The key reader: answers the text of the last element of a given name in
// an XML answer. The answer is fetched once, when the reader is made; every
// lookup is a complete parse of it from the start, so each stands alone.
#pragma once

#include <memory>
#include <string>

#include "platform/core/XmlParser.h"

namespace jc {

class MyXMLParser final : public XmlParserDelegate {
public:
    // Fetches the address (the calling thread waits); parses nothing yet.
    static std::shared_ptr<MyXMLParser> initWithUrl(const std::string& url);
    // On bytes already fetched.
    static std::shared_ptr<MyXMLParser> initWithData(std::string bytes);

    // The text of the last element so named that holds text, at any depth
    // (text of elements nested in it counts); the empty text when there is none.
    std::string getValueForKey(const std::string& key);

    const std::shared_ptr<XmlParser>& xmlParser() const { return m_xmlParser; }
    const std::string& key() const { return m_key; }
    const std::string& value() const { return m_value; }
    bool keyFound() const { return m_keyFound; }

    void parserDidStartElement(XmlParser&, const std::string& name,
                               const std::map<std::string, std::string>&) override;
    void parserFoundCharacters(XmlParser&, std::string_view piece) override;
    void parserDidEndElement(XmlParser&, const std::string& name) override;

private:
    explicit MyXMLParser(std::shared_ptr<XmlParser> parser) : m_xmlParser(std::move(parser)) {}
    void takeValue();

    std::shared_ptr<XmlParser> m_xmlParser;
    std::string m_key;
    std::string m_value;
    bool m_keyFound = false;
    bool m_dirty = false;
    std::string m_gathered;
};

}  // namespace jc
