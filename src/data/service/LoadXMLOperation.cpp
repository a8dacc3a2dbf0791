/*
 * Fetches the address in main(), logs the start of the answer and wraps it in a key reader before
 * the operation goes to its handler.
 */
#include "data/service/LoadXMLOperation.h"

#include "data/service/ServiceRequest.h"
#include "platform/core/Log.h"

namespace jc {

std::shared_ptr<LoadXMLOperation> LoadXMLOperation::initWithObj(Handler handler, const std::string& url) {
    std::shared_ptr<LoadXMLOperation> op(new LoadXMLOperation);
    op->m_handler = std::move(handler);
    op->m_urlGetString = url;
    return op;
}

void LoadXMLOperation::main() {
    std::string answer = service::fetch(service::formableAddress(m_urlGetString));
    // Caps the log at 16 * 1024 = 16384 bytes; a shorter or empty answer is logged whole.
    log::debug("RETURN STRING  = " + answer.substr(0, 16 * 1024));
    // One fetch serves both readers: the key reader parses the same bytes.
    m_myXMLParser = MyXMLParser::initWithData(answer);
    // Shared with the key reader, so each getValueForKey() replaces and then clears this parser's
    // delegate.
    m_xmlParser = m_myXMLParser->xmlParser();
    service::handBack(std::static_pointer_cast<LoadXMLOperation>(shared_from_this()), m_handler);
}

}  // namespace jc
