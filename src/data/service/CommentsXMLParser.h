// Reads comments on a shared prank: `entry` records into commentsArray.
// The whole answer is fetched and read before the initialiser returns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/records/Comment.h"
#include "platform/core/XmlParser.h"

namespace jc {

class CommentsXMLParser {
public:
    // Fetches the address (the calling thread waits) and reads the answer.
    static std::shared_ptr<CommentsXMLParser> initWithUrl(const std::string& url);
    // Reads bytes already fetched.
    static std::shared_ptr<CommentsXMLParser> initWithData(std::string bytes);

    const std::shared_ptr<XmlParser>& xmlParser() const { return m_xmlParser; }
    // True when the answer was read to its end without a parse error.
    bool success() const { return m_success; }
    const std::vector<std::shared_ptr<Comment>>& commentsArray() const { return m_commentsArray; }
    void setCommentsArray(std::vector<std::shared_ptr<Comment>> v) { m_commentsArray = std::move(v); }

private:
    explicit CommentsXMLParser(std::shared_ptr<XmlParser> parser);

    std::shared_ptr<XmlParser> m_xmlParser;
    bool m_success = false;
    std::vector<std::shared_ptr<Comment>> m_commentsArray;
};

}  // namespace jc
