/*
 * Shows a dimmed full-screen overlay whose white card holds a spinner or, when a progress source
 * is set, a percentage and a bar. show presents it over the main window's root screen, or queues
 * it in the m_afterHide list of a loading overlay that is still hiding. hide gathers completions
 * and may hold 100 % for hideDelaySeconds; dismissNow then runs the completions, and after them
 * the queued shows, once the overlay is gone. While the overlay is on screen, a repeating timer
 * calls pollProgress every pollSeconds. Each label write stamps m_lastUpdate, which the
 * disappearance report uses to spot a download stalled for more than five seconds.
 */
#include "loading_view_controller.h"

#include "core/statistics/statistics_helper_swift.h"
#include "dialog_look.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_application.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "popup_presenter.h"

#include <QPainter>
#include <QPainterPath>

namespace velmorant {

namespace {
constexpr QSizeF kCardSize(220, 150);
constexpr qreal kBarWidth = 160;
constexpr qreal kProgressBarHeight = 8;

/// A rounded track with the shown share of it filled in the app's primary colour.
class ProgressBarView : public uik::UIView
{
public:
    using uik::UIView::UIView;

    qreal fraction() const { return m_fraction; }
    void setFraction(qreal fraction)
    {
        // Clamped so a value above 100 % or below zero cannot draw outside the track; update only
        // schedules a repaint.
        m_fraction = std::clamp(fraction, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        QPainterPath background;
        background.addRoundedRect(track, radius, radius);
        painter.fillPath(background, QColor(0, 0, 0, 28));
        if (m_fraction <= 0)
            return;
        QRectF filled = track;
        // The fill is never narrower than the track is tall, so a small share draws as a round
        // dot. At width 160 and height 8, a fraction of 0.02 gives 3.2, which is widened to 8.
        filled.setWidth(std::max(track.height(), track.width() * m_fraction));
        QPainterPath bar;
        bar.addRoundedRect(filled, radius, radius);
        painter.fillPath(bar, dialog_look::paletteColor(QStringLiteral("Primary")));
    }

private:
    qreal m_fraction = 0;
};

/// The white card in the middle of the dimmed screen.
class CardView : public uik::UIView
{
public:
    using uik::UIView::UIView;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 18, 18);
        painter.fillPath(path, Qt::white);
    }
};
} // namespace

std::shared_ptr<LoadingViewController> LoadingViewController::instantiate()
{
    return std::dynamic_pointer_cast<LoadingViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("LoadingViewController")));
}

LoadingViewController::LoadingViewController()
{
    setModalPresentationStyle(uik::ModalPresentationStyle::overFullScreen);
}

LoadingViewController::~LoadingViewController() = default;

void LoadingViewController::loadView()
{
    auto *root = new uik::UIView(uik::UIScreen::bounds());
    root->setBackgroundColor(QColor(0, 0, 0, 120));

    auto *card = new CardView(QRectF(QPointF(), kCardSize));
    card->setCenter(root->bounds().center());
    card->layer().shadowOpacity = 0.3;
    card->layer().shadowRadius = 14;
    card->layer().shadowOffset = QPointF(0, 4);
    card->setNeedsDisplay();
    root->addSubview(card);

    m_activityIndicator = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::large);
    m_activityIndicator->setColor(dialog_look::paletteColor(QStringLiteral("Primary")));
    m_activityIndicator->setHidesWhenStopped(true);
    const QSizeF spin = m_activityIndicator->intrinsicContentSize();
    m_activityIndicator->setFrame(QRectF((kCardSize.width() - spin.width()) / 2,
                                         (kCardSize.height() - spin.height()) / 2, spin.width(),
                                         spin.height()));
    m_activityIndicator->startAnimating();
    card->addSubview(m_activityIndicator);

    // The label and the bar use the card's coordinates and stay hidden until viewWillAppear finds
    // a progress source. The bar is centred at (220 - 160) / 2 = 30 from the left.
    m_label = new uik::UILabel(QRectF(0, 34, kCardSize.width(), 44));
    m_label->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 36));
    m_label->setTextColor(dialog_look::paletteColor(QStringLiteral("PrimaryVariant")));
    m_label->setTextAlignment(Qt::AlignCenter);
    m_label->setHidden(true);
    card->addSubview(m_label);

    m_bar
        = new ProgressBarView(QRectF((kCardSize.width() - kBarWidth) / 2, 96, kBarWidth, kProgressBarHeight));
    m_bar->setHidden(true);
    card->addSubview(m_bar);
    setView(root);
}

void LoadingViewController::viewDidLoad()
{
    BaseViewControllerSwift::viewDidLoad();
    // Starts from zero and writes it at once, so the label reads 0% and the stall clock has its
    // first stamp before any poll.
    m_percentage = 0;
    writeLabel();
}

void LoadingViewController::writeLabel()
{
    m_label->setText(QString::asprintf("%.0f%%", static_cast<double>(m_percentage)));
    static_cast<ProgressBarView *>(m_bar)->setFraction(m_percentage / 100.0);
    // %.0f rounds to a whole percent, so 33.66 shows as 34%. The stamp is taken on every write,
    // even when a creep step leaves that text unchanged, so the stall report counts from the last
    // write.
    m_lastUpdate = platform::Scheduler::shared().monotonicNow();
}

bool LoadingViewController::show(bool animated)
{
    uik::UIWindow *window = appMainWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no main window or no root screen there is nothing to present the overlay from.
    if (!root)
        return false;
    auto presented = root->presentedViewController();
    if (presented.get() == this)
        return true;
    // Only a loading overlay that is hiding makes this one wait. Any other presented screen falls
    // through to present below, and its result is returned.
    if (auto leaving = std::dynamic_pointer_cast<LoadingViewController>(presented);
        leaving && leaving->m_hiding) {
        // The previous overlay is still on its way out: this one follows as soon as it has gone.
        std::weak_ptr<LoadingViewController> weak
            = std::static_pointer_cast<LoadingViewController>(shared_from_this());
        m_waitingToShow = true;
        // The closure holds only a weak pointer, so an overlay released while it waits is not kept
        // alive. Calling show twice while waiting queues two closures, but the first one clears
        // the flag and the second finds it false.
        leaving->m_afterHide.push_back([weak, animated] {
            // Hidden while it waited: it stays away.
            if (auto overlay = weak.lock(); overlay && std::exchange(overlay->m_waitingToShow, false))
                overlay->show(animated);
        });
        uik::trace(QStringLiteral("loading"), QStringLiteral("show waits for the overlay on its way out"));
        return true;
    }
    setModalPresentationStyle(uik::ModalPresentationStyle::overFullScreen);
    return root->present(shared_from_this(), animated);
}

void LoadingViewController::hide(bool animated, std::function<void()> completion)
{
    // Cancels a show that is queued behind a leaving overlay, whatever this hide goes on to do.
    m_waitingToShow = false;
    // Stored before the check below, so the completion of a hide that joins one already under way
    // is kept too.
    if (completion)
        m_hideCompletions.push_back(std::move(completion));
    // A hide under way takes this one's completion along; starting over would drop the first caller's.
    if (std::exchange(m_hiding, true))
        return;
    // Only a shown percentage with a source gets the final 100 % pause. A spinner overlay, or one
    // still at 0, goes at once.
    if (m_currentManager && m_percentage > 0) {
        m_percentage = 100;
        // Before the view loads, m_label is null, so only the value is set.
        if (isViewLoaded())
            writeLabel();
        m_hideTimer.start(platform::seconds(hideDelaySeconds), [this, animated] { dismissNow(animated); });
        return;
    }
    dismissNow(animated);
}

void LoadingViewController::dismissNow(bool animated)
{
    // The finish closure keeps the controller alive through the dismissal until every completion
    // has run.
    auto self = std::static_pointer_cast<LoadingViewController>(shared_from_this());
    auto finish = [self] {
        // The flag is cleared and both lists are swapped out before anything runs. A completion
        // that hides or shows again therefore starts from a finished state and adds to fresh
        // lists, not to the ones being walked. Completions run before the queued overlays show.
        self->m_hiding = false;
        auto completions = std::exchange(self->m_hideCompletions, {});
        auto waiting = std::exchange(self->m_afterHide, {});
        for (const auto &completion : completions)
            completion();
        for (const auto &show : waiting)
            show();
    };
    if (!presentingViewController()) {
        // Never shown, or gone already: nothing to take away, but the caller still hears of it once.
        platform::Scheduler::shared().post(std::move(finish));
        return;
    }
    dismiss(animated, std::move(finish));
}

void LoadingViewController::viewWillAppear(bool animated)
{
    BaseViewControllerSwift::viewWillAppear(animated);
    // Keeps the device from sleeping while the overlay is up; viewWillDisappear turns this off
    // again.
    uik::UIApplication::shared().setIdleTimerDisabled(true);
    if (!m_currentManager)
        return;
    // With a source, the spinner stops and hides itself because hidesWhenStopped is set. The label
    // and the bar take its place, and the poll starts.
    m_activityIndicator->stopAnimating();
    m_label->setHidden(false);
    m_bar->setHidden(false);
    m_timer.startRepeating(platform::seconds(pollSeconds), [this] { pollProgress(); });
}

void LoadingViewController::pollProgress()
{
    if (!m_currentManager)
        return;
    const float progress = m_currentManager->progressPercentage();
    // A higher reported value is taken at once; polling never makes the shown value go down.
    if (m_percentage < progress) {
        m_percentage = progress;
        writeLabel();
    } else if (m_currentManager->progressPercentageMax() > m_percentage + creepStep) {
        m_percentage += creepStep;
        writeLabel();
    }
}

void LoadingViewController::viewWillDisappear(bool animated)
{
    BaseViewControllerSwift::viewWillDisappear(animated);
    m_timer.invalidate();
    uik::UIApplication::shared().setIdleTimerDisabled(false);
}

void LoadingViewController::viewDidDisappearExtendedWithStatus(qint64 status)
{
    // Only status 1, with a named source and a stamp, can lead to a report; a stall counts only
    // after more than five seconds without a write.
    if (status != 1 || !m_currentManager || m_currentManager->name().isEmpty() || !m_lastUpdate)
        return;
    const platform::Duration blocked = platform::Scheduler::shared().monotonicNow() - *m_lastUpdate;
    if (blocked <= platform::seconds(5))
        return;
    m_lastUpdate.reset(); // once, until the label moves again
    StatisticsHelperSwift::log(
        StatisticsHelperSwift::Event::custom(QStringLiteral("e_loadingApplicationQuit")), false,
        QVariantMap {
            {QStringLiteral("List"), m_currentManager->name()},
            {QStringLiteral("Percentage"), m_label ? m_label->text() : QString()},
            {QStringLiteral("Blocking time"), std::chrono::duration<double>(blocked).count()},
        });
}

} // namespace velmorant
