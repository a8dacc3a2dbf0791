// A busy indicator: a spinning wheel in one of three styles. Stopped, it is
// not drawn while hidesWhenStopped is on (the default).
#pragma once

#include "platform/ui/View.h"

namespace jc {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    static std::shared_ptr<ActivityIndicatorView> initWithActivityIndicatorStyle(ActivityIndicatorStyle style);
    static std::shared_ptr<ActivityIndicatorView> initWithFrame(Rect frame);
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorStyle s);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    // Whether the wheel shows now.
    bool isShowing() const { return m_animating || !m_hidesWhenStopped; }

protected:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style);

private:
    ActivityIndicatorStyle m_style;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
};

}  // namespace jc
