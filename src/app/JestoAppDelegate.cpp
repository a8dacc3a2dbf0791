#include "app/JestoAppDelegate.h"

#include "data/Functions.h"

namespace jc {

std::shared_ptr<JestoAppDelegate> JestoAppDelegate::create() {
    return std::shared_ptr<JestoAppDelegate>(new JestoAppDelegate);
}

std::shared_ptr<JestoAppDelegate> JestoAppDelegate::shared() {
    return std::dynamic_pointer_cast<JestoAppDelegate>(Application::shared().delegate());
}

std::string JestoAppDelegate::stripPhoneNumber(const std::string& phone) {
    return Functions::stripPhoneNumber(phone);
}

std::optional<std::string> JestoAppDelegate::urlEncodeValue(const std::optional<std::string>& value) {
    return Functions::urlEncodeValue(value);
}

std::string JestoAppDelegate::formatAsUSPhoneNumber(const std::optional<std::string>& phone) {
    if (!phone || phone->empty()) return {};
    std::string s = stripPhoneNumber(*phone);
    std::string r = s;
    bool prefixed = false;
    if (s.size() > 1 && s.compare(0, 2, "+1") == 0) {
        r = s.substr(2);
        if (r.empty()) return "+1";
        prefixed = true;
    } else if (!s.empty() && s[0] == '1') {
        r = s.substr(1);
        if (r.empty()) return "1";
        prefixed = true;
    }
    // The prefix is dropped: only the arrangement differs between the two.
    const size_t n = r.size();
    const size_t fullFrom = prefixed ? 7 : 8;
    if (n > 10 || n < 4) return r;
    if (n >= fullFrom) return "(" + r.substr(0, 3) + ") " + r.substr(3, 3) + "-" + r.substr(6);
    if (prefixed) return "(" + r.substr(0, 3) + ") " + r.substr(3);
    return r.substr(0, 3) + "-" + r.substr(3);
}

}  // namespace jc
