#pragma once

#include "input_accessory.h"
#include "ui_font.h"
#include "ui_scroll_view.h"

#include <QPointer>
#include <functional>
#include <memory>

class QTextEdit;

namespace velmorant::platform::uik {

/// A range of a text in UTF-16 units.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    friend bool operator==(const TextRange &, const TextRange &) = default;
};

/// Text of several lines, editable or only shown, that scrolls within its frame as a scroll view does. The
/// text is plain: nothing in it is ever read as markup. Every edit the user makes (typing, input methods,
/// deleting, cutting, pasting, dropping, undoing) is offered to `shouldChangeTextInRange` first and leaves
/// the text as it was when refused; text set in code asks and tells nothing. Main thread only.
class UITextView : public UIScrollView
{
    Q_OBJECT
public:
    explicit UITextView(const QRectF &frame = {}, QWidget *parent = nullptr);
    ~UITextView() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    UIFont font() const { return m_font; }
    void setFont(const UIFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    bool isEditable() const { return m_editable; }
    /// A text view that stops being editable ends its editing.
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    /// Space between the view's content and the text; UIKit's default leaves 8 points above and below
    /// and 5 on either side.
    EdgeInsets textContainerInset() const { return m_textInset; }
    void setTextContainerInset(const EdgeInsets &inset);
    TextRange selectedRange() const;
    void setSelectedRange(const TextRange &range);

    /// Whether the view is editing: keys typed in its window go to it.
    bool isFirstResponder() const { return m_editing; }
    /// Starts editing; false when the view is not editable, not on view, or `shouldBeginEditing` says no.
    bool becomeFirstResponder();
    void resignFirstResponder();

    // The delegate's part.
    std::function<bool(UITextView &)> shouldBeginEditing;
    std::function<void(UITextView &)> didBeginEditing;
    std::function<void(UITextView &)> didEndEditing;
    /// Asked with the range of the current text an edit replaces and what replaces it; false refuses it.
    std::function<bool(UITextView &, const TextRange &range, const QString &replacement)>
        shouldChangeTextInRange;
    /// An edit of the user's was made.
    std::function<void(UITextView &)> didChange;

    /// The view shown along the bottom of the window while the text is being edited; the view owns it.
    UIView *inputAccessoryView() const;
    void setInputAccessoryView(UIView *view);

    /// The editor, for the test driver and for placing a keyboard toolbar.
    QTextEdit *editor() const { return m_editor; }
    /// Where the caret is, in the view's coordinates.
    QRectF caretRect() const;

    /// The size the whole text takes at the width, insets included.
    QSizeF sizeThatFits(const QSizeF &size) const override;
    /// The height that shows that many whole lines of the view's font, insets included: a view of it shows
    /// no part of a further line until it scrolls.
    qreal heightOfLines(int lines) const;
    /// Without scrolling the view grows with its text; with it, it has no size of its own.
    QSizeF intrinsicContentSize() const override;
    void layoutSubviews() override;

protected:
    // A press in the text container inset of an editable view is a press on the text, at the nearest place.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contentOffsetChanged() override;

private:
    class Editor;
    friend class Editor;

    void contentsChanged();
    bool offerEdit(qsizetype position, qsizetype removed, const QString &replacement);
    void revert(qsizetype position, qsizetype added, const QString &removedText);
    void focusChanged(bool in, Qt::FocusReason reason);
    void updateInteraction();
    void layOutText();
    /// Shows the text only inside the inset, at any offset.
    void clipTextToInset();
    void scrollCaretToVisible();
    qreal textHeight() const;
    /// Sends the mouse event to the editor at the point of its text nearest to where it happened.
    void passToText(QMouseEvent *event);
    /// Whether the event is one passed to the editor that came back unhandled; it is taken.
    bool passedBack(QMouseEvent *event);

    QTextEdit *m_editor = nullptr; // a child of the content view
    QString m_text;
    UIFont m_font;
    QColor m_textColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    EdgeInsets m_textInset {8, 5, 8, 5};
    bool m_editable = true;
    bool m_selectable = true;
    bool m_editing = false;
    bool m_settingText = false;
    bool m_reverting = false;
    bool m_layingOut = false;
    // A touch that began in the inset goes to the text until it ends.
    bool m_touchInInset = false;
    bool m_passing = false;
    std::unique_ptr<InputAccessory> m_accessory;
    // The span of the document's last change, as the document reported it.
    qsizetype m_changeAt = -1;
    qsizetype m_changeRemoved = 0;
    qsizetype m_changeAdded = 0;
};

} // namespace velmorant::platform::uik
