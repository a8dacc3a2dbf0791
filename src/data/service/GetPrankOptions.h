// The prank-option catalogue, for all categories or one. Fetched in main() on
// a queue thread; handed to the target, or, when made without one, to the
// controller's getPrankOptionsLoaded().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/PrankOption.h"
#include "data/service/AppContext.h"
#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class GetPrankOptions final : public Operation {
public:
    using Handler = Action<std::shared_ptr<GetPrankOptions>>;

    static std::shared_ptr<GetPrankOptions> initWithObj(Handler handler, int32_t eid,
                                                        const std::optional<std::string>& categoryName);
    static std::shared_ptr<GetPrankOptions> initWithObj(Handler handler, int32_t eid);
    static std::shared_ptr<GetPrankOptions> initWithObj(Handler handler);
    static std::shared_ptr<GetPrankOptions> init();

    void main() override;

    int32_t eid() const { return m_eid; }
    const std::optional<std::string>& categoryName() const { return m_categoryName; }
    const std::vector<std::shared_ptr<PrankOption>>& prankOptionsArray() const { return m_prankOptionsArray; }
    void setPrankOptionsArray(std::vector<std::shared_ptr<PrankOption>> v) {
        m_prankOptionsArray = std::move(v);
    }
    // The answer as it came, kept for the log; empty until main() ran.
    const std::string& returnString() const;

private:
    GetPrankOptions() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    Handler m_handler;
    int32_t m_eid = 0;
    std::optional<std::string> m_categoryName;
    std::shared_ptr<XmlParser> m_parser;
    std::vector<std::shared_ptr<PrankOption>> m_prankOptionsArray;
};

}  // namespace jc
