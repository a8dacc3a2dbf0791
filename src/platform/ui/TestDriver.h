// Helpers that act as the user would and read what is on screen, for the
// screen tests and the presenter's script runner. They work on the key
// window and the overlay (alerts and sheets); while an alert or sheet is up,
// only it can be touched. Main thread.
//
// Finding by text looks at what a view shows: a label's text, a button's
// current title, a field's text, a segment's title, a text view's text, a
// table cell's labels. When several views show the text, the one on top wins.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace jc::driver {

// --- finding
// Every view on screen that shows the text, bottom first.
std::vector<std::shared_ptr<View>> findAllByText(const std::string& text);
std::shared_ptr<View> findByText(const std::string& text);
// The view on screen an interface file bound to that outlet (or gave that id).
std::shared_ptr<View> findByOutlet(const std::string& name);
// The texts on screen, in painting order (hidden and transparent views left out).
std::vector<std::string> visibleTexts();
bool isShowing(const std::string& text);

// --- touching
// A tap on the view as a finger would make it, at the centre of the part of
// it that shows (of a label: of its text), through hit testing. It fails
// (false, and lastFailure() says why, naming the covering view; the reason
// is also written to standard error) when the view is not on screen, when an
// alert, a sheet or the on-screen keyboard lies over it, when another view
// drawn over that point hides it (even one that lets touches through), or
// when the tap would go to another view. A view that takes no touches itself
// (a cell's label) is tapped through what holds it.
bool tap(const std::shared_ptr<View>& view);
bool tapText(const std::string& text);
bool tapOutlet(const std::string& name);
// Taps the middle of one segment of a segmented control.
bool tapSegment(const std::shared_ptr<SegmentedControl>& control, int index);
// Scrolls the row into view and taps it.
bool tapRow(const std::shared_ptr<TableView>& table, IndexPath ip);
// Turns the picker's wheel to the row by tapping the rows it shows, nearest
// the target first, as a finger would; false when a tap fails or the row
// cannot be reached.
bool pickRow(const std::shared_ptr<PickerView>& picker, int row, int component);
// The back button of the navigation bar on screen.
bool tapBack();
// A tap at a point of the screen.
bool tapAt(double x, double y);
// Why the last tap, press or typing failed.
const std::string& lastFailure();

// --- usability
// The layout check of what is on screen now (platform/ui/LayoutCheck.h):
// empty when every control can be seen and reached and every text fits.
std::string usabilityReport();

// --- typing
// Starts editing the field (a tap) and types the text one character at a
// time, as the keyboard would. False when the field would not edit.
bool type(const std::shared_ptr<TextField>& field, const std::string& text);
bool typeIntoOutlet(const std::string& name, const std::string& text);
// Deletes every character, one key press at a time.
bool clearText(const std::shared_ptr<TextField>& field);
// The return key of the field being edited.
bool pressReturn();

// --- alerts and sheets
std::shared_ptr<ModalPanel> currentPanel();
std::shared_ptr<AlertView> currentAlert();
std::shared_ptr<ActionSheet> currentSheet();
// Taps the button with that title on the alert or sheet on top.
bool pressAlertButton(const std::string& title);

// --- time
void advance(double seconds);
void drain();
// Runs the main loop until the condition holds (real time; for work on
// other threads). Lays out and drains as it goes.
bool runUntil(const std::function<bool()>& condition, double seconds = 10.0);

// --- reading the tree
// The tree as JSON: class, frame, outlet name, text, and the state that
// matters per class, for every window on screen (or below one view).
std::string dumpTree(const std::shared_ptr<View>& root = nullptr);

}  // namespace jc::driver
