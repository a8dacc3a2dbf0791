/*
 * Checks the view tree and what is built on it: order and ownership of subviews, resizing, hit
 * testing, coordinate conversion, change notices, animation and image loading. The fixture resets
 * the shared run loop and application, and tests that need a window create their own. Animations
 * take their time from the run loop's manual clock, so a test starts one, advances by a known
 * amount and reads the value in between. Reading a property during an animation gives the value
 * shown at that moment, not its target.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace jc;

namespace {

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().reset(std::make_shared<ManualClock>());
        Application::shared().resetForTests();
    }
};

// A view has one superview at a time, so adding it elsewhere takes it out of its old parent
// without a separate removal.
TEST_F(ViewTest, SubviewsKeepOrderAndLeaveTheirOldSuperview) {
    auto a = View::create(), b = View::create(), c = View::create();
    auto child = View::create();
    a->addSubview(child);
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), b);
    // Subviews are listed from back to front: index 0 is drawn first and the last entry lies on
    // top.
    b->insertSubviewAtIndex(c, 0);
    EXPECT_EQ(b->subviews().front(), c);
    b->bringSubviewToFront(c);
    EXPECT_EQ(b->subviews().back(), c);
    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    EXPECT_EQ(b->subviews().size(), 1u);
    // A view cannot become its own ancestor.
    c->addSubview(b);
    EXPECT_EQ(b->superview(), nullptr);
}

// The search starts with the view it is called on, then goes down through all levels; a tag nobody
// has gives null.
TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingItself) {
    auto root = View::create();
    auto inner = View::create();
    auto leaf = View::create();
    leaf->setTag(7);
    inner->addSubview(leaf);
    root->addSubview(inner);
    root->setTag(1);
    EXPECT_EQ(root->viewWithTag(7), leaf);
    EXPECT_EQ(root->viewWithTag(1), root);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

// The parent shrinks by 160 in width and 412 in height, then grows back. Each child shows how its
// mask shares out that change.
TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
    auto parent = View::initWithFrame({0, 0, 320, 460});
    auto height = View::initWithFrame({0, 0, 320, 100});
    height->setAutoresizingMask(AutoresizingFlexibleHeight);
    auto bottom = View::initWithFrame({0, 400, 320, 60});
    bottom->setAutoresizingMask(AutoresizingFlexibleTopMargin | AutoresizingFlexibleWidth);
    auto fixed = View::initWithFrame({10, 10, 20, 20});
    parent->addSubview(height);
    parent->addSubview(bottom);
    parent->addSubview(fixed);
    parent->setFrame({0, 0, 160, 48});
    // A flexible height takes the whole change: 100 - 412 is below zero, so it stops at 0. The
    // width is not flexible and stays 320, wider than the parent.
    EXPECT_EQ(height->frame(), (Rect{0, 0, 320, 0}));
    // The flexible top margin takes the change in height, 400 - 412 = -12, so the view keeps its
    // 60 points and its distance from the bottom edge. Its width loses 160.
    EXPECT_EQ(bottom->frame(), (Rect{0, -12, 160, 60}));
    parent->setFrame({0, 0, 320, 460});
    // A margin may go negative without being cut off, which is why the original position comes
    // back exactly.
    EXPECT_EQ(bottom->frame(), (Rect{0, 400, 320, 60}));
    EXPECT_EQ(fixed->frame(), (Rect{10, 10, 20, 20}));
}

// The hidden view is added last and so lies over the front one with the same frame, but hit
// testing passes it by. A view with interaction turned off is skipped too, and the point goes to
// whatever lies behind it.
TEST_F(ViewTest, HitTestFindsTheTopmostVisibleEnabledView) {
    auto w = Window::create();
    w->makeKeyAndVisible();
    auto back = View::initWithFrame({0, 0, 320, 480});
    auto front = View::initWithFrame({100, 100, 50, 50});
    auto hidden = View::initWithFrame({100, 100, 50, 50});
    hidden->setHidden(true);
    w->addSubview(back);
    back->addSubview(front);
    back->addSubview(hidden);
    EXPECT_EQ(w->hitTest({120, 120}), front);
    EXPECT_EQ(w->hitTest({10, 10}), back);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(w->hitTest({120, 120}), back);
    // A point outside the window hits nothing, not even the window itself.
    EXPECT_EQ(w->hitTest({400, 10}), nullptr);
    auto img = ImageView::create();
    EXPECT_FALSE(img->isUserInteractionEnabled());
}

TEST_F(ViewTest, ConvertsPointsBetweenViews) {
    auto w = Window::create();
    auto a = View::initWithFrame({10, 20, 100, 100});
    auto b = View::initWithFrame({5, 5, 10, 10});
    w->addSubview(a);
    a->addSubview(b);
    // A null view stands for the window. The origins add up to (10 + 5, 20 + 5) = (15, 25), so the
    // point (1, 1) becomes (16, 26).
    EXPECT_EQ(b->convertPointToView({1, 1}, nullptr), (Point{16, 26}));
    EXPECT_EQ(b->convertPointFromView({16, 26}, nullptr), (Point{1, 1}));
    EXPECT_EQ(b->convertRectToView({0, 0, 3, 3}, a.get()), (Rect{5, 5, 3, 3}));
}

// The counter grows with a change, but the listener is called only for the first change after the
// dirty mark is cleared. Two alpha changes therefore give one call, and hiding the view after
// another clear gives the second.
TEST_F(ViewTest, ChangesBumpTheChangeCounter) {
    auto v = View::create();
    uint64_t before = ui::changeCount();
    v->setAlpha(0.5);
    EXPECT_GT(ui::changeCount(), before);
    int calls = 0;
    // The earlier alpha change left the mark set; without this clear the next change would not
    // reach the listener.
    ui::clearDirty();
    ui::setChangeListener([&] { calls++; });
    v->setAlpha(0.4);
    v->setAlpha(0.3);
    EXPECT_EQ(calls, 1);
    ui::clearDirty();
    v->setHidden(true);
    EXPECT_EQ(calls, 2);
    // The listener holds a reference to a local counter, so it must be removed before the test
    // returns.
    ui::setChangeListener(nullptr);
}

TEST_F(ViewTest, FadeAndSlideRunOnTheRunLoopClock) {
    auto w = Window::create();
    auto v = View::initWithFrame({0, 0, 100, 100});
    w->addSubview(v);
    bool stopped = false;
    View::beginAnimations("fade");
    View::setAnimationDuration(1.0);
    View::setAnimationDidStop([&](bool finished) { stopped = finished; });
    v->setAlpha(0);
    View::commitAnimations();
    // Committing does not jump to the target: the view still shows its old alpha until the clock
    // moves.
    EXPECT_DOUBLE_EQ(v->alpha(), 1.0);
    RunLoop::main().advance(0.5);
    EXPECT_NEAR(v->alpha(), 0.5, 0.05);
    EXPECT_FALSE(stopped);
    // An animation ends when the clock reaches its duration, not one step later, and its stop
    // callback runs during the same advance.
    RunLoop::main().advance(0.5);  // exactly the duration
    EXPECT_DOUBLE_EQ(v->alpha(), 0.0);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(View::runningAnimationCount(), 0u);

    View::animateWithDuration(0.5, [&] { v->setFrame({0, 100, 100, 100}); });
    RunLoop::main().advance(0.25);
    EXPECT_NEAR(v->frame().y, 50, 5);
    RunLoop::main().advance(0.3);
    EXPECT_EQ(v->frame(), (Rect{0, 100, 100, 100}));
    // Once nothing is left to animate, no timer may stay behind on the run loop.
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

// Changes to the subviews inside the block take effect at once, so only the new view is left after
// the commit. The flip is kept as a kind and a progress on the container, and goes back to None
// after 1.1 seconds, past its length of 1.
TEST_F(ViewTest, FlipTransitionShowsItsProgressAndEnds) {
    auto w = Window::create();
    auto oldView = View::create(), newView = View::create();
    w->addSubview(oldView);
    View::beginAnimations();
    View::setAnimationDuration(1.0);
    View::setAnimationTransitionForView(ViewTransition::FlipFromRight, w, false);
    w->addSubview(newView);
    oldView->removeFromSuperview();
    View::commitAnimations();
    ASSERT_EQ(w->subviews().size(), 1u);
    EXPECT_EQ(w->transition().kind, ViewTransition::FlipFromRight);
    RunLoop::main().advance(0.5);
    EXPECT_NEAR(w->transition().progress, 0.5, 0.05);
    RunLoop::main().advance(0.6);
    EXPECT_EQ(w->transition().kind, ViewTransition::None);
}

// A screen built inside an animation block (a flip that brings in a new
// stack) is laid out as one built outside it, and shows so at once.
TEST_F(ViewTest, ViewsFirstLaidOutInsideAnAnimationGetTheLayoutOfOutsideOne) {
    // Builds the same stack twice, once as the reference and once for the animated case. The
    // label's flexible width makes its frame depend on how the root view was resized, so a wrong
    // layout shows up there as well.
    auto build = [] {
        auto root = ViewController::create();
        root->view()->addSubview(Label::initWithFrame({20, 10, 200, 30}));
        root->view()->subviews().back()->setAutoresizingMask(AutoresizingFlexibleWidth);
        root->view()->setFrame({0, 80, 320, 460});
        auto nav = NavigationController::initWithRootViewController(root);
        return std::make_pair(nav, root);
    };
    auto frames = [](const std::shared_ptr<NavigationController>& nav, const std::shared_ptr<ViewController>& root) {
        return std::vector<Rect>{nav->view()->frame(), nav->navigationBar()->frame(), root->view()->frame(),
                                 root->view()->subviews().back()->frame()};
    };
    auto w = Window::create();
    w->makeKeyAndVisible();
    auto [outsideNav, outsideRoot] = build();
    w->addSubview(outsideNav->view());
    const auto expected = frames(outsideNav, outsideRoot);
    outsideNav->view()->removeFromSuperview();
    // Entry 1 is the navigation bar. Checking its width first makes sure the reference really was
    // laid out, since two stacks without a layout could match as well.
    ASSERT_EQ(expected[1].width, 320);

    auto [nav, root] = build();
    View::beginAnimations();
    View::setAnimationDuration(1.0);
    View::setAnimationTransitionForView(ViewTransition::FlipFromRight, w, false);
    w->addSubview(nav->view());
    View::commitAnimations();
    EXPECT_EQ(frames(nav, root), expected) << "at once";
    RunLoop::main().advance(1.0);
    EXPECT_EQ(frames(nav, root), expected) << "after the flip";

    // A view already in the window still moves over the animation.
    View::animateWithDuration(1.0, [&] { nav->navigationBar()->setFrame({0, 100, 320, 44}); });
    EXPECT_EQ(nav->navigationBar()->frame().y, 0);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(nav->navigationBar()->frame().y, 100);
}

// Each load gets a token, and only the newest one may deliver its image. Starting another load or
// setting an image directly makes older tokens stale, so a slow answer cannot replace a newer
// picture.
TEST_F(ViewTest, AnImageLoadShowsOnlyWhileTheViewStillWaitsForIt) {
    auto v = ImageView::create();
    // Pixels take four bytes each, so a 1 x 1 image needs 4 bytes and a 2 x 2 image 16.
    auto a = Image::fromPixels(1, 1, std::vector<uint8_t>(4, 255));
    auto b = Image::fromPixels(2, 2, std::vector<uint8_t>(16, 255));
    const auto first = v->beginImageLoad();
    const auto second = v->beginImageLoad();
    EXPECT_TRUE(v->finishImageLoad(second, b));
    EXPECT_FALSE(v->finishImageLoad(first, a)) << "an earlier load finishing late";
    EXPECT_EQ(v->image(), b);
    const auto third = v->beginImageLoad();
    v->setImage(a);  // the view was given another picture meanwhile
    EXPECT_FALSE(v->finishImageLoad(third, b));
    EXPECT_EQ(v->image(), a);
}

TEST_F(ViewTest, SettingAValueDirectlyStopsItsAnimation) {
    auto v = View::create();
    // Starts as true so that a false at the end proves the callback ran and reported an animation
    // cut short.
    bool finished = true;
    View::animateWithDuration(1.0, [&] { v->setAlpha(0); }, [&](bool f) { finished = f; });
    RunLoop::main().advance(0.5);
    v->setAlpha(1);
    // This passes the time at which the animation would have ended, to show that it no longer
    // writes to the view.
    RunLoop::main().advance(1.0);
    EXPECT_DOUBLE_EQ(v->alpha(), 1.0);
    EXPECT_FALSE(finished);
}

TEST_F(ViewTest, ImagesDecodeFromBytesAndRejectGarbage) {
    // A 1 x 1 red PNG.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                                 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
                                 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
                                 0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is passed along because the data contains zero bytes, at which a string made from
    // the pointer alone would stop.
    auto img = Image::fromBytes(std::string(reinterpret_cast<const char*>(png), sizeof png), ImageUse::Resource);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size(), (Size{1, 1}));
    ASSERT_EQ(img->rgba().size(), 4u);
    EXPECT_EQ(img->rgba()[0], 255);
    EXPECT_EQ(img->rgba()[3], 255);
    // Data that cannot be decoded, an empty string included, gives null rather than an exception
    // or an empty image.
    EXPECT_EQ(Image::fromBytes("not an image", ImageUse::Thumbnail), nullptr);
    EXPECT_EQ(Image::fromBytes("", ImageUse::Thumbnail), nullptr);
    // A name that steps up out of its folder gives null, the same answer as for an image that does
    // not exist.
    EXPECT_EQ(Image::imageNamed("../etc/passwd"), nullptr);
    EXPECT_EQ(Image::imageNamed("no-such-image.png"), nullptr);

    auto iv = ImageView::initWithImage(img);
    // A view made from an image takes the image's size and sits at the origin.
    EXPECT_EQ(iv->frame(), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(iv->image(), img);
}

}  // namespace
