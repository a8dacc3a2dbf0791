// The account's prank history. The address (with the account's token id and
// its verifier) is finished when the operation is made; the request goes out
// in main() on a queue thread. Handed to the target, or, when made without
// one, to the controller's getHistoryPranksLoaded().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/HistoryPrank.h"
#include "data/service/AppContext.h"
#include "platform/core/Action.h"
#include "platform/core/OperationQueue.h"

namespace jc {

class GetHistoryPranks final : public Operation {
public:
    using Handler = Action<std::shared_ptr<GetHistoryPranks>>;

    // `url` is the history endpoint (API_URL_GET_PRANK_HISTORY()).
    static std::shared_ptr<GetHistoryPranks> initWithObj(Handler handler, const std::string& url);
    // Token id only, no verifier, nothing escaped, no target.
    static std::shared_ptr<GetHistoryPranks> initWithUrl(const std::string& url);

    void main() override;

    // The finished address; none when it could not be formed.
    const std::optional<std::string>& urlGetString() const { return m_urlGetString; }
    const std::vector<std::shared_ptr<HistoryPrank>>& historyPrankArray() const {
        return m_historyPrankArray;
    }
    void setHistoryPrankArray(std::vector<std::shared_ptr<HistoryPrank>> v) {
        m_historyPrankArray = std::move(v);
    }

private:
    GetHistoryPranks() = default;

    std::weak_ptr<AppContext> m_appDelegate;
    Handler m_handler;
    std::optional<std::string> m_urlGetString;
    std::vector<std::shared_ptr<HistoryPrank>> m_historyPrankArray;
};

}  // namespace jc
