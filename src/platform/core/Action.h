// A target and a member to call on it, held as one value. The target is held
// weakly: calling an action whose target has gone does nothing.
#pragma once

#include <functional>
#include <memory>

namespace jc {

template <class... Args>
class Action {
public:
    Action() = default;

    template <class T, class Base>
    Action(const std::shared_ptr<T>& target, void (Base::*member)(Args...))
        : Action(std::weak_ptr<T>(target), member) {}

    template <class T, class Base>
    Action(const std::weak_ptr<T>& target, void (Base::*member)(Args...))
        : m_target(target),
          m_call([member](void* t, Args... args) { (static_cast<T*>(t)->*member)(std::forward<Args>(args)...); }) {}

    // A plain function with no target (tests, glue code). Always alive.
    static Action fromFunction(std::function<void(Args...)> fn) {
        Action a;
        auto holder = std::make_shared<std::function<void(Args...)>>(std::move(fn));
        a.m_keep = holder;
        a.m_target = holder;
        a.m_call = [](void* t, Args... args) {
            (*static_cast<std::function<void(Args...)>*>(t))(std::forward<Args>(args)...);
        };
        return a;
    }

    explicit operator bool() const { return static_cast<bool>(m_call); }
    bool targetAlive() const { return m_call && !m_target.expired(); }
    std::shared_ptr<void> target() const { return m_target.lock(); }

    // Calls the member on the target; false (and nothing called) when the
    // target is gone or no action was set.
    bool operator()(Args... args) const {
        if (!m_call)
            return false;
        auto t = m_target.lock();
        if (!t)
            return false;
        m_call(t.get(), std::forward<Args>(args)...);
        return true;
    }

private:
    std::weak_ptr<void> m_target;
    std::shared_ptr<void> m_keep;
    std::function<void(void*, Args...)> m_call;
};

}  // namespace jc
