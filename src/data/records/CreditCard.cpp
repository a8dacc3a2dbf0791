/*
 * Supplies the twelve-text factory, which ignores its arguments and returns the same blank card as
 * create, so a caller must fill the card through its setters.
 */
#include "data/records/CreditCard.h"

namespace jc {

std::shared_ptr<CreditCard> CreditCard::initWithCreditCardNumber(
    const std::optional<std::string>&, const std::optional<std::string>&, const std::optional<std::string>&,
    const std::optional<std::string>&, const std::optional<std::string>&, const std::optional<std::string>&,
    const std::optional<std::string>&, const std::optional<std::string>&, const std::optional<std::string>&,
    const std::optional<std::string>&, const std::optional<std::string>&, const std::optional<std::string>&) {
    return create();
}

}  // namespace jc
