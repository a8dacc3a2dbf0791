// The category list. Fetched in main() on a queue thread and handed to the
// target; without a target nothing receives it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/records/PrankCategory.h"
#include "data/service/AppContext.h"
#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class GetPrankCategories final : public Operation {
public:
    using Handler = Action<std::shared_ptr<GetPrankCategories>>;

    static std::shared_ptr<GetPrankCategories> initWithObj(Handler handler);

    void main() override;

    int32_t eid() const { return m_eid; }
    const std::vector<std::shared_ptr<PrankCategory>>& prankCategoriesArray() const {
        return m_prankCategoriesArray;
    }
    void setPrankCategoriesArray(std::vector<std::shared_ptr<PrankCategory>> v) {
        m_prankCategoriesArray = std::move(v);
    }
    // The answer as it came, kept for the log; empty until main() ran.
    const std::string& returnString() const;

private:
    GetPrankCategories() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    Handler m_handler;
    int32_t m_eid = 0;
    std::shared_ptr<XmlParser> m_parser;
    std::vector<std::shared_ptr<PrankCategory>> m_prankCategoriesArray;
};

}  // namespace jc
