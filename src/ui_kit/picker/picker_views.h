#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_table_view.h"

#include <QDate>
#include <QVariant>
#include <functional>
#include <optional>

class QDateEdit;

namespace velmorant {

namespace platform::uik {
class UITextField;
}

/// A wheel of dates (date mode only) between an optional minimum and maximum. Choosing a date sends
/// value-changed; setting one in code sends nothing.
class DatePickerView : public platform::uik::UIControl
{
    Q_OBJECT
public:
    explicit DatePickerView(const QRectF &frame = {}, QWidget *parent = nullptr);

    QDate date() const;
    /// Kept within the bounds.
    void setDate(const QDate &date);
    std::optional<QDate> minimumDate() const { return m_minimum; }
    void setMinimumDate(const std::optional<QDate> &date);
    std::optional<QDate> maximumDate() const { return m_maximum; }
    void setMaximumDate(const std::optional<QDate> &date);

    /// What turning the wheel does: the date (within the bounds) and value-changed.
    void chooseDate(const QDate &date);
    void layoutSubviews() override;

private:
    QDate clamped(const QDate &date) const;
    QDateEdit *m_edit;
    std::optional<QDate> m_minimum;
    std::optional<QDate> m_maximum;
    bool m_settingInCode = false;
};

/// A search field for the head of a list: typing reports each new text.
class PickerSearchBar : public platform::uik::UIView
{
    Q_OBJECT
public:
    static constexpr qreal height = 44;

    explicit PickerSearchBar(QWidget *parent = nullptr);

    platform::uik::UITextField *textField() const { return m_field; }
    QString text() const;
    std::function<void(const QString &text)> textDidChange;
    void resignFirstResponder();
    void layoutSubviews() override;

private:
    platform::uik::UITextField *m_field;
};

/// A row of the picker's list. It remembers the item it shows, so that a picture that arrives for an
/// earlier row is not put into a cell that shows another one by then.
class PickerTableViewCell : public platform::uik::UITableViewCell
{
    Q_OBJECT
public:
    explicit PickerTableViewCell(QString reuseIdentifier, QWidget *parent = nullptr);

    const QVariant &representedItem() const { return m_item; }
    void setRepresentedItem(const QVariant &item) { m_item = item; }
    /// Text inset (indentation width times level).
    qreal indentationWidth() const { return m_indentationWidth; }
    void setIndentationWidth(qreal width) { m_indentationWidth = width; }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level) { m_indentationLevel = level; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    QVariant m_item;
    qreal m_indentationWidth = 0;
    int m_indentationLevel = 0;
};

} // namespace velmorant
