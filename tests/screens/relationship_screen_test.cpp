/*
 * Drives the followers and following relationship screen through the RelationshipScreenTest
 * fixture and checks what a user would see and what gets logged. Fixture constructors seed
 * download history and follower edges in the store; each test then adjusts fakes such as half,
 * manager, hooks or configuration before open(), because open() starts the load at once. The test
 * then acts through taps, segment changes and refresh actions, and advances the shared clock or
 * calls settle() so that posted work, delayed actions and pop-ups run. Checks cover tile values,
 * selected filter, rows and their cells, alerts, analytics events, layout and screenshots. Two
 * plain tests at the end check number formatting and English texts.
 */
#include "relationship_fixture.h"
#include "screens/relationships/relationship_texts.h"
#include "screens/relationships/relationship_tile_view.h"
#include "sharing/themes/group_popup.h"
#include "support/gallery.h"
#include "ui_kit/style/app_ui.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velmorant::test {
namespace {

namespace uik = platform::uik;
using Kind = RelationshipFilter::Kind;

/// Downloads 25 and 6 days ago (and the one of this load): frames of 7 and 30 days. Since the 7-day start
/// two followers left and one came back; a third left 20 days ago; two others follow as always.
class LaterVisit : public RelationshipScreenTest
{
protected:
    LaterVisit()
    {
        // Three past downloads give the time frames of 7 and 30 days that the segment control
        // later offers; the 0 entry stands for this load.
        downloadsDaysAgo({0, 6, 25});
        edge(QStringLiteral("10"), 1, 40);
        edge(QStringLiteral("11"), 1, 40);
        // Edges 20 and 21 make the Lost tile's -2 in the 7-day frame, and edge 30 makes the
        // Recovered +1 that the Recovered list shows as Account 30.
        edge(QStringLiteral("20"), 0, 40, 1);
        edge(QStringLiteral("21"), 0, 40, 2);
        edge(QStringLiteral("22"), 0, 40, 20);
        edge(QStringLiteral("30"), 1, 40, 1);
        // Without this call the screen treats the visit as its first and keeps the change tiles at
        // zero, as the first-visit test below shows.
        seenBefore();
    }
};

TEST_F(LaterVisit, CountsTheChangesSinceTheFrameAndListsTheLostFollowers)
{
    open();
    // Opening the screen triggers exactly one download.
    EXPECT_EQ(half->downloads, 1);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(tileValue(Kind::all), QStringLiteral("1,234,567"));
    EXPECT_EQ(tileValue(Kind::started), QStringLiteral("0"));
    EXPECT_EQ(tileValue(Kind::lost), QStringLiteral("-2"));
    EXPECT_EQ(tileValue(Kind::recovered), QStringLiteral("+1"));
    // The variation is the net change in the frame: two lost and one recovered give -2 + 1 = -1.
    EXPECT_EQ(screen->tile(Kind::all)->variationLabel()->text(), QStringLiteral("-1"));
    EXPECT_FALSE(screen->timeFrameSegmentControl()->isHidden());
    ASSERT_EQ(screen->timeFrameSegmentControl()->numberOfSegments(), 2);
    EXPECT_EQ(screen->timeFrameSegmentControl()->titleForSegment(0), QStringLiteral("Last 7 days"));
    EXPECT_EQ(screen->timeFrameSegmentControl()->titleForSegment(1), QStringLiteral("30 days"));

    // Lost is selected: its picture and its disabled button; every other tile the other picture.
    EXPECT_EQ(screen->mainFilter(), Kind::lost);
    // Picture names are checked as they stand: the selected tile carries UserDetailTextBg and
    // every other tile UserDetailTextBgSelected. The selected tile's button is also disabled, so
    // tapping it again cannot reload the same list.
    for (const Kind kind : {Kind::all, Kind::started, Kind::recovered, Kind::lost}) {
        const bool selected = kind == Kind::lost;
        EXPECT_EQ(screen->tile(kind)->backgroundName(),
                  selected ? QStringLiteral("UserDetailTextBg") : QStringLiteral("UserDetailTextBgSelected"));
        EXPECT_EQ(screen->tile(kind)->button()->isControlEnabled(), !selected);
    }
    // With New at 0, the screen selects Lost and lists its two rows.
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Followers who left"));
    EXPECT_EQ(screen->relationshipTableView()->numberOfRows(0), 2);

    // One content report per instance, with four whole numbers.
    const auto loaded = lastEvent(QStringLiteral("v_followersLoaded"));
    ASSERT_TRUE(loaded);
    const QVariantMap counts {{QStringLiteral("Total"), 1234567},
                              {QStringLiteral("New"), 0},
                              {QStringLiteral("Lost"), 2},
                              {QStringLiteral("Recovered"), 1}};
    for (const QString &key : counts.keys()) {
        const QVariant value = loaded->parameters.value(key);
        EXPECT_EQ(value, counts.value(key)) << key.toStdString();
        // QVariant equality compares numbers across types, so the type is checked on its own to
        // require 64-bit integers rather than ints or doubles.
        EXPECT_EQ(value.typeId(), QMetaType::LongLong) << key.toStdString();
    }
    // A later load of the same instance reports nothing more.
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    settle();
    EXPECT_EQ(eventNames().count(QStringLiteral("v_followersLoaded")), 1);
    writeScreenShot(navigation, uik::DeviceProfile::phone(),
                    QStringLiteral("relationships_followers_later_visit"));
}

TEST_F(LaterVisit, TheScreenAndItsListShowTheFeatureScreensPattern)
{
    open();
    const std::optional<uik::UIImage> pattern = screen->view()->backgroundPatternImage();
    ASSERT_TRUE(pattern);
    uik::UITableView &list = *screen->relationshipTableView();
    ASSERT_TRUE(list.backgroundPatternImage());
    // The table shows the same bitmap as the screen's view, not a look-alike.
    EXPECT_EQ(list.backgroundPatternImage()->image().bitmap(), pattern->image().bitmap());

    // Below its rows the list is painted with the pattern's ground, between the tiles' dots.
    ASSERT_EQ(list.numberOfRows(0), 2);
    const QImage painted = list.grab().toImage();
    const int tile = int(pattern->size().height());
    // This picks the centre line of the lowest pattern tile that fits in the grab. For example, a
    // height of 600 and a tile of 40 give (600 - 20 - 1) / 40 = 14, then 14 * 40 + 20 = 580.
    const int y = (painted.height() - tile / 2 - 1) / tile * tile + tile / 2;
    // The sampled point has to lie below the two rows, or the test would read a cell rather than
    // the list's background.
    ASSERT_GT(y, 2 * list.rowHeight());
    EXPECT_EQ(painted.pixelColor(tile / 2, y).name(), QStringLiteral("#e8eef5"));
}

TEST_F(LaterVisit, TappingATileListsItsRowsWithTheirChangeNotes)
{
    // A follower new in the time frame is gone again, and another follower left: the New list notes the
    // one who already left; the Recovered and Lost lists hold only what their tiles name, without notes.
    edge(QStringLiteral("31"), 0, 40, 1, std::nullopt);
    edge(QStringLiteral("40"), 0, 3, 1, 3);
    open();
    dismissAnyAlert();
    // The trace and the usage log are cleared so that lastEvent below can only find the event
    // caused by this tap.
    clearTrace();
    analytics.usage().clear();
    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::recovered)->button()));
    EXPECT_EQ(lastEvent(QStringLiteral("a_followersFilter"))->parameters.value(QStringLiteral("Type")),
              QStringLiteral("Recovered"));
    EXPECT_EQ(screen->mainFilter(), Kind::recovered);
    ASSERT_EQ(rowCount(), 1);
    auto *cell = static_cast<RelationshipTableViewCell *>(
        screen->relationshipTableView()->cellForRow(uik::IndexPath {0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), QStringLiteral("Account 30"));
    EXPECT_TRUE(cell->notesLabel()->isHidden());

    // The selected tile's button is disabled: a tap does nothing.
    EXPECT_FALSE(screen->tile(Kind::recovered)->button()->isControlEnabled());

    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::started)->button()));
    ASSERT_EQ(rowCount(), 1);
    cell = static_cast<RelationshipTableViewCell *>(
        screen->relationshipTableView()->cellForRow(uik::IndexPath {0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel()->text(), QStringLiteral("Account 40"));
    EXPECT_FALSE(cell->notesLabel()->isHidden());
    EXPECT_EQ(cell->notesLabel()->text(), QStringLiteral("Already left"));
    // The note for a follower who already left is drawn in the palette's red.
    EXPECT_EQ(cell->notesLabel()->textColor(), AppUI::color(AppUI::PaletteColor::textRed));

    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::lost)->button()));
    // Only a lower bound is asserted. The loop then reads every row, requires Account 31 among
    // them, and requires that none shows a note.
    ASSERT_GE(rowCount(), 1);
    QStringList lost;
    for (qint64 row = 0; row < rowCount(); ++row) {
        cell = static_cast<RelationshipTableViewCell *>(
            screen->relationshipTableView()->cellForRow(uik::IndexPath {0, row}));
        ASSERT_TRUE(cell);
        lost << cell->nameLabel()->text();
        EXPECT_TRUE(cell->notesLabel()->isHidden()) << cell->nameLabel()->text().toStdString();
    }
    EXPECT_TRUE(lost.contains(QStringLiteral("Account 31")));
}

TEST_F(LaterVisit, ATapAnywhereOnATileListsItsRows)
{
    open();
    dismissAnyAlert();
    // A click (press and release in place) on the tile's number, then on its title.
    const auto clickOn = [](RelationshipTileView &tile, uik::UIView &part) {
        // The press and release happen on a child label, not on the tile's button, so the test
        // proves that the tile takes taps over its whole area.
        return uik::drive::drag(tile, {}, QRectF(part.geometry()).center(), 1);
    };
    RelationshipTileView &recovered = *screen->tile(Kind::recovered);
    ASSERT_TRUE(clickOn(recovered, *recovered.valueLabel()));
    EXPECT_EQ(screen->mainFilter(), Kind::recovered);
    RelationshipTileView &all = *screen->tile(Kind::all);
    ASSERT_TRUE(clickOn(all, *all.titleLabel()));
    EXPECT_EQ(screen->mainFilter(), Kind::all);
}

TEST_F(LaterVisit, EveryTileShowsItsWholeOutlineInEitherColumnSelectedOrNot)
{
    open();
    dismissAnyAlert();
    const auto near = [](const QColor &a, const QColor &b) {
        // A summed channel difference below 24 allows for antialiasing at the edge pixels.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
            < 24;
    };
    // The outlines of the selected tile's picture and of the others'.
    const QColor selectedOutline(0x1d, 0x74, 0xd8), outline(0xdc, 0xe3, 0xec);
    const auto expectOutlines = [&](Kind selected) {
        SCOPED_TRACE(testing::Message() << "selected " << int(selected));
        ASSERT_EQ(screen->mainFilter(), selected);
        const QImage painted = screen->view()->grab().toImage();
        for (const Kind kind : {Kind::all, Kind::started, Kind::recovered, Kind::lost}) {
            // The grabbed image is in pixels, so the tile's frame is converted before its edge
            // points are sampled.
            const QRect tile = uik::UIView::toPixels(screen->tile(kind)->frame());
            const QPoint centre = tile.center();
            // One sample on the middle of each of the four edges, so an outline cut off on any
            // side fails.
            for (const QPoint edge : {QPoint(tile.left(), centre.y()), QPoint(tile.right(), centre.y()),
                                      QPoint(centre.x(), tile.top()), QPoint(centre.x(), tile.bottom())}) {
                const QColor seen = painted.pixelColor(edge);
                EXPECT_TRUE(near(seen, kind == selected ? selectedOutline : outline))
                    << "tile " << int(kind) << " at " << edge.x() << "," << edge.y() << ": "
                    << seen.name().toStdString();
            }
        }
    };
    // Checking Lost and then All covers a selected tile in each column.
    expectOutlines(Kind::lost); // the right column
    ASSERT_TRUE(uik::drive::tap(*screen->tile(Kind::all)->button()));
    expectOutlines(Kind::all); // the left column
}

TEST_F(LaterVisit, PullToRefreshDeselectsTheTileKeepsTheRowsAndShowsNoOverlay)
{
    open();
    ASSERT_EQ(rowCount(), 2);
    analytics.usage().clear();
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    // The refresh's work is delayed. At 0.4 s nothing has been logged and no second download has
    // started, while at 0.5 s the refresh event appears.
    clock->advance(platform::seconds(0.4));
    EXPECT_FALSE(eventNames().contains(QStringLiteral("a_followersRefresh")));
    EXPECT_EQ(half->downloads, 1);
    // The error is set before the delayed download runs, so this refresh fails.
    half->downloadError
        = platform::Error {QStringLiteral("com.kelvor"), -1009, QStringLiteral("offline"), {}};
    clock->advance(platform::seconds(0.1));
    EXPECT_TRUE(eventNames().contains(QStringLiteral("a_followersRefresh")));
    // Deselected at once, with the rows kept, while the download runs without the overlay.
    EXPECT_EQ(screen->mainFilter(), Kind::none);
    EXPECT_EQ(screen->tile(Kind::lost)->backgroundName(), QStringLiteral("UserDetailTextBgSelected"));
    EXPECT_EQ(rowCount(), 2);
    EXPECT_FALSE(overlayUp());
    settle();
    // Two downloads: one from open() and one from the refresh.
    EXPECT_EQ(half->downloads, 2);
    // The failed refresh is alerted once; the tile stays deselected and the rows stay.
    ASSERT_TRUE(shownAlert());
    // The failure is reported exactly once, and the alert goes with it.
    EXPECT_EQ(eventNames().count(QStringLiteral("e_error")), 1);
    EXPECT_EQ(screen->mainFilter(), Kind::none);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_FALSE(screen->refreshControl()->isRefreshing());
}

TEST_F(LaterVisit, AStoreWhoseProfileTableIsDamagedAlertsItsErrorAndStopsEverySpinner)
{
    // A store of another build, or damaged: the profile table lost a column that the reads name. The
    // sign-in check that writes the user's profile fails first; a check that writes nothing leaves the
    // failure to the profile's read.
    ASSERT_FALSE(DatabaseHelper::saveWithBlockAndWait([](StoreContext &context) {
        // Renaming the column makes every read that names it fail inside the store.
        context.execute("ALTER TABLE profile RENAME COLUMN name TO former_name");
    }));
    // Each case gives the flag for the step that touches the store first, and the Source and Notes
    // that the failure must carry.
    const struct
    {
        bool storesOwnProfile;
        const char *source;
        const char *notes;
    } cases[]
        = {{true, "followers.checkLogin", "Platform login check"}, {false, "followers", "Profile retrieval"}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.source);
        analytics.usage().clear();
        // With the flag set, the sign-in check writes the user's profile and fails first; without
        // it, the failure comes from reading the profile.
        manager->storesOwnProfile = each.storesOwnProfile;
        open();
        // The store's background work has to finish, and its follow-up on the main thread must
        // then run, before the alert can be looked for.
        DatabaseHelper::store()->waitUntilIdle();
        settle();
        waitForPopUpEntrance();
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->viewEventParameters()->value(QStringLiteral("Source")),
                  QString::fromUtf8(each.source));
        EXPECT_EQ(alert->viewEventParameters()->value(QStringLiteral("Code")), 134060) << "the store's error";
        EXPECT_FALSE(overlayUp());
        EXPECT_FALSE(screen->isLoadingScreenVisible());
        EXPECT_FALSE(screen->refreshControl()->isRefreshing());
        const auto reports = analytics.usage().eventsNamed(QStringLiteral("e_error"));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.front().parameters.value(QStringLiteral("Notes")), QString::fromUtf8(each.notes));
        // The failure happens before any download is started.
        EXPECT_EQ(half->downloads, 0);
        dismissAlert();
        EXPECT_FALSE(shownAlert());
        // The spinner stays stopped after the alert is dismissed as well.
        EXPECT_FALSE(screen->refreshControl()->isRefreshing());
    }
}

TEST_F(LaterVisit, ALoginOnTheRefreshPathShowsTheOverlayAgain)
{
    open();
    ASSERT_FALSE(overlayUp());
    // Both fakes are set before the refresh so that the refresh path requires a login and its
    // download waits in a queue.
    manager->needsLogin = true;
    half->deferDownloads = true;
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    // Half a second lets the delayed refresh action run, and runPending then lets the login it
    // posts start.
    clock->advance(platform::seconds(0.5));
    clock->runPending();
    EXPECT_EQ(logins, 1);
    // After the login the flow starts again from the overlay, which the first load had taken down.
    EXPECT_TRUE(screen->isLoadingScreenVisible());
    EXPECT_TRUE(overlayUp());
    ASSERT_EQ(half->pendingDownloads.size(), 1u);
    // Running the queued download completes it, and the overlay and loading screen go away again.
    half->pendingDownloads.front()();
    settle();
    EXPECT_FALSE(screen->isLoadingScreenVisible());
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(half->downloads, 2);
}

TEST_F(LaterVisit, TheAllTileShowsTheCountTheDownloadStored)
{
    half->deferDownloads = true;
    open();
    ASSERT_EQ(half->pendingDownloads.size(), 1u);
    // The profile is stored while the download is still held back, so the All tile must read the
    // count present when the download finishes, not the count from open().
    storeProfile(QStringLiteral("1"), QStringLiteral("Me"), 1500000);
    half->pendingDownloads.front()();
    settle();
    EXPECT_EQ(tileValue(Kind::all), QStringLiteral("1,500,000"));
}

TEST_F(LaterVisit, ATimeFrameRecountsAndARefreshSelectsTheFirstAgain)
{
    // These extra downloads give the screen three time frames to offer.
    downloadsDaysAgo({2, 12, 33, 70});
    open();
    dismissAnyAlert();
    ASSERT_EQ(screen->timeFrames().size(), 3);
    ASSERT_TRUE(uik::drive::tapSegment(*screen->timeFrameSegmentControl(), 2));
    const auto change = lastEvent(QStringLiteral("a_followersTimeFrameChange"));
    ASSERT_TRUE(change);
    // The logged period is the day count of the frame that was tapped, not its segment index.
    EXPECT_EQ(change->parameters.value(QStringLiteral("Period")).toInt(), screen->timeFrames().at(2).days);
    // The logger writes a Bool as "Yes" or "No".
    EXPECT_EQ(change->parameters.value(QStringLiteral("Is default")).toString(), QStringLiteral("No"));
    // The widest frame also reaches edge 22, so Lost counts three.
    EXPECT_EQ(tileValue(Kind::lost), QStringLiteral("-3"));

    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    settle();
    // A refresh selects the first time frame again, whichever frame was selected before.
    EXPECT_EQ(screen->timeFrameSegmentControl()->selectedSegmentIndex(), 0);

    // Each screenshot starts from a freshly opened screen with one segment tapped.
    for (int segment = 0; segment < 3; ++segment) {
        open();
        dismissAnyAlert();
        ASSERT_TRUE(uik::drive::tapSegment(*screen->timeFrameSegmentControl(), segment));
        writeScreenShot(navigation, uik::DeviceProfile::phone(),
                        QStringLiteral("relationships_time_frame_segment_%1").arg(segment));
    }
}

/// Downloads 25 and 6 days ago, and two followers who have followed all along: nothing changed.
class QuietVisit : public RelationshipScreenTest
{
protected:
    QuietVisit()
    {
        downloadsDaysAgo({0, 6, 25});
        edge(QStringLiteral("10"), 1, 40);
        edge(QStringLiteral("11"), 1, 40);
        seenBefore();
    }
};

TEST_F(QuietVisit, ATimeFrameWithoutChangesKeepsTheListOfAllAndItsHeading)
{
    open();
    dismissAnyAlert();
    // With no changes in the frame, All is selected and keeps its heading.
    ASSERT_EQ(screen->mainFilter(), Kind::all);
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("All your followers"));
    for (int segment : {1, 0}) {
        SCOPED_TRACE(segment);
        ASSERT_TRUE(uik::drive::tapSegment(*screen->timeFrameSegmentControl(), segment));
        EXPECT_EQ(screen->mainFilter(), Kind::all);
        EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("All your followers"));
        EXPECT_EQ(rowCount(), 2);
        // When nothing changed, the variation label is left empty rather than showing 0.
        EXPECT_TRUE(screen->tile(Kind::all)->variationLabel()->text().isEmpty());
    }
}

TEST_F(LaterVisit, TheGroupPopUpShowsUntilTheWordCloudMarksTheGroupViewed)
{
    open();
    ASSERT_FALSE(screen->wordCloudGroups().isEmpty());
    const WordCloudGroup &group = screen->wordCloudGroups().first();
    // The test depends on the configured group named promo coming first.
    ASSERT_EQ(group.name, QStringLiteral("promo"));
    auto alert = shownAlert();
    ASSERT_TRUE(std::dynamic_pointer_cast<AlertImageViewController>(alert));
    EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("A new theme"));
    EXPECT_EQ(alert->textLabel()->text(), QStringLiteral("Try it"));
    dismissAlert();
    // Dismissing the group pop-up counts as one opening of the word cloud.
    EXPECT_EQ(wordCloudOpenings, 1);

    // Once the group is marked viewed in the theme context, the next load shows no pop-up for it.
    viewed_groups::updateViewedGroups(QStringList {group.name},
                                      ThemeContext {&clock.clock(), QTimeZone::utc(), std::nullopt, &config});
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    settle();
    EXPECT_FALSE(shownAlert());
}

TEST_F(RelationshipScreenTest, AFirstVisitWithChangesKeepsTheChangeTilesAtZeroAndPromotesTheWordCloud)
{
    // No seenBefore call here, so this is a first visit even though edges 20 and 30 changed.
    downloadsDaysAgo({0, 6, 25});
    edge(QStringLiteral("20"), 0, 40, 1);
    edge(QStringLiteral("30"), 1, 40, 1, 1);
    open();
    EXPECT_TRUE(screen->isFirstTime());
    for (const Kind kind : {Kind::started, Kind::recovered, Kind::lost}) {
        EXPECT_EQ(tileValue(kind), QStringLiteral("0"));
        EXPECT_EQ(screen->tile(kind)->backgroundName(), QStringLiteral("UserDetailTextBgSelected"));
    }
    EXPECT_EQ(screen->tile(Kind::all)->variationLabel()->text(), QString());
    // No relationship list exists, so row 0 holds the no-results cell with the first-time text.
    EXPECT_FALSE(screen->relationships());
    auto *empty = static_cast<NoResultsTableViewCell *>(
        screen->relationshipTableView()->cellForRow(uik::IndexPath {0, 0}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->noResultsLabel()->text(),
              relationship_texts::localized(QStringLiteral("Relationships.NoResults.FirstTime.Followers")));
    // The empty row is given a fixed height of 67.
    EXPECT_EQ(screen->relationshipTableView()->rectForRow(uik::IndexPath {0, 0}).height(), 67);

    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("Your followers are in"));
    dismissAlert();
    // The second pop-up waits for a delay after the first is dismissed: nothing at 3.5 s, and
    // shown by 4.5 s.
    clock->advance(platform::seconds(3.5));
    EXPECT_FALSE(shownAlert());
    clock->advance(platform::seconds(1));
    alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("Meet your top fans"));
    dismissAlert();
    EXPECT_EQ(wordCloudOpenings, 1);
    writeScreenShot(navigation, uik::DeviceProfile::phone(),
                    QStringLiteral("relationships_followers_first_visit"));
}

TEST_F(RelationshipScreenTest, WhileSignedOutTheEmptyListsTextFitsItsRow)
{
    // Nobody signs in: the list stays empty under the sign-in.
    manager->needsLogin = true;
    ShellHooks hooks = ShellHooks::shared();
    // A login hook that never calls its completion keeps the screen signed out.
    hooks.showLogin = [](int, const QSet<QString> &, ShellHooks::LoginCompletion) {
    };
    ShellHooks::install(std::move(hooks));
    open();
    auto *empty = static_cast<NoResultsTableViewCell *>(
        screen->relationshipTableView()->cellForRow(uik::IndexPath {0, 0}));
    ASSERT_TRUE(empty);
    const QRectF label = empty->noResultsLabel()->frame();
    const QRectF row = empty->contentView()->bounds();
    // The label keeps at least 8 points from each side of the row.
    EXPECT_GE(label.left(), row.left() + 8);
    EXPECT_LE(label.right(), row.right() - 8) << "the text runs past the row's right edge";
    EXPECT_EQ(row.width(), screen->relationshipTableView()->bounds().width());
}

TEST_F(RelationshipScreenTest, TheTilesTheListAndTheWordCloudButtonFollowAChangeOfSize)
{
    open();
    dismissAlert();
    window->setFrame(QRectF(0, 0, 320, 568));
    // Settling lets the layout that the new window size triggers run before frames are read.
    clock->settle();
    const qreal width = screen->view()->bounds().width();
    EXPECT_EQ(width, 320);
    EXPECT_EQ(screen->timeFrameSegmentControl()->frame().right(), width - 12);
    EXPECT_EQ(screen->tile(Kind::started)->frame().right(), width - 12);
    EXPECT_EQ(screen->relationshipTableView()->frame().width(), width);
    EXPECT_EQ(screen->relationshipTableView()->frame().bottom(), screen->view()->bounds().height());
    // The button may be absent, so its margin is checked only when it exists.
    if (screen->wordCloudButton()) {
        EXPECT_EQ(screen->wordCloudButton()->frame().right(), width - 20);
    }
}

TEST_F(RelationshipScreenTest, WithoutADelayTheFirstVisitPromotesNothing)
{
    // The value only takes effect after fetchAndActivate, which has to happen before open().
    configService->setValue(QStringLiteral("automaticPopupDelay"), QStringLiteral("0"));
    configuration->fetchAndActivate([](platform::OptionalError) {});
    open();
    ASSERT_TRUE(shownAlert());
    dismissAlert();
    // Even after 60 s, a zero delay means no second pop-up and no opening of the word cloud.
    clock->advance(platform::seconds(60));
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(wordCloudOpenings, 0);
    // No change at all: the All tile is selected and lists every follower.
    EXPECT_EQ(screen->mainFilter(), Kind::all);
}

TEST_F(RelationshipScreenTest, TheFollowingScreenForcesNoDownloadAndShowsNoPopUps)
{
    edge(QStringLiteral("40"), 1, 40, std::nullopt, std::nullopt, true);
    // The followers screen has loaded before: the shared manager holds the user's profile.
    manager->setProfile(me);
    open(QStringLiteral("Following"), false);
    EXPECT_EQ(screen->name(), QStringLiteral("following"));
    EXPECT_EQ(half->downloads, 0);
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(eventNames().contains(QStringLiteral("v_followingLoaded")));
    EXPECT_EQ(screen->tile(Kind::all)->titleLabel()->text(), QStringLiteral("Following"));
    EXPECT_EQ(rowCount(), 1);

    // With rows on view, a refresh downloads.
    screen->refreshControl()->sendActions(uik::UIControl::valueChanged);
    settle();
    EXPECT_EQ(half->downloads, 1);
    writeScreenShot(navigation, uik::DeviceProfile::phone(), QStringLiteral("relationships_following"));
}

TEST_F(RelationshipScreenTest, TheWordCloudButtonLogsAndOpensTheWordCloud)
{
    open();
    ASSERT_TRUE(screen->wordCloudButton());
    EXPECT_EQ(screen->wordCloudButton()->currentTitle(), QStringLiteral("Word cloud"));
    dismissAlert();
    analytics.usage().clear();
    ASSERT_TRUE(uik::drive::tap(*screen->wordCloudButton()));
    // The tap logs exactly this one event and nothing else.
    EXPECT_EQ(eventNames(), QStringList {QStringLiteral("a_followersWordCloudButton")});
    EXPECT_EQ(wordCloudOpenings, 1);
}

TEST(RelationshipTexts, FormatTheTilesInTheLocale)
{
    // A US English default makes commas the group separator; the C locale is restored at the end
    // so that later tests see their usual default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(relationship_texts::totalText(1234567), QStringLiteral("1,234,567"));
    // changeText adds no group separators, unlike variationText, which gives +1,500.
    EXPECT_EQ(relationship_texts::changeText(1500, QLatin1Char('+')), QStringLiteral("+1500"));
    // Zero is shown without a sign.
    EXPECT_EQ(relationship_texts::changeText(0, QLatin1Char('-')), QStringLiteral("0"));
    EXPECT_EQ(relationship_texts::variationText(-1), QStringLiteral("-1"));
    EXPECT_EQ(relationship_texts::variationText(1500), QStringLiteral("+1,500"));
    QLocale::setDefault(QLocale::c());
}

/// Every key the screens show has an English text.
TEST(RelationshipTexts, EveryKeyHasAnEnglishText)
{
    ScopedPreferredLanguages languages {QStringList {QStringLiteral("en")}};
    QStringList keys {QStringLiteral("Relationships.New.Title"),
                      QStringLiteral("Relationships.Recovered.Title"),
                      QStringLiteral("Relationships.Lost.Title"),
                      QStringLiteral("Relationships.ShowButton.All"),
                      QStringLiteral("Relationships.ShowButton"),
                      QStringLiteral("Relationships.TimeFrameSegment.Text"),
                      QStringLiteral("Relationships.TimeFrameSegment.Text.First"),
                      QStringLiteral("Relationships.NoResults"),
                      QStringLiteral("Relationships.SuspendedOrDeletedUser"),
                      QStringLiteral("Relationships.Change.LostToRecovered"),
                      QStringLiteral("Relationships.Change.RecoveredToLost"),
                      QStringLiteral("Relationships.Change.NewToLost"),
                      QStringLiteral("Relationships.Following.Text"),
                      QStringLiteral("Relationships.Followers.Text"),
                      QStringLiteral("Relationships.FirstTimePopup.Text"),
                      QStringLiteral("Relationships.FirstTimePopup.Title"),
                      QStringLiteral("WordCloud.PromoPopup.Text"),
                      QStringLiteral("WordCloud.PromoPopup.Title")};
    // Each direction adds its total title, its first-time empty text and one title per filter.
    for (const QString &direction : {QStringLiteral("Followers"), QStringLiteral("Following")}) {
        keys << QStringLiteral("Relationships.Total.Title.") + direction
             << QStringLiteral("Relationships.NoResults.FirstTime.") + direction;
        for (const QString &filter : {QStringLiteral("All"), QStringLiteral("New"),
                                      QStringLiteral("Recovered"), QStringLiteral("Lost")})
            keys << QStringLiteral("Relationships.Title.%1.%2").arg(filter, direction);
    }
    for (const QString &key : keys) {
        const QString text = relationship_texts::localized(key);
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        // A lookup that fell back to the key itself would pass the empty check, so the text must
        // also differ from the key.
        EXPECT_NE(text, key) << key.toStdString();
    }
}

} // namespace
} // namespace velmorant::test
