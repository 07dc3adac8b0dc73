#pragma once

#include "picker_views.h"
#include "platform/images/image.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_table_view.h"
#include "platform/qtuikit/ui_text_field.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

class PickerTextField;

/// A named range of dates a picker of date ranges offers. Dates are at the start of their day; an absent
/// end means open-ended (up to now).
class PickerTextFieldDateRange
{
public:
    PickerTextFieldDateRange(QString name, std::optional<QDateTime> startDate,
                             std::optional<QDateTime> endDate)
        : name(std::move(name))
        , startDate(std::move(startDate))
        , endDate(std::move(endDate))
    {
    }

    QString name;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
};

/// What the picker's owner hears.
class PickerTextDelegate
{
public:
    virtual ~PickerTextDelegate() = default;
    /// The committed items.
    virtual void pickerTextFieldDidSelectItems(PickerTextField &picker, const QVariantList &items) = 0;
    /// Whether the owner filters the list itself (with isSearchCustom).
    virtual bool respondsToSearchTextDidChange() const { return false; }
    /// The search text changed: the owner calls the handler, as often as it likes, with the items to show.
    virtual void pickerTextFieldSearchTextDidChange(PickerTextField &, const QString &,
                                                    std::function<void(QVariantList items)>)
    {
    }
};

/// Turns a text field into a chooser: tapping the field slides a full-screen panel up with a bar and a
/// list, and the choice is written back into the field as text. A list of items (with an optional search
/// bar, row pictures and multiple selection), or the date-range presets (last 7, 30 and 90 days, this year,
/// last year and a custom range picked on two date wheels). The owner hears of a choice through its
/// delegate and the value-changed actions.
///
/// Items are QVariants: a QVariantMap (or QVariantHash) whose values `textPropertyName` and
/// `imageUrlPropertyName` name, a QObject with such properties, or a plain value that is its own text. The
/// presets are shared PickerTextFieldDateRange objects. The picker is a child of its text field and goes
/// with it. Main thread only.
class PickerTextField : public platform::uik::UIControl
{
    Q_OBJECT
public:
    enum Type : qint32 {
        list = 0,
        dateRange = 1,
        /// A list that shows no row pictures.
        listWithoutImages = 2,
    };
    using DateRange = std::shared_ptr<PickerTextFieldDateRange>;
    /// Loads a row picture: the address, then the completion with the picture or none. The default goes
    /// through the image helper at 44 x 44 points, adapted to the screen's scale, without face detection.
    using ImageLoader = std::function<void(
        const QString &url, std::function<void(std::optional<platform::Image> image)> completion)>;

    static constexpr int rowImageTag = 11210599;
    static constexpr qreal rowHeight = 44;
    static constexpr qreal dateWheelHeight = 162;
    static constexpr double slideSeconds = 0.25;
    static inline const QString cellIdentifier = QStringLiteral("TableViewCell");

    /// Wraps the field (its edits and taps now open the picker). For the date-range type the presets are
    /// built from today's date and shown by their "name".
    PickerTextField(platform::uik::UITextField *textField, qint32 type,
                    const std::optional<QString> &placeholder,
                    const std::optional<QString> &noResultsPlaceholder,
                    const std::optional<QColor> &placeholderColor);
    ~PickerTextField() override;

    /// The presets for a day: last 7, 30 and 90 days (open-ended), this year (open-ended), last year (1
    /// January to the start of 31 December) and the custom range (no dates).
    static QVariantList dateRangePresets(const QDate &today);
    /// Whether the preset touches the window [start, end]; an absent bound of the window does not limit.
    static bool dateRangeTouchesWindow(const PickerTextFieldDateRange &range,
                                       const std::optional<QDateTime> &windowStart,
                                       const std::optional<QDateTime> &windowEnd);
    /// The preset an item holds, or none.
    static DateRange dateRangeOf(const QVariant &item);
    static QVariant itemOf(const DateRange &range);
    /// The item's value for a key (maps, hashes, QObject properties and the presets' fields).
    static QVariant valueForKey(const QVariant &item, const QString &key);

    // Properties.

    platform::uik::UITextField *textField() const { return m_textField; }
    /// The panel's title and the field's usual placeholder.
    std::optional<QString> placeholder() const { return m_placeholder; }
    /// Shows the text as the field's placeholder (in the placeholder colour when there is one), without
    /// storing it.
    void setPlaceholder(const QString &text);
    std::optional<QColor> placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const std::optional<QColor> &color) { m_placeholderColor = color; }
    qint32 type() const { return m_type; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QVariantList &data() const { return m_data; }
    /// Stores the items; the field shows the placeholder when there are some, the no-results text when not.
    void setData(const QVariantList &data);
    std::optional<QString> textPropertyName() const { return m_textPropertyName; }
    void setTextPropertyName(const std::optional<QString> &key) { m_textPropertyName = key; }
    std::optional<QString> imageUrlPropertyName() const { return m_imageUrlPropertyName; }
    void setImageUrlPropertyName(const std::optional<QString> &key) { m_imageUrlPropertyName = key; }
    /// For the date ranges: the window the presets must touch, and the date wheels' bounds.
    std::optional<QDateTime> startDate() const { return m_startDate; }
    void setStartDate(const std::optional<QDateTime> &date) { m_startDate = date; }
    std::optional<QDateTime> endDate() const { return m_endDate; }
    void setEndDate(const std::optional<QDateTime> &date) { m_endDate = date; }
    bool allowMultipleSelection() const { return m_allowMultipleSelection; }
    void setAllowMultipleSelection(bool allow) { m_allowMultipleSelection = allow; }
    bool isSearchCustom() const { return m_isSearchCustom; }
    void setIsSearchCustom(bool custom) { m_isSearchCustom = custom; }
    /// The committed choice, in the order of choosing.
    const QVariantList &selectedItems() const { return m_selectedItems; }
    DateRange selectedDateRange() const { return m_selectedDateRange; }
    /// The owner is not held: it usually holds the picker.
    std::shared_ptr<PickerTextDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PickerTextDelegate> delegate) { m_delegate = std::move(delegate); }
    void setImageLoader(ImageLoader loader) { m_imageLoader = std::move(loader); }

    // Operations.

    /// Empties the committed choice and the field's text; the arrow shows again, the clear button not.
    void clearSelection();
    /// Slides the panel up; nothing when it is shown already.
    void showPicker();
    /// Takes the title and the delegate, drops the Cancel button and the choice, and shows the panel.
    void showWithTitle(const QString &title, std::weak_ptr<PickerTextDelegate> delegate);
    /// Shows the date wheels when the custom range is in the choice being edited; answers whether it did.
    bool showCustomDataRange();
    /// Slides the panel down and away; the edited choice is dropped.
    void close();
    /// Closes and commits the edited choice when it has items; then always sends value-changed.
    void closeAndUpdateValue();

    // What the field, the search bar and the table ask.

    /// Opens the panel when there are items; the field is never edited by typing.
    bool textFieldShouldBeginEditing();
    /// The field's clear button: empties the choice and sends value-changed.
    bool textFieldShouldClear();
    void searchBarTextDidChange(const QString &text);

    // The panel, while shown (for the owner's styling and for tests).

    bool isShown() const { return !m_panel.isNull(); }
    platform::uik::UIView *panel() const { return m_panel; }
    platform::uik::UINavigationBar *navigationBar() const { return m_navigationBar; }
    platform::uik::UINavigationItem &navigationItem() { return m_navigationItem; }
    std::shared_ptr<platform::uik::UIBarButtonItem> doneItem() const { return m_doneItem; }
    platform::uik::UILabel *titleLabel() const { return m_titleLabel; }
    platform::uik::UILabel *subtitleLabel() const { return m_subtitleLabel; }
    platform::uik::UITableView *tableView() const { return m_tableView; }
    PickerSearchBar *searchBar() const { return m_searchBar; }
    DatePickerView *startDatePicker() const { return m_startDatePicker; }
    DatePickerView *endDatePicker() const { return m_endDatePicker; }
    /// The rows shown and the choice being edited.
    const QVariantList &filteredItems() const { return m_filteredItems; }
    const QVariantList &editedItems() const { return m_editedItems; }
    DateRange customDateRange() const { return m_customDateRange; }

    /// The field's right-hand arrow and clear button.
    platform::uik::UIImageView *arrowView() const { return m_arrowView; }
    platform::uik::UIButton *clearButton() const { return m_clearButton; }

private:
    class TableSource;
    friend class TableSource;

    QString textOf(const QVariant &item) const;
    void placeAccessories();
    bool eventFilter(QObject *watched, QEvent *event) override;

    qint64 rowCount() const { return m_filteredItems.size(); }
    platform::uik::UITableViewCell *cellForRow(platform::uik::UITableView &table, qint64 row);
    void didSelectRow(qint64 row);
    void didDeselectRow(qint64 row);
    void updateCheckmarks();

    QPointer<platform::uik::UITextField> m_textField;
    /// Compared with, never used: the objects whose events the picker watches.
    const QObject *m_watchedField = nullptr;
    const QObject *m_watchedEdit = nullptr;
    QPointF m_pressPosition;
    std::optional<QString> m_placeholder;
    std::optional<QString> m_noResultsPlaceholder;
    std::optional<QColor> m_placeholderColor;
    qint32 m_type = list;
    QString m_name;
    QVariantList m_data;
    std::optional<QString> m_textPropertyName;
    std::optional<QString> m_imageUrlPropertyName;
    std::optional<QDateTime> m_startDate;
    std::optional<QDateTime> m_endDate;
    bool m_allowMultipleSelection = false;
    bool m_isSearchCustom = false;
    QVariantList m_selectedItems;
    DateRange m_selectedDateRange;
    std::weak_ptr<PickerTextDelegate> m_delegate;
    ImageLoader m_imageLoader;

    QPointer<platform::uik::UIView> m_panel;
    QPointer<platform::uik::UINavigationBar> m_navigationBar;
    platform::uik::UINavigationItem m_navigationItem;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_doneItem;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_cancelItem;
    QPointer<platform::uik::UILabel> m_titleLabel;
    QPointer<platform::uik::UILabel> m_subtitleLabel;
    QPointer<platform::uik::UITableView> m_tableView;
    QPointer<PickerSearchBar> m_searchBar;
    QPointer<DatePickerView> m_startDatePicker;
    QPointer<DatePickerView> m_endDatePicker;
    QPointer<platform::uik::UIImageView> m_arrowView;
    QPointer<platform::uik::UIButton> m_clearButton;
    std::shared_ptr<TableSource> m_tableSource;
    /// The panel's screen while the panel is up.
    std::shared_ptr<platform::uik::UIViewController> m_panelController;
    QVariantList m_editedItems;
    QVariantList m_filteredItems;
    DateRange m_customDateRange;
    bool m_cancelButtonHidden = false;
};

} // namespace velmorant

Q_DECLARE_METATYPE(velmorant::PickerTextField::DateRange)
