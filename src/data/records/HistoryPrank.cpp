/*
 * Makes a record's panel at most once, through a once flag that the getter and the setter share.
 */
#include "data/records/HistoryPrank.h"

namespace jc {

std::shared_ptr<HistoryPrank> HistoryPrank::init() {
    auto h = std::make_shared<HistoryPrank>();
    h->m_panelToMake = true;
    return h;
}

const std::shared_ptr<View>& HistoryPrank::historyPrankView() const {
    // False for a record built without init, whose panel stays null until one is set.
    if (m_panelToMake) {
        std::call_once(m_panelOnce, [this] {
            auto panel = View::initWithFrame({0, 0, 320, 414});
            panel->setBackgroundColor(Color::yellow());
            m_historyPrankView = std::move(panel);
        });
    }
    return m_historyPrankView;
}

void HistoryPrank::setHistoryPrankView(std::shared_ptr<View> v) {
    // A panel set from outside replaces the one that init would make.
    if (m_panelToMake)
        std::call_once(m_panelOnce, [] {});
    m_historyPrankView = std::move(v);
}

}  // namespace jc
