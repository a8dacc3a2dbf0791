#include "data/service/VerifyPhoneStep2.h"

#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/ServiceRequest.h"
#include "data/service/SingleValueReader.h"
#include "platform/core/XmlParser.h"

namespace jc {

std::shared_ptr<VerifyPhoneStep2> VerifyPhoneStep2::initWithPhone(const std::string& phone) {
    std::shared_ptr<VerifyPhoneStep2> op(new VerifyPhoneStep2);
    op->m_appDelegate = AppContext::shared();
    std::string verifier = requestVerifier({"2", phone});
    auto url = service::formableAddress(VERIFY_PHONE_STEP1_URL() + "?phone=" + phone +
                                        "&step=2&verifier=" + verifier);
    service::logAddress(url);
    auto parser = XmlParser::initWithData(service::fetch(url));
    service::logAnswer(parser->data());
    SingleValueReader reader;
    int setStatus = reader.watch({"status", "error"});
    reader.parse(*parser);
    op->m_status = reader.value(setStatus);
    return op;
}

void VerifyPhoneStep2::main() {
    service::handBack(std::static_pointer_cast<VerifyPhoneStep2>(shared_from_this()), m_appDelegate,
                      &AppContext::verifyPhoneStep2Loaded);
}

}  // namespace jc
