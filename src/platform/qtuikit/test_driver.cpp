/*
 * Turns test steps into the input events a user's hand would make. Before anything is sent, each
 * tap and gesture passes the checks in reach, and each keystroke on a text view passes those in
 * keyboardWindow; a failed check goes to the refusal handler and nothing is sent. Events go to the
 * native window behind the target's top-level widget, so Qt hands them to whatever widget lies on
 * top at that point. Each sender watches that window through a QPointer and stops partway if a
 * handler destroyed it, yet still reports the action as made. The refusal handler is one
 * function-local static that setRefusalHandler swaps.
 */
#include "test_driver.h"

#include "ui_switch.h"
#include "wheel_turn.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>

namespace velmorant::platform::uik::drive {

namespace {

RefusalHandler &refusalHandler()
{
    // Until a test installs another handler, a refusal is only logged through qWarning with the
    // calling test's file and line, so the run goes on after it.
    static RefusalHandler handler = [](const QString &message, const std::source_location &where) {
        qWarning("%s:%u: %s", where.file_name(), static_cast<unsigned>(where.line()), qPrintable(message));
    };
    return handler;
}

bool refuse(const QString &message, const std::source_location &where)
{
    // An empty handler silences refusals entirely; either way the caller gets false, so each
    // refusing path can simply return this.
    if (refusalHandler())
        refusalHandler()(message, where);
    return false;
}

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    // Strips any namespace qualifier: lastIndexOf gives -1 when there is no colon, so mid(0) keeps
    // the whole class name.
    name = name.mid(name.lastIndexOf(u':') + 1);
    if (!widget->objectName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(widget->objectName());
    QString text;
    // Adds the text a user would see on the widget (a button's current title, a label's text, a
    // bar item's title), so a message names the widget the way the screen shows it.
    if (const auto *button = qobject_cast<const UIButton *>(widget))
        text = button->currentTitle();
    else if (const auto *label = qobject_cast<const UILabel *>(widget))
        text = label->text();
    else if (const auto *item = qobject_cast<const UIBarItemView *>(widget); item && item->item())
        text = item->item()->displayTitle();
    if (!text.isEmpty())
        name += QStringLiteral(" '%1'").arg(text);
    // The owning controller's class name places the widget on its screen in the message.
    if (const auto controller = UIView::owningController(widget))
        name += QStringLiteral(" in %1").arg(controller->className());
    return name;
}

QString describe(const QPoint &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

/// The native window a user's touch at the point of the target goes to, and the point in it; none, after
/// the refusal, when no user could touch the target there.
QWindow *reach(QWidget &target, const QPointF &point, QPoint &at, const QString &name,
               const std::source_location &where)
{
    // Refuses and yields nullptr, so each failed check is a single return; the checks run from
    // coarse to fine, and the message names the first reason no user could touch the target.
    const auto refused = [&](const QString &message) {
        refuse(message, where);
        return nullptr;
    };
    QWidget *window = target.window();
    if (!window->isVisible())
        return refused(QStringLiteral("%1 is not on screen: its window is not shown").arg(name));
    if (!target.isVisible())
        return refused(QStringLiteral("%1 is hidden").arg(name));
    if (target.width() <= 0 || target.height() <= 0) {
        return refused(
            QStringLiteral("%1 has no size (%2 x %3)").arg(name).arg(target.width()).arg(target.height()));
    }
    // at is in the top-level window's coordinates, with the point rounded to whole pixels; the
    // caller receives it through the reference.
    at = target.mapTo(window, point.toPoint());
    if (!window->rect().contains(at)) {
        return refused(
            QStringLiteral("%1 lies outside its window: its middle is at %2, the window is %3 x %4")
                .arg(name, describe(at))
                .arg(window->width())
                .arg(window->height()));
    }
    // childAt gives the deepest child at the point, and a hit on any descendant still counts, so a
    // label inside a button leaves the button tappable. When the point lands on the window itself,
    // childAt gives null, the check fails, and the message names the window as what is reached.
    QWidget *hit = window->childAt(at);
    if (hit != &target && !target.isAncestorOf(hit)) {
        return refused(QStringLiteral("%1 is covered at %2: a tap there reaches %3")
                           .arg(name, describe(at), describe(hit ? hit : window)));
    }
    QWindow *handle = window->windowHandle();
    if (!handle)
        return refused(QStringLiteral("%1 is not on screen: its window has no native window").arg(name));
    return handle;
}

/// The press and release a click at the point makes, sent to the target's window, which gives them to
/// the widget on top there.
bool touch(QWidget &target, const QPointF &point, const QString &name, const std::source_location &where)
{
    QPoint at;
    // Watched through a QPointer because handling the press may close and delete the window.
    QPointer<QWindow> handle = reach(target, point, at, name, where);
    if (!handle)
        return false;
    QWidget *window = target.window();
    // Local and scene positions are the same point, because the events go to the top-level window
    // in its own coordinates.
    const QPointF local(at);
    const QPointF global(window->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // If the press destroyed the window, the release is skipped, but the tap still counts as made
    // because the press went out.
    if (!handle)
        return true;
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    return true;
}

bool touchMiddle(QWidget &target, const std::source_location &where)
{
    // The middle of the widget's own rect: a 100 x 40 button is touched at (50, 20).
    return touch(target, QRectF(target.rect()).center(), describe(&target), where);
}

/// A tap on a row or item of a list, which lies in the list's content.
bool touchItem(UIScrollView &list, const QRectF &inContent, const QString &kind, const IndexPath &indexPath,
               const std::source_location &where)
{
    const QString name = QStringLiteral("%1 %2.%3 of %4")
                             .arg(kind)
                             .arg(indexPath.section)
                             .arg(indexPath.row)
                             .arg(describe(&list));
    // inContent is in content coordinates, and subtracting the scroll offset gives the point in
    // the list's view: a row spanning y 400 to 444 with the content offset at y 300 is touched at
    // y 122.
    const QPointF middle = inContent.center() - list.contentOffset();
    // A null rect (an index path with no row or item) or a middle outside the visible bounds is
    // refused before any event is sent.
    if (inContent.isNull() || !QRectF(list.rect()).contains(middle))
        return refuse(name + QStringLiteral(" is not on view"), where);
    return touch(list, middle, name, where);
}

} // namespace

RefusalHandler setRefusalHandler(RefusalHandler handler)
{
    // Returns the handler that was installed before, so a test can restore it afterwards.
    return std::exchange(refusalHandler(), std::move(handler));
}

bool tap(UIControl &control, std::source_location where)
{
    return touchMiddle(control, where);
}

bool tapAt(UIView &window, const QPointF &point, std::source_location where)
{
    // Accepts a top-level widget or a UIWindow, even one embedded in another widget.
    if (!window.isWindow() && !qobject_cast<UIWindow *>(&window))
        return refuse(describe(&window) + QStringLiteral(" is no window"), where);
    // The point is mapped into the top-level widget and that widget is touched, so the covering
    // check compares against the top-level itself and passes whatever child lies on top there.
    return touch(*window.window(), window.mapTo(window.window(), point), describe(&window), where);
}

bool tap(UIBarButtonItem &item, std::source_location where)
{
    if (UIView *view = UIBarItemView::showing(item))
        return touchMiddle(*view, where);
    // Refused when no bar view currently shows the item.
    return refuse(QStringLiteral("bar button item '%1' is on no bar").arg(item.displayTitle()), where);
}

bool tapBack(UINavigationController &navigation, std::source_location where)
{
    UIBarItemView *back = navigation.navigationBar()->backButton();
    // When there is no back button, it returns false without calling refuse.
    if (!back)
        return false;
    return touchMiddle(*back, where);
}

bool tapTab(UITabBarController &tabs, int index, std::source_location where)
{
    UITabBar *bar = tabs.tabBar();
    const QString name = QStringLiteral("tab %1 of %2").arg(index).arg(describe(bar));
    // The index is checked against itemCount before itemRect is asked for it.
    if (index < 0 || index >= bar->itemCount())
        return refuse(name + QStringLiteral(" does not exist"), where);
    return touch(*bar, bar->itemRect(index).center(), name, where);
}

bool tapSegment(UISegmentedControl &control, int index, std::source_location where)
{
    const QString name = QStringLiteral("segment %1 of %2").arg(index).arg(describe(&control));
    if (index < 0 || index >= control.numberOfSegments())
        return refuse(name + QStringLiteral(" does not exist"), where);
    return touch(control, control.segmentRect(index).center(), name, where);
}

void typeText(UITextField &field, const QString &text)
{
    field.typeText(text);
}

bool select(UITableView &table, const IndexPath &indexPath, std::source_location where)
{
    // The table takes the touches on its rows itself (its cells take none): the tap goes to the table at
    // the row's middle.
    table.scrollToRow(indexPath, UITableView::ScrollPosition::none, false);
    // rectForRow is read after the scroll without animation has finished moving the row, and
    // touchItem subtracts the new content offset, so a row that was scrolled away is touched where
    // it now shows.
    return touchItem(table, table.rectForRow(indexPath), QStringLiteral("row"), indexPath, where);
}

bool select(UICollectionView &collection, const IndexPath &indexPath, std::source_location where)
{
    // Scrolled without animation, so the frame and the offset are final when touchItem reads them.
    collection.scrollToItem(indexPath, false);
    return touchItem(collection, collection.frameForItem(indexPath), QStringLiteral("item"), indexPath,
                     where);
}

void flushDeferredDeletes()
{
    // A null receiver makes Qt deliver the DeferredDelete events posted for every object, so every
    // deleteLater pending so far takes effect now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gestures.

namespace {

/// Where a gesture on the view begins, and what the refusals call it.
struct GestureStart
{
    // A QPointer, so each sender can tell when an event handler destroyed the window.
    QPointer<QWindow> handle;
    QPointF local; // in the window
    QPointF global;
};

std::optional<GestureStart> startGesture(UIView &view, const std::optional<QPointF> &from,
                                         const QString &kind, const std::source_location &where)
{
    // Without a start point, the gesture begins at the middle of the view.
    const QPointF point = from.value_or(QRectF(view.rect()).center());
    QPoint at;
    QWindow *handle = reach(view, point, at, QStringLiteral("%1 on %2").arg(kind, describe(&view)), where);
    if (!handle)
        return std::nullopt;
    // The global position comes from the top-level widget, matching the point reach computed in
    // its coordinates.
    return GestureStart {handle, QPointF(at), QPointF(view.window()->mapToGlobal(at))};
}

} // namespace

bool drag(UIView &view, const QPointF &by, std::optional<QPointF> from, int steps, std::source_location where)
{
    const auto start = startGesture(view, from, QStringLiteral("drag"), where);
    if (!start)
        return false;
    const auto send
        = [&](QEvent::Type type, const QPointF &moved, Qt::MouseButton button, Qt::MouseButtons buttons) {
              QMouseEvent event(type, start->local + moved, start->local + moved, start->global + moved,
                                button, buttons, Qt::NoModifier);
              QCoreApplication::sendEvent(start->handle, &event);
              // False once the window is gone; drag then stops sending, but still returns true
              // because the gesture was begun.
              return !start->handle.isNull();
          };
    if (!send(QEvent::MouseButtonPress, {}, Qt::LeftButton, Qt::LeftButton))
        return true;
    // Clamped to at least one step, so the division below never divides by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Each move is an offset from the start, not from the previous move: by (80, 0) in 8 steps
        // moves to (10, 0), (20, 0), up to (80, 0).
        if (!send(QEvent::MouseMove, by * i / steps, Qt::NoButton, Qt::LeftButton))
            return true;
    }
    // The release lands at the full offset, and its result is not needed because nothing follows
    // it.
    send(QEvent::MouseButtonRelease, by, Qt::LeftButton, Qt::NoButton);
    return true;
}

bool wheel(UIView &view, QPoint angle, Qt::KeyboardModifiers modifiers, std::optional<QPointF> at,
           std::source_location where)
{
    const auto start = startGesture(view, at, QStringLiteral("wheel"), where);
    if (!start)
        return false;
    // To the widget on top, then up its parents, as Qt hands on a turn from the system.
    QWidget *window = view.window();
    // Only the angle delta is set: the pixel delta is empty, there is no scroll phase, and the
    // direction is not inverted.
    const QWheelEvent turn(start->local, start->global, QPoint(), angle, Qt::NoButton, modifiers,
                           Qt::NoScrollPhase, false);
    // reach has just checked the same rounded point, so childAt gives the target or one of its
    // descendants.
    sendWheelTurn(window->childAt(start->local.toPoint()), turn);
    return true;
}

bool pinch(UIView &view, qreal factor, std::optional<QPointF> at, std::source_location where)
{
    const auto start = startGesture(view, at, QStringLiteral("pinch"), where);
    if (!start)
        return false;
    // A touchpad sends a begin, the growth of each step (a value of 0.5 grows by half), and an end.
    const auto send = [&](Qt::NativeGestureType type, qreal value) {
        // A two-finger touchpad gesture, with every position at the start point and no delta.
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, start->local,
                                  start->local, start->global, value, QPointF());
        QCoreApplication::sendEvent(start->handle, &event);
        return !start->handle.isNull();
    };
    // A factor of 1.5 sends a zoom value of 0.5; each later event goes out only while the window
    // survives.
    if (send(Qt::BeginNativeGesture, 0) && send(Qt::ZoomNativeGesture, factor - 1))
        send(Qt::EndNativeGesture, 0);
    return true;
}

bool swipe(UIView &view, SwipeDirection direction, std::source_location where)
{
    // Half the view's extent in the direction: a 320 wide view swiped left travels (-160, 0).
    const QPointF travel = direction == SwipeDirection::left ? QPointF(-view.width() / 2.0, 0)
        : direction == SwipeDirection::right                 ? QPointF(view.width() / 2.0, 0)
        : direction == SwipeDirection::up                    ? QPointF(0, -view.height() / 2.0)
                                                             : QPointF(0, view.height() / 2.0);
    // Four moves keep the swipe short, unlike drag's default of eight.
    return drag(view, travel, std::nullopt, 4, where);
    return true;
}

// Typing.

namespace {

/// The window that takes the keys when the view can be typed into; none after a refusal.
QWindow *keyboardWindow(UITextView &view, const std::source_location &where)
{
    const QString name = describe(&view);
    QWidget *window = view.window();
    // The same order of checks as reach for taps, except that keys need only the window to be
    // shown and have a native window, not a position in it.
    if (!window->isVisible() || !window->windowHandle()) {
        refuse(QStringLiteral("%1 is not on screen: its window is not shown").arg(name), where);
        return nullptr;
    }
    if (!view.isVisible()) {
        refuse(name + QStringLiteral(" is hidden"), where);
        return nullptr;
    }
    // The view must be first responder and its editor must hold the window's focus; otherwise keys
    // would reach another widget, which the message names.
    if (!view.isFirstResponder() || window->focusWidget() != view.editor()) {
        refuse(QStringLiteral("%1 is not editing: keys typed now reach %2")
                   .arg(name, describe(window->focusWidget())),
               where);
        return nullptr;
    }
    return window->windowHandle();
}

void sendKey(QWindow *window, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // The release is skipped if handling the press destroyed the window.
    QPointer<QWindow> alive(window);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window, &press);
    if (!alive)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window, &release);
}

int keyFor(char32_t c)
{
    // Lowercase letters map to the codes Qt uses for the letter keys, so 'c' gives Key_A + 2,
    // which is Key_C; the event text keeps the real case.
    if (c >= U'a' && c <= U'z')
        return Qt::Key_A + int(c - U'a');
    if ((c >= U'A' && c <= U'Z') || (c >= U' ' && c <= U'@'))
        return int(c); // Qt's key codes for these are their ASCII codes
    // Any other character gets Key_unknown, and the event text still carries the character itself.
    return Qt::Key_unknown;
}

} // namespace

bool typeText(UITextView &view, const QString &text, std::source_location where)
{
    QWindow *window = keyboardWindow(view, where);
    if (!window)
        return false;
    // Checked before each character, because a handler may delete the view or its editor partway
    // through the text.
    QPointer<UITextView> alive(&view);
    for (const char32_t c : text.toUcs4()) {
        if (!alive || !view.editor())
            break;
        if (c == U'\n') {
            // A newline is sent as the Return key with carriage-return text.
            sendKey(window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else if (QChar::requiresSurrogates(c)) {
            // What an input method sends to the widget it types into.
            QInputMethodEvent commit;
            // Only characters that need a surrogate pair go this way; they skip the window and go
            // to its focus widget as committed input-method text.
            commit.setCommitString(QString::fromUcs4(&c, 1));
            QCoreApplication::sendEvent(view.window()->focusWidget(), &commit);
        } else {
            sendKey(window, keyFor(c), Qt::NoModifier, QString::fromUcs4(&c, 1));
        }
    }
    return true;
}

bool pressKey(UITextView &view, Qt::Key key, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    QWindow *window = keyboardWindow(view, where);
    if (!window)
        return false;
    // No text goes with the key, so only the key and its modifiers reach the widget, as for
    // Backspace or Ctrl+V.
    sendKey(window, key, modifiers, QString());
    return true;
}

bool pressKey(UIWindow &window, Qt::Key key, Qt::KeyboardModifiers modifiers, std::source_location where)
{
    QWidget *desktop = window.window();
    // Refused unless the window is visible and its top-level widget has a native window; focus and
    // editing are not checked.
    if (!window.isVisible() || !desktop->windowHandle())
        return refuse(QStringLiteral("%1 is not on screen").arg(describe(&window)), where);
    sendKey(desktop->windowHandle(), key, modifiers, QString());
    return true;
}

bool typeText(UIWindow &window, const QString &text, std::source_location where)
{
    QWidget *desktop = window.window();
    if (!window.isVisible() || !desktop->windowHandle())
        return refuse(QStringLiteral("%1 is not on screen").arg(describe(&window)), where);
    // Walks UTF-16 code units and sends each as a key to the native window, fetched anew for each
    // key; there is no input-method path and no check that the window survived.
    for (const QChar c : text) {
        if (c == u'\n')
            sendKey(desktop->windowHandle(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else
            sendKey(desktop->windowHandle(), keyFor(c.unicode()), Qt::NoModifier, QString(c));
    }
    return true;
}

} // namespace velmorant::platform::uik::drive
