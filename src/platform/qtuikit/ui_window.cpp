#include "ui_window.h"

#include "animator.h"
#include "appearance.h"
#include "dialog_keys.h"
#include "trace.h"
#include "ui_application.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <algorithm>

namespace velmorant::platform::uik {

namespace {
std::vector<std::function<void(UIWindow &)>> &rootObservers()
{
    static std::vector<std::function<void(UIWindow &)>> observers;
    return observers;
}
} // namespace

void UIWindow::addRootChangeObserver(std::function<void(UIWindow &window)> observer)
{
    rootObservers().push_back(std::move(observer));
}

UIWindow::UIWindow(const QRectF &frame)
    : UIView(frame)
{
    setFixedSize(toPixels(frame).size());
    UIApplication::shared().registerWindow(this);
    takePlace();
}

UIWindow::~UIWindow()
{
    // Only to what is still on display: a screen that left meanwhile gave its editing up.
    if (QWidget *keys = window()->focusWidget();
        m_keysBefore && m_keysBefore->isVisible() && (keys == this || isAncestorOf(keys)))
        m_keysBefore->setFocus(Qt::ActiveWindowFocusReason);
    UIApplication::shared().unregisterWindow(this);
    UIWindow *heir = m_keysBefore ? containing(m_keysBefore) : UIApplication::shared().mainWindow();
    for (UIWindow *other : UIApplication::shared().windows()) {
        // A layer waiting for this one's keys waits for what this one was to hand them to.
        if (other->m_keysBefore == this)
            other->m_keysBefore = m_keysBefore;
        if (m_key)
            other->m_key = other == heir;
    }
    // Its layers belong to whoever made them, not to its children: they leave the screen with it, and the
    // first of the windows left becomes the main one, holding the others.
    const auto left = UIApplication::shared().windows();
    for (UIWindow *layer : left) {
        if (layer->parentWidget() == this) {
            layer->hide();
            layer->m_onView = false;
            layer->setParent(nullptr);
        }
    }
    for (UIWindow *window : left)
        window->takePlace();
    // The controllers go first, so that they delete their views before Qt deletes the children.
    auto root = std::move(m_root);
    root.reset();
}

UIWindow *UIWindow::containing(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto *window = qobject_cast<UIWindow *>(const_cast<QWidget *>(widget)))
            return window;
    }
    return nullptr;
}

bool UIWindow::isLayer() const
{
    return UIApplication::shared().mainWindow() != this;
}

void UIWindow::takePlace()
{
    UIWindow *main = UIApplication::shared().mainWindow();
    if (main == this) {
        if (parentWidget())
            setParent(nullptr);
        setBackgroundColor(Appearance::shared().windowBackground);
        return;
    }
    if (!main || parentWidget() == main)
        return;
    // A child widget of the main window's, so no desktop window of its own: the window manager can
    // neither move nor close it apart from the main window. It shows the screens below it wherever its own
    // leave it empty, as a window of the phone without a colour of its own does.
    setBackgroundColor(Qt::transparent);
    setParent(main);
    setFrame(QRectF(QPointF(0, 0), frame().size()));
}

void UIWindow::setWindowLevel(Level level)
{
    if (m_level == level)
        return;
    m_level = level;
    if (auto *main = qobject_cast<UIWindow *>(parentWidget()))
        main->stackLayers();
}

std::vector<UIWindow *> UIWindow::layers() const
{
    std::vector<UIWindow *> found;
    for (QObject *child : children()) {
        if (auto *layer = qobject_cast<UIWindow *>(child))
            found.push_back(layer);
    }
    return found;
}

UIWindow *UIWindow::layerWithKeysAbove() const
{
    auto *main = qobject_cast<UIWindow *>(parentWidget());
    if (!main || !isLayer())
        return nullptr;
    QWidget *keys = main->focusWidget();
    for (UIWindow *layer : main->layers()) {
        if (layer != this && layer->m_level > m_level && layer->isVisible()
            && (keys == layer || layer->isAncestorOf(keys)))
            return layer;
    }
    return nullptr;
}

void UIWindow::stackLayers()
{
    if (std::exchange(m_stacking, true))
        return;
    auto stack = layers();
    const auto &made = UIApplication::shared().windows();
    const auto madeAt = [&made](UIWindow *window) {
        return std::find(made.begin(), made.end(), window);
    };
    std::sort(stack.begin(), stack.end(), [&madeAt](UIWindow *a, UIWindow *b) {
        return a->m_level != b->m_level ? a->m_level < b->m_level : madeAt(a) < madeAt(b);
    });
    for (UIWindow *layer : stack)
        layer->raise();
    m_stacking = false;
}

bool UIWindow::event(QEvent *event)
{
    // Whatever comes to the window's own content (a new root, a presented screen, a view added to the
    // window) lands on top of its children: the layers go back above it.
    if (event->type() == QEvent::ChildAdded) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
            if (!qobject_cast<UIWindow *>(child))
                child->installEventFilter(this);
            stackLayers();
        }
    }
    return UIView::event(event);
}

bool UIWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ZOrderChange && watched->parent() == this)
        stackLayers();
    return UIView::eventFilter(watched, event);
}

QImage UIWindow::grabBelowLayers()
{
    layoutIfNeeded();
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    render(&painter, QPoint(), QRegion(), RenderFlag::DrawWindowBackground);
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !qobject_cast<UIWindow *>(widget) && !widget->isHidden())
            widget->render(&painter, widget->pos());
    }
    return image;
}

std::shared_ptr<UIViewController> UIWindow::topMostViewController() const
{
    auto top = m_root;
    while (top && top->m_presented)
        top = top->m_presented;
    return top;
}

std::vector<std::shared_ptr<UIViewController>> UIWindow::frontViewControllers() const
{
    std::shared_ptr<UIViewController> c = m_root;
    if (!c) {
        const auto views = findChildren<UIView *>(Qt::FindDirectChildrenOnly);
        for (auto it = views.rbegin(); it != views.rend() && !c; ++it) {
            if (!qobject_cast<const UIWindow *>(*it) && (*it)->isVisible())
                c = (*it)->viewController();
        }
    }
    std::vector<std::shared_ptr<UIViewController>> chain;
    while (c) {
        chain.push_back(c);
        std::shared_ptr<UIViewController> next = c->m_presented;
        if (!next) {
            // A container's children on view: its visible one, or a dialog added over a screen last.
            const auto &children = c->children();
            for (auto it = children.rbegin(); it != children.rend() && !next; ++it) {
                if ((*it)->isViewLoaded() && (*it)->view()->isVisible())
                    next = *it;
            }
        }
        c = next;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

void UIWindow::keyPressEvent(QKeyEvent *event)
{
    // A key layer keeps the keys when no widget of its own has them any more (the one that had them was
    // hidden, or left with its screen): Qt then hands them to the main window, which passes them up.
    if (!isLayer()) {
        for (UIWindow *layer : layers()) {
            if (layer->m_key && layer->isVisible()) {
                layer->keyPressEvent(event);
                return;
            }
        }
    }
    const unsigned dialog = dialogKey(*event);
    const auto traceKey = [event](const QString &answer) {
        trace(QStringLiteral("key"),
              QStringLiteral("%1 %2").arg(QKeySequence(event->key()).toString(), answer));
    };
    for (const auto &controller : frontViewControllers()) {
        for (const UIKeyCommand &command : controller->keyCommands()) {
            if (command.input == event->key() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
                && command.action) {
                traceKey(controller->className());
                event->accept();
                command.action();
                return;
            }
        }
        if (UIButton *button = buttonForKey(*controller, dialog)) {
            traceKey(controller->className() + QStringLiteral(" button ") + button->currentTitle());
            event->accept();
            button->sendTapActions();
            return;
        }
        if (dismissPopoverForKey(*controller, dialog)) {
            traceKey(controller->className() + QStringLiteral(" popover"));
            event->accept();
            return;
        }
        if (dialog != UIButton::noKey && controller->isDialog()) {
            event->accept();
            return;
        }
    }
    // What the layer's screens do not answer reaches nothing beneath them.
    if (isLayer())
        event->accept();
    else
        UIView::keyPressEvent(event);
}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController> &root, RootTransition transition,
                                     std::function<void()> completion)
{
    assertMainThread();
    auto old = m_root;
    if (old == root)
        return;
    trace(QStringLiteral("root"),
          QStringLiteral("%1 -> %2 (%3)")
              .arg(old ? old->className() : QStringLiteral("none"),
                   root ? root->className() : QStringLiteral("none"),
                   transition == RootTransition::crossDissolve ? QStringLiteral("crossDissolve")
                                                               : QStringLiteral("none")));
    const auto observers = rootObservers();
    for (const auto &observer : observers)
        observer(*this);
    std::vector<std::shared_ptr<UIViewController>> leaving;
    for (auto c = old; c; c = c->m_presented)
        leaving.push_back(c);
    m_root = root;
    if (root) {
        UIView *v = root->view();
        v->setParent(this);
        v->setFrame(bounds());
        v->setHidden(false);
        v->raise();
    }
    const bool animated = transition == RootTransition::crossDissolve;
    // Key or not: a window below a pop-up's layer still shows its screens.
    if (m_onView) {
        for (auto it = leaving.rbegin(); it != leaving.rend(); ++it)
            (*it)->beginAppearanceTransition(false, animated);
        if (root) {
            root->beginAppearanceTransition(true, animated);
            root->endAppearanceTransition();
        }
        for (auto it = leaving.rbegin(); it != leaving.rend(); ++it)
            (*it)->endAppearanceTransition();
    }
    auto keep = std::make_shared<std::vector<std::shared_ptr<UIViewController>>>(leaving);
    auto detach = [keep] {
        for (const auto &c : *keep) {
            if (c->isViewLoaded() && c->view()->parentWidget()) {
                c->view()->hide();
                c->view()->setParent(nullptr);
            }
            delete c->m_popoverSurroundings.data();
        }
    };
    if (animated && root) {
        UIView *v = root->view();
        v->setAlpha(0);
        Animator::shared().animate(
            seconds(crossDissolveSeconds), v, QStringLiteral("alpha"), [v] { v->setAlpha(1); },
            [detach, keep, completion = std::move(completion)](bool) {
                detach();
                if (completion)
                    completion();
            });
    } else {
        detach();
        UIViewController::completeTransition(false, std::move(completion), keep);
    }
    // The phone draws a new root at the end of the turn that set it. Qt would paint it only after every task
    // queued on the main thread meanwhile, such as the screens the new root's first appearance sets off. A
    // window's first root replaces no screen (at most the launch screen of its colour): Qt paints it after
    // that work, such as the launch's start, which then goes on beside the painting.
    if (root && old && isVisible()) {
        root->view()->layoutIfNeeded();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(this, &request);
    }
}

void UIWindow::makeKeyAndVisible()
{
    assertMainThread();
    takePlace();
    m_onView = true;
    show();
    if (UIWindow *above = layerWithKeysAbove()) {
        // As beneath the system's own question: it takes the keys once the layer above has gone.
        if (above->m_keysBefore != this)
            m_keysBefore = std::exchange(above->m_keysBefore, this);
    } else {
        for (UIWindow *other : UIApplication::shared().windows())
            other->m_key = other == this;
        if (QWidget *keys = window()->focusWidget(); isLayer() && keys != this && !isAncestorOf(keys)) {
            m_keysBefore = keys;
            setFocus(Qt::ActiveWindowFocusReason);
        } else if (!keys) {
            // Holding the keys itself, the window hands what is typed to its screens in front; with
            // none, the desktop's activation would give them to the first field of its focus chain.
            setFocus(Qt::ActiveWindowFocusReason);
        }
    }
    if (m_root) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

void UIWindow::layoutSubviews()
{
    UIView::layoutSubviews();
    // Every change of size passes here, from code and from the user alike. The first size a window takes
    // is no transition; a later change is, with completions once it has ended.
    const QSizeF size = frame().size();
    const bool transition = m_laidOutSize.isValid() && m_laidOutSize != size;
    // The layers cover the window at every size it takes.
    if (size != m_laidOutSize) {
        for (UIWindow *layer : layers()) {
            layer->setFixedSize(toPixels(bounds()).size());
            layer->setFrame(bounds());
        }
    }
    m_laidOutSize = size;
    auto coordinator
        = std::make_shared<UIViewControllerTransitionCoordinator>(UIViewController::transitionDuration(true));
    for (auto c = m_root; c; c = c->m_presented) {
        if (c->m_popoverSurroundings)
            c->m_popoverSurroundings->setFrame(bounds());
        if (c->isViewLoaded() && c->m_shownStyle != ModalPresentationStyle::popover) {
            if (transition)
                c->viewWillTransitionToSize(size, *coordinator);
            c->view()->setFrame(bounds());
        }
    }
    if (transition)
        UIViewControllerTransitionCoordinator::run(coordinator);
}

} // namespace velmorant::platform::uik
