/*
 * Both factories wrap their input in an XmlParser; the constructor then runs one parse through a
 * RecordListReader and keeps the resulting records.
 */
#include "data/service/PranksXMLParser.h"

#include "data/service/RecordLists.h"

namespace jc {

std::shared_ptr<PranksXMLParser> PranksXMLParser::initWithUrl(const std::string& url) {
    return std::shared_ptr<PranksXMLParser>(new PranksXMLParser(XmlParser::initWithContentsOfURL(url)));
}

std::shared_ptr<PranksXMLParser> PranksXMLParser::initWithData(std::string bytes) {
    return std::shared_ptr<PranksXMLParser>(new PranksXMLParser(XmlParser::initWithData(std::move(bytes))));
}

PranksXMLParser::PranksXMLParser(std::shared_ptr<XmlParser> parser) : m_xmlParser(std::move(parser)) {
    RecordListReader<SinglePrank> reader(lists::libraryPranks());
    m_success = reader.parse(*m_xmlParser);
    // Records read before a parse error are kept too, so a filled array with m_success false is a
    // partial list.
    m_singlePranksArray = reader.takeRecords();
}

}  // namespace jc
