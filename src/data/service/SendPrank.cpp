#include "data/service/SendPrank.h"

#include "data/Constants.h"
#include "data/Functions.h"
#include "data/records/UserDetails.h"
#include "data/service/ServiceRequest.h"
#include "data/service/SingleValueReader.h"
#include "data/service/TextValues.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace jc {

std::shared_ptr<SendPrank> SendPrank::initWithShortname(const std::string& shortname,
                                                        const std::string& phone,
                                                        const std::optional<std::string>& cid, int32_t rec) {
    std::shared_ptr<SendPrank> op(new SendPrank);
    auto controller = AppContext::shared();
    op->m_appDelegate = controller;
    log::debug("shortname = " + shortname);
    log::debug("phone = " + phone);
    log::debug("cid = " + cid.value_or(""));

    // Only one leading "1" goes, and only when it is the very first character.
    std::string p = phone;
    if (!p.empty() && p[0] == '1') p.erase(0, 1);
    p = op->stripPhoneNumber(p);
    std::string c = op->stripPhoneNumber(cid.value_or(""));

    bool signedIn = controller && controller->signedIn();
    std::string tokenId;
    if (controller) {
        if (signedIn) {
            if (auto details = controller->myUserDetails()) tokenId = details->tokenid().value_or("");
        } else {
            tokenId = controller->deviceID().value_or("");
        }
    }
    std::string verifier = requestVerifier({"iphone", tokenId, p, shortname});

    // The typed number and caller id are escaped as values, so that an "&" or
    // "=" typed into a field cannot add a key of its own; the rest is escaped
    // as a whole address. The verifier is made from the values as typed.
    std::string rest = "&rec=" + std::to_string(rec) + "&tokenid=" + tokenId;
    if (signedIn) rest += "&tokennum=" + tokenId;
    rest += "&jcwsid=" + settings::wsid() + "&fromp=iphone&verifier=" + verifier;
    op->m_url = service::joined({service::escapedAddress(SEND_PRANK_API_URL() + "?phone="), service::queryValue(p),
                                 service::escapedAddress("&shortname=" + shortname + "&cid="),
                                 service::queryValue(c), service::escapedAddress(rest)});
    return op;
}

std::string SendPrank::stripPhoneNumber(const std::string& phone) const {
    log::debug("Strip phone number");
    std::string out = Functions::stripPhoneNumber(phone);
    log::debug("New phone number = " + out);
    return out;
}

void SendPrank::main() {
    auto parser = XmlParser::initWithData(service::fetch(m_url));
    SingleValueReader reader;
    int cidWatch = reader.watch({"cid"});
    int numberWatch = reader.watch({"number"});
    m_success = reader.parse(*parser);
    m_cid = reader.value(cidWatch);
    if (const auto& number = reader.value(numberWatch)) {
        log::debug("SETTING NUMBER OF PRANKS LEFT = " + *number);
        m_freePranks = intValue(*number);
    }
    service::handBack(std::static_pointer_cast<SendPrank>(shared_from_this()), m_appDelegate,
                      &AppContext::sendPrankLoaded);
}

}  // namespace jc
