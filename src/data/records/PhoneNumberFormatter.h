// Formats a phone number held as a number for display. Only the en_US form is
// known; a formatter without a locale formats as en_US.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace jc {

class PhoneNumberFormatter {
public:
    // Short numbers (fewer than five digits) come back as the number itself.
    using Result = std::variant<int64_t, std::string>;

    static std::shared_ptr<PhoneNumberFormatter> init() { return std::make_shared<PhoneNumberFormatter>(); }
    static std::shared_ptr<PhoneNumberFormatter> create() { return init(); }

    // A locale identifier such as "en_US".
    const std::optional<std::string>& locale() const { return m_locale; }
    void setLocale(std::optional<std::string> v) { m_locale = std::move(v); }

    Result stringFromPhoneNumber(int64_t number) const;

private:
    std::optional<std::string> m_locale;
};

}  // namespace jc
