#include "platform/ui/Application.h"

namespace jc {

Application& Application::shared() {
    static Application app;
    return app;
}

}  // namespace jc
