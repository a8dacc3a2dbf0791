// The phone's on-screen keyboard, painted over the bottom 216 points while a
// text input is being edited (screens lay themselves out around it). Its keys
// can be clicked; the desktop keyboard types through the native editor.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace jc::shell {

class KeyboardPanel {
public:
    struct Key {
        enum Kind { Character, Backspace, Return, Space, Shift, Mode };
        Kind kind = Character;
        QRectF rect;        // in the keyboard's own coordinates (320 x 216)
        std::string text;   // what a character key types
        QString label;
    };

    // The keys for a keyboard type, in the current shift and mode; the
    // return key reads what the field being edited asks of it.
    std::vector<Key> keys(KeyboardType type, ReturnKeyType returnKey = ReturnKeyType::Default) const;
    void paint(QPainter& p, KeyboardType type, ReturnKeyType returnKey = ReturnKeyType::Default) const;
    // The key under a point of the keyboard, if any.
    std::optional<Key> keyAt(KeyboardType type, QPointF point) const;
    static QString returnKeyLabel(ReturnKeyType type);

    // Shift and mode keys change the keyboard itself; a typed letter drops the shift.
    void apply(const Key& key);
    bool shifted() const { return m_shifted; }

private:
    bool m_shifted = false;
    bool m_symbols = false;
};

}  // namespace jc::shell
