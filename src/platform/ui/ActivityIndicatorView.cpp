#include "platform/ui/ActivityIndicatorView.h"

namespace jc {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::initWithActivityIndicatorStyle(
    ActivityIndicatorStyle style) {
    return std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView(style));
}

}  // namespace jc
