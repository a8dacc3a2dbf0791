// Rates a shared prank (20 to 100). The answer's "success" decides. Sent in
// main() on a queue thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/service/AppContext.h"
#include "data/service/MyXMLParser.h"
#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class RateOperation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<RateOperation>>;

    static std::shared_ptr<RateOperation> initWithObj(Handler handler, int32_t rating, int32_t prankid);

    // Fetches the answer into a key reader and hands the operation to the target.
    void main() override;

    // The finished address; none when it could not be formed.
    const std::optional<std::string>& urlGetString() const { return m_urlGetString; }
    // The answer's key reader; the handler asks it for one value at a time.
    const std::shared_ptr<MyXMLParser>& myXmlParser() const { return m_myXmlParser; }
    void setMyXmlParser(std::shared_ptr<MyXMLParser> v) { m_myXmlParser = std::move(v); }

private:
    RateOperation() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    Handler m_handler;
    std::optional<std::string> m_urlGetString;
    std::shared_ptr<MyXMLParser> m_myXmlParser;
};

}  // namespace jc
