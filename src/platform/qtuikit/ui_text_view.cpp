#include "ui_text_view.h"

#include "first_responder.h"
#include "trace.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

namespace velmorant::platform::uik {

namespace {

/// The document's text as the view gives it out: paragraph and line breaks are "\n", unit for unit, so
/// that positions in the document are positions in the text. (QTextDocument::toPlainText would also
/// turn no-break spaces into spaces.)
QString textOf(const QTextDocument &document)
{
    QString text = document.toRawText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

} // namespace

/// The editor inside the view: reports focus with its reason, which decides whether editing ends.
class UITextView::Editor final : public QTextEdit
{
public:
    Editor(UITextView *view, QWidget *parent)
        : QTextEdit(parent)
        , m_view(view)
    {
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QTextEdit::focusInEvent(event);
        if (m_view)
            m_view->focusChanged(true, event->reason());
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QTextEdit::focusOutEvent(event);
        if (m_view)
            m_view->focusChanged(false, event->reason());
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        takeKeysOnPress();
        QTextEdit::mousePressEvent(event);
        placeAfterLineEnd(event->position(), false);
        // In a window that is not active the click gives the editor the window's focus, so that what is
        // typed reaches it, without telling it: the editing starts now.
        if (m_view && !m_view->isFirstResponder() && window()->focusWidget() == this)
            m_view->focusChanged(true, Qt::MouseFocusReason);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        QTextEdit::mouseMoveEvent(event);
        if (event->buttons() & Qt::LeftButton)
            placeAfterLineEnd(event->position(), true);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        takeKeysOnPress();
        QTextEdit::mouseDoubleClickEvent(event);
    }

    // The editor never scrolls: the wheel goes on to the view around it.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

private:
    /// The press has passed the view's gesture recognizers, which see a touch first as on the phone: a tap
    /// recognizer that made the tap its own never lets it get here.
    void takeKeysOnPress()
    {
        if (m_view && (m_view->isEditable() || m_view->isSelectable()))
            setFocus(Qt::MouseFocusReason);
    }

    /// Right of a line broken inside a word the editor puts the caret before the line's last letter, so
    /// that it is drawn on that line: the place after that letter is the next line's start, and Qt has no
    /// way to draw a caret at the end of the one line rather than at the start of the other. The nearest
    /// place is after the letter all the same, and what is typed there goes after it.
    void placeAfterLineEnd(const QPointF &at, bool dragging)
    {
        const std::optional<int> end = lineEndLeftOf(at);
        QTextCursor cursor = textCursor();
        if (!end || cursor.position() >= *end)
            return;
        QTextCursor lastLetter(document());
        lastLetter.setPosition(*end);
        lastLetter.movePosition(QTextCursor::PreviousCharacter);
        // Anywhere else (a selection by words, say) the editor had its reasons.
        if (cursor.position() < lastLetter.position())
            return;
        const bool selecting = dragging || cursor.hasSelection();
        cursor.setPosition(*end, selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
    }

    /// The end of the line at the point when the point lies right of it and the line breaks inside a word;
    /// none otherwise.
    std::optional<int> lineEndLeftOf(const QPointF &at) const
    {
        const QTextCursor hit = cursorForPosition(QPoint(0, qRound(at.y())));
        const QTextBlock block = hit.block();
        const QTextLayout *layout = block.layout();
        if (!layout)
            return std::nullopt;
        const QTextLine line = layout->lineForTextPosition(hit.position() - block.position());
        if (!line.isValid() || line.lineNumber() == layout->lineCount() - 1)
            return std::nullopt;
        const int end = line.textStart() + line.textLength();
        if (end <= 0 || block.text().at(end - 1).isSpace())
            return std::nullopt;
        const QRectF blockRect = document()->documentLayout()->blockBoundingRect(block);
        if (at.x() < blockRect.left() + line.cursorToX(end))
            return std::nullopt;
        return block.position() + end;
    }

    QPointer<UITextView> m_view;
};

UITextView::UITextView(const QRectF &frame, QWidget *parent)
    : UIScrollView(frame, parent)
    , m_font(UIFont::systemFont(12))
    , m_accessory(std::make_unique<InputAccessory>(*this))
{
    auto *editor = new Editor(this, contentView());
    m_editor = editor;
    editor->setFrameShape(QFrame::NoFrame);
    // The view scrolls; the editor is as tall as its text and never scrolls itself.
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    // Pasted and dropped rich text arrives as its plain text.
    editor->setAcceptRichText(false);
    editor->viewport()->setAutoFillBackground(false);
    editor->setAutoFillBackground(false);
    editor->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    editor->document()->setDocumentMargin(0);
    editor->setFont(m_font.qfont());
    editor->show();
    QTextDocument *document = editor->document();
    QObject::connect(document, &QTextDocument::contentsChange, this,
                     [this](int position, int removed, int added) {
                         if (m_settingText || m_reverting)
                             return;
                         // Qt joins the changes of one edit into one report; a second report before the
                         // edit ends leaves the span to be worked out from the texts.
                         m_changeAt = m_changeAt == -1 ? position : -2;
                         m_changeRemoved = removed;
                         m_changeAdded = added;
                     });
    QObject::connect(document, &QTextDocument::contentsChanged, this, [this] { contentsChanged(); });
    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                     [this] { layOutText(); });
    QObject::connect(editor, &QTextEdit::cursorPositionChanged, this, [this] {
        if (m_editing)
            scrollCaretToVisible();
    });
    setTextColor(m_textColor);
    updateInteraction();
    layOutText();
}

UITextView::~UITextView()
{
    // The editor goes with the content view; its document must not report into a half-destroyed view.
    if (m_editor) {
        m_editor->document()->disconnect(this);
        m_editor->document()->documentLayout()->disconnect(this);
        m_editor->disconnect(this);
    }
}

void UITextView::setText(const QString &text)
{
    assertMainThread();
    m_text = text;
    m_settingText = true;
    m_editor->setPlainText(text);
    m_settingText = false;
    m_changeAt = -1;
    layOutText();
}

void UITextView::setFont(const UIFont &font)
{
    m_font = font;
    m_editor->setFont(font.qfont());
    m_editor->document()->setDefaultFont(font.qfont());
    layOutText();
}

void UITextView::setTextColor(const QColor &color)
{
    m_textColor = color;
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Text, color);
    m_editor->setPalette(palette);
}

void UITextView::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    m_editor->document()->setDefaultTextOption(option);
}

void UITextView::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable)
        resignFirstResponder();
    updateInteraction();
}

void UITextView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    updateInteraction();
}

void UITextView::updateInteraction()
{
    m_editor->setReadOnly(!m_editable);
    Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
    if (m_editable)
        flags = Qt::TextEditorInteraction;
    else if (m_selectable)
        flags = Qt::TextSelectableByMouse; // by keyboard would draw a caret in text nobody can edit
    m_editor->setTextInteractionFlags(flags);
    // Qt hands a widget that takes the keys on a click those keys before anything sees the press; the editor
    // takes them itself once the press reaches it.
    m_editor->setFocusPolicy(m_editable ? Qt::TabFocus : Qt::NoFocus);
}

void UITextView::setTextContainerInset(const EdgeInsets &inset)
{
    m_textInset = inset;
    layOutText();
}

TextRange UITextView::selectedRange() const
{
    const QTextCursor cursor = m_editor->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void UITextView::setSelectedRange(const TextRange &range)
{
    const int size = int(m_text.size());
    const int start = std::clamp(int(range.location), 0, size);
    const int end = std::clamp(int(range.location + range.length), start, size);
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
}

UIView *UITextView::inputAccessoryView() const
{
    return m_accessory->view();
}

void UITextView::setInputAccessoryView(UIView *view)
{
    m_accessory->setView(view, m_editing);
}

bool UITextView::becomeFirstResponder()
{
    assertMainThread();
    if (m_editing)
        return true;
    if (!m_editable || !isVisible())
        return false;
    m_editor->setFocus(Qt::OtherFocusReason);
    // In a window that is not active the editor takes the window's focus, so that what is typed there
    // reaches it, but hears of it only when the window becomes active: the editing starts now.
    if (!m_editing && window()->focusWidget() == m_editor)
        focusChanged(true, Qt::OtherFocusReason);
    return m_editing;
}

void UITextView::resignFirstResponder()
{
    assertMainThread();
    resignKeys(*m_editor);
    if (m_editing)
        focusChanged(false, Qt::OtherFocusReason);
}

void UITextView::focusChanged(bool in, Qt::FocusReason reason)
{
    if (in) {
        if (m_editing || !m_editable)
            return;
        m_editing = true;
        trace(QStringLiteral("action"), QStringLiteral("text view begins editing"));
        m_accessory->editingBegan();
        if (didBeginEditing)
            didBeginEditing(*this);
        scrollCaretToVisible();
        return;
    }
    // Another window or a menu taking the keys for a while ends no editing.
    if (!m_editing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    m_editing = false;
    trace(QStringLiteral("action"), QStringLiteral("text view ends editing"));
    m_accessory->editingEnded();
    if (didEndEditing)
        didEndEditing(*this);
}

void UITextView::contentsChanged()
{
    if (m_settingText || m_reverting)
        return;
    const QString now = textOf(*m_editor->document());
    const qsizetype at = m_changeAt;
    m_changeAt = -1;
    if (now == m_text)
        return;
    qsizetype position = at;
    qsizetype removed = m_changeRemoved;
    qsizetype added = m_changeAdded;
    // The reported span is trusted when it is the whole difference; around the document's last paragraph
    // Qt reports one unit more than there is, and then the texts tell.
    const bool reported = position >= 0 && position + removed <= m_text.size()
        && position + added <= now.size() && m_text.size() - removed == now.size() - added
        && QStringView(m_text).first(position) == QStringView(now).first(position)
        && QStringView(m_text).sliced(position + removed) == QStringView(now).sliced(position + added);
    if (!reported) {
        const qsizetype shorter = std::min(now.size(), m_text.size());
        position = 0;
        while (position < shorter && now.at(position) == m_text.at(position))
            ++position;
        qsizetype suffix = 0;
        while (suffix < shorter - position
               && now.at(now.size() - 1 - suffix) == m_text.at(m_text.size() - 1 - suffix))
            ++suffix;
        removed = m_text.size() - position - suffix;
        added = now.size() - position - suffix;
    }
    if (!offerEdit(position, removed, now.mid(position, added))) {
        revert(position, added, m_text.mid(position, removed));
        return;
    }
    m_text = now;
    layOutText();
    scrollCaretToVisible();
    if (didChange)
        didChange(*this);
}

bool UITextView::offerEdit(qsizetype position, qsizetype removed, const QString &replacement)
{
    return !shouldChangeTextInRange
        || shouldChangeTextInRange(*this, TextRange {position, removed}, replacement);
}

void UITextView::revert(qsizetype position, qsizetype added, const QString &removedText)
{
    // The refused edit is undone in place, so that the caret, the scroll position and the undo history of
    // the edits before it stay; the caret ends where the edit started.
    m_reverting = true;
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(position));
    cursor.setPosition(int(position + added), QTextCursor::KeepAnchor);
    cursor.insertText(removedText);
    cursor.setPosition(int(position));
    m_editor->setTextCursor(cursor);
    m_reverting = false;
    if (textOf(*m_editor->document()) != m_text)
        setText(m_text);
    layOutText();
}

qreal UITextView::textHeight() const
{
    return std::ceil(m_editor->document()->documentLayout()->documentSize().height());
}

void UITextView::layOutText()
{
    // Resizing the editor lays its text out again, which reports a new size back here.
    if (!m_editor || m_layingOut)
        return;
    m_layingOut = true;
    const QRectF inside = m_textInset.inset(bounds());
    const qreal width = std::max<qreal>(0, inside.width());
    // The editor wraps at its own width: that comes first, then the text's height.
    m_editor->setGeometry(UIView::toPixels(QRectF(inside.topLeft(), QSizeF(width, m_editor->height()))));
    m_editor->document()->setTextWidth(m_editor->viewport()->width());
    const qreal height = textHeight();
    // The editor fills the view at least, so that a tap below a short text still reaches it.
    m_editor->setGeometry(
        UIView::toPixels(QRectF(inside.topLeft(), QSizeF(width, std::max(height, inside.height())))));
    const QSizeF content(bounds().width(), height + m_textInset.top + m_textInset.bottom);
    if (content != contentSize())
        setContentSize(content);
    m_layingOut = false;
    clipTextToInset();
}

void UITextView::contentOffsetChanged()
{
    UIScrollView::contentOffsetChanged();
    clipTextToInset();
}

void UITextView::clipTextToInset()
{
    // A box that pads its text with the inset shows whole lines only: scrolled text stays out of the
    // padding. A press there then misses the editor and reaches the view, which edits at the nearest place.
    if (!m_editor)
        return;
    const QRect inside = UIView::toPixels(m_textInset.inset(QRectF(QPointF(0, 0), frame().size())));
    const QRect inEditor(m_editor->mapFrom(this, inside.topLeft()), inside.size());
    if (m_editor->mask() != QRegion(inEditor))
        m_editor->setMask(inEditor);
}

void UITextView::mousePressEvent(QMouseEvent *event)
{
    // A press that comes here missed the editor: it lies in the inset around the text.
    if (passedBack(event))
        return;
    m_touchInInset = m_editable && event->button() == Qt::LeftButton;
    if (!m_touchInInset) {
        UIScrollView::mousePressEvent(event);
        return;
    }
    passToText(event);
}

void UITextView::mouseMoveEvent(QMouseEvent *event)
{
    if (passedBack(event))
        return;
    if (m_touchInInset)
        passToText(event);
    else
        UIScrollView::mouseMoveEvent(event);
}

void UITextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (passedBack(event))
        return;
    if (!m_touchInInset) {
        UIScrollView::mouseReleaseEvent(event);
        return;
    }
    m_touchInInset = event->buttons() != Qt::NoButton;
    passToText(event);
}

bool UITextView::passedBack(QMouseEvent *event)
{
    // The editor left a touch passed to it to the views around it: it ends here.
    if (m_passing)
        event->accept();
    return m_passing;
}

void UITextView::passToText(QMouseEvent *event)
{
    event->accept();
    // Above or below the text the nearest place is on its first or last line, not at its start or end.
    QWidget *text = m_editor->viewport();
    const QPointF at = text->mapFrom(this, event->position());
    const qreal bottom = std::min<qreal>(text->height(), textHeight()) - 1;
    const QPointF nearest(std::clamp<qreal>(at.x(), 0, std::max(0, text->width() - 1)),
                          std::clamp<qreal>(at.y(), 0, std::max<qreal>(0, bottom)));
    QMouseEvent passed(event->type(), nearest, event->scenePosition(), event->globalPosition(),
                       event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    passed.setTimestamp(event->timestamp());
    // What the text does with the touch may take this view away.
    QPointer<UITextView> alive(this);
    m_passing = true;
    QCoreApplication::sendEvent(text, &passed);
    if (!alive)
        return;
    m_passing = false;
}

void UITextView::layoutSubviews()
{
    UIScrollView::layoutSubviews();
    layOutText();
}

QRectF UITextView::caretRect() const
{
    const QRect caret = m_editor->cursorRect();
    return QRectF(caret).translated(QPointF(m_editor->pos()) - contentOffset());
}

void UITextView::scrollCaretToVisible()
{
    if (!isScrollEnabled())
        return;
    // The content inset is what covers the view (a keyboard, a bar): the caret stays clear of it too.
    const QRectF caret = QRectF(m_editor->cursorRect()).translated(m_editor->pos());
    const EdgeInsets covered = contentInset();
    const qreal height = bounds().height();
    qreal y = contentOffset().y();
    if (caret.bottom() + m_textInset.bottom > y + height - covered.bottom)
        y = caret.bottom() + m_textInset.bottom - height + covered.bottom;
    if (caret.top() < y + covered.top)
        y = caret.top() - covered.top;
    setContentOffset(QPointF(contentOffset().x(), y));
}

QSizeF UITextView::sizeThatFits(const QSizeF &size) const
{
    const qreal width = std::max<qreal>(0, size.width() - m_textInset.left - m_textInset.right);
    const std::unique_ptr<QTextDocument> document(m_editor->document()->clone());
    document->setDocumentMargin(0);
    document->setTextWidth(width);
    return {size.width(), std::ceil(document->size().height()) + m_textInset.top + m_textInset.bottom};
}

qreal UITextView::heightOfLines(int lines) const
{
    const std::unique_ptr<QTextDocument> document(m_editor->document()->clone());
    document->setDocumentMargin(0);
    document->setTextWidth(-1);
    document->setPlainText(QString(std::max(0, lines - 1), u'\n'));
    return std::ceil(document->size().height()) + m_textInset.top + m_textInset.bottom;
}

QSizeF UITextView::intrinsicContentSize() const
{
    if (isScrollEnabled())
        return {-1, -1};
    return {-1, sizeThatFits(bounds().size()).height()};
}

} // namespace velmorant::platform::uik
