/*
 * Builds and runs the two kinds of modal panel, alerts and action sheets, on one shared base. The
 * base keeps the button titles, makes the buttons from them, and takes a panel on and off the
 * overlay window; the subclasses lay out the box and pass events to their delegates through the
 * tell methods. A tap goes through pressButtonAtIndex, which reports the click and then dismisses.
 * Panels stack in the overlay window, and after each change restack shows just the topmost. Button
 * indices are positions in the title list, wherever the layout puts the buttons.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace jc {

namespace {
// With the padding on both sides this leaves 284 - 24 = 260 points for text and buttons.
constexpr double kAlertWidth = 284;
constexpr double kPad = 12;
constexpr double kButtonHeight = 43;
}  // namespace

// ---------------------------------------------------------------- shared

void ModalPanel::setTitle(std::optional<std::string> t) {
    m_title = std::move(t);
    if (m_titleLabel)
        m_titleLabel->setText(m_title.value_or(""));
    layoutPanel();
}

std::optional<std::string> ModalPanel::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons())
        return std::nullopt;
    return m_buttonTitles[size_t(index)];
}

int ModalPanel::indexOfButtonWithTitle(const std::string& title) const {
    auto it = std::find(m_buttonTitles.begin(), m_buttonTitles.end(), title);
    return it == m_buttonTitles.end() ? -1 : int(it - m_buttonTitles.begin());
}

int ModalPanel::addButtonWithTitle(const std::string& title) {
    m_buttonTitles.push_back(title);
    // A negative index means there is no such button yet, so the first added button that is not
    // the cancel button takes the place.
    if (m_firstOtherIndex < 0 && int(m_buttonTitles.size()) - 1 != m_cancelIndex)
        m_firstOtherIndex = int(m_buttonTitles.size()) - 1;
    rebuildButtons();
    return int(m_buttonTitles.size()) - 1;
}

std::shared_ptr<Button> ModalPanel::buttonAtIndex(int index) const {
    if (index < 0 || size_t(index) >= m_buttons.size())
        return nullptr;
    return m_buttons[size_t(index)];
}

// Throws away the buttons and makes new ones, so a pointer got earlier from buttonAtIndex no
// longer belongs to the panel. It must run after a shared_ptr owns the panel, because
// weak_from_this is empty before that and the taps would do nothing.
void ModalPanel::rebuildButtons() {
    for (auto& b : m_buttons)
        b->removeFromSuperview();
    m_buttons.clear();
    for (size_t i = 0; i < m_buttonTitles.size(); i++) {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTitleForState(m_buttonTitles[i], ControlStateNormal);
        b->setBackgroundColor({1, 1, 1, 0.2});
        int index = int(i);
        std::weak_ptr<View> weak = weak_from_this();
        // The panel holds the button and the button holds this action, so a strong pointer here
        // would form a cycle and keep the panel alive for good.
        b->addAction(
            [weak, index](const std::shared_ptr<View>&) {
                if (auto p = std::static_pointer_cast<ModalPanel>(weak.lock()))
                    p->pressButtonAtIndex(index);
            },
            ControlEventTouchUpInside, "button " + std::to_string(i));
        m_buttons.push_back(b);
        m_box->addSubview(b);
    }
    layoutPanel();
}

std::vector<std::shared_ptr<ModalPanel>> ModalPanel::panelsOnScreen() {
    std::vector<std::shared_ptr<ModalPanel>> out;
    // The order is that of the overlay window's subviews, with the last one treated as the top. A
    // panel counts only while m_visible is set, so that flag must change before restack is called.
    for (auto& v : Application::shared().overlayWindow()->subviews())
        if (auto p = std::dynamic_pointer_cast<ModalPanel>(v); p && p->m_visible)
            out.push_back(p);
    return out;
}

std::shared_ptr<ModalPanel> ModalPanel::topPanel() {
    auto all = panelsOnScreen();
    return all.empty() ? nullptr : all.back();
}

namespace {
// Only the panel on top shows; the ones below wait for it.
void restack() {
    auto all = ModalPanel::panelsOnScreen();
    // With three panels only index 2 passes, as 2 + 1 equals 3; panels 0 and 1 are hidden. When
    // the top one goes, the next run shows index 1 again.
    for (size_t i = 0; i < all.size(); i++)
        all[i]->setHidden(i + 1 != all.size());
}
}  // namespace

void ModalPanel::present() {
    // Showing a panel that is already up does nothing, so it is not added twice and the delegate
    // is not told again.
    if (m_visible)
        return;
    auto overlay = Application::shared().overlayWindow();
    tellWillPresent();
    m_visible = true;
    setFrame(Screen::bounds());
    // Laid out again here because the layout made when the panel was built used the screen bounds
    // of that moment.
    layoutPanel();
    overlay->addSubview(shared_from_this());
    restack();
    tellDidPresent();
}

void ModalPanel::pressButtonAtIndex(int index) {
    if (!m_visible || index < 0 || index >= numberOfButtons())
        return;
    // A delegate may drop its last reference to the panel in the callback, so this one keeps it
    // alive until the method ends.
    auto keep = shared_from_this();
    tellClicked(index);
    // If the delegate has already dismissed the panel in its click callback, m_visible is off and
    // this returns at once, so the dismissal is reported only once.
    dismissWithClickedButtonIndex(index, true);
}

// The second argument is ignored: the panel goes at once, without animation. The index is passed
// to the delegate unchanged and unchecked, so code may dismiss the panel without a button press.
void ModalPanel::dismissWithClickedButtonIndex(int index, bool) {
    if (!m_visible)
        return;
    // Removing the panel from its superview can release the last other reference to it, and
    // tellDidDismiss still needs it.
    auto keep = shared_from_this();
    tellWillDismiss(index);
    // Cleared before restack, so the panel below comes forward, and before the last callback, so
    // the delegate may show this same panel again from there.
    m_visible = false;
    removeFromSuperview();
    restack();
    tellDidDismiss(index);
}

// ---------------------------------------------------------------- alerts

std::shared_ptr<AlertView> AlertView::initWithTitle(std::optional<std::string> title,
                                                    std::optional<std::string> message,
                                                    std::weak_ptr<AlertViewDelegate> delegate,
                                                    std::optional<std::string> cancelButtonTitle,
                                                    std::vector<std::string> otherButtonTitles) {
    auto a = std::shared_ptr<AlertView>(new AlertView());
    a->setBackgroundColor({0, 0, 0, 0.4});
    a->m_box = View::create();
    a->m_box->setBackgroundColor({0.1, 0.2, 0.45, 0.92});
    a->m_titleLabel = Label::create();
    a->m_titleLabel->setBackgroundColor(Color::clear());
    a->m_titleLabel->setTextColor(Color::white());
    a->m_titleLabel->setFont(Font::boldSystemFontOfSize(18));
    a->m_titleLabel->setTextAlignment(TextAlignment::Center);
    a->m_titleLabel->setNumberOfLines(0);
    a->m_titleLabel->setLineBreakMode(LineBreakMode::WordWrap);
    a->m_messageLabel = Label::create();
    a->m_messageLabel->setBackgroundColor(Color::clear());
    a->m_messageLabel->setTextColor(Color::white());
    a->m_messageLabel->setFont(Font::systemFontOfSize(16));
    a->m_messageLabel->setTextAlignment(TextAlignment::Center);
    a->m_messageLabel->setNumberOfLines(0);
    a->m_messageLabel->setLineBreakMode(LineBreakMode::WordWrap);
    a->addSubview(a->m_box);
    a->m_box->addSubview(a->m_titleLabel);
    a->m_box->addSubview(a->m_messageLabel);
    a->m_title = std::move(title);
    a->m_message = std::move(message);
    a->m_titleLabel->setText(a->m_title.value_or(""));
    a->m_messageLabel->setText(a->m_message.value_or(""));
    a->m_delegate = std::move(delegate);
    // The cancel button takes index 0 and the others follow: "OK" with "A" and "B" gives cancel
    // index 0 and first other index 1. The titles go straight into the list so that the buttons
    // are built once, at the end.
    if (cancelButtonTitle) {
        a->m_buttonTitles.push_back(*cancelButtonTitle);
        a->m_cancelIndex = 0;
    }
    if (!otherButtonTitles.empty())
        a->m_firstOtherIndex = int(a->m_buttonTitles.size());
    for (auto& t : otherButtonTitles)
        a->m_buttonTitles.push_back(t);
    a->rebuildButtons();
    return a;
}

void AlertView::setMessage(std::optional<std::string> m) {
    m_message = std::move(m);
    // The new text may have another height, which moves the buttons and resizes the box, hence the
    // full layout after it.
    m_messageLabel->setText(m_message.value_or(""));
    layoutPanel();
}

void AlertView::show() { present(); }

// These hooks are called by the base class at fixed points: will present, did present, clicked,
// will dismiss, did dismiss. Without a delegate they do nothing and the panel still works.
void AlertView::tellClicked(int i) {
    if (auto d = delegate())
        d->alertViewClickedButtonAtIndex(self(), i);
}
void AlertView::tellWillDismiss(int i) {
    if (auto d = delegate())
        d->alertViewWillDismissWithButtonIndex(self(), i);
}
void AlertView::tellDidDismiss(int i) {
    if (auto d = delegate())
        d->alertViewDidDismissWithButtonIndex(self(), i);
}
void AlertView::tellWillPresent() {
    if (auto d = delegate())
        d->willPresentAlertView(self());
}
void AlertView::tellDidPresent() {
    if (auto d = delegate())
        d->didPresentAlertView(self());
}

// Works downwards with `y` as the next free position, so at the end `y` is the height of the box.
void AlertView::layoutPanel() {
    if (!m_box)
        return;
    double inner = kAlertWidth - 2 * kPad;
    double y = kPad;
    Size t = text::sizeWithFontConstrainedToSize(m_titleLabel->text(), m_titleLabel->font(), {inner, 1e9});
    m_titleLabel->setFrameDirect({kPad, y, inner, t.height});
    y += t.height + (t.height > 0 ? 6 : 0);
    // A message too long for the screen is set smaller, down to 10 points,
    // so the whole text and the buttons stay on the screen.
    size_t rows = m_buttons.size() == 2 ? 1 : m_buttons.size();
    // Space left for the message: on a screen 480 high, with a title 22 high and two buttons, `y`
    // is 12 + 22 + 6 = 40 and the room is 480 - 40 - 40 - 12 - 51 - 12 = 325. The 40 taken off
    // first is margin outside the box.
    double room = Screen::bounds().height - 40 - y - kPad - rows * (kButtonHeight + 8) - kPad;
    Size m = text::sizeWithFontConstrainedToSize(m_messageLabel->text(), m_messageLabel->font(), {inner, 1e9});
    while (m.height > room && m_messageLabel->font().pointSize > 10) {
        Font smaller = m_messageLabel->font();
        smaller.pointSize -= 1;
        m_messageLabel->setFont(smaller);
        m = text::sizeWithFontConstrainedToSize(m_messageLabel->text(), smaller, {inner, 1e9});
    }
    // Text still too tall at the smallest size is cut to the room. Many buttons can make the room
    // negative, so it counts as 0 then.
    m.height = std::min(m.height, std::max(room, 0.0));
    m_messageLabel->setFrameDirect({kPad, y, inner, m.height});
    y += m.height + kPad;
    size_t n = m_buttons.size();
    if (n == 2) {
        // Each button is (260 - 12) / 2 = 124 wide; they start at 12 and 148, and the second ends
        // at 272, one padding short of the box's edge.
        double w = (inner - kPad) / 2;
        // The cancel button sits on the left.
        m_buttons[0]->setFrameDirect({kPad, y, w, kButtonHeight});
        m_buttons[1]->setFrameDirect({kPad * 2 + w, y, w, kButtonHeight});
        // Half a panel is narrow: a long title takes a smaller face rather than being cut.
        for (auto& b : m_buttons) {
            Font font = b->font();
            const std::string title = b->currentTitle().value_or("");
            while (font.pointSize > 12 && text::widthOf(title, font) > w - 6)
                font.pointSize -= 1;
            b->setFont(font);
        }
        y += kButtonHeight + kPad;
    } else {
        // Other buttons first, the cancel button last at the bottom.
        std::vector<size_t> order;
        // Only the positions change: with cancel at index 0 of three, the order is 1, 2, 0, and a
        // tap still reports the button's own index.
        for (size_t i = 0; i < n; i++)
            if (int(i) != m_cancelIndex)
                order.push_back(i);
        if (m_cancelIndex >= 0 && size_t(m_cancelIndex) < n)
            order.push_back(size_t(m_cancelIndex));
        for (size_t i : order) {
            m_buttons[i]->setFrameDirect({kPad, y, inner, kButtonHeight});
            y += kButtonHeight + 8;
        }
        // The loop has left a gap of 8 after the last button, so adding 4 makes the full padding
        // of 12. Without buttons there is no gap to take off.
        y += kPad - (n ? 8 : 0);
    }
    Rect screen = Screen::bounds();
    // Centred on the screen, but never starting less than 20 points from the top, even when the
    // box is too tall to be centred.
    m_box->setFrameDirect({(screen.width - kAlertWidth) / 2, std::max(20.0, (screen.height - y) / 2), kAlertWidth, y});
}

// ---------------------------------------------------------------- sheets

std::shared_ptr<ActionSheet> ActionSheet::initWithTitle(std::optional<std::string> title,
                                                        std::weak_ptr<ActionSheetDelegate> delegate,
                                                        std::optional<std::string> cancelButtonTitle,
                                                        std::optional<std::string> destructiveButtonTitle,
                                                        std::vector<std::string> otherButtonTitles) {
    auto s = std::shared_ptr<ActionSheet>(new ActionSheet());
    s->setBackgroundColor({0, 0, 0, 0.3});
    s->m_box = View::create();
    s->m_box->setBackgroundColor({0.35, 0.38, 0.45, 0.95});
    s->m_titleLabel = Label::create();
    s->m_titleLabel->setBackgroundColor(Color::clear());
    s->m_titleLabel->setTextColor(Color::white());
    s->m_titleLabel->setFont(Font::systemFontOfSize(13));
    s->m_titleLabel->setTextAlignment(TextAlignment::Center);
    s->m_titleLabel->setNumberOfLines(0);
    s->m_titleLabel->setLineBreakMode(LineBreakMode::WordWrap);
    s->addSubview(s->m_box);
    s->m_box->addSubview(s->m_titleLabel);
    s->m_title = std::move(title);
    s->m_titleLabel->setText(s->m_title.value_or(""));
    s->m_delegate = std::move(delegate);
    // Here the cancel button comes last, unlike in an alert: a destructive button, two others and
    // cancel get the indices 0, 1, 2 and 3, and the first other index is 1.
    if (destructiveButtonTitle) {
        s->m_destructiveIndex = 0;
        s->m_buttonTitles.push_back(*destructiveButtonTitle);
    }
    if (!otherButtonTitles.empty())
        s->m_firstOtherIndex = int(s->m_buttonTitles.size());
    for (auto& t : otherButtonTitles)
        s->m_buttonTitles.push_back(t);
    if (cancelButtonTitle) {
        s->m_cancelIndex = int(s->m_buttonTitles.size());
        s->m_buttonTitles.push_back(*cancelButtonTitle);
    }
    s->rebuildButtons();
    return s;
}

void ActionSheet::setActionSheetStyle(ActionSheetStyle st) {
    m_style = st;
    // Other styles get the same colour that initWithTitle sets.
    Color c = st == ActionSheetStyle::BlackOpaque        ? Color{0, 0, 0, 1}
              : st == ActionSheetStyle::BlackTranslucent ? Color{0, 0, 0, 0.8}
                                                         : Color{0.35, 0.38, 0.45, 0.95};
    m_box->setBackgroundColor(c);
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    // The view is only remembered; the sheet itself goes into the overlay window and covers the
    // whole screen.
    m_shownIn = view;
    present();
}

void ActionSheet::tellClicked(int i) {
    if (auto d = delegate())
        d->actionSheetClickedButtonAtIndex(self(), i);
}
void ActionSheet::tellWillDismiss(int i) {
    if (auto d = delegate())
        d->actionSheetWillDismissWithButtonIndex(self(), i);
}
void ActionSheet::tellDidDismiss(int i) {
    if (auto d = delegate())
        d->actionSheetDidDismissWithButtonIndex(self(), i);
}
void ActionSheet::tellWillPresent() {
    if (auto d = delegate())
        d->willPresentActionSheet(self());
}
void ActionSheet::tellDidPresent() {
    if (auto d = delegate())
        d->didPresentActionSheet(self());
}

// Stacks the title and buttons from the top to find the height, then sets the box against the
// bottom edge. With a title 16 high and three buttons, the last being cancel, `y` ends at 40 + 51
// + 51 + 8 + 51 + 12 = 213, so on a screen 480 high the box starts at 267.
void ActionSheet::layoutPanel() {
    if (!m_box)
        return;
    Rect screen = Screen::bounds();
    double inner = screen.width - 2 * 20;
    double y = kPad;
    Size t = text::sizeWithFontConstrainedToSize(m_titleLabel->text(), m_titleLabel->font(), {inner, 1e9});
    m_titleLabel->setFrameDirect({20, y, inner, t.height});
    y += t.height + kPad;
    for (size_t i = 0; i < m_buttons.size(); i++) {
        // Sets the cancel button further apart: 16 points from the button above it instead of 8.
        if (int(i) == m_cancelIndex)
            y += 8;
        m_buttons[i]->setFrameDirect({20, y, inner, kButtonHeight});
        // rebuildButtons gives every new button the same pale background, so the red has to be put
        // back here, in the layout that ends each rebuild.
        if (int(i) == m_destructiveIndex)
            m_buttons[i]->setBackgroundColor({0.8, 0.1, 0.1, 1});
        y += kButtonHeight + 8;
    }
    y += kPad;
    m_box->setFrameDirect({0, screen.height - y, screen.width, y});
}

}  // namespace jc
