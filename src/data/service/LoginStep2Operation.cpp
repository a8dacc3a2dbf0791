#include "data/service/LoginStep2Operation.h"

#include "data/Constants.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<LoginStep2Operation> LoginStep2Operation::initWithObj(Handler handler,
                                                                      const std::string& tokenID,
                                                                      const std::string& code) {
    std::shared_ptr<LoginStep2Operation> op(new LoginStep2Operation);
    op->m_appDelegate = AppContext::shared();
    op->m_handler = std::move(handler);
    // The typed code and token id are escaped as values here, once; text
    // outside ASCII cannot stand in the request, which then has no address.
    op->m_urlGetString = service::joined({service::formableAddress(API_URL_LOGIN() + "?s=2&code="),
                                          service::queryValue(code), std::string("&tokenid="),
                                          service::queryValue(tokenID)});
    return op;
}

void LoginStep2Operation::main() {
    service::logAddress(m_urlGetString);
    m_myXmlParser = MyXMLParser::initWithData(service::fetch(m_urlGetString));
    service::handBack(std::static_pointer_cast<LoginStep2Operation>(shared_from_this()), m_handler);
}

}  // namespace jc
