#include "safe_text_view.h"

#include "ui_kit/dialogs/page_opening.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace velmorant {

SafeTextBrowser::SafeTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    // Qt's default follows links itself; the app decides which it opens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QTextBrowser::anchorClicked, this,
            [](const QUrl &url) { SafeTextView::linkClicked(url); });
}

SafeTextView::SafeTextView(const QRectF &frame, QWidget *parent)
    : uik::UIView(frame, parent)
    , m_browser(new SafeTextBrowser(this))
{
    // The browser's own document would read the files its text names; from the start it shows one of
    // the import's documents, and plain text goes into that one.
    setAttributedText(platform::AttributedString());
    m_browser->show();
}

void SafeTextView::linkClicked(const QUrl &url)
{
    if (url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && !url.host().isEmpty())
        openPageForUser(url);
}

void SafeTextView::setPlainText(const QString &text)
{
    m_browser->setPlainText(text);
}

void SafeTextView::setAttributedText(const platform::AttributedString &text)
{
    // The browser deletes only a document of its own making when it gets another; the documents given
    // here are the browser's children, and one that is replaced goes once the new one is in place.
    QPointer<QTextDocument> previous = m_shownDocument;
    m_shownDocument = text.toDocument().release();
    m_shownDocument->setParent(m_browser);
    m_shownDocument->setDefaultFont(m_browser->font());
    m_browser->setDocument(m_shownDocument);
    delete previous.data();
}

void SafeTextView::clear()
{
    m_browser->clear();
}

QString SafeTextView::plainText() const
{
    return m_browser->toPlainText();
}

QSizeF SafeTextView::sizeThatFits(const QSizeF &size) const
{
    QTextDocument *document = m_browser->document();
    document->setTextWidth(size.width());
    const qreal height = document->size().height() + 2 * m_browser->frameWidth();
    return QSizeF(size.width(), std::min(size.height(), height));
}

void SafeTextView::layoutSubviews()
{
    m_browser->setGeometry(bounds().toAlignedRect());
}

} // namespace velmorant
