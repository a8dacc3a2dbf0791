#include "platform/ui/InterfaceFile.h"

#include <climits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace jc {

namespace {

using Value = nlohmann::ordered_json;

// The member of an object, if it has one.
const Value* member(const Value& v, const char* key) {
    if (!v.is_object())
        return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

std::mutex g_registryMutex;
std::map<std::string, std::function<std::shared_ptr<View>()>>& viewClasses() {
    static std::map<std::string, std::function<std::shared_ptr<View>()>> m;
    return m;
}
std::map<std::string, std::function<std::shared_ptr<ViewController>()>>& controllerClasses() {
    static std::map<std::string, std::function<std::shared_ptr<ViewController>()>> m;
    return m;
}

struct LoadError {
    std::string message;
};

template <class E>
struct Names {
    std::initializer_list<std::pair<const char*, E>> list;
    std::optional<E> find(const std::string& s) const {
        for (auto& [k, v] : list)
            if (s == k)
                return v;
        return std::nullopt;
    }
};

class Builder {
public:
    explicit Builder(InterfaceOwner& owner) : m_owner(owner), m_ownerPtr(owner.interfaceOwnerPointer()) {}

    InterfaceLoadResult run(const Value& root) {
        InterfaceLoadResult r;
        try {
            if (!root.is_object())
                fail("the file", "expected an object");
            for (auto& [k, v] : root.items())
                if (k != "view" && k != "objects")
                    fail("the file", "unknown key \"" + k + "\"");
            if (auto v = member(root, "view")) {
                auto view = makeView(*v, "view");
                m_outlets.push_back({"view", view, nullptr, "view"});
                r.view = view;
                r.topLevelViews.push_back(view);
            }
            if (auto objs = member(root, "objects")) {
                if (!objs->is_array())
                    fail("objects", "expected a list");
                size_t i = 0;
                for (auto& o : *objs) {
                    std::string path = "objects[" + std::to_string(i++) + "]";
                    if (!o.is_object() || !member(o, "class") || !member(o, "class")->is_string())
                        fail(path, "expected an object with a class");
                    if (isControllerClass(member(o, "class")->get_ref<const std::string&>())) {
                        r.topLevelControllers.push_back(makeController(o, path));
                    } else {
                        auto v = makeView(o, path);
                        r.topLevelViews.push_back(v);
                        if (!r.view)
                            r.view = v;
                    }
                }
            }
            for (auto& d : m_deferred)
                d();
            for (auto& o : m_outlets) {
                bool bound = o.view ? m_owner.bindViewOutlet(o.name, o.view)
                                    : m_owner.bindControllerOutlet(o.name, o.controller);
                if (!bound)
                    fail(o.path, m_owner.hasOutlet(o.name) || o.name == "view"
                                     ? "outlet \"" + o.name + "\" takes another class"
                                     : "the owner has no outlet \"" + o.name + "\"");
            }
            for (auto& vc : m_madeControllers)
                vc->awakeFromNib();
            r.ok = true;
        } catch (const LoadError& e) {
            r.ok = false;
            r.error = e.message;
        }
        return r;
    }

private:
    struct OutletBinding {
        std::string name;
        std::shared_ptr<View> view;
        std::shared_ptr<ViewController> controller;
        std::string path;
    };

    [[noreturn]] static void fail(const std::string& path, const std::string& what) {
        throw LoadError{path + ": " + what};
    }

    static bool isControllerClass(const std::string& c) {
        if (c == "ViewController" || c == "TableViewController")
            return true;
        std::lock_guard lock(g_registryMutex);
        return controllerClasses().count(c) > 0;
    }

    // ---- value readers

    static double number(const Value& v, const std::string& path) {
        if (!v.is_number())
            fail(path, "expected a number");
        return v.get<double>();
    }
    static int integer(const Value& v, const std::string& path) {
        double d = number(v, path);
        if (!(d >= INT_MIN && d <= INT_MAX))
            fail(path, "expected a whole number");
        return int(d);
    }
    static bool boolean(const Value& v, const std::string& path) {
        if (!v.is_boolean())
            fail(path, "expected true or false");
        return v.get<bool>();
    }
    static const std::string& string(const Value& v, const std::string& path) {
        if (!v.is_string())
            fail(path, "expected a text");
        return v.get_ref<const std::string&>();
    }
    static std::vector<double> numbers(const Value& v, size_t n, const std::string& path) {
        if (!v.is_array() || v.size() != n)
            fail(path, "expected " + std::to_string(n) + " numbers");
        std::vector<double> out;
        for (auto& x : v)
            out.push_back(number(x, path));
        return out;
    }
    static Rect rect(const Value& v, const std::string& path) {
        auto n = numbers(v, 4, path);
        return {n[0], n[1], n[2], n[3]};
    }
    static Size size(const Value& v, const std::string& path) {
        auto n = numbers(v, 2, path);
        return {n[0], n[1]};
    }
    static Color color(const Value& v, const std::string& path) {
        if (v.is_string()) {
            static const std::map<std::string, Color> named = {
                {"clear", Color::clear()},
                {"white", Color::white()},
                {"black", Color::black()},
                {"gray", Color::gray()},
                {"lightGray", Color::lightGray()},
                {"darkGray", Color::darkGray()},
                {"red", Color::redColor()},
                {"green", Color::greenColor()},
                {"blue", Color::blueColor()},
                {"yellow", Color::yellow()},
                {"groupTableViewBackground", Color::groupTableViewBackground()},
            };
            auto it = named.find(v.get_ref<const std::string&>());
            if (it == named.end())
                fail(path, "unknown colour \"" + v.get_ref<const std::string&>() + "\"");
            return it->second;
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4))
            fail(path, "expected a colour");
        auto& a = v;
        return {number(a[0], path), number(a[1], path), number(a[2], path), a.size() == 4 ? number(a[3], path) : 1.0};
    }
    static Font font(const Value& v, const std::string& path) {
        if (!v.is_object())
            fail(path, "expected a font");
        double sz = 17;
        std::string name = "Helvetica";
        bool bold = false;
        for (auto& [k, x] : v.items()) {
            if (k == "size")
                sz = number(x, path + ".size");
            else if (k == "bold")
                bold = boolean(x, path + ".bold");
            else if (k == "name")
                name = string(x, path + ".name");
            else
                fail(path, "unknown font key \"" + k + "\"");
        }
        Font f = Font::fontWithName(name, sz);
        if (bold) {
            f.bold = true;
            if (name == "Helvetica")
                f.familyName = "Helvetica-Bold";
        }
        return f;
    }
    static std::shared_ptr<Image> image(const Value& v, const std::string& path) {
        if (v.is_null())
            return nullptr;
        // A missing image is not an error: the screen shows no image, as the platform does.
        return Image::imageNamed(string(v, path));
    }
    template <class E>
    static E choice(const Value& v, const Names<E>& names, const std::string& path) {
        const std::string& s = string(v, path);
        auto e = names.find(s);
        if (!e)
            fail(path, "unknown value \"" + s + "\"");
        return *e;
    }
    static unsigned controlState(const std::string& s, const std::string& path) {
        static const Names<unsigned> n{{{"normal", ControlStateNormal},
                                        {"highlighted", ControlStateHighlighted},
                                        {"selected", ControlStateSelected},
                                        {"disabled", ControlStateDisabled}}};
        auto e = n.find(s);
        if (!e)
            fail(path, "unknown state \"" + s + "\"");
        return *e;
    }

    // ---- objects

    std::shared_ptr<View> newView(const std::string& cls, const Value& spec, const std::string& path) {
        if (cls == "View")
            return View::create();
        if (cls == "Window")
            return Window::create();
        if (cls == "Label")
            return Label::create();
        if (cls == "Button") {
            static const Names<ButtonType> types{{{"custom", ButtonType::Custom},
                                                  {"roundedRect", ButtonType::RoundedRect},
                                                  {"detailDisclosure", ButtonType::DetailDisclosure},
                                                  {"infoLight", ButtonType::InfoLight},
                                                  {"infoDark", ButtonType::InfoDark},
                                                  {"contactAdd", ButtonType::ContactAdd}}};
            auto t = member(spec, "buttonType");
            return Button::buttonWithType(t ? choice(*t, types, path + ".buttonType") : ButtonType::Custom);
        }
        if (cls == "ImageView")
            return ImageView::create();
        if (cls == "TextField")
            return TextField::create();
        if (cls == "Switch")
            return Switch::create();
        if (cls == "SegmentedControl")
            return SegmentedControl::create();
        if (cls == "ScrollView")
            return ScrollView::create();
        if (cls == "TextView")
            return TextView::create();
        if (cls == "TableView") {
            static const Names<TableViewStyle> styles{
                {{"plain", TableViewStyle::Plain}, {"grouped", TableViewStyle::Grouped}}};
            auto s = member(spec, "style");
            return TableView::initWithFrameStyle({}, s ? choice(*s, styles, path + ".style") : TableViewStyle::Plain);
        }
        if (cls == "PickerView")
            return PickerView::create();
        if (cls == "Toolbar")
            return Toolbar::create();
        if (cls == "NavigationBar")
            return NavigationBar::create();
        if (cls == "ActivityIndicatorView") {
            static const Names<ActivityIndicatorStyle> styles{{{"whiteLarge", ActivityIndicatorStyle::WhiteLarge},
                                                               {"white", ActivityIndicatorStyle::White},
                                                               {"gray", ActivityIndicatorStyle::Gray}}};
            auto s = member(spec, "style");
            return ActivityIndicatorView::initWithActivityIndicatorStyle(
                s ? choice(*s, styles, path + ".style") : ActivityIndicatorStyle::White);
        }
        if (cls == "WebView")
            return WebView::create();
        std::function<std::shared_ptr<View>()> factory;
        {
            std::lock_guard lock(g_registryMutex);
            auto it = viewClasses().find(cls);
            if (it != viewClasses().end())
                factory = it->second;
        }
        if (!factory)
            fail(path, "unknown class \"" + cls + "\"");
        auto v = factory();
        if (!v)
            fail(path, "class \"" + cls + "\" made nothing");
        return v;
    }

    void remember(const Value& spec, const std::string& path, const std::shared_ptr<View>& v,
                  const std::shared_ptr<ViewController>& c) {
        if (auto id = member(spec, "id")) {
            const std::string& s = string(*id, path + ".id");
            if (m_views.count(s) || m_controllers.count(s))
                fail(path + ".id", "id \"" + s + "\" is used twice");
            if (v)
                m_views[s] = v;
            else
                m_controllers[s] = c;
            if (v && v->outletName().empty())
                v->setOutletName(s);
        }
        if (auto o = member(spec, "outlet")) {
            const std::string& s = string(*o, path + ".outlet");
            m_outlets.push_back({s, v, c, path + ".outlet"});
            if (v)
                v->setOutletName(s);
        }
    }

    std::shared_ptr<ViewController> makeController(const Value& spec, const std::string& path) {
        const std::string& cls = string(*member(spec, "class"), path + ".class");
        std::shared_ptr<ViewController> vc;
        if (cls == "ViewController") {
            vc = ViewController::create();
        } else if (cls == "TableViewController") {
            static const Names<TableViewStyle> styles{
                {{"plain", TableViewStyle::Plain}, {"grouped", TableViewStyle::Grouped}}};
            auto s = member(spec, "style");
            vc = TableViewController::initWithStyle(s ? choice(*s, styles, path + ".style") : TableViewStyle::Plain);
        } else {
            std::function<std::shared_ptr<ViewController>()> factory;
            {
                std::lock_guard lock(g_registryMutex);
                auto it = controllerClasses().find(cls);
                if (it != controllerClasses().end())
                    factory = it->second;
            }
            vc = factory ? factory() : nullptr;
            if (!vc)
                fail(path, "unknown class \"" + cls + "\"");
        }
        remember(spec, path, nullptr, vc);
        m_madeControllers.push_back(vc);
        for (auto& [k, v] : spec.items()) {
            std::string p = path + "." + k;
            if (k == "class" || k == "id" || k == "outlet" || (k == "style" && cls == "TableViewController"))
                continue;
            if (k == "nibName")
                vc->setNibName(string(v, p));
            else if (k == "title")
                vc->setTitle(string(v, p));
            else if (k == "view")
                vc->setView(makeView(v, p));
            else
                fail(p, "unknown property");
        }
        return vc;
    }

    std::shared_ptr<View> makeView(const Value& spec, const std::string& path) {
        if (!spec.is_object())
            fail(path, "expected an object");
        auto clsValue = member(spec, "class");
        if (!clsValue)
            fail(path, "a view needs a class");
        const std::string& cls = string(*clsValue, path + ".class");
        if (isControllerClass(cls))
            fail(path, "a controller cannot stand here; put it in \"objects\" and refer to it");
        auto view = newView(cls, spec, path);
        remember(spec, path, view, nullptr);
        for (auto& [k, v] : spec.items()) {
            std::string p = path + "." + k;
            if (k == "class" || k == "id" || k == "outlet")
                continue;
            if (k == "subviews") {
                subviews(view, v, p);
                continue;
            }
            if (k == "actions") {
                actions(view, v, p);
                continue;
            }
            if (!property(view, k, v, p))
                fail(p, "unknown property for " + cls);
        }
        return view;
    }

    void subviews(const std::shared_ptr<View>& view, const Value& list, const std::string& path) {
        if (!list.is_array())
            fail(path, "expected a list");
        size_t i = 0;
        for (auto& s : list) {
            std::string p = path + "[" + std::to_string(i++) + "]";
            if (auto ref = member(s, "ref")) {
                std::string id = string(*ref, p + ".ref");
                if (s.size() != 1)
                    fail(p, "a ref stands alone");
                // Placed after every object exists, keeping its place among the others.
                auto placeholder = View::create();
                view->addSubview(placeholder);
                m_deferred.push_back([this, view, placeholder, id, p] {
                    std::shared_ptr<View> target;
                    if (auto it = m_views.find(id); it != m_views.end())
                        target = it->second;
                    else if (auto c = m_controllers.find(id); c != m_controllers.end())
                        target = c->second->view();
                    else
                        fail(p, "no object with id \"" + id + "\"");
                    view->insertSubviewBelowSubview(target, placeholder);
                    placeholder->removeFromSuperview();
                });
                continue;
            }
            view->addSubview(makeView(s, p));
        }
    }

    void actions(const std::shared_ptr<View>& view, const Value& map, const std::string& path) {
        auto control = std::dynamic_pointer_cast<Control>(view);
        if (!control)
            fail(path, "only controls have actions");
        if (!map.is_object())
            fail(path, "expected an object of event: action");
        static const Names<unsigned> events{{{"touchDown", ControlEventTouchDown},
                                             {"touchUpInside", ControlEventTouchUpInside},
                                             {"touchUpOutside", ControlEventTouchUpOutside},
                                             {"touchCancel", ControlEventTouchCancel},
                                             {"valueChanged", ControlEventValueChanged},
                                             {"editingDidBegin", ControlEventEditingDidBegin},
                                             {"editingChanged", ControlEventEditingChanged},
                                             {"editingDidEnd", ControlEventEditingDidEnd},
                                             {"editingDidEndOnExit", ControlEventEditingDidEndOnExit}}};
        for (auto& [event, name] : map.items()) {
            std::string p = path + "." + event;
            auto e = events.find(event);
            if (!e)
                fail(p, "unknown event");
            std::vector<std::string> names;
            if (name.is_array()) {
                for (auto& n : name)
                    names.push_back(string(n, p));
            } else {
                names.push_back(string(name, p));
            }
            for (auto& n : names) {
                if (!m_owner.hasAction(n))
                    fail(p, "the owner has no action \"" + n + "\"");
                control->addHandler(m_owner.controlAction(n), *e);
            }
        }
    }

    // Sets a delegate or data source once every object exists.
    template <class D, class V>
    void link(const std::shared_ptr<V>& view, const Value& v, const std::string& path,
              void (V::*setter)(std::weak_ptr<D>)) {
        std::string target = string(v, path);
        m_deferred.push_back([this, view, target, path, setter] {
            std::shared_ptr<D> d;
            if (target == "owner") {
                d = std::dynamic_pointer_cast<D>(m_ownerPtr);
            } else if (auto it = m_controllers.find(target); it != m_controllers.end()) {
                d = std::dynamic_pointer_cast<D>(it->second);
            } else if (auto vit = m_views.find(target); vit != m_views.end()) {
                d = std::dynamic_pointer_cast<D>(vit->second);
            } else {
                fail(path, "no object with id \"" + target + "\"");
            }
            if (!d)
                fail(path, "\"" + target + "\" cannot be that delegate");
            ((*view).*setter)(d);
        });
    }

    std::shared_ptr<BarButtonItem> barItem(const Value& spec, const std::string& path) {
        if (!spec.is_object())
            fail(path, "expected an item");
        static const Names<BarButtonItemStyle> styles{{{"plain", BarButtonItemStyle::Plain},
                                                       {"bordered", BarButtonItemStyle::Bordered},
                                                       {"done", BarButtonItemStyle::Done}}};
        static const Names<BarButtonSystemItem> systems{{{"done", BarButtonSystemItem::Done},
                                                         {"cancel", BarButtonSystemItem::Cancel},
                                                         {"edit", BarButtonSystemItem::Edit},
                                                         {"save", BarButtonSystemItem::Save},
                                                         {"add", BarButtonSystemItem::Add},
                                                         {"flexibleSpace", BarButtonSystemItem::FlexibleSpace},
                                                         {"fixedSpace", BarButtonSystemItem::FixedSpace},
                                                         {"compose", BarButtonSystemItem::Compose},
                                                         {"reply", BarButtonSystemItem::Reply},
                                                         {"action", BarButtonSystemItem::Action},
                                                         {"organize", BarButtonSystemItem::Organize},
                                                         {"bookmarks", BarButtonSystemItem::Bookmarks},
                                                         {"search", BarButtonSystemItem::Search},
                                                         {"refresh", BarButtonSystemItem::Refresh},
                                                         {"stop", BarButtonSystemItem::Stop},
                                                         {"camera", BarButtonSystemItem::Camera},
                                                         {"trash", BarButtonSystemItem::Trash},
                                                         {"play", BarButtonSystemItem::Play},
                                                         {"pause", BarButtonSystemItem::Pause},
                                                         {"rewind", BarButtonSystemItem::Rewind},
                                                         {"fastForward", BarButtonSystemItem::FastForward}}};
        BarButtonItem::Handler handler;
        if (auto a = member(spec, "action")) {
            std::string n = string(*a, path + ".action");
            if (!m_owner.hasAction(n))
                fail(path + ".action", "the owner has no action \"" + n + "\"");
            handler = m_owner.barItemAction(n);
        }
        std::shared_ptr<BarButtonItem> item;
        BarButtonItemStyle style = BarButtonItemStyle::Bordered;
        if (auto s = member(spec, "style"))
            style = choice(*s, styles, path + ".style");
        if (auto s = member(spec, "system"))
            item = BarButtonItem::initWithBarButtonSystemItem(choice(*s, systems, path + ".system"), handler);
        else if (auto i = member(spec, "image"))
            item = BarButtonItem::initWithImage(image(*i, path + ".image"), style, handler);
        else if (auto t = member(spec, "title"))
            item = BarButtonItem::initWithTitle(string(*t, path + ".title"), style, handler);
        else
            fail(path, "an item needs a title, an image or a system item");
        for (auto& [k, v] : spec.items()) {
            std::string p = path + "." + k;
            if (k == "action" || k == "style" || k == "system" || k == "image" || k == "title")
                continue;
            if (k == "width")
                item->setWidth(number(v, p));
            else if (k == "tag")
                item->setTag(integer(v, p));
            else if (k == "enabled")
                item->setEnabled(boolean(v, p));
            else
                fail(p, "unknown item property");
        }
        return item;
    }

    // One property; false when the class has no such property.
    bool property(const std::shared_ptr<View>& view, const std::string& k, const Value& v, const std::string& p) {
        static const Names<TextAlignment> alignments{
            {{"left", TextAlignment::Left}, {"center", TextAlignment::Center}, {"right", TextAlignment::Right}}};
        static const Names<LineBreakMode> breaks{{{"wordWrap", LineBreakMode::WordWrap},
                                                  {"characterWrap", LineBreakMode::CharacterWrap},
                                                  {"clip", LineBreakMode::Clip},
                                                  {"headTruncation", LineBreakMode::HeadTruncation},
                                                  {"tailTruncation", LineBreakMode::TailTruncation},
                                                  {"middleTruncation", LineBreakMode::MiddleTruncation}}};
        static const Names<KeyboardType> keyboards{{{"default", KeyboardType::Default},
                                                    {"asciiCapable", KeyboardType::ASCIICapable},
                                                    {"numbersAndPunctuation", KeyboardType::NumbersAndPunctuation},
                                                    {"url", KeyboardType::URL},
                                                    {"numberPad", KeyboardType::NumberPad},
                                                    {"phonePad", KeyboardType::PhonePad},
                                                    {"namePhonePad", KeyboardType::NamePhonePad},
                                                    {"emailAddress", KeyboardType::EmailAddress}}};
        static const Names<ReturnKeyType> returns{{{"default", ReturnKeyType::Default},
                                                   {"go", ReturnKeyType::Go},
                                                   {"google", ReturnKeyType::Google},
                                                   {"join", ReturnKeyType::Join},
                                                   {"next", ReturnKeyType::Next},
                                                   {"route", ReturnKeyType::Route},
                                                   {"search", ReturnKeyType::Search},
                                                   {"send", ReturnKeyType::Send},
                                                   {"yahoo", ReturnKeyType::Yahoo},
                                                   {"done", ReturnKeyType::Done},
                                                   {"emergencyCall", ReturnKeyType::EmergencyCall}}};
        static const Names<TextFieldViewMode> modes{{{"never", TextFieldViewMode::Never},
                                                     {"whileEditing", TextFieldViewMode::WhileEditing},
                                                     {"unlessEditing", TextFieldViewMode::UnlessEditing},
                                                     {"always", TextFieldViewMode::Always}}};
        static const Names<BarStyle> barStyles{{{"default", BarStyle::Default},
                                                {"black", BarStyle::Black},
                                                {"blackTranslucent", BarStyle::BlackTranslucent}}};

        // View
        if (k == "frame") {
            view->setFrame(rect(v, p));
            return true;
        }
        if (k == "backgroundColor") {
            view->setBackgroundColor(color(v, p));
            return true;
        }
        if (k == "alpha") {
            view->setAlpha(number(v, p));
            return true;
        }
        if (k == "hidden") {
            view->setHidden(boolean(v, p));
            return true;
        }
        if (k == "opaque") {
            view->setOpaque(boolean(v, p));
            return true;
        }
        if (k == "tag") {
            view->setTag(integer(v, p));
            return true;
        }
        if (k == "clipsToBounds") {
            view->setClipsToBounds(boolean(v, p));
            return true;
        }
        if (k == "userInteractionEnabled") {
            view->setUserInteractionEnabled(boolean(v, p));
            return true;
        }
        if (k == "contentMode") {
            static const Names<ContentMode> cm{{{"scaleToFill", ContentMode::ScaleToFill},
                                                {"scaleAspectFit", ContentMode::ScaleAspectFit},
                                                {"scaleAspectFill", ContentMode::ScaleAspectFill},
                                                {"redraw", ContentMode::Redraw},
                                                {"center", ContentMode::Center},
                                                {"top", ContentMode::Top},
                                                {"bottom", ContentMode::Bottom},
                                                {"left", ContentMode::Left},
                                                {"right", ContentMode::Right},
                                                {"topLeft", ContentMode::TopLeft},
                                                {"topRight", ContentMode::TopRight},
                                                {"bottomLeft", ContentMode::BottomLeft},
                                                {"bottomRight", ContentMode::BottomRight}}};
            view->setContentMode(choice(v, cm, p));
            return true;
        }
        if (k == "autoresizingMask") {
            static const Names<unsigned> masks{{{"flexibleLeftMargin", AutoresizingFlexibleLeftMargin},
                                                {"flexibleWidth", AutoresizingFlexibleWidth},
                                                {"flexibleRightMargin", AutoresizingFlexibleRightMargin},
                                                {"flexibleTopMargin", AutoresizingFlexibleTopMargin},
                                                {"flexibleHeight", AutoresizingFlexibleHeight},
                                                {"flexibleBottomMargin", AutoresizingFlexibleBottomMargin}}};
            if (!v.is_array())
                fail(p, "expected a list");
            unsigned m = 0;
            for (auto& x : v)
                m |= choice(x, masks, p);
            view->setAutoresizingMask(m);
            return true;
        }

        if (auto l = std::dynamic_pointer_cast<Label>(view)) {
            if (k == "text")
                l->setText(string(v, p));
            else if (k == "font")
                l->setFont(font(v, p));
            else if (k == "textColor")
                l->setTextColor(color(v, p));
            else if (k == "highlightedTextColor")
                l->setHighlightedTextColor(color(v, p));
            else if (k == "textAlignment")
                l->setTextAlignment(choice(v, alignments, p));
            else if (k == "numberOfLines")
                l->setNumberOfLines(integer(v, p));
            else if (k == "lineBreakMode")
                l->setLineBreakMode(choice(v, breaks, p));
            else if (k == "adjustsFontSizeToFitWidth")
                l->setAdjustsFontSizeToFitWidth(boolean(v, p));
            else if (k == "minimumFontSize")
                l->setMinimumFontSize(number(v, p));
            else if (k == "shadowColor")
                l->setShadowColor(color(v, p));
            else if (k == "shadowOffset")
                l->setShadowOffset(size(v, p));
            else if (k == "enabled")
                l->setEnabled(boolean(v, p));
            else
                return false;
            return true;
        }

        if (auto c = std::dynamic_pointer_cast<Control>(view)) {
            if (k == "enabled") {
                c->setEnabled(boolean(v, p));
                return true;
            }
            if (k == "selected") {
                c->setSelected(boolean(v, p));
                return true;
            }
            if (k == "highlighted") {
                c->setHighlighted(boolean(v, p));
                return true;
            }
        }

        if (auto b = std::dynamic_pointer_cast<Button>(view)) {
            auto perState = [&](const Value& map, auto apply) {
                if (!map.is_object())
                    fail(p, "expected an object of state: value");
                for (auto& [state, x] : map.items())
                    apply(x, controlState(state, p + "." + state), p + "." + state);
            };
            if (k == "buttonType")
                return true;  // used when the button was made
            if (k == "title")
                b->setTitleForState(string(v, p), ControlStateNormal);
            else if (k == "titleColor")
                b->setTitleColorForState(color(v, p), ControlStateNormal);
            else if (k == "image")
                b->setImageForState(image(v, p), ControlStateNormal);
            else if (k == "backgroundImage")
                b->setBackgroundImageForState(image(v, p), ControlStateNormal);
            else if (k == "titles")
                perState(v, [&](const Value& x, unsigned s, const std::string& q) {
                    b->setTitleForState(string(x, q), s);
                });
            else if (k == "titleColors")
                perState(v, [&](const Value& x, unsigned s, const std::string& q) {
                    b->setTitleColorForState(color(x, q), s);
                });
            else if (k == "images")
                perState(v, [&](const Value& x, unsigned s, const std::string& q) {
                    b->setImageForState(image(x, q), s);
                });
            else if (k == "backgroundImages")
                perState(v, [&](const Value& x, unsigned s, const std::string& q) {
                    b->setBackgroundImageForState(image(x, q), s);
                });
            else if (k == "font")
                b->setFont(font(v, p));
            else
                return false;
            return true;
        }

        if (auto iv = std::dynamic_pointer_cast<ImageView>(view)) {
            if (k == "image")
                iv->setImage(image(v, p));
            else if (k == "highlightedImage")
                iv->setHighlightedImage(image(v, p));
            else
                return false;
            return true;
        }

        if (auto f = std::dynamic_pointer_cast<TextField>(view)) {
            if (k == "text")
                f->setText(string(v, p));
            else if (k == "placeholder")
                f->setPlaceholder(string(v, p));
            else if (k == "font")
                f->setFont(font(v, p));
            else if (k == "textColor")
                f->setTextColor(color(v, p));
            else if (k == "textAlignment")
                f->setTextAlignment(choice(v, alignments, p));
            else if (k == "borderStyle") {
                static const Names<TextBorderStyle> bs{{{"none", TextBorderStyle::None},
                                                        {"line", TextBorderStyle::Line},
                                                        {"bezel", TextBorderStyle::Bezel},
                                                        {"roundedRect", TextBorderStyle::RoundedRect}}};
                f->setBorderStyle(choice(v, bs, p));
            } else if (k == "clearButtonMode")
                f->setClearButtonMode(choice(v, modes, p));
            else if (k == "leftViewMode")
                f->setLeftViewMode(choice(v, modes, p));
            else if (k == "rightViewMode")
                f->setRightViewMode(choice(v, modes, p));
            else if (k == "clearsOnBeginEditing")
                f->setClearsOnBeginEditing(boolean(v, p));
            else if (k == "keyboardType")
                f->setKeyboardType(choice(v, keyboards, p));
            else if (k == "returnKeyType")
                f->setReturnKeyType(choice(v, returns, p));
            else if (k == "secureTextEntry")
                f->setSecureTextEntry(boolean(v, p));
            else if (k == "autocapitalizationType") {
                static const Names<TextAutocapitalizationType> ac{
                    {{"none", TextAutocapitalizationType::None},
                     {"words", TextAutocapitalizationType::Words},
                     {"sentences", TextAutocapitalizationType::Sentences},
                     {"allCharacters", TextAutocapitalizationType::AllCharacters}}};
                f->setAutocapitalizationType(choice(v, ac, p));
            } else if (k == "autocorrectionType") {
                static const Names<TextAutocorrectionType> ac{{{"default", TextAutocorrectionType::Default},
                                                               {"no", TextAutocorrectionType::No},
                                                               {"yes", TextAutocorrectionType::Yes}}};
                f->setAutocorrectionType(choice(v, ac, p));
            } else if (k == "delegate")
                link<TextFieldDelegate>(f, v, p, &TextField::setDelegate);
            else
                return false;
            return true;
        }

        if (auto s = std::dynamic_pointer_cast<Switch>(view)) {
            if (k == "on")
                s->setOn(boolean(v, p));
            else
                return false;
            return true;
        }

        if (auto s = std::dynamic_pointer_cast<SegmentedControl>(view)) {
            if (k == "segments") {
                if (!v.is_array())
                    fail(p, "expected a list of titles");
                s->removeAllSegments();
                for (auto& t : v)
                    s->insertSegmentWithTitle(string(t, p), s->numberOfSegments());
            } else if (k == "selectedSegmentIndex")
                s->setSelectedSegmentIndex(integer(v, p));
            else if (k == "momentary")
                s->setMomentary(boolean(v, p));
            else if (k == "segmentedControlStyle") {
                static const Names<SegmentedControlStyle> st{{{"plain", SegmentedControlStyle::Plain},
                                                              {"bordered", SegmentedControlStyle::Bordered},
                                                              {"bar", SegmentedControlStyle::Bar}}};
                s->setSegmentedControlStyle(choice(v, st, p));
            } else if (k == "tintColor")
                s->setTintColor(color(v, p));
            else
                return false;
            return true;
        }

        if (auto t = std::dynamic_pointer_cast<TextView>(view)) {
            if (k == "text")
                t->setText(string(v, p));
            else if (k == "font")
                t->setFont(font(v, p));
            else if (k == "textColor")
                t->setTextColor(color(v, p));
            else if (k == "textAlignment")
                t->setTextAlignment(choice(v, alignments, p));
            else if (k == "editable")
                t->setEditable(boolean(v, p));
            else if (k == "keyboardType")
                t->setKeyboardType(choice(v, keyboards, p));
            else if (k == "returnKeyType")
                t->setReturnKeyType(choice(v, returns, p));
            else if (k == "delegate")
                link<TextViewDelegate>(t, v, p, &TextView::setTextViewDelegate);
            else if (!scrollProperty(t, k, v, p))
                return false;
            return true;
        }

        if (auto t = std::dynamic_pointer_cast<TableView>(view)) {
            if (k == "style")
                return true;  // used when the table was made
            if (k == "rowHeight")
                t->setRowHeight(number(v, p));
            else if (k == "allowsSelection")
                t->setAllowsSelection(boolean(v, p));
            else if (k == "separatorStyle") {
                static const Names<TableViewCellSeparatorStyle> st{
                    {{"none", TableViewCellSeparatorStyle::None},
                     {"singleLine", TableViewCellSeparatorStyle::SingleLine}}};
                t->setSeparatorStyle(choice(v, st, p));
            } else if (k == "separatorColor")
                t->setSeparatorColor(color(v, p));
            else if (k == "dataSource")
                link<TableViewDataSource>(t, v, p, &TableView::setDataSource);
            else if (k == "delegate")
                link<TableViewDelegate>(t, v, p, &TableView::setDelegate);
            else if (!scrollProperty(t, k, v, p))
                return false;
            return true;
        }

        if (auto s = std::dynamic_pointer_cast<ScrollView>(view)) {
            if (k == "delegate") {
                link<ScrollViewDelegate>(s, v, p, &ScrollView::setDelegate);
                return true;
            }
            return scrollProperty(s, k, v, p);
        }

        if (auto pv = std::dynamic_pointer_cast<PickerView>(view)) {
            if (k == "dataSource")
                link<PickerViewDataSource>(pv, v, p, &PickerView::setDataSource);
            else if (k == "delegate")
                link<PickerViewDelegate>(pv, v, p, &PickerView::setDelegate);
            else if (k == "showsSelectionIndicator")
                pv->setShowsSelectionIndicator(boolean(v, p));
            else
                return false;
            return true;
        }

        if (auto tb = std::dynamic_pointer_cast<Toolbar>(view)) {
            if (k == "barStyle")
                tb->setBarStyle(choice(v, barStyles, p));
            else if (k == "tintColor")
                tb->setTintColor(color(v, p));
            else if (k == "items") {
                if (!v.is_array())
                    fail(p, "expected a list of items");
                std::vector<std::shared_ptr<BarButtonItem>> items;
                size_t i = 0;
                for (auto& it : v)
                    items.push_back(barItem(it, p + "[" + std::to_string(i++) + "]"));
                tb->setItems(items);
            } else
                return false;
            return true;
        }

        if (auto nb = std::dynamic_pointer_cast<NavigationBar>(view)) {
            if (k == "barStyle")
                nb->setBarStyle(choice(v, barStyles, p));
            else if (k == "tintColor")
                nb->setTintColor(color(v, p));
            else if (k == "title")
                nb->setItems({NavigationItem::initWithTitle(string(v, p))});
            else
                return false;
            return true;
        }

        if (auto a = std::dynamic_pointer_cast<ActivityIndicatorView>(view)) {
            if (k == "style")
                return true;  // used when it was made
            if (k == "animating") {
                if (boolean(v, p))
                    a->startAnimating();
                else
                    a->stopAnimating();
            } else if (k == "hidesWhenStopped")
                a->setHidesWhenStopped(boolean(v, p));
            else
                return false;
            return true;
        }

        if (auto w = std::dynamic_pointer_cast<WebView>(view)) {
            if (k == "delegate")
                link<WebViewDelegate>(w, v, p, &WebView::setDelegate);
            else if (k == "scalesPageToFit")
                w->setScalesPageToFit(boolean(v, p));
            else
                return false;
            return true;
        }
        return false;
    }

    bool scrollProperty(const std::shared_ptr<ScrollView>& s, const std::string& k, const Value& v,
                        const std::string& p) {
        if (k == "contentSize")
            s->setContentSize(size(v, p));
        else if (k == "contentOffset") {
            auto n = numbers(v, 2, p);
            s->setContentOffset({n[0], n[1]});
        } else if (k == "scrollEnabled")
            s->setScrollEnabled(boolean(v, p));
        else if (k == "pagingEnabled")
            s->setPagingEnabled(boolean(v, p));
        else if (k == "bounces")
            s->setBounces(boolean(v, p));
        else if (k == "bouncesZoom")
            s->setBouncesZoom(boolean(v, p));
        else if (k == "showsVerticalScrollIndicator")
            s->setShowsVerticalScrollIndicator(boolean(v, p));
        else if (k == "showsHorizontalScrollIndicator")
            s->setShowsHorizontalScrollIndicator(boolean(v, p));
        else if (k == "minimumZoomScale")
            s->setMinimumZoomScale(number(v, p));
        else if (k == "maximumZoomScale")
            s->setMaximumZoomScale(number(v, p));
        else
            return false;
        return true;
    }

    InterfaceOwner& m_owner;
    std::shared_ptr<InterfaceOwner> m_ownerPtr;
    std::map<std::string, std::shared_ptr<View>> m_views;
    std::map<std::string, std::shared_ptr<ViewController>> m_controllers;
    std::vector<OutletBinding> m_outlets;
    std::vector<std::function<void()>> m_deferred;
    std::vector<std::shared_ptr<ViewController>> m_madeControllers;
};

bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 200)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' '))
            return false;
    return name.find("..") == std::string::npos;
}

// Reads the text as JSON, more strictly than the library alone: a key given
// twice in one object, which the library would let the last one win, and
// nesting deeper than any screen, which would run the builder's recursion
// off the stack, fail with the place they were found.
Value parseStrictly(const std::string& text) {
    constexpr size_t kMaxDepth = 200;
    struct Level {
        bool object;
        std::vector<std::string> keys;  // an object's keys so far
        size_t items = 0;               // an array's items so far
    };
    std::vector<Level> levels;
    // Where the child the first n levels lead to stands, as the builder names places.
    auto place = [&](size_t n) {
        std::string p;
        for (size_t i = 0; i < n; i++) {
            auto& l = levels[i];
            if (l.object && !l.keys.empty())
                p += (p.empty() ? "" : ".") + l.keys.back();
            else if (!l.object && l.items > 0)
                p += "[" + std::to_string(l.items - 1) + "]";
        }
        return p.empty() ? std::string("the file") : p;
    };
    auto item = [&] {
        if (!levels.empty() && !levels.back().object)
            levels.back().items++;
    };
    using Event = nlohmann::ordered_json::parse_event_t;
    return Value::parse(text, [&](int, Event event, Value& parsed) {
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                item();
                if (levels.size() == kMaxDepth)
                    throw LoadError{place(levels.size()) + ": nested too deeply"};
                levels.push_back({event == Event::object_start, {}, 0});
                break;
            case Event::object_end:
            case Event::array_end:
                levels.pop_back();
                break;
            case Event::key: {
                auto& keys = levels.back().keys;
                const auto& key = parsed.get_ref<const std::string&>();
                for (auto& k : keys)
                    if (k == key)
                        throw LoadError{place(levels.size() - 1) + ": key \"" + key + "\" given twice"};
                keys.push_back(key);
                break;
            }
            case Event::value:
                item();
                break;
        }
        return true;
    });
}

}  // namespace

InterfaceLoadResult InterfaceFile::loadFromText(const std::string& text, InterfaceOwner& owner) {
    Value root;
    try {
        root = parseStrictly(text);
    } catch (const nlohmann::ordered_json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 10: syntax error ...",
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'"
        std::string what = e.what();
        auto at = what.find(" at line ");
        auto id = what.find("] ");
        InterfaceLoadResult r;
        r.error = at != std::string::npos ? what.substr(at + 4) : id != std::string::npos ? what.substr(id + 2) : what;
        return r;
    } catch (const LoadError& e) {
        InterfaceLoadResult r;
        r.error = e.message;
        return r;
    }
    Builder b(owner);
    return b.run(root);
}

InterfaceLoadResult InterfaceFile::loadNamed(const std::string& name, InterfaceOwner& owner) {
    InterfaceLoadResult r;
    if (!plainName(name)) {
        r.error = "not an interface file name";
        return r;
    }
    std::string file = name.size() > 5 && name.substr(name.size() - 5) == ".json" ? name : name + ".json";
    auto text = files::readFile(files::join(files::join(files::resourcesDir(), "interfaces"), file));
    if (!text) {
        r.error = "no interface file interfaces/" + file;
        return r;
    }
    r = loadFromText(*text, owner);
    if (!r.ok)
        r.error = "interfaces/" + file + ": " + r.error;
    return r;
}

void InterfaceFile::registerViewClass(const std::string& name, std::function<std::shared_ptr<View>()> factory) {
    std::lock_guard lock(g_registryMutex);
    viewClasses()[name] = std::move(factory);
}

void InterfaceFile::registerControllerClass(const std::string& name,
                                            std::function<std::shared_ptr<ViewController>()> factory) {
    std::lock_guard lock(g_registryMutex);
    controllerClasses()[name] = std::move(factory);
}

}  // namespace jc
