// What the presenter asks of the real web engine's page. The engine lives in
// a library of its own (engines/), loaded when the first page is asked
// for, so the program starts without the browser engine's weight.
#pragma once

#include <QImage>
#include <string>

#include "platform/web/WebEngine.h"

class QWidget;

namespace jc::shell {

// What the page may ask of the presenter.
struct WebPageHost {
    QWidget* hostWidget = nullptr;     // the phone screen the page's view lies on
    void (*enterNestedLoop)() = nullptr;  // around a wait for a script's answer
    void (*leaveNestedLoop)() = nullptr;
    void (*log)(const char* line) = nullptr;
};

class WebPage {
public:
    virtual ~WebPage() = default;
    virtual void load(const URLRequest& request) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual bool isLoading() const = 0;
    virtual std::string currentURL() const = 0;
    virtual std::string evaluateScript(const std::string& script) = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    // The page's Qt view, once a page was asked for; null before.
    virtual QWidget* widget() const = 0;
    // `factor`: pixels per point of the screen. With `fitWidth` a page wider
    // than its view is scaled down until its whole width shows (to a quarter
    // at most), as a web view that scales its pages to fit shows it.
    virtual void setZoom(double factor, bool fitWidth) = 0;
    virtual QImage snapshot() const = 0;
    virtual void takeSnapshot() = 0;
};

// The library's one entry point.
using MakeWebPage = WebPage* (*)(WebEngineClient* client, const WebPageHost* host);
inline constexpr const char* kMakeWebPageSymbol = "jc_make_web_page";

}  // namespace jc::shell
