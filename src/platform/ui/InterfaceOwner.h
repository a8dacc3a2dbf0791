// The owner of an interface file (its "file's owner"): the object whose
// outlets the file binds by name and whose actions it wires to controls by
// name. A class declares its outlets and actions once, usually in its
// constructor:
//
//     outlet("phoneTextfield", m_phoneTextfield);
//     action("sendPrankPressed", &PrankViewController::sendPrankPressed);
//     action("getInput:", &PrankViewController::getInput);  // takes the sender
//
// An outlet field may hold any view class or view controller class; the file
// must give it an object of that class.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"

namespace jc {

class ViewController;

class InterfaceOwner {
public:
    virtual ~InterfaceOwner() = default;

    // The owner itself as a shared pointer (actions hold it weakly).
    virtual std::shared_ptr<InterfaceOwner> interfaceOwnerPointer() = 0;

    // Binds an outlet; false when the owner has no such outlet or the object
    // is of another class.
    virtual bool bindViewOutlet(const std::string& name, const std::shared_ptr<View>& view);
    virtual bool bindControllerOutlet(const std::string& name, const std::shared_ptr<ViewController>& vc);
    bool hasOutlet(const std::string& name) const {
        return m_viewOutlets.count(name) || m_controllerOutlets.count(name);
    }
    bool hasAction(const std::string& name) const { return m_actions.count(name) > 0; }
    // The handler of a named action, for a control or a bar item; empty when unknown.
    Control::Handler controlAction(const std::string& name);
    BarButtonItem::Handler barItemAction(const std::string& name);
    std::vector<std::string> outletNames() const;

protected:
    template <class V>
    void outlet(const std::string& name, std::shared_ptr<V>& field) {
        if constexpr (std::is_base_of_v<View, V>) {
            m_viewOutlets[name] = [&field](const std::shared_ptr<View>& v) {
                auto typed = std::dynamic_pointer_cast<V>(v);
                if (!typed)
                    return false;
                field = typed;
                return true;
            };
        } else {
            static_assert(std::is_base_of_v<ViewController, V>, "an outlet holds a view or a view controller");
            m_controllerOutlets[name] = [&field](const std::shared_ptr<ViewController>& vc) {
                auto typed = std::dynamic_pointer_cast<V>(vc);
                if (!typed)
                    return false;
                field = typed;
                return true;
            };
        }
    }

    template <class B>
    void action(const std::string& name, void (B::*member)()) {
        Entry e;
        e.control = [member, name](const std::shared_ptr<InterfaceOwner>& o) {
            return Control::Handler::make(std::weak_ptr<B>(std::dynamic_pointer_cast<B>(o)), member, name);
        };
        e.bar = [member, name](const std::shared_ptr<InterfaceOwner>& o) {
            return BarButtonItem::Handler::make(std::weak_ptr<B>(std::dynamic_pointer_cast<B>(o)), member, name);
        };
        m_actions[name] = std::move(e);
    }

    template <class B, class S>
    void action(const std::string& name, void (B::*member)(const std::shared_ptr<S>&)) {
        Entry e;
        e.control = [member, name](const std::shared_ptr<InterfaceOwner>& o) {
            return Control::Handler::make(std::weak_ptr<B>(std::dynamic_pointer_cast<B>(o)), member, name);
        };
        e.bar = [member, name](const std::shared_ptr<InterfaceOwner>& o) {
            return BarButtonItem::Handler::make(std::weak_ptr<B>(std::dynamic_pointer_cast<B>(o)), member, name);
        };
        m_actions[name] = std::move(e);
    }

private:
    struct Entry {
        std::function<Control::Handler(const std::shared_ptr<InterfaceOwner>&)> control;
        std::function<BarButtonItem::Handler(const std::shared_ptr<InterfaceOwner>&)> bar;
    };
    std::map<std::string, std::function<bool(const std::shared_ptr<View>&)>> m_viewOutlets;
    std::map<std::string, std::function<bool(const std::shared_ptr<ViewController>&)>> m_controllerOutlets;
    std::map<std::string, Entry> m_actions;
};

}  // namespace jc
