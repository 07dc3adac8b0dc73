#pragma once

#include "platform/foundation/error.h"
#include "platform/images/image.h"
#include "platform/media/media_player.h"
#include "social/model/attachment.h"
#include "social/model/content_item.h"
#include "social/model/profile.h"
#include "ui_kit/base/base_view_controller.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace velmorant {

class PictureRequest;

namespace platform::uik {
class UIActivityIndicatorView;
class UIBarButtonItem;
class UIImageView;
class UILabel;
class UIScrollView;
class UITextView;
struct LayoutConstraint;
} // namespace platform::uik

/// One tweet on its own: the author with picture, the account it was addressed to, the date, the story
/// line, the text with the mentioned accounts, an attached link, and the tweet's picture or video. Its only
/// input is the tweet; it downloads nothing but pictures. Main thread only.
class ElementDetailViewController : public BaseViewController
{
public:
    UIK_CLASS_NAME("ElementDetailViewController")

    using PictureCompletion
        = std::function<void(std::optional<platform::Image> image, platform::OptionalError error)>;
    /// Fetches a picture: the address, the size in points to scale and crop it to for the screen's scale
    /// (none: the picture as it is), and the completion, which runs once on the main thread.
    using PictureLoader = std::function<void(const QString &url, const std::optional<QSizeF> &size,
                                             PictureCompletion completion)>;

    ElementDetailViewController();
    ~ElementDetailViewController() override;

    /// The tweet to show; set before the view loads.
    void setElement(const ContentItem &element) { m_element = element; }
    const ContentItem &element() const { return m_element; }
    /// The address of the tweet's attached link, once the view has loaded.
    const std::optional<QString> &url() const { return m_url; }

    /// Replaces the image helper as the source of pictures; set before the view loads.
    void setPictureLoader(PictureLoader loader) { m_pictureLoader = std::move(loader); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    int supportedInterfaceOrientations() const override;

    /// Lays out the picture (none, or narrower than 100 points: no picture area), the attachment texts,
    /// the toolbar and, with an address, the video.
    void showDetailsWithPhoto(const std::optional<platform::Image> &photo,
                              const std::optional<QString> &videoURL);
    /// The open-link button's action: opens `url` when it is a web address; any other scheme is refused
    /// and logged, since the address comes from downloaded tweets.
    void openLink();

    // Outlets.
    platform::uik::UIActivityIndicatorView *activityIndicator() const { return m_activityIndicator; }
    platform::uik::UIScrollView *scrollView() const { return m_scrollView; }
    platform::uik::UILabel *nameLabel() const { return m_nameLabel; }
    platform::uik::UILabel *sourceLabel() const { return m_sourceLabel; }
    platform::uik::UILabel *datetimeLabel() const { return m_datetimeLabel; }
    platform::uik::UIImageView *profilePictureImage() const { return m_profilePictureImage; }
    platform::uik::UILabel *descriptionLabel() const { return m_descriptionLabel; }
    platform::uik::UITextView *messageTextView() const { return m_messageTextView; }
    platform::uik::UIImageView *imageView() const { return m_imageView; }
    platform::uik::UILabel *attachmentTitleLabel() const { return m_attachmentTitleLabel; }
    platform::uik::UITextView *attachmentDescriptionTextView() const
    {
        return m_attachmentDescriptionTextView;
    }
    platform::uik::UITextView *attachmentCaptionTextView() const { return m_attachmentCaptionTextView; }
    const std::shared_ptr<platform::uik::UIBarButtonItem> &openLinkButton() const { return m_openLinkButton; }
    const std::shared_ptr<platform::uik::LayoutConstraint> &contentViewHeight() const
    {
        return m_contentViewHeight;
    }
    const std::shared_ptr<platform::uik::LayoutConstraint> &imageViewWidth() const
    {
        return m_imageViewWidth;
    }
    const std::shared_ptr<platform::uik::LayoutConstraint> &imageViewHeight() const
    {
        return m_imageViewHeight;
    }

    /// The video's player and the view that shows it, once a video was laid out.
    platform::MediaPlayer *player() const { return m_player.get(); }
    QWidget *playerLayer() const { return m_playerLayer; }

protected:
    void loadView() override;

private:
    void fillActor(const std::optional<Profile> &actor);
    void fillMessage(const QStringList &tagNames);
    void fillLink(const std::optional<Attachment> &link);
    void loadMedia(const std::optional<Attachment> &media, const std::optional<Attachment> &still);
    void layOutContent();
    void playVideo(const QString &address);

    ContentItem m_element;
    std::optional<QString> m_url;
    PictureLoader m_pictureLoader;
    /// The tweet's picture: a download cancelled from elsewhere is asked again when the screen is drawn.
    QPointer<PictureRequest> m_pictureRequest;

    QPointer<platform::uik::UIActivityIndicatorView> m_activityIndicator;
    QPointer<platform::uik::UIScrollView> m_scrollView;
    QPointer<platform::uik::UILabel> m_nameLabel;
    QPointer<platform::uik::UILabel> m_sourceLabel;
    QPointer<platform::uik::UILabel> m_datetimeLabel;
    QPointer<platform::uik::UIImageView> m_profilePictureImage;
    QPointer<platform::uik::UILabel> m_descriptionLabel;
    QPointer<platform::uik::UITextView> m_messageTextView;
    QPointer<platform::uik::UIImageView> m_imageView;
    QPointer<platform::uik::UILabel> m_attachmentTitleLabel;
    QPointer<platform::uik::UITextView> m_attachmentDescriptionTextView;
    QPointer<platform::uik::UITextView> m_attachmentCaptionTextView;
    std::shared_ptr<platform::uik::UIBarButtonItem> m_openLinkButton;
    std::shared_ptr<platform::uik::LayoutConstraint> m_contentViewHeight;
    std::shared_ptr<platform::uik::LayoutConstraint> m_imageViewWidth;
    std::shared_ptr<platform::uik::LayoutConstraint> m_imageViewHeight;

    std::unique_ptr<platform::MediaPlayer> m_player;
    QPointer<QWidget> m_playerLayer;
    // Pictures that arrive after the screen went must not touch it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmorant
