// Named notifications. Observers register for a name (from any sender) and
// get the posted object. Delivery is synchronous on the posting thread.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace jc {

struct Notification {
    std::string name;
    std::shared_ptr<void> object;  // the posted object, or null
    std::any userInfo;
};

class NotificationCenter {
public:
    using Token = uint64_t;
    static NotificationCenter& defaultCenter();

    Token addObserver(const std::string& name, std::function<void(const Notification&)> handler);
    void removeObserver(Token token);
    void post(const std::string& name, std::shared_ptr<void> object = nullptr, std::any userInfo = {});
    void removeAll();  // tests

private:
    struct Entry {
        std::string name;
        std::shared_ptr<std::function<void(const Notification&)>> handler;
    };
    std::mutex m_mutex;
    std::map<Token, Entry> m_observers;
    Token m_next = 1;
};

}  // namespace jc
