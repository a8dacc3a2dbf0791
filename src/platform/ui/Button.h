// A button: a title and images per control state, in one of the platform's
// styles. Values for a state fall back to the normal state's.
#pragma once

#include <map>
#include <optional>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace jc {

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    static std::shared_ptr<Button> create() { return buttonWithType(ButtonType::Custom); }
    static std::shared_ptr<Button> initWithFrame(Rect frame);
    std::string className() const override { return "Button"; }

    ButtonType buttonType() const { return m_type; }

    void setTitleForState(std::optional<std::string> title, unsigned state);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColorForState(Color color, unsigned state);
    Color titleColorForState(unsigned state) const;
    void setImageForState(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> imageForState(unsigned state) const;
    void setBackgroundImageForState(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;

    // What the button shows in its current state.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The font and shadow of the title (the label is not a subview; the
    // painter draws the current title with it).
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    Font font() const { return m_titleLabel->font(); }
    void setFont(Font f) { m_titleLabel->setFont(std::move(f)); }

    Size sizeThatFits(Size size) const override;

protected:
    explicit Button(ButtonType type);

private:
    // The states are looked up exactly, then the normal state.
    template <class T>
    static const T* lookup(const std::map<unsigned, T>& m, unsigned state) {
        auto it = m.find(state);
        if (it == m.end() && (state & ControlStateDisabled))
            it = m.find(ControlStateDisabled);
        if (it == m.end() && (state & ControlStateSelected))
            it = m.find(ControlStateSelected);
        if (it == m.end() && (state & ControlStateHighlighted))
            it = m.find(ControlStateHighlighted);
        if (it == m.end())
            it = m.find(ControlStateNormal);
        return it == m.end() ? nullptr : &it->second;
    }

    ButtonType m_type;
    std::map<unsigned, std::optional<std::string>> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, std::shared_ptr<Image>> m_images;
    std::map<unsigned, std::shared_ptr<Image>> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
};

}  // namespace jc
