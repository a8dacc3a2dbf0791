/*
 * Lays out, hit-tests and paints a 320 by 216 on-screen keyboard. keys() is the one source of
 * geometry: paint and keyAt both call it, so what is drawn and what is hit agree. Pressing a key
 * takes two calls, keyAt to find it and apply to update the shift and symbol flags, which the next
 * keys() call reads. Neither inserts text; that is left to the caller, using the key's kind and
 * text.
 */
#include "shell/KeyboardPanel.h"

#include <QPainterPath>

#include "shell/TextPainter.h"
#include "shell/ViewPainter.h"

namespace jc::shell {

namespace {

constexpr double kWidth = 320;
constexpr double kHeight = 216;

// Keyboard types other than these two get the letter layout.
bool isPad(KeyboardType t) { return t == KeyboardType::NumberPad || t == KeyboardType::PhonePad; }

// Appends one key per byte of chars, so the strings must be ASCII. Keys advance by keyW but are 4
// narrower: with keyW 32 and left 0, the first spans x 2 to 30 and the second 34 to 62. Upper case
// affects a to z only.
void row(std::vector<KeyboardPanel::Key>& out, const std::string& chars, double y, double left, double keyW,
         bool upper) {
    double x = left;
    for (char c : chars) {
        KeyboardPanel::Key k;
        k.rect = QRectF(x + 2, y, keyW - 4, 42);
        char typed = upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        k.text = std::string(1, typed);
        k.label = QString(QChar(typed));
        out.push_back(k);
        x += keyW;
    }
}

}  // namespace

QString KeyboardPanel::returnKeyLabel(ReturnKeyType type) {
    switch (type) {
        case ReturnKeyType::Default:
            return "return";
        case ReturnKeyType::Go:
            return "Go";
        case ReturnKeyType::Google:
        case ReturnKeyType::Yahoo:
        case ReturnKeyType::Search:
            return "Search";
        case ReturnKeyType::Join:
            return "Join";
        case ReturnKeyType::Next:
            return "Next";
        case ReturnKeyType::Route:
            return "Route";
        case ReturnKeyType::Send:
            return "Send";
        case ReturnKeyType::Done:
            return "Done";
        case ReturnKeyType::EmergencyCall:
            return "Call";
    }
    // Reached only by a value outside the cases above.
    return "return";
}

std::vector<KeyboardPanel::Key> KeyboardPanel::keys(KeyboardType type, ReturnKeyType returnKey) const {
    std::vector<Key> out;
    if (isPad(type)) {
        const char* labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", ""};
        double w = kWidth / 3, h = kHeight / 4;
        // Cells fill three columns and four rows with no gaps. Index 7, for example, is column 1,
        // row 2, so "8" sits at x 106.7, y 108. The shift and symbol flags play no part here.
        for (int i = 0; i < 12; ++i) {
            Key k;
            k.rect = QRectF((i % 3) * w, (i / 3) * h, w, h);
            if (i == 9) {
                // The number pad has no key in the bottom left cell.
                if (type != KeyboardType::PhonePad)
                    continue;
                k.text = "+";
                k.label = "+*#";
            } else if (i == 11) {
                k.kind = Key::Backspace;
                k.label = QString::fromUtf8("\u232B");
            } else {
                k.text = labels[i];
                k.label = QString::fromLatin1(labels[i]);
            }
            out.push_back(k);
        }
        return out;
    }
    double keyW = kWidth / 10;
    if (m_symbols) {
        row(out, "1234567890", 12, 0, keyW, false);
        row(out, "-/:;()$&@\"", 66, 0, keyW, false);
        row(out, ".,?!'", 120, keyW * 2.5, keyW, false);
    } else {
        // Shorter rows are centred by their left offset: nine keys of 32 take 288, leaving 16 on
        // each side, and seven take 224, leaving 48. The shift and backspace keys fit into those
        // 48-point margins.
        row(out, "qwertyuiop", 12, 0, keyW, m_shifted);
        row(out, "asdfghjkl", 66, keyW / 2, keyW, m_shifted);
        row(out, "zxcvbnm", 120, keyW * 1.5, keyW, m_shifted);
        Key shift;
        shift.kind = Key::Shift;
        shift.rect = QRectF(2, 120, keyW * 1.5 - 8, 42);
        shift.label = QString::fromUtf8("\u21E7");
        out.push_back(shift);
    }
    Key back;
    back.kind = Key::Backspace;
    back.rect = QRectF(kWidth - keyW * 1.5 + 6, 120, keyW * 1.5 - 8, 42);
    back.label = QString::fromUtf8("\u232B");
    out.push_back(back);

    Key mode;
    mode.kind = Key::Mode;
    mode.rect = QRectF(2, 174, 76, 38);
    mode.label = m_symbols ? "ABC" : ".?123";
    out.push_back(mode);
    double spaceLeft = 82;
    // These two keys appear on both the letter and symbol pages. They take their room from the
    // space bar, which shrinks from 156 points wide (82 to 238) to 76 (162 to 238).
    if (type == KeyboardType::EmailAddress || type == KeyboardType::URL) {
        Key extra;
        extra.rect = QRectF(82, 174, 36, 38);
        extra.text = type == KeyboardType::EmailAddress ? "@" : "/";
        extra.label = QString::fromStdString(extra.text);
        out.push_back(extra);
        Key dot;
        dot.rect = QRectF(122, 174, 36, 38);
        dot.text = ".";
        dot.label = ".";
        out.push_back(dot);
        spaceLeft = 162;
    }
    Key space;
    space.kind = Key::Space;
    space.text = " ";
    space.rect = QRectF(spaceLeft, 174, 238 - spaceLeft, 38);
    space.label = "space";
    out.push_back(space);
    Key ret;
    ret.kind = Key::Return;
    ret.rect = QRectF(242, 174, 76, 38);
    ret.label = returnKeyLabel(returnKey);
    out.push_back(ret);
    return out;
}

std::optional<KeyboardPanel::Key> KeyboardPanel::keyAt(KeyboardType type, QPointF point) const {
    // A point between keys goes to the nearest one, as on the phone.
    std::optional<Key> best;
    double bestDistance = 1e9;
    // The return key's type is not passed, so a Return key found here is labelled "return"
    // whatever was painted. Its rectangle is the same for every type.
    for (const auto& k : keys(type)) {
        // Edges count as inside, so a point on the border of two pad cells goes to the earlier
        // one: y 54 in the first column gives "1", not "4".
        if (k.rect.contains(point))
            return k;
        QPointF d = k.rect.center() - point;
        double dist = std::abs(d.x()) - k.rect.width() / 2 + std::abs(d.y()) - k.rect.height() / 2;
        if (dist < bestDistance && dist < 8) {
            bestDistance = dist;
            best = k;
        }
    }
    return best;
}

void KeyboardPanel::apply(const Key& key) {
    switch (key.kind) {
        case Key::Shift:
            m_shifted = !m_shifted;
            break;
        case Key::Mode:
            m_symbols = !m_symbols;
            // The symbol page has no shift key, so the flag is cleared and the letters come back
            // in lower case.
            m_shifted = false;
            break;
        // Digits and punctuation drop the shift as letters do; space, backspace and return leave
        // it on.
        case Key::Character:
            m_shifted = false;
            break;
        default:
            break;
    }
}

void KeyboardPanel::paint(QPainter& p, KeyboardType type, ReturnKeyType returnKey) const {
    // Drawing starts at (0, 0), so the caller must first move the painter to the keyboard's
    // corner.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRectF all(0, 0, kWidth, kHeight);
    QLinearGradient g(all.topLeft(), all.bottomLeft());
    g.setColorAt(0, QColor(144, 152, 164));
    g.setColorAt(1, QColor(108, 116, 128));
    p.fillRect(all, g);
    bool pad = isPad(type);
    for (const auto& k : keys(type, returnKey)) {
        bool special = k.kind != Key::Character && k.kind != Key::Space;
        // Pad cells touch, so each is drawn half a point smaller on every side to leave a line
        // between neighbours.
        QRectF r = pad ? k.rect.adjusted(0.5, 0.5, -0.5, -0.5) : k.rect;
        QColor face = special ? QColor(170, 176, 186) : QColor(250, 250, 250);
        // An active shift key takes the light face of the character keys, which is how its state
        // shows.
        if (k.kind == Key::Shift && m_shifted)
            face = QColor(250, 250, 250);
        p.setPen(QPen(QColor(60, 60, 70, 160), pad ? 0.5 : 1));
        p.setBrush(face);
        if (pad)
            p.drawRect(r);
        else
            p.drawRoundedRect(r, 5, 5);
        // Word labels such as "space" or ".?123" get 14 points instead of 20 to fit their keys;
        // pad labels use 24 whatever their length.
        bool small = k.label.size() > 1 && k.kind != Key::Backspace && k.kind != Key::Shift;
        text_painter::drawCentered(p, Font::boldSystemFontOfSize(pad ? 24 : (small ? 14 : 20)), r,
                                   k.label.toStdString(), QColor(20, 20, 20));
    }
    p.restore();
}

}  // namespace jc::shell
