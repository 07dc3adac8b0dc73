#pragma once

#include "platform/qtuikit/appearance.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_text_view.h"
#include "platform/qtuikit/ui_window.h"
#include "support/virtual_scheduler.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace velmorant::test {

/// A rectangle as a failure message shows it: "(x, y) width x height".
inline std::string rectText(const QRectF &rect)
{
    return QStringLiteral("(%1, %2) %3 x %4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

/// A screen that goes by the name it is given, so that traces tell instances apart.
class NamedScreen : public platform::uik::UIViewController
{
public:
    explicit NamedScreen(QString name)
        : m_name(std::move(name))
    {
    }
    QString className() const override { return m_name; }

private:
    QString m_name;
};

inline std::shared_ptr<NamedScreen> screen(const QString &name)
{
    return std::make_shared<NamedScreen>(name);
}

/// The windows the desktop shows: the app's own window alone, whatever pop-ups are up.
inline QList<QWindow *> desktopWindowsOnView()
{
    QList<QWindow *> shown;
    for (QWindow *top : QGuiApplication::topLevelWindows()) {
        if (top->isVisible())
            shown << top;
    }
    return shown;
}

/// The text view's keyboard bar: hidden until the view is edited, then along the window's bottom edge, and
/// its "Done" ends the editing and takes the bar away.
/// Drags across the text from the view's top left to its bottom right, as a user who selects it all to copy
/// it does; true when that selected the whole text.
inline bool dragSelectsAll(platform::uik::UITextView &view)
{
    view.setSelectedRange({});
    const QRectF frame = view.frame();
    if (!platform::uik::drive::drag(view, QPointF(frame.width() - 2, frame.height() - 8), QPointF(1, 4)))
        return false;
    return view.selectedRange() == platform::uik::TextRange {0, view.text().size()};
}

inline void expectTheKeyboardBarWhileEditing(platform::uik::UITextView &view)
{
    auto *toolbar = qobject_cast<platform::uik::UIToolbar *>(view.inputAccessoryView());
    ASSERT_TRUE(toolbar);
    EXPECT_FALSE(toolbar->isVisible());
    ASSERT_TRUE(view.becomeFirstResponder());
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->frame().bottom(), toolbar->window()->height());
    ASSERT_TRUE(platform::uik::drive::tap(*toolbar->itemViews().back()->item()));
    EXPECT_FALSE(view.isFirstResponder());
    EXPECT_FALSE(toolbar->isVisible());
}

/// Clicks at a point of the view as a user would: in its window, reaching whatever lies on top there.
inline bool clickAt(platform::uik::UIView &view, const QPointF &at,
                    std::source_location where = std::source_location::current())
{
    auto *window = qobject_cast<platform::uik::UIView *>(view.window());
    return window && platform::uik::drive::tapAt(*window, view.mapTo(window, at), where);
}

/// Where the caret before the place of the text stands, in the coordinates of another view of its window
/// (such as the picture behind the text view). Moves the caret there.
inline QRectF caretOn(const QWidget &view, platform::uik::UITextView &text, qsizetype position)
{
    text.setSelectedRange({position, 0});
    const QRectF caret = text.caretRect();
    return {view.mapFrom(view.window(), text.mapTo(text.window(), caret.topLeft())), caret.size()};
}

/// Drags as a user would from a point of the view to another: in its window, reaching whatever lies on top.
inline bool dragAt(platform::uik::UIView &view, const QPointF &from, const QPointF &to,
                   std::source_location where = std::source_location::current())
{
    auto *window = qobject_cast<platform::uik::UIView *>(view.window());
    const QPointF start = window ? view.mapTo(window, from) : QPointF();
    return window && platform::uik::drive::drag(*window, view.mapTo(window, to) - start, start, 8, where);
}

/// A click in the box drawn behind a text view, and the place of the text nearest to it; or a drag that ends
/// there, which selects the text from the place nearest to where it started.
struct ClickInTextBox
{
    const char *where;
    QPointF at; // in the box's view
    qsizetype position;
    /// The text clicked, when not the one the clicks are for.
    QString text = {};
    /// Where a drag to `at` starts, and the place of the text nearest to that.
    std::optional<QPointF> dragFrom = {};
    qsizetype dragFromPosition = 0;
};

/// An address longer than a box's line, which the box breaks inside the word.
inline const QString longAddress
    = QStringLiteral("https://www.example.com/a/long/path/that/fills/more/than/one/line");
/// Clicks right of the address's first line, over the text's own area rather than in the box's padding (where
/// Qt's editor would put the caret before the line's last letter, to keep it on that line), and a drag there
/// from left of the line, `fromLeft` in from the box's left edge.
inline std::vector<ClickInTextBox> clicksRightOfABrokenLine(platform::uik::UIView &box,
                                                            platform::uik::UITextView &text, qreal fromLeft)
{
    text.setText(longAddress);
    const QTextLayout *layout = text.editor()->document()->firstBlock().layout();
    EXPECT_GT(layout->lineCount(), 1);
    const QTextLine line = layout->lineAt(0);
    const int end = line.textLength();
    EXPECT_FALSE(longAddress.at(end - 1).isSpace());
    // Where the line's letters end and where the text's area ends, in the box.
    const QWidget *area = text.editor()->viewport();
    const QWidget *window = area->window();
    const auto inBox = [&](QPointF at) {
        return box.mapFrom(window, area->mapTo(window, at));
    };
    const QPointF letters = inBox({line.cursorToX(end), line.y() + line.height() / 2});
    const QPointF areaEnd = inBox({qreal(area->width()), 0});
    EXPECT_GE(areaEnd.x() - letters.x(), 4) << "no room right of the line over the text";
    const QPointF right((letters.x() + areaEnd.x()) / 2, letters.y());
    return {{"over the text right of a line broken inside a word", right, end, longAddress},
            {"a drag from left of a line broken inside a word to over the text right of it", right, end,
             longAddress, QPointF(fromLeft, letters.y()), 0}};
}

/// Three lines to click around, and a click in each band of the box around them: `fromLeft` and `fromEdge`
/// are how far in from the box's left edge and from its other edges the clicks land. The clicks right of a
/// broken line follow.
inline const QString threeLines = QStringLiteral("alpha\nbeta gamma\ndelta");
inline std::vector<ClickInTextBox> clicksAroundThreeLines(platform::uik::UIView &box,
                                                          platform::uik::UITextView &text, qreal fromLeft,
                                                          qreal fromEdge)
{
    text.setText(threeLines);
    const QSizeF size = box.bounds().size();
    const qreal secondLine = caretOn(box, text, 6).center().y();
    const qreal al = caretOn(box, text, 2).center().x();
    const qreal del = caretOn(box, text, 20).center().x();
    std::vector<ClickInTextBox> clicks {
        {"in the box left of the second line", {fromLeft, secondLine}, 6},
        {"in the box right of the second line", {size.width() - 4, secondLine}, 16},
        {"in the box above the first line", {al, fromEdge}, 2},
        {"in the box below the last line", {del, size.height() - fromEdge}, 20},
        {"in the box's top right corner", {size.width() - 4, fromEdge}, 5}};
    for (ClickInTextBox &click : clicksRightOfABrokenLine(box, text, fromLeft))
        clicks.push_back(std::move(click));
    return clicks;
}

/// Each click, on the text as given and not being edited, begins its editing (with the keyboard bar) and puts
/// the letter typed next at the place of the text nearest to it; a drag's letter replaces what it selected.
inline void expectClicksEditAtTheNearestPlace(platform::uik::UITextView &view, platform::uik::UIView &box,
                                              const QString &text, const std::vector<ClickInTextBox> &clicks)
{
    for (const ClickInTextBox &click : clicks) {
        SCOPED_TRACE(click.where);
        const QString clicked = click.text.isEmpty() ? text : click.text;
        view.resignFirstResponder();
        view.setText(clicked);
        // A click or keys refused have failed the test already.
        if (!(click.dragFrom ? dragAt(box, *click.dragFrom, click.at) : clickAt(box, click.at)))
            continue;
        EXPECT_TRUE(view.isFirstResponder());
        if (platform::uik::UIView *bar = view.inputAccessoryView()) {
            EXPECT_TRUE(bar->isVisible());
        }
        if (!platform::uik::drive::typeText(view, QStringLiteral("X")))
            continue;
        const qsizetype from = click.dragFrom ? click.dragFromPosition : click.position;
        EXPECT_EQ(view.text().toStdString(),
                  QString(clicked).replace(from, click.position - from, u'X').toStdString());
    }
}

/// The screen layer's test set-up: the virtual clock, the phone profile, default looks, an empty trace
/// and storyboards, and a window (not yet on view).
class UIKitTest : public ::testing::Test
{
protected:
    UIKitTest()
    {
        platform::uik::UIDevice::setProfile(platform::uik::DeviceProfile::phone());
        platform::uik::Appearance::reset();
        platform::uik::UIStoryboard::resetAll();
        platform::uik::Trace::shared().clear();
    }
    ~UIKitTest() override
    {
        window.reset();
        clock->settle();
        platform::uik::drive::flushDeferredDeletes();
        platform::uik::UIStoryboard::resetAll();
        platform::uik::UIDevice::setProfile(platform::uik::DeviceProfile::phone());
    }

    /// Shows the window with the root on view.
    void show(const std::shared_ptr<platform::uik::UIViewController> &root)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        platform::uik::Trace::shared().clear();
    }
    /// Puts the view on a shown screen (the window's root; a plain screen unless one is shown), at the
    /// frame or, when none is given, at its own size or else a finger's, so that a tap can reach it.
    void place(platform::uik::UIView &view, QRectF frame = {})
    {
        if (!window->rootViewController())
            show(screen(QStringLiteral("Screen")));
        window->rootViewController()->view()->addSubview(&view);
        if (frame.isEmpty())
            frame = view.frame().isEmpty() ? QRectF(20, 100, 200, 44)
                                           : QRectF(QPointF(20, 100), view.frame().size());
        view.setFrame(frame);
    }
    /// Shows the screen in a navigation controller, whose bar carries the screen's bar items, so that a tap
    /// can reach them.
    void placeOnBar(const std::shared_ptr<platform::uik::UIViewController> &holder)
    {
        show(platform::uik::UINavigationController::withRoot(holder));
    }
    /// Shows a screen whose bar carries the items.
    void placeOnBar(const platform::uik::BarButtonItems &items)
    {
        auto holder = screen(QStringLiteral("Bar"));
        holder->navigationItem().setRightBarButtonItems(items);
        placeOnBar(holder);
    }
    QStringList appearance() const
    {
        return platform::uik::Trace::shared().lines(QStringLiteral("appearance"));
    }
    void clearTrace() { platform::uik::Trace::shared().clear(); }

    ScopedVirtualClock clock;
    std::unique_ptr<platform::uik::UIWindow> window = std::make_unique<platform::uik::UIWindow>();
};

} // namespace velmorant::test
