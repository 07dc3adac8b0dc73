#include "ui_text_field.h"

#include "first_responder.h"
#include "trace.h"
#include "ui_scroll_view.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace velmorant::platform::uik {

class FieldFocusWatcher final : public QObject
{
public:
    FieldFocusWatcher(UITextField *field, QObject *parent)
        : QObject(parent)
        , m_field(field)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A field being destroyed while it has the focus hears it go from its line edit's destructor, when
        // only its QWidget part is left: the cast fails then, and nothing is sent.
        if (!qobject_cast<UITextField *>(parent()))
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            m_field->editingBegan();
            break;
        case QEvent::FocusOut: {
            // Another window or a menu taking the keys for a while ends no editing.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_field->editingEnded();
            break;
        }
        case QEvent::MouseButtonPress:
            m_touchStart = static_cast<QMouseEvent *>(event)->position();
            m_handedOver = false;
            break;
        case QEvent::MouseMove: {
            // A drag that starts on a field not being edited is the scroll view's around it, as a drag that
            // starts on any other control: the line edit selects nothing, and the moves go on to the parents.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            UIScrollView *scroll = nullptr;
            if (!m_handedOver && !m_field->isEditing() && (mouse->buttons() & Qt::LeftButton)
                && UIScrollView::isDrag(mouse->position() - m_touchStart)
                && (scroll = UIScrollView::enclosing(*m_field))) {
                m_handedOver = true;
                scroll->takeOverDrag(m_field->lineEdit()->mapTo(scroll, m_touchStart));
            }
            if (m_handedOver) {
                event->ignore();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (std::exchange(m_handedOver, false)) {
                event->ignore();
                return true;
            }
            // In a window that is not active the click gave the line edit the window's focus, so that
            // what is typed reaches it, without telling it: the editing starts now.
            if (!m_field->isEditing() && m_field->window()->focusWidget() == m_field->lineEdit())
                m_field->editingBegan();
            break;
        default:
            break;
        }
        return false;
    }

private:
    UITextField *m_field;
    QPointF m_touchStart;
    bool m_handedOver = false;
};

namespace {

/// The grey round button with a white cross that empties a field.
class ClearButton final : public UIControl
{
public:
    using UIControl::UIControl;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF circle(0, 0, 15, 15);
        circle.moveCenter(QRectF(rect()).center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(isHighlighted() ? QColor(120, 120, 125) : QColor(178, 178, 184));
        painter.drawEllipse(circle);
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = circle.adjusted(4.5, 4.5, -4.5, -4.5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
};

constexpr qreal ClearButtonWidth = 22;

} // namespace

UITextField::UITextField(const QRectF &frame, QWidget *parent)
    : UIControl(frame, parent)
    , m_edit(new QLineEdit(this))
    , m_font(UIFont::systemFont(17))
    , m_accessory(std::make_unique<InputAccessory>(*this))
{
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setFont(m_font.qfont());
    m_edit->installEventFilter(new FieldFocusWatcher(this, this));
    applyColors();
    QObject::connect(m_edit, &QLineEdit::textEdited, this, [this] { sendActions(editingChanged); });
    QObject::connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (!shouldReturn || shouldReturn(*this))
            sendActions(editingDidEndOnExit);
    });
    m_clearButton = new ClearButton(QRectF(), this);
    m_clearButton->addAction(touchUpInside, [this](UIControl &) { clearButtonTapped(); });
    QObject::connect(m_edit, &QLineEdit::textChanged, this, [this] { updateClearButton(); });
    updateClearButton();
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
    return m_editing;
}

bool UITextField::becomeFirstResponder()
{
    m_edit->setFocus();
    // In a window that is not active the field takes the window's focus, so that what is typed there
    // reaches it, but hears of it only when the window becomes active: the editing starts now.
    if (!m_editing && window()->focusWidget() == m_edit)
        editingBegan();
    return true;
}

void UITextField::resignFirstResponder()
{
    resignKeys(*m_edit);
    editingEnded();
}

UIView *UITextField::inputAccessoryView() const
{
    return m_accessory->view();
}

void UITextField::setInputAccessoryView(UIView *view)
{
    m_accessory->setView(view, m_editing);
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
    QRectF text = bounds().adjusted(inset, 0, -inset, 0);
    if (m_clearButton && !m_clearButton->isHidden()) {
        text.setRight(text.right() - ClearButtonWidth);
        m_clearButton->setFrame(QRectF(text.right(), 0, ClearButtonWidth, bounds().height()));
    }
    m_edit->setGeometry(toPixels(text));
}

void UITextField::setClearButtonMode(ViewMode mode)
{
    m_clearButtonMode = mode;
    updateClearButton();
}

void UITextField::updateClearButton()
{
    const bool editing = isEditing();
    bool shown = false;
    switch (m_clearButtonMode) {
    case ViewMode::never:
        break;
    case ViewMode::whileEditing:
        shown = editing;
        break;
    case ViewMode::unlessEditing:
        shown = !editing;
        break;
    case ViewMode::always:
        shown = true;
        break;
    }
    shown = shown && !text().isEmpty();
    if (shown == !m_clearButton->isHidden())
        return;
    m_clearButton->setHidden(!shown);
    layoutSubviews();
}

void UITextField::editingBegan()
{
    if (m_editing)
        return;
    m_editing = true;
    updateClearButton();
    m_accessory->editingBegan();
    sendActions(editingDidBegin);
    if (didBeginEditing)
        didBeginEditing(*this);
}

void UITextField::editingEnded()
{
    if (!m_editing)
        return;
    m_editing = false;
    updateClearButton();
    m_accessory->editingEnded();
    sendActions(editingDidEnd);
    if (didEndEditing)
        didEndEditing(*this);
}

void UITextField::clearButtonTapped()
{
    trace(QStringLiteral("action"), QStringLiteral("clear text field"));
    // The tap lands in the field: it starts editing, as a tap anywhere in it would.
    QPointer<UITextField> alive(this);
    if (!isEditing())
        becomeFirstResponder();
    if (!alive || (shouldClear && !shouldClear(*this)))
        return;
    if (!alive || text().isEmpty())
        return;
    m_edit->clear();
    sendActions(editingChanged);
}

void UITextField::keyPressEvent(QKeyEvent *event)
{
    // The line edit has sent returnPressed and passed the key on.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && (shouldReturn || hasActions(editingDidEndOnExit)))
        event->accept();
    else
        UIControl::keyPressEvent(event);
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
