#pragma once

#include "save_path_chooser.h"
#include "share_activity_sheet.h"

#include <QStringList>
#include <memory>

namespace velmorant {

/// The share sheet of the desktop. Its ways of sharing: copy the picture and the text (and the video
/// file's address) to the clipboard; save the video, the picture or the text into a file the user picks;
/// open the video or the picture with the desktop's default program for its type; put the text into a new
/// e-mail of the user's mail program, where the desktop has one. Each is offered only when the items give
/// it something to work on and its type is not excluded; copying stands for the phone's message activity
/// too, and goes only when both are excluded. Files are written off the main thread.
class DesktopShareSheet final : public ShareActivitySheet
{
public:
    explicit DesktopShareSheet(std::shared_ptr<SavePathChooser> pathChooser
                               = std::make_shared<FileDialogPathChooser>());

    /// Every way it has, in the order of its buttons.
    static QStringList supportedActivityTypes();
    /// The ways it offers for the request, in the order of its buttons; mail only while the URL opener has
    /// a program for mail links.
    static QStringList offeredActivityTypes(const ShareSheetRequest &request);
    /// Where the pictures handed to another program are written: under the app's caches folder.
    static QString handOverFolder();

    void share(const std::shared_ptr<platform::uik::UIViewController> &presenter, const QRectF &sourceRect,
               const ShareSheetRequest &request, Completion completion) override;

private:
    void perform(const QString &activityType, const ShareSheetRequest &request, Completion completion);

    std::shared_ptr<SavePathChooser> m_pathChooser;
};

} // namespace velmorant
