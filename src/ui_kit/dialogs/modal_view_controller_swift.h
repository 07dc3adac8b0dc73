#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_view_controller.h"
#include "popup_presenter.h"
#include "ui_kit/base/base_view_controller_swift.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

/// The base of every pop-up: shown by the pop-up presenter as a floating panel over a darkened or blurred
/// screen. At most one pop-up is current; `currentModal` remembers it. A pop-up may add a close button, a
/// translucent navigation bar with a settings button, and an activity indicator in place of its content.
/// Main thread only.
class ModalViewControllerSwift : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("ModalViewControllerSwift")

    /// The pop-up kinds; each is also the presenter's name of its entries.
    enum class ModalKind {
        Alert,
        AlertImage,
        AppLaunchMessage,
        Login,
        ShareApp,
        Settings,
        RateApp,
        TwitterFanPage,
        NotificationAuthRequest,
        AppDetails,
        ZodIzevod,
    };
    static QString name(ModalKind kind);
    /// The class name with every "ViewController", then every "Swift", deleted; the case is kept.
    static QString kindName(const QString &className);
    static std::optional<ModalKind> kindWithName(const QString &name);

    ModalViewControllerSwift();
    ~ModalViewControllerSwift() override;

    /// The pop-up presented last, until its dismissal.
    static std::shared_ptr<ModalViewControllerSwift> currentModal();
    /// Forgets the current pop-up, and the one waiting for the settings to close (tests).
    static void resetCurrentModalForTesting();

    /// Shows the pop-up. While another is current: refused (false) unless `replace`, which takes its place.
    /// A pop-up on display or still leaving, or one of no known kind, is refused before anything changes.
    /// `isDark` true gives a dark panel, otherwise white; `dimAlpha` darkens the screen to that alpha, none
    /// blurs it dark. A given handler replaces the stored one, which runs each time the pop-up has left the
    /// screen.
    virtual bool present(bool replace, std::optional<bool> isDark = std::nullopt,
                         std::optional<qreal> dimAlpha = std::nullopt,
                         std::function<void()> dismissionHandler = {});
    using uik::UIViewController::present;
    /// Takes its navigation bar away; closes the presenter's entry when that entry is this pop-up, and clears
    /// `currentModal` when it is this one. A pop-up that is no longer on display never closes a newer one.
    void dismiss();
    using uik::UIViewController::dismiss;

    const std::function<void()> &dismissionHandler() const { return m_dismissionHandler; }
    void setDismissionHandler(std::function<void()> handler) { m_dismissionHandler = std::move(handler); }

    uik::UIButton *closeButton() const { return m_closeButton; }
    uik::UIActivityIndicatorView *activityIndicatorView() const { return m_activityIndicator; }
    uik::UINavigationBar *navigationBar() const { return m_navigationBar; }

    virtual void pinNavigationBar();
    virtual void addNavigationBar();
    virtual void addCloseButton();
    virtual void showActivityIndicator(bool hidesCloseButton);
    virtual void hideActivityIndicator();

    /// Escape presses the close button while it shows, or a Cancel button; Return the default button, or
    /// the only one (platform/qtuikit/dialog_keys.h).
    bool isDialog() const override { return true; }

    /// The panel's size within the room the screen leaves; the default is the preferred content size.
    virtual QSizeF preferredPanelSize(const QSizeF &room);

    static constexpr qreal screenMargin = 5;

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void placeAccessories();
    void detachNavigationBar();

    std::function<void()> m_dismissionHandler;
    QPointer<uik::UIButton> m_closeButton;
    QPointer<uik::UIActivityIndicatorView> m_activityIndicator;
    QPointer<uik::UINavigationBar> m_navigationBar;
    uik::UINavigationItem m_barItem;
};

} // namespace velmorant
