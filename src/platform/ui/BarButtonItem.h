// An item of a navigation bar or toolbar. Not a view: the bar that shows it
// makes a button for it, whose tap calls the item's action.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TargetAction.h"
#include "platform/ui/View.h"

namespace jc {

// Plain is what an item has when its maker sets no style, as with a custom view.
enum class BarButtonItemStyle { Plain, Bordered, Done };
// displayTitle() gives text for the first five; the rest, from FlexibleSpace on, give none.
enum class BarButtonSystemItem {
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward
};

// Items live in shared pointers, because press() takes one to itself and hands it to the action as
// the sender.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Handler = TargetAction<BarButtonItem>;
    virtual ~BarButtonItem() = default;

    static std::shared_ptr<BarButtonItem> initWithTitle(std::optional<std::string> title, BarButtonItemStyle style,
                                                        Handler action = {});
    static std::shared_ptr<BarButtonItem> initWithImage(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                        Handler action = {});
    static std::shared_ptr<BarButtonItem> initWithBarButtonSystemItem(BarButtonSystemItem item, Handler action = {});
    static std::shared_ptr<BarButtonItem> initWithCustomView(std::shared_ptr<View> view);

    // Target-action helpers: BarButtonItem::action(self, &Screen::logout).
    template <class T, class B>
    static Handler action(const std::shared_ptr<T>& target, void (B::*member)(), std::string name = {}) {
        // The target is passed as a weak pointer, so a screen that owns the item need not end up
        // in a reference cycle with it. T and B are separate so that a method inherited from a
        // base class can be named with a derived target.
        return Handler::make(std::weak_ptr<T>(target), member, std::move(name));
    }
    // For methods that take the sender; S is deduced from the method's parameter.
    template <class T, class B, class S>
    static Handler action(const std::shared_ptr<T>& target, void (B::*member)(const std::shared_ptr<S>&),
                          std::string name = {}) {
        return Handler::make(std::weak_ptr<T>(target), member, std::move(name));
    }
    // Template deduction does not convert between pointer kinds, so a caller holding a weak
    // pointer needs this overload. It takes methods without a parameter.
    template <class T, class B>
    static Handler action(const std::weak_ptr<T>& target, void (B::*member)(), std::string name = {}) {
        return Handler::make(target, member, std::move(name));
    }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> t);
    std::shared_ptr<Image> image() const { return m_image; }
    void setImage(std::shared_ptr<Image> i);
    BarButtonItemStyle style() const { return m_style; }
    void setStyle(BarButtonItemStyle s);
    // Set by initWithBarButtonSystemItem alone and fixed afterwards; empty for items made the
    // other ways.
    std::optional<BarButtonSystemItem> systemItem() const { return m_systemItem; }
    // The text a system item shows ("Done", "Cancel", ...), else the title.
    std::optional<std::string> displayTitle() const;
    std::shared_ptr<View> customView() const { return m_customView; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    double width() const { return m_width; }
    void setWidth(double w);
    Color tintColor() const { return m_tint; }
    void setTintColor(Color c) { m_tint = c; }
    const Handler& handler() const { return m_action; }
    // Sends no change notice: press() reads the action at each call, so a new one counts from the
    // next press.
    void setAction(Handler a) { m_action = std::move(a); }

    // A tap on the item: its action, when enabled.
    bool press();
    // The bar showing the item hears of its changes here.
    void setChangeHandler(std::function<void()> fn) { m_changed = std::move(fn); }

private:
    // Private, so outside code goes through the init functions, which put the item in a shared
    // pointer; shared_from_this() in press() would throw without one.
    BarButtonItem() = default;
    std::optional<std::string> m_title;
    std::shared_ptr<Image> m_image;
    BarButtonItemStyle m_style = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> m_systemItem;
    std::shared_ptr<View> m_customView;
    bool m_enabled = true;
    int m_tag = 0;
    double m_width = 0;
    Color m_tint = Color::clear();
    Handler m_action;
    // A single slot: setting a new handler ends the notices to the previous one, and an empty
    // function ends them altogether.
    std::function<void()> m_changed;
    void changed();
};

}  // namespace jc
