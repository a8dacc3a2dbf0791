// One prank shown on its own screen: a completed call, a history entry or a
// shared prank of the library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/View.h"

namespace jc {

// Declared only, because the header names the type just inside a shared pointer reference. The
// .cpp includes the full definition, which it needs to read the fields.
class HistoryPrank;

// Gathers what the screen shows in one mutable record. The texts are strings of its own:
// copyDataFromHistoryPrank() passes them through ownedText(), so they stay valid after the history
// entry changes or goes away. The view alone is shared with the entry.
class SinglePrank {
public:
    // Starts with absent texts, no view and zero numbers. Fields that the history copy skips stay
    // that way until a setter fills them.
    static std::shared_ptr<SinglePrank> create() { return std::make_shared<SinglePrank>(); }
    // Takes the nine fields a history entry has (texts and panel view shared);
    // cid, shortname, hits, rating, prankid and user keep their values.
    void copyDataFromHistoryPrank(const std::shared_ptr<HistoryPrank>& h);

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> v) { m_title = std::move(v); }
    int32_t timestamp() const { return m_timestamp; }
    void setTimestamp(int32_t v) { m_timestamp = v; }
    const std::optional<std::string>& mp3path() const { return m_mp3path; }
    void setMp3path(std::optional<std::string> v) { m_mp3path = std::move(v); }
    const std::optional<std::string>& shareUrl() const { return m_shareUrl; }
    void setShareUrl(std::optional<std::string> v) { m_shareUrl = std::move(v); }
    const std::shared_ptr<View>& historyPrankView() const { return m_historyPrankView; }
    // After a history copy both records point to the same view, so a change to that view shows
    // through either. Replacing the pointer here leaves the entry's own pointer as it was.
    void setHistoryPrankView(std::shared_ptr<View> v) { m_historyPrankView = std::move(v); }
    const std::optional<std::string>& status() const { return m_status; }
    void setStatus(std::optional<std::string> v) { m_status = std::move(v); }
    const std::optional<std::string>& imagePath() const { return m_imagePath; }
    void setImagePath(std::optional<std::string> v) { m_imagePath = std::move(v); }
    const std::optional<std::string>& cid() const { return m_cid; }
    void setCid(std::optional<std::string> v) { m_cid = std::move(v); }
    const std::optional<std::string>& phone() const { return m_phone; }
    void setPhone(std::optional<std::string> v) { m_phone = std::move(v); }
    const std::optional<std::string>& phone2() const { return m_phone2; }
    void setPhone2(std::optional<std::string> v) { m_phone2 = std::move(v); }
    const std::optional<std::string>& shortname() const { return m_shortname; }
    void setShortname(std::optional<std::string> v) { m_shortname = std::move(v); }
    // Survives a history copy: a record with 12 hits that is refilled from another entry still
    // says 12, so start from create() when old values must not carry over.
    int32_t hits() const { return m_hits; }
    void setHits(int32_t v) { m_hits = v; }
    float rating() const { return m_rating; }
    void setRating(float v) { m_rating = v; }
    int32_t prankid() const { return m_prankid; }
    void setPrankid(int32_t v) { m_prankid = v; }
    const std::optional<std::string>& user() const { return m_user; }
    void setUser(std::optional<std::string> v) { m_user = std::move(v); }

private:
    std::optional<std::string> m_title;
    int32_t m_timestamp = 0;
    std::optional<std::string> m_mp3path;
    std::optional<std::string> m_shareUrl;
    std::shared_ptr<View> m_historyPrankView;
    std::optional<std::string> m_status;
    std::optional<std::string> m_imagePath;
    // Sits among the copied fields but is not one of them, so a new field added here is not copied
    // until copyDataFromHistoryPrank() names it as well.
    std::optional<std::string> m_cid;
    std::optional<std::string> m_phone;
    std::optional<std::string> m_phone2;
    std::optional<std::string> m_shortname;
    int32_t m_hits = 0;
    float m_rating = 0.0f;
    int32_t m_prankid = 0;
    std::optional<std::string> m_user;
};

}  // namespace jc
