// The comments on a shared prank (the address given whole).
// Fetched and read in main() on a queue thread; handed to the target.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/service/CommentsXMLParser.h"
#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class GetCommentsOperation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<GetCommentsOperation>>;

    static std::shared_ptr<GetCommentsOperation> initWithObj(Handler handler, const std::string& url);

    void main() override;

    const std::string& urlGetString() const { return m_urlGetString; }
    const std::shared_ptr<CommentsXMLParser>& commentsXMLParser() const { return m_commentsXMLParser; }
    void setCommentsXMLParser(std::shared_ptr<CommentsXMLParser> v) { m_commentsXMLParser = std::move(v); }

private:
    GetCommentsOperation() = default;

    Handler m_handler;
    std::string m_urlGetString;
    std::shared_ptr<CommentsXMLParser> m_commentsXMLParser;
};

}  // namespace jc
