/*
 * Asks for the state of one call and reads the answer into HistoryPrank records. Unlike an
 * operation that fetches in main(), this one does its blocking work in init(), so the records are
 * complete before it can be queued.
 */
#include "data/service/GetPrankStatus.h"

#include "data/Constants.h"
#include "data/service/RecordLists.h"
#include "data/service/ServiceRequest.h"

namespace jc {

std::shared_ptr<GetPrankStatus> GetPrankStatus::init() {
    std::shared_ptr<GetPrankStatus> op(new GetPrankStatus);
    auto controller = AppContext::shared();
    op->m_appDelegate = controller;
    std::string callId = controller ? controller->prankID().value_or("") : "";
    // The call id is encoded on its own and then joined to the fixed part. Without a controller or
    // an id, "?cid=" is followed by an empty value.
    op->m_url = service::joined(
        {service::escapedAddress(GET_PRANK_STATUS_API_URL() + "?cid="), service::queryValue(callId)});
    service::logAddress(op->m_url);
    // returnString() reads through m_parser without a null check, so it must be set before init()
    // returns.
    op->m_parser = XmlParser::initWithData(service::fetch(op->m_url));
    service::logAnswer(op->m_parser->data());
    RecordListReader<HistoryPrank> reader(lists::prankStatus());
    reader.parse(*op->m_parser);
    op->m_historyPrankArray = reader.takeRecords();
    return op;
}

void GetPrankStatus::main() {
    service::handBack(std::static_pointer_cast<GetPrankStatus>(shared_from_this()), m_appDelegate,
                      &AppContext::getPrankStatusLoaded);
}

}  // namespace jc
