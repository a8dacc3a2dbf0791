// The account record: the one settings row of the store. Signed out while
// `tokenid` is absent or empty.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace jc {

// Shared by pointer and not locked, so a setter changes what other holders of the record read
// next. The setters are independent: changing one field, such as the phone number, does not reset
// another, such as verified.
class UserDetails {
public:
    static std::shared_ptr<UserDetails> create() { return std::make_shared<UserDetails>(); }

    bool user_has_accepted_terms() const { return m_user_has_accepted_terms; }
    void setUser_has_accepted_terms(bool v) { m_user_has_accepted_terms = v; }
    const std::optional<std::string>& phone_number() const { return m_phone_number; }
    void setPhone_number(std::optional<std::string> v) { m_phone_number = std::move(v); }
    bool verified() const { return m_verified; }
    void setVerified(bool v) { m_verified = v; }
    // Held as a number, so leading zeros are lost: "0042" would be kept as 42.
    int32_t pin() const { return m_pin; }
    void setPin(int32_t v) { m_pin = v; }
    // Test for both absent and empty before use. AddEmailOperation folds the two together with
    // value_or("").
    const std::optional<std::string>& tokenid() const { return m_tokenid; }
    void setTokenid(std::optional<std::string> v) { m_tokenid = std::move(v); }
    int32_t num_tokens() const { return m_num_tokens; }
    void setNum_tokens(int32_t v) { m_num_tokens = v; }
    const std::optional<std::string>& email() const { return m_email; }
    void setEmail(std::optional<std::string> v) { m_email = std::move(v); }

private:
    bool m_user_has_accepted_terms = false;
    std::optional<std::string> m_phone_number;
    bool m_verified = false;
    int32_t m_pin = 0;
    std::optional<std::string> m_tokenid;
    int32_t m_num_tokens = 0;
    std::optional<std::string> m_email;
};

}  // namespace jc
