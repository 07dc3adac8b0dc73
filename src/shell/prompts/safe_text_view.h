#pragma once

#include "platform/qtuikit/ui_view.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace velmorant {

namespace uik = platform::uik;

/// The browser inside a SafeTextView: it loads nothing the text names (no images, no style sheets, no
/// files), and a clicked link is handed to the view instead of being followed.
class SafeTextBrowser final : public QTextBrowser
{
    Q_OBJECT
public:
    explicit SafeTextBrowser(QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
    /// The addresses the text asked to load, all refused.
    const QList<QUrl> &refusedResources() const { return m_refused; }

private:
    QList<QUrl> m_refused;
};

/// A read-only text view for rich text from outside. Links are never followed by the view: a clicked
/// https link goes to the app's URL opener, any other link does nothing.
class SafeTextView : public uik::UIView
{
public:
    explicit SafeTextView(const QRectF &frame = {}, QWidget *parent = nullptr);

    void setPlainText(const QString &text);
    void setHtml(const QString &html);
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
};

} // namespace velmorant
