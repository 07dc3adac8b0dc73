/*
 * Implements a tab bar view and the tab bar controller that owns it. The bar paints one
 * equal-width cell per item and reports taps through onTap. The controller keeps its children in
 * tab order, with m_selected as the index into them. select moves the chosen child's view into the
 * content view, sends appearance calls according to the controller's own appearance state, hides
 * the old view, then refreshes the bar and lays out again. layout sizes the bar from the safe area
 * and shrinks the content unless the selected screen runs under the bar. refreshBar hooks each
 * item's changes to a bar repaint.
 */
#include "ui_tab_bar_controller.h"

#include "trace.h"
#include "ui_screen.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmorant::platform::uik {

namespace {
constexpr qreal tabBarHeight = 49;
constexpr qreal iconSize = 25;
} // namespace

UITabBar::UITabBar(QWidget *parent)
    : UIView({}, parent)
    , m_appearance(Appearance::shared().tabBar)
{
}

void UITabBar::setItems(std::vector<UITabBarItem *> items, int selected)
{
    // The pointers refer to each child's tabBarItem. refreshBar rebuilds this list whenever the
    // children change.
    m_items = std::move(items);
    m_selected = selected;
    update();
}

QRectF UITabBar::itemRect(int index) const
{
    if (m_items.empty())
        return {};
    // A 375-wide bar with 5 items gives 75-point cells, with item 2 at x 150. Cells are always 49
    // high, so the safe-area strip below them falls in no cell and taps there do nothing.
    const qreal w = frame().width() / static_cast<qreal>(m_items.size());
    return QRectF(index * w, 0, w, tabBarHeight);
}

void UITabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Layers are drawn in order: bar tint, then the background image over it, then a 0.5-point
    // shadow line along the top.
    painter.fillRect(r, m_appearance.barTintColor);
    if (m_appearance.backgroundImage)
        m_appearance.backgroundImage->draw(painter, r);
    if (m_appearance.shadowColor.isValid())
        painter.fillRect(QRectF(0, 0, r.width(), 0.5), m_appearance.shadowColor);
    const QFont font = m_appearance.titleFont.qfont();
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const UITabBarItem *item = m_items[i];
        const bool selected = i == m_selected;
        const QRectF cell = itemRect(i);
        if (selected && item->selectedBackdropColor().isValid())
            painter.fillRect(cell, item->selectedBackdropColor());
        // An item given its own colours is drawn in them, disabled or not: whoever disables it picks the
        // colour that says so. The bar's colours are faded for a disabled item.
        QColor color = selected ? item->selectedTitleColor() : item->titleColor();
        if (!color.isValid()) {
            color = selected ? m_appearance.tintColor : m_appearance.unselectedItemTintColor;
            if (!item->isEnabled())
                color.setAlphaF(color.alphaF() * 0.4);
        }
        const QRectF icon(cell.center().x() - iconSize / 2, cell.top() + 5, iconSize, iconSize);
        // The selected image is used only when the item is selected and has one; otherwise the
        // normal image is used.
        const auto image = selected && item->selectedImage() ? item->selectedImage() : item->image();
        painter.setFont(font);
        painter.setPen(color);
        // Titles are elided to the cell width less 2 points on each side.
        const QString title = QFontMetricsF(font).elidedText(item->title(), Qt::ElideRight, cell.width() - 4);
        if (image) {
            image
                ->withRenderingMode(image->renderingMode() == UIImage::RenderingMode::alwaysOriginal
                                        ? UIImage::RenderingMode::alwaysOriginal
                                        : UIImage::RenderingMode::alwaysTemplate)
                .draw(painter, icon, color);
            painter.drawText(QRectF(cell.left() + 2, icon.bottom() + 2, cell.width() - 4, 14),
                             Qt::AlignHCenter | Qt::AlignTop, title);
        } else {
            // An item without a picture shows its title alone, in the middle of the bar.
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter, title);
        }
        if (const auto badge = item->badgeValue()) {
            const QFont badgeFont = UIFont::systemFont(13).qfont();
            const qreal textWidth = QFontMetricsF(badgeFont).horizontalAdvance(*badge);
            // An empty badge draws a 10×10 dot. A text badge is 18 high and at least 18 wide: with
            // an advance of 25, it is 35 wide and rounded into a pill.
            const qreal h = badge->isEmpty() ? 10 : 18;
            const qreal w = badge->isEmpty() ? 10 : std::max(h, textWidth + 10);
            // The badge sits over the icon's top-right corner, overlapping it by 6 points.
            const QRectF badgeRect(icon.right() - 6, icon.top() - 3, w, h);
            painter.setPen(Qt::NoPen);
            painter.setBrush(item->badgeColor().isValid() ? item->badgeColor() : QColor(255, 59, 48));
            painter.drawRoundedRect(badgeRect, h / 2, h / 2);
            painter.setPen(Qt::white);
            painter.setFont(badgeFont);
            painter.drawText(badgeRect, Qt::AlignCenter, *badge);
        }
    }
}

void UITabBar::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted so that Qt delivers the matching release to the bar.
    event->accept();
}

void UITabBar::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        // Taps do nothing while onTap is unset.
        if (itemRect(i).contains(event->position()) && onTap) {
            onTap(i);
            return;
        }
    }
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const
{
    if (m_selected < 0 || m_selected >= static_cast<int>(children().size()))
        return nullptr;
    return children()[m_selected];
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::childrenForAppearanceForwarding() const
{
    // Only the selected child receives forwarded appearance calls.
    if (auto selected = selectedViewController())
        return {selected};
    return {};
}

void UITabBarController::loadView()
{
    // The content view is created before the bar, so as a later sibling the bar is drawn above the
    // content. onLayout reruns layout whenever the root lays out.
    auto *root = new LayoutView(UIScreen::bounds());
    root->setBackgroundColor(Appearance::shared().windowBackground);
    m_content = new UIView({}, root);
    m_content->show();
    m_bar = new UITabBar(root);
    m_bar->setHidden(m_tabBarHidden);
    m_bar->onTap = [this](int index) {
        tapTab(index);
    };
    root->onLayout = [this] {
        layout();
    };
    setView(root);
    refreshBar();
    // Only the selected child's view is put in the content at load; the others are moved in when
    // selected.
    if (auto selected = selectedViewController()) {
        UIView *v = selected->view();
        v->setParent(m_content);
        v->setHidden(false);
    }
    layout();
}

UITabBar *UITabBarController::tabBar()
{
    // Loading the view first guarantees the bar exists.
    loadViewIfNeeded();
    return m_bar;
}

void UITabBarController::setTabBarHidden(bool hidden)
{
    m_tabBarHidden = hidden;
    // Before load, layout returns early and only the flag is kept; loadView applies it.
    layout();
}

bool UITabBarController::isTabBarShown() const
{
    if (m_tabBarHidden)
        return false;
    // Any screen in the selected navigation stack that asks to hide the bar hides it, not only the
    // top one.
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(selectedViewController());
    if (!navigation)
        return true;
    const auto stack = navigation->viewControllers();
    return std::none_of(stack.begin(), stack.end(),
                        [](const auto &screen) { return screen->hidesBottomBarWhenPushed(); });
}

void UITabBarController::layout()
{
    if (!m_content)
        return;
    const QSizeF size = view()->frame().size();
    const EdgeInsets safe = view()->safeAreaInsets();
    const auto selected = selectedViewController();
    const bool shown = isTabBarShown();
    m_bar->setHidden(!shown);
    qreal bottom = size.height();
    if (shown) {
        // Example: a safe bottom of 34 makes the bar 83 high, and the content ends 83 above the
        // bottom unless the selected screen extends under the bar.
        const qreal h = tabBarHeight + safe.bottom;
        m_bar->setFrame(QRectF(0, size.height() - h, size.width(), h));
        // The bar stays over a screen that runs on under it.
        if (!selected || !selected->extendsUnderBottomBar())
            bottom -= h;
    }
    m_content->setFrame(QRectF(0, 0, size.width(), bottom));
    if (selected && selected->isViewLoaded())
        selected->view()->setFrame(m_content->bounds());
}

void UITabBarController::refreshBar()
{
    if (!m_bar)
        return;
    std::vector<UITabBarItem *> items;
    // The weak pointer stops the items' handlers from keeping the controller alive. The static
    // cast is needed because weak_from_this is typed as the base controller.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    for (const auto &child : children()) {
        items.push_back(&child->tabBarItem());
        child->tabBarItem().setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<UITabBarController>(weak.lock()); self && self->m_bar)
                self->m_bar->update();
        });
    }
    m_bar->setItems(std::move(items), m_selected);
}

void UITabBarController::setViewControllers(const std::vector<std::shared_ptr<UIViewController>> &controllers,
                                            bool animated)
{
    auto from = selectedViewController();
    const auto old = children();
    auto contains = [](const auto &list, const auto &c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    for (const auto &c : controllers) {
        if (!contains(old, c)) {
            addChild(c);
            c->didMoveToParentViewController(this);
        }
    }
    const bool fromStays = from && contains(controllers, from);
    // The target is the old selection's new index if it stays; otherwise it is 0, or −1 for an
    // empty list.
    const int target = fromStays
        ? static_cast<int>(std::find(controllers.begin(), controllers.end(), from) - controllers.begin())
        : (controllers.empty() ? -1 : 0);
    // A selected controller that leaves stays a child until its appearance calls are made.
    std::vector<std::shared_ptr<UIViewController>> order = controllers;
    if (from && !fromStays) {
        order.push_back(from);
        // Example: old [A,B,C] with B selected, new [C,D]. D is added, and the order becomes
        // [C,D,B] with m_selected 2. select(0) then sees B as the outgoing controller and C as the
        // incoming one. After A and B are removed, the order is [C,D] with m_selected 0.
        m_selected = static_cast<int>(order.size()) - 1;
    } else {
        m_selected = target;
    }
    setChildOrder(order);
    // When the selection stays, there are no appearance calls; only its index changes.
    if (!fromStays)
        select(target, animated);
    std::vector<std::shared_ptr<UIViewController>> leaving;
    for (const auto &c : old) {
        if (!contains(controllers, c)) {
            c->willMoveToParentViewController(nullptr);
            // The handler is cleared so a removed item can no longer repaint this bar.
            c->tabBarItem().setChangeHandler({});
            c->removeFromParent();
            leaving.push_back(c);
        }
    }
    setChildOrder(controllers);
    m_selected = target;
    refreshBar();
    layout();
    if (!leaving.empty())
        completeTransition(animated, {},
                           std::make_shared<std::vector<std::shared_ptr<UIViewController>>>(leaving));
}

void UITabBarController::setSelectedIndex(int index)
{
    // Out-of-range indices and the current index are ignored.
    if (index < 0 || index >= static_cast<int>(children().size()) || index == m_selected)
        return;
    select(index, false);
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController> &controller)
{
    const auto &list = children();
    auto it = std::find(list.begin(), list.end(), controller);
    // A controller that is not a child is ignored.
    if (it != list.end())
        setSelectedIndex(static_cast<int>(it - list.begin()));
}

void UITabBarController::select(int index, bool animated)
{
    auto from = selectedViewController();
    std::shared_ptr<UIViewController> to;
    if (index >= 0 && index < static_cast<int>(children().size()))
        to = children()[index];
    // m_selected is updated before any appearance call, so callbacks reading
    // selectedViewController already see the new child.
    m_selected = index;
    trace(QStringLiteral("tab"), QStringLiteral("select %1").arg(index));
    if (m_content && to) {
        UIView *v = to->view();
        // Calling view() loads the incoming view if needed; it is reparented only when it is not
        // already in the content.
        if (v->parentWidget() != m_content)
            v->setParent(m_content);
        v->setFrame(m_content->bounds());
        v->setHidden(false);
        v->raise();
    }
    if (isViewLoaded() && from != to) {
        switch (appearanceState()) {
        // When the controller has appeared, both children begin before either ends, and the
        // incoming one ends first.
        case AppearanceState::appeared:
            if (from)
                from->beginAppearanceTransition(false, animated);
            if (to)
                to->beginAppearanceTransition(true, animated);
            if (to)
                to->endAppearanceTransition();
            if (from)
                from->endAppearanceTransition();
            break;
        // While the controller is itself appearing, the outgoing child finishes disappearing at
        // once, and the incoming child only begins; its end is not called here.
        case AppearanceState::appearing:
            if (from) {
                from->beginAppearanceTransition(false, animated);
                from->endAppearanceTransition();
            }
            if (to)
                to->beginAppearanceTransition(true, animated);
            break;
        default:
            break;
        }
    }
    // The old view is hidden only while it still sits in the content view.
    if (from && from != to && from->isViewLoaded() && from->view()->parentWidget() == m_content)
        from->view()->setHidden(true);
    refreshBar();
    // The new tab may hide the bar or run on under it.
    layout();
}

void UITabBarController::tapTab(int index)
{
    if (index < 0 || index >= static_cast<int>(children().size()))
        return;
    auto target = children()[index];
    // Taps on disabled items are dropped before the delegate is asked.
    if (!target->tabBarItem().isEnabled())
        return;
    trace(QStringLiteral("action"), QStringLiteral("tab %1").arg(index));
    // The strong reference keeps the controller alive while delegate callbacks run.
    auto self = std::static_pointer_cast<UITabBarController>(shared_from_this());
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->tabBarControllerShouldSelect(*this, target))
        return;
    // Tapping the selected tab pops its navigation stack to the root instead of reselecting. The
    // delegate is still told about the selection.
    if (index == m_selected) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(target))
            nav->popToRootViewController(true);
    } else {
        select(index, false);
    }
    if (delegate)
        delegate->tabBarControllerDidSelect(*this, target);
}

} // namespace velmorant::platform::uik
