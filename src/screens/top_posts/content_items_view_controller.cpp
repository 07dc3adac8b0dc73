/*
 * Shows one profile's ranked content items for the feature's platform, narrowed by a bar of
 * segmented filters and by a search panel that forms the top of the table. The panel holds
 * top-list buttons and one facet row per search field. loadView and buildSearchPanel build the
 * views, and viewDidLoad sets what each platform shows and creates the pickers. A load goes
 * checkLoginAndGetData, then getData, m_download and downloadCompleted, which rebuilds the filters
 * and calls reloadTableViewData. That method turns the filters, buttons and pickers into a
 * TopPostsSearch, queries the store into m_result, and feeds the facets back into the pickers.
 * Each table and photo-browser callback reads m_result or m_browserPhotos, and every control
 * callback holds only a weak pointer to the screen.
 */
#include "content_items_view_controller.h"

#include "content_item_row.h"
#include "content_items_table_view_cell.h"
#include "core/images/image_helper.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "photo_alone_share.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_refresh_control.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_text_field.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/settings/user_defaults.h"
#include "screens/detail/element_detail_view_controller.h"
#include "screens/detail/user_detail_view_controller.h"
#include "sharing/collage/collage_inputs.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "social/model/attachment.h"
#include "social/model/database_helper.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/controls/ui_segmented_control_unselectable.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/photo_browser/photo_browser_view_controller.h"
#include "ui_kit/picker/picker_text_field.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {

// Passed to setName in the constructor; the statistics events below are named by name() plus a
// suffix, and name() is also the source given with logged errors.
const QString kName = QStringLiteral("lunderwick");
// User-defaults flag set the first time a reload finds a photo; while it is true,
// reloadTableViewData does not show the collage tip again.
const QString kCollageTipKey = QStringLiteral("collageButtonTip");
// Looked up in a failed download's userInfo; when present, its value is logged under the parameter
// "Query".
const QString kQueryKey = QStringLiteral("com.kelvor:ErrorQueryKey");
// Registered once in loadView and used by viewForHeader to dequeue the header view that receives
// m_sectionHeader.
const QString kSectionHeaderIdentifier = QStringLiteral("ContentItemsTableSectionHeaderView");
/// The list's offset beyond which the search button brings the panel back rather than hiding it.
constexpr qreal kSearchRevealOffset = 10;
// The filter bar sits above the table, which starts at this height; the controls in it are inset 8
// on top and bottom, so they are 34 high.
constexpr qreal kFilterBarHeight = 50;
// A filter control gets this width per segment when it has no width of its own; for example, 3
// segments give 132.
constexpr qreal kSegmentWidth = 44;
// Each facet row shown in the search panel adds this much to the panel's height.
constexpr qreal kFacetRowHeight = 44;
// Height of the strip of top-list buttons; the buttons are inset 4 on top and bottom, so they are
// 36 high.
constexpr qreal kTopButtonsHeight = 44;
/// The corner of the top-list buttons: that of the green picture behind the selected one.
constexpr qreal kTopButtonCornerRadius = 10;
// Margin above the first item and below the last one in the search panel. With the buttons and
// three facet rows shown, the panel is 8 + 44 + 3 × 44 + 8 = 192 high.
constexpr qreal kSearchStackTop = 8;
// Left inset of the section header's title, also subtracted from the title's width.
constexpr qreal kHeaderSide = 15;
/// Between the list's title and what stands right of it in the section header.
constexpr qreal kHeaderGap = 10;
// The search button is pinned to the header's right edge at this width.
constexpr qreal kSearchButtonWidth = 110;

// Gives the default constructor the singleton in the same std::shared_ptr form the other
// constructor takes, so both paths store the manager alike.
std::shared_ptr<ContentItemManager> sharedManager()
{
    // The manager lives as long as the app; the screen only borrows it.
    return std::shared_ptr<ContentItemManager>(&ContentItemManager::sharedInstance(), [](ContentItemManager *) { });
}

/// The content type a "Type" value selects, none for "All".
std::optional<qint16> contentTypeOf(const TopElementFilterValue &value)
{
    // Only a predicate whose format mentions contentItem.type and that has an argument counts; the
    // first argument is read as an int. A value with no predicate, another format or no arguments
    // gives nullopt, and currentSearch then leaves the content type unset.
    if (!value.predicate || !value.predicate->format.contains(QLatin1String("contentItem.type"))
        || value.predicate->arguments.isEmpty())
        return std::nullopt;
    return qint16(value.predicate->arguments.first().toInt());
}

// Builds the map the tag picker shows: createPickers names "name" its text key and "pictureUrl"
// its image key, and currentSearch reads "rowId" back with valueForKey. A missing name or picture
// URL becomes an empty string.
QVariantMap pickerItem(const Profile &profile)
{
    return {{QStringLiteral("name"), profile.name.value_or(QString())},
            {QStringLiteral("pictureUrl"), profile.pictureUrl.value_or(QString())},
            {QStringLiteral("rowId"), QVariant::fromValue(profile.rowId)}};
}

// Hashtag and place pickers have no text key, so their items are plain strings, which
// currentSearch reads back with toString.
QVariantList variantList(const QStringList &texts)
{
    QVariantList list;
    for (const QString &text : texts)
        list.append(text);
    return list;
}

} // namespace

// Uses the shared manager both for the filters and for the download, which asks the singleton to
// start downloading for the given profile.
ContentItemsViewController::ContentItemsViewController()
    : ContentItemsViewController(sharedManager(), [](const Profile &profile,
                                                     ContentItemManager::CountCompletion completion) {
        ContentItemManager::sharedInstance().startDownloadWithProfile(profile, std::move(completion));
    })
{
}

// m_download is only called from getData; its completion carries a count, which getData ignores,
// and an optional error.
ContentItemsViewController::ContentItemsViewController(std::shared_ptr<ContentItemManager> manager,
                                                       Download download)
    : m_manager(std::move(manager))
    , m_download(std::move(download))
{
    setName(kName);
    setTopElementManager(m_manager);
    // Computed once from the screen's width when the controller is made, not on each layout pass;
    // fillCell and animateFanBarLoading cap every bar by it.
    m_fanBarMaxWitdh = top_posts::fanBarMaxWidth(AppUI::isPad(), uik::UIScreen::bounds().width());
    // Adapts ImageHelper's callback, which also hands over raw bytes, to the two-argument
    // PictureCompletion that fillCell's picture requests expect; the bytes are dropped.
    m_pictureLoader = [](const QString &url, const QSizeF &size, PictureCompletion completion) {
        ImageHelper::sharedInstance().downloadWithURL(
            url, size, true, true,
            [completion = std::move(completion)](std::optional<platform::Image> image, OptionalError error,
                                                 QByteArray) { completion(std::move(image), std::move(error)); });
    };
}

ContentItemsViewController::~ContentItemsViewController() = default;

// Needs the controller to be owned by a std::shared_ptr already, since shared_from_this has no
// owner to share otherwise. Every callback in this file captures the weak pointer and locks it, so
// a callback that fires after the screen is gone does nothing.
std::weak_ptr<ContentItemsViewController> ContentItemsViewController::weakSelf()
{
    return std::static_pointer_cast<ContentItemsViewController>(shared_from_this());
}

void ContentItemsViewController::loadView()
{
    // The base class must run first so that view() exists before the subviews are added to it.
    FeatureViewController::loadView();
    uik::UIView *root = view();
    root->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("BgPattern.png")));
    const auto self = weakSelf();

    // Holds the three filter controls; all start hidden and createFilters chooses which of them to
    // show.
    m_filterView = new uik::UIView();
    m_filterView->setBackgroundColor(AppUI::color(AppUI::PaletteColor::primary));
    root->addSubview(m_filterView);
    // Each control passes itself to filter(), which finds its position in
    // m_filterSegmentedControls to learn which filter changed.
    for (QPointer<UISegmentedControlUnselectable> *control : {&m_filterLeft, &m_filterCenter, &m_filterRight}) {
        *control = new UISegmentedControlUnselectable({}, true);
        (*control)->setTintColor(Qt::white);
        // The selected segment is filled white: its picture takes the bar's colour.
        (*control)->setTitleAttributes(AppUI::font(AppUI::fontNameBold(), 13), Qt::white,
                                       AppUI::color(AppUI::PaletteColor::primary));
        (*control)->setHidden(true);
        m_filterView->addSubview(*control);
        // Captured as a plain pointer so the action can hand the exact control to filter().
        UISegmentedControlUnselectable *sender = *control;
        (*control)->addAction(uik::UIControl::valueChanged, [self, sender](uik::UIControl &) {
            if (auto screen = self.lock())
                screen->filter(sender);
        }, sender);
    }

    // The table shows m_result; its data source and delegate are set at the end of viewDidLoad.
    m_table = new uik::UITableView();
    m_table->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("BgPattern.png")));
    m_table->setShowsSeparators(false);
    root->addSubview(m_table);
    // The profile-picture button is wired once when a cell is made, and reused cells keep that
    // action. Since one button serves many rows through reuse, showProfileDetail finds the row
    // from the button's position instead of from a stored index.
    m_table->registerCell(ContentItemsTableViewCell::reuseIdentifier, [self](const QString &) {
        auto *cell = new ContentItemsTableViewCell();
        uik::UIButton *picture = cell->profilePictureButton();
        picture->addAction(
            uik::UIControl::touchUpInside,
            [self, picture](uik::UIControl &) {
                if (auto screen = self.lock())
                    screen->showProfileDetail(picture);
            },
            picture);
        return cell;
    });
    // The no-results cell gets its button action later, in cellForRow, the first time it is
    // filled.
    m_table->registerCell(ContentItemsNoResultsTableViewCell::reuseIdentifier,
                          [](const QString &) { return new ContentItemsNoResultsTableViewCell(); });
    // Plain header views; their content is the single m_sectionHeader that viewForHeader adds.
    m_table->registerHeaderFooterView(kSectionHeaderIdentifier, [](const QString &identifier) {
        return new uik::UITableViewHeaderFooterView(identifier);
    });
    // The content of the section header: the list's title, whether a search narrows it, and the search
    // button. It waits out of sight until the list shows its header.
    m_sectionHeader = new uik::UIView();
    // The same view object is given to each header the table asks for, so its title and search
    // button keep their state across header reuse.
    m_sectionHeader->setBackgroundColor(QColor(245, 245, 245));
    m_sectionHeader->setHidden(true);
    root->addSubview(m_sectionHeader);
    m_titleLabel = new uik::UILabel();
    m_titleLabel->setFont(AppUI::font(AppUI::fontNameCondensedBold(), 15));
    m_titleLabel->setTextColor(Qt::darkGray);
    m_sectionHeader->addSubview(m_titleLabel);
    m_searchActiveStateLabel = new uik::UILabel();
    m_searchActiveStateLabel->setFont(AppUI::font(AppUI::fontNameBold(), 10));
    m_searchActiveStateLabel->setTextColor(Qt::white);
    m_searchActiveStateLabel->setBackgroundColor(AppUI::textHighlightedColor());
    m_searchActiveStateLabel->setTextAlignment(Qt::AlignCenter);
    // Shown by reloadTableViewData only while the facets say a search is active.
    m_searchActiveStateLabel->setHidden(true);
    m_sectionHeader->addSubview(m_searchActiveStateLabel);
    // Toggles the search panel in or out of view through showHideSearch.
    m_searchButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_searchButton->setTitleFont(AppUI::font(AppUI::fontNameBold(), 13));
    m_searchButton->setTitleColor(Qt::white);
    m_searchButton->setBackgroundColor(AppUI::textHighlightedColor());
    m_sectionHeader->addSubview(m_searchButton);
    m_searchButton->addAction(uik::UIControl::touchUpInside, [self](uik::UIControl &) {
        if (auto screen = self.lock())
            screen->showHideSearch();
    }, m_searchButton.data());

    // Must follow the table's creation, because the panel becomes the table's header view.
    buildSearchPanel();

    // Pulling the list down calls dropViewDidBeginRefreshing, which reloads after a short delay.
    m_refreshControl = new uik::UIRefreshControl();
    m_table->setRefreshControl(m_refreshControl);
    m_refreshControl->addAction(uik::UIControl::valueChanged, [self](uik::UIControl &) {
        if (auto screen = self.lock())
            screen->dropViewDidBeginRefreshing();
    }, m_refreshControl.data());
}

// Builds the table header: a strip of top-list buttons above one row per facet. viewDidLoad
// decides which pieces are hidden, and layOutSearchPanel stacks the visible ones.
void ContentItemsViewController::buildSearchPanel()
{
    const auto self = weakSelf();
    // The panel is the top of the list: it scrolls away with the rows.
    m_searchView = new uik::UIView();
    m_searchView->setClipsToBounds(true);
    m_searchView->setBackgroundColor(QColor(235, 235, 235));
    m_table->setTableHeaderView(m_searchView);
    m_topButtonsView = new uik::UIView();
    m_searchView->addSubview(m_topButtonsView);
    // One button per slot in m_topButtons; topLikedButton, topCommentedButton and topSharedButton
    // are read from there when the search and the title are built.
    for (std::size_t i = 0; i < m_topButtons.size(); ++i) {
        auto *button = new uik::UIButton(uik::UIButton::ButtonType::custom);
        button->setTitleFont(AppUI::font(AppUI::fontNameBold(), 13));
        button->setTitleColor(Qt::darkGray);
        button->setTitleColor(Qt::white, uik::UIControl::selected);
        // The button takes the rounded shape of its selected picture, which keeps its corners when it stretches.
        button->setBackgroundColor(Qt::white);
        button->layer().cornerRadius = kTopButtonCornerRadius;
        // The insets are one more than the corner radius, 11 on each side, so the rounded corners
        // stay unstretched. When the picture is missing, the selected state has no background
        // picture.
        const std::optional<uik::UIImage> green = uik::UIImage::named(QStringLiteral("ButtonGreen.png"));
        button->setBackgroundImage(green ? std::optional(green->resizableImage(
                                                  {kTopButtonCornerRadius + 1, kTopButtonCornerRadius + 1,
                                                   kTopButtonCornerRadius + 1, kTopButtonCornerRadius + 1}))
                                            : std::nullopt,
                                   uik::UIControl::selected);
        // Each tap goes to showTopList, which toggles this button and deselects the others.
        button->addAction(uik::UIControl::touchUpInside, [self, button](uik::UIControl &) {
            if (auto screen = self.lock())
                screen->showTopList(button);
        }, button);
        m_topButtonsView->addSubview(button);
        m_topButtons[i] = button;
    }
    // Indexed by facet, so the order of these names must follow the facet numbering that
    // m_facetRows and m_pickers use.
    static const char *const icons[facetCount]
        = {"MediaTypePhoto.png", "Hashtags-Icon.png", "Relationships-Icon.png", "Followers-Icon.png",
           "BestTimeToPost-Icon.png", "SearchBold.png"};
    // A row is made for every facet, visible or not; viewDidLoad hides the ones the platform
    // lacks.
    for (int facet = 0; facet < facetCount; ++facet) {
        FacetRow &row = m_facetRows[facet];
        row.view = new uik::UIView();
        row.icon = new uik::UIImageView();
        row.icon->setImage(uik::UIImage::named(QString::fromLatin1(icons[facet])));
        row.icon->setContentMode(uik::ContentMode::center);
        row.icon->layer().cornerRadius = 5;
        row.icon->layer().borderWidth = 2;
        row.icon->layer().borderColor = Qt::white;
        row.icon->setBackgroundColor(AppUI::textHighlightedColor());
        row.view->addSubview(row.icon);
        row.field = new uik::UITextField();
        row.field->setBackgroundColor(Qt::white);
        row.view->addSubview(row.field);
        m_searchView->addSubview(row.view);
    }
}

// Completes the screen for the feature's platform: texts, which facet rows and buttons show,
// pickers, the text field's behaviour, the collage button, and finally the table's data source and
// delegate.
void ContentItemsViewController::viewDidLoad()
{
    FeatureViewController::viewDidLoad();
    const auto self = weakSelf();
    const Platform platform = feature_screen::platformOfFeature(feature());

    m_searchButton->setImage(uik::UIImage::named(QStringLiteral("SearchBold.png"))
                                 ->withRenderingMode(uik::UIImage::RenderingMode::alwaysTemplate));
    m_searchButton->setTintColor(Qt::white);
    m_searchButton->setImageEdgeInsets(uik::EdgeInsets {0, -12, 0, 0});
    m_searchButton->setTitle(Utils::getLocalizedString(QStringLiteral("CONTENT_ITEMS_SEARCH_BUTTON")));
    m_searchActiveStateLabel->setText(
        Utils::getLocalizedString(QStringLiteral("CONTENT_ITEMS_SEARCH_ACTIVE_LABEL")).toUpper());
    m_titleLabel->setText(TopPostsQuery::getListTitleWithStringKeyPart(QString(), qint32(platform)).value_or(QString()));

    topLikedButton()->setTitle(Utils::getLocalizedString(QStringLiteral("CONTENT_ITEMS_TOP_LIKED_BUTTON")));
    topCommentedButton()->setTitle(
        Utils::getLocalizedString(QStringLiteral("CONTENT_ITEMS_TOP_COMMENTED_BUTTON")));
    topSharedButton()->setTitle(Utils::getLocalizedString(
        platform == Platform::twitter ? QStringLiteral("CONTENT_ITEMS_TOP_SHARED_BUTTON_TWITTER")
                                      : QStringLiteral("CONTENT_ITEMS_TOP_SHARED_BUTTON")));
    // On Instagram the top-list buttons are hidden, and reloadTableViewData forces chronological
    // order there as well; Twitter has no top-commented button.
    m_topButtonsView->setHidden(platform == Platform::instagram);
    topCommentedButton()->setHidden(platform == Platform::twitter);
    searchByAlbumView()->setHidden(platform != Platform::facebook);
    searchByTagView()->setHidden(platform == Platform::facebook || platform == Platform::instagram);
    searchByPlaceView()->setHidden(platform == Platform::instagram);

    // createPickers skips any facet row already hidden, so it must follow the visibility settings
    // above. A skipped row leaves its m_pickers slot null, and currentSearch and applyFacets
    // ignore null slots.
    createPickers();

    // Each edit goes through searchByText, which reloads only when top_posts::isSearchText accepts
    // the text; pressing return reloads unconditionally.
    uik::UITextField *field = textSearchTextField();
    field->setPlaceholder(Utils::getLocalizedString(QStringLiteral("CONTENT_ITEMS_SEARCH_TEXT")));
    field->setPlaceholderColor(Qt::darkGray);
    field->setClearButtonMode(uik::UITextField::ViewMode::always);
    field->addAction(uik::UIControl::editingChanged, [self](uik::UIControl &) {
        if (auto screen = self.lock())
            screen->searchByText();
    }, field);
    // The field is passed as the sender, so reloadTableViewData neither logs a picker search nor
    // scrolls the search panel. The field then gives up focus.
    field->shouldReturn = [self](uik::UITextField &edited) {
        if (auto screen = self.lock())
            screen->reloadTableViewData(&edited);
        edited.resignFirstResponder();
        return false;
    };
    // While the text is edited, a tap anywhere on the screen ends the editing.
    field->didBeginEditing = [self](uik::UITextField &) {
        auto screen = self.lock();
        // A second begin of editing while the tap recognizer exists would add another one; the
        // check keeps it to one per editing session.
        if (!screen || screen->m_endEditingTap)
            return;
        screen->m_endEditingTap = std::make_shared<uik::UIGestureRecognizer>();
        screen->m_endEditingTap->addTarget([self](uik::UIGestureRecognizer &) {
            if (auto tapped = self.lock())
                tapped->textSearchTextField()->resignFirstResponder();
        });
        screen->view()->addGestureRecognizer(screen->m_endEditingTap);
    };
    field->didEndEditing = [self](uik::UITextField &) {
        auto screen = self.lock();
        if (!screen || !screen->m_endEditingTap)
            return;
        // std::exchange empties the member before the recognizer is removed, so the next editing
        // session creates a fresh one.
        screen->view()->removeGestureRecognizer(std::exchange(screen->m_endEditingTap, nullptr));
    };
    // The keyboard's toolbar ends editing the same way a tap outside the field does.
    AppUI::addToolbarToKeyboardWithTextControl(field, [self] {
        if (auto screen = self.lock())
            screen->textSearchTextField()->resignFirstResponder();
    });
    // Clears the text itself, then re-runs the text search. Whether the list reloads for the
    // now-empty text depends on top_posts::isSearchText.
    field->shouldClear = [self](uik::UITextField &cleared) {
        cleared.setText(QString());
        if (auto screen = self.lock())
            screen->searchByText();
        cleared.resignFirstResponder();
        return false;
    };

    // Disabled until a reload finds at least one item of type 1, which this file treats as photos.
    auto *collage = AppUI::getOverlayButton();
    collage->setImage(uik::UIImage::named(QStringLiteral("ShareableContentButtonCollage.png")));
    collage->setEnabled(false);
    collage->addAction(uik::UIControl::touchUpInside, [self](uik::UIControl &) {
        if (auto screen = self.lock()) {
            // Logged before the segue so the event is recorded even if the collage screen cannot
            // open.
            StatisticsHelper::logActionEvent(screen->name() + QStringLiteral("CollageButton"));
            screen->openCollage();
        }
    }, collage);
    m_collageButton = collage;
    addOverlayButton(collage);

    // Both roles are filled by this controller; the table callbacks below read m_result, which
    // reloadTableViewData fills.
    m_table->setDataSource(std::static_pointer_cast<uik::UITableViewDataSource>(
        std::static_pointer_cast<ContentItemsViewController>(shared_from_this())));
    m_table->setDelegate(std::static_pointer_cast<uik::UITableViewDelegate>(
        std::static_pointer_cast<ContentItemsViewController>(shared_from_this())));
}

// Creates a PickerTextField over the text field of each visible facet row, from the table of specs
// below. The text and image property names tell the picker which map keys to show, and a null name
// means the items are plain strings. Hashtags and tags allow several selections, while album,
// place and date allow one.
void ContentItemsViewController::createPickers()
{
    struct PickerSpec
    {
        Facet facet;
        qint32 type;
        const char *placeholder;
        const char *noResults; // none for the dates
        const char *name;
        const char *textProperty;
        const char *imageProperty;
        bool multiple;
    };
    static const PickerSpec specs[] = {
        {album, PickerTextField::list, "CONTENT_ITEMS_SEARCH_ALBUM", "CONTENT_ITEMS_SEARCH_ALBUM_NO_RESULTS",
         "Album", "name", nullptr, false},
        {hashtag, PickerTextField::listWithoutImages, "CONTENT_ITEMS_SEARCH_HASHTAG",
         "CONTENT_ITEMS_SEARCH_HASHTAG_NO_RESULTS", "Hashtag", nullptr, nullptr, true},
        {place, PickerTextField::listWithoutImages, "CONTENT_ITEMS_SEARCH_PLACE",
         "CONTENT_ITEMS_SEARCH_PLACE_NO_RESULTS", "Place", nullptr, nullptr, false},
        {tag, PickerTextField::list, "CONTENT_ITEMS_SEARCH_TAG", "CONTENT_ITEMS_SEARCH_TAG_NO_RESULTS", "Tag",
         "name", "pictureUrl", true},
        {date, PickerTextField::dateRange, "CONTENT_ITEMS_SEARCH_DATE", nullptr, "Date", nullptr, nullptr, false},
    };
    const auto self = weakSelf();
    for (const PickerSpec &spec : specs) {
        // A hidden row gets no picker at all, so its facet takes no part in the search.
        if (m_facetRows[spec.facet].view->isHidden())
            continue;
        auto *picker = new PickerTextField(
            m_facetRows[spec.facet].field, spec.type,
            Utils::getLocalizedString(QString::fromLatin1(spec.placeholder)),
            spec.noResults ? std::optional(Utils::getLocalizedString(QString::fromLatin1(spec.noResults)))
                           : std::nullopt,
            QColor(Qt::darkGray));
        // This name is what reloadTableViewData logs as the "Parameter" of a search made through
        // this picker.
        picker->setName(QString::fromLatin1(spec.name));
        if (spec.textProperty)
            picker->setTextPropertyName(QString::fromLatin1(spec.textProperty));
        if (spec.imageProperty)
            picker->setImageUrlPropertyName(QString::fromLatin1(spec.imageProperty));
        picker->setAllowMultipleSelection(spec.multiple);
        // Passing the picker as the sender makes reloadTableViewData log a search event and leave
        // the panel's scroll position alone.
        picker->addAction(uik::UIControl::valueChanged, [self, picker](uik::UIControl &) {
            if (auto screen = self.lock())
                screen->reloadTableViewData(picker);
        }, picker);
        // m_pickers holds each picker through a QPointer, so a destroyed picker reads as null
        // wherever its slot is checked.
        m_pickers[spec.facet] = picker;
    }
}

// Does nothing until loadView has built the table. The filter controls are placed left to right
// from x = 10 with gaps of 10, each at its own width, or at 44 per segment when it has none yet.
void ContentItemsViewController::viewDidLayoutSubviews()
{
    FeatureViewController::viewDidLayoutSubviews();
    if (!m_table)
        return;
    const QRectF bounds = view()->bounds();
    m_filterView->setFrame(QRectF(0, 0, bounds.width(), kFilterBarHeight));
    qreal x = 10;
    for (UISegmentedControlUnselectable *control : {m_filterLeft.data(), m_filterCenter.data(), m_filterRight.data()}) {
        // createFilters hides the controls it does not use, so only those in
        // m_filterSegmentedControls are placed.
        if (control->isHidden())
            continue;
        const qreal width = control->frame().width() > 0 ? control->frame().width()
                                                         : kSegmentWidth * control->numberOfSegments();
        control->setFrame(QRectF(x, 8, width, kFilterBarHeight - 16));
        x += width + 10;
    }
    // The last control keeps to the right edge, as the left one keeps to the left.
    if (m_filterSegmentedControls.size() > 1) {
        // For example, in a 375-wide view with two controls of 132, the left one stays at 10 and
        // the last moves to 375 − 10 − 132 = 233.
        UISegmentedControlUnselectable *last = m_filterSegmentedControls.last();
        last->setFrame(QRectF(bounds.width() - 10 - last->frame().width(), 8, last->frame().width(),
                              kFilterBarHeight - 16));
    }
    // The table fills everything below the filter bar.
    m_table->setFrame(QRectF(0, kFilterBarHeight, bounds.width(), bounds.height() - kFilterBarHeight));
    layOutSectionHeader();
    layOutSearchPanel();
}

// The search mark is 64 wide at width − 180, so it ends 6 before the 110-wide search button. In a
// 375-wide header the button starts at 265 and the mark at 195. The title then runs from 15 to 185
// when the mark is shown, and to 255 when it is not.
void ContentItemsViewController::layOutSectionHeader()
{
    // Pinned to the header's left and right edges, as high as the header.
    const qreal width = m_table->frame().width();
    m_sectionHeader->setFrame(QRectF(0, 0, width, sectionHeaderHeight));
    m_searchButton->setFrame(QRectF(width - kSearchButtonWidth, 0, kSearchButtonWidth, sectionHeaderHeight));
    m_searchActiveStateLabel->setFrame(QRectF(width - 180, 8, 64, 16));
    // The title has the room up to the search button, or up to the mark of an active search.
    const qreal titleEnd = (m_searchActiveStateLabel->isHidden() ? m_searchButton->frame().left()
                                                                 : m_searchActiveStateLabel->frame().left())
        - kHeaderGap;
    m_titleLabel->setFrame(QRectF(kHeaderSide, 0, titleEnd - kHeaderSide, sectionHeaderHeight));
}

// Stacks the visible pieces of the search panel from the top margin down and resizes the panel to
// fit them.
void ContentItemsViewController::layOutSearchPanel()
{
    const qreal width = view()->bounds().width();
    qreal y = kSearchStackTop;
    if (!m_topButtonsView->isHidden()) {
        m_topButtonsView->setFrame(QRectF(0, y, width, kTopButtonsHeight));
        std::vector<uik::UIButton *> shown;
        for (const auto &button : m_topButtons) {
            if (!button->isHidden())
                shown.push_back(button);
        }
        // The visible buttons share the width minus 15 on each side and 10 between neighbours. For
        // 375 points and three buttons, each is (375 − 30 − 20) / 3 ≈ 108.3; for the two on
        // Twitter, each is 167.5.
        const qreal buttonWidth = (width - 30 - 10 * qreal(shown.size() - 1)) / qreal(shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i]->setFrame(QRectF(15 + qreal(i) * (buttonWidth + 10), 4, buttonWidth, kTopButtonsHeight - 8));
        y += kTopButtonsHeight;
    }
    for (const FacetRow &row : m_facetRows) {
        if (row.view->isHidden())
            continue;
        row.view->setFrame(QRectF(0, y, width, kFacetRowHeight));
        row.icon->setFrame(QRectF(15, 6, 32, 32));
        row.field->setFrame(QRectF(55, 6, width - 70, 32));
        y += kFacetRowHeight;
    }
    // The list places the panel; a panel of another height changes where every row lies.
    const qreal height = y + kSearchStackTop;
    if (m_searchView->frame().height() != height) {
        m_searchView->setFrame(QRectF(m_searchView->frame().topLeft(), QSizeF(width, height)));
        // Reloading only when the height actually changes keeps every layout pass from reloading
        // the table.
        m_table->reloadData();
    }
}

// The first appearance with m_feedShouldBeLoaded set starts a load and clears the flag, so later
// appearances skip it. Otherwise a pending modal view opens after 6 seconds, but not on a pad.
void ContentItemsViewController::viewWillAppear(bool animated)
{
    FeatureViewController::viewWillAppear(animated);
    if (m_feedShouldBeLoaded) {
        m_feedShouldBeLoaded = false;
        setRefreshing(true);
        showLoadingScreen();
        checkLoginAndGetData();
    } else if (modalViewShouldBeOpened() && !AppUI::isPad()) {
        openModalViewAfterDelay(6.0);
    }
}

// The timing event started here is stopped only in downloadCompleted on success. Without a
// profile, a default Profile is downloaded for.
void ContentItemsViewController::getData()
{
    stopScheduledActions();
    StatisticsHelper::logTimeEventStart(name() + QStringLiteral("Loading"), true);
    const auto self = weakSelf();
    m_download(profile().value_or(Profile()), [self](qint32, OptionalError error) {
        auto screen = self.lock();
        if (!screen)
            return;
        // The loading screen is hidden first, and only once that finishes does downloadCompleted
        // fill the list.
        screen->hideLoadingScreenWithCompletionHandler([self, error] {
            if (auto shown = self.lock())
                shown->downloadCompleted(error);
        });
    });
}

void ContentItemsViewController::loadFailed()
{
    // No download was asked for: its end would have stopped the spinner.
    setRefreshing(false);
}

// Every change of the spinner also refreshes the empty row, whose text depends on whether a
// refresh is running.
void ContentItemsViewController::setRefreshing(bool refreshing)
{
    if (refreshing)
        m_refreshControl->beginRefreshing();
    else
        m_refreshControl->endRefreshing();
    emptyRowFollowsRefreshing();
}

void ContentItemsViewController::emptyRowFollowsRefreshing()
{
    // The one row of an empty list says whether tweets are on their way.
    if (m_result.isEmpty())
        m_table->reloadData();
}

// On error the spinner stops, the error is logged and shown, and the list keeps its previous rows
// and filters. On success the filters are rebuilt from the manager before reloadTableViewData
// reads them.
void ContentItemsViewController::downloadCompleted(OptionalError error)
{
    setRefreshing(false);
    if (error) {
        QVariantMap parameters;
        if (error->userInfo.contains(kQueryKey))
            parameters.insert(QStringLiteral("Query"), error->userInfo.value(kQueryKey));
        StatisticsHelper::logErrorEvent(name(), parameters);
        StatisticsHelperSwift::logError(error, name(), QStringLiteral("User content data retrieval"), false);
        AlertViewController::showError(*error, name(), false);
        return;
    }
    StatisticsHelper::logTimeEventStop(name() + QStringLiteral("Loading"));
    // Must come before the reload: reloadTableViewData reads the selected segment of each filter
    // control created here.
    createFilters();
    // Known before the rows are filled: on the first load ever every tweet is new, and none is marked so.
    setIsFirstTime(contentLoadedWithEventParamters(std::nullopt));
    reloadTableViewData(nullptr);
    StatisticsHelper::appSuccessfullyUsed();
    setModalViewShouldBeOpened(true);
    openModalViewAfterDelay(8.0);
    // Runs after the rows are filled, so prepareForSegue gives the collage screen the photos of
    // the fresh m_result.
    if (DeepLinkManager::shared().getNextPathComponentWithAllowedElements({QStringLiteral("collage")})
        == QStringLiteral("collage"))
        openCollage();
}

// Maps the manager's filters onto the three controls: one filter uses the centre control, two use
// the left and right ones, and any other count starts from all three. The list is then trimmed to
// the number of filters, so zero filters leave no control shown.
void ContentItemsViewController::createFilters()
{
    m_filters = m_manager->filters();
    for (UISegmentedControlUnselectable *control : {m_filterLeft.data(), m_filterCenter.data(), m_filterRight.data()})
        control->setHidden(true);
    if (m_filters.size() == 2)
        m_filterSegmentedControls = {m_filterLeft, m_filterRight};
    else if (m_filters.size() == 1)
        m_filterSegmentedControls = {m_filterCenter};
    else
        m_filterSegmentedControls = {m_filterLeft, m_filterCenter, m_filterRight};
    while (m_filterSegmentedControls.size() > m_filters.size())
        m_filterSegmentedControls.removeLast();

    for (qsizetype i = 0; i < m_filters.size(); ++i) {
        const TopElementFilter &filter = *m_filters.at(i);
        UISegmentedControlUnselectable *control = m_filterSegmentedControls.at(i);
        control->setDisabledStateTintColor(Qt::lightGray);
        control->removeAllSegments();
        for (qsizetype v = 0; v < filter.values.size(); ++v) {
            const TopElementFilterValue &value = *filter.values.at(v);
            // A segment shows a picture named after its filter and value when one exists, for
            // example "FilterTypeAll.png" for a filter "Type" with a value "All"; otherwise it
            // shows the value's name.
            const auto image = uik::UIImage::named(QStringLiteral("Filter%1%2.png").arg(filter.name, value.name));
            if (image)
                control->insertSegment(*image, int(v));
            else
                control->insertSegment(value.name, int(v));
            control->setEnabledForSegment(value.isEnabled, int(v));
        }
        // The control is made unselectable exactly when the filter has a default value.
        control->setIsUnselectable(filter.defaultValue != nullptr);
        control->setSelectedSegmentIndex(filter.defualtSelectedValueIndex);
        control->setHidden(false);
        const UISegmentedControlUnselectable *first = m_filterSegmentedControls.first();
        // The first control gets 44 per segment, and each other control is scaled by its share of
        // the first one's segments. With 3 and 2 segments that is 132 and 132 × 2 / 3 = 88, so
        // every control ends up at 44 per segment.
        const qreal firstWidth = kSegmentWidth * first->numberOfSegments();
        control->setFrame(QRectF(control->frame().topLeft(),
                                 QSizeF(i == 0 ? firstWidth
                                               : firstWidth * control->numberOfSegments() / first->numberOfSegments(),
                                        kFilterBarHeight - 16)));
    }
    // Forces an immediate layout so that viewDidLayoutSubviews places the controls at their new
    // widths and visibility before the rows are shown.
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
}

// Index −1 is outside every filter's values, so reloadTableViewData treats each filter as having
// no value selected.
void ContentItemsViewController::resetFilters()
{
    for (UISegmentedControlUnselectable *control : m_filterSegmentedControls)
        control->setSelectedSegmentIndex(-1);
}

// Ignores a control not in the current filter list. Changing the order filter drops any top-list
// selection, just as showTopList sets the order filter to its first value. The event logs "All"
// when no segment is selected.
void ContentItemsViewController::filter(UISegmentedControlUnselectable *sender)
{
    const qsizetype index = m_filterSegmentedControls.indexOf(sender);
    if (index < 0 || index >= m_filters.size())
        return;
    const TopElementFilter &changed = *m_filters.at(index);
    if (changed.name == TopElementManager::orderFilter()->name)
        resetTopListButtons();
    const int selected = sender->selectedSegmentIndex();
    const QString value = selected >= 0 && selected < changed.values.size() ? changed.values.at(selected)->name
                                                                             : QStringLiteral("All");
    StatisticsHelper::logActionEvent(name() + QStringLiteral("Filter"),
                                     {{QStringLiteral("Filter"), changed.name}, {QStringLiteral("Value"), value}});
    reloadTableViewData(sender);
}

// A tap on the selected button only deselects it. A tap on another selects it alone and sets the
// order filter's control to its first segment, so the top list and the order agree.
void ContentItemsViewController::showTopList(uik::UIButton *sender)
{
    if (sender->isSelected()) {
        sender->setSelected(false);
    } else {
        resetTopListButtons();
        sender->setSelected(true);
        for (qsizetype i = 0; i < m_filters.size(); ++i) {
            if (m_filters.at(i)->name == TopElementManager::orderFilter()->name)
                m_filterSegmentedControls.at(i)->setSelectedSegmentIndex(0);
        }
    }
    // The button as sender makes the reload hide the search panel with an animation, unless a
    // search must stay in view.
    reloadTableViewData(sender);
}

void ContentItemsViewController::resetTopListButtons()
{
    for (const auto &button : m_topButtons)
        button->setSelected(false);
}

// Text the helper does not accept as a search leaves the list as it is, so the list does not
// reload on every keystroke.
void ContentItemsViewController::searchByText()
{
    if (top_posts::isSearchText(textSearchTextField()->text()))
        reloadTableViewData(textSearchTextField());
}

// Offset zero brings the whole search panel, the table header, into view.
void ContentItemsViewController::showSearchAnimated(bool animated)
{
    m_table->setContentOffset(QPointF(0, 0), animated);
}

// Scrolling by exactly the panel's height leaves the section header at the top; for a 192-high
// panel the offset is 192.
void ContentItemsViewController::hideSearchAnimated(bool animated)
{
    m_table->setContentOffset(QPointF(0, m_searchView->frame().height()), animated);
}

void ContentItemsViewController::showHideSearch()
{
    // An offset over 10 means the panel is at least partly scrolled away, so the button brings it
    // back; otherwise the button hides it.
    if (m_table->contentOffset().y() > kSearchRevealOffset)
        showSearchAnimated(true);
    else
        hideSearchAnimated(true);
}

bool ContentItemsViewController::isSearchShown() const
{
    // True while any part of the panel is in view; false before the table exists.
    return m_table && m_table->contentOffset().y() < m_searchView->frame().height();
}

// Builds the search from the state reloadTableViewData has just gathered and from each existing
// picker. When more than one selected value names a content type, the last one wins. Album and
// place take only the first selected item, while hashtags and tags take all. Dates count only when
// a range is chosen, and the sort term comes from the first selected top-list button in liked,
// commented, shared order; with none selected it keeps TopPostsSearch's default.
TopPostsSearch ContentItemsViewController::currentSearch() const
{
    TopPostsSearch search;
    for (const auto &value : m_selectedFilterValues) {
        if (const auto type = contentTypeOf(*value))
            search.contentType = type;
    }
    search.chronological = m_isChronologicalOrderSelected;
    search.text = textSearchTextField()->text();
    if (PickerTextField *picker = m_pickers[album]; picker && !picker->selectedItems().isEmpty())
        search.album = PickerTextField::valueForKey(picker->selectedItems().first(), QStringLiteral("rowId"))
                           .value<RowId>();
    if (PickerTextField *picker = m_pickers[hashtag]) {
        for (const QVariant &item : picker->selectedItems())
            search.hashtags.append(item.toString());
    }
    if (PickerTextField *picker = m_pickers[place]; picker && !picker->selectedItems().isEmpty())
        search.place = picker->selectedItems().first().toString();
    if (PickerTextField *picker = m_pickers[tag]) {
        for (const QVariant &item : picker->selectedItems())
            search.tags.append(PickerTextField::valueForKey(item, QStringLiteral("rowId")).value<RowId>());
    }
    if (PickerTextField *picker = m_pickers[date]; picker && picker->selectedDateRange()) {
        search.startDate = picker->selectedDateRange()->startDate;
        search.endDate = picker->selectedDateRange()->endDate;
    }
    if (topLikedButton()->isSelected())
        search.sortTerm = TopContentItemSortTerm::likeCount;
    else if (topCommentedButton()->isSelected())
        search.sortTerm = TopContentItemSortTerm::commentCount;
    else if (topSharedButton()->isSelected())
        search.sortTerm = TopContentItemSortTerm::shareCount;
    return search;
}

// Rebuilds the whole list from the current controls. The sender decides what happens to the search
// panel: a picker only logs a search, the text field leaves it alone, null (after a download)
// hides it at once, and any other control hides it with an animation. The panel stays shown
// instead when asked to or when an active search finds nothing.
void ContentItemsViewController::reloadTableViewData(const QObject *sender)
{
    // Pending picture downloads of the shared ImageHelper are dropped, since the cells are about
    // to show other rows.
    ImageHelper::sharedInstance().cancelAllDownloads();
    // The rows are filled anew: a count still running would write into cells that show other tweets.
    m_fanBarAnimation.stop();
    const Platform platform = feature_screen::platformOfFeature(feature());

    m_titleStringKey.clear();
    m_selectedFilterValues.clear();
    m_isChronologicalOrderSelected = false;
    // Both bounds are checked, because the control list and the filter list are set separately.
    // The title key is built from the selected values in filter order.
    for (qsizetype i = 0; i < m_filterSegmentedControls.size() && i < m_filters.size(); ++i) {
        const int selected = m_filterSegmentedControls.at(i)->selectedSegmentIndex();
        const TopElementFilter &filter = *m_filters.at(i);
        if (selected < 0 || selected >= filter.values.size())
            continue;
        const auto &value = filter.values.at(selected);
        m_titleStringKey = TopPostsQuery::addStringKeyPartToString(m_titleStringKey, filter.name, value->name);
        m_selectedFilterValues.append(value);
        if (filter.name == TopElementManager::orderFilter()->name && value->name == QStringLiteral("Chronological"))
            m_isChronologicalOrderSelected = true;
    }
    // Instagram lists are always chronological, whatever the order filter says, and the title key
    // says so too.
    if (platform == Platform::instagram) {
        m_titleStringKey = TopPostsQuery::addStringKeyPartToString(m_titleStringKey, TopElementManager::orderFilter()->name,
                                                                   QStringLiteral("Chronological"));
        m_isChronologicalOrderSelected = true;
    }

    QString suffix;
    if (topLikedButton()->isSelected())
        suffix = QStringLiteral("CONTENT_ITEMS_TITLE_TOP_LIKED");
    else if (topCommentedButton()->isSelected())
        suffix = QStringLiteral("CONTENT_ITEMS_TITLE_TOP_COMMENTED");
    else if (topSharedButton()->isSelected())
        suffix = platform == Platform::twitter ? QStringLiteral("CONTENT_ITEMS_TITLE_TOP_SHARED_TWITTER")
                                               : QStringLiteral("CONTENT_ITEMS_TITLE_TOP_SHARED");
    // The localized top-list text is appended to the list title without any separator.
    m_titleLabel->setText(
        TopPostsQuery::getListTitleWithStringKeyPart(m_titleStringKey, qint32(platform)).value_or(QString())
        + (suffix.isEmpty() ? QString() : Utils::getLocalizedString(suffix)));

    const TopPostsSearch search = currentSearch();
    TopPostsFacets facets;
    m_result.clear();
    // Without a profile, m_result stays empty and the facets stay default, so the pickers receive
    // empty data.
    if (const std::optional<Profile> &own = profile()) {
        const RowId reference = own->rowId;
        const bool albumShown = !searchByAlbumView()->isHidden();
        const bool tagShown = !searchByTagView()->isHidden();
        // The list and its facets are read in one block, and the facets are computed from the very
        // rows just read.
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            m_result = TopPostsQuery::getElements(context, reference, search);
            facets = TopPostsQuery::facets(context, reference, search, m_result, albumShown, tagShown);
        });
    }
    applyFacets(facets);

    // fillCell and animateFanBarLoading size each fan bar against these two values.
    m_activityIndexSum = m_manager->activityIndexSum();
    m_activityIndexMax = m_manager->activityIndexMax();

    const bool anyPhoto = std::any_of(m_result.cbegin(), m_result.cend(),
                                      [](const RankedContentItem &row) { return row.contentItem.type == 1; });
    // The collage button is enabled only while the list holds at least one photo (type 1).
    m_collageButton->setEnabled(anyPhoto);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (anyPhoto && !defaults.value(kCollageTipKey).toBool()) {
        defaults.set(kCollageTipKey, true);
        TipManager::showTipWithText(Utils::getLocalizedString(QStringLiteral("CONTENT_ITEMS_COLLAGE_TIP")),
                                    view(), m_collageButton);
    }

    m_table->reloadData();

    // Compares pointers with each existing picker, so only a picker of this screen is logged as a
    // search.
    const bool fromPicker = std::any_of(m_pickers.cbegin(), m_pickers.cend(),
                                        [sender](const QPointer<PickerTextField> &p) { return p && p == sender; });
    if (fromPicker) {
        StatisticsHelper::logActionEvent(name() + QStringLiteral("Search"),
                                         {{QStringLiteral("Parameter"), static_cast<const PickerTextField *>(sender)->name()}});
    } else if (sender != textSearchTextField()) {
        // The panel stays in view when a caller asked for it or when an active search returned no
        // rows, so the search fields remain reachable.
        if (m_searchShouldBeShown || (m_isSearchActive && m_result.isEmpty())) {
            m_searchShouldBeShown = false;
            showSearchAnimated(true);
        } else {
            // A reload with no sender jumps without animation; one caused by a control scrolls.
            hideSearchAnimated(sender != nullptr);
        }
    }
    // The title's width depends on whether the search mark is shown, so the header is laid out
    // again.
    m_searchActiveStateLabel->setHidden(!m_isSearchActive);
    layOutSectionHeader();
}

// Feeds each existing picker the choices found for the current results. The date picker is updated
// only when the facets carry at least one bound, so otherwise it keeps its earlier range.
// m_isSearchActive is stored for reloadTableViewData's panel and header decisions.
void ContentItemsViewController::applyFacets(const TopPostsFacets &facets)
{
    if (PickerTextField *picker = m_pickers[album]) {
        QVariantList albums;
        for (const Album &item : facets.albums)
            albums.append(QVariantMap {{QStringLiteral("name"), item.name.value_or(QString())},
                                       {QStringLiteral("rowId"), QVariant::fromValue(item.rowId)}});
        picker->setData(albums);
    }
    if (PickerTextField *picker = m_pickers[hashtag])
        picker->setData(variantList(facets.hashtags));
    if (PickerTextField *picker = m_pickers[place])
        picker->setData(variantList(facets.places));
    if (PickerTextField *picker = m_pickers[tag]) {
        QVariantList tags;
        for (const Profile &profile : facets.tags)
            tags.append(pickerItem(profile));
        picker->setData(tags);
    }
    if (PickerTextField *picker = m_pickers[date]; picker && (facets.startDate || facets.endDate)) {
        picker->setStartDate(facets.startDate);
        picker->setEndDate(facets.endDate);
    }
    m_isSearchActive = facets.isSearchActive;
}

// Refreshes the empty row at once so it shows the refreshing text, then waits half a second before
// logging the refresh and starting the load. Starting m_refreshTimer again replaces a pending
// start.
void ContentItemsViewController::dropViewDidBeginRefreshing()
{
    stopScheduledActions();
    emptyRowFollowsRefreshing();
    const auto self = weakSelf();
    m_refreshTimer.start(platform::seconds(0.5), [self] {
        if (auto screen = self.lock()) {
            StatisticsHelper::logActionEvent(screen->name() + QStringLiteral("Refresh"));
            screen->checkLoginAndGetData();
        }
    });
}

// Returns the photos (type 1) of the current list in list order; it is read when the collage segue
// is prepared.
QList<ContentItem> ContentItemsViewController::collagePhotos() const
{
    QList<ContentItem> photos;
    for (const RankedContentItem &row : m_result) {
        if (row.contentItem.type == 1)
            photos.append(row.contentItem);
    }
    return photos;
}

// Once the permission flow ends, runs the same load as the first appearance: spinner, loading
// screen, then login check and download.
void ContentItemsViewController::askForPermissions()
{
    const auto self = weakSelf();
    askForPermissionsWithCompletionHandler([self] {
        if (auto screen = self.lock()) {
            screen->setRefreshing(true);
            screen->showLoadingScreen();
            screen->checkLoginAndGetData();
        }
    });
}

// Finds the row under the tapped picture button and opens that row's author. For example, a button
// at y = 20 in the table's frame with a content offset of 300 lies at content y = 320.
void ContentItemsViewController::showProfileDetail(uik::UIView *sender)
{
    if (!sender || m_result.isEmpty())
        return;
    // The list's coordinates are those of its view; its rows lie in its content.
    const QPointF origin = sender->convertPoint(QPointF(0, 0), m_table) + m_table->contentOffset();
    const std::optional<uik::IndexPath> row = m_table->indexPathForRow(origin);
    if (!row || row->row >= m_result.size())
        return;
    StatisticsHelper::logActionEvent(name() + QStringLiteral("UserDetailButton"));
    // The row is kept in the button's tag, and prepareForSegue reads it back through
    // m_profileDetailSender.
    sender->setTag(int(row->row));
    m_profileDetailSender = sender;
    performSegue(QStringLiteral("showProfileDetail"), weakSelf().lock());
}

void ContentItemsViewController::openCollage()
{
    performSegue(CollageInputs::segueIdentifier);
}

// Configures the three segues this screen starts. For the collage, it passes the platform, the
// profile and the current photos. For profile detail, it uses the row stored in the sender's tag,
// and if the item has no actor the detail's profile is not set. For element detail, it uses the
// row stored by didSelectRow. An out-of-range row leaves the detail screen unset.
void ContentItemsViewController::prepareForSegue(uik::UIStoryboardSegue &segue, const std::shared_ptr<void> &sender)
{
    FeatureViewController::prepareForSegue(segue, sender);
    if (segue.identifier() == CollageInputs::segueIdentifier) {
        if (auto *collage = dynamic_cast<CollageInputs *>(segue.destination().get())) {
            collage->setPlatform(feature_screen::platformOfFeature(feature()));
            collage->setTargetProfile(profile());
            collage->setPhotos(collagePhotos());
        }
    } else if (segue.identifier() == QStringLiteral("showProfileDetail")) {
        auto detail = std::dynamic_pointer_cast<UserDetailViewController>(segue.destination());
        const qint64 row = m_profileDetailSender ? m_profileDetailSender->tag() : -1;
        if (!detail || row < 0 || row >= m_result.size())
            return;
        detail->platform = qint32(feature_screen::platformOfFeature(feature()));
        detail->referenceProfile = profile().value_or(Profile());
        const std::optional<RowId> actor = m_result.at(row).contentItem.actor;
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            if (actor)
                detail->profile = Profile::fetch(context, *actor).value_or(Profile());
        });
    } else if (segue.identifier() == QStringLiteral("showElementDetail")) {
        auto detail = std::dynamic_pointer_cast<ElementDetailViewController>(segue.destination());
        if (detail && m_selectedRow && *m_selectedRow < m_result.size())
            detail->setElement(m_result.at(*m_selectedRow).contentItem);
    }
}

// The list.

qint64 ContentItemsViewController::numberOfRows(uik::UITableView &, qint64)
{
    // The count comes from top_posts::rowCount; when m_result is empty, heightForRow and
    // cellForRow treat the list as its single no-results row.
    return top_posts::rowCount(m_result.size());
}

std::optional<qreal> ContentItemsViewController::heightForHeader(uik::UITableView &, qint64)
{
    return sectionHeaderHeight;
}

// Puts the shared m_sectionHeader into the dequeued header, shows it and lays it out for that
// header. Returns null when no header view can be had.
uik::UIView *ContentItemsViewController::viewForHeader(uik::UITableView &table, qint64)
{
    uik::UITableViewHeaderFooterView *header
        = table.dequeueReusableHeaderFooterView(kSectionHeaderIdentifier);
    if (!header)
        return nullptr;
    header->contentView()->addSubview(m_sectionHeader);
    m_sectionHeader->setHidden(false);
    layOutSectionHeader();
    return header;
}

// Row height depends on the item's content type and on whether the device is a pad; an empty list
// uses the no-results height.
std::optional<qreal> ContentItemsViewController::heightForRow(uik::UITableView &, const uik::IndexPath &indexPath)
{
    if (m_result.isEmpty())
        return top_posts::rowHeight(true, 0, AppUI::isPad());
    return top_posts::rowHeight(false, m_result.at(indexPath.row).contentItem.type, AppUI::isPad());
}

uik::UITableViewCell *ContentItemsViewController::cellForRow(uik::UITableView &table, const uik::IndexPath &indexPath)
{
    if (m_result.isEmpty()) {
        auto *cell = static_cast<ContentItemsNoResultsTableViewCell *>(
            table.dequeueReusableCell(ContentItemsNoResultsTableViewCell::reuseIdentifier));
        // The message is chosen by whether a refresh is running and by the current title key, so
        // an empty filtered list can say something different from an empty feed.
        const bool refreshing = m_refreshControl && m_refreshControl->isRefreshing();
        cell->noResultsLabel()->setText(
            Utils::getLocalizedString(top_posts::noResultsKey(refreshing, m_titleStringKey)));
        cell->noResultsButton()->setTitle(
            Utils::getLocalizedString(QStringLiteral("CONTENT_ITEMS_NO_RESULTS_BUTTON")));
        // The button that asks for permissions is hidden while refreshing or once permissions are
        // granted.
        cell->noResultsButton()->setHidden(refreshing || arePermissionsGranted());
        // Cells are reused, so the action is added only the first time a cell is filled; otherwise
        // every reuse would add another one.
        if (cell->noResultsButton()->actionCount() == 0) {
            const auto self = weakSelf();
            cell->noResultsButton()->addAction(uik::UIControl::touchUpInside, [self](uik::UIControl &) {
                if (auto screen = self.lock())
                    screen->askForPermissions();
            }, cell->noResultsButton());
        }
        return cell;
    }
    auto *cell = static_cast<ContentItemsTableViewCell *>(
        table.dequeueReusableCell(ContentItemsTableViewCell::reuseIdentifier));
    // Sized as the row before it is filled: its picture is asked for at the size it will show.
    cell->setFrame(QRectF(0, 0, table.frame().width(), heightForRow(table, indexPath).value_or(0)));
    // fillCell needs the frame set above, because the picture request reads the photo view's size.
    fillCell(*cell, indexPath.row);
    return cell;
}

// Fills a row cell from m_result. The row index stored in the cell lets an earlier picture
// download see that the cell now shows another row. The background picture is created only once
// per cell. The source label appears only when the item's target differs from its actor, and the
// date then aligns right beside it.
void ContentItemsViewController::fillCell(ContentItemsTableViewCell &cell, qint64 row)
{
    const RankedContentItem &item = m_result.at(row);
    const ContentItem &content = item.contentItem;
    cell.setIndex(row);
    if (!cell.backgroundView()) {
        auto *background = new uik::UIImageView();
        if (const auto image = uik::UIImage::named(QStringLiteral("NewsListItemBg.png")))
            background->setImage(image->resizableImage(uik::EdgeInsets {40, 40, 35, 35}));
        background->setContentMode(uik::ContentMode::scaleToFill);
        cell.setBackgroundView(background);
    }
    cell.setPlatform(feature_screen::platformOfFeature(feature()));
    cell.setIsActorVisible(false);
    cell.setContentType(content.type);

    std::optional<Profile> target;
    std::optional<Attachment> picture;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        if (content.target && content.target != content.actor)
            target = Profile::fetch(context, *content.target);
        picture = content.picture(context);
    });
    cell.sourceLabel()->setHidden(!target);
    if (target)
        cell.sourceLabel()->setText(QStringLiteral("► %1").arg(target->name.value_or(QString())));
    cell.datetime()->setTextAlignment(Qt::AlignVCenter | (target ? Qt::AlignRight : Qt::AlignLeft));
    cell.datetime()->setText(
        content.createdDate ? Utils::shortDateTimeString(fromStoreDate(*content.createdDate)) : QString());

    cell.rankLabel()->setText(top_posts::rankText(row));

    // The message falls back to the story when the text is missing or empty; the search text is
    // passed along for top_posts::message to use.
    const QString text = content.text.value_or(QString()).isEmpty() ? content.story.value_or(QString())
                                                                    : content.text.value_or(QString());
    cell.messageLabel()->setHidden(text.isEmpty());
    if (!text.isEmpty())
        cell.messageLabel()->setAttributedText(top_posts::message(text, textSearchTextField()->text()));

    cell.photoImage()->setHidden(true);
    cell.playVideoButtonImage()->setHidden(true);
    const QString address = picture ? picture->url.value_or(QString()) : QString();
    // Items of type 2 show the play-video mark over the picture.
    if (content.type == 2)
        cell.playVideoButtonImage()->setHidden(false);
    // Lays out the cell now so the photo view's frame, used as the download size below, is final.
    cell.layoutIfNeeded();
    if (!address.isEmpty()) {
        cell.photoActivityIndicator()->startAnimating();
        // A QPointer notices if the cell is destroyed before the picture arrives.
        QPointer<ContentItemsTableViewCell> target_cell = &cell;
        const QString source = name();
        cell.photoRequest()->load(
            PictureRequest::uncancellable(
                [loader = m_pictureLoader, address, size = cell.photoImage()->frame().size()](
                    PictureRequest::Completion completion) { loader(address, size, std::move(completion)); }),
            [target_cell, row, source](std::optional<platform::Image> image, OptionalError error) {
                if (error)
                    StatisticsHelperSwift::logError(error, source, QStringLiteral("Photo download"), true);
                // Errors are logged even when the cell has moved on, but only a cell that still
                // shows this row gets the picture.
                if (!target_cell || target_cell->index() != row)
                    return;
                // A failed picture stops the spinner too: nothing more is coming.
                target_cell->photoActivityIndicator()->stopAnimating();
                // A missing picture without an error also leaves the photo view hidden.
                if (!image)
                    return;
                target_cell->photoImage()->setImage(uik::UIImage(addGradientOverlayToImage(*image)));
                target_cell->photoImage()->setHidden(false);
            });
    } else {
        // With no picture URL, any earlier request of this reused cell is reset, so a stale
        // picture cannot land later.
        cell.photoRequest()->reset();
        cell.photoActivityIndicator()->stopAnimating();
    }

    // The gap mark depends on the rank gap, on chronological order and on whether this is the
    // first load.
    const top_posts::RankGapMark mark
        = top_posts::rankGapMark(item.element.rankGap, m_isChronologicalOrderSelected, isFirstTime());
    cell.rankingGapIcon()->setImage(mark.imageName().isEmpty() ? std::nullopt : uik::UIImage::named(mark.imageName()));
    cell.rankingGapLabel()->setText(mark.text);
    if (mark.color.isValid())
        cell.rankingGapLabel()->setTextColor(mark.color);

    if (const auto fill = uik::UIImage::named(QStringLiteral("FanBarFill.png")))
        cell.fanBarImage()->setImage(fill->resizableImage(uik::EdgeInsets {0, 10, 0, 10}));
    // The bar's width and label come from the item's activity index against the list's sum and
    // maximum, capped by the width computed in the constructor.
    const top_posts::FanBar bar
        = top_posts::fanBar(item.element.activityIndex, m_activityIndexSum, m_activityIndexMax, m_fanBarMaxWitdh);
    cell.setFanBarWidth(bar.width);
    cell.fanBarLabel()->setText(bar.label);
    // Shown here; willDisplayCell hides them again on Instagram or while the opening animation is
    // still pending.
    cell.fanBarImage()->setHidden(false);
    cell.fanBarLabel()->setHidden(false);
    cell.rankingGapIcon()->setHidden(false);

    cell.likeCountLabel()->setText(QString::number(content.likeCount));
    cell.commentCountLabel()->setText(QString::number(content.commentCount));
    cell.shareCountLabel()->setText(QString::number(content.shareCount));
}

// On Instagram the fan bar, its label and the gap icon are hidden for every row. Otherwise, while
// the opening animation is pending, bars stay hidden until the row at the bottom edge of the view
// is displayed. Then the flag is cleared and the animation starts 0.2 seconds later for all rows
// up to that one.
void ContentItemsViewController::willDisplayCell(uik::UITableView &table, uik::UITableViewCell &cell,
                                                 const uik::IndexPath &indexPath)
{
    auto *row = dynamic_cast<ContentItemsTableViewCell *>(&cell);
    if (m_result.isEmpty() || !row)
        return;
    if (feature_screen::platformOfFeature(feature()) == Platform::instagram) {
        row->fanBarImage()->setHidden(true);
        row->fanBarLabel()->setHidden(true);
        row->rankingGapIcon()->setHidden(true);
        return;
    }
    if (!m_shouldAnimateFanBarLoading)
        return;
    row->fanBarImage()->setHidden(true);
    row->fanBarLabel()->setHidden(true);
    // The rows on view are still being placed: the last one is the row at the bottom of the view.
    const QPointF bottom(1, table.contentOffset().y() + table.bounds().height() - 1);
    // The point lies one unit inside the bottom edge: with offset 0 and a 600-high view, it is y =
    // 599. A list shorter than the view has no row there, so its last row is used.
    const qint64 lastVisible
        = table.indexPathForRow(bottom).value_or(uik::IndexPath {0, table.numberOfRows(0) - 1}).row;
    if (indexPath.row == lastVisible) {
        m_shouldAnimateFanBarLoading = false;
        const auto self = weakSelf();
        const qint64 last = indexPath.row;
        m_fanBarStart.start(platform::seconds(0.2), [self, last] {
            if (auto screen = self.lock())
                screen->animateFanBarLoading(last);
        });
    }
}

// Collects the bar of every row from the top to lastRow that still has a cell, starting from its
// current width constraint. Rows without a cell are skipped.
void ContentItemsViewController::animateFanBarLoading(qint64 lastRow)
{
    const auto barOfRow = [this](qint64 row) {
        return top_posts::fanBar(m_result.at(row).element.activityIndex, m_activityIndexSum, m_activityIndexMax,
                                 m_fanBarMaxWitdh);
    };
    std::vector<top_posts::FanBarAnimation::Bar> bars;
    for (qint64 row = 0; row <= lastRow && row < m_result.size(); ++row) {
        auto *cell = dynamic_cast<ContentItemsTableViewCell *>(m_table->cellForRow({0, row}));
        if (!cell)
            continue;
        bars.push_back(
            {cell->fanBarImage(), cell->fanBarLabel(), cell->fanBarImageWidth()->constant, barOfRow(row).percentage});
    }
    // The pace follows the top tweet even when its row has scrolled out of view.
    const float top = m_result.isEmpty() ? 0 : barOfRow(0).percentage;
    // The animation stopped in reloadTableViewData is this one, so a reload halts bars that now
    // belong to other rows.
    m_fanBarAnimation.start(std::move(bars), top);
}

// A photo (type 1) opens the photo browser over all photos of the list, starting at the tapped
// one. For types [2, 1, 1] and a tap on the last row, the start index is 1. Any other item stores
// its row and opens the element detail. The row is deselected either way.
void ContentItemsViewController::didSelectRow(uik::UITableView &table, const uik::IndexPath &indexPath)
{
    if (m_result.isEmpty() || indexPath.row >= m_result.size())
        return;
    const ContentItem &selected = m_result.at(indexPath.row).contentItem;
    if (selected.type == 1) {
        m_browserPhotos.clear();
        qint64 start = 0;
        DatabaseHelper::readWithBlock([&](StoreContext &context) {
            // The browser's list is rebuilt in list order inside one store read; a photo without a
            // picture gets an empty URL.
            for (qsizetype i = 0; i < m_result.size(); ++i) {
                const ContentItem &item = m_result.at(i).contentItem;
                if (item.type != 1)
                    continue;
                if (i == indexPath.row)
                    start = m_browserPhotos.size();
                const std::optional<Attachment> picture = item.picture(context);
                m_browserPhotos.append(
                    PhotoBrowserPhoto::withURL(QUrl(picture ? picture->url.value_or(QString()) : QString()),
                                               item.text.value_or(QString())));
            }
        });
        // This controller is the browser's delegate, answering from m_browserPhotos through the
        // two methods below.
        auto browser = std::make_shared<PhotoBrowserViewController>(
            std::static_pointer_cast<PhotoBrowserDelegate>(std::static_pointer_cast<ContentItemsViewController>(shared_from_this())));
        browser->setCurrentPhotoIndex(start);
        if (auto navigation = navigationController())
            navigation->pushViewController(browser, true);
    } else {
        m_selectedRow = indexPath.row;
        performSegue(QStringLiteral("showElementDetail"), weakSelf().lock());
    }
    table.deselectRow(indexPath, true);
}

qint64 ContentItemsViewController::numberOfPhotosInPhotoBrowser(PhotoBrowserViewController &)
{
    return m_browserPhotos.size();
}

PhotoBrowserPhoto ContentItemsViewController::photoAtIndex(PhotoBrowserViewController &, qint64 index)
{
    // An index outside the photo list returns a default PhotoBrowserPhoto.
    return index >= 0 && index < m_browserPhotos.size() ? m_browserPhotos.at(index) : PhotoBrowserPhoto();
}

// Logs the tap, shares the photo at that index alone, and returns true.
bool ContentItemsViewController::actionButtonPressedForPhotoAtIndex(PhotoBrowserViewController &browser,
                                                                    qint64 index)
{
    StatisticsHelper::logActionEvent(name() + QStringLiteral("PhotoBrowserActionButton"));
    sharePhotoAlone(browser, index);
    return true;
}

} // namespace velmorant
