#include "platform/ui/ImageView.h"

namespace jc {

ImageView::ImageView() { setUserInteractionEnabled(false); }

std::shared_ptr<ImageView> ImageView::create() { return std::shared_ptr<ImageView>(new ImageView()); }

std::shared_ptr<ImageView> ImageView::initWithFrame(Rect frame) {
    auto v = create();
    v->setFrame(frame);
    return v;
}

std::shared_ptr<ImageView> ImageView::initWithImage(std::shared_ptr<Image> image) {
    auto v = create();
    if (image)
        v->setFrame({0, 0, image->size().width, image->size().height});
    v->setImage(std::move(image));
    return v;
}

bool ImageView::finishImageLoad(uint64_t ticket, std::shared_ptr<Image> image) {
    if (ticket != m_imageTicket)
        return false;
    setImage(std::move(image));
    return true;
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    // Whatever is put in the view now wins over a load still under way.
    ++m_imageTicket;
    m_image = std::move(image);
    // A cell places its image view by the image's size.
    if (auto s = superview()) {
        s->setNeedsLayout();
        if (auto ss = s->superview())
            ss->setNeedsLayout();
    }
    ui::markChanged();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
    m_highlightedImage = std::move(image);
    ui::markChanged();
}

void ImageView::setHighlighted(bool on) {
    m_highlighted = on;
    ui::markChanged();
}

}  // namespace jc
