// Places a prank call: the address is built when the operation is made, the
// request goes out in main() on a queue thread, and the controller's
// sendPrankLoaded() receives the call id (or a short error code) and the
// token count the answer carries.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"

namespace jc {

class SendPrank final : public Operation {
public:
    // Main thread: reads the controller's signed-in flag, account and device id.
    static std::shared_ptr<SendPrank> initWithShortname(const std::string& shortname,
                                                        const std::string& phone,
                                                        const std::optional<std::string>& cid, int32_t rec);

    void main() override;

    // Removes every "(", ")", "-" and space.
    std::string stripPhoneNumber(const std::string& phone) const;

    // The finished, escaped address; none when it could not be formed.
    const std::optional<std::string>& url() const { return m_url; }
    const std::optional<std::string>& cid() const { return m_cid; }
    void setCid(std::optional<std::string> v) { m_cid = std::move(v); }
    int32_t freePranks() const { return m_freePranks; }
    void setFreePranks(int32_t v) { m_freePranks = v; }
    bool success() const { return m_success; }
    void setSuccess(bool v) { m_success = v; }
    const std::string& returnString() const { return m_returnString; }  // stays empty
    void setReturnString(std::string v) { m_returnString = std::move(v); }
    const std::weak_ptr<AppContext>& appDelegate() const { return m_appDelegate; }

private:
    SendPrank() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::optional<std::string> m_url;
    std::optional<std::string> m_cid;
    int32_t m_freePranks = 0;
    bool m_success = false;
    std::string m_returnString;
};

}  // namespace jc
