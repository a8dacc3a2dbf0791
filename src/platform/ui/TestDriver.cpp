/*
 * Acts as a user on the running app: it lays the windows out, searches the shown views by text or
 * outlet name, and taps, types or picks through them. A tap on a view passes through tappable,
 * which finds the part that shows, then tapPointOf, which hit-tests one point there and hands the
 * tap to the window. These checks leave their reason in the shared g_failure and print it, so a
 * caller that gets false can read lastFailure. Time moves only when the caller runs the loop with
 * advance, drain or runUntil. The rest reports the view tree as texts or JSON.
 */
#include "platform/ui/TestDriver.h"

#include <cmath>
#include <cstdio>

#include "platform/core/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace jc::driver {

namespace {

// Looks at this view alone; a hidden ancestor counts only because collect stops at it before
// reaching its children.
bool shown(const View& v) { return !v.isHidden() && v.alpha() > 0.01; }

// The roots a user can touch now: the panel on top while one is up, else the key window.
std::vector<std::shared_ptr<View>> touchableRoots() {
    // At most one root is returned, so a search from here can't find what lies behind a panel.
    if (auto p = ModalPanel::topPanel())
        return {p};
    if (auto w = Application::shared().keyWindow())
        return {w};
    return {};
}

// Takes in each window, even those behind a panel; callers that care sort these out with
// blockedByPanel.
std::vector<std::shared_ptr<View>> visibleRoots() {
    std::vector<std::shared_ptr<View>> out;
    for (auto& w : Application::shared().windows())
        out.push_back(w);
    return out;
}

// Tables ask for their cells during layout, so a search made before this could miss rows or find
// old ones.
void layoutAll() {
    for (auto& w : Application::shared().windows())
        w->layoutTree();
}

// The texts a view shows itself (not its subviews).
std::vector<std::string> ownTexts(const View& v) {
    // The first matching type decides and empty texts are left out. A segmented control can give
    // several texts, one for each titled segment.
    std::vector<std::string> out;
    if (auto l = dynamic_cast<const Label*>(&v)) {
        if (!l->text().empty())
            out.push_back(l->text());
    } else if (auto b = dynamic_cast<const Button*>(&v)) {
        if (auto t = b->currentTitle(); t && !t->empty())
            out.push_back(*t);
    } else if (auto f = dynamic_cast<const TextField*>(&v)) {
        if (!f->text().empty())
            out.push_back(f->text());
    } else if (auto t = dynamic_cast<const TextView*>(&v)) {
        if (!t->text().empty())
            out.push_back(t->text());
    } else if (auto s = dynamic_cast<const SegmentedControl*>(&v)) {
        for (int i = 0; i < s->numberOfSegments(); i++)
            if (auto t = s->titleForSegmentAtIndex(i))
                out.push_back(*t);
    }
    return out;
}

// Visits a view before its subviews and skips the whole subtree of one that isn't shown. Callers
// that keep the last match therefore get the deepest or latest one in subview order.
void collect(const std::shared_ptr<View>& v, const std::function<void(const std::shared_ptr<View>&)>& fn) {
    if (!shown(*v))
        return;
    fn(v);
    for (auto& s : v->subviews())
        collect(s, fn);
}

// With no panel up nothing is blocked.
bool blockedByPanel(const std::shared_ptr<View>& v) {
    auto p = ModalPanel::topPanel();
    return p && !v->isDescendantOfView(p.get());
}

}  // namespace

std::vector<std::shared_ptr<View>> findAllByText(const std::string& text) {
    layoutAll();
    std::vector<std::shared_ptr<View>> out;
    for (auto& root : visibleRoots())
        collect(root, [&](const std::shared_ptr<View>& v) {
            for (auto& t : ownTexts(*v))
                if (t == text) {
                    // One entry per view, even when two segments of the same control carry the
                    // searched title.
                    out.push_back(v);
                    break;
                }
        });
    return out;
}

// Goes from the last match to the first, so later windows and later subviews win. If a panel
// blocks each match, the last one is still returned, which lets tap report that it is behind the
// panel rather than missing.
std::shared_ptr<View> findByText(const std::string& text) {
    auto all = findAllByText(text);
    // While a panel is up, prefer what it shows.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!blockedByPanel(*it))
            return *it;
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> findByOutlet(const std::string& name) {
    layoutAll();
    std::shared_ptr<View> found;
    for (auto& root : visibleRoots())
        collect(root, [&](const std::shared_ptr<View>& v) {
            if (v->outletName() == name)
                found = v;
        });
    return found;
}

std::vector<std::string> visibleTexts() {
    layoutAll();
    std::vector<std::string> out;
    for (auto& root : visibleRoots())
        collect(root, [&](const std::shared_ptr<View>& v) {
            for (auto& t : ownTexts(*v))
                out.push_back(t);
        });
    return out;
}

// Also true for a text that a panel blocks, since findByText falls back to such views.
bool isShowing(const std::string& text) { return findByText(text) != nullptr; }

// Sends the tap straight to the application at that point, without the cover and keyboard checks,
// and leaves g_failure as it was.
bool tapAt(double x, double y) {
    layoutAll();
    return Application::shared().tap(x, y);
}

namespace {

// A later success doesn't clear it, so it is meaningful only right after a call that failed with a
// reason.
std::string g_failure;

// The result is false in each case, so a caller can record the reason and return in one statement.
bool failWith(std::string why) {
    g_failure = std::move(why);
    std::fprintf(stderr, "driver: %s\n", g_failure.c_str());
    return false;
}

std::string pointText(Point p) {
    char buf[64];
    // Rounds to tenths to keep messages short: 12.34 becomes 12.3, and 160.04 becomes 160 because
    // %g drops the trailing zero.
    std::snprintf(buf, sizeof buf, "(%g, %g)", std::round(p.x * 10) / 10, std::round(p.y * 10) / 10);
    return buf;
}

// Taps the point where `view` shows, when a finger there would reach it.
bool tapPointOf(const std::shared_ptr<View>& view, Point c) {
    std::string name = layout::describe(*view);
    auto window = view->window();
    // The keyboard is tested by its frame and only for the key window, before the hit test looks
    // at the views.
    if (window == Application::shared().keyWindow() && layout::keyboardShown() &&
        Window::keyboardFrame().contains(c))
        return failWith(name + " is under the on-screen keyboard at " + pointText(c));
    // The hit may be the view, something inside it, or what holds it. For a label in a button the
    // hit is the button: the label takes no touches and descends from it, so the tap counts as
    // reaching the label.
    auto hit = window->hitTest(c);
    if (!hit)
        return failWith(name + ": nothing takes a tap at " + pointText(c));
    // A view that takes no touches itself is tapped through what holds it.
    bool reaches = hit == view || hit->isDescendantOfView(view.get()) ||
                   (!layout::takesTouches(*view) && view->isDescendantOfView(hit.get()));
    if (!reaches)
        return failWith(name + " is covered at " + pointText(c) + " by " + layout::describe(*hit) + ", which takes the tap");
    // The hit test tells who takes the touch, not what is painted on top, so a view drawn over the
    // point needs its own check.
    if (auto over = layout::viewDrawnOver(view, c))
        return failWith(name + " is drawn over at " + pointText(c) + " by " + layout::describe(*over));
    // True means the tap was sent; whether it had the wanted effect is for the caller to check.
    window->tap(c);
    return true;
}

// The checks before any tap on a view; the visible part of it, or nullopt.
std::optional<Rect> tappable(const std::shared_ptr<View>& view) {
    // Must come first, as describe below dereferences the view.
    if (!view) {
        failWith("no such view on screen");
        return std::nullopt;
    }
    // Visibility and the aim rectangle depend on frames, so pending layout is finished before they
    // are read.
    layoutAll();
    std::string name = layout::describe(*view);
    if (!view->isVisibleOnScreen()) {
        failWith(name + " is not on screen");
        return std::nullopt;
    }
    if (blockedByPanel(view)) {
        failWith(name + " is behind " + layout::describe(*ModalPanel::topPanel()));
        return std::nullopt;
    }
    // The rectangle is in window coordinates, since its centre goes to the window's hit test.
    Rect r = layout::aimRect(*view);
    if (r.isEmpty()) {
        failWith(name + " shows nothing of itself (outside the screen or its container)");
        return std::nullopt;
    }
    return r;
}

}  // namespace

const std::string& lastFailure() { return g_failure; }

bool tap(const std::shared_ptr<View>& view) {
    auto r = tappable(view);
    return r && tapPointOf(view, r->center());
}

bool tapText(const std::string& text) {
    auto v = findByText(text);
    if (!v)
        return failWith("no view on screen shows \"" + text + "\"");
    // Tapping the centre of the whole control could pick the wrong segment: with three equal ones
    // and the text on the first, the centre lies in the second. So the matching segment is aimed
    // at by index.
    if (auto seg = std::dynamic_pointer_cast<SegmentedControl>(v)) {
        for (int i = 0; i < seg->numberOfSegments(); i++)
            if (seg->titleForSegmentAtIndex(i) == text)
                return tapSegment(seg, i);
    }
    return tap(v);
}

bool tapSegment(const std::shared_ptr<SegmentedControl>& control, int index) {
    auto shown = tappable(control);
    if (!shown)
        return false;
    if (index < 0 || index >= control->numberOfSegments())
        return failWith(layout::describe(*control) + " has no segment " + std::to_string(index));
    // Converts the segment to window coordinates and clips it to what shows of the control. A
    // segment from x 0 to 100 that shows only from 60 is tapped at 80.
    Rect r = control->convertRectToView(control->rectForSegment(index), nullptr).intersection(*shown);
    if (r.isEmpty())
        return failWith("segment " + std::to_string(index) + " of " + layout::describe(*control) + " does not show");
    return tapPointOf(control, r.center());
}

bool tapOutlet(const std::string& name) {
    auto v = findByOutlet(name);
    if (!v)
        return failWith("no view on screen has the outlet " + name);
    return tap(v);
}

bool tapRow(const std::shared_ptr<TableView>& table, IndexPath ip) {
    // The table itself must be reachable before it is scrolled, so a failure here leaves its
    // offset alone.
    if (!tappable(table))
        return false;
    table->scrollToRowAtIndexPath(ip, TableViewScrollPosition::None, false);
    // The scroll can bring in rows that have no cell yet; layout makes them before the cell is
    // looked up.
    layoutAll();
    auto cell = table->cellForRowAtIndexPath(ip);
    if (!cell)
        return failWith("the table has no row " + std::to_string(ip.row) + " in section " + std::to_string(ip.section));
    // The cell gets the full checks again, because after the scroll it may still be covered or
    // under the keyboard.
    return tap(cell);
}

bool pickRow(const std::shared_ptr<PickerView>& picker, int row, int component) {
    auto shown = tappable(picker);
    if (!shown)
        return false;
    if (row < 0 || row >= picker->numberOfRowsInComponent(component))
        return failWith("the picker has no row " + std::to_string(row) + " in component " + std::to_string(component));
    // Each round taps the showing row closest to the target and expects the wheel to turn toward
    // it. If rows 0 to 2 show and 5 is wanted, row 2 is tapped, then the rows that show next are
    // looked at. The limit of one round more than there are rows ends the loop if the wheel
    // doesn't move.
    for (int steps = 0; steps <= picker->numberOfRowsInComponent(component); steps++) {
        layoutAll();
        // The row on the wheel that shows and lies nearest the target (the
        // target itself once it shows: a tap on it picks it).
        std::shared_ptr<View> best;
        int bestRow = -1;
        for (int r = 0; r < picker->numberOfRowsInComponent(component); r++) {
            auto v = picker->viewForRowForComponent(r, component);
            if (!v || layout::visibleRect(*v).intersection(*shown).isEmpty())
                continue;
            // The strict comparison keeps the lower row on a tie.
            if (!best || std::abs(r - row) < std::abs(bestRow - row)) {
                best = v;
                bestRow = r;
            }
        }
        if (!best)
            return failWith("the picker shows no row");
        Rect r = layout::visibleRect(*best).intersection(*shown);
        // The picker, not the row's view, is named as the target, so a hit on the picker or on
        // anything inside it is accepted.
        if (!tapPointOf(picker, r.center()))
            return false;
        // Only the tap on the target itself ends the loop with success, and then only if the
        // picker reports that row as selected.
        if (bestRow == row)
            return picker->selectedRowInComponent(component) == row ||
                   failWith("a tap on row " + std::to_string(row) + " did not pick it");
    }
    return failWith("the picker did not turn to row " + std::to_string(row));
}

bool tapBack() {
    layoutAll();
    std::shared_ptr<View> back;
    // Searches the touchable roots only, so a bar behind a panel gives no back button. Bars
    // without a back title are passed over, and the last bar found wins.
    for (auto& root : touchableRoots())
        collect(root, [&](const std::shared_ptr<View>& v) {
            if (auto b = std::dynamic_pointer_cast<NavigationBar>(v); b && b->backButtonTitle())
                for (auto& s : b->subviews())
                    if (s->outletName() == "backButton")
                        back = s;
        });
    if (!back)
        return failWith("no back button on screen");
    return tap(back);
}

std::string usabilityReport() {
    layoutAll();
    auto report = layout::check();
    // An empty string means that no problem was found.
    return report.usable() ? std::string() : report.text();
}

bool type(const std::shared_ptr<TextField>& field, const std::string& text) {
    if (!field)
        return failWith("no text field");
    // A field already being edited is not tapped again; otherwise it must start editing through a
    // real tap, with all its checks.
    if (!field->isEditing()) {
        if (!tap(field))
            return false;
        if (!field->isEditing())
            return failWith(layout::describe(*field) + " did not start editing when tapped");
    }
    // One character (a whole UTF-8 sequence) per key press.
    size_t i = 0;
    while (i < text.size()) {
        // The lead byte gives the length: é is C3 A9, and C3 is at least C0 but below E0, so n is
        // 2. If the text ends inside a sequence, substr returns what is left and the loop ends.
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        std::string key = text.substr(i, n);
        i += n;
        if (key == "\n")
            field->pressReturn();
        else
            field->insertText(key);
    }
    return true;
}

bool typeIntoOutlet(const std::string& name, const std::string& text) {
    // A missing outlet and one that isn't a text field both arrive as null, and type reports them
    // alike.
    return type(std::dynamic_pointer_cast<TextField>(findByOutlet(name)), text);
}

bool clearText(const std::shared_ptr<TextField>& field) {
    if (!field)
        return false;
    // Typing an empty text presses no key; it only brings the field into editing.
    if (!field->isEditing() && !type(field, ""))
        return false;
    while (!field->text().empty())
        if (!field->deleteBackward())
            return false;
    return true;
}

bool pressReturn() {
    auto w = Application::shared().keyWindow();
    // Acts on the field that has the focus, and returns false without a recorded reason when there
    // is none.
    auto f = w ? std::dynamic_pointer_cast<TextField>(w->firstResponder()) : nullptr;
    if (!f)
        return false;
    f->pressReturn();
    return true;
}

std::shared_ptr<ModalPanel> currentPanel() { return ModalPanel::topPanel(); }
// Null when no panel is up and also when the top one is of another kind; a panel beneath it isn't
// looked at.
std::shared_ptr<AlertView> currentAlert() { return std::dynamic_pointer_cast<AlertView>(ModalPanel::topPanel()); }
std::shared_ptr<ActionSheet> currentSheet() { return std::dynamic_pointer_cast<ActionSheet>(ModalPanel::topPanel()); }

bool pressAlertButton(const std::string& title) {
    auto p = ModalPanel::topPanel();
    if (!p)
        return failWith("no alert or sheet is shown");
    int i = p->indexOfButtonWithTitle(title);
    if (i < 0 || !p->buttonAtIndex(i))
        return failWith(layout::describe(*p) + " has no button \"" + title + "\"");
    // Pressed through tap, so a covered button fails like any other view.
    return tap(p->buttonAtIndex(i));
}

void advance(double seconds) {
    RunLoop::main().advance(seconds);
    layoutAll();
}

void drain() {
    RunLoop::main().drain();
    layoutAll();
    // Layout can queue new work, such as what a data source starts when asked for cells; the
    // second drain runs it.
    RunLoop::main().drain();
}

bool runUntil(const std::function<bool()>& condition, double seconds) {
    return RunLoop::main().runUntil(
        [&] {
            // Laid out before each test, so that the condition sees current cells and frames.
            layoutAll();
            return condition();
        },
        seconds);
}

namespace {

json::Value frameValue(Rect r) { return json::Array{r.x, r.y, r.width, r.height}; }

// Keys for default states, such as a zero tag or full alpha, are left out to keep the dump short.
// Unlike collect, it also goes into hidden views and marks them.
json::Value describe(const std::shared_ptr<View>& v) {
    json::Value o = json::Object{};
    o.set("class", v->className());
    o.set("frame", frameValue(v->frame()));
    if (!v->outletName().empty())
        o.set("outlet", v->outletName());
    if (v->tag() != 0)
        o.set("tag", v->tag());
    if (v->isHidden())
        o.set("hidden", true);
    if (v->alpha() < 1)
        o.set("alpha", v->alpha());
    if (auto l = std::dynamic_pointer_cast<Label>(v)) {
        o.set("text", l->text());
    } else if (auto b = std::dynamic_pointer_cast<Button>(v)) {
        if (auto t = b->currentTitle())
            o.set("text", *t);
        if (auto img = b->currentImage(); img && !img->name().empty())
            o.set("image", img->name());
    } else if (auto f = std::dynamic_pointer_cast<TextField>(v)) {
        // A secure field shows one star per byte, not per character, so é gives two.
        o.set("text", f->isSecureTextEntry() ? std::string(f->text().size(), '*') : f->text());
        if (!f->placeholder().empty())
            o.set("placeholder", f->placeholder());
        if (f->isEditing())
            o.set("editing", true);
    } else if (auto t = std::dynamic_pointer_cast<TextView>(v)) {
        o.set("text", t->text());
    } else if (auto iv = std::dynamic_pointer_cast<ImageView>(v)) {
        if (auto img = iv->currentImage())
            o.set("image", img->name().empty() ? std::string("(data)") : img->name());
    } else if (auto s = std::dynamic_pointer_cast<Switch>(v)) {
        o.set("on", s->isOn());
    } else if (auto sc = std::dynamic_pointer_cast<SegmentedControl>(v)) {
        json::Array segs;
        for (int i = 0; i < sc->numberOfSegments(); i++)
            segs.push_back(sc->titleForSegmentAtIndex(i).value_or(""));
        o.set("segments", segs);
        o.set("selectedSegmentIndex", sc->selectedSegmentIndex());
    } else if (auto a = std::dynamic_pointer_cast<ActivityIndicatorView>(v)) {
        o.set("animating", a->isAnimating());
    } else if (auto w = std::dynamic_pointer_cast<WebView>(v)) {
        if (auto r = w->request())
            o.set("url", r->url);
    }
    // Tested apart from the chain above, so a view matched there can also get the keys for
    // controls, scroll views and panels.
    if (auto c = std::dynamic_pointer_cast<Control>(v); c && !c->isEnabled())
        o.set("enabled", false);
    if (auto sv = std::dynamic_pointer_cast<ScrollView>(v); sv && sv->contentOffset() != Point{})
        o.set("contentOffset", json::Array{sv->contentOffset().x, sv->contentOffset().y});
    if (auto panel = std::dynamic_pointer_cast<ModalPanel>(v)) {
        o.set("title", panel->title().value_or(""));
        if (auto alert = std::dynamic_pointer_cast<AlertView>(v))
            o.set("message", alert->message().value_or(""));
        json::Array buttons;
        for (int i = 0; i < panel->numberOfButtons(); i++)
            buttons.push_back(*panel->buttonTitleAtIndex(i));
        o.set("buttons", buttons);
    }
    if (!v->subviews().empty()) {
        json::Array subs;
        for (auto& s : v->subviews())
            subs.push_back(describe(s));
        o.set("subviews", subs);
    }
    return o;
}

}  // namespace

// A null root dumps all windows under one key; otherwise the result is the object of that view
// alone.
std::string dumpTree(const std::shared_ptr<View>& root) {
    layoutAll();
    if (root)
        return describe(root).dump(2);
    json::Array windows;
    for (auto& w : Application::shared().windows())
        windows.push_back(describe(w));
    json::Value o = json::Object{};
    o.set("windows", windows);
    return o.dump(2);
}

}  // namespace jc::driver
