/*
 * The two initialisers differ only in where the XML comes from; the constructor does the reading
 * for both.
 */
#include "data/service/CommentsXMLParser.h"

#include "data/service/RecordLists.h"

namespace jc {

std::shared_ptr<CommentsXMLParser> CommentsXMLParser::initWithUrl(const std::string& url) {
    return std::shared_ptr<CommentsXMLParser>(new CommentsXMLParser(XmlParser::initWithContentsOfURL(url)));
}

std::shared_ptr<CommentsXMLParser> CommentsXMLParser::initWithData(std::string bytes) {
    return std::shared_ptr<CommentsXMLParser>(
        new CommentsXMLParser(XmlParser::initWithData(std::move(bytes))));
}

CommentsXMLParser::CommentsXMLParser(std::shared_ptr<XmlParser> parser) : m_xmlParser(std::move(parser)) {
    RecordListReader<Comment> reader(lists::comments());
    // Parsing must come before the records are taken. They are taken whatever parse() returned, so
    // check success() before relying on the list.
    m_success = reader.parse(*m_xmlParser);
    m_commentsArray = reader.takeRecords();
}

}  // namespace jc
