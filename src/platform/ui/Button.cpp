/*
 * Keeps a button's titles, colours and images in maps keyed by control-state bits, and answers
 * queries through the header's lookup: the exact state first, then disabled, selected, highlighted
 * and normal. The setters for these maps end in ui::markChanged. Measuring reads the maps again
 * for the state of the moment, so sizeThatFits can change when the state does.
 */
#include "platform/ui/Button.h"

#include <algorithm>

namespace jc {

Button::Button(ButtonType type) : m_type(type), m_titleLabel(Label::create()) {
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    if (type == ButtonType::RoundedRect) {
        m_titleLabel->setFont(Font::boldSystemFontOfSize(15));
        // Disabled or selected alone has no colour of its own here, so the lookup ends at this
        // one.
        m_titleColors[ControlStateNormal] = {0.196, 0.31, 0.522, 1};
        m_titleColors[ControlStateHighlighted] = Color::white();
        setBackgroundColor(Color::white());
    } else {
        m_titleLabel->setFont(Font::boldSystemFontOfSize(18));
        m_titleColors[ControlStateNormal] = Color::white();
    }
    switch (type) {
        case ButtonType::DetailDisclosure:
        case ButtonType::ContactAdd:
            setFrame({0, 0, 29, 31});
            break;
        case ButtonType::InfoLight:
        case ButtonType::InfoDark:
            setFrame({0, 0, 18, 19});
            break;
        default:
            break;
    }
}

// The constructor is protected, which std::make_shared cannot reach, hence the plain new.
std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::shared_ptr<Button>(new Button(type)); }

std::shared_ptr<Button> Button::initWithFrame(Rect frame) {
    auto b = create();
    b->setFrame(frame);
    return b;
}

void Button::setTitleForState(std::optional<std::string> title, unsigned s) {
    m_titles[s] = std::move(title);
    // The label takes the title of the current state, not of s: setting a highlighted title on a
    // normal button leaves its text as it was.
    m_titleLabel->setText(currentTitle().value_or(""));
    ui::markChanged();
}

std::optional<std::string> Button::titleForState(unsigned s) const {
    auto* t = lookup(m_titles, s);
    // A stored nullopt counts as found, so a state set to no title shows none instead of falling
    // back to the normal title.
    return t ? *t : std::nullopt;
}

void Button::setTitleColorForState(Color color, unsigned s) {
    m_titleColors[s] = color;
    ui::markChanged();
}

Color Button::titleColorForState(unsigned s) const {
    auto* c = lookup(m_titleColors, s);
    return c ? *c : Color::white();
}

void Button::setImageForState(std::shared_ptr<Image> image, unsigned s) {
    m_images[s] = std::move(image);
    ui::markChanged();
}

std::shared_ptr<Image> Button::imageForState(unsigned s) const {
    auto* i = lookup(m_images, s);
    return i ? *i : nullptr;
}

void Button::setBackgroundImageForState(std::shared_ptr<Image> image, unsigned s) {
    m_backgroundImages[s] = std::move(image);
    ui::markChanged();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned s) const {
    auto* i = lookup(m_backgroundImages, s);
    return i ? *i : nullptr;
}

Size Button::sizeThatFits(Size) const {
    Size t = text::sizeWithFont(currentTitle().value_or(""), font());
    Size img = currentImage() ? currentImage()->size() : Size{};
    // Title and image sit side by side: a 40 x 18 title with a 16 x 16 image gives 40 + 16 + 20 =
    // 76 by 18 + 12 = 30.
    return {t.width + img.width + 20, std::max({t.height, img.height}) + 12};
}

}  // namespace jc
