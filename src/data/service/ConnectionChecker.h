// The connection check. It fetches its answer while being made, so the
// creating (main) thread waits for it; main() only hands it back to the
// controller's connectionCheckerLoaded(), which takes "1" as connected.
#pragma once

#include <memory>
#include <string>

#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"

namespace jc {

class ConnectionChecker final : public Operation {
public:
    static std::shared_ptr<ConnectionChecker> init();

    void main() override;

    // The answer exactly as received; empty when nothing came.
    const std::string& returnString() const { return m_returnString; }
    void setReturnString(std::string v) { m_returnString = std::move(v); }

private:
    ConnectionChecker() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::string m_returnString;
};

}  // namespace jc
