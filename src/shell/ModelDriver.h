// What automation does to the model: find views by text, title or outlet name,
// tap them through the screen's own input path, type through the native
// editor, read alerts and sheets, dump the tree.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutCheck.h"

namespace jc {
class View;
}

namespace jc::shell {

class ScreenWidget;

class ModelDriver {
public:
    explicit ModelDriver(ScreenWidget& screen) : m_screen(screen) {}

    // The frontmost visible view whose text, title or outlet name is `target`.
    std::shared_ptr<View> find(const std::string& target) const;

    bool tap(const std::string& target, std::string& why);
    void tapAt(Point windowPoint);
    // Taps the field to focus it, then types (or, for nullopt, clears) through the native editor.
    bool type(const std::string& target, const std::optional<std::string>& text, std::string& why);
    bool scroll(const std::string& target, double dy, std::string& why);

    // A visible view shows `text` (equal to it or containing it).
    bool textShown(const std::string& text) const;
    // An alert (or a sheet) is on screen, with `title` when it is not empty.
    bool modalShown(bool alert, const std::string& title) const;
    std::optional<std::string> modalTitle(bool alert) const;
    // Presses the button titled `title` of the alert or sheet on top.
    bool press(const std::string& title, std::string& why);

    std::string dumpTree() const;
    // The layout check of what the screen shows now.
    layout::Report checkLayout() const;

private:
    ScreenWidget& m_screen;
};

}  // namespace jc::shell
