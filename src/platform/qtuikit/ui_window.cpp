#include "ui_window.h"

#include "animator.h"
#include "appearance.h"
#include "trace.h"
#include "ui_application.h"

#include <QCoreApplication>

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
    setBackgroundColor(Appearance::shared().windowBackground);
    setFixedSize(toPixels(frame).size());
    UIApplication::shared().registerWindow(this);
}

UIWindow::~UIWindow()
{
    UIApplication::shared().unregisterWindow(this);
    // The controllers go first, so that they delete their views before Qt deletes the children.
    auto root = std::move(m_root);
    root.reset();
}

std::shared_ptr<UIViewController> UIWindow::topMostViewController() const
{
    auto top = m_root;
    while (top && top->m_presented)
        top = top->m_presented;
    return top;
}

bool UIWindow::simulateTapOutsidePopover()
{
    auto top = topMostViewController();
    if (!top || top == m_root || top->m_shownStyle != ModalPresentationStyle::popover)
        return false;
    trace(QStringLiteral("action"), QStringLiteral("tap outside popover"));
    top->dismiss(true);
    return true;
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
    if (m_key) {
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
    for (UIWindow *other : UIApplication::shared().windows())
        other->m_key = other == this;
    show();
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
    m_laidOutSize = size;
    auto coordinator
        = std::make_shared<UIViewControllerTransitionCoordinator>(UIViewController::transitionDuration(true));
    for (auto c = m_root; c; c = c->m_presented) {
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
