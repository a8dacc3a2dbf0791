// One call the account made, as the service reports it. Made with its own
// panel view (320 x 414, yellow), which nothing shows. `phone2` is absent, empty
// or "(null)" when there is no second number.
//
// The panel view of a record made by init is made the first time it is asked
// for (on whichever thread asks), not with the record: a history answer makes
// thousands of records whose panels are never looked at, and making and
// freeing a view for each was a third of the reader's cost beyond the parser.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/View.h"

namespace jc {

class HistoryPrank {
public:
    // Plain creation comes with the panel view too.
    static std::shared_ptr<HistoryPrank> init();
    static std::shared_ptr<HistoryPrank> create() { return init(); }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> v) { m_title = std::move(v); }
    int32_t timestamp() const { return m_timestamp; }
    void setTimestamp(int32_t v) { m_timestamp = v; }
    const std::optional<std::string>& mp3path() const { return m_mp3path; }
    void setMp3path(std::optional<std::string> v) { m_mp3path = std::move(v); }
    const std::optional<std::string>& shareUrl() const { return m_shareUrl; }
    void setShareUrl(std::optional<std::string> v) { m_shareUrl = std::move(v); }
    const std::shared_ptr<View>& historyPrankView() const;
    void setHistoryPrankView(std::shared_ptr<View> v);
    const std::optional<std::string>& status() const { return m_status; }
    void setStatus(std::optional<std::string> v) { m_status = std::move(v); }
    const std::optional<std::string>& imagePath() const { return m_imagePath; }
    void setImagePath(std::optional<std::string> v) { m_imagePath = std::move(v); }
    const std::optional<std::string>& phone() const { return m_phone; }
    void setPhone(std::optional<std::string> v) { m_phone = std::move(v); }
    const std::optional<std::string>& phone2() const { return m_phone2; }
    void setPhone2(std::optional<std::string> v) { m_phone2 = std::move(v); }

private:
    std::optional<std::string> m_title;
    int32_t m_timestamp = 0;
    std::optional<std::string> m_mp3path;
    std::optional<std::string> m_shareUrl;
    // Set by init: the panel is still to be made (once) when first asked for.
    bool m_panelToMake = false;
    mutable std::once_flag m_panelOnce;
    mutable std::shared_ptr<View> m_historyPrankView;
    std::optional<std::string> m_status;
    std::optional<std::string> m_imagePath;
    std::optional<std::string> m_phone;
    std::optional<std::string> m_phone2;
};

}  // namespace jc
