// Tabs: a bar of items at the bottom and the view of the selected controller
// above it. Only the selected tab's view is loaded and on screen; the others
// load when first selected.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

namespace jc {

// Declares a tabbed container built from three cooperating types. Items carry what a tab shows
// (title, image, badge, enabled flag), a bar view holds items and buttons and reports a choice as
// an int through a callback, and a view controller holds the child controllers, the bar and the
// selected index. A choice can come in as a tap through tapTab, which involves the delegate, or as
// a direct assignment through the two selection setters. Instances come from static factories,
// since the constructors are not public.
class TabBarController;

class TabBarItem {
public:
    static std::shared_ptr<TabBarItem> initWithTitle(std::optional<std::string> title, std::shared_ptr<Image> image,
                                                     int tag);
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> t);
    std::shared_ptr<Image> image() const { return m_image; }
    void setImage(std::shared_ptr<Image> i);
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    const std::optional<std::string>& badgeValue() const { return m_badge; }
    void setBadgeValue(std::optional<std::string> b);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

private:
    TabBarItem() = default;
    // Optional rather than plain strings, so that having no title or badge stays distinct from an
    // empty one.
    std::optional<std::string> m_title, m_badge;
    std::shared_ptr<Image> m_image;
    int m_tag = 0;
    bool m_enabled = true;
};

class TabBar : public View {
public:
    static std::shared_ptr<TabBar> create();
    std::string className() const override { return "TabBar"; }
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    std::shared_ptr<TabBarItem> selectedItem() const { return m_selected; }
    void setSelectedItem(std::shared_ptr<TabBarItem> item);
    // The button showing an item.
    std::shared_ptr<Button> buttonForItem(const std::shared_ptr<TabBarItem>& item) const;
    // There is a single slot: a new function replaces the earlier one, and an empty function
    // removes it.
    void setOnSelect(std::function<void(int)> fn) { m_onSelect = std::move(fn); }

protected:
    TabBar();
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::shared_ptr<TabBarItem> m_selected;
    std::function<void(int)> m_onSelect;
};

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(const std::shared_ptr<TabBarController>&,
                                                            const std::shared_ptr<ViewController>&) {
        // A delegate that does not override this lets the selection go ahead, so it can implement
        // just the notification below.
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(const std::shared_ptr<TabBarController>&,
                                                         const std::shared_ptr<ViewController>&) {}
};

class TabBarController : public ViewController {
public:
    static constexpr double kBarHeight = 49;
    static std::shared_ptr<TabBarController> create();
    ~TabBarController();
    std::string className() const override { return "TabBarController"; }

    // Hands out a reference to the live list. Copy it before a loop whose body may change the
    // tabs, or the iterators can go stale.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_children; }
    // The first becomes selected (or the one selected before, if still there).
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);
    std::shared_ptr<TabBar> tabBar();
    // As a tap on the tab's item: asks the delegate, selects, tells it.
    void tapTab(int index);

    // Null when no delegate was set or when it has since been destroyed, so test the result before
    // calling it.
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { m_delegate = std::move(d); }

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;
    Rect contentFrame();
    // The children's items changed.
    void refreshTabBar();

protected:
    TabBarController() = default;

private:
    void show(int index);
    std::vector<std::shared_ptr<ViewController>> m_children;
    // Index into m_children. A new controller holds -1, meaning no tab yet, so check the range
    // before indexing with it.
    int m_selected = -1;
    std::shared_ptr<TabBar> m_bar;
    // Weak, so a delegate that itself owns this controller does not form a reference cycle.
    // Whoever sets it has to keep it alive.
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
    // Optional, so that having no observer is distinct from any id, 0 included.
    std::optional<uint64_t> m_keyboardObserver;
};

}  // namespace jc
