/*
 * Turns the names in an interface file into bound fields and handlers, through the maps that
 * outlet() and action() fill, so registration must come before loading.
 */
#include "platform/ui/InterfaceOwner.h"

namespace jc {

bool InterfaceOwner::bindViewOutlet(const std::string& name, const std::shared_ptr<View>& view) {
    auto it = m_viewOutlets.find(name);
    // The stored function assigns the field only after its cast succeeds, so a failed bind leaves
    // the field's old object in place.
    return it != m_viewOutlets.end() && it->second(view);
}

bool InterfaceOwner::bindControllerOutlet(const std::string& name, const std::shared_ptr<ViewController>& vc) {
    auto it = m_controllerOutlets.find(name);
    return it != m_controllerOutlets.end() && it->second(vc);
}

Control::Handler InterfaceOwner::controlAction(const std::string& name) {
    auto it = m_actions.find(name);
    if (it == m_actions.end())
        return {};
    // Asked for at wiring time, since a constructor that registers actions has no shared pointer
    // to its object yet.
    return it->second.control(interfaceOwnerPointer());
}

BarButtonItem::Handler InterfaceOwner::barItemAction(const std::string& name) {
    auto it = m_actions.find(name);
    if (it == m_actions.end())
        return {};
    return it->second.bar(interfaceOwnerPointer());
}

std::vector<std::string> InterfaceOwner::outletNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : m_viewOutlets)
        out.push_back(k);
    for (auto& [k, v] : m_controllerOutlets)
        out.push_back(k);
    return out;
}

}  // namespace jc
