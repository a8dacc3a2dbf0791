// A QLineEdit laid over the model's text field that is being edited, so the
// desktop's keyboard, cursor and selection work natively. Typing goes into the
// model as the phone's keyboard would send it (one character at a time,
// through the field's delegate); whatever the model then holds, refused or
// rewritten, is shown back at once.
#pragma once

#include <QObject>
#include <memory>

class QLineEdit;

namespace jc {
class TextField;
class View;
}  // namespace jc

namespace jc::shell {

class ScreenWidget;

class NativeTextEditor : public QObject {
    Q_OBJECT
public:
    explicit NativeTextEditor(ScreenWidget& screen);
    ~NativeTextEditor() override;

    // Follows the model: shows the editor over the field being edited (or
    // hides it), moves it with the field and takes the model's text.
    void sync();

    // The field the editor lies over, or null.
    std::shared_ptr<TextField> field() const { return m_field.lock(); }
    // The native editor (made on first use).
    QLineEdit* lineEdit();

    // Types at the end of the text, or replaces all of it, as the user
    // would in the editor (automation, tests).
    void typeText(const QString& text);
    void replaceText(const QString& text);

private:
    void edited(const QString& text);
    void returnPressed();
    std::shared_ptr<TextField> editedField() const;

    ScreenWidget& m_screen;
    QLineEdit* m_edit = nullptr;
    std::weak_ptr<TextField> m_field;
    bool m_applying = false;
};

}  // namespace jc::shell
