// A busy indicator: a spinning wheel in one of three styles.
#pragma once

#include "platform/ui/View.h"

namespace jc {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    static std::shared_ptr<ActivityIndicatorView> initWithActivityIndicatorStyle(ActivityIndicatorStyle style);
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorStyle activityIndicatorViewStyle() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorStyle s) { m_style = s; }
    void startAnimating() { m_animating = true; }
    void stopAnimating() { m_animating = false; }
    bool isAnimating() const { return m_animating; }

protected:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style) : m_style(style) {}

private:
    ActivityIndicatorStyle m_style;
    bool m_animating = false;
};

}  // namespace jc
