/*
 * Paints views into images and judges them by their pixels. A test fills the fixture's window,
 * takes a shot at scale 1, where one point is one pixel, and then samples single pixels or counts
 * those that stand out from a background. Text is checked by amounts of ink, not by exact glyphs,
 * so fonts and antialiasing may vary. The screen is kept between the shots of a test, so a later
 * shot shows the state changed since the one before, and animations move only when the test
 * advances the manual clock.
 */
#include <QImage>

#include "ScreenFixture.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "shell/ViewPainter.h"

namespace jc::shell::testing {
namespace {

using PaintTest = ScreenFixture;

// Makes a plain coloured rectangle, so that a pixel's colour tells which view painted it.
std::shared_ptr<View> box(Rect frame, Color color) {
    auto v = View::initWithFrame(frame);
    v->setBackgroundColor(color);
    return v;
}

TEST_F(PaintTest, ViewsAtTheirFramesWithAlphaClippingOffsetAndHiddenViews) {
    auto red = box({10, 30, 50, 50}, Color{1, 0, 0, 1});
    window->addSubview(red);
    // A child is placed in its parent's coordinates.
    red->addSubview(box({10, 10, 10, 10}, Color{0, 0, 1, 1}));

    auto clip = box({100, 100, 40, 40}, Color::white());
    clip->setClipsToBounds(true);
    // The child would reach x 300, but its parent ends at 140; the sample at x 150 therefore tells
    // whether clipping works.
    clip->addSubview(box({0, 0, 200, 200}, Color{0, 1, 0, 1}));
    window->addSubview(clip);

    auto unclipped = box({200, 100, 20, 20}, Color::white());
    // This child runs from x 200 to 260, 40 points past its parent, and the sample at x 250 lies
    // in that overhang.
    unclipped->addSubview(box({0, 0, 60, 20}, Color::black()));
    window->addSubview(unclipped);

    auto half = box({10, 200, 40, 40}, Color::black());
    // Half of black over the white window gives 255 / 2, about 128 in each channel.
    half->setAlpha(0.5);
    window->addSubview(half);

    auto hidden = box({100, 200, 40, 40}, Color{1, 0, 0, 1});
    hidden->setHidden(true);
    window->addSubview(hidden);

    // A bounds origin (a scroll offset) shifts the subviews, not the view.
    auto scrolled = box({200, 200, 50, 50}, Color::white());
    scrolled->setClipsToBounds(true);
    scrolled->addSubview(box({0, 20, 50, 10}, Color{0, 0, 1, 1}));
    // With the origin at y 15 the blue bar is painted at 200 + 20 - 15 = 205, down to 215. Without
    // the shift it would cover 220 to 230, so the samples at y 207 and 225 tell the two apart.
    scrolled->setBounds({0, 15, 50, 50});
    window->addSubview(scrolled);

    QImage img = shot();
    ASSERT_EQ(img.size(), QSize(320, 480));
    EXPECT_TRUE(near(img.pixelColor(15, 35), Qt::red));
    // The blue child starts at (10 + 10, 30 + 10) = (20, 40) and is 10 points wide and high, so
    // this sample is its middle.
    EXPECT_TRUE(near(img.pixelColor(25, 45), Qt::blue));
    EXPECT_TRUE(near(img.pixelColor(120, 120), Qt::green));
    EXPECT_TRUE(near(img.pixelColor(150, 120), Qt::white)) << "clipped child painted outside its parent";
    EXPECT_TRUE(near(img.pixelColor(250, 110), Qt::black)) << "an unclipped child spills over";
    EXPECT_TRUE(near(img.pixelColor(30, 220), QColor(128, 128, 128), 4));
    EXPECT_TRUE(near(img.pixelColor(120, 220), Qt::white));
    EXPECT_TRUE(near(img.pixelColor(225, 207), Qt::blue));
    EXPECT_TRUE(near(img.pixelColor(225, 225), Qt::white));
    // The status bar covers the top 20 points, dark.
    EXPECT_LT(img.pixelColor(160, 3).lightness(), 90);
    EXPECT_LT(img.pixelColor(300, 18).lightness(), 90);
    EXPECT_TRUE(near(img.pixelColor(160, 22), Qt::white));
}

TEST_F(PaintTest, ImageViewsFollowTheirContentMode) {
    // A 2 x 1 image: red on the left, blue on the right.
    auto image = Image::fromPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    ASSERT_TRUE(image);
    auto fill = ImageView::initWithFrame({0, 40, 100, 50});
    fill->setImage(image);
    window->addSubview(fill);
    auto fit = ImageView::initWithFrame({120, 40, 100, 100});
    fit->setImage(image);
    fit->setContentMode(ContentMode::ScaleAspectFit);
    window->addSubview(fit);

    QImage img = shot();
    // Two source pixels are stretched over 100 points, so the colours may blend between them. The
    // samples stay close to the outer edges and allow a wide tolerance.
    EXPECT_TRUE(near(img.pixelColor(5, 85), Qt::red, 40));
    EXPECT_TRUE(near(img.pixelColor(95, 45), Qt::blue, 40));
    // Fit: 100 x 50 in the middle of the 100 x 100 box; white above and below.
    EXPECT_TRUE(near(img.pixelColor(125, 90), Qt::red, 40));
    EXPECT_TRUE(near(img.pixelColor(125, 50), Qt::white));
    EXPECT_TRUE(near(img.pixelColor(125, 130), Qt::white));
}

TEST_F(PaintTest, LabelsShowTheirTextAlignedInTheirFrame) {
    struct Case {
        TextAlignment align;
        bool inkLeft, inkRight;
    } cases[] = {{TextAlignment::Left, true, false}, {TextAlignment::Right, false, true}};
    for (const auto& c : cases) {
        auto label = Label::initWithFrame({10, 100, 300, 30});
        label->setText("Hi");
        label->setTextAlignment(c.align);
        window->addSubview(label);
        QImage img = shot();
        QColor white(Qt::white);
        // The label runs from x 10 to 310 and "Hi" is short, so its ink falls in just one of the
        // two 60 point strips at the ends.
        EXPECT_EQ(inkPixels(img, QRect(10, 100, 60, 30), white) > 20, c.inkLeft);
        EXPECT_EQ(inkPixels(img, QRect(250, 100, 60, 30), white) > 20, c.inkRight);
        // Nothing outside the label.
        EXPECT_EQ(inkPixels(img, QRect(0, 140, 320, 40), white), 0);
        // Without this the first label's ink would still be there when the second alignment is
        // checked.
        label->removeFromSuperview();
    }
}

TEST_F(PaintTest, MoreTextShowsMoreInkAndAnEmptyLabelNone) {
    auto label = Label::initWithFrame({10, 100, 300, 30});
    window->addSubview(label);
    QRect area(10, 100, 300, 30);
    EXPECT_EQ(inkPixels(shot(), area, Qt::white), 0);
    label->setText("No connection");
    int shortInk = inkPixels(shot(), area, Qt::white);
    label->setText("No connection at all, try again later");
    int longInk = inkPixels(shot(), area, Qt::white);
    EXPECT_GT(shortInk, 50);
    // The second text has 37 characters against 13, so it should give nearly three times the ink;
    // a text cut off early would fall below twice.
    EXPECT_GT(longInk, shortInk * 2);
}

TEST_F(PaintTest, ButtonsShowTheirTitleAndLookOfTheirType) {
    auto button = Button::buttonWithType(ButtonType::RoundedRect);
    button->setFrame({60, 200, 200, 40});
    button->setTitleForState("Send Prank", ControlStateNormal);
    // The grey backdrop goes in before the button so that it lies behind it. On the white window a
    // square white corner could not be told from a rounded one; 0.9 * 255 is about 230.
    auto back = box({0, 180, 320, 80}, {0.9, 0.9, 0.9, 1});
    window->addSubview(back);
    window->addSubview(button);
    QImage img = shot();
    // The body is white, the title dark blue ink in the middle.
    EXPECT_TRUE(near(img.pixelColor(70, 220), Qt::white));
    int blueInk = 0;
    for (int y = 205; y < 235; ++y)
        for (int x = 100; x < 220; ++x) {
            QColor c = img.pixelColor(x, y);
            // White and grey have equal channels, so a lead of blue over red picks out the title
            // and leaves out the body.
            if (c.blue() > c.red() + 40)
                ++blueInk;
        }
    EXPECT_GT(blueInk, 30);
    // The rounded corners show what lies behind, not the white of the body.
    EXPECT_TRUE(near(img.pixelColor(60, 200), QColor(230, 230, 230), 3)) << "square corner painted";
    // This is the button's last pixel: 60 + 200 - 1 across and 200 + 40 - 1 down.
    EXPECT_TRUE(near(img.pixelColor(259, 239), QColor(230, 230, 230), 3)) << "square corner painted";
    // Pressed, the body turns blue.
    button->setHighlighted(true);
    img = shot();
    QColor pressed = img.pixelColor(70, 220);
    EXPECT_GT(pressed.blue(), pressed.red() + 100);
}

TEST_F(PaintTest, TextFieldsShowTextOrPlaceholderAndBulletsWhenSecure) {
    auto field = TextField::initWithFrame({20, 100, 280, 31});
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("Phone number");
    window->addSubview(field);
    // The area lies inside the field's frame, 8 points in from the left and 2 from the top and
    // bottom, to keep the border out of the counts.
    QRect area(28, 102, 260, 27);
    QImage img = shot();
    // The tolerance is below the default of 60 so that light grey still counts as ink.
    int placeholderInk = inkPixels(img, area, Qt::white, 40);
    EXPECT_GT(placeholderInk, 30);
    // The placeholder is light grey, never black.
    int black = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y).lightness() < 60)
                ++black;
    EXPECT_EQ(black, 0);
    field->setText("5551234567");
    img = shot();
    // The tolerance applies to the sum of the three channel differences, so 200 asks for pixels
    // about 67 darker per channel, much darker than the placeholder check needs.
    EXPECT_GT(inkPixels(img, area, Qt::white, 200), 30);
    field->setSecureTextEntry(true);
    EXPECT_GT(inkPixels(shot(), area, Qt::white, 200), 30);
}

TEST_F(PaintTest, ASpinningIndicatorMovesWithTheClockAndAStoppedOneIsNotShown) {
    auto spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorStyle::Gray);
    spinner->setFrame({140, 160, 40, 40});
    window->addSubview(spinner);
    QRect area(140, 160, 40, 40);
    // A frame alone shows nothing: the wheel has to be started first.
    EXPECT_EQ(inkPixels(shot(), area, Qt::white), 0);
    spinner->startAnimating();
    QImage a = shot();
    EXPECT_GT(inkPixels(a, area, Qt::white), 40);
    // The extra millisecond keeps rounding from leaving the clock just short of a twelfth of a
    // second.
    RunLoop::main().advance(1.0 / 12 + 0.001);
    QImage b = shot();
    // Only the wheel's own area is compared, so a change elsewhere on the screen cannot satisfy
    // the check.
    EXPECT_NE(a.copy(area), b.copy(area)) << "the wheel did not turn";
}

// Pixels of a region where blue clearly leads.
int bluePixels(const QImage& img, QRect region) {
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            QColor c = img.pixelColor(x, y);
            // The wide lead leaves out greys as well as pale blends at the edges.
            if (c.blue() > c.red() + 80)
                ++n;
        }
    return n;
}

TEST_F(PaintTest, SwitchesAndSegmentsShowTheirState) {
    auto sw = Switch::initWithFrame({20, 100, 0, 0});
    window->addSubview(sw);
    auto seg = SegmentedControl::initWithItems({"Popular", "New", "Top"});
    seg->setFrame({10, 200, 300, 30});
    window->addSubview(seg);
    // The switch was created with no width or height, so the area is read back from its frame. If
    // it had not given itself a size, the area would be empty and the count of 300 below could not
    // be reached.
    Rect swf = sw->frame();
    QRect swArea(int(swf.x), int(swf.y), int(swf.width), int(swf.height));
    QImage img = shot();
    EXPECT_EQ(bluePixels(img, swArea), 0) << "an off switch shows no blue";
    EXPECT_EQ(bluePixels(img, QRect(10, 200, 300, 30)), 0) << "no segment is selected";
    sw->setOn(true);
    seg->setSelectedSegmentIndex(1);
    img = shot();
    EXPECT_GT(bluePixels(img, swArea), 300);
    EXPECT_EQ(bluePixels(img, QRect(15, 205, 90, 20)), 0);
    // Three segments share 300 points, so the middle one, index 1, runs from x 110 to 210. The
    // sample stays 5 points inside it and holds 90 * 20 = 1800 pixels, of which more than half
    // must be blue.
    EXPECT_GT(bluePixels(img, QRect(115, 205, 90, 20)), 900);
    EXPECT_EQ(bluePixels(img, QRect(215, 205, 90, 20)), 0);
}

TEST_F(PaintTest, ContentModePlacesImagesByTheRules) {
    // A 20 x 20 image goes into 100 x 50. Fit scales by the smaller ratio, 50 / 20 = 2.5, giving
    // 50 x 50 at x (100 - 50) / 2 = 25. Fill takes the larger, 5, giving 100 x 100 at y (50 - 100)
    // / 2 = -25. The modes that do not scale keep 20 x 20, so Center lands at (40, 15).
    struct Case {
        ContentMode mode;
        QRectF expected;
    } cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 100, 50}},
        {ContentMode::ScaleAspectFit, {25, 0, 50, 50}},
        {ContentMode::ScaleAspectFill, {0, -25, 100, 100}},
        {ContentMode::Center, {40, 15, 20, 20}},
        {ContentMode::TopLeft, {0, 0, 20, 20}},
        {ContentMode::BottomRight, {80, 30, 20, 20}},
        {ContentMode::Top, {40, 0, 20, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewPainter::placeImage({20, 20}, {0, 0, 100, 50}, c.mode), c.expected) << int(c.mode);
}

}  // namespace
}  // namespace jc::shell::testing

namespace jc::shell::testing {
namespace {

TEST_F(PaintTest, AFlipShowsTheOldSideThenTheNewTurningAboutTheMiddle) {
    auto red = box({0, 20, 320, 460}, Color{1, 0, 0, 1});
    window->addSubview(red);
    // Nothing has called shot yet, so the screen has to be made here for the repaint below.
    makeScreen();
    screen->repaint();  // the frame the flip starts from

    auto blue = box({0, 20, 320, 460}, Color{0, 0, 1, 1});
    View::beginAnimations();
    View::setAnimationDuration(1.0);
    View::setAnimationTransitionForView(ViewTransition::FlipFromRight, window, false);
    red->removeFromSuperview();
    window->addSubview(blue);
    View::commitAnimations();

    struct Step {
        double at;
        QColor middle;
        bool edgesBlack;
    } steps[] = {{0.25, Qt::red, true}, {0.5, Qt::blue, true}, {0.75, Qt::blue, true}, {1.0, Qt::blue, false}};
    double now = 0;
    for (const auto& s : steps) {
        // The clock stands 1 ms past the previous step, and this brings it to 1 ms past the next:
        // 0.25 - 0 + 0.001 = 0.251, then 0.5 - 0.251 + 0.001 = 0.25 more, to 0.501. The extra does
        // not add up over the steps.
        RunLoop::main().advance(s.at - now + 0.001);
        now = s.at + 0.001;
        QImage img = shot();
        // Halfway round the sides are seen edge-on and there is hardly any width to sample, so the
        // middle is not checked there.
        if (s.at != 0.5) {
            EXPECT_TRUE(near(img.pixelColor(160, 240), s.middle, 30)) << s.at;
        }
        // While it turns the picture is narrower than the screen, which leaves black at x 5; at
        // the end it covers the edge again.
        EXPECT_EQ(near(img.pixelColor(5, 240), Qt::black, 30), s.edgesBlack) << s.at;
    }
}

}  // namespace
}  // namespace jc::shell::testing
