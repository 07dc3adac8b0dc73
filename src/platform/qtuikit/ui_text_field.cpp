#include "ui_text_field.h"

#include "trace.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace velmorant::platform::uik {

namespace {
class FocusWatcher final : public QObject
{
public:
    FocusWatcher(UITextField *field, QObject *parent)
        : QObject(parent)
        , m_field(field)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_field->sendActions(UIControl::editingDidBegin);
        else if (event->type() == QEvent::FocusOut)
            m_field->sendActions(UIControl::editingDidEnd);
        return false;
    }

private:
    UITextField *m_field;
};
} // namespace

UITextField::UITextField(const QRectF &frame, QWidget *parent)
    : UIControl(frame, parent)
    , m_edit(new QLineEdit(this))
    , m_font(UIFont::systemFont(17))
{
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setFont(m_font.qfont());
    m_edit->installEventFilter(new FocusWatcher(this, this));
    applyColors();
    QObject::connect(m_edit, &QLineEdit::textEdited, this, [this] { sendActions(editingChanged); });
    QObject::connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (!shouldReturn || shouldReturn(*this))
            sendActions(editingDidEndOnExit);
    });
    layoutSubviews();
}

QString UITextField::text() const
{
    return m_edit->text();
}

void UITextField::setText(const QString &text)
{
    m_edit->setText(text);
}

QString UITextField::placeholder() const
{
    return m_edit->placeholderText();
}

void UITextField::setPlaceholder(const QString &placeholder)
{
    m_edit->setPlaceholderText(placeholder);
}

void UITextField::setFont(const UIFont &font)
{
    m_font = font;
    m_edit->setFont(font.qfont());
}

void UITextField::setTextColor(const QColor &color)
{
    m_textColor = color;
    applyColors();
}

void UITextField::setPlaceholderColor(const QColor &color)
{
    m_placeholderColor = color;
    applyColors();
}

void UITextField::applyColors()
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, m_textColor);
    palette.setColor(QPalette::PlaceholderText, m_placeholderColor);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
}

Qt::Alignment UITextField::textAlignment() const
{
    return m_edit->alignment();
}

void UITextField::setTextAlignment(Qt::Alignment alignment)
{
    m_edit->setAlignment(alignment | Qt::AlignVCenter);
}

void UITextField::setBorderStyle(BorderStyle style)
{
    m_border = style;
    layoutSubviews();
    update();
}

bool UITextField::isSecureTextEntry() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

void UITextField::setSecureTextEntry(bool secure)
{
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

bool UITextField::isEditing() const
{
    return m_edit->hasFocus();
}

bool UITextField::becomeFirstResponder()
{
    m_edit->setFocus();
    return true;
}

void UITextField::resignFirstResponder()
{
    m_edit->clearFocus();
}

void UITextField::typeText(const QString &text)
{
    trace(QStringLiteral("action"), QStringLiteral("type ") + text);
    // QLineEdit counts an insert as an edit: editingChanged follows from its textEdited.
    m_edit->insert(text);
}

void UITextField::layoutSubviews()
{
    const qreal inset = m_border == BorderStyle::none ? 0 : 7;
    m_edit->setGeometry(toPixels(bounds().adjusted(inset, 0, -inset, 0)));
}

void UITextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter);
    if (m_border == BorderStyle::roundedRect) {
        painter.setPen(QPen(QColor(204, 204, 204), 0.5));
        painter.setBrush(backgroundColor().isValid() ? backgroundColor() : QColor(Qt::white));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    } else if (m_border == BorderStyle::line) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace velmorant::platform::uik
