#include "modal_view_controller_swift.h"

#include "dialog_look.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_screen.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <QDebug>

namespace velmorant {

namespace {
std::shared_ptr<ModalViewControllerSwift> &current()
{
    static std::shared_ptr<ModalViewControllerSwift> modal;
    return modal;
}

/// The pop-up that gave its place to the settings from its navigation bar. The presenter lets go of it
/// once it has left, so this holds it until the settings' dismission handler takes it back.
std::shared_ptr<ModalViewControllerSwift> &awaitingSettings()
{
    static std::shared_ptr<ModalViewControllerSwift> modal;
    return modal;
}

const QList<std::pair<ModalViewControllerSwift::ModalKind, QString>> &kindNames()
{
    using Kind = ModalViewControllerSwift::ModalKind;
    static const QList<std::pair<Kind, QString>> names = {
        {Kind::Alert, QStringLiteral("Alert")},
        {Kind::AlertImage, QStringLiteral("AlertImage")},
        {Kind::AppLaunchMessage, QStringLiteral("AppLaunchMessage")},
        {Kind::Login, QStringLiteral("Login")},
        {Kind::ShareApp, QStringLiteral("ShareApp")},
        {Kind::Settings, QStringLiteral("Settings")},
        {Kind::RateApp, QStringLiteral("RateApp")},
        {Kind::TwitterFanPage, QStringLiteral("TwitterFanPage")},
        {Kind::NotificationAuthRequest, QStringLiteral("NotificationAuthRequest")},
        {Kind::AppDetails, QStringLiteral("AppDetails")},
        {Kind::ZodIzevod, QStringLiteral("ZodIzevod")},
    };
    return names;
}

constexpr qreal kSwiftCloseButtonSide = 36;
constexpr qreal kSwiftCloseButtonMargin = 8;
constexpr qreal kNavigationBarHeight = 44;
} // namespace

QString ModalViewControllerSwift::name(ModalKind kind)
{
    for (const auto &[k, n] : kindNames()) {
        if (k == kind)
            return n;
    }
    return {};
}

QString ModalViewControllerSwift::kindName(const QString &className)
{
    QString name = className;
    name.remove(QStringLiteral("ViewController"));
    name.remove(QStringLiteral("Swift"));
    return name;
}

std::optional<ModalViewControllerSwift::ModalKind> ModalViewControllerSwift::kindWithName(const QString &name)
{
    for (const auto &[k, n] : kindNames()) {
        if (n == name)
            return k;
    }
    return std::nullopt;
}

ModalViewControllerSwift::ModalViewControllerSwift() = default;

ModalViewControllerSwift::~ModalViewControllerSwift()
{
    // The bar lives in the presenter's container, not in this pop-up's view.
    if (m_navigationBar && !m_navigationBar->parentWidget())
        delete m_navigationBar.data();
}

std::shared_ptr<ModalViewControllerSwift> ModalViewControllerSwift::currentModal()
{
    return current();
}

void ModalViewControllerSwift::resetCurrentModalForTesting()
{
    current().reset();
    awaitingSettings().reset();
}

QSizeF ModalViewControllerSwift::preferredPanelSize(const QSizeF &room)
{
    return preferredContentSize().boundedTo(room);
}

bool ModalViewControllerSwift::present(bool replace, std::optional<bool> isDark,
                                       std::optional<qreal> dimAlpha, std::function<void()> dismissionHandler)
{
    uik::assertMainThread();
    const QString kind = kindName(className());
    // Every refusal comes before anything is changed: the pop-up on display keeps its bar and its handler.
    if (!kindWithName(kind)) {
        // Every pop-up class of the app has its kind; an unknown one is a programming error.
        qWarning("Pop-up class %s has no pop-up kind; not shown", qPrintable(className()));
        return false;
    }
    if (PopupPresenter::shared().holds(this)) {
        // On display, or still leaving: its view cannot be in two panels. It may come back once it has gone.
        uik::trace(QStringLiteral("popup"), QStringLiteral("refused %1: on display or leaving").arg(kind));
        return false;
    }
    auto shown = current();
    if (shown && !replace) {
        uik::trace(QStringLiteral("popup"),
                   QStringLiteral("refused %1: %2 is current").arg(kind, kindName(shown->className())));
        return false;
    }
    if (shown)
        shown->detachNavigationBar();
    if (dismissionHandler)
        m_dismissionHandler = std::move(dismissionHandler);

    const QSizeF screen = uik::UIScreen::bounds().size();
    const QSizeF room(screen.width() - 2 * screenMargin, screen.height() - 2 * screenMargin);
    PopupEntryAttributes attributes;
    attributes.name = kind;
    attributes.maxSize = room;
    loadViewIfNeeded();
    attributes.size = preferredPanelSize(room).boundedTo(room);
    attributes.rotatesWithDevice = uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad;
    attributes.absorbsTouchesOutside = true;
    attributes.panelBackground
        = isDark.value_or(false) ? QColor(0, 0, 0, qRound(0.9 * 255)) : QColor(Qt::white);
    attributes.dimAlpha = dimAlpha;

    auto self = std::static_pointer_cast<ModalViewControllerSwift>(shared_from_this());
    std::weak_ptr<ModalViewControllerSwift> weak = self;
    const bool displayed = PopupPresenter::shared().display(self, attributes, [weak](PopupDisappearReason) {
        // Every departure counts, a replacement too; currentModal is not touched here.
        if (auto modal = weak.lock(); modal && modal->m_dismissionHandler) {
            auto handler = modal->m_dismissionHandler;
            handler();
        }
    });
    if (!displayed)
        return false;
    current() = self;
    return true;
}

void ModalViewControllerSwift::dismiss()
{
    uik::assertMainThread();
    detachNavigationBar();
    PopupPresenter::shared().dismiss(this);
    if (current().get() == this)
        current().reset();
}

void ModalViewControllerSwift::detachNavigationBar()
{
    if (m_navigationBar && m_navigationBar->parentWidget()) {
        m_navigationBar->hide();
        m_navigationBar->setParent(nullptr);
    }
}

void ModalViewControllerSwift::addCloseButton()
{
    if (m_closeButton)
        return;
    uik::UIView *root = view();
    auto *button = new uik::UIButton(uik::UIButton::ButtonType::custom);
    button->setImage(dialog_look::closeButtonImage());
    button->setTintColor(dialog_look::paletteColor(QStringLiteral("ButtonClose")));
    button->setKeyEquivalents(uik::UIButton::escapeKey);
    root->addSubview(button);
    std::weak_ptr<ModalViewControllerSwift> weak
        = std::static_pointer_cast<ModalViewControllerSwift>(shared_from_this());
    button->addAction(
        uik::UIControl::primaryActionTriggered,
        [weak](uik::UIControl &) {
            if (auto modal = weak.lock())
                modal->dismiss();
        },
        button);
    m_closeButton = button;
    placeAccessories();
}

void ModalViewControllerSwift::addNavigationBar()
{
    if (m_navigationBar)
        return;
    std::weak_ptr<ModalViewControllerSwift> weak
        = std::static_pointer_cast<ModalViewControllerSwift>(shared_from_this());
    // Settings takes this pop-up's place while open; when it closes this one comes back, with the standard
    // look whatever it had before. The bar belongs to this pop-up, so its closures hold it weakly; the tap
    // hands it to the settings, whose dismission handler takes it back.
    auto leaveForSettings = [weak] {
        awaitingSettings() = weak.lock();
    };
    auto presentAgain = [weak] {
        auto again = weak.lock();
        if (!again)
            return;
        if (awaitingSettings() == again)
            awaitingSettings().reset();
        again->present(false, std::nullopt, std::nullopt);
    };
    if (const auto &settingsButton = ShellHooks::shared().settingsBarAction) {
        if (auto item = settingsButton(leaveForSettings, kindName(className()), presentAgain))
            m_barItem.setRightBarButtonItems({item});
    }
    auto *bar = new uik::UINavigationBar();
    // A look of its own rather than the bars' launch look: no background at all, so the darkened screen
    // behind the pop-up shows through. The buttons keep the bars' tint, which belongs to the bar itself.
    uik::NavigationBarAppearance standard;
    standard.barTintColor = Qt::transparent;
    standard.tintColor = bar->appearance().tintColor;
    bar->appearance() = standard;
    bar->setClipsToBounds(true);
    bar->setAlpha(0.7);
    bar->show(&m_barItem, std::nullopt);
    m_navigationBar = bar;
}

void ModalViewControllerSwift::pinNavigationBar()
{
    if (!m_navigationBar || m_navigationBar->parentWidget())
        return;
    auto owner = view()->viewController();
    auto container = owner ? owner->parent() : nullptr;
    if (!container)
        return;
    uik::UIView *host = container->view();
    const QRectF safe = host->safeAreaInsets().inset(host->bounds());
    host->addSubview(m_navigationBar);
    m_navigationBar->setFrame(QRectF(safe.left(), safe.top(), safe.width(), kNavigationBarHeight));
    m_navigationBar->setHidden(false);
}

void ModalViewControllerSwift::showActivityIndicator(bool hidesCloseButton)
{
    uik::UIView *root = view();
    if (!m_activityIndicator) {
        auto *indicator = new uik::UIActivityIndicatorView(uik::UIActivityIndicatorView::Style::large);
        indicator->setFrame(QRectF(QPointF(), indicator->intrinsicContentSize()));
        root->addSubview(indicator);
        m_activityIndicator = indicator;
        placeAccessories();
    }
    const auto subviews = root->subviews();
    if (!subviews.empty() && subviews.front() != m_activityIndicator)
        subviews.front()->setHidden(true);
    m_activityIndicator->setHidden(false);
    m_activityIndicator->startAnimating();
    if (m_closeButton)
        m_closeButton->setHidden(hidesCloseButton);
}

void ModalViewControllerSwift::hideActivityIndicator()
{
    if (m_activityIndicator)
        m_activityIndicator->stopAnimating();
    const auto subviews = view()->subviews();
    if (!subviews.empty() && subviews.front() != m_activityIndicator)
        subviews.front()->setHidden(false);
    if (m_closeButton)
        m_closeButton->setHidden(false);
}

void ModalViewControllerSwift::placeAccessories()
{
    const QRectF bounds = view()->bounds();
    if (m_closeButton)
        m_closeButton->setFrame(QRectF(bounds.width() - kSwiftCloseButtonMargin - kSwiftCloseButtonSide,
                                       kSwiftCloseButtonMargin, kSwiftCloseButtonSide,
                                       kSwiftCloseButtonSide));
    if (m_activityIndicator) {
        QRectF frame = m_activityIndicator->frame();
        frame.moveCenter(bounds.center());
        m_activityIndicator->setFrame(frame);
    }
}

void ModalViewControllerSwift::viewWillAppear(bool animated)
{
    BaseViewControllerSwift::viewWillAppear(animated);
    // The presenter has just given the view the panel's size.
    placeAccessories();
}

void ModalViewControllerSwift::viewDidAppear(bool animated)
{
    BaseViewControllerSwift::viewDidAppear(animated);
    pinNavigationBar();
}

} // namespace velmorant
