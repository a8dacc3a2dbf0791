// The values of the credit-card form. `address` and `expirationDate` are kept
// for the form's sake; nothing fills them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace jc {

// Carries form input as optional texts: every field starts absent, a setter replaces its own field
// alone, and no value is checked, trimmed or derived from another. Cards are handed out as shared
// pointers, so all holders of one see each other's changes, and there is no lock.
class CreditCard {
public:
    static std::shared_ptr<CreditCard> create() { return std::make_shared<CreditCard>(); }
    // Takes the twelve texts and keeps none of them: the card comes out empty.
    static std::shared_ptr<CreditCard> initWithCreditCardNumber(
        const std::optional<std::string>& creditCardNumber, const std::optional<std::string>& firstname,
        const std::optional<std::string>& lastname, const std::optional<std::string>& cardNumber,
        const std::optional<std::string>& cardType, const std::optional<std::string>& expirationDate,
        const std::optional<std::string>& cvn, const std::optional<std::string>& address1,
        const std::optional<std::string>& address2, const std::optional<std::string>& city,
        const std::optional<std::string>& state, const std::optional<std::string>& zipcode);

    // This getter and those below return references into the card. They stay valid while the card
    // lives, but the text behind them changes with the next set.
    const std::optional<std::string>& email() const { return m_email; }
    // Taken by value and moved, so a temporary is not copied. Passing nullopt clears the field,
    // which differs from setting an empty text.
    void setEmail(std::optional<std::string> v) { m_email = std::move(v); }
    // Separate from address1 and address2; setting one leaves the others as they are.
    const std::optional<std::string>& address() const { return m_address; }
    void setAddress(std::optional<std::string> v) { m_address = std::move(v); }
    const std::optional<std::string>& firstname() const { return m_firstname; }
    void setFirstname(std::optional<std::string> v) { m_firstname = std::move(v); }
    const std::optional<std::string>& lastname() const { return m_lastname; }
    void setLastname(std::optional<std::string> v) { m_lastname = std::move(v); }
    // Kept exactly as set, so spaces or dashes stay in and a reader must allow for them.
    const std::optional<std::string>& cardNumber() const { return m_cardNumber; }
    void setCardNumber(std::optional<std::string> v) { m_cardNumber = std::move(v); }
    const std::optional<std::string>& cardType() const { return m_cardType; }
    void setCardType(std::optional<std::string> v) { m_cardType = std::move(v); }
    const std::optional<std::string>& expirationDate() const { return m_expirationDate; }
    void setExpirationDate(std::optional<std::string> v) { m_expirationDate = std::move(v); }
    // Month and year stand apart from expirationDate: setting them doesn't build that text, and
    // setting it doesn't split into them.
    const std::optional<std::string>& expirationDateMonth() const { return m_expirationDateMonth; }
    void setExpirationDateMonth(std::optional<std::string> v) { m_expirationDateMonth = std::move(v); }
    const std::optional<std::string>& expirationDateYear() const { return m_expirationDateYear; }
    void setExpirationDateYear(std::optional<std::string> v) { m_expirationDateYear = std::move(v); }
    // Being text, it keeps leading zeros: "012" stays three characters, where a number would
    // become 12.
    const std::optional<std::string>& CVN() const { return m_CVN; }
    void setCVN(std::optional<std::string> v) { m_CVN = std::move(v); }
    const std::optional<std::string>& address1() const { return m_address1; }
    void setAddress1(std::optional<std::string> v) { m_address1 = std::move(v); }
    const std::optional<std::string>& address2() const { return m_address2; }
    void setAddress2(std::optional<std::string> v) { m_address2 = std::move(v); }
    const std::optional<std::string>& city() const { return m_city; }
    void setCity(std::optional<std::string> v) { m_city = std::move(v); }
    const std::optional<std::string>& state() const { return m_state; }
    void setState(std::optional<std::string> v) { m_state = std::move(v); }
    // Text for the same reason: "02134" keeps its first zero.
    const std::optional<std::string>& zipcode() const { return m_zipcode; }
    void setZipcode(std::optional<std::string> v) { m_zipcode = std::move(v); }

private:
    // Absent means never set or cleared, so test a field before reading its value.
    std::optional<std::string> m_email;
    std::optional<std::string> m_address;
    std::optional<std::string> m_firstname;
    std::optional<std::string> m_lastname;
    std::optional<std::string> m_cardNumber;
    std::optional<std::string> m_cardType;
    std::optional<std::string> m_expirationDate;
    std::optional<std::string> m_expirationDateMonth;
    std::optional<std::string> m_expirationDateYear;
    std::optional<std::string> m_CVN;
    std::optional<std::string> m_address1;
    std::optional<std::string> m_address2;
    std::optional<std::string> m_city;
    std::optional<std::string> m_state;
    std::optional<std::string> m_zipcode;
};

}  // namespace jc
