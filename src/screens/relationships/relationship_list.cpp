// The list below the tiles of RelationshipViewController: its rows, pages, cells and the profile detail.

#include "core/images/image_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/qtuikit/ui_image.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "relationship_table_view_cell.h"
#include "relationship_texts.h"
#include "relationship_view_controller.h"
#include "screens/detail/user_detail_view_controller.h"
#include "social/model/database_helper.h"
#include "social/profiles/profile_operations.h"
#include "social/relationships/relationship_filter_value.h"
#include "social/relationships/relationship_manager.h"
#include "ui_kit/controls/no_results_table_view_cell.h"
#include "ui_kit/style/app_ui.h"

#include <QPointer>

namespace velmorant {

namespace uik = platform::uik;
using platform::OptionalError;
namespace texts = relationship_texts;

namespace {

const QString ProfileDetailSegue = QStringLiteral("showProfileDetail");

struct ChangeNote
{
    QString key;
    AppUI::PaletteColor color;
};

/// The note of a row whose follow changed again after it entered the tile's list.
std::optional<ChangeNote> changeNote(RelationshipFilter::Kind filter, qint16 value)
{
    using Kind = RelationshipFilter::Kind;
    if (filter == Kind::lost && value == 1)
        return ChangeNote {QStringLiteral("Relationships.Change.LostToRecovered"),
                           AppUI::PaletteColor::textGreen};
    if (filter == Kind::recovered && value == 0)
        return ChangeNote {QStringLiteral("Relationships.Change.RecoveredToLost"),
                           AppUI::PaletteColor::textRed};
    if (filter == Kind::started && value == 0)
        return ChangeNote {QStringLiteral("Relationships.Change.NewToLost"), AppUI::PaletteColor::textRed};
    return std::nullopt;
}

} // namespace

void RelationshipViewController::setListRequestRunning(bool running)
{
    if (running)
        m_paginationIndicator->startAnimating();
    else
        m_paginationIndicator->stopAnimating();
    m_footerView->setHidden(!running);
}

bool RelationshipViewController::isListRequestRunning() const
{
    return m_paginationIndicator->isAnimating();
}

QString RelationshipViewController::titleText(Filter filter) const
{
    return texts::listTitle(filter, direction());
}

void RelationshipViewController::loadList(bool more)
{
    RelationshipManager *manager = relationshipManager();
    if (!profile() || m_mainFilter == Filter::none || !manager)
        return;
    loadViewIfNeeded();
    if (more) {
        if (m_currentVisibleRelationshipCount >= m_currentRelationshipCount || isListRequestRunning()
            || manager->isDownloadingData())
            return;
        m_currentVisibleRelationshipCount += pageSize;
    } else {
        if (m_relationships)
            m_relationships = QList<Relationship>();
        m_tableView->reloadData();
        m_currentVisibleRelationshipCount = pageSize;
    }
    setListRequestRunning(true);
    m_titleLabel->setText(titleText(m_mainFilter));
    const quint64 request = ++m_listRequest;
    manager->getRelationships(direction(), *profile(), false,
                              {makeRelationshipFilterValue(selectedStart(), m_mainFilter)}, std::nullopt,
                              m_currentVisibleRelationshipCount,
                              [weak = weakSelf(), request](std::optional<QList<Relationship>> rows,
                                                           qint64 total, OptionalError error) {
                                  if (auto self = weak.lock())
                                      self->listLoaded(std::move(rows), total, error, request);
                              });
}

void RelationshipViewController::listLoaded(std::optional<QList<Relationship>> rows, qint64 total,
                                            const OptionalError &, quint64 request)
{
    // Answers can arrive out of order (a page looked up on the network, the next tile's from the store):
    // only the latest request's answer is current.
    if (request != m_listRequest)
        return;
    setListRequestRunning(false);
    if (!rows) {
        // The rows stay; the page that failed is asked for again when its last row shows again.
        m_currentVisibleRelationshipCount
            = std::max<int>(pageSize, m_relationships ? int(m_relationships->size()) : 0);
        return;
    }
    m_relationships = std::move(rows);
    m_currentRelationshipCount = total;
    m_tableView->reloadData();
    if (AppUI::isPad() && !m_tableView->indexPathForSelectedRow() && !m_relationships->isEmpty()) {
        m_tableView->selectRow(uik::IndexPath {0, 0}, false, uik::UITableView::ScrollPosition::none);
        openProfileDetail(0);
    }
}

std::optional<Profile> RelationshipViewController::accountOfRow(qint64 row) const
{
    if (!m_relationships || row < 0 || row >= m_relationships->size())
        return std::nullopt;
    const Relationship &relationship = m_relationships->at(row);
    const RowId account
        = direction() == RelationshipDirection::followers ? relationship.actor : relationship.recipient;
    // Read as it is stored now, not as it was when the list came: a row filled again after the profile
    // detail refreshed the account (after a follow, say) shows its new counts.
    std::optional<Profile> found;
    DatabaseHelper::readWithBlock([&](StoreContext &context) { found = Profile::fetch(context, account); });
    return found;
}

// The table.

qint64 RelationshipViewController::numberOfRows(uik::UITableView &, qint64)
{
    if (!m_relationships || m_relationships->isEmpty())
        return 1;
    return m_relationships->size();
}

std::optional<qreal> RelationshipViewController::heightForRow(uik::UITableView &, const uik::IndexPath &)
{
    if (m_relationships && m_relationships->isEmpty())
        return emptyRowHeight;
    return rowHeight;
}

uik::UITableViewCell *RelationshipViewController::cellForRow(uik::UITableView &table,
                                                             const uik::IndexPath &indexPath)
{
    return makeCell(table, indexPath.row);
}

uik::UITableViewCell *RelationshipViewController::makeCell(uik::UITableView &table, qint64 row)
{
    if (!m_relationships || m_relationships->isEmpty()) {
        auto *cell = static_cast<NoResultsTableViewCell *>(
            table.dequeueReusableCell(QStringLiteral("NoResultsTableViewCell")));
        QString key = QStringLiteral("Relationships.NoResults");
        if (isFirstTime())
            key += QStringLiteral(".FirstTime.") + texts::directionSuffix(direction());
        // A new cell has no size yet: it takes its row's before the label is placed in it, so that the label
        // follows the cell's later resizing (to the table's final width) with its insets kept.
        cell->setFrame(QRectF(0, 0, table.bounds().width(), m_relationships ? emptyRowHeight : rowHeight));
        cell->noResultsLabel()->setFrame(cell->contentView()->bounds().adjusted(16, 0, -16, 0));
        cell->noResultsLabel()->setText(texts::localized(key));
        return cell;
    }
    auto *cell = static_cast<RelationshipTableViewCell *>(
        table.dequeueReusableCell(RelationshipTableViewCell::ReuseIdentifier));
    fillCell(*cell, row);
    if (row == pagingRow && m_relationships->size() == pageSize && !m_pagePosted) {
        // Not from inside the table's own request for a cell: the answer may come at once and reload it.
        // The page is for this list only: a list asked for afresh in the meantime pages by its own row 99.
        m_pagePosted = true;
        platform::MainQueue::async([weak = weakSelf(), list = m_listRequest] {
            if (auto self = weak.lock()) {
                self->m_pagePosted = false;
                if (self->m_listRequest == list)
                    self->loadList(true);
            }
        });
    }
    return cell;
}

void RelationshipViewController::fillCell(RelationshipTableViewCell &cell, qint64 row)
{
    cell.index = row;
    for (uik::UILabel *each : {cell.followingTitleLabel(), cell.followingLabel(), cell.followersTitleLabel(),
                               cell.followersLabel()})
        each->setHidden(true);
    const std::optional<Profile> account = accountOfRow(row);
    if (!account) {
        cell.nameLabel()->setText(QString());
        return;
    }
    const QSizeF size = cell.pictureSize();
    ProfileOperations::getPictureWithPlatform(
        *account, qint32(feature_screen::platformOfFeature(feature())), size,
        [picture = QPointer<RelationshipTableViewCell>(&cell), row, size,
         source = name()](std::optional<platform::Image> image, OptionalError error) {
            if (error)
                StatisticsHelperSwift::logError(error, source,
                                                QStringLiteral("User profile picture download"), true);
            if (!picture || picture->index != row || !image)
                return;
            picture->pictureImage()->setImage(uik::UIImage(ImageHelper::scaleAndCrop(*image, size, true)));
        });
    QString shownName = account->name.value_or(QString());
    if (shownName.isEmpty())
        shownName = account->username.value_or(QString());
    if (shownName.isEmpty())
        shownName = texts::localized(QStringLiteral("Relationships.SuspendedOrDeletedUser"));
    cell.nameLabel()->setText(shownName);
    if (account->followingCount) {
        cell.followingLabel()->setText(QString::number(*account->followingCount));
        cell.followingLabel()->setHidden(false);
        cell.followingTitleLabel()->setHidden(false);
    }
    if (account->followerCount) {
        cell.followersLabel()->setText(QString::number(*account->followerCount));
        cell.followersLabel()->setHidden(false);
        cell.followersTitleLabel()->setHidden(false);
    }
    if (const std::optional<ChangeNote> note = changeNote(m_mainFilter, m_relationships->at(row).value)) {
        cell.notesLabel()->setText(texts::localized(note->key));
        cell.notesLabel()->setTextColor(AppUI::color(note->color));
        cell.notesLabel()->setHidden(false);
    }
}

void RelationshipViewController::didSelectRow(uik::UITableView &, const uik::IndexPath &indexPath)
{
    openProfileDetail(indexPath.row);
}

void RelationshipViewController::closeProfileDetail()
{
    if (!m_profileDetailViewController)
        return;
    const std::shared_ptr<UserDetailViewController> detail = std::move(m_profileDetailViewController);
    detail->willMoveToParentViewController(nullptr);
    detail->beginAppearanceTransition(false, false);
    detail->view()->removeFromSuperview();
    detail->endAppearanceTransition();
    detail->removeFromParent();
}

void RelationshipViewController::openProfileDetail(qint64 row)
{
    if (!m_relationships || m_relationships->isEmpty())
        return;
    if (!AppUI::isPad()) {
        performSegue(ProfileDetailSegue, shared_from_this());
        m_tableView->deselectRow(uik::IndexPath {0, row}, true);
        return;
    }
    const std::optional<Profile> account = accountOfRow(row);
    closeProfileDetail();
    auto detail = std::dynamic_pointer_cast<UserDetailViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(UserDetailViewController::SceneIdentifier));
    if (!detail || !account || !profile())
        return;
    detail->platform = qint32(feature_screen::platformOfFeature(feature()));
    detail->referenceProfile = *profile();
    detail->profile = *account;
    m_profileDetailViewController = detail;
    addChild(detail);
    // A detail opened while the screen is off view (its tab left before the list came) appears with the
    // screen, not now: it refreshes the account when the user can see it.
    const bool onView
        = appearanceState() == AppearanceState::appearing || appearanceState() == AppearanceState::appeared;
    if (onView)
        detail->beginAppearanceTransition(true, false);
    uik::UIView *content = detail->view();
    m_detailView->addSubview(content);
    content->setFrame(m_detailView->bounds());
    content->setAutoresizingMask(uik::UIView::flexibleWidth | uik::UIView::flexibleHeight);
    content->show();
    if (onView)
        detail->endAppearanceTransition();
    detail->didMoveToParentViewController(this);
}

std::vector<std::shared_ptr<uik::UIViewController>>
RelationshipViewController::childrenForAppearanceForwarding() const
{
    // The detail is part of the screen: the screen coming back (its tab selected again, a screen pushed over
    // it popped) is the detail's appearance too, which refreshes the account and the follow button from
    // Twitter, as the other screens may have changed them meanwhile.
    if (m_profileDetailViewController)
        return {m_profileDetailViewController};
    return {};
}

void RelationshipViewController::prepareForSegue(uik::UIStoryboardSegue &segue, const std::shared_ptr<void> &)
{
    if (segue.identifier() != ProfileDetailSegue)
        return;
    const std::optional<uik::IndexPath> selected = m_tableView->indexPathForSelectedRow();
    auto detail = std::dynamic_pointer_cast<UserDetailViewController>(segue.destination());
    if (!selected || !detail || !profile())
        return;
    const std::optional<Profile> account = accountOfRow(selected->row);
    if (!account)
        return;
    detail->platform = qint32(feature_screen::platformOfFeature(feature()));
    detail->referenceProfile = *profile();
    detail->profile = *account;
}

} // namespace velmorant
