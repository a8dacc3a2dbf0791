// Paints the UI model's view tree with QPainter: each view at its frame, in
// its superview's coordinates, with its alpha and clipping, then its subviews
// on top in order. Reads the model only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace jc {
class Image;
}

namespace jc::shell {

QColor toQColor(const Color& c);
QRectF toQRect(const Rect& r);

class ViewPainter {
public:
    // `now` is the run loop clock, for anything that moves by time (spinners).
    explicit ViewPainter(double now) : m_now(now) {}

    // A screenshot takes native views (web pages) into the picture; the live
    // screen leaves them to lie over it.
    void setForScreenshot(bool on) { m_forScreenshot = on; }

    // The field a native editor lies over: its text is left to the editor.
    void setNativelyEdited(const View* field) { m_nativelyEdited = field; }

    // What a view looked like before its transition began, cut from the
    // screen's previous frame (`lastFrame`, in pixels at `scale`) when the
    // transition is first painted and kept in `store` until it ends.
    struct TransitionPictures {
        const QImage* lastFrame = nullptr;
        double scale = 1;
        std::map<const View*, QImage>* store = nullptr;
    };
    void setTransitionPictures(TransitionPictures pictures) { m_pictures = pictures; }

    void paint(QPainter& p, const View& view);

    // True when something painted moves by itself (a spinning busy indicator),
    // so the caller paints again soon.
    bool wantsAnotherFrame() const { return m_wantsFrame; }

    // The bundled font of the model's text measurement, at a pixel size.
    static QFont font(double pointSize, bool bold = false);
    static QFont font(const Font& font);
    // The model's image as a Qt image (converted once per image).
    static QImage qimage(const std::shared_ptr<Image>& image);
    // Where an image of `size` goes in `bounds` under a content mode.
    static QRectF placeImage(QSizeF size, QRectF bounds, ContentMode mode);
    static void drawImage(QPainter& p, const std::shared_ptr<Image>& image, QRectF bounds, ContentMode mode);
    // Lines of text in the model's font, centred vertically in `box` and
    // aligned across it by the model's own measure of each line.
    static void drawLines(QPainter& p, const std::vector<std::string>& lines, const Font& font, Color color,
                          QRectF box, TextAlignment align, Color shadow = Color::clear(), Size shadowOffset = {});

private:
    void paintBackground(QPainter& p, const View& view, QRectF bounds);
    void paintContent(QPainter& p, const View& view);
    // The view itself at its frame's origin: background, content, subviews.
    void paintBody(QPainter& p, const View& view);
    void paintTransition(QPainter& p, const View& view);
    // What lies over a view's subviews (scroll indicators, a picker's glass).
    void paintOverlay(QPainter& p, const View& view);
    void paintActivityIndicator(QPainter& p, const View& view);
    void paintImageView(QPainter& p, const View& view);
    void paintLabel(QPainter& p, const View& view);
    void paintButton(QPainter& p, const View& view);
    void paintTextField(QPainter& p, const View& view);
    void paintSwitch(QPainter& p, const View& view);
    void paintSegmentedControl(QPainter& p, const View& view);
    void paintPicker(QPainter& p, const View& view);
    void paintTextView(QPainter& p, const View& view);
    void paintScrollIndicators(QPainter& p, const View& view);
    void paintToolbar(QPainter& p, const View& view);
    void paintNavigationBar(QPainter& p, const View& view);
    void paintTabBar(QPainter& p, const View& view);
    void paintTabButton(QPainter& p, const View& view);
    void paintTable(QPainter& p, const View& view);
    void paintTableOverlay(QPainter& p, const View& view);
    void paintCell(QPainter& p, const View& view);
    void paintCellOverlay(QPainter& p, const View& view);
    void paintWebView(QPainter& p, const View& view);
    bool skipsSubview(const View& parent, const View& sub) const;
    // A bar's gradient for its style and tint (toolbars, navigation bars).
    static void paintBarBackground(QPainter& p, QRectF r, int style, Color tint);
    // The bordered look under a bar item's button.
    static void paintBarItemBorder(QPainter& p, QRectF r, Color tint, bool done, bool back, bool pressed);

    double m_now;
    bool m_wantsFrame = false;
    const View* m_nativelyEdited = nullptr;
    bool m_forScreenshot = false;
    TransitionPictures m_pictures;
};

}  // namespace jc::shell
