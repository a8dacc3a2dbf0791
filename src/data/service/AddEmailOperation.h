// Registers the account's e-mail address for free tokens; every value comes
// from the controller when the operation is made. The answer's "success"
// decides. Sent in main() on a queue thread.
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

class AddEmailOperation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<AddEmailOperation>>;

    static std::shared_ptr<AddEmailOperation> initWithObj(Handler handler);

    // Fetches the answer into a key reader and hands the operation to the target.
    void main() override;

    // The finished address; none when it could not be formed.
    const std::optional<std::string>& urlGetString() const { return m_urlGetString; }
    // The answer's key reader; the handler asks it for one value at a time.
    const std::shared_ptr<MyXMLParser>& myXmlParser() const { return m_myXmlParser; }
    void setMyXmlParser(std::shared_ptr<MyXMLParser> v) { m_myXmlParser = std::move(v); }

private:
    AddEmailOperation() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    Handler m_handler;
    std::optional<std::string> m_urlGetString;
    std::shared_ptr<MyXMLParser> m_myXmlParser;
};

}  // namespace jc
