/*
 * Builds bar items from a title, an image, a system item or a custom view, and passes their
 * changes and presses on. The setters here store the value and then call changed(), which marks
 * the interface as changed and tells the handler installed by the bar. They do not compare with
 * the old value, so setting the same one again notifies too.
 */
#include "platform/ui/BarButtonItem.h"

namespace jc {

std::shared_ptr<BarButtonItem> BarButtonItem::initWithTitle(std::optional<std::string> title,
                                                            BarButtonItemStyle style, Handler action) {
    auto i = std::shared_ptr<BarButtonItem>(new BarButtonItem());
    i->m_title = std::move(title);
    i->m_style = style;
    i->m_action = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithImage(std::shared_ptr<Image> image, BarButtonItemStyle style,
                                                            Handler action) {
    auto i = std::shared_ptr<BarButtonItem>(new BarButtonItem());
    i->m_image = std::move(image);
    i->m_style = style;
    i->m_action = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem item, Handler action) {
    auto i = std::shared_ptr<BarButtonItem>(new BarButtonItem());
    i->m_systemItem = item;
    // Done is the one item with its own style; Cancel, for example, comes out as Bordered.
    i->m_style = item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered;
    i->m_action = std::move(action);
    return i;
}

std::shared_ptr<BarButtonItem> BarButtonItem::initWithCustomView(std::shared_ptr<View> view) {
    auto i = std::shared_ptr<BarButtonItem>(new BarButtonItem());
    i->m_customView = std::move(view);
    return i;
}

void BarButtonItem::setTitle(std::optional<std::string> t) {
    m_title = std::move(t);
    changed();
}

void BarButtonItem::setImage(std::shared_ptr<Image> i) {
    m_image = std::move(i);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle s) {
    m_style = s;
    changed();
}

void BarButtonItem::setEnabled(bool on) {
    m_enabled = on;
    changed();
}

void BarButtonItem::setWidth(double w) {
    m_width = w;
    changed();
}

std::optional<std::string> BarButtonItem::displayTitle() const {
    // A system item takes precedence over the title: after setTitle("Log out") a Done item still
    // shows "Done", and one without text here, such as Trash, shows none.
    if (!m_systemItem)
        return m_title;
    switch (*m_systemItem) {
        case BarButtonSystemItem::Done:
            return "Done";
        case BarButtonSystemItem::Cancel:
            return "Cancel";
        case BarButtonSystemItem::Edit:
            return "Edit";
        case BarButtonSystemItem::Save:
            return "Save";
        case BarButtonSystemItem::Add:
            return "+";
        default:
            return std::nullopt;
    }
}

void BarButtonItem::changed() {
    ui::markChanged();
    if (m_changed) {
        // Called through a copy, because the handler may call setChangeHandler and so replace the
        // function while it runs.
        auto fn = m_changed;
        fn();
    }
}

bool BarButtonItem::press() {
    if (!m_enabled)
        return false;
    // Holds the item for the length of the call, since the action may make the bar drop its last
    // other reference.
    auto keep = shared_from_this();
    return m_action(keep);
}

}  // namespace jc
