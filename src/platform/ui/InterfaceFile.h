// Interface files: views laid out as data, loaded by name from the resources
// (resources/interfaces/<Name>.json), with outlets bound and actions wired
// on the owner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/InterfaceOwner.h"
#include "platform/ui/View.h"

namespace jc {

class ViewController;

struct InterfaceLoadResult {
    bool ok = false;
    std::string error;
    // The view bound to the "view" outlet (or the first top-level view).
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<View>> topLevelViews;
    std::vector<std::shared_ptr<ViewController>> topLevelControllers;
};

class InterfaceFile {
public:
    static InterfaceLoadResult loadNamed(const std::string& name, InterfaceOwner& owner);
    static InterfaceLoadResult loadFromText(const std::string& json, InterfaceOwner& owner);
};

}  // namespace jc
