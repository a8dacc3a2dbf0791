/*
 * Keeps the address and handler when made, and leaves forming, fetching and parsing to main(), so
 * the list is already read when the handler gets the operation.
 */
#include "data/service/LoadPranksOperation.h"

#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<LoadPranksOperation> LoadPranksOperation::initWithObj(Handler handler,
                                                                      const std::string& url) {
    std::shared_ptr<LoadPranksOperation> op(new LoadPranksOperation);
    op->m_handler = std::move(handler);
    op->m_urlGetString = url;
    return op;
}

void LoadPranksOperation::main() {
    auto url = service::formableAddress(m_urlGetString);
    service::logAddress(url);
    m_pranksXMLParser = PranksXMLParser::initWithData(service::fetch(url));
    // shared_from_this() works because initWithObj puts the operation in a shared_ptr; the cast
    // restores the type Handler takes.
    service::handBack(std::static_pointer_cast<LoadPranksOperation>(shared_from_this()), m_handler);
}

}  // namespace jc
