/*
 * Fetches the sign-in answer inside the factory and stores it, so main() only has to pass the
 * finished object on to the context.
 */
#include "data/service/Login.h"

#include "data/Constants.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<Login> Login::initWithTokenId(const std::string& tokenId) {
    std::shared_ptr<Login> login(new Login);
    // Held weakly, so this object does not keep the context alive.
    login->m_appDelegate = AppContext::shared();
    auto url = service::formableAddress(LOGIN_API_URL() + "?tokenid=" + tokenId);
    service::logAddress(url);
    login->m_returnString = service::fetch(url);
    return login;
}

void Login::main() {
    service::handBack(shared_from_this(), m_appDelegate, &AppContext::loginLoaded);
}

}  // namespace jc
