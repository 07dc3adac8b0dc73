/*
 * Checks how Escape and Return act on each kind of dialog the app shows: the newer alerts and
 * pop-ups, the older modal dialogs, and the platform's alert controllers and action sheets. The
 * fixture shows a root screen and records each button tap and dismissal handler into a list. After
 * every case it dismisses whatever is still up and clears the dialog state. Each case shows one
 * dialog, lets the clock settle and presses a key on the window. It then compares what was
 * recorded, and whether any dialog remains, with the expected outcome. Further tests cover Return
 * inside a text field and popovers on the pad profile.
 */
#include "dialogs_fixture.h"
#include "platform/qtuikit/ui_alert_controller.h"
#include "platform/qtuikit/ui_text_field.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/dialog_parts.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;

class DialogKeysTest : public test::DialogsTest
{
protected:
    // Each test starts with a root screen shown, since the platform alerts are presented from it.
    DialogKeysTest() { root = showRoot(); }

    /// What the dialogs' buttons and handlers did, in order.
    QStringList did;
    // Returns a closure that appends the given text to did. The cases use it as button handlers
    // and as handlers run on closing.
    std::function<void()> record(const QString &what)
    {
        return [this, what] {
            did.append(what);
        };
    }
    /// A button at its place in the pop-up that records its tap.
    uik::UIButton *addButton(test::NamedPopup &popup, uik::UIButton *button, const QString &title, qreal y)
    {
        // Loads the pop-up's view first, so the button can be added before the pop-up is
        // presented. Each button sits at x 20, is 200 by 44, and uses the given y.
        popup.loadViewIfNeeded();
        button->setTitle(title);
        button->setFrame(QRectF(20, y, 200, 44));
        button->addAction(uik::UIControl::primaryActionTriggered,
                          [this, title](uik::UIControl &) { did.append(title); });
        popup.view()->addSubview(button);
        return button;
    }
    std::shared_ptr<test::NamedPopup> popupWithButtons(const std::function<void(test::NamedPopup &)> &fill)
    {
        auto popup = test::popup(QStringLiteral("RateAppViewController"));
        fill(*popup);
        // The closure passed last records "closed", which the cases expect whenever the pop-up
        // goes.
        popup->present(false, std::nullopt, std::nullopt, record(QStringLiteral("closed")));
        return popup;
    }
    /// Whatever dialog is still up, of either generation or the platform's.
    bool anyDialogShows() const
    {
        // Looks in all three places a dialog can be: the presenter's displayed pop-up, the top of
        // the older modal manager, and a controller presented on the root.
        return displayed() || ModalViewControllerManager::sharedInstance().top()
            || root->presentedViewController();
    }
    void closeEverything()
    {
        // Dismissing the top makes the next one the top, so the loop ends only when no older
        // dialog is left.
        while (const auto older = ModalViewControllerManager::sharedInstance().top())
            older->dismissViewControllerAnimated(false);
        if (root->presentedViewController())
            root->dismiss(false);
        // Settling lets the dismissals finish before clean resets the presenter and registries for
        // the next case.
        clock->settle();
        clean();
    }

    std::shared_ptr<test::NamedScreen> root;
};

// Escape does what the dialog's close (x), Cancel or only button does; Return presses its default or only
// button. A dialog with none of these keeps ignoring the key, and no key falls through it.
TEST_F(DialogKeysTest, EscapeAndReturnPressTheButtonsADesktopDialogWouldPress)
{
    // An error with code 502, used by the error-alert case.
    const platform::Error error {QStringLiteral("x"), 502, QStringLiteral("Bad Gateway"), {}};
    struct Row
    {
        const char *name;
        std::function<void()> show;
        QStringList escape; // what Escape did
        QStringList enter; // what Return did
        // Whether the dialog is expected to be gone after Escape, and after Return.
        bool escapeCloses;
        bool returnCloses;
    };
    const std::vector<Row> rows {
        {"alert with its only button",
         [&] {
             AlertViewControllerSwift::show(QStringLiteral("Sign in with Twitter."),
                                            QStringLiteral("Sign in"), std::nullopt, std::nullopt,
                                            std::nullopt, {}, record(QStringLiteral("closed")));
         },
         {"closed"},
         {"closed"},
         true,
         true},
        {"alert whose button runs a handler, with a close button",
         [&] {
             // The alert has a handler but no button title. Return runs the handler while the
             // alert is expected to stay up; Escape records only "closed".
             AlertViewControllerSwift::show(QStringLiteral("Follow us?"), std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, record(QStringLiteral("handler")),
                                            record(QStringLiteral("closed")));
         },
         {"closed"},
         {"handler"},
         true,
         false},
        {"error alert with its close button and OK",
         [&] {
             AlertViewControllerSwift::showError(error, QStringLiteral("test"), std::nullopt, std::nullopt,
                                                 record(QStringLiteral("closed")));
         },
         {"closed"},
         {"closed"},
         true,
         true},
        {"older alert, its close button hidden",
         [&] {
             // Differs from the next case only in its third flag. Here Escape presses the button
             // itself instead of recording "closed".
             AlertViewController::showMessage(
                 QStringLiteral("Your picture is published!"), std::nullopt, false, false, true, std::nullopt,
                 std::nullopt, record(QStringLiteral("button")), record(QStringLiteral("closed")));
         },
         {"button"},
         {"button"},
         true,
         true},
        {"older alert with its close button shown",
         [&] {
             AlertViewController::showMessage(QStringLiteral("Saved."), std::nullopt, false, false, false,
                                              std::nullopt, std::nullopt, record(QStringLiteral("button")),
                                              record(QStringLiteral("closed")));
         },
         {"closed"},
         {"button"},
         true,
         true},
        {"older loading dialog",
         [&] { AlertViewController::showLoadingWithMessage(QStringLiteral("Wait"), false); },
         {},
         {},
         false,
         false},
        {"pop-up with a close button and a main action",
         [&] {
             popupWithButtons([&](test::NamedPopup &popup) {
                 popup.addCloseButton();
                 // Return is expected to press the primary button "Rate", not the plain "Not now",
                 // and to leave the pop-up up.
                 addButton(popup, dialog_parts::primaryButton(44), QStringLiteral("Rate"), 60);
                 addButton(popup, new uik::UIButton(), QStringLiteral("Not now"), 110);
             });
         },
         {"closed"},
         {"Rate"},
         true,
         false},
        {"pop-up with a Cancel button and one other",
         [&] {
             popupWithButtons([&](test::NamedPopup &popup) {
                 addButton(popup, new uik::UIButton(), QStringLiteral("Enable"), 60);
                 // The Escape key equivalent makes "Cancel" the Escape button. Return then goes to
                 // the only other button, "Enable", and neither key closes this pop-up.
                 addButton(popup, new uik::UIButton(), QStringLiteral("Cancel"), 110)
                     ->setKeyEquivalents(uik::UIButton::escapeKey);
             });
         },
         {"Cancel"},
         {"Enable"},
         false,
         false},
        {"pop-up with one button that is no close or Cancel",
         [&] {
             popupWithButtons([&](test::NamedPopup &popup) {
                 // With one plain button Return presses it, but Escape has nothing to press.
                 addButton(popup, new uik::UIButton(), QStringLiteral("Sign in"), 60);
             });
         },
         {},
         {"Sign in"},
         false,
         false},
        {"pop-up with two plain buttons",
         [&] {
             popupWithButtons([&](test::NamedPopup &popup) {
                 // Two plain buttons leave Return without a default, so neither key does anything.
                 addButton(popup, new uik::UIButton(), QStringLiteral("Terms"), 60);
                 addButton(popup, new uik::UIButton(), QStringLiteral("Mail"), 110);
             });
         },
         {},
         {},
         false,
         false},
        {"pop-up whose buttons are hidden behind its activity indicator",
         [&] {
             auto shown = popupWithButtons([&](test::NamedPopup &popup) {
                 // The "Go" button sits inside a content view, not directly on the pop-up's view.
                 auto *content = new uik::UIView(QRectF(0, 0, 280, 200));
                 popup.loadViewIfNeeded();
                 popup.view()->addSubview(content);
                 auto *button = new uik::UIButton();
                 button->setTitle(QStringLiteral("Go"));
                 button->setFrame(QRectF(20, 60, 200, 44));
                 button->addAction(uik::UIControl::primaryActionTriggered,
                                   [this](uik::UIControl &) { did.append(QStringLiteral("Go")); });
                 content->addSubview(button);
                 popup.addCloseButton();
             });
             // While the activity indicator shows, neither the close button nor "Go" answers a
             // key.
             shown->showActivityIndicator(true);
         },
         {},
         {},
         false,
         false},
        {"platform alert with Cancel and a preferred action",
         [&] {
             auto alert = std::make_shared<uik::UIAlertController>(
                 QStringLiteral("Reset the app?"), std::nullopt, uik::UIAlertController::Style::alert);
             const auto tapped = [this](uik::UIAlertAction &action) {
                 did.append(action.title());
             };
             auto reset = std::make_shared<uik::UIAlertAction>(
                 QStringLiteral("Reset"), uik::UIAlertAction::Style::destructive, tapped);
             alert->addAction(reset);
             alert->addAction(std::make_shared<uik::UIAlertAction>(
                 QStringLiteral("Cancel"), uik::UIAlertAction::Style::cancel, tapped));
             // Return is expected to press the preferred action, and Escape the cancel-style
             // action.
             alert->setPreferredAction(reset);
             root->present(alert, false);
         },
         {"Cancel"},
         {"Reset"},
         true,
         true},
        {"platform alert with one action",
         [&] {
             auto alert = std::make_shared<uik::UIAlertController>(QStringLiteral("Done"), std::nullopt,
                                                                   uik::UIAlertController::Style::alert);
             // The single action answers both keys.
             alert->addAction(std::make_shared<uik::UIAlertAction>(
                 QStringLiteral("OK"), uik::UIAlertAction::Style::defaultStyle,
                 [this](uik::UIAlertAction &action) { did.append(action.title()); }));
             root->present(alert, false);
         },
         {"OK"},
         {"OK"},
         true,
         true},
    };
    for (const Row &row : rows) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            // Labels each failure with the case name and the key.
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(row.name, QKeySequence(key).toString()).toStdString());
            did.clear();
            // Each key gets a fresh dialog, since the previous one was closed at the end of the
            // last pass.
            row.show();
            clock->settle();
            ASSERT_TRUE(anyDialogShows());
            // The assertion holds for every case, including those that record nothing: the dialog
            // takes the key instead of passing it on.
            ASSERT_TRUE(uik::drive::pressKey(*window, key));
            clock->settle();
            EXPECT_EQ(did, key == Qt::Key_Escape ? row.escape : row.enter);
            EXPECT_EQ(anyDialogShows(), !(key == Qt::Key_Escape ? row.escapeCloses : row.returnCloses));
            closeEverything();
        }
    }
}

// A field that has its own meaning for Return keeps it; any other passes Return on to the pop-up's default
// button, as a desktop dialog's field does.
TEST_F(DialogKeysTest, ReturnInAFieldIsTheFieldsOnlyWhenItMeansSomethingThere)
{
    // Runs once with a plain field and once with a field that has an action for ending editing on
    // Return.
    for (const bool ownMeaning : {false, true}) {
        SCOPED_TRACE(ownMeaning ? "the field answers Return" : "a plain field");
        did.clear();
        uik::UITextField *field = nullptr;
        popupWithButtons([&](test::NamedPopup &popup) {
            popup.addCloseButton();
            addButton(popup, dialog_parts::primaryButton(44), QStringLiteral("Sign in"), 110);
            field = new uik::UITextField(QRectF(20, 60, 200, 34));
            popup.view()->addSubview(field);
            // An editingDidEndOnExit action gives Return a meaning in the field, so that run
            // expects "field" instead of "Sign in".
            if (ownMeaning)
                field->addAction(uik::UIControl::editingDidEndOnExit,
                                 [this](uik::UIControl &) { did.append(QStringLiteral("field")); });
        });
        clock->settle();
        // The field must be first responder, so the keys go through it before they reach the
        // pop-up.
        ASSERT_TRUE(field->becomeFirstResponder());
        uik::drive::typeText(*field, QStringLiteral("1234"));
        ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
        clock->settle();
        EXPECT_EQ(did, ownMeaning ? QStringList {"field"} : QStringList {"Sign in"});
        ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
        clock->settle();
        EXPECT_EQ(did.last(), QStringLiteral("closed")) << "Escape in a field closes the pop-up";
        closeEverything();
    }
}

// On the pad a popover that has no button of its own for Escape (an older dialog opened from a bar button,
// an action sheet without Cancel) goes on Escape as on a tap beside it: its creator's handler runs once it
// has gone. Return presses nothing there, and leaves it up.
TEST_F(DialogKeysTest, OnThePadEscapeClosesAPopoverAsATapBesideIt)
{
    // Switches to the pad profile, then creates a new window and root screen, so the dialogs below
    // are presented under that profile.
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    window = std::make_unique<uik::UIWindow>();
    root = showRoot();
    const auto sheet = [&](bool withCancel) {
        auto alert = std::make_shared<uik::UIAlertController>(std::nullopt, std::nullopt,
                                                              uik::UIAlertController::Style::actionSheet);
        const auto tapped = [this](uik::UIAlertAction &action) {
            did.append(action.title());
        };
        alert->addAction(std::make_shared<uik::UIAlertAction>(
            QStringLiteral("Copy"), uik::UIAlertAction::Style::defaultStyle, tapped));
        alert->addAction(std::make_shared<uik::UIAlertAction>(
            QStringLiteral("Mail"), uik::UIAlertAction::Style::defaultStyle, tapped));
        if (withCancel)
            alert->addAction(std::make_shared<uik::UIAlertAction>(QStringLiteral("Cancel"),
                                                                  uik::UIAlertAction::Style::cancel, tapped));
        // Anchors the sheet to a 44-point rect on the root's view. The loop then asserts that it
        // is presented as a popover.
        alert->popoverAnchor().sourceView = root->view();
        alert->popoverAnchor().sourceRect = QRectF(600, 40, 44, 44);
        root->present(alert, false);
    };
    struct Row
    {
        const char *name;
        std::function<void()> show;
        QStringList escape;
    };
    const std::vector<Row> rows {
        {"older dialog from a bar button",
         [&] {
             auto dialog = std::make_shared<ModalViewController>();
             dialog->setDismissionCompletionHandler(record(QStringLiteral("closed")));
             // Presented from a bar button item; its dismission handler records "closed" once it
             // has gone.
             ASSERT_TRUE(dialog->presentViewControllerAnimated(
                 false, nullptr, uik::UIBarButtonItem::withTitle(QStringLiteral("Share")), false));
         },
         {"closed"}},
        {"action sheet without Cancel", [&] { sheet(false); }, {}},
        {"action sheet with Cancel", [&] { sheet(true); }, {"Cancel"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        did.clear();
        row.show();
        clock->settle();
        ASSERT_TRUE(root->presentedViewController());
        // Every case must be a popover, because the Escape behaviour checked here is the popover
        // one.
        ASSERT_EQ(root->presentedViewController()->modalPresentationStyle(),
                  uik::ModalPresentationStyle::popover);
        // Return is expected to record nothing and leave the popover up.
        ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
        clock->settle();
        EXPECT_TRUE(did.isEmpty());
        EXPECT_TRUE(root->presentedViewController()) << "Return leaves the popover up";
        ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
        clock->settle();
        // Escape then closes each popover. The older dialog records "closed", a sheet without
        // Cancel records nothing, and one with Cancel records "Cancel".
        EXPECT_EQ(did, row.escape);
        EXPECT_FALSE(anyDialogShows());
        closeEverything();
    }
}

} // namespace
} // namespace velmorant
