// The navigation bar and its items. A bar shows its top item: the title in
// the middle, the left item (or, when there is none and the item below has
// one to go back to, a back button) and the right item. A bar that belongs
// to a navigation controller pops the controller when its back button is
// pressed; a bar on its own pops its top item.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"

namespace jc {

class NavigationBar;

class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
public:
    static std::shared_ptr<NavigationItem> initWithTitle(std::optional<std::string> title);

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> t);
    std::shared_ptr<View> titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> v);
    const std::optional<std::string>& prompt() const { return m_prompt; }
    void setPrompt(std::optional<std::string> p);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    // The item the next screen's back button shows (its title by default).
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool on, bool animated = false);

private:
    friend class NavigationBar;
    NavigationItem() = default;
    void changed();
    std::optional<std::string> m_title, m_prompt;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<BarButtonItem> m_left, m_right, m_back;
    bool m_hidesBack = false;
    std::weak_ptr<NavigationBar> m_bar;
};

class NavigationBar : public View {
public:
    static std::shared_ptr<NavigationBar> create();
    static std::shared_ptr<NavigationBar> initWithFrame(Rect frame);
    std::string className() const override { return "NavigationBar"; }

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    std::shared_ptr<NavigationItem> backItem() const {
        return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2];
    }
    BarStyle barStyle() const { return m_style; }
    void setBarStyle(BarStyle s);
    Color tintColor() const { return m_tint; }
    void setTintColor(Color c);

    // The views on the bar now (tests, the driver).
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<View> leftView() const { return m_leftView; }
    std::shared_ptr<View> rightView() const { return m_rightView; }
    // The back button's text, when one shows.
    std::optional<std::string> backButtonTitle() const;
    // Presses the back button as a tap would.
    bool pressBack();

    // The navigation controller takes the back button.
    void setBackHandler(std::function<void()> handler) { m_backHandler = std::move(handler); }
    void rebuild();

protected:
    NavigationBar();
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<NavigationItem>> m_items;
    BarStyle m_style = BarStyle::Default;
    Color m_tint = Color::clear();
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<View> m_leftView, m_rightView, m_titleCustom;
    std::function<void()> m_backHandler;
};

}  // namespace jc
