#pragma once

#include "platform/images/image.h"

#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

/// The state of the views through which a screen publishes one picture. Every view is optional: the
/// publication skips the ones a screen does not have. The screen draws its real views from this model.
struct PublicationViews
{
    struct MessageView
    {
        QString text;
        bool isEditable = true;
        bool isHidden = false;
        /// A tap on the message acts as a tap on its background (while it shows the placeholder).
        bool forwardsTapToBackground = false;
    };
    struct MessageBackground
    {
        QString imageName;
        QMarginsF capInsets;
        bool isHidden = false;
        bool hasTapRecognizer = false;
    };
    struct TypeControl
    {
        /// One image per segment.
        QStringList segmentImageNames;
        int selectedSegment = -1;
        bool isHidden = false;
        bool isEnabled = true;
    };
    struct PictureView
    {
        std::optional<platform::Image> image;
        bool scalesAspectFit = false;
    };
    struct VariantStrip
    {
        /// The row of the first selected item.
        std::optional<int> firstSelectedRow;
        bool isUserInteractionEnabled = true;
    };
    struct TagsSwitch
    {
        bool isOn = false;
        bool isHidden = false;
        bool isEnabled = true;
    };
    struct Label
    {
        QString text;
        bool isHidden = false;
    };
    struct Button
    {
        QString title;
        bool isEnabled = true;
        bool isHidden = false;
        bool adjustsFontSizeToFitWidth = false;
        /// Points; the loading copy's width is the scale of the progress bar.
        double width = 0;
    };
    struct ProgressBar
    {
        /// The width constraint's constant, in points.
        double width = 0;
    };
    struct ActivityIndicator
    {
        bool isAnimating = false;
    };

    std::optional<MessageView> messageView;
    std::optional<MessageBackground> messageBackground;
    std::optional<TypeControl> typeSegmentedControl;
    std::optional<PictureView> pictureView;
    std::optional<VariantStrip> variantCollectionView;
    std::optional<TagsSwitch> addTagsSwitch;
    std::optional<Label> addTagsSwitchLabel;
    std::optional<Button> publishButton;
    /// The copy of the publish button shown over it while publishing.
    std::optional<Button> publishButtonLoading;
    std::optional<ProgressBar> publishButtonLoadingView;
    std::optional<ActivityIndicator> publishButtonActivityIndicatorView;
    std::optional<Label> notesLabel;

    /// Every view present, with its state as a new screen has it.
    static PublicationViews all()
    {
        PublicationViews views;
        views.messageView.emplace();
        views.messageBackground.emplace();
        views.typeSegmentedControl.emplace();
        views.pictureView.emplace();
        views.variantCollectionView.emplace();
        views.addTagsSwitch.emplace();
        views.addTagsSwitchLabel.emplace();
        views.publishButton.emplace();
        views.publishButtonLoading.emplace();
        views.publishButtonLoading->isHidden = true;
        views.publishButtonLoadingView.emplace();
        views.publishButtonActivityIndicatorView.emplace();
        views.notesLabel.emplace();
        return views;
    }
};

} // namespace velmorant
