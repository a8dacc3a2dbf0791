// The card purchase: a form POST made while the operation is created (the
// creating thread waits for the answer). main() hands it to the controller's
// buyTokensLoaded(), which judges the answer by "Success:" and "Error:".
// Nothing of the card form ever reaches the log.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"

namespace jc {

class BuyTokens final : public Operation {
public:
    using Text = std::optional<std::string>;

    static std::shared_ptr<BuyTokens> initWithFirstname(
        const Text& firstname, const Text& lastname, const Text& cardNumber, const Text& cardType,
        const Text& expirationDateMonth, const Text& expirationDateYear, const Text& cvn,
        const Text& address1, const Text& address2, const Text& city, const Text& state,
        const Text& zipcodeTextfield, const Text& email, int32_t tokens);
    // Posts the fixed body "email=val1&tokens=25".
    static std::shared_ptr<BuyTokens> init();

    void main() override;

    // The answer as UTF-8 text; empty when nothing came.
    const std::string& returnString() const { return m_returnString; }
    void setReturnString(std::string v) { m_returnString = std::move(v); }

private:
    BuyTokens() = default;
    static std::shared_ptr<BuyTokens> post(const std::string& body);

    std::weak_ptr<AppContext> m_appDelegate;
    std::string m_returnString;
};

}  // namespace jc
