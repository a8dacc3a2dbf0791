#include "data/records/HistoryPrank.h"

namespace jc {

std::shared_ptr<HistoryPrank> HistoryPrank::init() {
    auto h = std::make_shared<HistoryPrank>();
    auto panel = View::initWithFrame({0, 0, 320, 414});
    panel->setBackgroundColor(Color::yellow());
    h->setHistoryPrankView(std::move(panel));
    return h;
}

}  // namespace jc
