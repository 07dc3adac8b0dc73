/*
 * Builds the picker's helper views: a date view wrapping a date edit, a search bar around a text
 * field, and the list's row cell. The date view reports a user's edit as value-changed; a date set
 * in code stays silent unless it comes through chooseDate, which reports only a real change. The
 * search bar hands each text edit to its textDidChange callback, when one is set.
 */
#include "picker_views.h"

#include "picker_text_field.h"
#include "platform/qtuikit/ui_text_field.h"

#include <QDateEdit>

namespace velmorant {

namespace uik = platform::uik;

DatePickerView::DatePickerView(const QRectF &frame, QWidget *parent)
    : uik::UIControl(frame, parent)
    , m_edit(new QDateEdit(this))
{
    m_edit->setCalendarPopup(false);
    m_edit->setDisplayFormat(QStringLiteral("d MMMM yyyy"));
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setDate(QDate::currentDate());
    // Each change made in code raises m_settingInCode around itself, so only the user's edits
    // reach value-changed here.
    connect(m_edit, &QDateEdit::dateChanged, this, [this] {
        if (!m_settingInCode)
            sendActions(valueChanged);
    });
    layoutSubviews();
}

QDate DatePickerView::date() const
{
    return m_edit->date();
}

// The minimum is applied first, so when a minimum lies after the maximum, the maximum wins.
QDate DatePickerView::clamped(const QDate &date) const
{
    QDate result = date;
    if (m_minimum && result < *m_minimum)
        result = *m_minimum;
    if (m_maximum && result > *m_maximum)
        result = *m_maximum;
    return result;
}

void DatePickerView::setDate(const QDate &date)
{
    m_settingInCode = true;
    m_edit->setDate(clamped(date));
    m_settingInCode = false;
}

void DatePickerView::setMinimumDate(const std::optional<QDate> &date)
{
    m_minimum = date;
    m_settingInCode = true;
    // An absent bound widens the edit to a far fixed date instead of keeping the previous limit.
    m_edit->setMinimumDate(date.value_or(QDate(100, 1, 1)));
    m_settingInCode = false;
}

void DatePickerView::setMaximumDate(const std::optional<QDate> &date)
{
    m_maximum = date;
    m_settingInCode = true;
    m_edit->setMaximumDate(date.value_or(QDate(9999, 12, 31)));
    m_settingInCode = false;
}

void DatePickerView::chooseDate(const QDate &date)
{
    // Comparing with the date before means a date that clamping turns back into the current one
    // sends nothing.
    const QDate before = m_edit->date();
    setDate(date);
    if (m_edit->date() != before)
        sendActions(valueChanged);
}

void DatePickerView::layoutSubviews()
{
    uik::UIControl::layoutSubviews();
    const QRectF bounds = this->bounds();
    // A 320 x 162 view gives a row 44 high at y 59 and 304 wide; the width never goes below zero.
    const qreal rowHeight = std::min<qreal>(bounds.height(), 44);
    m_edit->setGeometry(
        QRectF(8, (bounds.height() - rowHeight) / 2, std::max<qreal>(0, bounds.width() - 16), rowHeight)
            .toRect());
}

PickerSearchBar::PickerSearchBar(QWidget *parent)
    : uik::UIView(QRectF(0, 0, 320, height), parent)
    , m_field(new uik::UITextField())
{
    setBackgroundColor(QColor(201, 201, 206));
    m_field->setBorderStyle(uik::UITextField::BorderStyle::roundedRect);
    m_field->setBackgroundColor(Qt::white);
    addSubview(m_field);
    m_field->addAction(
        uik::UIControl::editingChanged,
        [this](uik::UIControl &) {
            if (textDidChange)
                textDidChange(m_field->text());
        },
        this);
    layoutSubviews();
}

QString PickerSearchBar::text() const
{
    return m_field->text();
}

void PickerSearchBar::resignFirstResponder()
{
    m_field->resignFirstResponder();
}

void PickerSearchBar::layoutSubviews()
{
    uik::UIView::layoutSubviews();
    m_field->setFrame(bounds().adjusted(8, 7, -8, -7));
}

PickerTableViewCell::PickerTableViewCell(QString reuseIdentifier, QWidget *parent)
    : uik::UITableViewCell(Style::basic, std::move(reuseIdentifier), parent)
{
}

void PickerTableViewCell::prepareForReuse()
{
    uik::UITableViewCell::prepareForReuse();
    m_item = QVariant();
    // The row picture is the picker's own view: the next row must not show this one's.
    if (auto *picture
        = qobject_cast<uik::UIImageView *>(contentView()->viewWithTag(PickerTextField::rowImageTag)))
        picture->setImage(std::nullopt);
}

void PickerTableViewCell::layoutSubviews()
{
    uik::UITableViewCell::layoutSubviews();
    // With width 10 and level 2, the label starts at x 20 at least. Its right edge stays, but
    // never left of its left edge, so a narrow label ends zero-wide rather than inverted.
    const qreal indent = m_indentationWidth * m_indentationLevel;
    if (indent <= 0)
        return;
    uik::UILabel *label = textLabel();
    QRectF frame = label->frame();
    const qreal right = frame.right();
    frame.setLeft(std::max(frame.left(), indent));
    frame.setRight(std::max(frame.left(), right));
    label->setFrame(frame);
}

} // namespace velmorant
