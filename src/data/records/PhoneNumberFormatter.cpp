#include "data/records/PhoneNumberFormatter.h"

namespace jc {

PhoneNumberFormatter::Result PhoneNumberFormatter::stringFromPhoneNumber(int64_t number) const {
    const std::string d = std::to_string(number);
    if (d.size() < 5)
        return number;
    if (m_locale && *m_locale != "en_US")
        return std::string();
    // Five or six digits leave the last group short or empty rather than
    // reading past the end.
    auto part = [&d](size_t from, size_t n) { return from < d.size() ? d.substr(from, n) : std::string(); };
    return "1(" + part(0, 3) + ")" + part(3, 3) + "-" + part(6, std::string::npos);
}

}  // namespace jc
