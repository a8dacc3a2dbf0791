// Sign-in step 1: the token id goes to the service, whose answer names the
// captcha image ("captchasrc"). Sent in main() on a queue thread.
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

class LoginStep1Operation final : public Operation {
public:
    using Handler = Action<std::shared_ptr<LoginStep1Operation>>;

    // The token id as typed; it is escaped here as a query value.
    static std::shared_ptr<LoginStep1Operation> initWithObj(Handler handler, const std::string& tokenID);

    // Fetches the answer into a key reader and hands the operation to the target.
    void main() override;

    // The finished address; none when it could not be formed (the token id
    // holds text outside ASCII): then nothing is sent.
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
    LoginStep1Operation() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    Handler m_handler;
    std::optional<std::string> m_urlGetString;
    std::shared_ptr<MyXMLParser> m_myXmlParser;
    std::shared_ptr<XmlParser> m_xmlParser;
    std::string m_returnString;
};

}  // namespace jc
