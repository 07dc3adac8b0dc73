#include "popup_presenter.h"

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/presentation_effect.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_application.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velmorant {

namespace {

/// What lies behind the panel: black at an alpha, or a dark blur of the app's window as it was when the
/// presenter opened. It takes every touch, so nothing behind it is reached.
class PopupBackdropView : public uik::UIView
{
public:
    using uik::UIView::UIView;

    void setLook(std::optional<qreal> dimAlpha, const QImage &behind)
    {
        m_dimAlpha = dimAlpha;
        m_blurred = dimAlpha ? QImage() : blur(behind);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_dimAlpha) {
            painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * std::clamp(*m_dimAlpha, 0.0, 1.0))));
            return;
        }
        if (!m_blurred.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(rect()), m_blurred);
        }
        painter.fillRect(rect(), QColor(0, 0, 0, 140));
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    static QImage blur(const QImage &image)
    {
        if (image.isNull())
            return {};
        // Down and up again through a small image: a soft blur at a fraction of a real filter's cost.
        const QSize small = (image.size() / 12).expandedTo(QSize(1, 1));
        return image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(small * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    std::optional<qreal> m_dimAlpha;
    QImage m_blurred;
};

/// The floating panel around an entry's view: rounded, in the entry's background colour, with a shadow.
class PopupPanelView : public uik::UIView
{
public:
    explicit PopupPanelView(const QColor &background)
        : m_background(background)
    {
        layer().shadowOpacity = 0.35;
        layer().shadowRadius = 12;
        layer().shadowOffset = QPointF(0, 4);
        setNeedsDisplay();
    }

    static constexpr qreal cornerRadius = 16;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(path, m_background);
    }
    void layoutSubviews() override
    {
        for (uik::UIView *child : subviews())
            child->setFrame(bounds());
    }

private:
    QColor m_background;
};

/// The presenter window's root: holds the backdrop and the entries' panels; entries are its children.
class PopupContainerViewController : public uik::UIViewController
{
public:
    UIK_CLASS_NAME("PopupContainerViewController")

    PopupBackdropView *backdrop() const { return m_backdrop; }

protected:
    void loadView() override
    {
        auto *root = new uik::UIView(uik::UIScreen::bounds());
        m_backdrop = new PopupBackdropView(root->bounds());
        root->addSubview(m_backdrop);
        setView(root);
    }

private:
    PopupBackdropView *m_backdrop = nullptr;
};

QString seconds(double s)
{
    return QString::number(s) + QStringLiteral(" s");
}

} // namespace

QString PopupEntryAttributes::describe() const
{
    const QString background = dimAlpha ? QStringLiteral("dim %1").arg(*dimAlpha) : QStringLiteral("blur");
    return QStringLiteral("%1 centre size %2x%3 max %4x%5 %6 rotates %7 absorbs %8 panel %9 %10 in %11 "
                          "out %12 replaced scale %13 fade")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(maxSize.width())
        .arg(maxSize.height())
        .arg(displaySeconds ? seconds(*displaySeconds) : QStringLiteral("until dismissed"))
        .arg(rotatesWithDevice ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(absorbsTouchesOutside ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(panelBackground.name(QColor::HexArgb), background, seconds(entranceSeconds),
             seconds(exitSeconds))
        .arg(replacedScale);
}

PopupPresenter &PopupPresenter::shared()
{
    static auto *instance = new PopupPresenter(); // its window must go before the application, not at exit
    return *instance;
}

PopupPresenter::PopupPresenter()
{
    if (auto *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { reset(); });
}

namespace {
// The main window's screens as they are about to look. A pop-up over a root that is still fading in (the tab
// bar, as the launch ends) would otherwise keep a frame of the fade behind it for as long as it shows: the
// root is drawn without its fade, or any other change it is still being animated through. The layers above
// the screens (the presenter's own among them) are not part of what lies behind.
QImage settledSnapshot(uik::UIWindow &window)
{
    const auto root = window.rootViewController();
    auto *presentation = root && root->isViewLoaded()
        ? qobject_cast<uik::PresentationEffect *>(root->view()->graphicsEffect())
        : nullptr;
    const bool animated = presentation && presentation->isEnabled();
    if (animated)
        presentation->setEnabled(false);
    QImage snapshot = window.grabBelowLayers();
    if (animated)
        presentation->setEnabled(true);
    return snapshot;
}
} // namespace

void PopupPresenter::ensureWindow(const PopupEntryAttributes &attributes)
{
    uik::UIWindow *main = appMainWindow();
    if (!m_window) {
        // A layer of the main window, above its screens and their alerts.
        m_window = new uik::UIWindow(main ? main->bounds() : uik::UIScreen::bounds());
        m_window->setWindowLevel(uik::UIWindow::levelStatusBar);
        m_container = std::make_shared<PopupContainerViewController>();
        // Not the window's root: a window taking a new root tells the screen tracker that the app's screens
        // were replaced, and the screens behind a pop-up are still there.
        uik::UIView *view = m_container->view();
        view->setParent(m_window);
        view->setFrame(m_window->bounds());
        view->setHidden(false);
    }
    QImage behind;
    if (!attributes.dimAlpha && main)
        behind = settledSnapshot(*main);
    static_cast<PopupContainerViewController &>(*m_container)
        .backdrop()
        ->setLook(attributes.dimAlpha, behind);
    if (!m_window->isKeyWindow() || m_window->isHidden())
        m_window->makeKeyAndVisible();
}

bool PopupPresenter::display(const std::shared_ptr<uik::UIViewController> &content,
                             const PopupEntryAttributes &attributes, DisappearHandler onDisappear)
{
    uik::assertMainThread();
    if (!content)
        return false;
    // One view can sit in one panel only: the old entry's departure would take it out of the new panel.
    if (holds(content.get())) {
        uik::trace(QStringLiteral("popup"), QStringLiteral("refused %1: already held").arg(attributes.name));
        return false;
    }
    ensureWindow(attributes);
    if (m_displayed) {
        uik::trace(QStringLiteral("popup"),
                   QStringLiteral("replace %1 by %2").arg(m_displayed->attributes.name, attributes.name));
        leave(std::exchange(m_displayed, nullptr), PopupDisappearReason::replaced);
    }
    uik::trace(QStringLiteral("popup"), QStringLiteral("display ") + attributes.describe());

    auto entry = std::make_shared<Entry>();
    entry->content = content;
    entry->attributes = attributes;
    entry->onDisappear = std::move(onDisappear);
    m_displayed = entry;

    uik::UIView *root = m_container->view();
    const QSizeF size
        = attributes.size.boundedTo(attributes.maxSize.isValid() ? attributes.maxSize : attributes.size);
    QRectF frame(QPointF(), size);
    frame.moveCenter(root->bounds().center());
    auto *panel = new PopupPanelView(attributes.panelBackground);
    // It enters from just below the screen; the content is laid out at its final size from the start.
    panel->setFrame(frame.translated(0, root->bounds().bottom() - frame.top()));
    entry->panel = panel;
    m_container->addChild(content);
    panel->addSubview(content->view());
    content->view()->setFrame(panel->bounds());
    root->addSubview(panel);
    content->beginAppearanceTransition(true, true);
    // The model takes its place at once; what is on screen slows down into it.
    uik::AnimationOptions entrance;
    entrance.curve = uik::AnimationCurve::easeOut();
    entrance.target = panel;
    entrance.property = QStringLiteral("frame");
    uik::Animator::shared().animate(platform::seconds(attributes.entranceSeconds), entrance,
                                    [panel, frame] { panel->setFrame(frame); });
    content->endAppearanceTransition();
    content->didMoveToParentViewController(m_container.get());
    return true;
}

bool PopupPresenter::dismiss(const uik::UIViewController *content)
{
    uik::assertMainThread();
    if (!m_displayed || m_displayed->content.get() != content)
        return false;
    uik::trace(QStringLiteral("popup"), QStringLiteral("dismiss ") + m_displayed->attributes.name);
    leave(std::exchange(m_displayed, nullptr), PopupDisappearReason::dismissed);
    return true;
}

void PopupPresenter::leave(std::shared_ptr<Entry> entry, PopupDisappearReason reason)
{
    m_leaving.push_back(entry);
    entry->content->willMoveToParentViewController(nullptr);
    entry->content->beginAppearanceTransition(false, true);
    QPointer<uik::UIView> panel = entry->panel;
    const double duration = entry->attributes.exitSeconds;
    auto apply = [panel, reason, scale = entry->attributes.replacedScale] {
        if (!panel)
            return;
        if (reason == PopupDisappearReason::replaced) {
            QRectF frame = panel->frame();
            const QPointF centre = frame.center();
            frame.setSize(frame.size() * scale);
            frame.moveCenter(centre);
            panel->setFrame(frame);
            panel->setAlpha(0);
        } else if (auto *parent = panel->superview()) {
            QRectF frame = panel->frame();
            frame.moveTop(parent->bounds().bottom());
            panel->setFrame(frame);
        }
    };
    // A dismissed panel speeds up out of sight; a replaced one fades as it shrinks.
    uik::AnimationOptions exit;
    exit.curve = reason == PopupDisappearReason::dismissed ? uik::AnimationCurve::easeIn()
                                                           : uik::AnimationCurve::easeInOut();
    uik::Animator::shared().animate(platform::seconds(duration), exit, apply, [this, entry, reason](bool) {
        if (std::erase(m_leaving, entry) == 0)
            return; // ended by a reset
        entry->content->endAppearanceTransition();
        entry->content->removeFromParent();
        delete entry->panel.data();
        uik::trace(QStringLiteral("popup"),
                   QStringLiteral("gone %1 (%2)")
                       .arg(entry->attributes.name,
                            reason == PopupDisappearReason::replaced ? QStringLiteral("replaced")
                                                                     : QStringLiteral("dismissed")));
        if (entry->onDisappear)
            entry->onDisappear(reason);
        runIdleWaiters();
        closeWindowIfIdle();
    });
}

void PopupPresenter::whenIdle(std::function<void()> then)
{
    uik::assertMainThread();
    if (!then)
        return;
    m_idleWaiters.push_back(std::move(then));
    if (isIdle())
        platform::MainQueue::async([this] {
            runIdleWaiters();
            closeWindowIfIdle();
        });
}

void PopupPresenter::runIdleWaiters()
{
    // A waiter may show a pop-up: the ones after it wait until the screen is free again.
    while (isIdle() && !m_idleWaiters.empty()) {
        std::function<void()> waiter = std::move(m_idleWaiters.front());
        m_idleWaiters.erase(m_idleWaiters.begin());
        waiter();
    }
}

void PopupPresenter::closeWindowIfIdle()
{
    if (!isIdle() || !m_window)
        return;
    m_container.reset();
    delete m_window.data();
    // The app's window takes the keyboard again.
    if (uik::UIWindow *main = appMainWindow(); main && main->isVisible())
        main->makeKeyAndVisible();
}

std::shared_ptr<uik::UIViewController> PopupPresenter::displayedContent() const
{
    return m_displayed ? m_displayed->content : nullptr;
}

bool PopupPresenter::holds(const uik::UIViewController *content) const
{
    if (m_displayed && m_displayed->content.get() == content)
        return true;
    return std::any_of(m_leaving.begin(), m_leaving.end(),
                       [content](const auto &entry) { return entry->content.get() == content; });
}

std::optional<PopupEntryAttributes> PopupPresenter::displayedAttributes() const
{
    return m_displayed ? std::optional(m_displayed->attributes) : std::nullopt;
}

void PopupPresenter::reset()
{
    auto entries = m_leaving;
    if (m_displayed)
        entries.push_back(m_displayed);
    m_displayed.reset();
    m_leaving.clear();
    m_idleWaiters.clear();
    for (const auto &entry : entries)
        entry->content->removeFromParent();
    m_container.reset();
    delete m_window.data();
}

uik::UIWindow *appMainWindow()
{
    return uik::UIApplication::shared().mainWindow();
}

} // namespace velmorant
