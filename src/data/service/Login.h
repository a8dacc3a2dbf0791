// The older sign-in by token id. A plain object: the request goes out while
// it is made (the creating thread waits) and main() hands it to the
// controller's loginLoaded() on the main thread. Nothing creates it.
#pragma once

#include <memory>
#include <string>

#include "data/service/AppContext.h"

namespace jc {

class Login : public std::enable_shared_from_this<Login> {
public:
    static std::shared_ptr<Login> initWithTokenId(const std::string& tokenId);

    void main();

    // The answer exactly as received; empty when nothing came.
    const std::string& returnString() const { return m_returnString; }
    void setReturnString(std::string v) { m_returnString = std::move(v); }

private:
    Login() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::string m_returnString;
};

}  // namespace jc
