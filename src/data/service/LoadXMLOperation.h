// Fetches an address as text and keeps a key reader on the same answer;
// handed to the target. Nothing creates it.
#pragma once

#include <memory>
#include <string>

#include "data/service/MyXMLParser.h"
#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class LoadXMLOperation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<LoadXMLOperation>>;

    static std::shared_ptr<LoadXMLOperation> initWithObj(Handler handler, const std::string& url);

    void main() override;

    const std::string& urlGetString() const { return m_urlGetString; }
    const std::shared_ptr<XmlParser>& xmlParser() const { return m_xmlParser; }
    void setXmlParser(std::shared_ptr<XmlParser> v) { m_xmlParser = std::move(v); }
    const std::shared_ptr<MyXMLParser>& myXMLParser() const { return m_myXMLParser; }
    void setMyXMLParser(std::shared_ptr<MyXMLParser> v) { m_myXMLParser = std::move(v); }

private:
    LoadXMLOperation() = default;

    Handler m_handler;
    std::string m_urlGetString;
    std::shared_ptr<XmlParser> m_xmlParser;
    std::shared_ptr<MyXMLParser> m_myXMLParser;
};

}  // namespace jc
