// The status of the call in progress. Made at each tick of the status poll;
// it asks for the controller's call id of that moment and fetches its answer
// while being made (the main thread waits); main() only hands it back to the
// controller's getPrankStatusLoaded().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/HistoryPrank.h"
#include "data/service/AppContext.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/XmlParser.h"

namespace jc {

class GetPrankStatus final : public Operation {
public:
    static std::shared_ptr<GetPrankStatus> init();

    void main() override;

    const std::vector<std::shared_ptr<HistoryPrank>>& historyPrankArray() const {
        return m_historyPrankArray;
    }
    void setHistoryPrankArray(std::vector<std::shared_ptr<HistoryPrank>> v) {
        m_historyPrankArray = std::move(v);
    }
    // The answer as it came, kept for the log.
    const std::string& returnString() const { return m_parser->data(); }
    const std::optional<std::string>& url() const { return m_url; }

private:
    GetPrankStatus() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    std::optional<std::string> m_url;
    std::shared_ptr<XmlParser> m_parser;
    std::vector<std::shared_ptr<HistoryPrank>> m_historyPrankArray;
};

}  // namespace jc
