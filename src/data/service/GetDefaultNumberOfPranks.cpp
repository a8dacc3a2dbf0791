/*
 * Fetches a text from a fixed address and passes it on unparsed. init() only notes the controller;
 * main() stores the answer before handing the operation over, so the receiver can read it at once.
 */
#include "data/service/GetDefaultNumberOfPranks.h"

#include "data/Constants.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<GetDefaultNumberOfPranks> GetDefaultNumberOfPranks::init() {
    std::shared_ptr<GetDefaultNumberOfPranks> op(new GetDefaultNumberOfPranks);
    op->m_appDelegate = AppContext::shared();
    return op;
}

void GetDefaultNumberOfPranks::main() {
    m_returnString = service::fetch(DEFAULT_NUMBER_OF_PRANKS_URL());
    service::handBack(std::static_pointer_cast<GetDefaultNumberOfPranks>(shared_from_this()), m_appDelegate,
                      &AppContext::getDefaultNumberOfPranksLoaded);
}

}  // namespace jc
