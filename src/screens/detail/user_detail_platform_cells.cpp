// The profile detail's items on Facebook and Instagram, and the element detail they open.

#include "core/images/image_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/utils.h"
#include "element_detail_view_controller.h"
#include "platform/foundation/string_format.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "social/model/database_helper.h"
#include "user_detail_collection_view_cell_facebook.h"
#include "user_detail_collection_view_cell_instagram.h"
#include "user_detail_view_controller.h"

#include <QPointer>

namespace velmorant {

namespace uik = platform::uik;
using platform::OptionalError;

namespace {

// Both this event name and the one used by the controller's own error logs are "userDetail", so
// errors from the Facebook and Instagram items are logged under the same event as the rest of the
// screen.
const QString UserDetailEventName = QStringLiteral("userDetail");

// Stretches the empty-item picture over the cell's background, keeping 40, 40, 35 and 35 point
// edges unstretched. The cast assumes the background view is an image view. If the named picture
// is not found, the background is left as it was.
void setItemBackground(uik::UICollectionViewCell &cell)
{
    auto *background = static_cast<uik::UIImageView *>(cell.backgroundView());
    if (const std::optional<uik::UIImage> image = uik::UIImage::named(QStringLiteral("ListItemEmptyBg")))
        background->setImage(image->resizableImage(uik::EdgeInsets {40, 40, 35, 35}));
}

// Must run inside a read block, since it needs the store context. It returns an empty string when
// the row is absent, when no profile is stored for it, or when that profile has no name.
QString profileName(StoreContext &context, const std::optional<RowId> &row)
{
    if (!row)
        return {};
    const std::optional<Profile> found = Profile::fetch(context, *row);
    return found ? found->name.value_or(QString()) : QString();
}

/// Shows a picture that arrives while the cell still shows the item it was asked for.
template<class Cell> auto showPictureIn(Cell &cell, qint64 item)
{
    // The QPointer notices a cell destroyed before the download ends, and the index test notices a
    // cell reused for another item. For example, a cell is filled for item 3 and then reused for
    // item 9: its index is now 9, so item 3's picture is dropped.
    return [target = QPointer<Cell>(&cell), item](std::optional<platform::Image> image, OptionalError error) {
        // A failed download is logged even though its result is then discarded.
        if (error)
            StatisticsHelperSwift::logError(error, UserDetailEventName,
                                            QStringLiteral("Media image download"), true);
        if (!target || target->index != item || !image)
            return;
        target->photoImage()->setImage(uik::UIImage(*image));
        target->photoActivityIndicator()->stopAnimating();
    };
}

} // namespace

// Runs from viewDidLoad before the list gets its data source, so the identifiers dequeued in
// cellForItem are already known.
void UserDetailViewController::registerPlatformCells()
{
    m_listCollectionView->registerCell(
        UserDetailCollectionViewCellFacebook::ReuseIdentifier,
        [](const QString &) { return new UserDetailCollectionViewCellFacebook(); });
    m_listCollectionView->registerCell(
        UserDetailCollectionViewCellInstagramPhoto::ReuseIdentifier,
        [](const QString &) { return new UserDetailCollectionViewCellInstagramPhoto(); });
    m_listCollectionView->registerCell(
        UserDetailCollectionViewCellInstagramVideo::ReuseIdentifier,
        [](const QString &) { return new UserDetailCollectionViewCellInstagramVideo(); });
}

void UserDetailViewController::fillFacebookCell(UserDetailCollectionViewCellFacebook &cell, qint64 item,
                                                qreal itemHeight)
{
    const ContentItem &element = m_listElements->at(item);
    // The index is set first, so any download still pending for the cell's previous item is
    // dropped when it arrives.
    cell.index = item;
    setItemBackground(cell);
    QString actor;
    QString target;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        actor = profileName(context, element.actor);
        target = profileName(context, element.target);
    });
    // With no target, only the actor is shown, followed by a space. Otherwise the text reads
    // "actor ► target".
    cell.sourceLabel()->setText(target.isEmpty()
                                    ? platform::formatLocalized(QStringLiteral("%@ "), {actor})
                                    : platform::formatLocalized(QStringLiteral("%@ ► %@"), {actor, target}));
    cell.datetimeLabel()->setText(
        element.createdDate ? Utils::shortDateTimeString(fromStoreDate(*element.createdDate)) : QString());

    cell.messageLabel()->setHidden(true);
    if (element.type == 0) {
        // The story is used when the text is absent or empty.
        const QString text
            = element.text.value_or(QString()).isEmpty() ? element.story.value_or(QString()) : *element.text;
        if (!text.isEmpty()) {
            cell.messageLabel()->setText(platform::formatLocalized(QStringLiteral("%@\n\n\n"), {text}));
            cell.messageLabel()->setHidden(false);
        }
    }

    // The picture is hidden and the spinner stopped before the checks, so a reused cell does not
    // keep the previous item's picture when this item has none.
    cell.photoImage()->setHidden(true);
    cell.photoActivityIndicator()->stopAnimating();
    std::optional<QString> address;
    // Only element types 1 and 2 are given a picture.
    if (element.type == 1 || element.type == 2)
        address = pictureAddressOf(element);
    if (!address || address->isEmpty())
        return;
    // The picture takes the item's height minus the header, never below zero. For example, a
    // 184-point tablet item leaves 184 minus headerHeight.
    cell.setPhotoImageHeight(
        std::max<qreal>(0, itemHeight - UserDetailCollectionViewCellFacebook::headerHeight));
    cell.photoImage()->setHidden(false);
    cell.photoActivityIndicator()->startAnimating();
    // The picture is requested at the list's width by the picture area's height.
    const QSizeF size(m_listCollectionView->bounds().width(), cell.photoImageHeight());
    ImageHelper::sharedInstance().downloadWithURL(
        *address, size, true, true,
        [show = showPictureIn(cell, item)](std::optional<platform::Image> image, OptionalError error,
                                           QByteArray) { show(std::move(image), std::move(error)); });
}

void UserDetailViewController::fillInstagramPhotoCell(UserDetailCollectionViewCellInstagramPhoto &cell,
                                                      qint64 item)
{
    cell.index = item;
    cell.photoActivityIndicator()->startAnimating();
    const std::optional<Attachment> media = mediaOf(m_listElements->at(item));
    if (!media || !media->url || media->url->isEmpty())
        return;
    ImageHelper::sharedInstance().downloadWithURL(*media->url, showPictureIn(cell, item));
}

void UserDetailViewController::fillInstagramVideoCell(UserDetailCollectionViewCellInstagramVideo &cell,
                                                      qint64 item)
{
    cell.index = item;
    cell.photoActivityIndicator()->startAnimating();
    const std::optional<Attachment> media = mediaOf(m_listElements->at(item));
    if (!media || !media->url || media->url->isEmpty())
        return;
    // The video starts as soon as the cell is filled, so the item's own player replaces whatever
    // prepareForReuse removed.
    cell.playVideo(QUrl(*media->url));
}

void UserDetailViewController::prepareForSegue(uik::UIStoryboardSegue &segue,
                                               const std::shared_ptr<void> &sender)
{
    BaseViewController::prepareForSegue(segue, sender);
    // Only the element-detail segue is handled, and only once the list is loaded.
    if (segue.identifier() != QStringLiteral("showElementDetail") || !m_listElements)
        return;
    auto detail = std::dynamic_pointer_cast<ElementDetailViewController>(segue.destination());
    const std::vector<uik::IndexPath> selected = m_listCollectionView->indexPathsForSelectedItems();
    // The first selected item is passed to the detail, and only when it is still within the list.
    if (detail && !selected.empty() && selected.front().item() < m_listElements->size())
        detail->setElement(m_listElements->at(selected.front().item()));
}

} // namespace velmorant
