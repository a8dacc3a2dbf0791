// Alerts and action sheets. Shown, they live in the application's overlay
// window above the screens (which holds them until they are dismissed, so
// their makers need not); only the one shown last is on top, the others
// wait hidden below it. A touch outside their buttons does nothing.
//
// Button indexes: an alert's cancel button is 0 and the other buttons
// follow; a sheet's destructive button is 0, then the other buttons, then
// the cancel button. A button press calls the delegate's clicked, then
// will-dismiss, takes the alert off the screen and calls did-dismiss;
// dismissWithClickedButtonIndex skips clicked. Dismissing happens at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace jc {

class AlertView;
class ActionSheet;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(const std::shared_ptr<AlertView>&, int) {}
    virtual void alertViewWillDismissWithButtonIndex(const std::shared_ptr<AlertView>&, int) {}
    virtual void alertViewDidDismissWithButtonIndex(const std::shared_ptr<AlertView>&, int) {}
    virtual void willPresentAlertView(const std::shared_ptr<AlertView>&) {}
    virtual void didPresentAlertView(const std::shared_ptr<AlertView>&) {}
};

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(const std::shared_ptr<ActionSheet>&, int) {}
    virtual void actionSheetWillDismissWithButtonIndex(const std::shared_ptr<ActionSheet>&, int) {}
    virtual void actionSheetDidDismissWithButtonIndex(const std::shared_ptr<ActionSheet>&, int) {}
    virtual void willPresentActionSheet(const std::shared_ptr<ActionSheet>&) {}
    virtual void didPresentActionSheet(const std::shared_ptr<ActionSheet>&) {}
};

// What alerts and sheets share: a title, a list of buttons, being on screen.
class ModalPanel : public View {
public:
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> t);
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    std::optional<std::string> buttonTitleAtIndex(int index) const;
    // The index of the button with that title, or -1.
    int indexOfButtonWithTitle(const std::string& title) const;
    int cancelButtonIndex() const { return m_cancelIndex; }
    int firstOtherButtonIndex() const { return m_firstOtherIndex; }
    // Appends a button; its index is returned.
    int addButtonWithTitle(const std::string& title);
    bool isVisible() const { return m_visible; }
    // The buttons as views (for the presenter and hit testing).
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    // A press of the button, as the user's tap.
    void pressButtonAtIndex(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);

    // Alerts and sheets on screen, bottom first.
    static std::vector<std::shared_ptr<ModalPanel>> panelsOnScreen();
    // The one on top, if any.
    static std::shared_ptr<ModalPanel> topPanel();

protected:
    ModalPanel() = default;
    void present();
    virtual void tellClicked(int) {}
    virtual void tellWillDismiss(int) {}
    virtual void tellDidDismiss(int) {}
    virtual void tellWillPresent() {}
    virtual void tellDidPresent() {}
    virtual void layoutPanel() = 0;
    void rebuildButtons();

    std::optional<std::string> m_title;
    std::vector<std::string> m_buttonTitles;
    std::vector<std::shared_ptr<Button>> m_buttons;
    int m_cancelIndex = -1;
    int m_firstOtherIndex = -1;
    bool m_visible = false;
    std::shared_ptr<View> m_box;
    std::shared_ptr<Label> m_titleLabel;
};

class AlertView : public ModalPanel {
public:
    static std::shared_ptr<AlertView> initWithTitle(std::optional<std::string> title,
                                                    std::optional<std::string> message,
                                                    std::weak_ptr<AlertViewDelegate> delegate,
                                                    std::optional<std::string> cancelButtonTitle,
                                                    std::vector<std::string> otherButtonTitles = {});
    std::string className() const override { return "AlertView"; }

    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> m);
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { m_delegate = std::move(d); }
    void show();
    std::shared_ptr<Label> messageLabel() const { return m_messageLabel; }

protected:
    AlertView() = default;
    void tellClicked(int i) override;
    void tellWillDismiss(int i) override;
    void tellDidDismiss(int i) override;
    void tellWillPresent() override;
    void tellDidPresent() override;
    void layoutPanel() override;

private:
    std::shared_ptr<AlertView> self() { return std::static_pointer_cast<AlertView>(shared_from_this()); }
    std::optional<std::string> m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::shared_ptr<Label> m_messageLabel;
};

// The sheet's styles carry the platform's values.
enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

class ActionSheet : public ModalPanel {
public:
    static std::shared_ptr<ActionSheet> initWithTitle(std::optional<std::string> title,
                                                      std::weak_ptr<ActionSheetDelegate> delegate,
                                                      std::optional<std::string> cancelButtonTitle,
                                                      std::optional<std::string> destructiveButtonTitle,
                                                      std::vector<std::string> otherButtonTitles = {});
    std::string className() const override { return "ActionSheet"; }

    int destructiveButtonIndex() const { return m_destructiveIndex; }
    ActionSheetStyle actionSheetStyle() const { return m_style; }
    void setActionSheetStyle(ActionSheetStyle s);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { m_delegate = std::move(d); }
    // Shown over the whole screen whatever the view (the model has one screen).
    void showInView(const std::shared_ptr<View>& view);
    void showFromTabBar(const std::shared_ptr<View>& tabBar) { showInView(tabBar); }
    void showFromToolbar(const std::shared_ptr<View>& toolbar) { showInView(toolbar); }
    // The view it was shown in.
    std::shared_ptr<View> shownInView() const { return m_shownIn.lock(); }

protected:
    ActionSheet() = default;
    void tellClicked(int i) override;
    void tellWillDismiss(int i) override;
    void tellDidDismiss(int i) override;
    void tellWillPresent() override;
    void tellDidPresent() override;
    void layoutPanel() override;

private:
    std::shared_ptr<ActionSheet> self() { return std::static_pointer_cast<ActionSheet>(shared_from_this()); }
    int m_destructiveIndex = -1;
    ActionSheetStyle m_style = ActionSheetStyle::Automatic;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::weak_ptr<View> m_shownIn;
};

}  // namespace jc
