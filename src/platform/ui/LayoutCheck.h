// The layout check: what the key window and the overlay window show right
// now, read the way a user meets it. It reports
// - a control that takes touches (button, text field, switch, segmented
//   control, bar item, table row, web view, picker) that shows but cannot be
//   used: its centre, tapped, does not reach it through hit testing, or it is
//   drawn over by a later view with content (an image, a text, a background
//   colour, even one that lets touches through), lies outside the screen or
//   outside a container's bounds, under the status bar, a navigation bar, a
//   tab bar, a toolbar or the on-screen keyboard, or inside an ancestor of
//   zero size. While the screen offers a way to put the keyboard away (the
//   edited field's return key ends the edit, or a "done" button shows above
//   the keyboard), only the field being edited must show above it: the rest
//   comes back once the keyboard goes;
// - a label, button title, text field or segment whose text does not fit its
//   frame at its font and number of lines (it is drawn cut, with "…" or
//   clipped). A label that shrinks its font to fit is cut only when it does
//   not fit at its least size. Texts in allowedCutTexts() are reported apart;
// - a view of zero width or height that holds visible subviews.
// Each finding names the view (class, text, outlet) and its frame in screen
// points. Text is measured as the presenter paints it (Font, displayLines).
// Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace jc {
class View;
}

namespace jc::layout {

struct Finding {
    std::string view;    // "Button \"Send Prank\" (sendButton)"
    Rect frame;          // in screen points
    std::string problem;  // "is drawn over by ImageView (signedInStrip) at (0, 332, 320, 35)"
    std::string allowedBecause;  // set for a text on the allowed list
    std::string line() const;
};

struct Report {
    std::vector<Finding> faults;
    std::vector<Finding> allowed;
    bool usable() const { return faults.empty(); }
    // One finding per line, the faults first, then the allowed texts.
    std::string text() const;
};

// A text that the frame it is given cannot hold at its font; the check lists
// it apart instead of as a fault. One place, so the list can be read whole.
struct AllowedCut {
    std::string text;  // empty: any text
    Size frame;        // the view's size; a height of 0 stands for any height
    std::string reason;
    int lines = 0;     // when set, only a label limited to this many lines
};
const std::vector<AllowedCut>& allowedCutTexts();

Report check();

// --- pieces the test driver and the presenter's scripts share
// The view as the report names it.
std::string describe(const View& v);
// The part of the view a user sees, in screen points: its frame cut by every
// ancestor that clips and by the screen. Empty when nothing of it shows.
Rect visibleRect(const View& v);
// Where a finger aims at the view: the middle of the text a label paints,
// else the middle of its visible rectangle. Empty when nothing shows.
Rect aimRect(const View& v);
// The first view painted after `view` (and outside it) whose content covers
// the point (screen points), or null.
std::shared_ptr<View> viewDrawnOver(const std::shared_ptr<View>& view, Point p);
// A control a user expects to tap: a button, field, switch, segmented
// control, bar item, table row, web view or picker that takes touches.
bool takesTouches(const View& v);
// True while the on-screen keyboard is up over the key window.
bool keyboardShown();

}  // namespace jc::layout
