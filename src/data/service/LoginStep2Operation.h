// Sign-in step 2: the captcha code and the token id; the answer's "result"
// and "tokens" decide. Sent in main() on a queue thread.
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

class LoginStep2Operation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<LoginStep2Operation>>;

    // The token id and code as typed; each is escaped here as a query value.
    static std::shared_ptr<LoginStep2Operation> initWithObj(Handler handler, const std::string& tokenID,
                                                            const std::string& code);

    // Fetches the answer into a key reader and hands the operation to the target.
    void main() override;

    // The finished address; none when it could not be formed.
    const std::optional<std::string>& urlGetString() const { return m_urlGetString; }
    // The answer's key reader; the handler asks it for one value at a time.
    const std::shared_ptr<MyXMLParser>& myXmlParser() const { return m_myXmlParser; }
    void setMyXmlParser(std::shared_ptr<MyXMLParser> v) { m_myXmlParser = std::move(v); }
    // Declared for the sign-in screens; nothing fills them.
    const std::shared_ptr<XmlParser>& xmlParser() const { return m_xmlParser; }
    void setXmlParser(std::shared_ptr<XmlParser> v) { m_xmlParser = std::move(v); }
    const std::string& returnString() const { return m_returnString; }
    void setReturnString(std::string v) { m_returnString = std::move(v); }

private:
    LoginStep2Operation() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    Handler m_handler;
    std::optional<std::string> m_urlGetString;
    std::shared_ptr<MyXMLParser> m_myXmlParser;
    std::shared_ptr<XmlParser> m_xmlParser;
    std::string m_returnString;
};

}  // namespace jc
