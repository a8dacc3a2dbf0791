/*
 * Builds the rating address, verifier included, when the operation is made; main() only sends it
 * and wraps the answer in a key reader for the handler.
 */
#include "data/service/RateOperation.h"

#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<RateOperation> RateOperation::initWithObj(Handler handler, int32_t rating, int32_t prankid) {
    std::shared_ptr<RateOperation> op(new RateOperation);
    auto controller = AppContext::shared();
    op->m_appDelegate = controller;
    op->m_handler = std::move(handler);
    // Without a context or a device id this is empty, and the address then ends in a bare "&ip=".
    std::string deviceId = controller ? controller->deviceID().value_or("") : "";
    // The verifier takes the prank id first, the address the rating first.
    std::string verifier = requestVerifier({std::to_string(prankid), std::to_string(rating)}, "");
    // For rating 80 and prank 12 the verifier is made from 12, 80, while the address carries
    // rating=80, then contentid=12.
    op->m_urlGetString = service::formableAddress(
        API_URL_RATE() + "?section=rate&verifier=" + verifier + "&rating=" + std::to_string(rating) +
        "&contentid=" + std::to_string(prankid) + "&ip=" + deviceId);
    return op;
}

void RateOperation::main() {
    service::logAddress(m_urlGetString);
    m_myXmlParser = MyXMLParser::initWithData(service::fetch(m_urlGetString));
    service::handBack(std::static_pointer_cast<RateOperation>(shared_from_this()), m_handler);
}

}  // namespace jc
