// One prank of the catalogue. `image` is a slot for the image view showing
// its thumbnail; no maker of the record fills it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/ImageView.h"

namespace jc {

// A mutable holder handed around by shared pointer, so a change made through one holder is seen by
// the others. Nothing here locks, so threads that share a record must arrange their own order of
// access.
class PrankOption {
public:
    static std::shared_ptr<PrankOption> create() { return std::make_shared<PrankOption>(); }
    // Logs and keeps none of the three texts.
    static std::shared_ptr<PrankOption> initWithTitle(const std::optional<std::string>& title,
                                                      const std::optional<std::string>& link,
                                                      const std::optional<std::string>& imagePath);

    // Returned by reference to spare a copy. Copy the text if it has to survive a later setTitle()
    // or the end of the record.
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> v) { m_title = std::move(v); }
    const std::optional<std::string>& link() const { return m_link; }
    void setLink(std::optional<std::string> v) { m_link = std::move(v); }
    const std::optional<std::string>& imagePath() const { return m_imagePath; }
    void setImagePath(std::optional<std::string> v) { m_imagePath = std::move(v); }
    const std::shared_ptr<ImageView>& image() const { return m_image; }
    // The record becomes one more owner of the view and keeps it alive as long as the slot holds
    // it. Passing null gives up that share.
    void setImage(std::shared_ptr<ImageView> v) { m_image = std::move(v); }
    const std::optional<std::string>& shortname() const { return m_shortname; }
    void setShortname(std::optional<std::string> v) { m_shortname = std::move(v); }
    const std::optional<std::string>& catname() const { return m_catname; }
    void setCatname(std::optional<std::string> v) { m_catname = std::move(v); }
    int32_t timestamp() const { return m_timestamp; }
    void setTimestamp(int32_t v) { m_timestamp = v; }
    int32_t count() const { return m_count; }
    void setCount(int32_t v) { m_count = v; }
    float rating() const { return m_rating; }
    void setRating(float v) { m_rating = v; }

private:
    std::optional<std::string> m_title;
    std::optional<std::string> m_link;
    std::optional<std::string> m_imagePath;
    std::shared_ptr<ImageView> m_image;
    std::optional<std::string> m_shortname;
    std::optional<std::string> m_catname;
    // The numbers start at zero, so a value never set cannot be told from a real 0, whereas an
    // unset text reads as absent.
    int32_t m_timestamp = 0;
    int32_t m_count = 0;
    float m_rating = 0.0f;
};

}  // namespace jc
