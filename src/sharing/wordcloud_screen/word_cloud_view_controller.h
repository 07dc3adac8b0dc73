#pragma once

#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_switch.h"
#include "sharing/publication/publish_fan_media_view_controller_protocol.h"
#include "sharing/themes/theme_context.h"
#include "sharing/wordcloud/word_cloud.h"
#include "social/rankings/fan_manager.h"
#include "ui_kit/feature/feature_view_controller_swift.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmorant {

class StyledButton;
class StyledSegmentedControl;

namespace platform::uik {
class UIScrollView;
class UITextView;
} // namespace platform::uik

/// The tab that turns the user's top fans into a word-cloud picture: one word per fan, weighted by rank,
/// laid out in the item chosen in a strip of every word-cloud item, with the message and the fans' tags
/// that go with its publication. The fans are loaded once; the first call of loadIfNeeded loads them (the
/// tab bar's preload or the first appearance). Content the load shows on a loaded view stays; a load that
/// ended before the view existed is shown by the next call. Later calls keep what is shown, the message the
/// user edited included. The publication views of the publication flow are drawn onto the screen's widgets
/// after every change.
/// Main thread only.
class WordCloudViewController : public FeatureViewControllerSwift,
                                public PublishFanMediaViewControllerProtocol,
                                public platform::uik::UICollectionViewDataSource,
                                public platform::uik::UICollectionViewDelegate
{
public:
    UIK_CLASS_NAME("WordCloudViewController")

    /// How many top fans the picture shows.
    static constexpr int visibleFanCount = 64;
    /// How long the picture stays hidden after a refresh.
    static constexpr double refreshHiddenSeconds = 0.3;
    static const QStringList &fontNames();

    /// Asks for the profile's top fans; the completion runs on the main queue.
    using FanLoader
        = std::function<void(const Profile &profile, int visibleCount, FanManager::FansCompletion)>;

    WordCloudViewController();
    ~WordCloudViewController() override;

    /// The shared fan manager unless a caller brings its own.
    void setFanLoader(FanLoader loader) { m_fanLoader = std::move(loader); }
    /// Where the themes come from; the app's own by default.
    void setThemeContext(const ThemeContext &context) { m_themeContext = context; }

    bool dataShouldBeLoaded() const { return m_dataShouldBeLoaded; }
    bool dataShouldBeShown() const { return m_dataShouldBeShown; }
    const std::optional<QList<RankedFan>> &fans() const { return m_fans; }
    const std::optional<WordList> &words() const { return m_words; }
    /// The items of the strip and, entry for entry, the groups they come from.
    const QList<WordCloud::Item> &variants() const { return m_variants; }
    const QList<WordCloud::Group> &variantGroups() const { return m_variantGroups; }
    const std::optional<QStringList> &additionalHashtags() const { return m_additionalHashtags; }

    void setFeature(const std::optional<QString> &feature) override;

    void loadIfNeeded();
    void fansLoaded(std::optional<QList<RankedFan>> fans, qint32 totalCount, platform::OptionalError error);
    void makeWords();
    void showContent();
    void renderSelectedVariant();
    void renderFinished(const std::optional<platform::Image> &picture, qsizetype wordCount, int placedCount);
    void applyVariantHashtags(bool isVideo, int item, const QStringList &hashtags,
                              const std::optional<platform::Image> &picture);
    void updateTitle();
    using PublishMediaViewControllerProtocol::showPublishedAlert;
    void showPublishedAlert(bool success);

    // Actions.
    void showHelp();
    void refresh();
    void addTagsSwitchValueChanged();
    void publish();

    // Outlets.
    platform::uik::UITextView *messageTextView() { return loaded().m_messageTextView; }
    platform::uik::UIImageView *messageBackgroundImageView() { return loaded().m_messageBackgroundImageView; }
    StyledSegmentedControl *typeSegmentedControl() { return loaded().m_typeSegmentedControl; }
    platform::uik::UIImageView *pictureView() { return loaded().m_pictureView; }
    StyledButton *helpButton() { return loaded().m_helpButton; }
    StyledButton *refreshButton() { return loaded().m_refreshButton; }
    platform::uik::UICollectionView *variantCollectionView() { return loaded().m_variantCollectionView; }
    platform::uik::UISwitch *addTagsSwitch() { return loaded().m_addTagsSwitch; }
    platform::uik::UILabel *addTagsSwitchLabel() { return loaded().m_addTagsSwitchLabel; }
    StyledButton *publishButton() { return loaded().m_publishButton; }
    StyledButton *publishButtonLoading() { return loaded().m_publishButtonLoading; }
    platform::uik::UIView *publishButtonLoadingView() { return loaded().m_publishButtonLoadingView; }
    platform::uik::UIActivityIndicatorView *publishButtonActivityIndicatorView()
    {
        return loaded().m_publishButtonActivityIndicatorView;
    }
    platform::uik::UILabel *notesLabel() { return loaded().m_notesLabel; }

    // The strip's data source and delegate.
    qint64 numberOfItems(platform::uik::UICollectionView &view, qint64 section) override;
    platform::uik::UICollectionViewCell *cellForItem(platform::uik::UICollectionView &view,
                                                     const platform::uik::IndexPath &indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::uik::UICollectionView &view,
                                      const platform::uik::IndexPath &indexPath) override;
    void didSelectItem(platform::uik::UICollectionView &view,
                       const platform::uik::IndexPath &indexPath) override;

    void preloadContent() override;
    void loadContent() override;
    void loadFailed() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

protected:
    void loadView() override;

    // The publication's hooks.
    void dismissPresented(std::function<void()> completion) override;
    platform::uik::UIView *rootView() override;
    platform::uik::UIView *pictureAnchorView() override;
    void progressBarWillMove(double width, platform::Duration duration) override;

private:
    WordCloudViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    std::weak_ptr<WordCloudViewController> weakSelf();
    /// Hides this screen's overlay, marked hidden first, and runs `then` once it has gone; at once without
    /// one.
    void hideLoadingScreenThen(std::function<void()> then);
    /// The selected strip item, if any.
    std::optional<int> selectedItem() const;
    /// Whether the type control's selection is the video type of the media types.
    bool isVideoSelected() const;
    WordCloud makeWordCloud(int item, bool isVideo) const;
    void recordFirstFeatureEnd();
    /// Draws the publication views onto the widgets; a later call of the same pass draws once.
    void bindPublicationViews();
    void schedulePublicationViewsBinding();
    /// The bar inside the loading copy of the publish button, as wide as given.
    void placeProgressBar(double width);
    void stopPublishBusyMark();

    FanLoader m_fanLoader;
    ThemeContext m_themeContext = ThemeContext::system();
    bool m_dataShouldBeLoaded = true;
    bool m_dataShouldBeShown = true;
    std::optional<QList<RankedFan>> m_fans;
    std::optional<WordList> m_words;
    QList<WordCloud::Item> m_variants;
    QList<WordCloud::Group> m_variantGroups;
    std::optional<QStringList> m_additionalHashtags;
    bool m_bindingScheduled = false;
    /// The load ended with an error: no picture will come.
    bool m_loadFailed = false;

    platform::uik::UIScrollView *m_scrollView = nullptr;
    platform::uik::UIView *m_contentView = nullptr;
    platform::uik::UITextView *m_messageTextView = nullptr;
    platform::uik::UIImageView *m_messageBackgroundImageView = nullptr;
    StyledSegmentedControl *m_typeSegmentedControl = nullptr;
    platform::uik::UIImageView *m_pictureView = nullptr;
    StyledButton *m_helpButton = nullptr;
    StyledButton *m_refreshButton = nullptr;
    platform::uik::UICollectionView *m_variantCollectionView = nullptr;
    platform::uik::UISwitch *m_addTagsSwitch = nullptr;
    platform::uik::UILabel *m_addTagsSwitchLabel = nullptr;
    StyledButton *m_publishButton = nullptr;
    StyledButton *m_publishButtonLoading = nullptr;
    platform::uik::UIView *m_publishButtonLoadingView = nullptr;
    platform::uik::UIActivityIndicatorView *m_publishButtonActivityIndicatorView = nullptr;
    platform::uik::UILabel *m_notesLabel = nullptr;
};

} // namespace velmorant
