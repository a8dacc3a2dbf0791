// A toolbar: a row of bar items, laid out as buttons (flexible spaces share
// what is left of the width).
#pragma once

#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

namespace jc {

enum class BarStyle { Default, Black, BlackTranslucent };

class Toolbar : public View {
public:
    static std::shared_ptr<Toolbar> create();
    static std::shared_ptr<Toolbar> initWithFrame(Rect frame);
    std::string className() const override { return "Toolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    BarStyle barStyle() const { return m_style; }
    void setBarStyle(BarStyle s);
    Color tintColor() const { return m_tint; }
    void setTintColor(Color c);
    // The view that shows an item (its button or custom view).
    std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item) const;

    // Makes the button that shows an item on a bar (toolbars and navigation bars).
    static std::shared_ptr<Button> makeItemButton(const std::shared_ptr<BarButtonItem>& item, bool backStyle = false);

protected:
    Toolbar();
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> m_items;
    std::vector<std::shared_ptr<View>> m_itemViews;
    BarStyle m_style = BarStyle::Default;
    Color m_tint = Color::clear();
};

}  // namespace jc
