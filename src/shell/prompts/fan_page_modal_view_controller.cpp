#include "fan_page_modal_view_controller.h"

#include "core/statistics/statistics_helper.h"
#include "core/utils/facebook_helper_no_sdk.h"
#include "core/utils/utils.h"
#include "shell/catalogue/app_manager.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/dialog_parts.h"
#include "ui_kit/dialogs/modal_view.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace {
constexpr qreal kPanelWidth = 280;
constexpr qreal kSide = 20;
constexpr qreal kTop = 44;
constexpr qreal kGap = 16;
constexpr qreal kLikesHeight = 40;
constexpr qreal kButtonHeight = 44;
constexpr qreal kBottom = 20;

/// The panel: the text below the close button, the likes (or the spinner in their place), the button.
class FanPagePanel : public ModalView
{
public:
    using ModalView::ModalView;
    uik::UILabel *text = nullptr;
    uik::UILabel *likes = nullptr;
    uik::UIActivityIndicatorView *spinner = nullptr;
    uik::UIButton *button = nullptr;

    qreal heightFor(qreal width) const
    {
        return kTop + textHeight(width - 2 * kSide) + kGap + kLikesHeight + kGap + kButtonHeight + kBottom;
    }

protected:
    void layoutSubviews() override
    {
        ModalView::layoutSubviews();
        const qreal inner = bounds().width() - 2 * kSide;
        qreal y = kTop;
        const qreal h = textHeight(inner);
        text->setFrame(QRectF(kSide, y, inner, h));
        y += h + kGap;
        const QRectF likesArea(kSide, y, inner, kLikesHeight);
        likes->setFrame(likesArea);
        QRectF spin(QPointF(), spinner->intrinsicContentSize());
        spin.moveCenter(likesArea.center());
        spinner->setFrame(spin);
        y += kLikesHeight + kGap;
        button->setFrame(QRectF(kSide, y, inner, kButtonHeight));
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
    return std::make_shared<FanPageModalViewController>();
}

void FanPageModalViewController::setLikesCount(qint64 count)
{
    m_likesCount = count;
    if (isViewLoaded())
        showLikesCount();
}

void FanPageModalViewController::showLikesCount()
{
    if (!m_likesCount) {
        m_likesLabel->setHidden(true);
        m_likesIndicator->startAnimating();
        return;
    }
    m_likesIndicator->stopAnimating();
    m_likesLabel->setHidden(false);
    AppUI::animateNumberLabel(m_likesLabel,
                              Utils::getLocalizedString(QStringLiteral("FANPAGE_LIKES_COUNT_TEXT")), 0,
                              *m_likesCount);
}

void FanPageModalViewController::openFanPage()
{
    StatisticsHelper::logActionEvent(QStringLiteral("fanPageOpenButton"));
    dismissViewControllerAnimated(false, [] {
        StatisticsHelper::fanPageLiked();
        FacebookHelperNoSDK::openPageWithPageId(Utils::FacebookFanPageId());
    });
}

void FanPageModalViewController::loadView()
{
    auto *panel = new FanPagePanel(QRectF(0, 0, kPanelWidth, 260));
    panel->setScaleToFill(false);
    panel->text = dialog_parts::darkPanelLabel(17);
    panel->likes = new uik::UILabel();
    panel->likes->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 24));
    panel->likes->setTextColor(Qt::white);
    panel->likes->setTextAlignment(Qt::AlignCenter);
    panel->spinner = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::medium);
    panel->spinner->setColor(Qt::white);
    panel->spinner->setHidesWhenStopped(true);
    panel->button = dialog_parts::primaryButton(kButtonHeight);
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
    m_textLabel->setText(Utils::getLocalizedString(QStringLiteral("FANPAGE_TEXT"))
                             .replace(QStringLiteral("%appName@"), app ? app->shortName() : QString()));
    m_likeButton->setTitle(Utils::getLocalizedString(QStringLiteral("FANPAGE_LIKE_BUTTON")));
    showLikesCount();
    auto *panel = static_cast<FanPagePanel *>(modalView());
    const QSizeF size(kPanelWidth, panel->heightFor(kPanelWidth));
    panel->setContentSize(size);
    panel->setFrame(QRectF(panel->frame().topLeft(), size));
    dialog_parts::onTap(m_likeButton,
                        std::static_pointer_cast<FanPageModalViewController>(shared_from_this()),
                        &FanPageModalViewController::openFanPage);
}

} // namespace velmorant
