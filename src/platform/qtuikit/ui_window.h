#pragma once

#include "ui_screen.h"
#include "ui_view_controller.h"

#include <QPointer>

namespace velmorant::platform::uik {

/// A window of the app. The first one made (of those still there) is the app's desktop window, phone-sized;
/// every later one is a layer inside it, as every window of the phone is a layer of its one screen: it covers
/// the main window, stays above the main window's own screens, stacked with the other layers by its level,
/// and moves, hides and closes with the main window, so only the main window can be closed and closing it
/// ends the app. A window holds the root controller's view and, above it, the views of presented controllers.
/// Main thread only.
class UIWindow : public UIView
{
    Q_OBJECT
public:
    enum class RootTransition { none, crossDissolve };

    /// Where a layer stacks among the others: a higher level lies above a lower one, and windows of one
    /// level lie in the order they were made.
    using Level = qreal;
    static constexpr Level levelNormal = 0;
    static constexpr Level levelStatusBar = 1000;
    static constexpr Level levelAlert = 2000;

    explicit UIWindow(const QRectF &frame = UIScreen::bounds());
    ~UIWindow() override;

    /// The window containing the widget (the widget itself when it is one); none outside every window.
    static UIWindow *containing(const QWidget *widget);

    /// Whether the window is a layer of the main window rather than a desktop window of its own.
    bool isLayer() const;
    Level windowLevel() const { return m_level; }
    void setWindowLevel(Level level);

    std::shared_ptr<UIViewController> rootViewController() const { return m_root; }
    /// Replaces the root. When the window is on view, the old screens (the root and whatever it
    /// presents) disappear and the new root appears in the order of a full-screen transition; the old
    /// screens are released once the transition (0.25 s for a cross-dissolve) is over.
    void setRootViewController(const std::shared_ptr<UIViewController> &root,
                               RootTransition transition = RootTransition::none,
                               std::function<void()> completion = {});
    /// Shows the window and makes its root appear. A layer made key takes the keys from the screens below
    /// it, whose editing goes on once it has gone, as when the desktop gives another window the focus. A
    /// layer of a higher level that has the keys keeps them: this one takes them once that one has gone.
    void makeKeyAndVisible();
    bool isKeyWindow() const { return m_key; }
    /// The root, or the controller presented last above it.
    std::shared_ptr<UIViewController> topMostViewController() const;
    /// The screens in front, the front-most first, out to the window's root (or, in a window without one,
    /// to the screen of its top view): the presented one over its presenter, else the latest child on view
    /// (a container's visible child, a dialog added over a screen). They answer the keys in this order.
    std::vector<std::shared_ptr<UIViewController>> frontViewControllers() const;
    /// The window as drawn without the layers above it.
    QImage grabBelowLayers();

    static constexpr double crossDissolveSeconds = 0.25;

    /// Called whenever a window is about to take a new root, before any appearance call of the change.
    static void addRootChangeObserver(std::function<void(UIWindow &window)> observer);

protected:
    void layoutSubviews() override;
    bool event(QEvent *event) override;
    /// A key no widget with the keys took goes to the screens in front, each asked for its key commands,
    /// then for a button that the key presses (Return and Escape, dialog_keys.h); a dialog passes neither
    /// of those two keys further out, and a layer passes no key to the screens below it. A key that comes
    /// to the main window while a layer is key (no widget of the layer has the keys) goes to that layer.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Becomes the desktop window when it is the main one, otherwise a layer of the main one.
    void takePlace();
    std::vector<UIWindow *> layers() const;
    /// The layer of a higher level than this one's that has the keys, if any.
    UIWindow *layerWithKeysAbove() const;
    /// Puts the layers back above the window's own screens, in the order of their levels.
    void stackLayers();

    std::shared_ptr<UIViewController> m_root;
    bool m_key = false;
    /// Made visible: the root's appearance follows its changes, whichever window is key.
    bool m_onView = false;
    bool m_stacking = false;
    /// The widget below that had the keys when this layer took them.
    QPointer<QWidget> m_keysBefore;
    Level m_level = levelNormal;
    QSizeF m_laidOutSize;
};

} // namespace velmorant::platform::uik
