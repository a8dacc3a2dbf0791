// The daily number of free tokens, as the service's text answer. Fetched in
// main() on a queue thread; handed to the controller's
// getDefaultNumberOfPranksLoaded().
#pragma once

#include <memory>
#include <string>

#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"

namespace jc {

class GetDefaultNumberOfPranks final : public Operation {
public:
    static std::shared_ptr<GetDefaultNumberOfPranks> init();

    void main() override;

    // The answer exactly as received; empty when nothing came.
    const std::string& returnString() const { return m_returnString; }
    void setReturnString(std::string v) { m_returnString = std::move(v); }

private:
    GetDefaultNumberOfPranks() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::string m_returnString;
};

}  // namespace jc
