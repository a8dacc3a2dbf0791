// A list of the shared-prank library (one of its list addresses, given whole).
// Fetched and read in main() on a queue thread; handed to the target.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/service/PranksXMLParser.h"
#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class LoadPranksOperation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<LoadPranksOperation>>;

    static std::shared_ptr<LoadPranksOperation> initWithObj(Handler handler, const std::string& url);

    void main() override;

    const std::string& urlGetString() const { return m_urlGetString; }
    const std::shared_ptr<PranksXMLParser>& pranksXMLParser() const { return m_pranksXMLParser; }
    void setPranksXMLParser(std::shared_ptr<PranksXMLParser> v) { m_pranksXMLParser = std::move(v); }
    // Declared for the library screens; nothing fills it.
    const std::shared_ptr<XmlParser>& xmlParser() const { return m_xmlParser; }
    void setXmlParser(std::shared_ptr<XmlParser> v) { m_xmlParser = std::move(v); }

private:
    LoadPranksOperation() = default;

    Handler m_handler;
    std::string m_urlGetString;
    std::shared_ptr<PranksXMLParser> m_pranksXMLParser;
    std::shared_ptr<XmlParser> m_xmlParser;
};

}  // namespace jc
