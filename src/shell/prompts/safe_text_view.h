#pragma once

#include "platform/foundation/attributed_string.h"
#include "platform/qtuikit/ui_view.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace velmorant {

namespace uik = platform::uik;

/// The browser inside a SafeTextView: a clicked link is handed to the view instead of being followed.
class SafeTextBrowser final : public QTextBrowser
{
    Q_OBJECT
public:
    explicit SafeTextBrowser(QWidget *parent = nullptr);
};

/// A read-only text view for rich text from outside. It shows rich text only as imported attributed
/// text, in the import's documents, which load nothing the text names: no file, no address, no device.
/// Links are never followed by the view: a clicked https link goes to the app's URL opener, any other
/// link does nothing.
class SafeTextView : public uik::UIView
{
public:
    explicit SafeTextView(const QRectF &frame = {}, QWidget *parent = nullptr);

    void setPlainText(const QString &text);
    void setAttributedText(const platform::AttributedString &text);
    void clear();
    QString plainText() const;
    SafeTextBrowser *browser() const { return m_browser; }
    /// What a click on the link does.
    static void linkClicked(const QUrl &url);

    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void layoutSubviews() override;

private:
    QPointer<SafeTextBrowser> m_browser;
    QPointer<QTextDocument> m_shownDocument;
};

} // namespace velmorant
