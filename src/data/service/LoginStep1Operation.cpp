#include "data/service/LoginStep1Operation.h"

#include "data/Constants.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<LoginStep1Operation> LoginStep1Operation::initWithObj(Handler handler,
                                                                      const std::string& tokenID) {
    std::shared_ptr<LoginStep1Operation> op(new LoginStep1Operation);
    op->m_appDelegate = AppContext::shared();
    op->m_handler = std::move(handler);
    // The typed token id is escaped as a value here, once; text outside
    // ASCII cannot stand in the request, which then has no address.
    op->m_urlGetString =
        service::joined({service::formableAddress(API_URL_LOGIN() + "?s=1&tokenid="), service::queryValue(tokenID)});
    return op;
}

void LoginStep1Operation::main() {
    service::logAddress(m_urlGetString);
    m_myXmlParser = MyXMLParser::initWithData(service::fetch(m_urlGetString));
    service::handBack(std::static_pointer_cast<LoginStep1Operation>(shared_from_this()), m_handler);
}

}  // namespace jc
