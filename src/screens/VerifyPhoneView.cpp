#include "screens/VerifyPhoneView.h"

namespace jc {

VerifyPhoneView::VerifyPhoneView() {
    outlet("myPhoneNumber", m_myPhoneNumber);
    outlet("viewStep2", m_viewStep2);
    outlet("pinLabel", m_pinLabel);
    outlet("step2Message", m_step2Message);
    outlet("callButton", m_callButton);
}

void VerifyPhoneView::showStep2View() {
    if (m_pinLabel)
        m_pinLabel->setText(m_pin.value_or(""));
    if (m_viewStep2)
        view()->addSubview(m_viewStep2);
}

void VerifyPhoneView::removeActivityView() {
    if (m_activityView)
        m_activityView->removeFromSuperview();
}

}  // namespace jc
