// A view that shows an image, scaled by its content mode.
#pragma once

#include <cstdint>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace jc {

class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create();
    static std::shared_ptr<ImageView> initWithFrame(Rect frame);
    // The frame takes the image's size at (0, 0).
    static std::shared_ptr<ImageView> initWithImage(std::shared_ptr<Image> image);
    std::string className() const override { return "ImageView"; }

    std::shared_ptr<Image> image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);

    // Loading an image into the view (main thread): beginImageLoad() marks
    // the start of a load and gives its ticket; finishImageLoad() shows what
    // the load brought only when nothing was put in the view and no other
    // load began since, so a reused cell never shows the picture of the row
    // it showed before. True when shown.
    uint64_t beginImageLoad() { return ++m_imageTicket; }
    bool finishImageLoad(uint64_t ticket, std::shared_ptr<Image> image);
    std::shared_ptr<Image> highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    // The image on screen now.
    std::shared_ptr<Image> currentImage() const {
        return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    }
    Size sizeThatFits(Size) const override { return m_image ? m_image->size() : Size{}; }

protected:
    ImageView();

private:
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted = false;
    uint64_t m_imageTicket = 0;
};

}  // namespace jc
