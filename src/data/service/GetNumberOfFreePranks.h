// The free-token count of this device. main() reads the controller's device
// id on the queue thread, makes the request and hands the operation to the
// controller's getNumberOfFreePranksLoaded().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class GetNumberOfFreePranks final : public Operation {
public:
    static std::shared_ptr<GetNumberOfFreePranks> init();

    void main() override;

    int32_t freePranks() const { return m_freePranks; }
    void setFreePranks(int32_t v) { m_freePranks = v; }
    bool success() const { return m_success; }
    void setSuccess(bool v) { m_success = v; }
    // The answer as it came, kept for the log; empty until main() ran.
    const std::string& returnString() const;

private:
    GetNumberOfFreePranks() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::shared_ptr<XmlParser> m_parser;
    int32_t m_freePranks = 0;
    bool m_success = false;
};

}  // namespace jc
