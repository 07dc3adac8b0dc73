/*
 * Shows a group's pop-up as the screen kit's image alert and lays a darkening shade over its
 * picture. showPopup asks content() what to show, and when there is nothing it returns false at
 * once. Otherwise it shows the alert with a callback that styles the panel before display. It then
 * schedules addPopupImageShade for a later turn of the main loop, when the picture view has its
 * final size. Both steps take the shade from imageShade, so the texts are placed over the same
 * dark part that the layer draws.
 */
#include "group_popup_presenter.h"

#include "group_popup.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/gradient_layer.h"
#include "platform/qtuikit/ui_image.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"

#include <QPointer>

namespace velmorant {

namespace uik = platform::uik;

bool ShareableContentGroupFields::isViewed() const
{
    return viewed_groups::isViewed(name);
}

bool ShareableContentGroupFields::showPopup(std::function<void()> completion) const
{
    return group_popup::showPopup(*this, std::move(completion));
}

namespace group_popup {

bool showPopup(const ShareableContentGroupFields &group, std::function<void()> completion)
{
    const std::optional<GroupPopupContent> shown = content(group);
    if (!shown)
        return false;
    const std::optional<uik::UIImage> image
        = shown->image ? std::optional(uik::UIImage(*shown->image)) : std::nullopt;
    // The look goes on before the alert is shown: the panel is sized for it.
    const auto applyLook = [&shown = *shown, &group](AlertViewControllerSwift &alert) {
        // The white texts lie where the shade darkens the picture.
        alert.setContentOverImage(shadedShare(imageShade(*group.rawPopup, {})));
        if (StyledButton *button = alert.button())
            button->setButtonStyle(AppUI::ButtonStyle::imageOverlay);
        if (StyledLabel *title = alert.titleLabel()) {
            title->setLabelStyle(AppUI::LabelStyle::shareableContent);
            if (shown.titleHasShadow) {
                title->layer().shadowColor = Qt::black;
                title->layer().shadowOffset = QPointF(1, 1);
                title->layer().shadowOpacity = 1;
                title->layer().shadowRadius = 0;
                title->setNeedsDisplay();
            }
        }
        if (uik::UILabel *text = alert.textLabel())
            text->setTextColor(shown.textColor);
    };
    const std::shared_ptr<AlertViewControllerSwift> alert = AlertViewControllerSwift::show(
        shown->text, shown->title, image, std::nullopt, std::nullopt, {}, std::move(completion),
        AlertViewControllerSwift::AlertClass::alertImage, applyLook);
    // A null alert still gives true, because the group did have a pop-up; only the shade step is
    // skipped.
    if (!alert)
        return true;
    if (alert->imageView()) {
        // After this turn of the main loop, once the alert is laid out and the picture view has its size.
        platform::MainQueue::async(
            [popup = *group.rawPopup, view = QPointer<uik::UIImageView>(alert->imageView())] {
                // The popup is copied into the task and the view is watched through QPointer, so
                // the group may be gone by then, and a view destroyed with its alert reads as
                // null.
                if (view)
                    addPopupImageShade(popup, *view);
            });
    }
    return true;
}

void addPopupImageShade(const RawPopup &popup, uik::UIImageView &imageView)
{
    // imageShade keeps only the size of this frame, so the view's position in its parent does not
    // move the layer.
    const PopupImageShade shade = imageShade(popup, imageView.frame());
    std::shared_ptr<uik::CALayer> layer;
    if (shade.kind == PopupImageShade::Kind::uniform) {
        layer = std::make_shared<uik::CALayer>();
        layer->setBackgroundColor(shade.colors.value(0));
    } else {
        auto gradient = std::make_shared<uik::CAGradientLayer>();
        gradient->setColors({shade.colors.cbegin(), shade.colors.cend()});
        gradient->setLocations({shade.locations.cbegin(), shade.locations.cend()});
        gradient->setStartPoint(shade.startPoint);
        gradient->setEndPoint(shade.endPoint);
        layer = gradient;
    }
    layer->setFrame(shade.frame);
    // Index 0 puts the shade beneath the view's existing sublayers, so anything already drawn over
    // the picture stays on top.
    imageView.insertSublayer(std::move(layer), 0);
}

} // namespace group_popup

} // namespace velmorant
