/*
 * Builds a UIKit-style navigation stack on Qt widgets: bar buttons, the top navigation bar, the
 * bottom toolbar and the controller that owns them. Push, pop and setViewControllers change the
 * controller's children, make the appearance calls in a set order, and then call showTop. showTop
 * parents the top screen's view into the content view and hides the rest. refreshBars then
 * rebuilds both bars from the top screen's navigation item and toolbar items, and layout sizes
 * bar, content and toolbar against the safe area. Each bar deletes the UIBarItemViews it made
 * whenever it is repopulated, and it tracks them through QPointer so that views already destroyed
 * are skipped.
 */
#include "ui_navigation_controller.h"

#include "trace.h"
#include "ui_screen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmorant::platform::uik {

namespace {
// Row height of both bars. The navigation bar's items sit in its bottom 44 points, so the
// safe-area inset above them is bar background.
constexpr qreal barHeight = 44;
constexpr qreal itemSpacing = 8;
constexpr qreal barMargin = 8;

// Fills a half-point line across the rect, at its top or ending at its bottom. An invalid (unset)
// colour draws nothing. For a rect from 0 to 91 in height, the bottom line runs from 90.5 to 91.
void drawHairline(QPainter &painter, const QRectF &rect, const QColor &color, bool top)
{
    if (!color.isValid())
        return;
    const qreal y = top ? rect.top() : rect.bottom() - 0.5;
    painter.fillRect(QRectF(rect.left(), y, rect.width(), 0.5), color);
}

// The share item is drawn, as the phone draws it: a tray with an arrow up out of it. Among the app's faces
// only the CJK one has its character (U+2B06), and opening that face, the first time a bar measures the
// item, took a millisecond of the launch's main thread.
constexpr qreal shareIconSide = 22;

// Only an action system item with no title and no image gets the drawn icon. A title or an image
// takes precedence and is shown instead.
bool drawsShareIcon(const UIBarButtonItem &item)
{
    return item.systemItem() == UIBarButtonItem::SystemItem::action && item.title().isEmpty()
        && !item.showsImage();
}

// Both paths are stroked and never filled. The tray starts 4 points left of the middle and ends 4
// points right of it, leaving a gap in its top edge where the arrow's shaft passes. In a 22-point
// box the tray spans 14 points, from left+4 to right-4.
void drawShareIcon(QPainter &painter, const QRectF &box, const QColor &color)
{
    const qreal left = box.left() + 4;
    const qreal right = box.right() - 4;
    const qreal middle = box.center().x();
    QPainterPath tray;
    tray.moveTo(middle - 4, box.top() + 8);
    tray.lineTo(left, box.top() + 8);
    tray.lineTo(left, box.bottom());
    tray.lineTo(right, box.bottom());
    tray.lineTo(right, box.top() + 8);
    tray.lineTo(middle + 4, box.top() + 8);
    QPainterPath arrow;
    arrow.moveTo(middle, box.top() + 14);
    arrow.lineTo(middle, box.top());
    arrow.moveTo(middle - 4.5, box.top() + 4.5);
    arrow.lineTo(middle, box.top());
    arrow.lineTo(middle + 4.5, box.top() + 4.5);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tray);
    painter.drawPath(arrow);
}
} // namespace

// tint is the colour used when the item has no tint of its own, and font is the font for text
// items. Both come from the bar that creates the view.
UIBarItemView::UIBarItemView(std::shared_ptr<UIBarButtonItem> item, QColor tint, UIFont font, QWidget *parent)
    : UIView({}, parent)
    , m_item(std::move(item))
    , m_tint(std::move(tint))
    , m_font(std::move(font))
{
    setCursor(Qt::PointingHandCursor);
}

// Walks every descendant of every top-level widget and compares item pointers by identity. A
// visible match returns at once; otherwise the first hidden match is returned. When nothing
// matches the result is null. Its cost grows with the number of widgets in the app.
UIView *UIBarItemView::showing(const UIBarButtonItem &item)
{
    if (UIView *custom = item.customView())
        return custom;
    UIBarItemView *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (UIBarItemView *view : top->findChildren<UIBarItemView *>()) {
            if (view->item().get() != &item)
                continue;
            if (view->isVisible())
                return view;
            if (!found)
                found = view;
        }
    }
    return found;
}

// Width follows the same precedence as paintEvent: a fixed item width first, then the image, then
// the share icon, then text. Height is always barHeight. For example, an 18-point-wide image gives
// max(18, 22) + 8 = 30. Text is measured in bold for done items, plus 18 for the back chevron and
// 4 extra. A null item measures an empty string, so it is 4 wide.
QSizeF UIBarItemView::intrinsicContentSize() const
{
    if (m_item && m_item->width() > 0)
        return {m_item->width(), barHeight};
    if (m_item && m_item->showsImage())
        return {std::max<qreal>(m_item->image()->size().width(), 22) + 8, barHeight};
    if (m_item && drawsShareIcon(*m_item))
        return {shareIconSide + 8, barHeight};
    QFont font = m_font.qfont();
    if (m_item && m_item->style() == UIBarButtonItem::Style::done)
        font.setWeight(QFont::Bold);
    const QString text = m_item ? m_item->displayTitle() : QString();
    const qreal chevron = m_back ? 18 : 0;
    return {QFontMetricsF(font).horizontalAdvance(text) + chevron + 4, barHeight};
}

// The item's own tint overrides the bar's. Disabled items draw at 35% of that alpha and pressed
// ones at half, so an opaque tint becomes 0.35 or 0.5. Disabled takes priority over pressed.
void UIBarItemView::paintEvent(QPaintEvent *)
{
    if (!m_item)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_item->tintColor().isValid() ? m_item->tintColor() : m_tint;
    if (!m_item->isEnabled())
        color.setAlphaF(color.alphaF() * 0.35);
    else if (m_pressed)
        color.setAlphaF(color.alphaF() * 0.5);
    qreal x = 0;
    const QRectF r(rect());
    // The chevron fills the first 18 points, matching the 18 added in intrinsicContentSize, and x
    // shifts the text past it.
    if (m_back) {
        QPainterPath chevron;
        const qreal cy = r.center().y();
        chevron.moveTo(11, cy - 10);
        chevron.lineTo(2, cy);
        chevron.lineTo(11, cy + 10);
        painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
        x = 18;
    }
    // The image is centred on the whole view and ignores the chevron offset. Any mode other than
    // alwaysOriginal is forced to a template, so automatic images are tinted with the computed
    // colour.
    if (m_item->showsImage()) {
        const QSizeF size = m_item->image()->size();
        const QRectF target(QPointF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2),
                            size);
        const bool original = m_item->image()->renderingMode() == UIImage::RenderingMode::alwaysOriginal;
        m_item->image()
            ->withRenderingMode(original ? UIImage::RenderingMode::alwaysOriginal
                                         : UIImage::RenderingMode::alwaysTemplate)
            .draw(painter, target, color);
        return;
    }
    if (drawsShareIcon(*m_item)) {
        const QRectF box(r.center().x() - shareIconSide / 2, r.center().y() - shareIconSide / 2, shareIconSide,
                         shareIconSide);
        drawShareIcon(painter, box, color);
        return;
    }
    QFont font = m_font.qfont();
    if (m_item->style() == UIBarButtonItem::Style::done)
        font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(color);
    // The text is not elided here. The view's width comes from intrinsicContentSize, so a longer
    // title only fits if layout gives it that width.
    painter.drawText(r.adjusted(x, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_item->displayTitle());
}

// Accepting the press makes Qt deliver the matching release to this widget, even if the pointer
// has moved off it.
void UIBarItemView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    update();
    event->accept();
}

// The release fires only inside the bounds, so dragging off cancels the tap; either way the
// pressed look is cleared. onTap, set on the back button, replaces the item's own action.
void UIBarItemView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (!inside)
        return;
    if (onTap)
        onTap();
    else if (m_item)
        m_item->sendAction();
}

// The bar keeps its own copy of the shared navigation-bar appearance, so edits made through
// appearance() affect only this bar.
UINavigationBar::UINavigationBar(QWidget *parent)
    : UIView({}, parent)
    , m_appearance(Appearance::shared().navigationBar)
{
}

// Deletes only the views this bar created. Custom views are not listed in m_left or m_right. The
// title view belongs to the item, so it is only hidden and detached, and only while this bar is
// still its parent.
void UINavigationBar::clearItems()
{
    for (auto &view : m_left)
        delete view.data();
    for (auto &view : m_right)
        delete view.data();
    delete m_backView.data();
    m_left.clear();
    m_right.clear();
    if (m_titleView && m_titleView->parentWidget() == this) {
        m_titleView->hide();
        m_titleView->setParent(nullptr);
    }
    m_titleView = nullptr;
}

// Every call rebuilds the bar from scratch. A null item leaves just an empty title and no buttons.
void UINavigationBar::show(UINavigationItem *item, std::optional<QString> backTitle)
{
    clearItems();
    m_title = item ? item->title() : QString();
    if (!item) {
        update();
        return;
    }
    // A custom view is added as a subview and gets no entry in the item lists. For every other
    // item, the change handler holds a QPointer, so once the view is deleted a later change does
    // nothing.
    auto make = [this](const std::shared_ptr<UIBarButtonItem> &barItem) -> UIBarItemView * {
        if (UIView *custom = barItem->customView()) {
            addSubview(custom);
            return nullptr;
        }
        auto *view = new UIBarItemView(barItem, m_appearance.tintColor, m_appearance.itemFont, this);
        view->show();
        QPointer<UIBarItemView> guard(view);
        barItem->setChangeHandler([guard] {
            if (guard)
                guard->update();
        });
        return view;
    };
    for (const auto &barItem : item->leftBarButtonItems()) {
        if (auto *view = make(barItem))
            m_left.emplace_back(view);
    }
    for (const auto &barItem : item->rightBarButtonItems()) {
        if (auto *view = make(barItem))
            m_right.emplace_back(view);
    }
    // The full back title is stored so that fitBackTitle can start from it again on every layout,
    // after earlier layouts have shortened it.
    m_backTitle = backTitle.value_or(QString());
    // A back button appears only when the item has no left items, a back title was passed and the
    // item does not hide it. It is a new item each time, and its tap goes to onBack rather than to
    // an item action.
    if (item->leftBarButtonItems().empty() && backTitle && !item->hidesBackButton()) {
        auto back = UIBarButtonItem::withTitle(*backTitle);
        m_backView = new UIBarItemView(back, m_appearance.tintColor, m_appearance.itemFont, this);
        m_backView->setBack(true);
        m_backView->onTap = [this] {
            trace(QStringLiteral("action"), QStringLiteral("back"));
            if (onBack)
                onBack();
        };
        m_backView->show();
    }
    if (UIView *titleView = item->titleView()) {
        m_titleView = titleView;
        addSubview(titleView);
    }
    // Laying out at once gives the new views their frames before the first paint.
    setNeedsLayout();
    layoutIfNeeded();
    update();
}

// Returns left items then right items, skipping destroyed ones. The back button and custom views
// are not included.
std::vector<UIBarItemView *> UINavigationBar::itemViews() const
{
    std::vector<UIBarItemView *> views;
    for (const auto &v : m_left)
        if (v)
            views.push_back(v);
    for (const auto &v : m_right)
        if (v)
            views.push_back(v);
    return views;
}

// The middle half of the bar's width, in the bottom row. For a width of 390 that is x = 97.5 with
// width 195.
QRectF UINavigationBar::titleRect() const
{
    const QRectF r(rect());
    return QRectF(r.width() / 4, r.height() - barHeight, r.width() / 2, barHeight);
}

// Must be called only while m_backView exists; layoutSubviews checks that first.
void UINavigationBar::fitBackTitle()
{
    // As the phone does: a back title that would run into the screen's title becomes "Back", and then
    // the chevron alone, rather than being cut.
    qreal titleWidth = 0;
    if (m_titleView) {
        // A title view that has not been sized yet is measured with sizeThatFits at half the bar's
        // width.
        titleWidth = m_titleView->frame().isEmpty()
            ? m_titleView->sizeThatFits(QSizeF(frame().width() / 2, barHeight)).width()
            : m_titleView->frame().width();
    } else if (!m_title.isEmpty()) {
        titleWidth = std::min(QFontMetricsF(m_appearance.titleFont.qfont()).horizontalAdvance(m_title),
                              titleRect().width());
    }
    // Room is from the left margin to the title's left edge, less one spacing. Width 390 with a
    // 100-point title gives 195 − 50 − 8 − 8 = 129.
    const qreal room = frame().width() / 2 - titleWidth / 2 - barMargin - itemSpacing;
    const std::shared_ptr<UIBarButtonItem> back = m_backView->item();
    // Each candidate is written into the back item and the item is measured again. The empty title
    // is always accepted, leaving the chevron alone at 22 points wide.
    for (const QString &title : {m_backTitle, QStringLiteral("Back"), QString()}) {
        back->setTitle(title);
        if (title.isEmpty() || m_backView->intrinsicContentSize().width() <= room)
            break;
    }
    m_backView->update();
}

// The back button goes first and the left items follow it from the left margin. Right items are
// placed from the right margin moving left, so the first right item ends up rightmost. A title
// view is centred on the whole bar, not between the items.
void UINavigationBar::layoutSubviews()
{
    // Items take the bottom row. A bar 91 high puts them at y = 47, under the safe-area top.
    const qreal top = frame().height() - barHeight;
    qreal x = barMargin;
    if (m_backView) {
        fitBackTitle();
        m_backView->setFrame(QRectF(x, top, m_backView->intrinsicContentSize().width(), barHeight));
        x += m_backView->frame().width() + itemSpacing;
    }
    for (auto &view : m_left) {
        if (!view)
            continue;
        const QSizeF size = view->intrinsicContentSize();
        view->setFrame(QRectF(x, top, size.width(), barHeight));
        x += size.width() + itemSpacing;
    }
    qreal right = frame().width() - barMargin;
    for (auto &view : m_right) {
        if (!view)
            continue;
        const QSizeF size = view->intrinsicContentSize();
        right -= size.width();
        view->setFrame(QRectF(right, top, size.width(), barHeight));
        right -= itemSpacing;
    }
    if (m_titleView) {
        QSizeF size = m_titleView->frame().size();
        if (size.isEmpty())
            size = m_titleView->sizeThatFits(QSizeF(frame().width() / 2, barHeight));
        m_titleView->setFrame(QRectF(frame().width() / 2 - size.width() / 2,
                                     top + (barHeight - size.height()) / 2, size.width(), size.height()));
    }
}

// The bar colour is filled first and any background image is drawn over it, then the bottom
// hairline. A title view draws itself, so text is written only when there is no title view and the
// title is not empty.
void UINavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF r(rect());
    painter.fillRect(r, m_appearance.barTintColor);
    if (m_appearance.backgroundImage)
        m_appearance.backgroundImage->draw(painter, r);
    drawHairline(painter, r, m_appearance.shadowColor, false);
    if (m_titleView || m_title.isEmpty())
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_appearance.titleFont.qfont());
    painter.setPen(m_appearance.titleColor);
    // Elided to the title rectangle, so a long title never reaches past the middle half.
    const QString text
        = QFontMetricsF(painter.font()).elidedText(m_title, Qt::ElideRight, titleRect().width());
    painter.drawText(titleRect(), Qt::AlignCenter, text);
}

// Keeps its own copy of the shared toolbar appearance, as the navigation bar does.
UIToolbar::UIToolbar(QWidget *parent)
    : UIView({}, parent)
    , m_appearance(Appearance::shared().toolbar)
{
}

// Replaces every view. Flexible spaces get a view too, which layout only widens. The font is the
// navigation bar's item font taken from the shared appearance.
void UIToolbar::setItems(const QList<std::shared_ptr<UIBarButtonItem>> &items)
{
    for (auto &view : m_items)
        delete view.data();
    m_items.clear();
    for (const auto &item : items) {
        auto *view = new UIBarItemView(item, m_appearance.tintColor,
                                       Appearance::shared().navigationBar.itemFont, this);
        view->show();
        m_items.emplace_back(view);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

std::vector<UIBarItemView *> UIToolbar::itemViews() const
{
    std::vector<UIBarItemView *> views;
    for (const auto &v : m_items)
        if (v)
            views.push_back(v);
    return views;
}

// Example: width 390 with buttons of 40, a flexible space and 40. fixed = 2 × 48 = 96 and spare =
// 390 − 16 − 96 = 278. The frames are then 8–48, 56–334 and 342–382.
void UIToolbar::layoutSubviews()
{
    // Flexible spaces share what the other items leave.
    qreal fixed = 0;
    int flexible = 0;
    for (auto &view : m_items) {
        if (view->item()->systemItem() == UIBarButtonItem::SystemItem::flexibleSpace)
            ++flexible;
        else
            fixed += view->intrinsicContentSize().width() + itemSpacing;
    }
    // Clamped at zero, so an over-full toolbar gives flexible spaces no width instead of a
    // negative one.
    const qreal spare = std::max(0.0, frame().width() - 2 * barMargin - fixed);
    qreal x = barMargin;
    for (auto &view : m_items) {
        qreal w = view->intrinsicContentSize().width();
        if (view->item()->systemItem() == UIBarButtonItem::SystemItem::flexibleSpace)
            w = flexible ? spare / flexible : 0;
        view->setFrame(QRectF(x, 0, w, barHeight));
        x += w + itemSpacing;
    }
}

// The hairline sits at the top and uses the navigation bar's shadow colour from the shared
// appearance.
void UIToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF r(rect());
    painter.fillRect(r, m_appearance.barTintColor);
    if (m_appearance.backgroundImage)
        m_appearance.backgroundImage->draw(painter, r);
    drawHairline(painter, r, Appearance::shared().navigationBar.shadowColor, true);
}

// A null root gives an empty stack. The root is set before the view loads, so no appearance calls
// are made.
std::shared_ptr<UINavigationController>
UINavigationController::withRoot(const std::shared_ptr<UIViewController> &root)
{
    auto nav = std::make_shared<UINavigationController>();
    if (root)
        nav->setViewControllers({root}, false);
    return nav;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const
{
    return children().empty() ? nullptr : children().back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const
{
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

// Only the top screen receives appearance calls forwarded from this controller.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::childrenForAppearanceForwarding() const
{
    if (auto top = topViewController())
        return {top};
    return {};
}

// The bar and toolbar are created after the content view, so as later siblings they draw over it.
// Their hidden flags come from the state stored before loading. The root's layout runs layout(),
// and showTop installs whatever is already on the stack.
void UINavigationController::loadView()
{
    auto *root = new LayoutView(UIScreen::bounds());
    root->setBackgroundColor(Appearance::shared().windowBackground);
    m_content = new UIView({}, root);
    m_content->show();
    m_bar = new UINavigationBar(root);
    m_bar->onBack = [this] {
        popViewController(true);
    };
    m_bar->setHidden(m_barHidden);
    m_toolbar = new UIToolbar(root);
    m_toolbar->setHidden(m_toolbarHidden);
    root->onLayout = [this] {
        layout();
    };
    setView(root);
    showTop();
}

// Loads the view first, so the bar exists even when nothing has shown the controller yet.
UINavigationBar *UINavigationController::navigationBar()
{
    loadViewIfNeeded();
    return m_bar;
}

UIToolbar *UINavigationController::toolbar()
{
    loadViewIfNeeded();
    return m_toolbar;
}

// Example: height 844 with safe insets of 47 at the top and 34 at the bottom. The bar is 0–91 and
// the toolbar 766–844. The content is 91–766, or 91–844 when the top screen extends under the
// bottom bar.
void UINavigationController::layout()
{
    UIView *root = view();
    const QSizeF size = root->frame().size();
    const EdgeInsets safe = root->safeAreaInsets();
    qreal top = 0;
    qreal bottom = size.height();
    if (!m_barHidden) {
        top = safe.top + barHeight;
        m_bar->setFrame(QRectF(0, 0, size.width(), top));
    }
    const auto topController = topViewController();
    if (!m_toolbarHidden) {
        const qreal h = barHeight + safe.bottom;
        m_toolbar->setFrame(QRectF(0, size.height() - h, size.width(), h));
        // The toolbar stays over a screen that runs on under it.
        if (!topController || !topController->extendsUnderBottomBar())
            bottom -= h;
    }
    m_content->setFrame(QRectF(0, top, size.width(), std::max(0.0, bottom - top)));
    if (topController && topController->isViewLoaded())
        topController->view()->setFrame(m_content->bounds());
}

// Does nothing before the view loads. Other children are hidden only while their views are still
// in the content view, so a view that has been reparented elsewhere is left alone.
void UINavigationController::showTop()
{
    if (!m_content)
        return;
    auto top = topViewController();
    if (top) {
        UIView *v = top->view();
        if (v->parentWidget() != m_content)
            v->setParent(m_content);
        v->setFrame(m_content->bounds());
        v->setHidden(false);
        v->raise();
    }
    for (const auto &child : children()) {
        if (child != top && child->isViewLoaded() && child->view()->parentWidget() == m_content)
            child->view()->setHidden(true);
    }
    refreshBars();
    // A tab bar around this stack hides its bar while a screen on it asks so.
    relayoutParent();
}

// Does nothing before loadView creates the bar; the toolbar is made at the same time, so it is
// used here without a check.
void UINavigationController::refreshBars()
{
    if (!m_bar)
        return;
    auto top = topViewController();
    const auto &stack = children();
    std::optional<QString> back;
    // The back title is the previous screen's backButtonTitle. Failing that it is the previous
    // screen's title, and "Back" when that title is empty.
    if (stack.size() > 1) {
        auto &previous = stack[stack.size() - 2]->navigationItem();
        back = previous.backButtonTitle().value_or(previous.title().isEmpty() ? QStringLiteral("Back")
                                                                              : previous.title());
    }
    // Handlers are cleared on the whole stack so that only edits to the top item rebuild the bars.
    // The weak pointer keeps the handler from holding this controller alive. If this controller is
    // not owned by a shared_ptr, lock yields null and the handler does nothing.
    for (const auto &child : stack)
        child->navigationItem().setChangeHandler({});
    if (top) {
        std::weak_ptr<UIViewController> weak = weak_from_this();
        top->navigationItem().setChangeHandler([weak] {
            if (auto self = std::static_pointer_cast<UINavigationController>(weak.lock()))
                self->refreshBars();
        });
    }
    m_bar->show(top ? &top->navigationItem() : nullptr, back);
    m_toolbar->setItems(top ? top->toolbarItems() : QList<std::shared_ptr<UIBarButtonItem>> {});
    layout();
}

// showTop runs first, so the new top's view is in place before any calls. Returns early when from
// and to are the same. When this controller has appeared, both begin and then they end in the
// reverse order. When it is disappeared or disappearing, no calls are made.
void UINavigationController::transition(const std::shared_ptr<UIViewController> &from,
                                        const std::shared_ptr<UIViewController> &to, bool animated)
{
    if (!isViewLoaded())
        return;
    showTop();
    if (from == to)
        return;
    switch (appearanceState()) {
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
    case AppearanceState::appearing:
        // The new top takes part in the appearance under way; the old one leaves it.
        if (from) {
            from->beginAppearanceTransition(false, animated);
            from->endAppearanceTransition();
        }
        if (to)
            to->beginAppearanceTransition(true, animated);
        break;
    case AppearanceState::disappeared:
    case AppearanceState::disappearing:
        break;
    }
    if (from && from->isViewLoaded() && from->view()->parentWidget() == m_content)
        from->view()->setHidden(true);
}

// Refused when the controller is null, already has a parent or is presented. addChild comes before
// transition, so topViewController is already the new screen.
void UINavigationController::pushViewController(const std::shared_ptr<UIViewController> &controller,
                                                bool animated)
{
    if (!controller || controller->parent() || controller->presentingViewController()) {
        trace(QStringLiteral("navigation"),
              QStringLiteral("push refused ")
                  + (controller ? controller->className() : QStringLiteral("none")));
        return;
    }
    auto from = topViewController();
    addChild(controller);
    trace(QStringLiteral("navigation"), QStringLiteral("push ") + controller->className());
    transition(from, controller, animated);
    controller->didMoveToParentViewController(this);
}

// Returns popped.back(), which is the old top. A stack of fewer than two returns null.
std::shared_ptr<UIViewController> UINavigationController::popViewController(bool animated)
{
    const auto &stack = children();
    if (stack.size() < 2)
        return nullptr;
    auto popped = popToViewController(stack[stack.size() - 2], animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewController(bool animated)
{
    if (children().empty())
        return {};
    return popToViewController(children().front(), animated);
}

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::popToViewController(const std::shared_ptr<UIViewController> &to, bool animated)
{
    // The stack is copied because removeFromParent changes children() while this runs.
    const auto stack = children();
    auto it = std::find(stack.begin(), stack.end(), to);
    // Returns nothing when to is not on the stack or is already the top. Example: for [A,B,C,D]
    // popping to B, the result is [C,D]. C is removed with no appearance calls, D gets them, and
    // showTop then shows B.
    if (it == stack.end() || it + 1 == stack.end())
        return {};
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack.end());
    auto from = popped.back();
    trace(QStringLiteral("navigation"), QStringLiteral("pop ") + from->className());
    for (const auto &c : popped)
        c->willMoveToParentViewController(nullptr);
    // The leaving top stays a child until the appearance calls are made, so it stays the visible child
    // until then; the ones between go silently.
    for (const auto &c : popped) {
        if (c != from)
            c->removeFromParent();
    }
    // Before the view loads, the old top is dropped with no appearance calls.
    if (!isViewLoaded()) {
        from->removeFromParent();
    } else {
        switch (appearanceState()) {
        case AppearanceState::appeared:
            from->beginAppearanceTransition(false, animated);
            to->beginAppearanceTransition(true, animated);
            to->endAppearanceTransition();
            from->endAppearanceTransition();
            break;
        case AppearanceState::appearing:
            from->beginAppearanceTransition(false, animated);
            from->endAppearanceTransition();
            to->beginAppearanceTransition(true, animated);
            break;
        default:
            break;
        }
        from->removeFromParent();
        showTop();
    }
    completeTransition(animated, {},
                       std::make_shared<std::vector<std::shared_ptr<UIViewController>>>(popped));
    return popped;
}

// Example: [A,B] set to [A,C]. C is added, B is leaving and is the old top, so B stays until its
// appearance calls are made. It is then removed and the order becomes [A,C]. Controllers that are
// new here are first taken from any other parent.
void UINavigationController::setViewControllers(
    const std::vector<std::shared_ptr<UIViewController>> &controllers, bool animated)
{
    auto from = topViewController();
    const auto old = children();
    auto newTop = controllers.empty() ? nullptr : controllers.back();
    for (const auto &c : controllers) {
        if (std::find(old.begin(), old.end(), c) == old.end()) {
            if (c->parent())
                c->removeFromParent();
            addChild(c);
        }
    }
    // Put the children in the new order; the old top stays until its appearance calls are made.
    std::vector<std::shared_ptr<UIViewController>> leaving;
    for (const auto &c : old) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end())
            leaving.push_back(c);
    }
    for (const auto &c : leaving) {
        if (c != from)
            c->removeFromParent();
    }
    // Unlike transition, appearance calls are made only when this controller has appeared; an
    // appearing controller gets none here.
    if (from != newTop) {
        if (isViewLoaded()) {
            if (newTop) {
                UIView *v = newTop->view();
                v->setParent(m_content);
                v->setFrame(m_content->bounds());
                v->setHidden(false);
                v->raise();
            }
            if (appearanceState() == AppearanceState::appeared) {
                if (from)
                    from->beginAppearanceTransition(false, animated);
                if (newTop)
                    newTop->beginAppearanceTransition(true, animated);
                if (newTop)
                    newTop->endAppearanceTransition();
                if (from)
                    from->endAppearanceTransition();
            }
        }
    }
    if (from && std::find(leaving.begin(), leaving.end(), from) != leaving.end()) {
        from->willMoveToParentViewController(nullptr);
        from->removeFromParent();
    }
    // Reorder to the given order.
    setChildOrder(controllers);
    // Every listed controller is told it moved, including those that were already children.
    for (const auto &c : controllers)
        c->didMoveToParentViewController(this);
    showTop();
    if (!leaving.empty())
        completeTransition(animated, {},
                           std::make_shared<std::vector<std::shared_ptr<UIViewController>>>(leaving));
}

// The animated flag is ignored. The stored flag is applied by loadView when the view is not loaded
// yet.
void UINavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_barHidden = hidden;
    if (m_bar) {
        m_bar->setHidden(hidden);
        layout();
    }
}

void UINavigationController::setToolbarHidden(bool hidden, bool)
{
    m_toolbarHidden = hidden;
    if (m_toolbar) {
        m_toolbar->setHidden(hidden);
        layout();
    }
}

} // namespace velmorant::platform::uik
