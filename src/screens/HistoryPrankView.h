// The panel of one completed call: its share address and recording. The
// controller makes one from the interface file "HistoryPrankView" after each
// completed recorded call; nothing shows it.
#pragma once

#include "platform/ui/ViewController.h"

namespace jc {

class HistoryPrankView : public ViewController {
public:
    static std::shared_ptr<HistoryPrankView> initWithNibName(std::optional<std::string> nibName) {
        return ViewController::make<HistoryPrankView>(std::move(nibName));
    }
    std::string className() const override { return "HistoryPrankView"; }

    const std::optional<std::string>& shareUrl() const { return m_shareUrl; }
    void setShareUrl(std::optional<std::string> v) { m_shareUrl = std::move(v); }
    const std::optional<std::string>& mp3Url() const { return m_mp3Url; }
    void setMp3Url(std::optional<std::string> v) { m_mp3Url = std::move(v); }
    const std::optional<std::string>& prankTitleString() const { return m_prankTitleString; }
    void setPrankTitleString(std::optional<std::string> v) { m_prankTitleString = std::move(v); }

protected:
    friend class ViewController;
    HistoryPrankView() = default;

private:
    std::optional<std::string> m_shareUrl;
    std::optional<std::string> m_mp3Url;
    std::optional<std::string> m_prankTitleString;
};

}  // namespace jc
