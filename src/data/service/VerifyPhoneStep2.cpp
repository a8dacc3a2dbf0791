/*
 * Makes the second verification step's operation by calling verifyPhoneAnswer() with step "2"; the
 * creating thread waits for the answer, and main() only passes the finished operation to the
 * controller.
 */
#include "data/service/VerifyPhoneStep2.h"

#include "data/service/ServiceRequest.h"
#include "data/service/VerifyPhoneStep1.h"

namespace jc {

std::shared_ptr<VerifyPhoneStep2> VerifyPhoneStep2::initWithPhone(const std::string& phone) {
    std::shared_ptr<VerifyPhoneStep2> op(new VerifyPhoneStep2);
    op->m_appDelegate = AppContext::shared();
    op->m_status = service::verifyPhoneAnswer("2", phone);
    return op;
}

void VerifyPhoneStep2::main() {
    service::handBack(std::static_pointer_cast<VerifyPhoneStep2>(shared_from_this()), m_appDelegate,
                      &AppContext::verifyPhoneStep2Loaded);
}

}  // namespace jc
