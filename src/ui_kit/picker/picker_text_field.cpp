/*
 * Implements a read-only field that opens a full-screen panel of choices, for plain lists, lists
 * with row images and date ranges. A tap on the field, through the event filter or the touch-up
 * action, calls showPicker(), which builds a panel with a bar, a table fed by TableSource and,
 * except for date ranges, a search bar, and slides it up from below the screen. Choices gather in
 * m_editedItems while the panel is up; Done, or a single choice, goes through
 * closeAndUpdateValue(), which copies them to m_selectedItems, writes the field's text, tells the
 * delegate and sends valueChanged, while Cancel only closes. The custom date range adds two date
 * wheels under the list once chosen.
 */
#include "picker_text_field.h"

#include "core/images/image_helper.h"
#include "core/utils/utils.h"
#include "picker_panel_controller.h"
#include "picker_views.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/string_format.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/first_responder.h"
#include "platform/qtuikit/ui_image.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_scroll_view.h"
#include "platform/qtuikit/ui_text_field.h"
#include "platform/qtuikit/ui_view_controller.h"
#include "platform/qtuikit/ui_window.h"
#include "ui_kit/dialogs/popup_presenter.h"

#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

namespace velmorant {

namespace uik = platform::uik;

namespace {
// The panel bar's height below the top safe-area inset; the table starts beneath it.
constexpr qreal kBarHeight = 44;
constexpr QSizeF kTitleViewSize(160, 44);
constexpr qreal kSubtitleHeight = 20;
// The side of a row's image, also the size the default loader asks for.
constexpr qreal kRowImageSide = 44;
// Rows with an image property are indented one level by this width, clearing the image at the
// row's left.
constexpr qreal kIndentationWidth = 56;
/// The From and To captions of the custom range's wheels, within each wheel's band above its date.
constexpr qreal kCaptionInset = 16;
constexpr qreal kCaptionTop = 20;
constexpr qreal kCaptionHeight = 30;

QString localized(const char *key)
{
    return Utils::getLocalizedString(QString::fromLatin1(key));
}

// No date gives empty text; otherwise the day alone, in the app language's short format.
QString shortDate(const std::optional<QDateTime> &date)
{
    if (!date)
        return {};
    return QLocale(platform::Localization::currentLanguage()).toString(date->date(), QLocale::ShortFormat);
}

// The default row image loader downloads at the row image's size and passes on only the image,
// dropping the error and the bytes.
PickerTextField::ImageLoader defaultImageLoader()
{
    return [](const QString &url, std::function<void(std::optional<platform::Image>)> completion) {
        ImageHelper::sharedInstance().downloadWithURL(
            url, QSizeF(kRowImageSide, kRowImageSide), true, false,
            [completion = std::move(completion)](std::optional<platform::Image> image, OptionalError,
                                                 QByteArray) { completion(std::move(image)); });
    };
}
} // namespace

/// The list's data source and delegate. The table holds it weakly; the picker owns it.
class PickerTextField::TableSource : public uik::UITableViewDataSource, public uik::UITableViewDelegate
{
public:
    explicit TableSource(PickerTextField *picker)
        : m_picker(picker)
    {
    }
    // Once the picker is gone the table shows no rows.
    qint64 numberOfRows(uik::UITableView &, qint64) override { return m_picker ? m_picker->rowCount() : 0; }
    uik::UITableViewCell *cellForRow(uik::UITableView &table, const uik::IndexPath &indexPath) override
    {
        // A cell is still owed to the table, so a plain dequeued one comes back.
        if (!m_picker)
            return table.dequeueReusableCell(PickerTextField::cellIdentifier);
        return m_picker->cellForRow(table, indexPath.row);
    }
    void didSelectRow(uik::UITableView &, const uik::IndexPath &indexPath) override
    {
        if (m_picker)
            m_picker->didSelectRow(indexPath.row);
    }
    void didDeselectRow(uik::UITableView &, const uik::IndexPath &indexPath) override
    {
        if (m_picker)
            m_picker->didDeselectRow(indexPath.row);
    }

private:
    QPointer<PickerTextField> m_picker;
};

// The field is the picker's parent, so the picker lives and dies with it. The table source is made
// here, since the table holds it only weakly.
PickerTextField::PickerTextField(uik::UITextField *textField, qint32 type,
                                 const std::optional<QString> &placeholder,
                                 const std::optional<QString> &noResultsPlaceholder,
                                 const std::optional<QColor> &placeholderColor)
    : uik::UIControl(QRectF(), textField)
    , m_textField(textField)
    , m_noResultsPlaceholder(noResultsPlaceholder)
    , m_placeholderColor(placeholderColor)
    , m_type(type)
    , m_imageLoader(defaultImageLoader())
    , m_tableSource(std::make_shared<TableSource>(this))
{
    // The picker rides along with its field, out of sight.
    setHidden(true);
    if (m_textField) {
        // The field is never edited by typing: a tap opens the panel instead.
        m_textField->lineEdit()->setReadOnly(true);
        // Without focus the field never takes the keyboard.
        m_textField->lineEdit()->setFocusPolicy(Qt::NoFocus);
        m_watchedEdit = m_textField->lineEdit();
        // Kept for eventFilter to compare against: it only checks which object an event came from
        // and never reads through these.
        m_watchedField = m_textField.data();
        m_textField->lineEdit()->installEventFilter(this);
        m_textField->installEventFilter(this);
        // A tap through the control's own action opens the panel as the filtered release does.
        m_textField->addAction(
            uik::UIControl::touchUpInside, [this](uik::UIControl &) { textFieldShouldBeginEditing(); }, this);

        m_arrowView = new uik::UIImageView();
        m_arrowView->setImage(uik::UIImage::named(QStringLiteral("PickerTextFieldArrow")));
        m_arrowView->setContentMode(uik::ContentMode::scaleAspectFit);
        m_arrowView->layer().masksToBounds = true;
        m_arrowView->setUserInteractionEnabled(false);
        m_textField->addSubview(m_arrowView);

        m_clearButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
        m_clearButton->setTitle(QStringLiteral("\u2715"));
        m_clearButton->setTitleColor(QColor(142, 142, 147));
        m_clearButton->addAction(
            uik::UIControl::touchUpInside, [this](uik::UIControl &) { textFieldShouldClear(); }, this);
        m_textField->addSubview(m_clearButton);
        // Placed now, and again on each resize of the field through eventFilter.
        placeAccessories();
    }
    if (placeholder) {
        // Kept so that setData can bring it back once the data is no longer empty.
        m_placeholder = placeholder;
        setPlaceholder(*placeholder);
    }
    if (m_type == dateRange) {
        const QVariantList presets = dateRangePresets(QDate::currentDate());
        // The last preset is the custom one; m_customDateRange shares its object, so
        // showCustomDataRange can find it among the edited items and the wheels' dates land in the
        // list's own item.
        m_customDateRange = dateRangeOf(presets.last());
        m_data = presets;
        m_textPropertyName = QStringLiteral("name");
    }
    // Starts with nothing selected: empty text, the arrow shown and the clear button hidden.
    clearSelection();
}

PickerTextField::~PickerTextField()
{
    // A picker destroyed with its panel up takes the panel's screen and the panel with it; with no
    // panel, m_panel is null and the delete does nothing.
    if (m_panelController)
        m_panelController->removeFromParent();
    delete m_panel.data();
}

// Presets and items.

QVariantList PickerTextField::dateRangePresets(const QDate &today)
{
    auto day = [](const QDate &date) {
        // Each bound is taken at the start of its day, so ranges compare as whole days.
        return std::optional<QDateTime>(date.startOfDay());
    };
    const QString lastDays = localized("PICKER_DATE_RANGE_LAST_DAYS");
    QVariantList presets;
    // Subtracting days crosses into earlier months and years as the calendar does.
    for (const int days : {7, 30, 90}) {
        presets << itemOf(std::make_shared<PickerTextFieldDateRange>(
            platform::formatLocalized(lastDays, {days}), day(today.addDays(-days)), std::nullopt));
    }
    // This year runs from January 1 of today's year with no end; last year from its January 1 to
    // its December 31.
    const int year = today.year();
    presets << itemOf(std::make_shared<PickerTextFieldDateRange>(localized("PICKER_DATE_RANGE_THIS_YEAR"),
                                                                 day(QDate(year, 1, 1)), std::nullopt));
    // Last year ends at the start of its last day; whoever queries a range adds the day.
    presets << itemOf(std::make_shared<PickerTextFieldDateRange>(
        localized("PICKER_DATE_RANGE_LAST_YEAR"), day(QDate(year - 1, 1, 1)), day(QDate(year - 1, 12, 31))));
    // The custom preset has neither end until the wheels set them.
    presets << itemOf(std::make_shared<PickerTextFieldDateRange>(localized("PICKER_DATE_RANGE_CUSTOM"),
                                                                 std::nullopt, std::nullopt));
    return presets;
}

bool PickerTextField::dateRangeTouchesWindow(const PickerTextFieldDateRange &range,
                                             const std::optional<QDateTime> &windowStart,
                                             const std::optional<QDateTime> &windowEnd)
{
    // Overlap with open ends: a missing bound on either side counts as reaching forever. Example:
    // a range with no start always passes the first test; a range starting after the window's end
    // fails it.
    const bool startsInTime = !range.startDate || !windowEnd || *range.startDate <= *windowEnd;
    const bool endsInTime = !range.endDate || !windowStart || *range.endDate >= *windowStart;
    return startsInTime && endsInTime;
}

PickerTextField::DateRange PickerTextField::dateRangeOf(const QVariant &item)
{
    // Any item not holding a DateRange gives null.
    return item.canConvert<DateRange>() ? item.value<DateRange>() : nullptr;
}

QVariant PickerTextField::itemOf(const DateRange &range)
{
    return QVariant::fromValue(range);
}

// Date ranges answer their name and two dates, with an empty value for an open end or any other
// key; maps and hashes answer by key, QObjects by the property of that name, anything else
// nothing.
QVariant PickerTextField::valueForKey(const QVariant &item, const QString &key)
{
    if (const DateRange range = dateRangeOf(item)) {
        if (key == QLatin1String("name"))
            return range->name;
        if (key == QLatin1String("startDate"))
            return range->startDate ? QVariant(*range->startDate) : QVariant();
        if (key == QLatin1String("endDate"))
            return range->endDate ? QVariant(*range->endDate) : QVariant();
        return {};
    }
    if (item.typeId() == QMetaType::QVariantMap)
        return item.toMap().value(key);
    if (item.typeId() == QMetaType::QVariantHash)
        return item.toHash().value(key);
    if (QObject *object = item.value<QObject *>())
        return object->property(key.toUtf8().constData());
    return {};
}

QString PickerTextField::textOf(const QVariant &item) const
{
    // With a text property set the item's text is that key's value; otherwise the item converts to
    // a string itself.
    if (m_textPropertyName)
        return valueForKey(item, *m_textPropertyName).toString();
    return item.toString();
}

// Properties.

void PickerTextField::setPlaceholder(const QString &text)
{
    if (!m_textField)
        return;
    if (m_placeholderColor)
        m_textField->setPlaceholderColor(*m_placeholderColor);
    m_textField->setPlaceholder(text);
}

void PickerTextField::setData(const QVariantList &data)
{
    m_data = data;
    // An empty list shows the no-results placeholder instead; with that one unset, the placeholder
    // already shown stays. An open panel's table is not reloaded.
    const std::optional<QString> shown = data.isEmpty() ? m_noResultsPlaceholder : m_placeholder;
    if (shown)
        setPlaceholder(*shown);
}

void PickerTextField::clearSelection()
{
    if (m_clearButton)
        m_clearButton->setHidden(true);
    if (m_arrowView)
        m_arrowView->setHidden(false);
    // Only the kept selection is cleared: m_editedItems is rebuilt from it the next time the panel
    // shows.
    m_selectedItems.clear();
    m_selectedDateRange.reset();
    if (m_textField)
        m_textField->setText(QString());
}

void PickerTextField::placeAccessories()
{
    if (!m_textField)
        return;
    const QRectF bounds = m_textField->bounds();
    const qreal side = bounds.height();
    // Example: a 200×40 field gives the square x = 160, 40×40; the arrow is inset 10 points on
    // each side to 20×20 in its middle, and the clear button fills the whole square. Each
    // selection change shows just one of the two.
    const QRectF right(bounds.width() - side, 0, side, side);
    if (m_arrowView)
        m_arrowView->setFrame(right.adjusted(side / 4, side / 4, -side / 4, -side / 4));
    if (m_clearButton)
        m_clearButton->setFrame(right);
}

bool PickerTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Events also come while the field is being taken apart: look at the type before touching the field.
    if (event->type() == QEvent::MouseButtonPress && watched == m_watchedEdit)
        m_pressPosition = static_cast<QMouseEvent *>(event)->position();
    if (event->type() == QEvent::MouseButtonRelease && watched == m_watchedEdit) {
        // A drag that began on the field (a scroll of the list around it) opens nothing: its release goes
        // on to the parents.
        if (uik::UIScrollView::isDrag(static_cast<QMouseEvent *>(event)->position() - m_pressPosition)) {
            // Returning true in both branches keeps the line edit from handling the release
            // itself.
            event->ignore();
            return true;
        }
        textFieldShouldBeginEditing();
        return true;
    }
    // Keeps the arrow and clear button in the field's right square as its size changes.
    if (event->type() == QEvent::Resize && watched == m_watchedField)
        placeAccessories();
    return uik::UIControl::eventFilter(watched, event);
}

// The panel.

void PickerTextField::showPicker()
{
    // One panel at a time; close() forgets the panel at once, so the picker can reopen while the
    // old one slides away.
    if (m_panel)
        return;
    uik::UIWindow *window = appMainWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no window or root screen nothing opens.
    if (!root)
        return;
    uik::UIView *rootView = root->view();

    // Date ranges list only presets that overlap the window set by m_startDate and m_endDate; the
    // custom one, with open ends, always stays.
    if (m_type == dateRange) {
        m_filteredItems.clear();
        for (const QVariant &item : std::as_const(m_data)) {
            const DateRange range = dateRangeOf(item);
            if (range && dateRangeTouchesWindow(*range, m_startDate, m_endDate))
                m_filteredItems << item;
        }
    } else {
        // Other types list everything; the search bar narrows it later.
        m_filteredItems = m_data;
    }
    // Edits start from the kept selection, so Cancel discards them by leaving m_selectedItems as
    // it was.
    m_editedItems = m_selectedItems;

    const QRectF screen = uik::UIScreen::bounds();
    const qreal width = screen.width();
    const qreal height = screen.height();
    // The panel starts just below the screen, at y = height and a full screen in size, and slides
    // up to y = 0.
    auto *panel = new uik::UIView(QRectF(0, height, width, height));
    panel->setBackgroundColor(Qt::white);
    rootView->addSubview(panel);
    m_panel = panel;
    // The controller shares the panel as its view and answers the panel's keys.
    m_panelController = std::make_shared<PickerPanelController>(*this, panel);
    // The child of the screen the field is on, in front of it for the keys; the window's root, a container,
    // would take it for one of its own (the tab bar for a tab).
    const auto fieldScreen = uik::UIView::owningController(m_textField);
    (fieldScreen ? fieldScreen : root)->addChild(m_panelController);

    // The bar's items sit below the top inset, and its background runs on up to the panel's edge, as a
    // navigation controller's bar does: no strip of the white panel above it.
    const qreal top = rootView->safeAreaInsets().top;
    m_navigationBar = new uik::UINavigationBar();
    // Example: a top inset of 20 gives a 64-point bar with its items in the lower 44.
    m_navigationBar->setFrame(QRectF(0, 0, width, top + kBarHeight));
    panel->addSubview(m_navigationBar);

    auto *titleView = new uik::UIView(QRectF(QPointF(), kTitleViewSize));
    titleView->setBackgroundColor(Qt::transparent);
    qreal subtitleHeight = 0;
    if (m_allowMultipleSelection) {
        subtitleHeight = kSubtitleHeight;
        // Multiple selection adds a subtitle in the lower 20 points of the 44-point title view, at
        // y = 24.
        m_subtitleLabel = new uik::UILabel(QRectF(0, 24, kTitleViewSize.width(), kSubtitleHeight));
        m_subtitleLabel->setFont(uik::UIFont::boldSystemFont(12));
        m_subtitleLabel->setTextAlignment(Qt::AlignCenter);
        m_subtitleLabel->setTextColor(Qt::white);
        m_subtitleLabel->setAdjustsFontSizeToFitWidth(true);
        m_subtitleLabel->setText(localized("PICKER_MULTIPLE_SELECTION_TEXT"));
        titleView->addSubview(m_subtitleLabel);
    }
    m_titleLabel
        = new uik::UILabel(QRectF(0, 0, kTitleViewSize.width(), kTitleViewSize.height() - subtitleHeight));
    m_titleLabel->setFont(uik::UIFont::boldSystemFont(18));
    m_titleLabel->setTextAlignment(Qt::AlignCenter);
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setText(m_placeholder.value_or(QString()));
    titleView->addSubview(m_titleLabel);

    m_navigationItem = uik::UINavigationItem();
    m_navigationItem.setTitleView(titleView);
    // The bar handlers, the cell factory and the search handler check this pointer, so they do
    // nothing once the picker is destroyed.
    QPointer<PickerTextField> self(this);
    // Reset on each opening, so a hidden Cancel leaves no item behind from an earlier panel for
    // Escape to press.
    m_cancelItem.reset();
    if (!m_cancelButtonHidden) {
        m_cancelItem = uik::UIBarButtonItem::withTitle(localized("PICKER_CANCEL_BUTTON"),
                                                       uik::UIBarButtonItem::Style::plain,
                                                       [self](uik::UIBarButtonItem &) {
                                                           if (self)
                                                               self->close();
                                                       });
        m_navigationItem.setLeftBarButtonItem(m_cancelItem);
    }
    m_doneItem = uik::UIBarButtonItem::withTitle(
        localized("PICKER_OK_BUTTON"), uik::UIBarButtonItem::Style::plain, [self](uik::UIBarButtonItem &) {
            if (self)
                self->closeAndUpdateValue();
        });
    // Only multiple selection starts with Done on the bar; a single choice closes on its tap, and
    // the custom range adds Done when its wheels appear.
    if (m_allowMultipleSelection)
        m_navigationItem.setRightBarButtonItem(m_doneItem);
    // The bar takes the item as it is now; later changes need another show().
    m_navigationBar->show(&m_navigationItem, std::nullopt);

    const qreal tableTop = top + kBarHeight;
    m_tableView = new uik::UITableView(QRectF(0, tableTop, width, height - tableTop));
    m_tableView->setRowHeight(rowHeight);
    m_tableView->setSeparatorInset({});
    m_tableView->setAllowsMultipleSelection(m_allowMultipleSelection);
    // Every cell with an image property is indented, but only types other than listWithoutImages
    // also get the tagged image view that cellForRow looks for.
    m_tableView->registerCell(cellIdentifier, [self](const QString &identifier) -> uik::UITableViewCell * {
        auto *cell = new PickerTableViewCell(identifier);
        if (self && self->m_imageUrlPropertyName) {
            if (self->m_type != listWithoutImages) {
                auto *picture = new uik::UIImageView(QRectF(0, 0, kRowImageSide, kRowImageSide));
                picture->setTag(rowImageTag);
                cell->contentView()->addSubview(picture);
            }
            cell->setIndentationWidth(kIndentationWidth);
            cell->setIndentationLevel(1);
        }
        return cell;
    });
    // Date ranges have no search bar; the presets are few and fixed.
    if (m_type != dateRange) {
        m_searchBar = new PickerSearchBar();
        m_searchBar->setFrame(QRectF(0, 0, width, PickerSearchBar::height));
        m_searchBar->textDidChange = [self](const QString &text) {
            if (self)
                self->searchBarTextDidChange(text);
        };
        m_tableView->setTableHeaderView(m_searchBar);
    }
    panel->addSubview(m_tableView);
    // Given once the table is in the panel; the table holds the source weakly, m_tableSource owns
    // it.
    m_tableView->setDataSource(m_tableSource);
    m_tableView->setDelegate(m_tableSource);
    m_tableView->reloadData();

    // Remembers which panel slid, so the completion can tell whether it is still the picker's.
    QPointer<uik::UIView> slid(panel);
    uik::Animator::shared().animate(
        platform::seconds(slideSeconds), panel, QStringLiteral("frame"),
        [panel, width, height] { panel->setFrame(QRectF(0, 0, width, height)); },
        [self, slid](bool) {
            // Only for the panel that slid up: a quick close and reopen makes another one.
            if (self && slid && self->m_panel == slid)
                self->showCustomDataRange();
        });
}

void PickerTextField::showWithTitle(const QString &title, std::weak_ptr<PickerTextDelegate> delegate)
{
    // The title replaces the placeholder for the panel's heading, and Cancel stays hidden from
    // then on, so only a choice or Done closes the panel.
    m_placeholder = title;
    m_delegate = std::move(delegate);
    m_cancelButtonHidden = true;
    // Starts from no selection before the panel opens.
    clearSelection();
    showPicker();
}

bool PickerTextField::showCustomDataRange()
{
    // Only for a date-range picker whose panel is up and whose edited choice is the custom preset.
    if (m_type != dateRange || !m_customDateRange || !m_tableView
        || !m_editedItems.contains(itemOf(m_customDateRange)))
        return false;
    // Wheels already built are kept, so choosing Custom again keeps the dates turned on them.
    if (m_startDatePicker)
        return true;
    const qreal width = m_panel->frame().width();
    auto *container = new uik::UIView(QRectF(0, 0, width, 2 * dateWheelHeight));
    container->setBackgroundColor(Qt::white);
    // Each wheel is held to the window's days; an open end of the window leaves that side
    // unbounded.
    const std::optional<QDate> minimum = m_startDate ? std::optional(m_startDate->date()) : std::nullopt;
    const std::optional<QDate> maximum = m_endDate ? std::optional(m_endDate->date()) : std::nullopt;
    auto makeWheel = [&](qreal y, const std::optional<QDateTime> &shown) {
        auto *wheel = new DatePickerView(QRectF(0, y, width, dateWheelHeight));
        wheel->setMinimumDate(minimum);
        wheel->setMaximumDate(maximum);
        // A custom range with no date yet leaves the wheel on its own default.
        if (shown)
            wheel->setDate(shown->date());
        container->addSubview(wheel);
        return wheel;
    };
    m_startDatePicker = makeWheel(0, m_customDateRange->startDate);
    m_endDatePicker = makeWheel(dateWheelHeight, m_customDateRange->endDate);
    // Each wheel says which end of the range it sets, above its date and clear of it.
    const auto caption = [&](qreal y, const char *key) {
        auto *label = new uik::UILabel(
            QRectF(kCaptionInset, y + kCaptionTop, width - 2 * kCaptionInset, kCaptionHeight));
        label->setFont(uik::UIFont::boldSystemFont(15));
        label->setTextColor(QColor(109, 109, 114));
        label->setText(localized(key));
        label->setUserInteractionEnabled(false);
        container->addSubview(label);
    };
    caption(0, "PICKER_DATE_RANGE_FROM");
    caption(dateWheelHeight, "PICKER_DATE_RANGE_TO");
    m_tableView->setTableFooterView(container);
    // Example: with the footer, content 900 high in a 600-high table scrolls by 300 so the wheels
    // end at the table's bottom; content that fits is not scrolled.
    const qreal overflow = m_tableView->contentSize().height() - m_tableView->bounds().height();
    if (overflow > 0)
        m_tableView->setContentOffset(QPointF(0, overflow), true);
    // Done appears even for a single choice, since choosing Custom no longer closes the panel;
    // true tells didSelectRow to keep it open.
    m_navigationItem.setRightBarButtonItem(m_doneItem);
    // The panel's bar is no navigation controller's: it takes the item's change only when shown it again.
    if (m_navigationBar)
        m_navigationBar->show(&m_navigationItem, std::nullopt);
    return true;
}

void PickerTextField::close()
{
    if (!m_panel)
        return;
    if (m_searchBar)
        m_searchBar->resignFirstResponder();
    // A date being typed gives up the keyboard too: hidden with the panel, it would hand it on to the next
    // field of the screen beneath, which would then take the keys meant for nothing.
    uik::giveUpKeys(*m_panel);
    // Held so the slide and its deletion still reach the panel after m_panel is cleared.
    QPointer<uik::UIView> panel = m_panel;
    // Forgotten at once, so that the picker can be shown again while this panel slides away; its screen
    // leaves the screen beneath with it.
    std::shared_ptr<uik::UIViewController> controller = std::exchange(m_panelController, nullptr);
    m_panel = nullptr;
    m_navigationBar = nullptr;
    m_titleLabel = nullptr;
    m_subtitleLabel = nullptr;
    m_tableView = nullptr;
    m_searchBar = nullptr;
    m_startDatePicker = nullptr;
    m_endDatePicker = nullptr;
    // The panel slides down by its own height from where it stands; after the slide its screen
    // leaves its parent and the panel is deleted.
    const QRectF frame = panel->frame();
    uik::Animator::shared().animate(
        platform::seconds(slideSeconds), panel, QStringLiteral("frame"),
        [panel, frame] { panel->setFrame(frame.translated(0, frame.height())); },
        [panel, controller](bool) {
            // The completion holds the controller alive until the slide ends.
            if (controller)
                controller->removeFromParent();
            delete panel.data();
        });
}

void PickerTextField::closeAndUpdateValue()
{
    // The wheels go with the panel: read them first.
    std::optional<QDate> wheelStart;
    std::optional<QDate> wheelEnd;
    if (m_startDatePicker && m_endDatePicker) {
        wheelStart = m_startDatePicker->date();
        wheelEnd = m_endDatePicker->date();
    }
    // Closed before anything is applied, so the panel goes even when nothing was chosen.
    close();
    // With nothing chosen the kept selection and text stay, yet valueChanged still goes out below.
    if (!m_editedItems.isEmpty()) {
        m_selectedItems = m_editedItems;
        QString text;
        if (m_type == dateRange) {
            // Date ranges are single choice, so the first edited item is the range.
            m_selectedDateRange = dateRangeOf(m_selectedItems.first());
            // The wheels' days are written into the shared custom preset itself, so the list keeps
            // them for the next opening.
            if (m_selectedDateRange && m_selectedDateRange == m_customDateRange && wheelStart && wheelEnd) {
                m_selectedDateRange->startDate = wheelStart->startOfDay();
                m_selectedDateRange->endDate = wheelEnd->startOfDay();
            }
            if (m_selectedDateRange) {
                // An open end is shown as today, filled with the start into the localized date
                // text.
                const std::optional<QDateTime> end
                    = m_selectedDateRange->endDate.value_or(QDate::currentDate().startOfDay());
                text = platform::formatLocalized(localized("PICKER_DATE_TEXT"),
                                                 {shortDate(m_selectedDateRange->startDate), shortDate(end)});
            }
        } else {
            QStringList texts;
            for (const QVariant &item : std::as_const(m_selectedItems))
                texts << textOf(item);
            // Other types join the chosen texts with commas, in the order they were chosen.
            text = texts.join(QStringLiteral(", "));
        }
        if (m_textField)
            m_textField->setText(text);
        if (m_arrowView)
            m_arrowView->setHidden(true);
        if (m_clearButton)
            m_clearButton->setHidden(false);
        // Only a real choice reaches the delegate; valueChanged goes out either way.
        if (auto owner = delegate())
            owner->pickerTextFieldDidSelectItems(*this, m_selectedItems);
    }
    sendActions(valueChanged);
}

// What the field, the search bar and the table ask.

bool PickerTextField::textFieldShouldBeginEditing()
{
    // An empty list opens nothing; false keeps the field from ever entering editing.
    if (!m_data.isEmpty())
        showPicker();
    return false;
}

bool PickerTextField::textFieldShouldClear()
{
    // The clear button empties the selection and sends valueChanged, without telling the delegate.
    clearSelection();
    sendActions(valueChanged);
    return false;
}

void PickerTextField::searchBarTextDidChange(const QString &text)
{
    const auto owner = delegate();
    // Custom search hands the text to the delegate, whose answer replaces the list when it
    // arrives; the last answer to arrive is what shows, and answers after the picker is gone are
    // dropped.
    if (m_isSearchCustom && owner && owner->respondsToSearchTextDidChange()) {
        QPointer<PickerTextField> self(this);
        owner->pickerTextFieldSearchTextDidChange(*this, text, [self](QVariantList items) {
            if (!self)
                return;
            self->m_filteredItems = std::move(items);
            if (self->m_tableView)
                self->m_tableView->reloadData();
        });
        return;
    }
    if (text.isEmpty()) {
        // Clearing the search brings back every item.
        m_filteredItems = m_data;
    } else {
        // A plain case-insensitive substring match on the shown text: never a query built from the text.
        m_filteredItems.clear();
        for (const QVariant &item : std::as_const(m_data)) {
            if (textOf(item).contains(text, Qt::CaseInsensitive))
                m_filteredItems << item;
        }
    }
    if (m_tableView)
        m_tableView->reloadData();
}

uik::UITableViewCell *PickerTextField::cellForRow(uik::UITableView &table, qint64 row)
{
    auto *cell = static_cast<PickerTableViewCell *>(table.dequeueReusableCell(cellIdentifier));
    // A row past the list, as after a quick reload, gets a plain cell.
    if (row < 0 || row >= m_filteredItems.size())
        return cell;
    const QVariant item = m_filteredItems.at(row);
    // Recorded so the image callback can tell whether the cell still shows this item.
    cell->setRepresentedItem(item);
    cell->textLabel()->setText(textOf(item));
    if (m_imageUrlPropertyName && m_type != listWithoutImages && m_imageLoader) {
        auto *picture = qobject_cast<uik::UIImageView *>(cell->contentView()->viewWithTag(rowImageTag));
        if (picture) {
            // Cleared first so a reused cell never shows the previous row's image while this one
            // loads.
            picture->setImage(std::nullopt);
            QPointer<PickerTableViewCell> target(cell);
            m_imageLoader(valueForKey(item, *m_imageUrlPropertyName).toString(),
                          [target, item](std::optional<platform::Image> image) {
                              // The cell may show another row by now.
                              if (!target || target->representedItem() != item)
                                  return;
                              if (auto *view = qobject_cast<uik::UIImageView *>(
                                      target->contentView()->viewWithTag(rowImageTag)))
                                  view->setImage(image ? std::optional(uik::UIImage(*image)) : std::nullopt);
                          });
        }
    }
    // The table's own row selection and the checkmark both follow m_editedItems, so a row scrolled
    // back into view shows its choice.
    const bool chosen = m_editedItems.contains(item);
    if (chosen)
        table.selectRow(uik::IndexPath {0, row}, false, uik::UITableView::ScrollPosition::none);
    cell->setAccessoryType(chosen ? uik::UITableViewCell::AccessoryType::checkmark
                                  : uik::UITableViewCell::AccessoryType::none);
    return cell;
}

void PickerTextField::updateCheckmarks()
{
    if (!m_tableView)
        return;
    // Only rows on screen are updated; others get their mark from cellForRow when they appear.
    for (const uik::IndexPath &path : m_tableView->indexPathsForVisibleRows()) {
        uik::UITableViewCell *cell = m_tableView->cellForRow(path);
        // A visible row past the list's end, left from before a filter, is skipped.
        if (!cell || path.row >= m_filteredItems.size())
            continue;
        const bool chosen = m_editedItems.contains(m_filteredItems.at(path.row));
        cell->setAccessoryType(chosen ? uik::UITableViewCell::AccessoryType::checkmark
                                      : uik::UITableViewCell::AccessoryType::none);
    }
}

void PickerTextField::didSelectRow(qint64 row)
{
    if (row < 0 || row >= m_filteredItems.size())
        return;
    const QVariant item = m_filteredItems.at(row);
    // In a single choice the row chosen before is let go first.
    if (!m_allowMultipleSelection)
        m_editedItems.clear();
    // An item already chosen is not added twice.
    if (!m_editedItems.contains(item))
        m_editedItems << item;
    updateCheckmarks();
    // The custom preset keeps the panel open for its wheels, multiple selection waits for Done,
    // and any other single choice closes and applies at once.
    if (showCustomDataRange() || m_allowMultipleSelection)
        return;
    closeAndUpdateValue();
}

void PickerTextField::didDeselectRow(qint64 row)
{
    if (row < 0 || row >= m_filteredItems.size())
        return;
    // Every copy of the item is removed from the edits.
    m_editedItems.removeAll(m_filteredItems.at(row));
    updateCheckmarks();
}

} // namespace velmorant
