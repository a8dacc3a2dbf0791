/*
 * Looks the delegate up anew on each call, so a replaced one is noticed.
 */
#include "data/service/AppContext.h"

#include "platform/ui/Application.h"

namespace jc {

std::shared_ptr<AppContext> AppContext::shared() {
    return std::dynamic_pointer_cast<AppContext>(Application::shared().delegate());
}

}  // namespace jc
