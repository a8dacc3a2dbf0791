#include "data/service/BuyTokens.h"

#include "data/Constants.h"
#include "data/service/ServiceRequest.h"
#include "platform/core/Http.h"

namespace jc {

std::shared_ptr<BuyTokens> BuyTokens::initWithFirstname(
    const Text& firstname, const Text& lastname, const Text& cardNumber, const Text& cardType,
    const Text& expirationDateMonth, const Text& expirationDateYear, const Text& cvn, const Text& address1,
    const Text& address2, const Text& city, const Text& state, const Text& zipcodeTextfield,
    const Text& email, int32_t tokens) {
    // Each value is escaped on its own, so that a "&", "=" or "+" in a name or
    // an address reaches the service as typed instead of splitting the form.
    // A value that cannot be escaped (outside ASCII) leaves the body empty.
    bool formed = true;
    auto v = [&formed](const Text& t) {
        auto e = service::queryValue(t.value_or(""));
        if (!e) formed = false;
        return e.value_or("");
    };
    std::string body = "email=" + v(email) + "&tokens=" + std::to_string(tokens) +
                       "&firstname=" + v(firstname) + "&lastname=" + v(lastname) +
                       "&creditCardType=" + v(cardType) + "&creditCardNumber=" + v(cardNumber) +
                       "&expDateMonth=" + v(expirationDateMonth) + "&expDateYear=" + v(expirationDateYear) +
                       "&cvv2Number=" + v(cvn) + "&address1=" + v(address1) + "&address2=" + v(address2) +
                       "&city=" + v(city) + "&state=" + v(state) + "&zip=" + v(zipcodeTextfield);
    if (!formed) body.clear();
    return post(body);
}

std::shared_ptr<BuyTokens> BuyTokens::init() {
    return post("email=val1&tokens=25");
}

std::shared_ptr<BuyTokens> BuyTokens::post(const std::string& body) {
    std::shared_ptr<BuyTokens> op(new BuyTokens);
    op->m_appDelegate = AppContext::shared();
    http::Headers headers{{"Content-Length", std::to_string(body.size())},
                          {"Content-Type", "application/x-www-form-urlencoded"}};
    op->m_returnString = http::post(BUY_TOKENS_API_URL(), headers, body);
    return op;
}

void BuyTokens::main() {
    service::handBack(std::static_pointer_cast<BuyTokens>(shared_from_this()), m_appDelegate,
                      &AppContext::buyTokensLoaded);
}

}  // namespace jc
