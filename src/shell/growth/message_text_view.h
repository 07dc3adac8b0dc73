#pragma once

#include "platform/qtuikit/ui_font.h"
#include "platform/qtuikit/ui_view.h"

#include <QString>
#include <functional>

class QPlainTextEdit;

namespace velmorant {

namespace uik = platform::uik;

/// An editable text of several lines whose owner may refuse each edit the user makes, as a text view's
/// delegate does: typing, pasting, deleting and dictation all ask first. Setting the text in code asks
/// nothing. Main thread only.
class MessageTextView : public uik::UIView
{
public:
    /// Asked before an edit: the text, the range the edit replaces (start and length, in UTF-16 units)
    /// and the replacement; false refuses it.
    using ShouldChange = std::function<bool(const QString &text, qsizetype start, qsizetype length,
                                            const QString &replacement)>;

    explicit MessageTextView(const QRectF &frame = {}, QWidget *parent = nullptr);

    QString text() const { return m_accepted; }
    void setText(const QString &text);
    void setFont(const uik::UIFont &font);
    void setTextColor(const QColor &color);
    ShouldChange shouldChangeText;

    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const;

    /// What the user's editing does: replaces the range with the text, when the owner allows it. True when
    /// the edit was made.
    bool replaceText(qsizetype start, qsizetype length, const QString &text);
    /// Types at the cursor, over the selection.
    bool typeText(const QString &text);
    QPlainTextEdit *editor() const { return m_edit; }

    void layoutSubviews() override;

private:
    void edited();

    QPlainTextEdit *m_edit;
    QString m_accepted;
    bool m_settingText = false;
};

} // namespace velmorant
