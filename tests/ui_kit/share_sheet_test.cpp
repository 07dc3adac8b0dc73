/*
 * Exercises the desktop share sheet, which works out from a request which ways of sharing to offer
 * and presents a dialog with one button for each. A request holds text, an image, a video URL and
 * the activity types to exclude. Choosing a button copies to the clipboard, saves to the path a
 * SavePathChooser returns, opens a mail link, or hands a file to the default program, and then
 * reports the outcome through the completion. The fixture shows a screen to present over, records
 * every URL opened and which schemes count as installed, and collects one Outcome for each
 * completion call.
 */
#include "platform/foundation/qt_url_opener.h"
#include "platform/images/image.h"
#include "support/desktop_associations.h"
#include "support/gallery.h"
#include "support/http_test_server.h"
#include "support/recording_url_opener.h"
#include "support/temp_home.h"
#include "support/uikit_fixture.h"
#include "ui_kit/share/desktop_share_sheet.h"
#include "ui_kit/share/share_activity_type.h"
#include "ui_kit/share/share_dialog_view_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

using namespace velmorant;
namespace uik = platform::uik;
namespace type = ShareActivityType;
using test::processEventsUntil;

// A 300x200 blue picture with a yellow square in the middle. Saved and copied images are compared
// with it pixel for pixel after conversion to RGB32.
QImage picture()
{
    QImage image(QSize(300, 200), QImage::Format_RGB32);
    image.fill(QColor(36, 147, 207));
    QPainter(&image).fillRect(QRect(100, 50, 100, 100), Qt::yellow);
    return image;
}

/// Answers the path the test sets, at once; remembers the name it was offered.
class FixedPathChooser final : public SavePathChooser
{
public:
    // Records the suggested name and completes synchronously with the path the test set.
    void choosePath(const QString &suggestedName, Completion completion) override
    {
        suggested.append(suggestedName);
        completion(path);
    }
    std::optional<QString> path;
    QStringList suggested;
};

// The three values one completion call reports.
struct Outcome
{
    std::optional<QString> type;
    bool completed = false;
    platform::OptionalError error;
};

class ShareSheetTest : public test::UIKitTest
{
protected:
    ShareSheetTest() { show(test::screen(QStringLiteral("Publisher"))); }

    /// Opens the sheet over the window's screen and answers the dialog it shows.
    std::shared_ptr<ShareDialogViewController> open(const ShareSheetRequest &request)
    {
        // Uses the source rect (10, 20, 30, 40), which the pad test expects to find as the
        // popover's anchor. The dynamic cast yields null if anything other than the share dialog
        // was presented.
        auto presenter = window->rootViewController();
        sheet.share(
            presenter, QRectF(10, 20, 30, 40), request,
            [this](std::optional<QString> activityType, bool completed, platform::OptionalError error) {
                outcomes.append({activityType, completed, error});
            });
        clock->settle();
        return std::dynamic_pointer_cast<ShareDialogViewController>(presenter->presentedViewController());
    }
    /// Chooses the way of sharing on the sheet and waits until the sheet reports how it went.
    Outcome choose(const ShareSheetRequest &request, const QString &activityType)
    {
        // Noting the count first lets the wait below detect this choice's own outcome.
        const qsizetype before = outcomes.size();
        auto dialog = open(request);
        EXPECT_TRUE(dialog && dialog->button(activityType)) << qPrintable(activityType) << " is not offered";
        // Returns an empty Outcome instead of tapping a button that is not there.
        if (!dialog || !dialog->button(activityType))
            return {};
        uik::drive::tap(*dialog->button(activityType));
        clock->settle();
        // Some ways of sharing report back only later, so the test processes events until a new
        // outcome arrives.
        EXPECT_TRUE(processEventsUntil([&] { return outcomes.size() > before; }));
        return outcomes.size() > before ? outcomes.last() : Outcome {};
    }

    // Replaces the URL opener with one that records the URLs and opens only the schemes in
    // installedSchemes.
    test::ScopedRecordingUrlOpener opener;
    std::shared_ptr<FixedPathChooser> chooser = std::make_shared<FixedPathChooser>();
    DesktopShareSheet sheet {chooser};
    QList<Outcome> outcomes;
};

TEST_F(ShareSheetTest, OffersWhatTheItemsAllowAndNothingExcluded)
{
    opener->installedSchemes.insert(QStringLiteral("mailto"));
    const platform::Image image(picture());
    const QUrl localVideo = QUrl::fromLocalFile(test::testHome() + QStringLiteral("/clip.mp4"));
    const QUrl remoteVideo(QStringLiteral("https://example.com/clip.mp4"));
    const QString text = QStringLiteral("Look");
    struct Case
    {
        ShareSheetRequest request;
        QStringList offered;
    };
    const QList<Case> cases {
        {{text, {}, {}, {}}, {type::copyToPasteboard, type::saveToFile, type::mail}},
        {{{}, image, {}, {}}, {type::copyToPasteboard, type::saveToFile, type::openInIBooks}},
        {{text, image, {}, {}}, {type::copyToPasteboard, type::saveToFile, type::openInIBooks, type::mail}},
        {{{}, {}, localVideo, {}}, {type::copyToPasteboard, type::saveToFile, type::openInIBooks}},
        {{{}, {}, remoteVideo, {}}, {type::copyToPasteboard}},
        {{{}, {}, {}, {}}, {}},
        {{text, image, {}, {type::copyToPasteboard, type::message, type::mail}},
         {type::saveToFile, type::openInIBooks}},
        // The clipboard is also how a message reaches another program: the phone's copy alone left out
        // still copies.
        {{text, {}, {}, {type::copyToPasteboard}}, {type::copyToPasteboard, type::saveToFile, type::mail}},
        {{text, {}, {}, {type::message}}, {type::copyToPasteboard, type::saveToFile, type::mail}},
        // Every way the phone's lists name excluded: the picture can still be saved.
        {{text,
          image,
          {},
          {type::addToReadingList, type::copyToPasteboard, type::mail, type::message, type::openInIBooks,
           type::print, type::saveToCameraRoll}},
         {type::saveToFile}},
    };
    // On failure, the expected list is printed.
    for (const Case &c : cases)
        EXPECT_EQ(DesktopShareSheet::offeredActivityTypes(c.request), c.offered)
            << c.offered.join(u',').toStdString();

    // The dialog shows just those buttons, the picture above them.
    auto dialog = open({text, image, {}, {type::mail}});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->activityTypes(),
              (QStringList {type::copyToPasteboard, type::saveToFile, type::openInIBooks}));
    EXPECT_FALSE(dialog->button(type::mail));
    ASSERT_TRUE(dialog->previewView());
    EXPECT_EQ(dialog->previewView()->image()->image().bitmap().size(), picture().size());
    EXPECT_FALSE(test::writeGalleryShot(*window, QStringLiteral("share_sheet_picture")).isEmpty());
    // The null button is Cancel. It reports no type and not completed.
    uik::drive::tap(*dialog->button(std::nullopt));
    clock->settle();
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_FALSE(outcomes.first().type);
    EXPECT_FALSE(outcomes.first().completed);
}

TEST_F(ShareSheetTest, SavesThePictureIntoARealFile)
{
    chooser->path = test::testHome() + QStringLiteral("/saved.png");
    const Outcome saved
        = choose({QStringLiteral("Caption"), platform::Image(picture()), {}, {}}, type::saveToFile);
    EXPECT_EQ(saved.type, type::saveToFile);
    EXPECT_TRUE(saved.completed);
    EXPECT_FALSE(saved.error);
    // A picture is offered under the name "Picture.png", and the file written must match the
    // picture exactly.
    EXPECT_EQ(chooser->suggested, QStringList {QStringLiteral("Picture.png")});
    QImage written(*chooser->path);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), picture());

    // A video file is copied as it is; a folder that is not there fails with the file's error.
    const QString video = test::testHome() + QStringLiteral("/clip.mp4");
    QFile source(video);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // A little over 3 MiB of a single byte. The copy must match it byte for byte and have the same
    // length.
    source.write(QByteArray(3 * 1024 * 1024 + 17, 'v'));
    source.close();
    chooser->path = test::testHome() + QStringLiteral("/copy.mp4");
    EXPECT_TRUE(choose({{}, {}, QUrl::fromLocalFile(video), {}}, type::saveToFile).completed);
    EXPECT_EQ(chooser->suggested.last(), QStringLiteral("Video.mp4"));
    QFile copy(*chooser->path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray(3 * 1024 * 1024 + 17, 'v'));

    // A folder that does not exist makes the save fail with an error in the "ShareSheet" domain.
    chooser->path = test::testHome() + QStringLiteral("/no/such/folder/saved.png");
    const Outcome failed = choose({{}, platform::Image(picture()), {}, {}}, type::saveToFile);
    EXPECT_FALSE(failed.completed);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->domain, QStringLiteral("ShareSheet"));
}

TEST_F(ShareSheetTest, CopiesMailsAndOpensThroughTheDesktop)
{
    const platform::Image image(picture());
    EXPECT_TRUE(choose({QStringLiteral("Caption"), image, {}, {}}, type::copyToPasteboard).completed);
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), QStringLiteral("Caption"));
    // Copying puts both the text and the picture on the clipboard.
    EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).convertToFormat(QImage::Format_RGB32), picture());

    opener->installedSchemes.insert(QStringLiteral("mailto"));
    EXPECT_TRUE(choose({QStringLiteral("Hi & bye"), {}, {}, {}}, type::mail).completed);
    ASSERT_EQ(opener->opened.size(), 1);
    // Decoded, the body reads "Hi & bye", so the ampersand was encoded in the link rather than
    // splitting the query.
    EXPECT_EQ(opener->opened.last().query(QUrl::FullyDecoded), QStringLiteral("body=Hi & bye"));
    // The mail program went while the sheet was up: reported failed, nothing opened.
    auto offered = open({QStringLiteral("Hi"), {}, {}, {}});
    ASSERT_TRUE(offered && offered->button(type::mail));
    // Removing the scheme after the dialog is up tests the check at tap time. It is reported as a
    // failure with an error, and the count of opened URLs stays at 1.
    opener->installedSchemes.clear();
    uik::drive::tap(*offered->button(type::mail));
    clock->settle();
    EXPECT_EQ(outcomes.last().type, type::mail);
    EXPECT_FALSE(outcomes.last().completed);
    EXPECT_TRUE(outcomes.last().error);
    EXPECT_EQ(opener->opened.size(), 1);

    // The picture goes to the default program as a file of its own; a video file as it is.
    const Outcome opened = choose({{}, image, {}, {}}, type::openInIBooks);
    EXPECT_TRUE(opened.completed);
    ASSERT_EQ(opener->opened.size(), 2);
    const QUrl handed = opener->opened.last();
    ASSERT_TRUE(handed.isLocalFile());
    // The picture is written to a file under the hand-over folder and that file's URL is opened. A
    // local video's own URL is opened unchanged.
    EXPECT_TRUE(handed.toLocalFile().startsWith(DesktopShareSheet::handOverFolder() + u'/'));
    EXPECT_EQ(QImage(handed.toLocalFile()).convertToFormat(QImage::Format_RGB32), picture());
    const QUrl video = QUrl::fromLocalFile(test::testHome() + QStringLiteral("/clip.mp4"));
    EXPECT_TRUE(choose({{}, {}, video, {}}, type::openInIBooks).completed);
    EXPECT_EQ(opener->opened.last(), video);
}

// E-mail… is offered where the desktop has a program for mail links, as its association files tell; the
// sheet opened over each state of the desktop shows what it finds then.
TEST_F(ShareSheetTest, OffersMailWhereTheDesktopHasAProgramForMailLinks)
{
    test::DesktopAssociations desktop;
    // Installs the real Qt opener so that the desktop's association files decide. The scope guard
    // puts the recording opener back even if an assertion fails.
    const auto previous = platform::UrlOpener::install(std::make_shared<platform::QtUrlOpener>());
    auto restore = qScopeGuard([&] { platform::UrlOpener::install(previous); });
    const QString text = QStringLiteral("Look");
    // Opens the sheet, reads the types it offers and cancels, so each call starts from a closed
    // sheet.
    const auto offered = [&](const ShareSheetRequest &request) {
        auto dialog = open(request);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return QStringList();
        const QStringList types = dialog->activityTypes();
        uik::drive::tap(*dialog->button(std::nullopt));
        clock->settle();
        return types;
    };
    const QStringList withoutMail {type::copyToPasteboard, type::saveToFile};
    const QStringList withMail {type::copyToPasteboard, type::saveToFile, type::mail};

    EXPECT_EQ(offered({text, {}, {}, {}}), withoutMail) << "no program for mail links";
    // A mail program the system installed declares mail links; until then a web browser alone is there.
    desktop.install(QStringLiteral("browser.desktop"), true,
                    "Exec=sh %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    desktop.write(desktop.m_system + QStringLiteral("/applications/mimeinfo.cache"),
                  "[MIME Cache]\nx-scheme-handler/https=browser.desktop;\n");
    EXPECT_EQ(offered({text, {}, {}, {}}), withoutMail) << "a web browser alone";
    desktop.install(QStringLiteral("mailer.desktop"), true,
                    "Exec=sh %u\nMimeType=x-scheme-handler/mailto;\n");
    desktop.write(desktop.m_system + QStringLiteral("/applications/mimeinfo.cache"),
                  "[MIME Cache]\nx-scheme-handler/https=browser.desktop;\n"
                  "x-scheme-handler/mailto=mailer.desktop;\n");
    EXPECT_EQ(offered({text, {}, {}, {}}), withMail);
    EXPECT_EQ(offered({text, platform::Image(picture()), {}, {}}),
              (QStringList {type::copyToPasteboard, type::saveToFile, type::openInIBooks, type::mail}));
    // Without text there is nothing to mail, so the mail program changes nothing.
    EXPECT_EQ(offered({{}, platform::Image(picture()), {}, {}}),
              (QStringList {type::copyToPasteboard, type::saveToFile, type::openInIBooks}))
        << "no text to mail";
    // The user's own association with a program that is gone: the desktop's opener would fail on it.
    desktop.install(QStringLiteral("mailer.desktop"), false, "Exec=velmorant-uninstalled-mailer %u\n");
    EXPECT_EQ(offered({text, {}, {}, {}}), withoutMail) << "the user's copy of the mail program's entry";
    desktop.install(QStringLiteral("mailer.desktop"), false, "Exec=sh -c true %u\n");
    EXPECT_EQ(offered({text, {}, {}, {}}), withMail);
}

TEST_F(ShareSheetTest, IsAPopoverAtTheSourceOnThePadAndEndsAtOnceWithoutAPresenter)
{
    // With the pad profile, a fresh screen is shown so that the dialog is presented the pad's way.
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    show(test::screen(QStringLiteral("Publisher")));
    auto dialog = open({QStringLiteral("Text"), {}, {}, {}});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->modalPresentationStyle(), uik::ModalPresentationStyle::popover);
    EXPECT_EQ(dialog->popoverAnchor().sourceView, window->rootViewController()->view());
    EXPECT_EQ(dialog->popoverAnchor().sourceRect, QRectF(10, 20, 30, 40));
    uik::drive::tap(*dialog->button(std::nullopt));
    clock->settle();

    // With no presenter, the completion runs at once and reports not completed. That makes a
    // second outcome, after the first one from Cancel.
    sheet.share(nullptr, {}, {QStringLiteral("Text"), {}, {}, {}},
                [this](std::optional<QString> activityType, bool completed, platform::OptionalError error) {
                    outcomes.append({activityType, completed, error});
                });
    ASSERT_EQ(outcomes.size(), 2);
    EXPECT_FALSE(outcomes.last().completed);
}

// Escape is the sheet's Cancel, on the phone's sheet and on the pad's popover; Return picks no way of
// sharing for the user and leaves the sheet up.
TEST_F(ShareSheetTest, EscapeCancelsAndReturnChoosesNothing)
{
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        // The pad profile is set and a fresh screen shown on the second pass only, so the first
        // pass runs on the phone's sheet.
        if (pad) {
            uik::UIDevice::setProfile(uik::DeviceProfile::pad());
            show(test::screen(QStringLiteral("Publisher")));
        }
        outcomes.clear();
        auto dialog = open({QStringLiteral("Text"), platform::Image(picture()), {}, {}});
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
        clock->settle();
        EXPECT_TRUE(outcomes.isEmpty());
        // Return leaves the dialog up and reports nothing.
        EXPECT_EQ(window->rootViewController()->presentedViewController(), dialog);
        // Escape cancels on both devices: no type, not completed, and the dialog is dismissed.
        ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Escape));
        clock->settle();
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_FALSE(outcomes.first().type);
        EXPECT_FALSE(outcomes.first().completed);
        EXPECT_FALSE(window->rootViewController()->presentedViewController());
    }
}

} // namespace
