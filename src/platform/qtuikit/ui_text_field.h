#pragma once

#include "input_accessory.h"
#include "ui_control.h"

#include <memory>

class QLineEdit;

namespace velmorant::platform::uik {

/// A one-line text field over QLineEdit. Typing sends editingChanged; Return sends editingDidEndOnExit;
/// setting the text in code sends nothing, as on the phone. Its clear button shows as its mode says while
/// the field has text; a tap on it starts editing and, unless `shouldClear` says no, empties the field and
/// sends editingChanged.
class UITextField : public UIControl
{
    Q_OBJECT
public:
    enum class BorderStyle { none, line, roundedRect };
    enum class ViewMode { never, whileEditing, unlessEditing, always };

    explicit UITextField(const QRectF &frame = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    UIFont font() const { return m_font; }
    void setFont(const UIFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    void setPlaceholderColor(const QColor &color);
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle style);
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);
    bool isEditing() const;
    bool becomeFirstResponder();
    void resignFirstResponder();
    /// Asked when Return is pressed; the default answer is true. With this or an action for
    /// editingDidEndOnExit, Return is the field's own; otherwise it goes on to the dialog around the field,
    /// whose default button it presses, as in a desktop dialog.
    std::function<bool(UITextField &)> shouldReturn;

    /// What typing does: the text is inserted at the cursor and editingChanged follows.
    void typeText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    QSizeF intrinsicContentSize() const override { return {-1, 34}; }
    void layoutSubviews() override;

    ViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(ViewMode mode);
    /// The clear button; hidden while its mode or an empty text says so.
    UIControl *clearButton() const { return m_clearButton; }
    // The delegate's other part, asked or told after the control events of the same moment.
    std::function<void(UITextField &)> didBeginEditing;
    std::function<void(UITextField &)> didEndEditing;
    /// Asked when the clear button is tapped; false keeps the text (the field may have cleared itself).
    std::function<bool(UITextField &)> shouldClear;

    /// The view shown along the bottom of the window while the field is being edited; the field owns it.
    UIView *inputAccessoryView() const;
    void setInputAccessoryView(UIView *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyColors();
    QLineEdit *m_edit;
    UIFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_placeholderColor = QColor(199, 199, 205);
    BorderStyle m_border = BorderStyle::none;
    friend class FieldFocusWatcher;
    void editingBegan();
    void editingEnded();
    void clearButtonTapped();
    void updateClearButton();
    ViewMode m_clearButtonMode = ViewMode::never;
    UIControl *m_clearButton = nullptr;
    bool m_editing = false;
    std::unique_ptr<InputAccessory> m_accessory;
};

} // namespace velmorant::platform::uik
