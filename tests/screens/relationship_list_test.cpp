#include "relationship_fixture.h"
#include "screens/relationships/relationship_table_view_cell.h"
#include "support/gallery.h"

namespace velmorant::test {
namespace {

namespace uik = platform::uik;
using Kind = RelationshipFilter::Kind;

/// 250 followers, none changed: a later visit selects All and lists them a page at a time.
class LongList : public RelationshipScreenTest
{
protected:
    LongList()
    {
        downloadsDaysAgo({0, 6, 25});
        for (int i = 0; i < 250; ++i)
            edge(QString::number(1000 + i), 1, 40 + i * 0.01);
        seenBefore();
    }
    /// Shows the row, as a user scrolling to it would, and lets a posted page request run.
    void showRow(qint64 row)
    {
        screen->relationshipTableView()->scrollToRow(uik::IndexPath {0, row},
                                                     uik::UITableView::ScrollPosition::bottom, false);
        clock->runPending();
    }
    void scrollBackToTop()
    {
        screen->relationshipTableView()->scrollToRow({0, 0}, uik::UITableView::ScrollPosition::top, false);
    }
};

TEST_F(LongList, GrowsByOnePageToTwoHundredRowsAndNoFurther)
{
    open();
    EXPECT_EQ(screen->mainFilter(), Kind::all);
    ASSERT_EQ(rowCount(), 100);
    showRow(98);
    EXPECT_EQ(rowCount(), 100);
    showRow(99);
    EXPECT_EQ(rowCount(), 200);
    EXPECT_EQ(screen->currentRelationshipCount(), 250);
    EXPECT_TRUE(screen->relationshipTableFooterView()->isHidden());
    showRow(199);
    showRow(99);
    EXPECT_EQ(rowCount(), 200);
    EXPECT_EQ(screen->currentVisibleRelationshipCount(), 200);
    // Only the rows on view have cells.
    EXPECT_LT(screen->relationshipTableView()->cellsCreated(), 30u);
}

TEST_F(LongList, TheLastRowScrollsClearOfTheWordCloudButton)
{
    open();
    uik::UIButton *button = screen->wordCloudButton();
    ASSERT_TRUE(button);
    uik::UITableView &table = *screen->relationshipTableView();
    // To the very end, past the page that the last row of the first one asks for.
    for (int i = 0; i < 2; ++i) {
        table.setContentOffset(table.maximumContentOffset());
        clock->runPending();
    }
    ASSERT_EQ(rowCount(), 200);
    auto *last = static_cast<RelationshipTableViewCell *>(table.cellForRow(uik::IndexPath {0, 199}));
    ASSERT_TRUE(last);
    // The whole row, counts at its right end included, ends above the button.
    const QRect shown(last->mapTo(button->parentWidget(), QPoint(0, 0)), last->size());
    EXPECT_LE(shown.bottom(), button->geometry().top())
        << "the row ends at y " << shown.bottom() << ", the button begins at y " << button->geometry().top();
}

TEST_F(LongList, AFailedPageIsAskedForAgainWithoutPassingTwoHundredRows)
{
    open();
    ASSERT_EQ(rowCount(), 100);
    half->deferLookups = true;
    showRow(99);
    ASSERT_EQ(half->pending.size(), 1u);
    EXPECT_FALSE(screen->relationshipTableFooterView()->isHidden());
    // While the page is on its way, its row shows again: no second request.
    scrollBackToTop();
    showRow(99);
    EXPECT_EQ(half->pending.size(), 1u);

    // The page fails: the rows stay, the spinner stops, and the next display of row 99 asks again.
    screen->listLoaded(std::nullopt, 0, platform::Error {QStringLiteral("com.kelvor"), 134060, {}, {}},
                       screen->latestListRequest());
    EXPECT_EQ(rowCount(), 100);
    EXPECT_TRUE(screen->relationshipTableFooterView()->isHidden());
    EXPECT_EQ(screen->currentVisibleRelationshipCount(), 100);
    scrollBackToTop();
    showRow(99);
    ASSERT_EQ(half->pending.size(), 2u);
    // The first page's late answer belongs to an older request and is dropped.
    half->answer(0);
    EXPECT_EQ(rowCount(), 100);
    half->answer(0);
    EXPECT_EQ(rowCount(), 200);
    EXPECT_EQ(screen->currentVisibleRelationshipCount(), 200);
    showRow(199);
    showRow(99);
    EXPECT_TRUE(half->pending.empty());
}

/// Changes since 7 and 30 days ago: one new follower, two lost within 7 days and a third within 30.
class ChangedList : public RelationshipScreenTest
{
protected:
    ChangedList()
    {
        downloadsDaysAgo({0, 6, 25});
        edge(QStringLiteral("10"), 1, 3, std::nullopt, 3);
        edge(QStringLiteral("20"), 0, 40, 1);
        edge(QStringLiteral("21"), 0, 40, 2);
        edge(QStringLiteral("22"), 0, 40, 20);
        seenBefore();
    }
    /// Private accounts: their detail asks the network for nothing.
    void makeAccountsPrivate()
    {
        EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([](StoreContext &context) {
            for (const QString id : {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("21")}) {
                Profile profile = *Profile::find(context, id);
                profile.isPrivate = true;
                profile.save(context);
            }
        }));
    }
};

TEST_F(ChangedList, AnAnswerForATileNoLongerSelectedIsDropped)
{
    half->deferLookups = true;
    open();
    dismissAnyAlert();
    EXPECT_EQ(screen->mainFilter(), Kind::started);
    ASSERT_EQ(half->pending.size(), 1u);
    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::lost)->button()));
    ASSERT_EQ(half->pending.size(), 2u);
    half->answer(1);
    ASSERT_EQ(rowCount(), 2);
    half->answer(0);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Followers who left"));
}

TEST_F(ChangedList, TheLatestTimeFrameWinsWhateverOrderTheAnswersComeIn)
{
    half->deferLookups = true;
    open();
    dismissAnyAlert();
    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::lost)->button()));
    half->pending.clear();
    ASSERT_TRUE(uik::drive::tapSegment(*screen->timeFrameSegmentControl(), 0));
    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::lost)->button()));
    // Frame A (7 days) is asked for; then frame B (30 days), whose answer comes first.
    ASSERT_TRUE(uik::drive::tapSegment(*screen->timeFrameSegmentControl(), 1));
    ASSERT_EQ(screen->mainFilter(), Kind::started);
    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::lost)->button()));
    ASSERT_GE(half->pending.size(), 2u);
    half->answer(half->pending.size() - 1);
    ASSERT_EQ(rowCount(), 3);
    while (!half->pending.empty())
        half->answer(0);
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(ChangedList, RowsShowTheirAccountsAndChangeNotes)
{
    // The new follower is gone again; the other one's counts are known, the gone one's are not.
    edge(QStringLiteral("11"), 0, 3, 1, 3);
    storeProfile(QStringLiteral("10"), QStringLiteral("Account 10"), 340);
    open();
    ASSERT_EQ(screen->mainFilter(), Kind::started);
    ASSERT_EQ(rowCount(), 2);
    QMap<QString, QString> notes;
    for (qint64 row = 0; row < 2; ++row) {
        auto *cell = static_cast<RelationshipTableViewCell *>(
            screen->relationshipTableView()->cellForRow(uik::IndexPath {0, row}));
        ASSERT_TRUE(cell);
        const QString name = cell->nameLabel()->text();
        notes.insert(name, cell->notesLabel()->isHidden() ? QString() : cell->notesLabel()->text());
        const bool counted = name == QLatin1String("Account 10");
        EXPECT_EQ(cell->followersLabel()->isHidden(), !counted) << name.toStdString();
        EXPECT_EQ(cell->followingLabel()->isHidden(), !counted) << name.toStdString();
        if (counted) {
            EXPECT_EQ(cell->followersLabel()->text(), QStringLiteral("340"));
            EXPECT_EQ(cell->followingLabel()->text(), QStringLiteral("12"));
        }
    }
    const QMap<QString, QString> expected {{QStringLiteral("Account 10"), QString()},
                                           {QStringLiteral("Account 11"), QStringLiteral("Already left")}};
    EXPECT_EQ(notes, expected);
}

TEST_F(ChangedList, ARowFilledAgainShowsTheAccountsCountsAsStoredNow)
{
    open();
    ASSERT_EQ(rowCount(), 1);
    // The profile detail refreshes the account from Twitter (after a follow, say) while the list stays.
    EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([](StoreContext &context) {
        Profile profile = *Profile::find(context, QStringLiteral("10"));
        profile.followerCount = 4321;
        profile.save(context);
    }));
    screen->relationshipTableView()->reloadData();
    auto *cell = static_cast<RelationshipTableViewCell *>(
        screen->relationshipTableView()->cellForRow(uik::IndexPath {0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->followersLabel()->text(), QStringLiteral("4321"));
}

TEST_F(ChangedList, AnAccountWithoutNamesIsNamedSuspendedOrDeleted)
{
    EXPECT_FALSE(DatabaseHelper::saveWithBlockAndWait([](StoreContext &context) {
        Profile profile = *Profile::find(context, QStringLiteral("10"));
        profile.name = QString();
        profile.username = QString();
        profile.save(context);
    }));
    open();
    ASSERT_EQ(rowCount(), 1);
    auto *cell = static_cast<RelationshipTableViewCell *>(
        screen->relationshipTableView()->cellForRow(uik::IndexPath {0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), QStringLiteral("Suspended or deleted account"));
}

TEST_F(ChangedList, OnAPhoneARowOpensTheProfileDetail)
{
    makeAccountsPrivate();
    open();
    dismissAnyAlert();
    ASSERT_EQ(rowCount(), 1);
    ASSERT_TRUE(uik::drive::select(*screen->relationshipTableView(), uik::IndexPath {0, 0}));
    settle();
    auto detail = std::dynamic_pointer_cast<UserDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->profile.profileID, QStringLiteral("10"));
    EXPECT_EQ(detail->referenceProfile.profileID, QStringLiteral("1"));
}

TEST_F(ChangedList, OnAPadTheFirstRowIsEmbeddedAndAnotherRowReplacesIt)
{
    makeAccountsPrivate();
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    open();
    dismissAnyAlert();
    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::lost)->button()));
    ASSERT_EQ(rowCount(), 2);
    ASSERT_TRUE(screen->profileDetailViewController());
    EXPECT_EQ(screen->children().size(), 1u);
    const QString first = screen->profileDetailViewController()->profile.profileID;
    ASSERT_TRUE(uik::drive::select(*screen->relationshipTableView(), uik::IndexPath {0, 1}));
    settle();
    EXPECT_EQ(screen->children().size(), 1u);
    ASSERT_TRUE(screen->profileDetailViewController());
    EXPECT_NE(screen->profileDetailViewController()->profile.profileID, first);
    EXPECT_EQ(screen->children().front(), screen->profileDetailViewController());
    writeScreenShot(navigation, uik::DeviceProfile::pad(), QStringLiteral("relationships_pad_detail"), false);
}

TEST_F(ChangedList, OnAPadTheDetailAppearsAndDisappearsWithTheScreenEvenWhenItOpensOutOfView)
{
    makeAccountsPrivate();
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    half->deferLookups = true;
    open();
    dismissAnyAlert();
    ASSERT_EQ(half->pending.size(), 1u);
    const auto detailAppearances = [this] {
        return appearance().filter(QStringLiteral("UserDetailViewController.viewDidAppear")).size();
    };
    const auto cover = [this] {
        navigation->pushViewController(std::make_shared<NamedScreen>(QStringLiteral("Other")), false);
        settle();
    };
    const auto uncover = [this] {
        navigation->popViewController(false);
        settle();
    };

    // The list comes while another screen covers this one: the detail waits for the screen to appear.
    cover();
    half->answer(0);
    ASSERT_TRUE(screen->profileDetailViewController());
    const auto detail = screen->profileDetailViewController();
    EXPECT_FALSE(detail->isVisible());
    EXPECT_EQ(detailAppearances(), 0);
    uncover();
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detailAppearances(), 1);

    // Each time the screen goes and comes back, so does the detail beside it.
    cover();
    EXPECT_FALSE(detail->isVisible());
    uncover();
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detailAppearances(), 2);
    EXPECT_EQ(screen->profileDetailViewController(), detail);
}

} // namespace
} // namespace velmorant::test
