// Shares a prank: the request goes out while the operation is created (the
// creating thread waits); main() hands it to the controller's
// sharePrankLoaded().
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"

namespace jc {

class SharePrank final : public Operation {
public:
    // `url` is the base address the controller gives (development host and
    // "/API/iPhone/"); the share address is sent as it stands.
    static std::shared_ptr<SharePrank> initWithUrl(const std::string& url, const std::string& shareUrl);

    void main() override;

    // The answer exactly as received; empty when nothing came.
    const std::string& returnString() const { return m_returnString; }
    void setReturnString(std::string v) { m_returnString = std::move(v); }

private:
    SharePrank() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::string m_returnString;
};

}  // namespace jc
