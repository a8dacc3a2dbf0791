/*
 * Keeps one Qt line edit over the model field being edited and carries text both ways. sync() goes
 * from model to editor, copying the field's place, look and text. edited() goes from editor to
 * model, turning a changed text into deletions and insertions on the field, and then calls sync()
 * so the editor shows what the model accepted. While the field is being driven, m_applying makes a
 * sync() triggered by those calls return at once, so the editor is not rewritten halfway through
 * an edit.
 */
#include "shell/NativeTextEditor.h"

#include <QLineEdit>

#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/ScreenWidget.h"
#include "shell/ViewPainter.h"

namespace jc::shell {

namespace {

// Splits UTF-8 text into its characters.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        // Bytes of the form 10xxxxxx continue a character, so they stay with the byte before them:
        // C3 A9 61 gives "é" and "a". A combining accent is a separate entry.
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
            ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

NativeTextEditor::NativeTextEditor(ScreenWidget& screen) : QObject(&screen), m_screen(screen) {}

NativeTextEditor::~NativeTextEditor() = default;

QLineEdit* NativeTextEditor::lineEdit() {
    // Made on first use: a line edit brings up Qt's style and fonts, which
    // the launch need not wait for.
    if (m_edit)
        return m_edit;
    // The screen widget is the parent and deletes the line edit, so the destructor has nothing to
    // free.
    m_edit = new QLineEdit(&m_screen);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Transparent: the model paints the field, the editor only the text and cursor.
    m_edit->setStyleSheet("QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px; }");
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->hide();
    // textEdited is not emitted by setText(), so the text that sync() writes does not come back as
    // an edit.
    connect(m_edit, &QLineEdit::textEdited, this, &NativeTextEditor::edited);
    connect(m_edit, &QLineEdit::returnPressed, this, &NativeTextEditor::returnPressed);
    return m_edit;
}

std::shared_ptr<TextField> NativeTextEditor::editedField() const {
    // The top window holds the touch; a field under a modal alert is not edited.
    auto top = m_screen.touchWindow();
    if (!top)
        return nullptr;
    auto field = std::dynamic_pointer_cast<TextField>(top->firstResponder());
    if (!field || !field->isEditing() || !field->isVisibleOnScreen())
        return nullptr;
    return field;
}

void NativeTextEditor::sync() {
    if (m_applying)
        return;
    auto field = editedField();
    if (!field) {
        if (m_edit && m_edit->isVisible()) {
            // Read before hiding, since a hidden widget loses the focus. The screen takes it over
            // only if the editor had it.
            bool hadFocus = m_edit->hasFocus();
            m_edit->hide();
            if (hadFocus)
                m_screen.setFocus();
        }
        m_field.reset();
        return;
    }
    // Must be worked out before m_field is overwritten, or a newly edited field would never count
    // as fresh.
    bool fresh = m_field.lock() != field;
    m_field = field;
    lineEdit();
    double scale = m_screen.scale();
    Rect tr = field->convertRectToView(field->textRect(), nullptr);
    QFont font = ViewPainter::font(field->font());
    // Model sizes become widget pixels through the screen's scale: 17 points at scale 2 give 34
    // pixels. The minimum of 1 is there because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(field->font().pointSize * scale))));
    m_edit->setFont(font);
    QRect geometry(int(std::lround(tr.x * scale)), int(std::lround(tr.y * scale)),
                   int(std::lround(tr.width * scale)), int(std::lround(tr.height * scale)));
    if (m_edit->geometry() != geometry)
        m_edit->setGeometry(geometry);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, toQColor(field->textColor()));
    m_edit->setPalette(pal);
    m_edit->setEchoMode(field->isSecureTextEntry() ? QLineEdit::Password : QLineEdit::Normal);
    Qt::Alignment align = Qt::AlignVCenter;
    align |= field->textAlignment() == TextAlignment::Center  ? Qt::AlignHCenter
             : field->textAlignment() == TextAlignment::Right ? Qt::AlignRight
                                                              : Qt::AlignLeft;
    m_edit->setAlignment(align);
    m_edit->setPlaceholderText(QString::fromStdString(field->placeholder()));
    QString modelText = QString::fromStdString(field->text());
    // Written only when different, because setText() moves the cursor to the end and drops the
    // selection. An edit in the middle that the model accepts as typed thus keeps its cursor.
    if (m_edit->text() != modelText) {
        m_edit->setText(modelText);
        m_edit->setCursorPosition(int(modelText.size()));
    }
    if (!m_edit->isVisible())
        m_edit->show();
    if (fresh || !m_edit->hasFocus()) {
        m_edit->setFocus();
        m_edit->setCursorPosition(int(m_edit->text().size()));
    }
}

void NativeTextEditor::edited(const QString& text) {
    auto field = m_field.lock();
    if (!field || !field->isEditing())
        return;
    std::vector<std::string> have = characters(field->text());
    std::vector<std::string> want = characters(text.toStdString());
    // From "cat" to "cart" the common part is "ca": one deletion removes "t", then "r" and "t" are
    // inserted.
    size_t common = 0;
    while (common < have.size() && common < want.size() && have[common] == want[common])
        ++common;
    m_applying = true;
    // The phone's keyboard edits at the end only: back up to where the texts
    // part, then type the rest one character at a time.
    for (size_t i = have.size(); i > common; --i)
        field->deleteBackward();
    for (size_t i = common; i < want.size(); ++i)
        field->insertText(want[i]);
    // Cleared before sync(), which would otherwise return without showing text the model refused
    // or rewrote.
    m_applying = false;
    sync();
    m_screen.modelChanged();
}

void NativeTextEditor::typeText(const QString& text) {
    lineEdit();
    // Moves to the end without selecting, so insert() appends instead of replacing a selection.
    m_edit->end(false);
    m_edit->insert(text);
    edited(m_edit->text());
}

void NativeTextEditor::replaceText(const QString& text) {
    lineEdit();
    m_edit->setText(text);
    // Called by hand because setText() does not emit textEdited.
    edited(text);
}

void NativeTextEditor::returnPressed() {
    if (auto field = m_field.lock()) {
        m_applying = true;
        field->pressReturn();
        m_applying = false;
    }
    sync();
    m_screen.modelChanged();
}

}  // namespace jc::shell
