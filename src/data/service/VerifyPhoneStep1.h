// Own-number verification, step 1: the request goes out while the
// operation is created (the creating thread waits). The answer's `status` or
// `error` element gives the PIN (or an error code); main() hands the operation
// to the controller's verifyPhoneStep1Loaded().
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"

namespace jc {

namespace service {
// Both verification steps ask the same address with their step number and
// read the text of "status" (or "error") from the answer.
std::optional<std::string> verifyPhoneAnswer(const std::string& step, const std::string& phone);
}  // namespace service

class VerifyPhoneStep1 final : public Operation {
public:
    // The number as the verification screen strips it.
    static std::shared_ptr<VerifyPhoneStep1> initWithPhone(const std::string& phone);

    void main() override;

    // Unset when the answer has neither element.
    const std::optional<std::string>& pin() const { return m_pin; }
    void setPin(std::optional<std::string> v) { m_pin = std::move(v); }
    // Declared for the verification screen; nothing fills it.
    const std::string& returnString() const { return m_returnString; }
    void setReturnString(std::string v) { m_returnString = std::move(v); }

private:
    VerifyPhoneStep1() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::optional<std::string> m_pin;
    std::string m_returnString;
};

}  // namespace jc
