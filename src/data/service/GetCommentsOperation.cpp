/*
 * Downloads one XML answer and leaves it to the receiver inside a CommentsXMLParser. The factory
 * only stores the target and the raw address; main() forms the address, fetches, wraps the answer
 * and then hands the operation back.
 */
#include "data/service/GetCommentsOperation.h"

#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<GetCommentsOperation> GetCommentsOperation::initWithObj(Handler handler,
                                                                        const std::string& url) {
    std::shared_ptr<GetCommentsOperation> op(new GetCommentsOperation);
    op->m_handler = std::move(handler);
    op->m_urlGetString = url;
    return op;
}

void GetCommentsOperation::main() {
    auto url = service::formableAddress(m_urlGetString);
    service::logAddress(url);
    m_commentsXMLParser = CommentsXMLParser::initWithData(service::fetch(url));
    // The parser is stored before this call, so the receiver finds it in place.
    service::handBack(std::static_pointer_cast<GetCommentsOperation>(shared_from_this()), m_handler);
}

}  // namespace jc
