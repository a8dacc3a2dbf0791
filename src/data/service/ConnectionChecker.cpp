/*
 * Fetches in init() and reports in main(), so the answer is stored before the operation can be
 * queued.
 */
#include "data/service/ConnectionChecker.h"

#include "data/Constants.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<ConnectionChecker> ConnectionChecker::init() {
    std::shared_ptr<ConnectionChecker> op(new ConnectionChecker);
    // Kept as a weak pointer, so a waiting operation does not keep the controller alive.
    op->m_appDelegate = AppContext::shared();
    op->m_returnString = service::fetch(CONNECTION_CHECKER_URL());
    return op;
}

void ConnectionChecker::main() {
    service::handBack(std::static_pointer_cast<ConnectionChecker>(shared_from_this()), m_appDelegate,
                      &AppContext::connectionCheckerLoaded);
}

}  // namespace jc
