#include "platform/ui/InterfaceFile.h"

namespace jc {

InterfaceLoadResult InterfaceFile::loadNamed(const std::string& name, InterfaceOwner&) {
    InterfaceLoadResult r;
    r.error = "no loader for " + name;
    return r;
}

InterfaceLoadResult InterfaceFile::loadFromText(const std::string&, InterfaceOwner&) {
    InterfaceLoadResult r;
    r.error = "no loader";
    return r;
}

}  // namespace jc
