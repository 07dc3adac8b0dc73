#pragma once

#include "collage.h"
#include "collage_element_view.h"
#include "collage_inputs.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "ui_kit/base/base_view_controller.h"
#include "ui_kit/photo_browser/photo_browser_photo.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

namespace platform::uik {
class UIButton;
class UICollectionView;
class UISwitch;
} // namespace platform::uik

class PhotoBrowserViewController;

/// Lays the photos of the user's tweets out in a collage template: a strip of the templates of
/// "Collages.plist", tiles that fill themselves from the photos in order while the automatic switch is on
/// or take a photo picked in the photo browser, each photo panned and zoomed in its tile; the collage
/// becomes one picture, shared through the share sheet or published through the publish-media modal.
/// Without any template the strip and both ways of sharing are off and the collage area is empty. Main
/// thread only.
class CollageViewController : public BaseViewController, public CollageInputs
{
public:
    UIK_CLASS_NAME("CollageViewController")

    /// The address of an item's photo; none when it has none.
    using PhotoAddress = std::function<std::optional<QString>(const ContentItem &item)>;

    CollageViewController();
    ~CollageViewController() override;

    void setPlatform(Platform platform) override { m_platform = platform; }
    void setTargetProfile(std::optional<Profile> profile) override { m_targetProfile = std::move(profile); }
    void setPhotos(QList<ContentItem> photos) override { m_photos = std::move(photos); }
    Platform platform() const { return m_platform; }
    const QList<ContentItem> &photos() const { return m_photos; }

    /// Where an item's photo is downloaded from unless told otherwise: the address the store holds now, as
    /// a tweet downloaded again while the screen is open gets new attachments.
    static std::optional<QString> storedPhotoAddress(const ContentItem &item);

    /// Replaces, before the view loads, where the templates, the photos' addresses and the tiles' photos
    /// come from (the bundle's file, the store and the image helper).
    void setTemplatesPath(QString path) { m_templatesPath = std::move(path); }
    void setPhotoAddress(PhotoAddress address) { m_photoAddress = std::move(address); }
    void setPhotoLoader(CollageElementView::PhotoLoader loader) { m_photoLoader = std::move(loader); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    std::optional<QString> getViewEventName() override { return QStringLiteral("collage"); }

    // Actions.
    void reset();
    /// The share bar button's action.
    void action();
    void enableDisableAutomaticCollage();
    void automaticCollageSwitchButtonPressed();
    void publish();
    void onCollageElementTap(CollageElementView &tile);

    /// Shows the template, or again the current one: the slots refill first while the switch is on.
    void showCollage(std::optional<qsizetype> templateIndex);
    void resetCollagePhotos();
    /// The collage as shown, at the screen's scale. A tile whose photo is still coming is dimmed, without
    /// the "+" of an empty tile.
    platform::Image getCollage();
    /// Runs the step once no tile waits for its photo: at once, or when the last photo has come (or
    /// failed). A later step replaces one still waiting.
    void whenPhotosLoaded(std::function<void()> step);
    /// Whether some tile of the current template still waits for its photo.
    bool isLoadingPhotos() const;
    QString getMessage() const;

    const QList<Collage> &collages() const { return m_collages; }
    std::optional<qsizetype> currentCollageIndex() const { return m_currentCollage; }
    /// One slot per tile of the largest template.
    const QList<std::optional<ContentItem>> &collagePhotos() const { return m_collagePhotos; }
    const QList<PhotoBrowserPhoto> &browserPhotos() const { return m_browserPhotos; }
    /// The tiles of the current template, in order.
    QList<CollageElementView *> elementViews() const;

    // Outlets.
    const std::shared_ptr<platform::uik::UIBarButtonItem> &resetButton() const { return m_resetButton; }
    const std::shared_ptr<platform::uik::UIBarButtonItem> &actionButton() const { return m_actionButton; }
    platform::uik::UISwitch *automaticCollageSwitch() const { return m_automaticCollageSwitch; }
    platform::uik::UIButton *automaticCollageSwitchButton() const { return m_automaticCollageSwitchButton; }
    platform::uik::UIView *collageContainerView() const { return m_collageContainerView; }
    platform::uik::UICollectionView *collagesCollectionViews() const { return m_collagesCollectionViews; }
    platform::uik::UIButton *publishButton() const { return m_publishButton; }
    platform::uik::UIView *collageView() const { return m_collageView; }

protected:
    void loadView() override;

private:
    class Strip;
    class BrowserDelegate;
    friend class Strip;
    friend class BrowserDelegate;

    void photoPicked(qint64 index);
    void runStepIfPhotosLoaded();
    /// The share sheet and the publish-media modal with the collage as it is now.
    void share();
    void presentPublication();
    CollageElementView::PhotoLoader tileLoader() const;
    /// Makes the collage as large as fits the container at its ratio, centred; its tiles follow.
    void fitCollageView(const Collage &collage);

    std::shared_ptr<platform::uik::UIBarButtonItem> m_resetButton;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_actionButton;
    platform::uik::UISwitch *m_automaticCollageSwitch = nullptr;
    platform::uik::UIButton *m_automaticCollageSwitchButton = nullptr;
    platform::uik::UIView *m_collageContainerView = nullptr;
    platform::uik::UICollectionView *m_collagesCollectionViews = nullptr;
    platform::uik::UIButton *m_publishButton = nullptr;
    platform::uik::UIView *m_collageView = nullptr;
    /// The container's size the collage was last fitted to.
    QSizeF m_fittedContainerSize;

    QList<Collage> m_collages;
    QList<PhotoBrowserPhoto> m_browserPhotos;
    QList<std::optional<ContentItem>> m_collagePhotos;
    qsizetype m_collageMaxElementCount = 0;
    std::optional<qsizetype> m_currentCollage;
    QPointer<CollageElementView> m_currentElementView;
    bool m_setAutomaticCollageToOn = false;

    Platform m_platform = Platform::none;
    std::optional<Profile> m_targetProfile;
    QList<ContentItem> m_photos;

    QString m_templatesPath;
    PhotoAddress m_photoAddress;
    CollageElementView::PhotoLoader m_photoLoader;
    std::shared_ptr<Strip> m_strip;
    std::shared_ptr<BrowserDelegate> m_browserDelegate;
    /// What waits for the tiles' photos: the collage leaves the app as the screen shows it once they
    /// have come, never with a "+" where a photo is on its way.
    std::function<void()> m_stepAfterPhotos;
};

} // namespace velmorant
