/*
 * Sends the share request inside initWithUrl(), so the answer is already stored before main()
 * runs; an address that can't be formed leaves the answer empty, and main() still hands the
 * operation back.
 */
#include "data/service/SharePrank.h"

#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<SharePrank> SharePrank::initWithUrl(const std::string& url, const std::string& shareUrl) {
    std::shared_ptr<SharePrank> op(new SharePrank);
    op->m_appDelegate = AppContext::shared();
    auto address = service::formableAddress(url + "?shareurl=" + shareUrl);
    service::logAddress(address);
    op->m_returnString = service::fetch(address);
    return op;
}

void SharePrank::main() {
    service::handBack(std::static_pointer_cast<SharePrank>(shared_from_this()), m_appDelegate,
                      &AppContext::sharePrankLoaded);
}

}  // namespace jc
