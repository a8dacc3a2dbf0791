#include "platform/ui/LayoutCheck.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace jc::layout {

// Texts whose frame, fixed by the screen's own design, cannot hold them at
// their font. Each is reported apart with its reason, never as a fault.
const std::vector<AllowedCut>& allowedCutTexts() {
    static const std::vector<AllowedCut> list = {
        // A comment's row grows with its text, but its label shows at most
        // five lines of it: a longer comment is cut on purpose.
        {"", {300, 0}, "a comment shows at most five lines of its text", 5},
    };
    return list;
}

namespace {

// Less than this is not a real overlap or overhang (rounding of frames).
constexpr double kSlack = 0.5;
// The painter lets text spill this far outside its box before it clips it.
constexpr double kTextSpill = 2.0;
// A view narrower or lower than this shows nothing a finger could aim at.
constexpr double kTiny = 2.0;
// A view drawn at less than this opacity does not hide what lies under it.
constexpr double kSeeThrough = 0.5;

bool shown(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10);
    return buf;
}

std::string rectText(Rect r) {
    return "(" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) + ", " + number(r.height) + ")";
}

Rect screenRect(const View& v) { return v.convertRectToView(v.bounds(), nullptr); }

bool overlaps(const Rect& a, const Rect& b) {
    Rect i = a.intersection(b);
    return i.width > kSlack && i.height > kSlack;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.maxY() <= outer.maxY() + kSlack;
}

bool isBar(const View& v) {
    return dynamic_cast<const NavigationBar*>(&v) || dynamic_cast<const TabBar*>(&v) ||
           dynamic_cast<const Toolbar*>(&v);
}

std::string barName(const View& v) {
    if (dynamic_cast<const NavigationBar*>(&v))
        return "the navigation bar";
    if (dynamic_cast<const TabBar*>(&v))
        return "the tab bar";
    return "the toolbar";
}

}  // namespace

bool takesTouches(const View& v) {
    if (!v.isUserInteractionEnabled())
        return false;
    return dynamic_cast<const Control*>(&v) || dynamic_cast<const TableViewCell*>(&v) ||
           dynamic_cast<const WebView*>(&v) || dynamic_cast<const PickerView*>(&v);
}

namespace {

// Where the text lines of a label sit inside it (view coordinates).
Rect labelTextBox(const Label& l) {
    auto lines = l.displayLines();
    if (lines.empty())
        return {};
    Font font = l.displayFont();
    double w = 0;
    for (auto& line : lines)
        w = std::max(w, text::widthOf(line, font));
    Rect f = l.frame();
    double h = font.lineHeight() * double(lines.size());
    double x = 0;
    if (l.textAlignment() == TextAlignment::Center)
        x = (f.width - w) / 2;
    else if (l.textAlignment() == TextAlignment::Right)
        x = f.width - w;
    return {x, (f.height - h) / 2, w, h};
}

// The part of a view's frame its own painting covers (view coordinates); empty
// when it paints nothing of its own.
Rect contentBox(const View& v) {
    Rect all{0, 0, v.frame().width, v.frame().height};
    if (v.isWindow() || dynamic_cast<const ModalPanel*>(&v))
        return {};
    if (v.backgroundColor().alpha > 0.01)
        return all;
    if (auto l = dynamic_cast<const Label*>(&v))
        return l->text().empty() ? Rect{} : labelTextBox(*l);
    if (auto iv = dynamic_cast<const ImageView*>(&v))
        return iv->currentImage() ? all : Rect{};
    if (auto b = dynamic_cast<const Button*>(&v)) {
        bool paints = b->buttonType() != ButtonType::Custom || b->currentImage() || b->currentBackgroundImage() ||
                      (b->currentTitle() && !b->currentTitle()->empty());
        return paints ? all : Rect{};
    }
    if (auto t = dynamic_cast<const TextField*>(&v)) {
        bool paints = t->borderStyle() != TextBorderStyle::None || t->background() || !t->text().empty() ||
                      !t->placeholder().empty();
        return paints ? all : Rect{};
    }
    if (auto a = dynamic_cast<const ActivityIndicatorView*>(&v))
        return a->isAnimating() ? all : Rect{};
    if (dynamic_cast<const Switch*>(&v) || dynamic_cast<const SegmentedControl*>(&v) ||
        dynamic_cast<const PickerView*>(&v) || dynamic_cast<const WebView*>(&v) || dynamic_cast<const TextView*>(&v) ||
        isBar(v))
        return all;
    // A grouped table's panels lie behind its rows, which are views of their own.
    return {};
}

// One view on screen, in painting order.
struct Node {
    std::shared_ptr<View> view;
    Rect frame;    // screen points
    Rect visible;  // cut by the clipping ancestors and the screen
    double opacity = 1;  // its alpha times its ancestors'
    size_t end = 0;  // one past the last node of its subtree
    int window = 0;
};

class Scene {
public:
    Scene() {
        auto key = Application::shared().keyWindow();
        for (auto& w : Application::shared().windows())
            if (shown(*w))
                add(w, Screen::bounds(), w == key ? 0 : 1);
    }

    const std::vector<Node>& nodes() const { return m_nodes; }

    const Node* find(const View* v) const {
        for (auto& n : m_nodes)
            if (n.view.get() == v)
                return &n;
        return nullptr;
    }

    // The first node after `n`'s subtree, in its window or one above, whose
    // content covers the rectangle; bars are left to their own test.
    const Node* drawnOver(const Node& n, const Rect& r, bool skipBars) const {
        for (size_t i = n.end; i < m_nodes.size(); ++i) {
            const Node& o = m_nodes[i];
            if (skipBars && isBar(*o.view)) {
                i = o.end - 1;
                continue;
            }
            // Mostly see-through (a cover fading out) hides nothing.
            if (o.opacity < kSeeThrough)
                continue;
            Rect c = contentBox(*o.view);
            if (c.isEmpty())
                continue;
            Rect s = c.offsetBy(o.frame.x, o.frame.y).intersection(o.visible);
            if (overlaps(s, r))
                return &o;
        }
        return nullptr;
    }

private:
    size_t add(const std::shared_ptr<View>& v, Rect clip, int window, double opacity = 1) {
        size_t at = m_nodes.size();
        Rect frame = screenRect(*v);
        opacity *= v->alpha();
        m_nodes.push_back({v, frame, frame.intersection(clip), opacity, 0, window});
        Rect inner = v->clipsToBounds() ? clip.intersection(frame) : clip;
        for (auto& s : v->subviews())
            if (shown(*s))
                add(s, inner, window, opacity);
        m_nodes[at].end = m_nodes.size();
        return at;
    }

    std::vector<Node> m_nodes;
};

std::string textOf(const View& v) {
    if (auto l = dynamic_cast<const Label*>(&v))
        return l->text();
    if (auto b = dynamic_cast<const Button*>(&v))
        return b->currentTitle().value_or("");
    if (auto f = dynamic_cast<const TextField*>(&v))
        return f->text().empty() ? f->placeholder() : (f->isSecureTextEntry() ? std::string("***") : f->text());
    if (auto s = dynamic_cast<const SegmentedControl*>(&v)) {
        std::string all;
        for (int i = 0; i < s->numberOfSegments(); i++)
            all += (i ? "|" : "") + s->titleForSegmentAtIndex(i).value_or("");
        return all;
    }
    if (auto p = dynamic_cast<const ModalPanel*>(&v))
        return p->title().value_or("");
    if (auto c = dynamic_cast<const TableViewCell*>(&v))
        return c->textLabel() ? c->textLabel()->text() : std::string();
    return {};
}

Finding finding(const Node& n, std::string problem) { return {describe(*n.view), n.frame, std::move(problem), {}}; }

std::string named(const Node& n) { return describe(*n.view) + " at " + rectText(n.frame); }

// --- the touch part

Rect statusBarRect() { return {0, 0, Screen::bounds().width, Screen::statusBarHeight()}; }

// How the keyboard bears on the controls under it: not up; up but put away
// at will (only the field being edited must show above it); up for good.
enum class Keyboard { Down, Dismissable, Fixed };

void checkTouchable(const Scene& scene, const Node& n, Keyboard keyboard, std::vector<Finding>& out) {
    const View& v = *n.view;
    // A control that paints nothing is a hot spot over what shows under it;
    // one that fills its container is a backdrop (a tap beside the fields
    // ends editing), not something a user aims at.
    bool paintsNothing = contentBox(v).isEmpty();
    // A point-sized helper (a page that only plays a sound) shows nothing to aim at.
    if (v.frame().width < kTiny || v.frame().height < kTiny)
        return;
    if (auto parent = v.superview(); paintsNothing && parent && inside(parent->bounds(), v.frame()))
        return;
    // Containers: every ancestor but the window, then the screen. Content of
    // a scroll view may lie outside it (scrolled away); it is only cut there.
    Rect r = n.frame;
    for (auto a = v.superview(); a && !a->isWindow(); a = a->superview()) {
        Rect af = screenRect(*a);
        if (af.isEmpty()) {
            out.push_back(finding(n, "is inside " + describe(*a) + ", which has zero size"));
            return;
        }
        if (dynamic_cast<const ScrollView*>(a.get())) {
            r = r.intersection(af);
            if (r.isEmpty())
                return;  // scrolled out of sight: a user scrolls to it
        } else if (!inside(r, af)) {
            out.push_back(finding(n, "lies outside its container " + describe(*a) + " at " + rectText(af)));
            return;
        }
    }
    if (!inside(r, Screen::bounds())) {
        out.push_back(finding(n, "lies outside the screen"));
        return;
    }
    if (n.visible.isEmpty())
        return;
    if (!Application::shared().isStatusBarHidden() && overlaps(n.visible, statusBarRect())) {
        out.push_back(finding(n, "lies under the status bar"));
        return;
    }
    for (auto& o : scene.nodes()) {
        if (o.window != n.window || !isBar(*o.view) || v.isDescendantOfView(o.view.get()))
            continue;
        if (overlaps(n.visible, o.visible)) {
            out.push_back(finding(n, "lies under " + barName(*o.view) + " at " + rectText(o.frame)));
            return;
        }
    }
    bool edited = v.isFirstResponder();
    if (n.window == 0 && (keyboard == Keyboard::Fixed || (keyboard == Keyboard::Dismissable && edited)) &&
        overlaps(n.visible, Window::keyboardFrame())) {
        out.push_back(finding(n, "lies under the on-screen keyboard " + rectText(Window::keyboardFrame())));
        return;
    }
    if (auto over = paintsNothing ? nullptr : scene.drawnOver(n, n.visible, true)) {
        out.push_back(finding(n, "is drawn over by " + named(*over)));
        return;
    }
    Point c = n.visible.center();
    auto window = v.window();
    auto hit = window ? window->hitTest(c) : nullptr;
    if (!hit || !(hit.get() == &v || hit->isDescendantOfView(&v)))
        out.push_back(finding(n, "is not reached by a tap at its centre (" + number(c.x) + ", " + number(c.y) +
                                     "): " + (hit ? "it goes to " + describe(*hit) : std::string("nothing takes it"))));
}

// --- the text part

bool allowedText(const Node& n, const std::string& text, std::vector<Finding>& allowed, const std::string& problem) {
    auto label = dynamic_cast<const Label*>(n.view.get());
    for (auto& a : allowedCutTexts())
        if ((a.text.empty() || a.text == text) && std::abs(a.frame.width - n.frame.width) < kSlack &&
            (a.frame.height == 0 || std::abs(a.frame.height - n.frame.height) < kSlack) &&
            (a.lines == 0 || (label && label->numberOfLines() == a.lines))) {
            auto f = finding(n, problem);
            f.allowedBecause = a.reason;
            allowed.push_back(f);
            return true;
        }
    return false;
}

bool tooTall(double textHeight, double boxHeight) { return textHeight - boxHeight > 2 * kTextSpill; }

// Why the text is drawn cut in a one-line box of that size, or empty.
std::string cutOneLine(const std::string& text, const Font& font, Rect box) {
    auto lines = text::layoutLines(text, font, std::max(0.0, box.width), LineBreakMode::TailTruncation, 1);
    if (lines.size() != 1 || lines[0] != text)
        return "cannot show \"" + text + "\" in " + number(box.width) + " points at " + number(font.pointSize) +
               " points (drawn \"" + (lines.empty() ? std::string() : lines[0]) + "\")";
    if (tooTall(font.lineHeight(), box.height))
        return "is " + number(box.height) + " points high, too low for its " + number(font.pointSize) +
               "-point text";
    return {};
}

std::string cutLabel(const Label& l) {
    Rect f = l.frame();
    auto shown = l.displayLines();
    Font font = l.displayFont();
    // The lines the whole text takes, with nothing dropped or shortened.
    // A label of several lines wraps its words whatever its truncation (Label::displayLines).
    LineBreakMode mode = l.lineBreakMode();
    if (mode != LineBreakMode::Clip && mode != LineBreakMode::CharacterWrap)
        mode = LineBreakMode::WordWrap;
    bool wraps = l.numberOfLines() != 1 && mode != LineBreakMode::Clip;
    auto whole = text::layoutLines(l.text(), font, f.width, wraps ? mode : LineBreakMode::Clip, 0);
    bool wide = false;
    for (auto& line : whole)
        wide = wide || text::widthOf(line, font) > f.width + kSlack;
    std::string least = l.adjustsFontSizeToFitWidth() && font.pointSize < l.font().pointSize
                            ? " (shrunk to its least size, " + number(font.pointSize) + " points)"
                            : std::string();
    if (shown != whole || wide) {
        std::string drawn;
        for (auto& s : shown)
            drawn += (drawn.empty() ? "" : " / ") + s;
        return "cannot show its text in " + number(f.width) + " x " + number(f.height) + " points on " +
               (l.numberOfLines() == 0 ? std::string("any number of") : std::to_string(l.numberOfLines())) +
               " line(s) at " + number(font.pointSize) + " points" + least + ": drawn \"" + drawn + "\"";
    }
    if (tooTall(font.lineHeight() * double(shown.size()), f.height))
        return "is " + number(f.height) + " points high, too low for " + std::to_string(shown.size()) +
               " line(s) of " + number(font.pointSize) + "-point text";
    return {};
}

void checkText(const Node& n, std::vector<Finding>& faults, std::vector<Finding>& allowed) {
    const View& v = *n.view;
    if (n.visible.isEmpty())
        return;
    auto report = [&](const std::string& text, const std::string& why) {
        if (why.empty() || allowedText(n, text, allowed, why))
            return;
        faults.push_back(finding(n, why));
    };
    Rect f = v.frame();
    if (auto l = dynamic_cast<const Label*>(&v)) {
        if (!l->text().empty())
            report(l->text(), cutLabel(*l));
    } else if (auto b = dynamic_cast<const Button*>(&v)) {
        auto title = b->currentTitle();
        if (!title || title->empty())
            return;
        auto parent = v.superview();
        if (parent && dynamic_cast<const TabBar*>(parent.get())) {
            // A tab's title sits in a 12-point strip along its bottom.
            report(*title, cutOneLine(*title, b->font(), {0, 0, f.width - 4, 12 + 2 * kTextSpill}));
            return;
        }
        double image = b->currentImage() ? b->currentImage()->size().width : 0;
        report(*title, cutOneLine(*title, b->font(), {0, 0, f.width - image, f.height}));
    } else if (auto t = dynamic_cast<const TextField*>(&v)) {
        if (t->isEditing())
            return;  // the editor scrolls what it edits
        const std::string& text = t->text().empty() ? t->placeholder() : t->text();
        if (text.empty() || (t->isSecureTextEntry() && !t->text().empty()))
            return;
        Rect box = t->textRect();
        if (!t->text().empty() && (t->clearButtonMode() == TextFieldViewMode::Always ||
                                   t->clearButtonMode() == TextFieldViewMode::UnlessEditing))
            box.width -= 22;
        if (text::widthOf(text, t->font()) > box.width + kSlack)
            report(text, "cannot show \"" + text + "\" in its " + number(box.width) + "-point text box at " +
                             number(t->font().pointSize) + " points");
        else if (tooTall(t->font().lineHeight(), box.height))
            report(text, "has a text box " + number(box.height) + " points high, too low for its " +
                             number(t->font().pointSize) + "-point text");
    } else if (auto s = dynamic_cast<const SegmentedControl*>(&v)) {
        bool bar = s->segmentedControlStyle() == SegmentedControlStyle::Bar;
        Font font = Font::boldSystemFontOfSize(bar ? 12 : 13);
        for (int i = 0; i < s->numberOfSegments(); i++) {
            auto title = s->titleForSegmentAtIndex(i);
            if (!title || title->empty() || s->imageForSegmentAtIndex(i))
                continue;
            Rect r = s->rectForSegment(i);
            report(*title, cutOneLine(*title, font, {0, 0, r.width - 6, r.height}));
        }
    }
}

}  // namespace

std::string describe(const View& v) {
    std::string out = v.className();
    std::string text = textOf(v);
    if (!text.empty())
        out += " \"" + text + "\"";
    if (!v.outletName().empty())
        out += " (" + v.outletName() + ")";
    return out;
}

std::string Finding::line() const {
    std::string out = view + " " + rectText(frame) + " " + problem;
    if (!allowedBecause.empty())
        out += " [allowed: " + allowedBecause + "]";
    return out;
}

std::string Report::text() const {
    std::string out;
    for (auto& f : faults)
        out += f.line() + "\n";
    for (auto& f : allowed)
        out += "ALLOWED: " + f.line() + "\n";
    return out;
}

namespace {

// True when a user can put the keyboard away from what the screen shows:
// the return key of the edited field ends its editing, or a "done" button
// shows above the keyboard and a tap reaches it.
bool keyboardCanBePutAway(const Scene& scene) {
    auto key = Application::shared().keyWindow();
    auto field = key ? std::dynamic_pointer_cast<TextField>(key->firstResponder()) : nullptr;
    if (field && field->keyboardType() != KeyboardType::NumberPad && field->keyboardType() != KeyboardType::PhonePad &&
        field->hasActionsForControlEvents(ControlEventEditingDidEndOnExit))
        return true;
    for (auto& n : scene.nodes()) {
        auto b = std::dynamic_pointer_cast<Button>(n.view);
        if (n.window != 0 || !b || !takesTouches(*b) || n.visible.isEmpty() ||
            overlaps(n.visible, Window::keyboardFrame()))
            continue;
        auto title = b->currentTitle().value_or("");
        if (title != "done" && title != "Done")
            continue;
        auto hit = key->hitTest(n.visible.center());
        if (hit && (hit == b || hit->isDescendantOfView(b.get())))
            return true;
    }
    return false;
}

}  // namespace

bool keyboardShown() {
    auto key = Application::shared().keyWindow();
    if (!key || key->isHidden() || !key->isKeyboardVisible())
        return false;
    auto responder = key->firstResponder();
    return responder && responder->isVisibleOnScreen();
}

Rect visibleRect(const View& v) {
    if (!v.isVisibleOnScreen())
        return {};
    Rect r = screenRect(v).intersection(Screen::bounds());
    for (auto a = v.superview(); a && !r.isEmpty(); a = a->superview())
        if (a->clipsToBounds())
            r = r.intersection(screenRect(*a));
    return r.isEmpty() ? Rect{} : r;
}

Rect aimRect(const View& v) {
    Rect visible = visibleRect(v);
    auto l = dynamic_cast<const Label*>(&v);
    if (!l || visible.isEmpty() || l->text().empty())
        return visible;
    Rect box = labelTextBox(*l);
    Rect text = box.offsetBy(screenRect(v).x, screenRect(v).y).intersection(visible);
    return text.isEmpty() ? visible : text;
}

std::shared_ptr<View> viewDrawnOver(const std::shared_ptr<View>& view, Point p) {
    Scene scene;
    const Node* n = scene.find(view.get());
    if (!n)
        return nullptr;
    auto over = scene.drawnOver(*n, {p.x - 1, p.y - 1, 2, 2}, false);
    return over ? over->view : nullptr;
}

Report check() {
    for (auto& w : Application::shared().windows())
        w->layoutTree();
    Scene scene;
    Report report;
    bool panel = ModalPanel::topPanel() != nullptr;
    Keyboard keyboard = !keyboardShown()              ? Keyboard::Down
                        : keyboardCanBePutAway(scene) ? Keyboard::Dismissable
                                                      : Keyboard::Fixed;
    // While a modal cover is up (a picker's), what was shown before it is out
    // of reach on purpose: only the cover and what lies above it are checked.
    size_t coverAt = 0;
    for (size_t i = 0; i < scene.nodes().size(); ++i) {
        auto& n = scene.nodes()[i];
        if (n.window == 0 && n.view->isModalCover() && !n.visible.isEmpty() && n.opacity > 0.01)
            coverAt = i;
    }
    for (size_t i = 0; i < scene.nodes().size(); ++i) {
        auto& n = scene.nodes()[i];
        const View& v = *n.view;
        // While an alert or sheet is up, only it can be touched.
        bool touchable = takesTouches(v) && (!panel || n.window > 0) && (n.window > 0 || i >= coverAt);
        if (touchable)
            checkTouchable(scene, n, keyboard, report.faults);
        checkText(n, report.faults, report.allowed);
        if (!v.isWindow() && (v.frame().width <= 0 || v.frame().height <= 0)) {
            int holds = 0;
            for (auto& s : v.subviews())
                if (shown(*s) && !s->frame().isEmpty())
                    holds++;
            if (holds > 0)
                report.faults.push_back(finding(n, "has zero size but holds " + std::to_string(holds) +
                                                       " visible subview(s)"));
        }
    }
    return report;
}

}  // namespace jc::layout
