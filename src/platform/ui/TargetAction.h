// A target and an action called on it, with or without the sender as its
// argument (the two forms an action takes). The target is held weakly: an
// action whose target has gone is skipped. The name is what interface files
// and dumps call the action.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace jc {

template <class Sender>
class TargetAction {
public:
    TargetAction() = default;

    template <class T, class B>
    static TargetAction make(const std::weak_ptr<T>& target, void (B::*member)(), std::string name = {}) {
        TargetAction a;
        a.m_target = target;
        a.m_call = [member](void* t, const std::shared_ptr<Sender>&) { (static_cast<T*>(t)->*member)(); };
        a.m_name = std::move(name);
        return a;
    }

    template <class T, class B, class S>
    static TargetAction make(const std::weak_ptr<T>& target, void (B::*member)(const std::shared_ptr<S>&),
                             std::string name = {}) {
        TargetAction a;
        a.m_target = target;
        a.m_call = [member](void* t, const std::shared_ptr<Sender>& sender) {
            (static_cast<T*>(t)->*member)(std::dynamic_pointer_cast<S>(sender));
        };
        a.m_name = std::move(name);
        return a;
    }

    // A plain function, held strongly (glue code and tests).
    static TargetAction fromFunction(std::function<void(const std::shared_ptr<Sender>&)> fn, std::string name = {}) {
        TargetAction a;
        auto holder = std::make_shared<std::function<void(const std::shared_ptr<Sender>&)>>(std::move(fn));
        a.m_keep = holder;
        a.m_target = holder;
        a.m_call = [](void* t, const std::shared_ptr<Sender>& sender) {
            (*static_cast<std::function<void(const std::shared_ptr<Sender>&)>*>(t))(sender);
        };
        a.m_name = std::move(name);
        return a;
    }

    explicit operator bool() const { return static_cast<bool>(m_call); }
    bool targetAlive() const { return m_call && !m_target.expired(); }
    const void* targetPointer() const { return m_target.lock().get(); }
    const std::string& name() const { return m_name; }

    // False (nothing called) when the target has gone or no action was set.
    bool operator()(const std::shared_ptr<Sender>& sender) const {
        if (!m_call)
            return false;
        auto t = m_target.lock();
        if (!t)
            return false;
        m_call(t.get(), sender);
        return true;
    }

private:
    std::weak_ptr<void> m_target;
    std::shared_ptr<void> m_keep;
    std::function<void(void*, const std::shared_ptr<Sender>&)> m_call;
    std::string m_name;
};

}  // namespace jc
