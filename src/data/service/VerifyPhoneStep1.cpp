/*
 * Runs the request for both verification steps and the first step's operation, which has its
 * result before main() hands it back.
 */
#include "data/service/VerifyPhoneStep1.h"

#include "data/Constants.h"
#include "data/Functions.h"
#include "data/service/ServiceRequest.h"
#include "data/service/SingleValueReader.h"
#include "platform/core/XmlParser.h"

namespace jc {

std::optional<std::string> service::verifyPhoneAnswer(const std::string& step, const std::string& phone) {
    std::string verifier = requestVerifier({step, phone});
    auto url = formableAddress(VERIFY_PHONE_STEP1_URL() + "?phone=" + phone + "&step=" + step +
                               "&verifier=" + verifier);
    logAddress(url);
    auto parser = XmlParser::initWithData(fetch(url));
    logAnswer(parser->data());
    SingleValueReader reader;
    // One watch covers both names, so the caller gets a single text and can't tell which element
    // held it; if both hold text, the later one wins.
    int status = reader.watch({"status", "error"});
    // The parse result is not used, so a value read before a parse error is still returned.
    reader.parse(*parser);
    return reader.value(status);
}

std::shared_ptr<VerifyPhoneStep1> VerifyPhoneStep1::initWithPhone(const std::string& phone) {
    std::shared_ptr<VerifyPhoneStep1> op(new VerifyPhoneStep1);
    op->m_appDelegate = AppContext::shared();
    op->m_pin = service::verifyPhoneAnswer("1", phone);
    return op;
}

void VerifyPhoneStep1::main() {
    service::handBack(std::static_pointer_cast<VerifyPhoneStep1>(shared_from_this()), m_appDelegate,
                      &AppContext::verifyPhoneStep1Loaded);
}

}  // namespace jc
