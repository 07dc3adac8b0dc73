/*
 * Wraps a transparent, frameless QPlainTextEdit and keeps m_accepted, the last text the owner
 * allowed. Every change reaches edited(), which compares the editor's text with m_accepted to
 * recover the replaced range and then asks shouldChangeText. A refusal puts the accepted text back
 * and places the caret after the refused range. setText updates both copies while m_settingText is
 * raised, so it skips that check. replaceText and typeText drive the editor the way a user would
 * and report whether the edit survived.
 */
#include "message_text_view.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

namespace velmorant {

MessageTextView::MessageTextView(const QRectF &frame, QWidget *parent)
    : uik::UIView(frame, parent)
    , m_edit(new QPlainTextEdit(this))
{
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setAutoFillBackground(false);
    m_edit->setStyleSheet(QStringLiteral("background: transparent;"));
    QObject::connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { edited(); });
}

void MessageTextView::setText(const QString &text)
{
    // m_accepted is set first and the flag raised, so edited() ignores the textChanged that
    // setPlainText emits and both copies end up equal.
    m_accepted = text;
    m_settingText = true;
    m_edit->setPlainText(text);
    m_settingText = false;
}

void MessageTextView::setFont(const uik::UIFont &font)
{
    m_edit->setFont(font.qfont());
}

void MessageTextView::setTextColor(const QColor &color)
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, color);
    m_edit->setPalette(palette);
}

bool MessageTextView::becomeFirstResponder()
{
    m_edit->setFocus(Qt::OtherFocusReason);
    return true;
}

void MessageTextView::resignFirstResponder()
{
    m_edit->clearFocus();
}

bool MessageTextView::isFirstResponder() const
{
    return m_edit->hasFocus();
}

bool MessageTextView::replaceText(qsizetype start, qsizetype length, const QString &text)
{
    // The range must lie within the accepted text; a range outside it is refused without touching
    // the editor.
    if (start < 0 || length < 0 || start + length > m_accepted.size())
        return false;
    const QString expected = QString(m_accepted).replace(start, length, text);
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    // Inserting through the editor emits textChanged, so edited() runs before this returns and
    // updates m_accepted only if the owner allows the edit.
    m_edit->insertPlainText(text);
    // Success means the accepted text became the expected result. For example, with "abc",
    // replaceText(1, 1, "X") expects "aXc"; if refused, m_accepted stays "abc" and the result is
    // false.
    return m_accepted == expected;
}

bool MessageTextView::typeText(const QString &text)
{
    const QTextCursor cursor = m_edit->textCursor();
    // The anchor may sit after the position when the selection was made backwards, so the two are
    // ordered here.
    const qsizetype start = std::min(cursor.anchor(), cursor.position());
    const qsizetype end = std::max(cursor.anchor(), cursor.position());
    return replaceText(start, end - start, text);
}

void MessageTextView::layoutSubviews()
{
    m_edit->setGeometry(rect());
}

void MessageTextView::edited()
{
    if (m_settingText)
        return;
    // Whatever way the text changed, the edit is the span between the unchanged start and end.
    const QString now = m_edit->toPlainText();
    const qsizetype shorter = std::min(now.size(), m_accepted.size());
    qsizetype prefix = 0;
    while (prefix < shorter && now.at(prefix) == m_accepted.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix is capped at shorter - prefix so it never overlaps the prefix. For example, going
    // from "aa" to "aaa" gives prefix 2 and suffix 0, which is an empty range at start 2 replaced
    // by "a".
    while (suffix < shorter - prefix
           && now.at(now.size() - 1 - suffix) == m_accepted.at(m_accepted.size() - 1 - suffix))
        ++suffix;
    const qsizetype replaced = m_accepted.size() - prefix - suffix;
    const QString replacement = now.mid(prefix, now.size() - prefix - suffix);
    if (shouldChangeText && !shouldChangeText(m_accepted, prefix, replaced, replacement)) {
        // The caret goes to the end of the refused range, clamped to the accepted length. It is
        // placed after setText because setText replaces the whole document.
        const int position = static_cast<int>(std::min(prefix + replaced, m_accepted.size()));
        setText(m_accepted);
        QTextCursor cursor(m_edit->document());
        cursor.setPosition(position);
        m_edit->setTextCursor(cursor);
        return;
    }
    m_accepted = now;
}

} // namespace velmorant
