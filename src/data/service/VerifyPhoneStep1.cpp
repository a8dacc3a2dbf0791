#include "data/service/VerifyPhoneStep1.h"

#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/ServiceRequest.h"
#include "data/service/SingleValueReader.h"
#include "platform/core/XmlParser.h"

namespace jc {

std::shared_ptr<VerifyPhoneStep1> VerifyPhoneStep1::initWithPhone(const std::string& phone) {
    std::shared_ptr<VerifyPhoneStep1> op(new VerifyPhoneStep1);
    op->m_appDelegate = AppContext::shared();
    std::string verifier = requestVerifier({"1", phone});
    auto url = service::formableAddress(VERIFY_PHONE_STEP1_URL() + "?phone=" + phone +
                                        "&step=1&verifier=" + verifier);
    service::logAddress(url);
    auto parser = XmlParser::initWithData(service::fetch(url));
    service::logAnswer(parser->data());
    SingleValueReader reader;
    int setStatus = reader.watch({"status", "error"});
    reader.parse(*parser);
    op->m_pin = reader.value(setStatus);
    return op;
}

void VerifyPhoneStep1::main() {
    service::handBack(std::static_pointer_cast<VerifyPhoneStep1>(shared_from_this()), m_appDelegate,
                      &AppContext::verifyPhoneStep1Loaded);
}

}  // namespace jc
