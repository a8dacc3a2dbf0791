// The credit-card purchase form. Made by the application controller from the
// interface file "Tokens"; the controller's card purchase reads its record.
#pragma once

#include "data/records/CreditCard.h"
#include "platform/ui/ViewController.h"

namespace jc {

class TokensViewController : public ViewController {
public:
    static std::shared_ptr<TokensViewController> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<TokensViewController>(std::move(nibName));
    }
    std::string className() const override { return "TokensViewController"; }

    // The values of the form.
    const std::shared_ptr<CreditCard>& creditCard() const { return m_creditCard; }
    void setCreditCard(std::shared_ptr<CreditCard> card) { m_creditCard = std::move(card); }

protected:
    friend class ViewController;
    TokensViewController() : m_creditCard(std::make_shared<CreditCard>()) {}

private:
    std::shared_ptr<CreditCard> m_creditCard;
};

}  // namespace jc
