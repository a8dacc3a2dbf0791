#include "shell/WebViewHost.h"

#include <QRegion>
#include <QWidget>
#include <cmath>
#include <set>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "shell/QtWebEngine.h"
#include "shell/ScreenWidget.h"

namespace jc::shell {

namespace {

struct Seen {
    std::shared_ptr<WebView> view;
    Rect rect;
    std::vector<Rect> covers;  // what lies over it, in screen points
};

// Views that put something on the screen (a plain, clear container does not).
bool paintsSomething(const View& v) {
    return v.backgroundColor().alpha > 0.01 || (v.className() != "View" && !v.isWindow());
}

// Walks front to back; `front` holds what lies in front of the view visited.
void collect(const std::shared_ptr<View>& v, std::vector<Rect>& front, std::vector<Seen>& out) {
    if (!v || v->isHidden() || v->alpha() <= 0.01)
        return;
    Rect r = v->convertRectToView(v->bounds(), nullptr).intersection(Screen::bounds());
    if (auto web = std::dynamic_pointer_cast<WebView>(v)) {
        std::vector<Rect> covers;
        for (const auto& f : front)
            if (f.intersects(r))
                covers.push_back(f.intersection(r));
        if (!r.isEmpty())
            out.push_back({web, r, std::move(covers)});
        front.push_back(r);
        return;  // the page is all a web view shows
    }
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        collect(*it, front, out);
    if (!r.isEmpty() && paintsSomething(*v))
        front.push_back(r);
}

}  // namespace

void WebViewHost::sync() {
    std::vector<Seen> seen;
    auto windows = m_screen.windows();
    auto key = Application::shared().keyWindow();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        std::vector<Rect> front;
        // Whatever lies above this window covers it whole: the overlay shows
        // alerts and sheets over a dimmed screen.
        if (it != windows.rbegin())
            front.push_back(Screen::bounds());
        if (*it == key && m_screen.keyboardShown())
            front.push_back(Window::keyboardFrame());
        collect(*it, front, seen);
    }
    std::set<QtWebEngine*> placed;
    double scale = m_screen.scale();
    for (const auto& s : seen) {
        if (!s.view->hasEngine())
            continue;  // no page asked for yet (or audio only): nothing to place
        auto* engine = dynamic_cast<QtWebEngine*>(&s.view->engine());
        if (!engine || !engine->widget())
            continue;
        auto* w = engine->widget();
        placed.insert(engine);
        Rect f = s.view->convertRectToView(s.view->bounds(), nullptr);
        QRect geometry(int(std::lround(f.x * scale)), int(std::lround(f.y * scale)), int(std::lround(f.width * scale)),
                       int(std::lround(f.height * scale)));
        if (w->geometry() != geometry)
            w->setGeometry(geometry);
        engine->setZoom(scale, s.view->scalesPageToFit());
        // The page shows where nothing lies over it; through the holes the
        // screen's own painting (the page's last picture under the views on
        // top) shows.
        auto pixels = [&](const Rect& r) {
            return QRect(int(std::floor(r.x * scale)), int(std::floor(r.y * scale)), int(std::ceil(r.width * scale)),
                         int(std::ceil(r.height * scale)));
        };
        QRegion shown(pixels(s.rect));
        for (const auto& c : s.covers)
            shown -= QRegion(pixels(c));
        shown.translate(-geometry.topLeft());
        if (shown.isEmpty()) {
            if (w->isVisible()) {
                engine->takeSnapshot();
                w->hide();
            }
            continue;
        }
        if (!s.covers.empty() && w->isVisible() && w->mask() != shown)
            engine->takeSnapshot();
        if (s.covers.empty())
            w->clearMask();
        else if (w->mask() != shown)
            w->setMask(shown);
        if (!w->isVisible()) {
            w->show();
            w->raise();
        }
    }
    for (auto* engine : QtWebEngine::all()) {
        auto* w = engine->widget();
        if (!placed.count(engine) && w && w->isVisible()) {
            engine->takeSnapshot();
            w->hide();
        }
    }
}

}  // namespace jc::shell
