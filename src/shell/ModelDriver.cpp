#include "shell/ModelDriver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/NativeTextEditor.h"
#include "shell/ScreenWidget.h"

namespace jc::shell {

namespace {

// What a view shows as text: a label's text, a button's title, a field's
// text or placeholder, a segment's titles.
std::vector<std::string> textsOf(const View& v) {
    std::vector<std::string> out;
    if (auto* l = dynamic_cast<const Label*>(&v)) {
        if (!l->text().empty())
            out.push_back(l->text());
    } else if (auto* b = dynamic_cast<const Button*>(&v)) {
        if (auto t = b->currentTitle(); t && !t->empty())
            out.push_back(*t);
    } else if (auto* f = dynamic_cast<const TextField*>(&v)) {
        if (!f->text().empty())
            out.push_back(f->text());
        if (!f->placeholder().empty())
            out.push_back(f->placeholder());
    } else if (auto* t = dynamic_cast<const TextView*>(&v)) {
        if (!t->text().empty())
            out.push_back(t->text());
    } else if (auto* s = dynamic_cast<const SegmentedControl*>(&v)) {
        for (int i = 0; i < s->numberOfSegments(); ++i)
            if (auto title = s->titleForSegmentAtIndex(i))
                out.push_back(*title);
    }
    return out;
}

bool shown(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

// Visits the views on screen, frontmost first: the top window first, in
// each view its later subviews before earlier ones, children before parents.
bool visitFrontToBack(const std::shared_ptr<View>& v, Rect visible,
                      const std::function<bool(const std::shared_ptr<View>&, Rect)>& fn) {
    if (!v || !shown(*v))
        return false;
    Rect r = v->convertRectToView(v->bounds(), nullptr);
    Rect onScreen = r.intersection(visible);
    Rect inner = v->clipsToBounds() ? onScreen : visible;
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (visitFrontToBack(*it, inner, fn))
            return true;
    if (onScreen.isEmpty())
        return false;
    return fn(v, onScreen);
}

}  // namespace

static bool visitScreen(const ScreenWidget& screen, const std::function<bool(const std::shared_ptr<View>&, Rect)>& fn) {
    auto windows = screen.windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (visitFrontToBack(*it, Screen::bounds(), fn))
            return true;
        // An alert on the overlay covers what lies below it.
        if (it == windows.rbegin() && windows.size() > 1)
            return false;
    }
    return false;
}

std::shared_ptr<View> ModelDriver::find(const std::string& target) const {
    std::shared_ptr<View> found;
    visitScreen(m_screen, [&](const std::shared_ptr<View>& v, Rect) {
        if (v->outletName() == target) {
            found = v;
            return true;
        }
        for (const auto& t : textsOf(*v))
            if (t == target) {
                found = v;
                return true;
            }
        return false;
    });
    return found;
}

bool ModelDriver::tap(const std::string& target, std::string& why) {
    auto v = find(target);
    if (!v) {
        why = "no view on screen shows \"" + target + "\"";
        return false;
    }
    auto window = m_screen.touchWindow();
    Rect r = v->convertRectToView(v->bounds(), nullptr).intersection(Screen::bounds());
    Point at = r.center();
    // Tap where the user would; say so when something else lies on top.
    if (window) {
        auto hit = window->hitTest(at);
        bool reaches = hit && (hit == v || hit->isDescendantOfView(v.get()) || v->isDescendantOfView(hit.get()));
        if (!reaches) {
            why = "\"" + target + "\" is covered by " + (hit ? hit->className() : std::string("nothing that takes touches"));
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
    if (editor.field() != field) {
        why = "\"" + target + "\" did not start editing";
        return false;
    }
    if (text)
        editor.typeText(QString::fromStdString(*text));
    else
        editor.replaceText({});
    return true;
}

bool ModelDriver::scroll(const std::string& target, double dy, std::string& why) {
    auto v = find(target);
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
    return visitScreen(m_screen, [&](const std::shared_ptr<View>& v, Rect) {
        for (const auto& t : textsOf(*v))
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    });
}

namespace {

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

namespace {

QJsonObject dumpView(const View& v) {
    QJsonObject o;
    o["class"] = QString::fromStdString(v.className());
    Rect f = v.frame();
    o["frame"] = QJsonArray{f.x, f.y, f.width, f.height};
    auto texts = textsOf(v);
    if (!texts.empty())
        o["text"] = QString::fromStdString(texts.front());
    if (!v.outletName().empty())
        o["outlet"] = QString::fromStdString(v.outletName());
    if (v.isHidden())
        o["hidden"] = true;
    if (v.alpha() < 1)
        o["alpha"] = v.alpha();
    QJsonArray subs;
    for (const auto& s : v.subviews())
        if (s)
            subs.append(dumpView(*s));
    if (!subs.isEmpty())
        o["subviews"] = subs;
    return o;
}

}  // namespace

std::string ModelDriver::dumpTree() const {
    QJsonArray windows;
    for (const auto& w : m_screen.windows())
        if (w)
            windows.append(dumpView(*w));
    return QJsonDocument(QJsonObject{{"windows", windows}}).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace jc::shell
