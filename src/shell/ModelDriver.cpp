/*
 * Automation acts on the model here much as a finger or keyboard would. A target string is
 * resolved to a view, the view is checked for being reachable, and the tap goes in through the
 * screen widget instead of by a direct call on the view. Typing builds on such a tap and then
 * hands the text to the native editor. Actions that can fail return false with a readable reason
 * in `why`, which stays untouched on success. Nothing is kept between calls except the screen
 * reference.
 */
#include "shell/ModelDriver.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/NativeTextEditor.h"
#include "shell/ScreenWidget.h"

namespace jc::shell {

std::shared_ptr<View> ModelDriver::find(const std::string& target) const {
    // An outlet match that is not visible does not end the search: the same string is then tried
    // as text, so another view showing it can still be found.
    if (auto v = driver::findByOutlet(target); v && v->isVisibleOnScreen())
        return v;
    return driver::findByText(target);
}

bool ModelDriver::tap(const std::string& target, std::string& why) {
    auto v = find(target);
    if (!v) {
        why = "no view on screen shows \"" + target + "\"";
        return false;
    }
    auto window = m_screen.touchWindow();
    Rect r = layout::aimRect(*v);
    if (r.isEmpty()) {
        why = "\"" + target + "\" shows nothing of itself (outside the screen or its container)";
        return false;
    }
    Point at = r.center();
    // Tap where the user would; say so when something else lies on top.
    if (window && window == Application::shared().keyWindow() && m_screen.keyboardShown() &&
        Window::keyboardFrame().contains(at)) {
        why = "\"" + target + "\" is covered by the keyboard";
        return false;
    }
    if (window) {
        auto hit = window->hitTest(at);
        // The tap reaches the target when the hit view is the target or lies inside it. A target
        // that takes no touches also passes when an ancestor is hit: for such a view inside a
        // button, hitting the button is enough. A target that does take touches is refused in that
        // case, because its ancestor would get the tap instead.
        bool reaches = hit && (hit == v || hit->isDescendantOfView(v.get()) ||
                               (!layout::takesTouches(*v) && v->isDescendantOfView(hit.get())));
        if (!reaches) {
            why = "\"" + target + "\" is covered by " +
                  (hit ? layout::describe(*hit) + ", which takes the tap" : std::string("nothing that takes touches"));
            return false;
        }
        // A view can be drawn over the point without being what the hit test returns, so this is
        // checked separately.
        if (auto over = layout::viewDrawnOver(v, at)) {
            why = "\"" + target + "\" is drawn over by " + layout::describe(*over);
            return false;
        }
    }
    tapAt(at);
    return true;
}

void ModelDriver::tapAt(Point windowPoint) { m_screen.tapAt(windowPoint); }

bool ModelDriver::type(const std::string& target, const std::optional<std::string>& text, std::string& why) {
    auto v = find(target);
    auto field = std::dynamic_pointer_cast<TextField>(v);
    if (!field) {
        why = v ? "\"" + target + "\" is a " + v->className() + ", not a text field"
                : "no text field on screen shows \"" + target + "\"";
        return false;
    }
    if (!field->isEditing() && !tap(target, why))
        return false;
    m_screen.modelChanged();
    auto& editor = m_screen.editor();
    // typeText() and replaceText() work on whatever field the editor holds, so without this check
    // the text could land in another field even after a successful tap.
    if (editor.field() != field) {
        why = "\"" + target + "\" did not start editing";
        return false;
    }
    // Typing appends: "ab" typed into a field holding "x" asks for "xab". An empty string
    // therefore adds nothing, and only nullopt clears the field.
    if (text)
        editor.typeText(QString::fromStdString(*text));
    else
        editor.replaceText({});
    return true;
}

bool ModelDriver::scroll(const std::string& target, double dy, std::string& why) {
    auto v = find(target);
    // The search starts at the view itself and goes outwards, so with nested scrolling views the
    // innermost one that can scroll takes the drag.
    for (auto s = v; s; s = s->superview()) {
        if (s->canScrollOnDrag()) {
            s->dragBy(0, dy);
            s->endDrag();
            m_screen.modelChanged();
            return true;
        }
    }
    why = v ? "\"" + target + "\" is not in a scroll view" : "no view on screen shows \"" + target + "\"";
    return false;
}

bool ModelDriver::textShown(const std::string& text) const {
    for (const auto& t : driver::visibleTexts())
        if (t.find(text) != std::string::npos)
            return true;
    return false;
}

namespace {

// Only the top panel counts: a sheet beneath an alert is not reported. A panel that is not an
// AlertView is taken as a sheet.
std::shared_ptr<ModalPanel> topPanelOfKind(bool alert) {
    auto top = ModalPanel::topPanel();
    if (!top || !top->isVisible())
        return nullptr;
    bool isAlert = dynamic_cast<AlertView*>(top.get()) != nullptr;
    return isAlert == alert ? top : nullptr;
}

}  // namespace

bool ModelDriver::modalShown(bool alert, const std::string& title) const {
    auto top = topPanelOfKind(alert);
    if (!top)
        return false;
    if (title.empty())
        return true;
    // Matching is by substring and case-sensitive, so "full" matches the title "Mailbox full". For
    // alerts the message is searched too when the title does not match.
    if (top->title() && top->title()->find(title) != std::string::npos)
        return true;
    if (auto* a = dynamic_cast<AlertView*>(top.get()); a && a->message())
        return a->message()->find(title) != std::string::npos;
    return false;
}

std::optional<std::string> ModelDriver::modalTitle(bool alert) const {
    auto top = ModalPanel::topPanel();
    if (!top || !top->isVisible())
        return std::nullopt;
    bool isAlert = dynamic_cast<AlertView*>(top.get()) != nullptr;
    std::string kind = isAlert ? "alert" : "sheet";
    (void)alert;
    return kind + " " + top->title().value_or("");
}

bool ModelDriver::press(const std::string& title, std::string& why) {
    auto top = ModalPanel::topPanel();
    if (!top || !top->isVisible()) {
        why = "no alert or sheet is shown";
        return false;
    }
    int index = top->indexOfButtonWithTitle(title);
    auto button = top->buttonAtIndex(index);
    if (index < 0 || !button) {
        std::string titles;
        // Lists the titles for the reason text, for example "OK", "Cancel", with the comma put
        // before each title but the first.
        for (int i = 0; i < top->numberOfButtons(); ++i)
            titles += (i ? ", \"" : "\"") + top->buttonTitleAtIndex(i).value_or("") + "\"";
        why = "the " + std::string(dynamic_cast<AlertView*>(top.get()) ? "alert" : "sheet") + " has no button \"" +
              title + "\"" + (titles.empty() ? std::string(" (it has none)") : " (it has " + titles + ")");
        return false;
    }
    // Tapped where it is drawn, as the user would.
    Rect r = button->convertRectToView(button->bounds(), nullptr);
    tapAt(r.center());
    return true;
}

std::string ModelDriver::dumpTree() const { return driver::dumpTree(); }

layout::Report ModelDriver::checkLayout() const {
    m_screen.modelChanged();
    return layout::check();
}

}  // namespace jc::shell
