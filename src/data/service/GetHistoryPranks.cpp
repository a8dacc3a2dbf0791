/*
 * Requests the account's history and turns the XML answer into HistoryPrank records. Both
 * factories finish the address up front from the controller's token id, so a later change of
 * account does not affect an operation already made. main() fetches, parses and stores the
 * records, then hands the operation back.
 */
#include "data/service/GetHistoryPranks.h"

#include "data/Functions.h"
#include "data/records/UserDetails.h"
#include "data/service/RecordLists.h"
#include "data/service/ServiceRequest.h"
#include "platform/core/Settings.h"

namespace jc {

namespace {
// Gives an empty string when the controller, its user details or the token id is missing. The
// factories then still build an address, with an empty token parameter.
std::string accountTokenId(const std::shared_ptr<AppContext>& controller) {
    if (!controller) return {};
    auto details = controller->myUserDetails();
    return details ? details->tokenid().value_or("") : std::string();
}
}  // namespace

std::shared_ptr<GetHistoryPranks> GetHistoryPranks::initWithObj(Handler handler, const std::string& url) {
    std::shared_ptr<GetHistoryPranks> op(new GetHistoryPranks);
    auto controller = AppContext::shared();
    op->m_appDelegate = controller;
    op->m_handler = std::move(handler);
    std::string tokenId = accountTokenId(controller);
    // The verifier is computed from the unescaped token id and the salt; escaping comes
    // afterwards, on the whole address.
    std::string verifier = requestVerifier({tokenId, settings::historySalt()});
    // The "?" is always appended, so `url` must not carry a query of its own. Token id 42 gives
    // url + "?tokennum=42&verifier=" and the verifier.
    op->m_urlGetString = service::escapedAddress(url + "?tokennum=" + tokenId + "&verifier=" + verifier);
    return op;
}

std::shared_ptr<GetHistoryPranks> GetHistoryPranks::initWithUrl(const std::string& url) {
    std::shared_ptr<GetHistoryPranks> op(new GetHistoryPranks);
    auto controller = AppContext::shared();
    op->m_appDelegate = controller;
    // The parameter is named tokenid here, but tokennum in the form with a verifier.
    op->m_urlGetString = service::formableAddress(url + "?tokenid=" + accountTokenId(controller));
    return op;
}

void GetHistoryPranks::main() {
    service::logAddress(m_urlGetString);
    // The answer is not kept: a long history would otherwise stay in memory
    // twice, as bytes and as records.
    auto parser = XmlParser::initWithData(service::fetch(m_urlGetString));
    RecordListReader<HistoryPrank> reader(lists::history());
    reader.parse(*parser);
    // Taken only after parse() has filled the reader.
    m_historyPrankArray = reader.takeRecords();
    service::handBack(std::static_pointer_cast<GetHistoryPranks>(shared_from_this()), m_handler,
                      m_appDelegate, &AppContext::getHistoryPranksLoaded);
}

}  // namespace jc
