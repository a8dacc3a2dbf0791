/*
 * Looks up a key by parsing the whole answer with itself as delegate: the callbacks gather text
 * inside a matching element, and takeValue() copies it to m_value at the element's edges. The
 * lookup state lives in members without a lock, so lookups on one reader must not overlap.
 */
#include "data/service/MyXMLParser.h"

#include "platform/core/Log.h"

namespace jc {

std::shared_ptr<MyXMLParser> MyXMLParser::initWithUrl(const std::string& url) {
    return std::shared_ptr<MyXMLParser>(new MyXMLParser(XmlParser::initWithContentsOfURL(url)));
}

std::shared_ptr<MyXMLParser> MyXMLParser::initWithData(std::string bytes) {
    return std::shared_ptr<MyXMLParser>(new MyXMLParser(XmlParser::initWithData(std::move(bytes))));
}

std::string MyXMLParser::getValueForKey(const std::string& key) {
    log::debug("finding value for key = " + key);
    m_key = key;
    m_value.clear();
    m_keyFound = false;
    m_dirty = false;
    m_gathered.clear();
    m_xmlParser->setDelegate(this);
    m_xmlParser->parse();
    m_xmlParser->setDelegate(nullptr);
    // If the parse stops inside a matching element, no end callback comes, so the text gathered
    // until then is taken here.
    takeValue();
    m_keyFound = false;
    return m_value;
}

// The value is a copy of the gathered text; taken once per run of pieces.
void MyXMLParser::takeValue() {
    // A match without text leaves the earlier value alone: an element holding x, followed by an
    // empty one of the same name, still gives x.
    if (!m_dirty) return;
    m_dirty = false;
    m_value = m_gathered;
    log::debug("SETTING VALUE - " + m_value);
}

void MyXMLParser::parserDidStartElement(XmlParser&, const std::string& name,
                                        const std::map<std::string, std::string>&) {
    log::debug("Parsing = found elemnt : " + name);
    log::debug("looking for - " + m_key);
    if (name == m_key) {
        log::debug("FOUND - " + name);
        takeValue();
        m_keyFound = true;
        m_gathered.clear();
    }
}

void MyXMLParser::parserFoundCharacters(XmlParser&, std::string_view piece) {
    if (!m_keyFound) return;
    m_gathered.append(piece);
    m_dirty = true;
}

void MyXMLParser::parserDidEndElement(XmlParser&, const std::string& name) {
    if (name == m_key) {
        takeValue();
        m_keyFound = false;
    }
}

}  // namespace jc
