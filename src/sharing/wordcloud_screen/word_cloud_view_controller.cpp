/*
 * Drives the word-cloud screen: it loads the profile's ranked fans through m_fanLoader, turns them
 * into words, and draws a thumbnail for each theme item in the strip and a full picture for the
 * selected one. Theme groups are flattened so that m_variants and m_variantGroups hold an item and
 * its group at the same index, which is also the strip's row. Each state change is written into
 * publicationViews, and bindPublicationViews copies it onto the widgets built in loadView, wired
 * in viewDidLoad and placed in viewDidLayoutSubviews. Deferred steps reach the screen only through
 * a weak pointer, so a closed screen drops them.
 */
#include "word_cloud_view_controller.h"

#include "core/config/remote_number.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/statistics/statistics_manager.h"
#include "core/ui/image_utils.h"
#include "core/utils/localized_string.h"
#include "fan_words.h"
#include "platform/dispatch/scheduler.h"
#include "platform/images/screen.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_image.h"
#include "platform/qtuikit/ui_scroll_view.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_text_view.h"
#include "sharing/themes/group_popup.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/controls/styled_segmented_control.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/feature/feature_screen_parts.h"
#include "ui_kit/style/app_ui.h"
#include "variant_message.h"
#include "word_cloud_variant_collection_view_cell.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace uik = platform::uik;
using Event = StatisticsManager::EventCustom;
using Swift = StatisticsHelperSwift;

namespace {

// Names the screen and tags its error log and error alert.
const QString ScreenName = QStringLiteral("wordCloud");

// Layout of the screen, in points.
constexpr qreal margin = 16;
// Spacing between stacked controls and between strip cells.
constexpr qreal gap = 8;
// Side of the help and refresh buttons; the corner radius is half of it, so the buttons are round.
constexpr qreal cornerButtonSide = 36;
constexpr qreal typeControlHeight = 32;
// Height of the variant strip, and so the side of each square thumbnail and of the pixels a
// thumbnail keeps.
constexpr qreal stripHeight = 76;
/// The message shows this many whole lines and scrolls for the rest.
constexpr int messageLines = 3;
/// Room between the message's box and its lines; outside the text view, so that a line scrolling past
/// shows nowhere but in the lines' own room.
constexpr qreal messagePadding = 8;
constexpr qreal switchRowHeight = 31;
constexpr qreal publishButtonHeight = 48;
// Room kept for the notes label, counted in the layout only while the label shows.
constexpr qreal notesHeight = 36;
/// The picture never grows past this side on a wide screen.
constexpr qreal maximumPictureSide = 520;
// Lower bound for the side taken from the remaining height; the width limit can still make the
// picture smaller.
constexpr qreal minimumPictureSide = 200;

void logUserEvent(Event::EventUser event, const std::optional<QVariantMap> &parameters = std::nullopt)
{
    Swift::log(Swift::Event::custom(Event::user(event).name()), false, parameters);
}

StyledButton *cornerButton(const QString &title)
{
    auto *button = new StyledButton();
    button->setButtonStyle(AppUI::ButtonStyle::imageOverlay);
    button->setTitle(title);
    button->setTitleFont(AppUI::font(AppUI::fontNameBold(), 18));
    // Half the side makes the button a circle once its frame is cornerButtonSide square.
    button->layer().cornerRadius = cornerButtonSide / 2;
    return button;
}

std::optional<uik::UIImage> uiImage(const std::optional<platform::Image> &image)
{
    // Wraps a platform image for the view layer; no image stays no image.
    return image ? std::optional(uik::UIImage(*image)) : std::nullopt;
}

/// The picture at the pixels of a square of that side in points (a strip cell is as high as the strip): a
/// thumbnail that kept the whole 1200-pixel picture would hold megabytes for a cell 76 points wide.
std::optional<platform::Image> shrunkToSide(const std::optional<platform::Image> &image, qreal side)
{
    // Worked case: 76 points at scale 2 gives ceil(152) = 152 pixels, so a 1200-pixel bitmap
    // becomes at most 152 by 152.
    const qreal scale = platform::Screen::mainScale();
    const int pixels = int(std::ceil(side * scale));
    // Returns the input unchanged when there is nothing to shrink: no image, no bitmap, under one
    // target pixel, or a bitmap already no wider than the target.
    if (!image || !image->hasBitmap() || pixels < 1 || image->bitmap().width() <= pixels)
        return image;
    // The result carries the screen scale, so it still measures the given side in points.
    return platform::Image(
        image->bitmap().scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation), scale);
}

/// The image name without its file ending, as the asset catalogue knows it.
QString assetName(const QString &fileName)
{
    // A dot at index 0 leaves the name whole; "a.b.png" gives "a.b".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

} // namespace

const QStringList &WordCloudViewController::fontNames()
{
    // Built once and shared by every word cloud the screen makes, thumbnails and full pictures
    // alike.
    static const QStringList names {QStringLiteral("HelveticaNeue"),
                                    QStringLiteral("HelveticaNeue-CondensedBold")};
    return names;
}

WordCloudViewController::WordCloudViewController()
{
    setName(ScreenName);
    // The shared FanManager is held through a shared_ptr whose deleter does nothing, so the screen
    // never destroys the singleton.
    setTopElementManager(
        std::shared_ptr<TopElementManager>(&FanManager::sharedInstance(), [](TopElementManager *) {}));
    // The default loader asks the shared FanManager for the profile's fans with visibleCount and
    // hands the completion on; loadContent calls whichever loader is stored.
    m_fanLoader = [](const Profile &profile, int visibleCount, FanManager::FansCompletion completion) {
        FanManager::sharedInstance().getFansOfProfile(profile, true, {}, std::nullopt, visibleCount,
                                                      std::move(completion));
    };
    addClosure(ViewRelatedEvent::viewDidLoad, [this] {
        // Runs before the failure check and the binding below, which both act on publicationViews.
        setUpPublishViews();
        // A preload may have failed before the view was made.
        if (m_loadFailed)
            stopPublishBusyMark();
        bindPublicationViews();
    });
    addClosure(ViewRelatedEvent::viewWillAppear, [this] {
        // Shows the notes again on each appearance while the publish properties ask for them; the
        // binding then copies this to the label.
        if (publishMediaProperties.isNotesLabelVisible && publicationViews.notesLabel)
            publicationViews.notesLabel->isHidden = false;
        bindPublicationViews();
    });
    // Cleared once the screen is on view.
    addClosure(ViewRelatedEvent::viewDidAppear, [this] { publishMediaProperties.willShowError = false; });
}

WordCloudViewController::~WordCloudViewController() = default;

std::weak_ptr<WordCloudViewController> WordCloudViewController::weakSelf()
{
    // shared_from_this gives the base's pointer; the static cast holds because the object is this
    // class. Closures keep this weak pointer and do nothing once the screen is gone.
    return std::static_pointer_cast<WordCloudViewController>(shared_from_this());
}

void WordCloudViewController::setFeature(const std::optional<QString> &feature)
{
    // The platform is taken from the shell hooks after the base stores the feature, falling back
    // to Platform::none when no hook is set.
    FeatureViewControllerSwift::setFeature(feature);
    const ShellHooks &hooks = ShellHooks::shared();
    setPlatform(hooks.currentAppPlatform ? hooks.currentAppPlatform() : Platform::none);
}

// Loading.

void WordCloudViewController::preloadContent()
{
    loadIfNeeded();
}

// Two one-shot flags drive this: with m_dataShouldBeLoaded set, the call starts the login check
// and returns; otherwise, with m_dataShouldBeShown set, it shows the content unless a download is
// still running.
void WordCloudViewController::loadIfNeeded()
{
    if (m_dataShouldBeLoaded) {
        // Cleared before any early return, so a missing manager still stops later calls from
        // trying again.
        m_dataShouldBeLoaded = false;
        // The loading screen can only cover a loaded view; a preload before that goes without it.
        if (isViewLoaded())
            showLoadingScreen(true);
        const std::shared_ptr<TopElementManager> manager = topElementManager();
        // Without a manager nothing is requested and no completion ever arrives.
        if (!manager)
            return;
        // The check's outcome goes to loginCheckCompleted, only while the screen still exists.
        manager->checkLoginWithCompletionHandler(
            [weak = weakSelf()](bool needsLogin, platform::OptionalError error) {
                if (auto self = weak.lock())
                    self->loginCheckCompleted(needsLogin, std::move(error));
            });
        return;
    }
    if (m_dataShouldBeShown) {
        m_dataShouldBeShown = false;
        // A download in either the shared FanManager or the top element manager keeps the loading
        // screen up.
        const bool downloading = FanManager::sharedInstance().isDownloadingData()
            || (topElementManager() && topElementManager()->isDownloadingData());
        showLoadingScreen(downloading);
        // The end of the running load shows the content.
        if (downloading)
            return;
        // Shown on a later main-queue turn rather than inside this call, and only if the screen
        // still exists.
        platform::MainQueue::async([weak = weakSelf()] {
            if (auto self = weak.lock())
                self->showContent();
        });
    }
}

void WordCloudViewController::loadContent()
{
    // With no profile, a default Profile is passed to the loader.
    const Profile ownProfile = profile().value_or(Profile());
    // The fans, their total and any error reach fansLoaded through the weak pointer.
    m_fanLoader(ownProfile, visibleFanCount,
                [weak = weakSelf()](QList<RankedFan> fans, qint32 totalCount, platform::OptionalError error) {
                    if (auto self = weak.lock())
                        self->fansLoaded(std::move(fans), totalCount, std::move(error));
                });
}

// Records the failure so that viewDidLoad can stop the busy mark again if the view is made later,
// then draws the stopped mark.
void WordCloudViewController::loadFailed()
{
    m_loadFailed = true;
    stopPublishBusyMark();
    bindPublicationViews();
}

void WordCloudViewController::stopPublishBusyMark()
{
    // No picture will be made to publish: the button stays disabled, and its busy mark no longer says one
    // is on its way.
    if (publicationViews.publishButtonActivityIndicatorView)
        publicationViews.publishButtonActivityIndicatorView->isAnimating = false;
}

// Runs the step at once when no loading screen is on view; otherwise the visible flag is cleared
// first, so a second call during the hide runs its step at once, and this step runs when the hide
// finishes.
void WordCloudViewController::hideLoadingScreenThen(std::function<void()> then)
{
    if (!isLoadingScreenVisible() || !loadingViewController()) {
        then();
        return;
    }
    setIsLoadingScreenVisible(false);
    loadingViewController()->hide(false, std::move(then));
}

void WordCloudViewController::fansLoaded(std::optional<QList<RankedFan>> fans, qint32 totalCount,
                                         platform::OptionalError error)
{
    // Every outcome waits for the loading screen to go; the fans and the error are moved into the
    // closure.
    hideLoadingScreenThen([weak = weakSelf(), fans = std::move(fans), totalCount, error = std::move(error)] {
        auto self = weak.lock();
        if (!self)
            return;
        // A failed load is final for this screen: it keeps what it had and tries no more.
        if (error) {
            Swift::logError(error, ScreenName, QStringLiteral("User content data retrieval"), false);
            self->loadFailed();
            AlertViewControllerSwift::showError(*error, ScreenName);
            return;
        }
        // No fans, or a total of zero or less: the picture becomes a plain black 1200 by 1200
        // image and nothing more is drawn.
        if (!fans || totalCount <= 0) {
            self->setPhoto(initWithColor(Qt::black, QSizeF(1200, 1200)));
            self->bindPublicationViews();
            return;
        }
        // Words are made at once; they are shown now only when the view exists, otherwise the
        // showing waits for an appearance.
        self->m_fans = fans;
        self->makeWords();
        if (self->isViewLoaded())
            self->showContent();
    });
}

void WordCloudViewController::makeWords()
{
    // m_words follows m_fans: no fans gives no words and clears any earlier ones.
    if (!m_fans) {
        m_words.reset();
        return;
    }
    m_words = fan_words::makeWords(*m_fans);
}

// Showing.

void WordCloudViewController::showContent()
{
    // Shown once is enough: a later appearance would write the generated message over what the user typed.
    // Only a load that ended before the view existed leaves the showing to the next appearance.
    m_dataShouldBeShown = false;
    // Written to both the publish properties and the message view's state, so the binding below
    // shows it.
    const QString message = getMessageText(false);
    publishMediaProperties.message = message;
    if (publicationViews.messageView)
        publicationViews.messageView->text = message;
    bindPublicationViews();
    // With no words there is nothing to draw: the loading screen goes and the strip keeps its
    // earlier items.
    if (!m_words || m_words->isEmpty()) {
        hideLoadingScreenThen([] {});
        return;
    }

    // Only for Twitter: the remote parameter caps how many words become tags; when it yields no
    // number the tag string is left alone.
    if (publishMediaProperties.platform == Platform::twitter) {
        const std::optional<qsizetype> maxTagCount = remote_number::integer<qsizetype>(
            configuration().remoteParameterValue(QStringLiteral("publishMediaMaxTagCount")));
        if (maxTagCount)
            setTagString(fan_words::tagString(*m_words, *maxTagCount));
    }

    // Flattening example: a group with three items appends each item to m_variants and that same
    // group three times to m_variantGroups, so index i gives item i and its own group.
    const QList<WordCloud::Group> groups = WordCloud::loadGroups(m_themeContext);
    m_variants.clear();
    m_variantGroups.clear();
    for (const WordCloud::Group &group : groups) {
        for (const WordCloud::Item &item : group.items) {
            m_variants.append(item);
            m_variantGroups.append(group);
        }
    }
    uik::UICollectionView *strip = variantCollectionView();
    // Reloaded before selecting, so the strip knows the new item count.
    strip->reloadData();

    DeepLinkManager &links = DeepLinkManager::shared();
    // A deep link's next component, if it is photo or video, picks the matching media-type
    // segment; a type missing from mediaTypes changes nothing.
    if (const std::optional<QString> type
        = links.getNextPathComponentWithAllowedElements({QStringLiteral("photo"), QStringLiteral("video")})) {
        const qsizetype segment = publishMediaProperties.mediaTypes.indexOf(
            *type == QStringLiteral("video") ? MediaType::video : MediaType::photo);
        if (segment >= 0 && publicationViews.typeSegmentedControl)
            publicationViews.typeSegmentedControl->selectedSegment = int(segment);
    }
    const int itemCount = int(m_variants.size());
    // The following component names the item: with five items "2" selects item 2, while "7", "-1",
    // "x" or no component select item 0.
    const int chosen = variant_message::chosenItemIndex(links.getNextPathComponent(), itemCount);
    // An empty strip selects nothing, so renderSelectedVariant below returns without drawing.
    if (itemCount > 0) {
        // Row chosen in section 0 without animation, and recorded as the first selected row in the
        // publication state.
        strip->selectItem(uik::IndexPath {0, chosen}, false, uik::UICollectionView::centeredVertically);
        if (publicationViews.variantCollectionView)
            publicationViews.variantCollectionView->firstSelectedRow = chosen;
    }
    // Bound before rendering so the type control carries the deep-linked segment, which
    // isVideoSelected reads from the widget.
    bindPublicationViews();
    renderSelectedVariant();
    // Marks the loaded groups as viewed, then counts a successful use of the app.
    viewed_groups::updateViewedGroups(groups, m_themeContext);
    StatisticsHelper::appSuccessfullyUsed();
}

std::optional<int> WordCloudViewController::selectedItem() const
{
    // The first selected row of the strip; none without the strip or without a selection.
    if (!m_variantCollectionView)
        return std::nullopt;
    const std::vector<uik::IndexPath> selected = m_variantCollectionView->indexPathsForSelectedItems();
    if (selected.empty())
        return std::nullopt;
    return int(selected.front().row);
}

bool WordCloudViewController::isVideoSelected() const
{
    // True only when the media types include video and the control's selected segment is at its
    // index; with no control the segment is -1 and never matches.
    const qsizetype video = publishMediaProperties.mediaTypes.indexOf(MediaType::video);
    if (video < 0)
        return false;
    const int segment = m_typeSegmentedControl ? m_typeSegmentedControl->selectedSegmentIndex() : -1;
    return segment == video;
}

WordCloud WordCloudViewController::makeWordCloud(int item, bool isVideo) const
{
    // Expects m_words set and an index valid in both lists, which callers check first; each cloud
    // gets its words through fan_words::copied.
    return WordCloud(m_variantGroups.at(item), m_variants.at(item), isVideo, fan_words::copied(*m_words),
                     fontNames());
}

void WordCloudViewController::renderSelectedVariant()
{
    const std::optional<int> item = selectedItem();
    // Nothing is drawn without words, without a selection, or for a selection outside m_variants.
    if (!m_words || m_words->isEmpty() || !item || *item >= m_variants.size())
        return;
    const bool isVideo = isVideoSelected();
    WordCloud wordCloud = makeWordCloud(*item, isVideo);
    // The item's own hashtags come first; otherwise its group's, else none.
    const QStringList hashtags = m_variants.at(*item).hashtags
        ? *m_variants.at(*item).hashtags
        : m_variantGroups.at(*item).hashtags.value_or(QStringList());
    // This screen draws photo pictures only.
    if (isVideo)
        return;
    // Renders within this call; placedCount is how many words fitted, used for the excluded count.
    const auto [picture, placedCount] = wordCloud.render();
    // The hashtags and preview are applied on a later main-queue turn, which first checks that the
    // selection and type still match.
    platform::MainQueue::async([weak = weakSelf(), isVideo, item = *item, hashtags, picture] {
        if (auto self = weak.lock())
            self->applyVariantHashtags(isVideo, item, hashtags, picture);
    });
    const qsizetype wordCount = m_words->size();
    // The picture itself is set once the loading screen has gone.
    hideLoadingScreenThen([weak = weakSelf(), picture, wordCount, placedCount] {
        if (auto self = weak.lock())
            self->renderFinished(picture, wordCount, placedCount);
    });
}

void WordCloudViewController::renderFinished(const std::optional<platform::Image> &picture,
                                             qsizetype wordCount, int placedCount)
{
    updateTitle();
    setPhoto(picture);
    bindPublicationViews();
    // Excluded words are those the picture could not place: 80 words with 72 placed logs 8.
    Swift::log(Swift::Event::custom(Event::view(Event::EventView::wordCloudContent).name()), false,
               QVariantMap {{QStringLiteral("Total words"), wordCount},
                            {QStringLiteral("Excluded words"), wordCount - placedCount}});
}

void WordCloudViewController::applyVariantHashtags(bool isVideo, int item, const QStringList &hashtags,
                                                   const std::optional<platform::Image> &picture)
{
    // A newer selection or type has its own step queued; this one is stale.
    if (isVideoSelected() != isVideo || selectedItem() != item)
        return;
    // Only a non-empty message gets its hashtags swapped: the previous item's come out, this
    // item's go in after the app hashtag, and they become the previous ones for the next swap.
    if (publicationViews.messageView && !publicationViews.messageView->text.isEmpty()) {
        publicationViews.messageView->text
            = variant_message::swapHashtags(publicationViews.messageView->text, hashtags,
                                            m_additionalHashtags.value_or(QStringList()), velmorantHashtag());
        m_additionalHashtags = hashtags;
    }
    // The preview is set whether or not the message changed.
    setPreview(picture);
    bindPublicationViews();
}

void WordCloudViewController::updateTitle()
{
    // The selected item's group title is used when present and non-empty; otherwise the feature's
    // title for its platform.
    if (const std::optional<int> item = selectedItem(); item && *item < m_variantGroups.size()) {
        const QString groupTitle = m_variantGroups.at(*item).title.value_or(QString());
        if (!groupTitle.isEmpty()) {
            setTitle(groupTitle);
            return;
        }
    }
    setTitle(feature_screen::titleOfFeature(feature(), feature_screen::platformOfFeature(feature())));
}

// Actions.

void WordCloudViewController::didSelectItem(uik::UICollectionView &, const uik::IndexPath &indexPath)
{
    logUserEvent(Event::EventUser::wordCloudSelectVariant,
                 QVariantMap {{QStringLiteral("Index"), indexPath.row}});
    if (publicationViews.variantCollectionView)
        publicationViews.variantCollectionView->firstSelectedRow = int(indexPath.row);
    // The old picture is cleared first, so it does not stay on view while the new one is drawn.
    setPhoto(std::nullopt);
    renderSelectedVariant();
}

void WordCloudViewController::refresh()
{
    logUserEvent(Event::EventUser::wordCloudRefreshButton);
    setPhoto(std::nullopt);
    // The picture view stays hidden for refreshHiddenSeconds while the new picture is drawn.
    pictureView()->setHidden(true);
    // Clearing the kept layouts makes the engine lay the words out anew instead of reusing the
    // template's layout.
    WordCloud::clearLayoutCache();
    renderSelectedVariant();
    // Shown again after the delay, only if the screen and its picture view still exist.
    platform::Scheduler::shared().postAfter(platform::seconds(refreshHiddenSeconds), [weak = weakSelf()] {
        if (auto self = weak.lock(); self && self->m_pictureView)
            self->m_pictureView->setHidden(false);
    });
}

void WordCloudViewController::showHelp()
{
    logUserEvent(Event::EventUser::wordCloudHelpButton);
    AlertViewControllerSwift::show(getLocalizedString(QStringLiteral("WordCloud.Help.Text")),
                                   getLocalizedString(QStringLiteral("WordCloud.Help.Title")));
}

void WordCloudViewController::addTagsSwitchValueChanged()
{
    // Copies the switch state into the publication state before applyTags runs.
    if (publicationViews.addTagsSwitch && m_addTagsSwitch)
        publicationViews.addTagsSwitch->isOn = m_addTagsSwitch->isOn();
    applyTags();
    bindPublicationViews();
}

void WordCloudViewController::publish()
{
    logUserEvent(Event::EventUser::wordCloudPublishButton);
    // The flow's result reaches showPublishedAlert through the weak pointer; the binding right
    // after shows the state publishing started with.
    PublishMediaViewControllerProtocol::publish([weak = weakSelf()](bool success) {
        if (auto self = weak.lock())
            self->showPublishedAlert(success);
    });
    bindPublicationViews();
}

void WordCloudViewController::showPublishedAlert(bool success)
{
    // Bound on either outcome; the done alert only on success, and closing it records the first
    // feature end and shows the menu tip.
    bindPublicationViews();
    if (!success)
        return;
    AlertViewControllerSwift::show(getLocalizedString(QStringLiteral("PublishFanMedia.Done")), std::nullopt,
                                   std::nullopt, {}, {}, {}, [weak = weakSelf()] {
                                       if (auto self = weak.lock())
                                           self->recordFirstFeatureEnd();
                                       if (auto tabBar = TabBarController::current())
                                           tabBar->showMenuTip();
                                   });
}

void WordCloudViewController::recordFirstFeatureEnd()
{
    UserFlowManager::shared().appendUserFlowNode(UserFlowManager::Node::firstFeatureEnd);
}

void WordCloudViewController::viewDidDisappear(bool animated)
{
    FeatureViewControllerSwift::viewDidDisappear(animated);
    // Shows the menu tip only when the tab bar is the app's TabBarController, then records the
    // first feature end on every disappearance.
    if (auto tabBar = std::dynamic_pointer_cast<TabBarController>(tabBarController()))
        tabBar->showMenuTip();
    recordFirstFeatureEnd();
}

void WordCloudViewController::viewWillAppear(bool animated)
{
    FeatureViewControllerSwift::viewWillAppear(animated);
    // Each appearance runs the one-shot load or show step.
    loadIfNeeded();
}

// The strip.

qint64 WordCloudViewController::numberOfItems(uik::UICollectionView &, qint64)
{
    // One cell per flattened item.
    return m_variants.size();
}

uik::UICollectionViewCell *WordCloudViewController::cellForItem(uik::UICollectionView &view,
                                                                const uik::IndexPath &indexPath)
{
    // The cast holds because viewDidLoad registers only this cell class under its identifier.
    auto *cell = static_cast<WordCloudVariantCollectionViewCell *>(
        view.dequeueReusableCell(WordCloudVariantCollectionViewCell::ReuseIdentifier));
    // The busy mark runs until a thumbnail is set; without words it keeps running.
    cell->activityIndicatorView()->startAnimating();
    const int row = int(indexPath.row);
    // With no words yet, or a row past the list, the cell keeps its busy mark and no image.
    if (!m_words || row >= m_variants.size())
        return cell;
    // Drawn here and now: the engine keeps each template's layout, so only the first thumbnail of a
    // template lays the words out.
    WordCloud thumbnail = makeWordCloud(row, false);
    // Rendered as a photo, then shrunk to the strip height's pixels before the cell stores it.
    cell->imageView()->setImage(uiImage(shrunkToSide(thumbnail.render().first, stripHeight)));
    cell->activityIndicatorView()->stopAnimating();
    return cell;
}

std::optional<QSizeF> WordCloudViewController::sizeForItem(uik::UICollectionView &view,
                                                           const uik::IndexPath &)
{
    // Square cells as tall as the strip currently is.
    const qreal side = view.bounds().height();
    return QSizeF(side, side);
}

// The view.

void WordCloudViewController::loadView()
{
    // Builds the widget tree: a scroll view in the root, a content view inside it, and every
    // control as a child of that content view; frames come from viewDidLayoutSubviews.
    auto *root = new uik::UIView();
    m_scrollView = new uik::UIScrollView();
    root->addSubview(m_scrollView);
    m_contentView = new uik::UIView();
    m_scrollView->addSubview(m_contentView);

    m_typeSegmentedControl = new StyledSegmentedControl();
    m_pictureView = new uik::UIImageView();
    m_pictureView->setContentMode(uik::ContentMode::scaleAspectFit);
    m_pictureView->setBackgroundColor(QColor(0, 0, 0, 24));
    m_helpButton = cornerButton(QStringLiteral("?"));
    m_refreshButton = cornerButton(QStringLiteral("\u21bb"));

    // Horizontal strip: gap between cells, margin inset at both ends, stripHeight squares.
    uik::UICollectionViewFlowLayout layout;
    layout.scrollDirection = uik::UICollectionViewFlowLayout::ScrollDirection::horizontal;
    layout.minimumLineSpacing = gap;
    layout.minimumInteritemSpacing = 0;
    layout.itemSize = QSizeF(stripHeight, stripHeight);
    layout.sectionInset = uik::EdgeInsets {0, margin, 0, margin};
    m_variantCollectionView = new uik::UICollectionView(QRectF(), layout);
    m_variantCollectionView->setBackgroundColor(Qt::transparent);

    m_messageBackgroundImageView = new uik::UIImageView();
    m_messageBackgroundImageView->setContentMode(uik::ContentMode::scaleToFill);
    m_messageTextView = new uik::UITextView();
    m_messageTextView->setBackgroundColor(Qt::transparent);
    m_messageTextView->setFont(AppUI::font(AppUI::fontNameStandard(), 15));
    m_messageTextView->setTextContainerInset(uik::EdgeInsets {messagePadding, 12, messagePadding, 12});

    m_addTagsSwitch = new uik::UISwitch();
    m_addTagsSwitchLabel = new uik::UILabel();
    m_addTagsSwitchLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 15));

    m_publishButton = new StyledButton();
    m_publishButton->setButtonStyle(AppUI::ButtonStyle::standard);
    m_publishButtonLoading = new StyledButton();
    m_publishButtonLoading->setButtonStyle(AppUI::ButtonStyle::variant);
    m_publishButtonLoadingView = new uik::UIView();
    // The loading copy is white: the bar is a tint of its title's colour, so that both read.
    QColor bar = AppUI::color(AppUI::PaletteColor::primary);
    bar.setAlphaF(0.25f);
    m_publishButtonLoadingView->setBackgroundColor(bar);
    // The bar lets touches pass to the button beneath it.
    m_publishButtonLoadingView->setUserInteractionEnabled(false);
    m_publishButtonLoading->addSubview(m_publishButtonLoadingView);
    m_publishButtonActivityIndicatorView
        = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::medium);
    m_publishButtonActivityIndicatorView->setHidesWhenStopped(true);

    m_notesLabel = new uik::UILabel();
    m_notesLabel->setFont(AppUI::font(AppUI::fontNameLight(), 12));
    m_notesLabel->setNumberOfLines(0);
    // Hidden until the binding shows it; until then layout gives it no room.
    m_notesLabel->setHidden(true);

    // All controls live in the scrolled content view.
    for (uik::UIView *each : std::initializer_list<uik::UIView *> {
             m_typeSegmentedControl, m_pictureView, m_helpButton, m_refreshButton, m_variantCollectionView,
             m_messageBackgroundImageView, m_messageTextView, m_addTagsSwitch, m_addTagsSwitchLabel,
             m_publishButton, m_publishButtonLoading, m_publishButtonActivityIndicatorView, m_notesLabel})
        m_contentView->addSubview(each);
    setView(root);
}

void WordCloudViewController::viewDidLoad()
{
    FeatureViewControllerSwift::viewDidLoad();

    m_variantCollectionView->registerCell(
        WordCloudVariantCollectionViewCell::ReuseIdentifier,
        [](const QString &) { return new WordCloudVariantCollectionViewCell(); });
    auto self = shared_from_this();
    // Aliasing shared_ptrs share ownership with the screen while pointing at this as data source
    // and delegate.
    m_variantCollectionView->setDataSource(std::shared_ptr<uik::UICollectionViewDataSource>(self, this));
    m_variantCollectionView->setDelegate(std::shared_ptr<uik::UICollectionViewDelegate>(self, this));

    // The actions capture this; each is added with the screen's weak pointer as its owner.
    const std::weak_ptr<const void> owner = weakSelf();
    m_helpButton->addAction(
        uik::UIControl::touchUpInside, [this](uik::UIControl &) { showHelp(); }, owner);
    m_refreshButton->addAction(
        uik::UIControl::touchUpInside, [this](uik::UIControl &) { refresh(); }, owner);
    m_publishButton->addAction(
        uik::UIControl::touchUpInside, [this](uik::UIControl &) { publish(); }, owner);
    m_addTagsSwitch->addAction(
        uik::UIControl::valueChanged, [this](uik::UIControl &) { addTagsSwitchValueChanged(); }, owner);
    // A type change only updates the publication state's segment; nothing here redraws the
    // picture.
    m_typeSegmentedControl->addAction(
        uik::UIControl::valueChanged,
        [this](uik::UIControl &) {
            if (publicationViews.typeSegmentedControl)
                publicationViews.typeSegmentedControl->selectedSegment
                    = m_typeSegmentedControl->selectedSegmentIndex();
        },
        owner);
    // Each edit is copied into the message view's state, so a later binding keeps the typed text
    // and applyVariantHashtags works on it.
    m_messageTextView->didChange = [weak = weakSelf()](uik::UITextView &textView) {
        auto screen = weak.lock();
        if (screen && screen->publicationViews.messageView)
            screen->publicationViews.messageView->text = textView.text();
    };
}

void WordCloudViewController::viewDidLayoutSubviews()
{
    FeatureViewControllerSwift::viewDidLayoutSubviews();
    const QRectF bounds = view()->bounds();
    m_scrollView->setFrame(bounds);
    const qreal width = bounds.width();
    const qreal inner = width - 2 * margin;
    qreal y = margin;
    if (!m_typeSegmentedControl->isHidden()) {
        m_typeSegmentedControl->setFrame(QRectF(margin, y, inner, typeControlHeight));
        y += typeControlHeight + gap;
    }
    const qreal messageHeight = m_messageTextView->heightOfLines(messageLines);
    // The picture takes the height the controls leave, so that the publish button stays on view.
    qreal controlsHeight = y + gap + stripHeight + gap + messageHeight + gap + switchRowHeight + gap
        + publishButtonHeight + margin;
    if (!m_notesLabel->isHidden())
        controlsHeight += gap + notesHeight;
    // The help and refresh buttons stand beside the picture's top corners, never over its words.
    const qreal besideButtons = 2 * (cornerButtonSide + gap);
    // Example: a 390 by 800 screen, no type control, a 70-point message: controls need 289,
    // leaving 511; the width allows 390 − 32 − 88 = 270; the side is min(270, 520, max(200, 511))
    // = 270.
    const qreal side = std::min(std::min(inner - besideButtons, maximumPictureSide),
                                std::max(minimumPictureSide, bounds.height() - controlsHeight));
    // Centred horizontally at the current y.
    const QRectF picture((width - side) / 2, y, side, side);
    m_pictureView->setFrame(picture);
    m_helpButton->setFrame(
        QRectF(picture.left() - gap - cornerButtonSide, picture.top(), cornerButtonSide, cornerButtonSide));
    m_refreshButton->setFrame(
        QRectF(picture.right() + gap, picture.top(), cornerButtonSide, cornerButtonSide));
    y = picture.bottom() + gap;
    // The strip spans the full width; its section insets supply the margins.
    m_variantCollectionView->setFrame(QRectF(0, y, width, stripHeight));
    y += stripHeight + gap;
    const QRectF message(margin, y, inner, messageHeight);
    m_messageBackgroundImageView->setFrame(message);
    // The message covers its whole box, so that a click anywhere on the box is a click on the text; its
    // text inset keeps the text off the box's edges.
    m_messageTextView->setFrame(message);
    y += messageHeight + gap;
    // 51 points is used while the switch has no width of its own yet.
    const qreal switchWidth = m_addTagsSwitch->frame().width() > 0 ? m_addTagsSwitch->frame().width() : 51;
    m_addTagsSwitch->setFrame(QRectF(width - margin - switchWidth, y, switchWidth, switchRowHeight));
    m_addTagsSwitchLabel->setFrame(QRectF(margin, y, inner - switchWidth - gap, switchRowHeight));
    y += switchRowHeight + gap;
    const QRectF button(margin, y, inner, publishButtonHeight);
    m_publishButton->setFrame(button);
    m_publishButtonLoading->setFrame(button);
    // The loading copy's width is recorded in its publication state.
    if (publicationViews.publishButtonLoading)
        publicationViews.publishButtonLoading->width = button.width();
    const QSizeF indicator = m_publishButtonActivityIndicatorView->frame().size();
    m_publishButtonActivityIndicatorView->setFrame(QRectF(button.right() - gap - indicator.width(),
                                                          button.center().y() - indicator.height() / 2,
                                                          indicator.width(), indicator.height()));
    y += publishButtonHeight;
    if (!m_notesLabel->isHidden()) {
        m_notesLabel->setFrame(QRectF(margin, y + gap, inner, notesHeight));
        y += gap + notesHeight;
    }
    // Content height is the last control's bottom plus margin; the scroll view scrolls when this
    // exceeds the screen.
    y += margin;
    m_contentView->setFrame(QRectF(0, 0, width, y));
    m_scrollView->setContentSize(QSizeF(width, y));
    // Bound after placing, so the progress bar is sized against the loading button's new height.
    bindPublicationViews();
}

// The publication views drawn onto the widgets.

void WordCloudViewController::schedulePublicationViewsBinding()
{
    // Calls before the queued turn share one binding; bindPublicationViews clears the flag whether
    // it is reached from here or called directly.
    if (m_bindingScheduled)
        return;
    m_bindingScheduled = true;
    platform::MainQueue::async([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->bindPublicationViews();
    });
}

void WordCloudViewController::bindPublicationViews()
{
    m_bindingScheduled = false;
    // Without a view there is nothing to draw; the state waits for a later binding.
    if (!isViewLoaded())
        return;
    const PublicationViews &views = publicationViews;
    // The type control and the notes take room of their own only while they show.
    const bool typeControlWasHidden = m_typeSegmentedControl->isHidden();
    const bool notesWereHidden = m_notesLabel->isHidden();
    if (const auto &message = views.messageView) {
        // Set only when it differs, so a binding does not replace the text the user is editing.
        if (m_messageTextView->text() != message->text)
            m_messageTextView->setText(message->text);
        m_messageTextView->setEditable(message->isEditable);
        m_messageTextView->setHidden(message->isHidden);
    }
    if (const auto &background = views.messageBackground) {
        std::optional<uik::UIImage> image;
        // An empty name gives no image, which clears the background image.
        if (!background->imageName.isEmpty())
            image = uik::UIImage::named(assetName(background->imageName));
        if (image) {
            const QMarginsF &caps = background->capInsets;
            // Cap insets move from QMarginsF's left, top, right, bottom order into EdgeInsets'
            // top, left, bottom, right order.
            image = image->resizableImage(
                uik::EdgeInsets {caps.top(), caps.left(), caps.bottom(), caps.right()});
        }
        m_messageBackgroundImageView->setImage(image);
        m_messageBackgroundImageView->setHidden(background->isHidden);
    }
    if (const auto &control = views.typeSegmentedControl) {
        // Segments are rebuilt only when the count differs, each with an empty title and its named
        // image.
        if (m_typeSegmentedControl->numberOfSegments() != control->segmentImageNames.size()) {
            m_typeSegmentedControl->removeAllSegments();
            for (int i = 0; i < control->segmentImageNames.size(); ++i) {
                m_typeSegmentedControl->insertSegment(QString(), i);
                m_typeSegmentedControl->setImage(
                    uik::UIImage::named(assetName(control->segmentImageNames.at(i))), i);
            }
        }
        if (m_typeSegmentedControl->selectedSegmentIndex() != control->selectedSegment)
            m_typeSegmentedControl->setSelectedSegmentIndex(control->selectedSegment);
        m_typeSegmentedControl->setHidden(control->isHidden);
        m_typeSegmentedControl->setEnabled(control->isEnabled);
    }
    if (const auto &picture = views.pictureView)
        m_pictureView->setImage(uiImage(picture->image));
    if (const auto &strip = views.variantCollectionView)
        m_variantCollectionView->setUserInteractionEnabled(strip->isUserInteractionEnabled);
    if (const auto &tags = views.addTagsSwitch) {
        if (m_addTagsSwitch->isOn() != tags->isOn)
            m_addTagsSwitch->setOn(tags->isOn);
        m_addTagsSwitch->setHidden(tags->isHidden);
        m_addTagsSwitch->setEnabled(tags->isEnabled);
    }
    if (const auto &label = views.addTagsSwitchLabel) {
        m_addTagsSwitchLabel->setText(label->text);
        m_addTagsSwitchLabel->setHidden(label->isHidden);
    }
    const auto bindButton = [](StyledButton &button, const PublicationViews::Button &state) {
        button.setAdjustsFontSizeToFitWidth(state.adjustsFontSizeToFitWidth);
        button.setTitle(state.title);
        button.setEnabled(state.isEnabled);
        button.setHidden(state.isHidden);
    };
    if (views.publishButton)
        bindButton(*m_publishButton, *views.publishButton);
    if (views.publishButtonLoading)
        bindButton(*m_publishButtonLoading, *views.publishButtonLoading);
    // Placed at once here; progressBarWillMove animates it instead.
    if (const auto &bar = views.publishButtonLoadingView)
        placeProgressBar(bar->width);
    if (const auto &indicator = views.publishButtonActivityIndicatorView) {
        if (indicator->isAnimating)
            m_publishButtonActivityIndicatorView->startAnimating();
        else
            m_publishButtonActivityIndicatorView->stopAnimating();
    }
    if (const auto &notes = views.notesLabel) {
        m_notesLabel->setText(notes->text);
        m_notesLabel->setHidden(notes->isHidden);
    }
    // A change in either view's visibility changes the layout's heights, so layout is asked for
    // again.
    if (typeControlWasHidden != m_typeSegmentedControl->isHidden()
        || notesWereHidden != m_notesLabel->isHidden())
        view()->setNeedsLayout();
}

// The publication's hooks.

void WordCloudViewController::dismissPresented(std::function<void()> completion)
{
    // With nothing presented, the completion runs at once.
    if (!presentedViewController()) {
        completion();
        return;
    }
    dismiss(false, std::move(completion));
}

uik::UIView *WordCloudViewController::rootView()
{
    // nullptr until the view is loaded.
    return isViewLoaded() ? view() : nullptr;
}

uik::UIView *WordCloudViewController::pictureAnchorView()
{
    return m_pictureView;
}

void WordCloudViewController::progressBarWillMove(double width, platform::Duration duration)
{
    // The bar moves over its step's time; the flow changes the other views with it, and they are drawn
    // once it is done.
    if (isViewLoaded())
        uik::Animator::shared().animate(duration, [this, width] { placeProgressBar(width); });
    // The binding is coalesced onto a later main-queue turn.
    schedulePublicationViewsBinding();
}

void WordCloudViewController::placeProgressBar(double width)
{
    // The bar starts at the button's left edge, is as tall as the loading button and width points
    // wide.
    const QRectF frame(0, 0, width, m_publishButtonLoading->bounds().height());
    // Set again to where it is going, the bar would stop where it is shown.
    if (m_publishButtonLoadingView->frame() != frame)
        m_publishButtonLoadingView->setFrame(frame);
}

} // namespace velmorant
