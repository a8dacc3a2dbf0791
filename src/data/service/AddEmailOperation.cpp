/*
 * Works in two stages. Creation reads the account and device id from the controller and fixes the
 * whole address, so main() later needs no shared state on its queue thread. main() then fetches,
 * wraps the answer in a key reader and passes the operation to the handler.
 */
#include "data/service/AddEmailOperation.h"

#include "data/Constants.h"
#include "data/Functions.h"
#include "data/records/UserDetails.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<AddEmailOperation> AddEmailOperation::initWithObj(Handler handler) {
    std::shared_ptr<AddEmailOperation> op(new AddEmailOperation);
    auto controller = AppContext::shared();
    op->m_appDelegate = controller;
    op->m_handler = std::move(handler);
    std::string tokenId, email, deviceId;
    if (controller) {
        // Without a controller or account the texts stay empty and the address is still formed
        // from them.
        if (auto details = controller->myUserDetails()) {
            tokenId = details->tokenid().value_or("");
            email = details->email().value_or("");
        }
        deviceId = controller->deviceID().value_or("");
    }
    std::string verifier = requestVerifier({tokenId, deviceId});
    // A valid address may hold "+", "&" or "=", which would not reach the
    // service as typed; the address is escaped as one value.
    auto escapedEmail = service::queryValue(email);
    // If escaping fails, the address stays absent, yet main() still runs its steps and hands back.
    if (escapedEmail)
        op->m_urlGetString =
            service::formableAddress(API_URL_ADD_EMAIL() + "?verifier=" + verifier + "&tokenid=" + tokenId +
                                     "&email=" + *escapedEmail + "&deviceid=" + deviceId);
    return op;
}

void AddEmailOperation::main() {
    service::logAddress(m_urlGetString);
    m_myXmlParser = MyXMLParser::initWithData(service::fetch(m_urlGetString));
    service::handBack(std::static_pointer_cast<AddEmailOperation>(shared_from_this()), m_handler);
}

}  // namespace jc
