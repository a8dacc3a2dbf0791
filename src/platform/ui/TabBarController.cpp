/*
 * Shows one child controller at a time above a bar of buttons, one for each child's tab item. A
 * button press reaches tapTab(), which asks the delegate, and then show(), which swaps the child
 * views and sends the appearance calls. Selecting from code goes straight to show(), so the
 * delegate is not asked or told. Before the view is loaded only the index is recorded, and
 * loadView() later attaches the selected child. Callbacks hold the bar and the controller weakly,
 * so both must be owned by shared pointers.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ContainerView.h"
#include "platform/ui/Window.h"

namespace jc {

std::shared_ptr<TabBarItem> TabBarItem::initWithTitle(std::optional<std::string> title, std::shared_ptr<Image> image,
                                                      int tag) {
    auto i = std::shared_ptr<TabBarItem>(new TabBarItem());
    i->m_title = std::move(title);
    i->m_image = std::move(image);
    i->m_tag = tag;
    return i;
}

void TabBarItem::setTitle(std::optional<std::string> t) {
    m_title = std::move(t);
    ui::markChanged();
}

void TabBarItem::setImage(std::shared_ptr<Image> i) {
    m_image = std::move(i);
    ui::markChanged();
}

void TabBarItem::setBadgeValue(std::optional<std::string> b) {
    m_badge = std::move(b);
    ui::markChanged();
}

void TabBarItem::setEnabled(bool on) {
    m_enabled = on;
    ui::markChanged();
}

TabBar::TabBar() { setBackgroundColor({0.1, 0.1, 0.1, 1}); }

std::shared_ptr<TabBar> TabBar::create() {
    auto b = std::shared_ptr<TabBar>(new TabBar());
    b->setFrame({0, 0, 320, TabBarController::kBarHeight});
    return b;
}

// Replaces the buttons along with the items, so that both lists have the same length and order.
// setSelectedItem() and buttonForItem() use an item's index to find its button and rely on this.
void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    for (auto& b : m_buttons)
        b->removeFromSuperview();
    m_buttons.clear();
    m_items = std::move(items);
    for (size_t i = 0; i < m_items.size(); i++) {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTitleForState(m_items[i]->title(), ControlStateNormal);
        b->setImageForState(m_items[i]->image(), ControlStateNormal);
        b->setFont(Font::boldSystemFontOfSize(10));
        b->setEnabled(m_items[i]->isEnabled());
        b->setSelected(m_items[i] == m_selected);
        // The bar owns the button and the button owns this action, so a strong reference would
        // keep the bar alive in a cycle.
        std::weak_ptr<View> weak = weak_from_this();
        int index = int(i);
        b->addAction(
            [weak, index](const std::shared_ptr<View>&) {
                auto bar = std::static_pointer_cast<TabBar>(weak.lock());
                if (bar && bar->m_onSelect)
                    bar->m_onSelect(index);
            },
            ControlEventTouchUpInside, "selectTab");
        m_buttons.push_back(b);
        addSubview(b);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void TabBar::setSelectedItem(std::shared_ptr<TabBarItem> item) {
    m_selected = std::move(item);
    for (size_t i = 0; i < m_items.size(); i++)
        m_buttons[i]->setSelected(m_items[i] == m_selected);
    ui::markChanged();
}

std::shared_ptr<Button> TabBar::buttonForItem(const std::shared_ptr<TabBarItem>& item) const {
    for (size_t i = 0; i < m_items.size(); i++)
        if (m_items[i] == item)
            return m_buttons[i];
    return nullptr;
}

void TabBar::layoutSubviews() {
    // Avoids dividing by zero. Otherwise the buttons share the width equally: four in 320 points
    // get 80 each, the third starting at 160.
    if (m_buttons.empty())
        return;
    double w = frame().width / double(m_buttons.size());
    for (size_t i = 0; i < m_buttons.size(); i++)
        m_buttons[i]->setFrameDirect({w * double(i), 0, w, frame().height});
}

std::shared_ptr<TabBarController> TabBarController::create() {
    return std::shared_ptr<TabBarController>(new TabBarController());
}

TabBarController::~TabBarController() {
    // The observer is registered with the shared notification center, which outlives this
    // controller, so it has to be taken out here.
    if (m_keyboardObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_keyboardObserver);
}

// Created on first use, so the bar can be reached before the view is loaded; loadView() then
// places this same bar.
std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!m_bar) {
        m_bar = TabBar::create();
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_bar->setOnSelect([weak](int index) {
            if (auto tab = std::static_pointer_cast<TabBarController>(weak.lock()))
                tab->tapTab(index);
        });
    }
    return m_bar;
}

Rect TabBarController::contentFrame() {
    Rect b = view()->bounds();
    // The child gets everything above the bar, and a view lower than the bar gives height 0
    // instead of a negative one.
    return {0, 0, b.width, std::max(0.0, b.height - kBarHeight)};
}

void TabBarController::loadView() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto v = ContainerView::make(Screen::applicationFrame(), [weak] {
        // On layout only a child whose view is already loaded is resized, so a layout pass does
        // not force a view to load.
        auto tab = std::static_pointer_cast<TabBarController>(weak.lock());
        if (auto sel = tab ? tab->selectedViewController() : nullptr; sel && sel->isViewLoaded())
            sel->view()->setFrame(tab->contentFrame());
    });
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // The view must be set before contentFrame() is used further down, since that asks for view().
    setView(v);
    auto bar = tabBar();
    bar->setFrame({0, v->frame().height - kBarHeight, v->frame().width, kBarHeight});
    bar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    v->addSubview(bar);
    // The keyboard comes up over the tab bar: while it is up the bar is put
    // away, so that nothing counts its items as shown and reachable.
    if (!m_keyboardObserver)
        m_keyboardObserver = NotificationCenter::defaultCenter().addObserver(
            Window::kKeyboardVisibilityDidChangeNotification, [weak](const Notification& n) {
                auto tab = std::static_pointer_cast<TabBarController>(weak.lock());
                if (!tab || !tab->isViewLoaded())
                    return;
                auto window = tab->view()->window();
                // The notification can come from any window, so the bar follows the keyboard of
                // its own window only.
                if (window && n.object.get() == static_cast<void*>(window.get()))
                    tab->tabBar()->setHidden(window->isKeyboardVisible());
            });
    refreshTabBar();
    if (auto sel = selectedViewController()) {
        auto cv = sel->view();
        cv->setFrame(contentFrame());
        // Inserted below the bar so that the bar stays on top; show() does the same.
        v->insertSubviewBelowSubview(cv, bar);
    }
}

void TabBarController::refreshTabBar() {
    auto bar = tabBar();
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : m_children)
        items.push_back(c->tabBarItem());
    // Items go in before the selection, because setSelectedItem() marks buttons that setItems()
    // has just made.
    bar->setItems(items);
    auto sel = selectedViewController();
    bar->setSelectedItem(sel ? sel->tabBarItem() : nullptr);
}

std::vector<std::shared_ptr<ViewController>> TabBarController::visibleChildren() const {
    if (auto sel = selectedViewController())
        return {sel};
    return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (m_selected < 0 || size_t(m_selected) >= m_children.size())
        return nullptr;
    return m_children[size_t(m_selected)];
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool) {
    // Read before the list is replaced, while m_selected still matches it; the pointer also keeps
    // a dropped child alive through its removal below.
    auto old = selectedViewController();
    bool onScreen = isViewLoaded() && isVisible();
    // Only children that leave lose their parent, and only if it is still this controller, so a
    // child already moved to another parent is left alone.
    for (auto& c : m_children)
        if (std::find(vcs.begin(), vcs.end(), c) == vcs.end() && c->parentViewController().get() == this)
            c->clearParentViewController();
    m_children = std::move(vcs);
    for (auto& c : m_children)
        c->setParentViewController(shared_from_this());
    auto it = std::find(m_children.begin(), m_children.end(), old);
    // A selected child that stays remains selected at its new place; otherwise the first one is
    // taken. With B selected in A, B, C, the list C, B gives 1 and the list A, C gives 0.
    int index = it != m_children.end() ? int(it - m_children.begin()) : (m_children.empty() ? -1 : 0);
    // A dropped child that was on screen gets its disappearance calls around the removal, since
    // show() will no longer know of it.
    if (old && it == m_children.end() && isViewLoaded()) {
        if (onScreen)
            old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        if (onScreen)
            old->endAppearanceTransition();
    }
    // The old index must not be read against the new list. With it cleared, show() finds no
    // outgoing child.
    m_selected = -1;
    if (isViewLoaded())
        refreshTabBar();
    show(index);
}

void TabBarController::show(int index) {
    if (index < 0 || size_t(index) >= m_children.size()) {
        m_selected = -1;
        return;
    }
    // Must be read before m_selected is overwritten, as it is looked up through that index.
    auto from = selectedViewController();
    auto to = m_children[size_t(index)];
    m_selected = index;
    if (isViewLoaded())
        tabBar()->setSelectedItem(to->tabBarItem());
    if (from == to || !isViewLoaded())
        return;
    bool onScreen = isVisible();
    // The order matters: the old child is told it will go, the new view is loaded and sized, the
    // new child is told it will appear, the views are swapped, and only then do both transitions
    // end. Off screen, the views are swapped without these calls.
    if (from && onScreen)
        from->beginAppearanceTransition(false, false);
    auto tv = to->view();
    tv->setFrame(contentFrame());
    if (onScreen)
        to->beginAppearanceTransition(true, false);
    if (from && from->isViewLoaded())
        from->view()->removeFromSuperview();
    view()->insertSubviewBelowSubview(tv, tabBar());
    if (from && onScreen)
        from->endAppearanceTransition();
    if (onScreen)
        to->endAppearanceTransition();
}

void TabBarController::setSelectedIndex(int index) { show(index); }

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    auto it = std::find(m_children.begin(), m_children.end(), vc);
    if (it != m_children.end())
        show(int(it - m_children.begin()));
}

void TabBarController::tapTab(int index) {
    if (index < 0 || size_t(index) >= m_children.size())
        return;
    auto vc = m_children[size_t(index)];
    // Holds the controller for the whole call, since a delegate callback could release its last
    // other owner.
    auto self = std::static_pointer_cast<TabBarController>(shared_from_this());
    // The delegate can refuse the tap. It is asked before the enabled check, so it also hears of
    // taps on a disabled tab.
    if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(self, vc))
        return;
    if (!vc->tabBarItem()->isEnabled())
        return;
    if (index == m_selected) {
        // Tapping the selected tab of a stack goes back to its root.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc))
            nav->popToRootViewControllerAnimated(true);
    } else {
        show(index);
    }
    // Fetched again because the delegate may have changed or gone during the switch. It is also
    // told when the selected tab is tapped again.
    if (auto d = delegate())
        d->tabBarControllerDidSelectViewController(self, vc);
}

}  // namespace jc
