/*
 * Builds the Facebook page prompt, whose panel holds a text, a likes count with a spinner in the
 * same place, and a like button. The count can arrive before or after the view loads.
 * setLikesCount stores it and touches the views only once they are loaded, while viewDidLoad shows
 * whatever is stored. Until a count is set the spinner animates; after that the label counts up
 * from 0. Tapping the button dismisses the prompt without animation, then records the like and
 * opens the page.
 */
#include "fan_page_modal_view_controller.h"

#include "core/statistics/statistics_helper.h"
#include "core/utils/facebook_helper_no_sdk.h"
#include "core/utils/utils.h"
#include "shell/catalogue/app_manager.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/dialog_parts.h"
#include "ui_kit/dialogs/modal_view.h"
#include "ui_kit/dialogs/page_opening.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace {
constexpr qreal kFanModalPanelWidth = 280;
constexpr qreal kFanModalSide = 20;
constexpr qreal kFanModalTop = 44;
constexpr qreal kFanModalGap = 16;
constexpr qreal kLikesHeight = 40;
constexpr qreal kFanModalButtonHeight = 44;
constexpr qreal kFanModalBottom = 20;

/// The panel: the text below the close button, the likes (or the spinner in their place), the button.
class FanPagePanel : public ModalView
{
public:
    using ModalView::ModalView;
    uik::UILabel *text = nullptr;
    uik::UILabel *likes = nullptr;
    uik::UIActivityIndicatorView *spinner = nullptr;
    uik::UIButton *button = nullptr;

    // Adds the top margin, the text, two gaps, the 40-high likes row and the button. For a width
    // of 280 that is 44+16+40+16+44+20 = 180 plus the text height, and it must match what
    // layoutSubviews uses.
    qreal heightFor(qreal width) const
    {
        return kFanModalTop + textHeight(width - 2 * kFanModalSide) + kFanModalGap + kLikesHeight
            + kFanModalGap + kFanModalButtonHeight + kFanModalBottom;
    }

protected:
    void layoutSubviews() override
    {
        ModalView::layoutSubviews();
        const qreal inner = bounds().width() - 2 * kFanModalSide;
        qreal y = kFanModalTop;
        const qreal h = textHeight(inner);
        text->setFrame(QRectF(kFanModalSide, y, inner, h));
        y += h + kFanModalGap;
        const QRectF likesArea(kFanModalSide, y, inner, kLikesHeight);
        likes->setFrame(likesArea);
        // The spinner keeps its own size and is centred in the likes row, so it sits where the
        // label appears.
        QRectF spin(QPointF(), spinner->intrinsicContentSize());
        spin.moveCenter(likesArea.center());
        spinner->setFrame(spin);
        y += kLikesHeight + kFanModalGap;
        button->setFrame(QRectF(kFanModalSide, y, inner, kFanModalButtonHeight));
    }

private:
    qreal textHeight(qreal inner) const { return text->sizeThatFits(QSizeF(inner, 10000)).height(); }
};
} // namespace

std::shared_ptr<FanPageModalViewController> FanPageModalViewController::instantiate()
{
    if (auto scene = std::dynamic_pointer_cast<FanPageModalViewController>(
            Utils::iPhoneStoryboardInstantiateViewControllerWithIdentifier(
                QStringLiteral("FanPageModalViewController"))))
        return scene;
    // Made in code when the storyboard has no scene of that type.
    return std::make_shared<FanPageModalViewController>();
}

void FanPageModalViewController::setLikesCount(qint64 count)
{
    m_likesCount = count;
    // Before the view loads the labels do not exist yet; viewDidLoad shows the stored value
    // instead.
    if (isViewLoaded())
        showLikesCount();
}

void FanPageModalViewController::showLikesCount()
{
    // Tests whether a count was set, not whether it is zero: a count set to 0 shows the label with
    // 0.
    if (!m_likesCount) {
        m_likesLabel->setHidden(true);
        m_likesIndicator->startAnimating();
        return;
    }
    m_likesIndicator->stopAnimating();
    m_likesLabel->setHidden(false);
    // Counts the label up from 0 to the stored number, using the localized text.
    AppUI::animateNumberLabel(m_likesLabel,
                              Utils::getLocalizedString(QStringLiteral("FANPAGE_LIKES_COUNT_TEXT")), 0,
                              *m_likesCount);
}

void FanPageModalViewController::openFanPage()
{
    StatisticsHelper::logActionEvent(QStringLiteral("fanPageOpenButton"));
    // The like is recorded and the page opened only once the dismissal completes; the lambda
    // captures nothing of the controller.
    dismissViewControllerAnimated(false, [] {
        StatisticsHelper::fanPageLiked();
        FacebookHelperNoSDK::openPageWithPageId(Utils::FacebookFanPageId(), &openPageForUser);
    });
}

void FanPageModalViewController::loadView()
{
    // 260 is only a starting height; viewDidLoad sets the final size.
    auto *panel = new FanPagePanel(QRectF(0, 0, kFanModalPanelWidth, 260));
    panel->setScaleToFill(false);
    panel->text = dialog_parts::darkPanelLabel(17);
    panel->likes = new uik::UILabel();
    panel->likes->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 24));
    panel->likes->setTextColor(Qt::white);
    panel->likes->setTextAlignment(Qt::AlignCenter);
    panel->spinner = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::medium);
    panel->spinner->setColor(Qt::white);
    // Because the spinner hides when stopped, stopAnimating alone removes it from the likes row.
    panel->spinner->setHidesWhenStopped(true);
    panel->button = dialog_parts::primaryButton(kFanModalButtonHeight);
    panel->addSubview(panel->text);
    panel->addSubview(panel->likes);
    panel->addSubview(panel->spinner);
    panel->addSubview(panel->button);
    m_textLabel = panel->text;
    m_likesLabel = panel->likes;
    m_likesIndicator = panel->spinner;
    m_likeButton = panel->button;
    setView(panel);
}

void FanPageModalViewController::viewDidLoad()
{
    ModalViewController::viewDidLoad();
    const auto app = AppManager::shared().currentApp();
    // Replaces the placeholder %appName@ with the app's short name, or removes it when there is no
    // current app.
    m_textLabel->setText(Utils::getLocalizedString(QStringLiteral("FANPAGE_TEXT"))
                             .replace(QStringLiteral("%appName@"), app ? app->shortName() : QString()));
    m_likeButton->setTitle(Utils::getLocalizedString(QStringLiteral("FANPAGE_LIKE_BUTTON")));
    showLikesCount();
    auto *panel = static_cast<FanPagePanel *>(modalView());
    const QSizeF size(kFanModalPanelWidth, panel->heightFor(kFanModalPanelWidth));
    panel->setContentSize(size);
    panel->setFrame(QRectF(panel->frame().topLeft(), size));
    dialog_parts::onTap(m_likeButton,
                        std::static_pointer_cast<FanPageModalViewController>(shared_from_this()),
                        &FanPageModalViewController::openFanPage);
}

} // namespace velmorant
