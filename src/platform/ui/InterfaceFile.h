// Interface files: views laid out as data, loaded by name from the resources
// (resources/interfaces/<Name>.json), with outlets bound and actions wired
// by name on the file's owner (see InterfaceOwner.h).
//
// The format is JSON:
//
//   {
//     "view":    { ...a view... },          bound to the owner's "view" outlet
//     "objects": [ { ...a view or a view controller... }, ... ]
//   }
//
// A view:
//
//   {
//     "class":   "Label",                   a view class (below) or a registered one
//     "id":      "title",                   optional; other entries refer to it by id
//     "outlet":  "myPhoneNumberLabel",      optional; the owner's outlet it is bound to
//     "frame":   [x, y, width, height],
//     "subviews": [ { ...a view... }, { "ref": "some id" }, ... ],
//     "actions": { "touchUpInside": "sendPrankPressed", "editingDidBegin": "getInput:" },
//     ...the class's properties
//   }
//
// A "ref" in subviews places the object with that id there (a controller's
// view for a controller). Action names are the owner's; events are
// touchDown, touchUpInside, touchUpOutside, touchCancel, valueChanged,
// editingDidBegin, editingChanged, editingDidEnd, editingDidEndOnExit.
//
// Values: colours are [r, g, b] or [r, g, b, a] (0 to 1) or one of "clear",
// "white", "black", "gray", "lightGray", "darkGray", "red", "green", "blue",
// "yellow", "groupTableViewBackground"; fonts are {"size": 16} with
// optional "bold": true or "name": "Helvetica-Bold"; images are resource
// file names; "delegate" and "dataSource" are "owner" or an object's id.
//
// Properties by class (each class also takes those of the classes above it):
//   View (and Window): frame, backgroundColor, alpha, hidden, opaque, tag, clipsToBounds,
//               userInteractionEnabled, contentMode, autoresizingMask (a list of
//               flexibleLeftMargin, flexibleWidth, flexibleRightMargin,
//               flexibleTopMargin, flexibleHeight, flexibleBottomMargin)
//   Label:      text, font, textColor, highlightedTextColor, textAlignment (left,
//               center, right), numberOfLines, lineBreakMode (wordWrap,
//               characterWrap, clip, headTruncation, tailTruncation,
//               middleTruncation), adjustsFontSizeToFitWidth, minimumFontSize,
//               shadowColor, shadowOffset [w, h], enabled
//   Control:    enabled, selected, highlighted, actions
//   Button:     buttonType (custom, roundedRect, detailDisclosure, infoLight,
//               infoDark, contactAdd), title, titleColor, image, backgroundImage,
//               titles / titleColors / images / backgroundImages as
//               {"normal": .., "highlighted": .., "selected": .., "disabled": ..}, font
//   ImageView:  image, highlightedImage
//   TextField:  text, placeholder, font, textColor, textAlignment, borderStyle (none,
//               line, bezel, roundedRect), clearButtonMode / leftViewMode /
//               rightViewMode (never, whileEditing, unlessEditing, always),
//               clearsOnBeginEditing, keyboardType (default, asciiCapable,
//               numbersAndPunctuation, url, numberPad, phonePad, namePhonePad,
//               emailAddress), returnKeyType (default, go, google, join, next, route,
//               search, send, yahoo, done, emergencyCall), secureTextEntry,
//               autocapitalizationType (none, words, sentences, allCharacters),
//               autocorrectionType (default, no, yes), delegate
//   Switch:     on
//   SegmentedControl: segments [titles], selectedSegmentIndex, momentary,
//               segmentedControlStyle (plain, bordered, bar), tintColor
//   ScrollView: contentSize [w, h], contentOffset [x, y], scrollEnabled,
//               pagingEnabled, bounces, bouncesZoom, showsVerticalScrollIndicator,
//               showsHorizontalScrollIndicator, minimumZoomScale, maximumZoomScale,
//               delegate
//   TextView:   text, font, textColor, textAlignment, editable, keyboardType,
//               returnKeyType, delegate
//   TableView:  style (plain, grouped; only when made), rowHeight, allowsSelection,
//               separatorStyle (none, singleLine), separatorColor, dataSource, delegate
//   PickerView: dataSource, delegate, showsSelectionIndicator
//   Toolbar:    barStyle (default, black, blackTranslucent), tintColor, items: a list
//               of {"title": .., "image": .., "style": plain|bordered|done,
//               "system": done|cancel|edit|save|add|flexibleSpace|fixedSpace|...,
//               "width": .., "tag": .., "enabled": .., "action": "name"}
//   NavigationBar: barStyle, tintColor, title (one item with that title)
//   ActivityIndicatorView: style (whiteLarge, white, gray), animating, hidesWhenStopped
//   WebView:    delegate, scalesPageToFit
//
// A view controller (in "objects"):
//
//   { "class": "TableViewController", "id": "menu", "outlet": "tableViewController",
//     "style": "grouped", "nibName": "Other", "title": "Popular Pranks",
//     "view": { ...its view... } }
//
// Its class is ViewController, TableViewController or a registered one. Each
// controller the file makes hears awakeFromNib once the outlets are bound.
//
// Loading is strict: an unknown class, property, outlet, action or id, or a
// value of the wrong kind, fails the load with a message that names the
// place ("view.subviews[2].frame: ..."), so a mistake shows in the first test.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/InterfaceOwner.h"
#include "platform/ui/View.h"

namespace jc {

class ViewController;

struct InterfaceLoadResult {
    bool ok = false;
    std::string error;
    // The view bound to the "view" outlet (or else the first top-level view).
    std::shared_ptr<View> view;
    std::vector<std::shared_ptr<View>> topLevelViews;
    std::vector<std::shared_ptr<ViewController>> topLevelControllers;
};

class InterfaceFile {
public:
    // resources/interfaces/<name>.json; names are plain file names.
    static InterfaceLoadResult loadNamed(const std::string& name, InterfaceOwner& owner);
    static InterfaceLoadResult loadFromText(const std::string& json, InterfaceOwner& owner);

    // Classes an interface file may make besides the platform's own.
    static void registerViewClass(const std::string& name, std::function<std::shared_ptr<View>()> factory);
    static void registerControllerClass(const std::string& name,
                                        std::function<std::shared_ptr<ViewController>()> factory);
};

}  // namespace jc
