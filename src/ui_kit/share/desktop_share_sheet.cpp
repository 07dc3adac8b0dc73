/*
 * Implements the desktop share sheet. offeredActivityTypes picks the buttons from the request's
 * items and its exclusions. share presents a ShareDialogViewController whose one-shot choice calls
 * perform, and perform copies to the clipboard, opens a mail link, saves through the path chooser
 * or opens a file with the default program. sharedFile settles the single file a request shares,
 * and writeInBackground writes it off the main thread, reporting back on the main queue. One
 * completion object is shared by the dialog's choice and the failed-presentation path, so the
 * completion runs at most once.
 */
#include "desktop_share_sheet.h"

#include "core/utils/localized_string.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/files/app_folders.h"
#include "platform/foundation/url_opener.h"
#include "platform/qtuikit/ui_screen.h"
#include "share_activity_type.h"
#include "share_dialog_view_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <QUuid>

namespace velmorant {

namespace {
const QString kErrorDomain = QStringLiteral("ShareSheet");
/// Apart from the file errors that saving reports in the same domain.
constexpr qint64 kNoMailProgramCode = 100;
// A video is copied one mebibyte at a time, so a large file is never held whole in memory.
constexpr qint64 kChunkBytes = 1024 * 1024;

using platform::OptionalError;

/// The one file a request shares: its video when that is a file here, else its picture, else its text.
struct SharedFile
{
    // none means no local video, no picture with a bitmap and no text; only copying a remote video
    // address can then apply.
    enum class Kind { none, video, picture, text };
    Kind kind = Kind::none;
    QString suggestedName;
};

// The bare mailto link serves both to ask whether a mail program exists and as the base of the
// message link.
QUrl mailLink()
{
    return QUrl(QStringLiteral("mailto:"));
}

// Only a local-file URL counts; a remote video falls through to the picture or text in sharedFile,
// though copying still puts its address on the clipboard.
std::optional<QString> localVideo(const ShareSheetRequest &request)
{
    if (request.videoURL && request.videoURL->isLocalFile())
        return request.videoURL->toLocalFile();
    return std::nullopt;
}

SharedFile sharedFile(const ShareSheetRequest &request)
{
    const auto name = [](const QString &key, const QString &fallback) {
        return getLocalizedString(key, QStringLiteral("Velmorant"), {}, fallback);
    };
    if (const auto video = localVideo(request)) {
        // The source's suffix is kept so the saved copy has the same type: "/tmp/clip.mp4" gives
        // "Video.mp4" with the fallback name, and a file without a suffix gives plain "Video".
        const QString suffix = QFileInfo(*video).suffix();
        return {SharedFile::Kind::video,
                name(QStringLiteral("ShareSheet.VideoFileName"), QStringLiteral("Video"))
                    + (suffix.isEmpty() ? QString() : u'.' + suffix)};
    }
    // A picture whose bitmap is null counts as no picture at all.
    if (request.image && !request.image->bitmap().isNull())
        return {SharedFile::Kind::picture,
                name(QStringLiteral("ShareSheet.PictureFileName"), QStringLiteral("Picture.png"))};
    if (request.text)
        return {SharedFile::Kind::text,
                name(QStringLiteral("ShareSheet.FileName"), QStringLiteral("Message.txt"))};
    return {};
}

// The QFileDevice error value becomes the code, in the same domain as the sheet's own errors.
OptionalError fileError(const QFileDevice &file)
{
    return platform::Error {kErrorDomain, static_cast<qint64>(file.error()), file.errorString(), {}};
}

/// Writes the request's shared file at the path; runs off the main thread.
OptionalError writeFile(SharedFile::Kind kind, const ShareSheetRequest &request, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed write
    // leaves an existing file there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileError(file);
    bool written = false;
    if (kind == SharedFile::Kind::video) {
        // Dereferenced without a check: kind video means sharedFile found a local video in this
        // same request.
        QFile source(*localVideo(request));
        if (!source.open(QIODevice::ReadOnly))
            return fileError(source);
        written = true;
        // The loop stops at the first empty read or short write; an empty source is atEnd at once
        // and commits an empty file.
        while (written && !source.atEnd()) {
            const QByteArray chunk = source.read(kChunkBytes);
            written = !chunk.isEmpty() && file.write(chunk) == chunk.size();
        }
    } else if (kind == SharedFile::Kind::picture) {
        written = request.image->uprightBitmap().save(&file, "PNG");
    } else {
        // Written as UTF-8, without a byte-order mark.
        const QByteArray bytes = request.text.value_or(QString()).toUtf8();
        written = file.write(bytes) == bytes.size();
    }
    if (written && file.commit())
        return std::nullopt;
    // Discards the temporary file so a failed write never replaces the target.
    file.cancelWriting();
    return fileError(file);
}

/// Writes in the background and hears the outcome on the main queue.
void writeInBackground(SharedFile::Kind kind, ShareSheetRequest request, QString path,
                       std::function<void(OptionalError)> done)
{
    // The request and path are moved into the task so they outlive the caller; done is posted to
    // the main queue, where completions must run.
    platform::DispatchQueue::runInBackground(
        [kind, request = std::move(request), path = std::move(path), done = std::move(done)] {
            OptionalError error = writeFile(kind, request, path);
            platform::MainQueue::async([done, error = std::move(error)] { done(error); });
        });
}
} // namespace

DesktopShareSheet::DesktopShareSheet(std::shared_ptr<SavePathChooser> pathChooser)
    : m_pathChooser(std::move(pathChooser))
{
}

QStringList DesktopShareSheet::supportedActivityTypes()
{
    return {ShareActivityType::copyToPasteboard, ShareActivityType::saveToFile,
            ShareActivityType::openInIBooks, ShareActivityType::mail};
}

QStringList DesktopShareSheet::offeredActivityTypes(const ShareSheetRequest &request)
{
    const SharedFile::Kind kind = sharedFile(request).kind;
    const auto excluded = [&request](const QString &type) {
        // The phone hands a message to another app through its own activities; the desktop does it through
        // the clipboard, so copying is left out only when the phone's copy and message both are.
        if (type == ShareActivityType::copyToPasteboard)
            return request.excludedActivityTypes.contains(type)
                && request.excludedActivityTypes.contains(ShareActivityType::message);
        return request.excludedActivityTypes.contains(type);
    };
    QStringList offered;
    // The order of supportedActivityTypes is the order of the buttons.
    for (const QString &type : supportedActivityTypes()) {
        if (excluded(type))
            continue;
        // By default a way applies only when there is a file to share. For example, text alone
        // with a mail program gives copy, save and mail, since opening with the default program
        // needs a video or picture.
        bool applies = kind != SharedFile::Kind::none;
        if (type == ShareActivityType::copyToPasteboard)
            applies = applies || request.videoURL.has_value();
        else if (type == ShareActivityType::openInIBooks)
            applies = kind == SharedFile::Kind::video || kind == SharedFile::Kind::picture;
        else if (type == ShareActivityType::mail)
            // As the phone leaves mail out where no mail account is set up. Asked as the sheet opens: it
            // reads a few small files.
            applies = request.text.has_value() && platform::UrlOpener::shared().canOpenUrl(mailLink());
        if (applies)
            offered.append(type);
    }
    return offered;
}

QString DesktopShareSheet::handOverFolder()
{
    const QString caches = platform::AppFolders::cachesFolder();
    // Empty when there is no caches folder, which perform reports as a failure.
    return caches.isEmpty() ? QString() : caches + QStringLiteral("/Shared");
}

void DesktopShareSheet::share(const std::shared_ptr<uik::UIViewController> &presenter,
                              const QRectF &sourceRect, const ShareSheetRequest &request,
                              Completion completion)
{
    // Whichever of the dialog's choice and the failed presentation exchanges the completion first
    // runs it; the other finds it empty.
    auto shared = std::make_shared<Completion>(std::move(completion));
    std::optional<platform::Image> preview;
    if (request.image && !request.image->bitmap().isNull())
        preview = request.image;
    // The sheet's choice may come after the sheet object is gone; the chooser travels with it.
    auto dialog = std::make_shared<ShareDialogViewController>(
        offeredActivityTypes(request), std::move(preview),
        [sheet = DesktopShareSheet(m_pathChooser), request,
         shared](std::optional<QString> activityType) mutable {
            auto pending = std::exchange(*shared, {});
            if (!pending)
                return;
            // Cancel is reported as not completed, without an error.
            if (!activityType)
                pending(std::nullopt, false, std::nullopt);
            else
                sheet.perform(*activityType, request, std::move(pending));
        });
    // On a tablet the sheet is a popover pointing at sourceRect in the presenter's view; elsewhere
    // it covers the screen.
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad) {
        dialog->setModalPresentationStyle(uik::ModalPresentationStyle::popover);
        dialog->popoverAnchor().sourceView = presenter ? presenter->view() : nullptr;
        dialog->popoverAnchor().sourceRect = sourceRect;
    } else {
        dialog->setModalPresentationStyle(uik::ModalPresentationStyle::overFullScreen);
    }
    // With no presenter, or when presenting fails, this is reported as a cancel at once so the
    // caller is not left waiting.
    if (!presenter || !presenter->present(dialog, true)) {
        if (auto pending = std::exchange(*shared, {}))
            pending(std::nullopt, false, std::nullopt);
    }
}

void DesktopShareSheet::perform(const QString &activityType, const ShareSheetRequest &request,
                                Completion completion)
{
    const SharedFile file = sharedFile(request);
    if (activityType == ShareActivityType::copyToPasteboard) {
        // setMimeData hands ownership of the data to the clipboard.
        auto *data = new QMimeData;
        if (request.text)
            data->setText(*request.text);
        // The picture goes only when it is the shared file, so it is left out when there is a
        // local video.
        if (file.kind == SharedFile::Kind::picture)
            data->setImageData(request.image->uprightBitmap());
        // The video URL, local or remote, goes as a URL.
        if (request.videoURL)
            data->setUrls({*request.videoURL});
        QApplication::clipboard()->setMimeData(data);
        completion(activityType, true, std::nullopt);
    } else if (activityType == ShareActivityType::mail) {
        QUrl url = mailLink();
        // The text is percent-encoded into the body: "a b&c" becomes body=a%20b%26c.
        url.setQuery(QStringLiteral("body=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(request.text.value_or(QString()))),
                     QUrl::StrictMode);
        platform::UrlOpener &opener = platform::UrlOpener::shared();
        if (!opener.canOpenUrl(url)) {
            // The mail program went while the sheet was up: nothing was sent, and the caller offers the
            // message again.
            completion(
                activityType, false,
                platform::Error {
                    kErrorDomain, kNoMailProgramCode, QStringLiteral("No program opens mail links"), {}});
            return;
        }
        opener.openUrl(url);
        completion(activityType, true, std::nullopt);
    } else if (activityType == ShareActivityType::saveToFile) {
        // The chooser suggests the shared file's name; a cancelled dialog is reported as not
        // completed, without an error.
        m_pathChooser->choosePath(file.suggestedName,
                                  [activityType, kind = file.kind, request,
                                   completion = std::move(completion)](std::optional<QString> path) {
                                      if (!path) {
                                          completion(activityType, false, std::nullopt);
                                          return;
                                      }
                                      writeInBackground(kind, request, *path,
                                                        [activityType, completion](OptionalError error) {
                                                            // Completed exactly when the write reports no error.
                                                            completion(activityType, !error, error);
                                                        });
                                  });
    } else if (activityType == ShareActivityType::openInIBooks) {
        const auto open = [activityType, completion](const QUrl &url) {
            platform::UrlOpener::shared().openUrl(url);
            completion(activityType, true, std::nullopt);
        };
        // The video opens from its own local URL without being copied.
        if (file.kind == SharedFile::Kind::video) {
            open(*request.videoURL);
            return;
        }
        // Another program reads the picture after this one has moved on: it gets a file of its own.
        const QString folder = handOverFolder();
        // Fails with the OpenError code when there is no caches folder or it cannot be made.
        if (folder.isEmpty() || !platform::AppFolders::makePrivateFolder(folder)) {
            completion(activityType, false,
                       platform::Error {kErrorDomain,
                                        QFileDevice::OpenError,
                                        QStringLiteral("No folder to hand the picture over in"),
                                        {}});
            return;
        }
        // A random name gives each hand-over its own file, so an earlier one that another program
        // may still read is not overwritten.
        const QString path
            = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
        // The file is opened only after the write succeeds, back on the main queue.
        writeInBackground(file.kind, request, path,
                          [activityType, completion, open, path](OptionalError error) {
                              if (error)
                                  completion(activityType, false, error);
                              else
                                  open(QUrl::fromLocalFile(path));
                          });
    } else {
        // Unknown ways of sharing report not completed, without an error.
        completion(activityType, false, std::nullopt);
    }
}

} // namespace velmorant
