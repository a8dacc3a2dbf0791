/*
 * Turns a stack of navigation items into the views a bar shows. Any setter on an item calls back
 * to the bar that holds it, and the bar then drops its side and title views, makes or fetches them
 * anew from the top item and lays them out. Changes to the bar's own list go through setItems(),
 * which also keeps each item's weak link to its bar. The list's last entry is the top; the one
 * before it supplies the back button's text.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

namespace jc {

namespace {
// Margin at each end of the bar, and also the gap between a side view and the title.
constexpr double kSide = 5;
}

std::shared_ptr<NavigationItem> NavigationItem::initWithTitle(std::optional<std::string> title) {
    auto i = std::shared_ptr<NavigationItem>(new NavigationItem());
    i->m_title = std::move(title);
    return i;
}

// An item that is on no bar has nothing to rebuild, but the change is still marked.
void NavigationItem::changed() {
    // The item below the top one gives the back button its title, so any
    // item of a bar can change what it shows.
    if (auto b = m_bar.lock())
        b->rebuild();
    ui::markChanged();
}

void NavigationItem::setTitle(std::optional<std::string> t) {
    m_title = std::move(t);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> v) {
    m_titleView = std::move(v);
    changed();
}

void NavigationItem::setPrompt(std::optional<std::string> p) {
    m_prompt = std::move(p);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    m_left = std::move(item);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    m_right = std::move(item);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    m_back = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool on, bool) {
    m_hidesBack = on;
    changed();
}

NavigationBar::NavigationBar() : m_titleLabel(Label::create()) {
    setBackgroundColor({0.43, 0.52, 0.64, 1});
    m_titleLabel->setBackgroundColor(Color::clear());
    m_titleLabel->setTextColor(Color::white());
    m_titleLabel->setFont(Font::boldSystemFontOfSize(20));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    // Beside a back button a long title shrinks before it is cut.
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumFontSize(13);
    m_titleLabel->setOutletName("navigationTitle");
}

// The label is added once a shared_ptr owns the bar; inside the constructor shared_from_this()
// cannot work yet.
std::shared_ptr<NavigationBar> NavigationBar::create() {
    auto b = std::shared_ptr<NavigationBar>(new NavigationBar());
    b->setFrame({0, 0, 320, 44});
    b->addSubview(b->m_titleLabel);
    return b;
}

std::shared_ptr<NavigationBar> NavigationBar::initWithFrame(Rect frame) {
    auto b = create();
    b->setFrame(frame);
    return b;
}

// Old items let go of the bar only if they still point to it, so an item that another bar has
// taken since keeps its new link. The links are set before rebuild(), and an item present in both
// lists is unlinked and then linked again.
void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    for (auto& i : m_items)
        if (i->m_bar.lock().get() == this)
            i->m_bar.reset();
    m_items = std::move(items);
    auto self = std::static_pointer_cast<NavigationBar>(shared_from_this());
    for (auto& i : m_items)
        i->m_bar = self;
    rebuild();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated) {
    auto items = m_items;
    items.push_back(std::move(item));
    setItems(std::move(items), animated);
}

// Unlike the navigation controller's pop, this one takes the last remaining item too and leaves
// the bar empty. Null comes back when there was none.
std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool animated) {
    if (m_items.empty())
        return nullptr;
    auto items = m_items;
    auto top = items.back();
    items.pop_back();
    setItems(std::move(items), animated);
    return top;
}

void NavigationBar::setBarStyle(BarStyle s) {
    m_style = s;
    ui::markChanged();
}

// A tint with alpha 0 is stored but leaves the background as it is.
void NavigationBar::setTintColor(Color c) {
    m_tint = c;
    if (c.alpha > 0)
        setBackgroundColor(c);
    ui::markChanged();
}

// Also decides whether a back button exists at all: it needs two items, no left item on the top
// one and no request to hide it. The text is the lower item's back item title, else its own title,
// else "Back". With items titled Home and Detail the button reads "Home".
std::optional<std::string> NavigationBar::backButtonTitle() const {
    auto top = topItem();
    auto back = backItem();
    if (!top || !back || top->leftBarButtonItem() || top->hidesBackButton())
        return std::nullopt;
    if (back->backBarButtonItem() && back->backBarButtonItem()->title())
        return back->backBarButtonItem()->title();
    return back->title().value_or("Back");
}

// With a handler set, the bar does not touch its items itself; the handler's owner changes its
// stack and hands the new items back through setItems().
bool NavigationBar::pressBack() {
    if (!backButtonTitle())
        return false;
    if (m_backHandler)
        m_backHandler();
    else
        popNavigationItemAnimated(true);
    return true;
}

// Old views come off first, because the item shown may have changed and a custom view belongs to
// its item, not to the bar. Safe to call repeatedly: everything is derived again from the top
// item.
void NavigationBar::rebuild() {
    if (m_leftView)
        m_leftView->removeFromSuperview();
    if (m_rightView)
        m_rightView->removeFromSuperview();
    if (m_titleCustom)
        m_titleCustom->removeFromSuperview();
    m_leftView.reset();
    m_rightView.reset();
    m_titleCustom.reset();
    auto top = topItem();
    m_titleLabel->setText(top ? top->title().value_or("") : "");
    // Weak, because the item keeps the handler and the bar keeps the item; a strong pointer would
    // form a cycle that never frees either.
    std::weak_ptr<View> weakBar = weak_from_this();
    auto watch = [&](const std::shared_ptr<BarButtonItem>& item) {
        if (item)
            item->setChangeHandler([weakBar] {
                if (auto b = std::static_pointer_cast<NavigationBar>(weakBar.lock()))
                    b->rebuild();
            });
    };
    if (top) {
        watch(top->leftBarButtonItem());
        watch(top->rightBarButtonItem());
        if (auto left = top->leftBarButtonItem()) {
            m_leftView = left->customView() ? left->customView() : Toolbar::makeItemButton(left);
        } else if (auto back = backButtonTitle()) {
            auto b = Button::buttonWithType(ButtonType::Custom);
            b->setTitleForState(*back, ControlStateNormal);
            b->setFont(Font::boldSystemFontOfSize(12));
            b->setOutletName("backButton");
            std::weak_ptr<View> weak = weak_from_this();
            b->addAction(
                [weak](const std::shared_ptr<View>&) {
                    if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock()))
                        bar->pressBack();
                },
                ControlEventTouchUpInside, "back");
            // The button is as wide as its title asks but at least 50: a width of 38 becomes 50,
            // one of 72 stays. layoutSubviews() sets its place and its upper limit.
            Size s = b->sizeThatFits({});
            b->setFrame({0, 0, std::max(50.0, s.width), 30});
            m_leftView = b;
        }
        if (auto right = top->rightBarButtonItem())
            m_rightView = right->customView() ? right->customView() : Toolbar::makeItemButton(right);
        if (top->titleView())
            m_titleCustom = top->titleView();
    }
    if (m_leftView)
        addSubview(m_leftView);
    if (m_rightView)
        addSubview(m_rightView);
    if (m_titleCustom)
        addSubview(m_titleCustom);
    // The label keeps its text under a custom title view and is only hidden, so the two never show
    // together.
    m_titleLabel->setHidden(static_cast<bool>(m_titleCustom));
    // Laid out at once, so callers can read the new frames as soon as the setter returns.
    setNeedsLayout();
    layoutIfNeeded();
    ui::markChanged();
}

// Places the side views first, since the title gets what they leave. They keep their size, apart
// from the capped back button, and are centred in height: 30 high in a bar of 44 sits at y = 7.
void NavigationBar::layoutSubviews() {
    double w = frame().width, h = frame().height;
    double left = kSide, right = w - kSide;
    if (m_leftView) {
        Rect f = m_leftView->frame();
        // A back button takes at most about half the bar; its title is
        // shortened to fit (the button truncates it).
        if (m_leftView->outletName() == "backButton")
            f.width = std::min(f.width, std::max(50.0, std::floor((w - 2 * kSide) * 0.45)));
        m_leftView->setFrameDirect({kSide, (h - f.height) / 2, f.width, f.height});
        left = kSide + f.width + kSide;
    }
    if (m_rightView) {
        Rect f = m_rightView->frame();
        m_rightView->setFrameDirect({w - kSide - f.width, (h - f.height) / 2, f.width, f.height});
        right = w - kSide - f.width - kSide;
    }
    // The wider side sets the inset on both sides, which keeps the title centred on the bar. With
    // w = 320 and a back button capped at 139, left is 149 and right 315, so 22 points remain; a
    // title 100 wide does not fit and gets the 166 points from 149 to 315 instead.
    double inset = std::max(left, w - right);
    Rect title{inset, 0, std::max(0.0, w - 2 * inset), h};
    // Centred on the bar when it fits there; otherwise centred in the room
    // between the items, so it never runs under them.
    if (title.width < text::widthOf(m_titleLabel->text(), m_titleLabel->font()) && right > left)
        title = {left, 0, right - left, h};
    m_titleLabel->setFrameDirect(title);
    if (m_titleCustom) {
        Rect f = m_titleCustom->frame();
        m_titleCustom->setFrameDirect({(w - f.width) / 2, (h - f.height) / 2, f.width, f.height});
    }
}

}  // namespace jc
