#include "shell/ModelDriver.h"

#include "platform/ui/View.h"
#include "shell/ScreenWidget.h"

namespace jc::shell {

std::shared_ptr<View> ModelDriver::find(const std::string&) const { return nullptr; }

bool ModelDriver::tap(const std::string& target, std::string& why) {
    why = "no view shows \"" + target + "\"";
    return false;
}

void ModelDriver::tapAt(Point) {}

bool ModelDriver::type(const std::string& target, const std::optional<std::string>&, std::string& why) {
    why = "no text field \"" + target + "\"";
    return false;
}

bool ModelDriver::scroll(const std::string& target, double, std::string& why) {
    why = "no scroll view \"" + target + "\"";
    return false;
}

bool ModelDriver::textShown(const std::string&) const { return false; }

bool ModelDriver::modalShown(bool, const std::string&) const { return false; }

std::optional<std::string> ModelDriver::modalTitle(bool) const { return std::nullopt; }

bool ModelDriver::press(const std::string& title, std::string& why) {
    why = "no alert or sheet has a button \"" + title + "\"";
    return false;
}

std::string ModelDriver::dumpTree() const { return "{}\n"; }

}  // namespace jc::shell
