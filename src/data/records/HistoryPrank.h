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
#include <string_view>
#include <utility>

#include "data/records/RecordTexts.h"
#include "platform/ui/View.h"

namespace jc {

class HistoryPrank {
public:
    // Plain creation comes with the panel view too.
    static std::shared_ptr<HistoryPrank> init();
    static std::shared_ptr<HistoryPrank> create() { return init(); }

    // Texts are views into the record: valid until the next change of any of
    // its texts. Setters copy what they are given.
    std::optional<std::string_view> title() const { return m_texts.get(kTitle); }
    void setTitle(std::optional<std::string_view> v) { m_texts.set(kTitle, v); }
    int32_t timestamp() const { return m_timestamp; }
    void setTimestamp(int32_t v) { m_timestamp = v; }
    std::optional<std::string_view> mp3path() const { return m_texts.get(kMp3path); }
    void setMp3path(std::optional<std::string_view> v) { m_texts.set(kMp3path, v); }
    std::optional<std::string_view> shareUrl() const { return m_texts.get(kShareUrl); }
    void setShareUrl(std::optional<std::string_view> v) { m_texts.set(kShareUrl, v); }
    const std::shared_ptr<View>& historyPrankView() const;
    void setHistoryPrankView(std::shared_ptr<View> v);
    std::optional<std::string_view> status() const { return m_texts.get(kStatus); }
    void setStatus(std::optional<std::string_view> v) { m_texts.set(kStatus, v); }
    std::optional<std::string_view> imagePath() const { return m_texts.get(kImagePath); }
    void setImagePath(std::optional<std::string_view> v) { m_texts.set(kImagePath, v); }
    std::optional<std::string_view> phone() const { return m_texts.get(kPhone); }
    void setPhone(std::optional<std::string_view> v) { m_texts.set(kPhone, v); }
    std::optional<std::string_view> phone2() const { return m_texts.get(kPhone2); }
    void setPhone2(std::optional<std::string_view> v) { m_texts.set(kPhone2, v); }

private:
    enum Text : size_t { kTitle, kMp3path, kShareUrl, kStatus, kImagePath, kPhone, kPhone2, kTextCount };
    // Room in the record for the texts of a usual entry (two addresses, a
    // path, a title and two numbers come to 150 to 200 bytes); more goes to
    // one heap block.
    static constexpr size_t kInlineTextBytes = 192;

    RecordTexts<kTextCount, kInlineTextBytes> m_texts;
    int32_t m_timestamp = 0;
    // Set by init: the panel is still to be made (once) when first asked for.
    bool m_panelToMake = false;
    mutable std::once_flag m_panelOnce;
    mutable std::shared_ptr<View> m_historyPrankView;
};

}  // namespace jc
