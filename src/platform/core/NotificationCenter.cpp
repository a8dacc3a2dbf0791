/*
 * Keeps observers in a map under a mutex; a post copies the matching handlers while locked, then
 * calls them one after another once the lock is released.
 */
#include "platform/core/NotificationCenter.h"

#include <vector>

namespace jc {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          std::function<void(const Notification&)> handler) {
    std::lock_guard lock(m_mutex);
    Token t = m_next++;
    // Shared ownership keeps a handler alive through a running post even if its observer is
    // removed meanwhile; that post still calls it.
    m_observers[t] = Entry{name, std::make_shared<std::function<void(const Notification&)>>(std::move(handler))};
    return t;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object, std::any userInfo) {
    // Handlers run without the lock so they may observe, post or stop observing.
    std::vector<std::shared_ptr<std::function<void(const Notification&)>>> handlers;
    {
        std::lock_guard lock(m_mutex);
        // Tokens count up and the map is sorted by them, so handlers run in the order they were
        // registered.
        for (const auto& [token, entry] : m_observers)
            if (entry.name == name)
                handlers.push_back(entry.handler);
    }
    Notification n{name, std::move(object), std::move(userInfo)};
    for (const auto& h : handlers)
        (*h)(n);
}

void NotificationCenter::removeAll() {
    std::lock_guard lock(m_mutex);
    m_observers.clear();
}

}  // namespace jc
