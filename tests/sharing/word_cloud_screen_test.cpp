/*
 * Tests the word-cloud sharing screen at three levels. First come the pure helpers that turn
 * ranked fans into weighted words and tags, pick a strip item from a deep-link component and swap
 * message hashtags. Then comes the screen itself on the fixture's fakes, and last the screen
 * inside the tab bar. Every screen test runs on the virtual clock, so each step that queues work
 * is followed by clock->settle() or clock->advance() before anything is asserted. Fan loads are
 * answered either by hand through manager->answer or at once through autoAnswer. Counts of
 * manager->loads and analytics events prove how many times the screen loaded and rendered.
 */
#include "core/utils/localized_string.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_switch.h"
#include "platform/qtuikit/ui_text_view.h"
#include "sharing/themes/group_popup.h"
#include "sharing/wordcloud_screen/fan_words.h"
#include "sharing/wordcloud_screen/variant_message.h"
#include "sharing/wordcloud_screen/word_cloud_scenes.h"
#include "sharing/wordcloud_screen/word_cloud_variant_collection_view_cell.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "support/gallery.h"
#include "support/ink.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/controls/styled_segmented_control.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/style/app_ui.h"
#include "word_cloud_screen_fixture.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTextEdit>

using namespace velmorant;
namespace uik = platform::uik;
namespace drive = platform::uik::drive;
using test::rankedFans;

namespace {

// The app's own hashtag, passed to swapHashtags as its fixed anchor; the selection test also cuts
// the expected extra hashtags out of the message from just after it.
const QString AppHashtag = QStringLiteral("#corvanthes");

// Collects each word's value in list order, so a whole weight sequence can be compared in one
// expectation.
QList<double> weights(const WordList &words)
{
    QList<double> result;
    for (const auto &word : words)
        result.append(word->value);
    return result;
}

// Collects each word's text in order; used both to see which fans became words and to build
// expected tag strings.
QStringList texts(const WordList &words)
{
    QStringList result;
    for (const auto &word : words)
        result.append(word->text);
    return result;
}

// The words, tags and message of the screen, without a screen.

TEST(FanWords, WeightsFollowThePositionAmongTheNamedFans)
{
    // Weights by position among named fans: 10, 8, 7, 6, two 5s, three 4s, five 3s, then the loops
    // add eleven 2s and five 1.5s, 30 values in all.
    QList<double> expected {10, 8, 7, 6, 5, 5, 4, 4, 4, 3, 3, 3, 3, 3};
    for (int i = 0; i < 11; ++i)
        expected.append(2);
    for (int i = 0; i < 5; ++i)
        expected.append(1.5);
    // Thirty fans, all named, so every position yields a word.
    const WordList thirty = fan_words::makeWords(rankedFans(30));
    EXPECT_EQ(weights(thirty), expected);
    EXPECT_EQ(thirty.first()->text, QStringLiteral("@fan1"));
    EXPECT_EQ(thirty.first()->fontName, QStringLiteral("HelveticaNeue-CondensedBold"));
    EXPECT_EQ(thirty.first()->pointSize, 0);
    EXPECT_FALSE(thirty.first()->isWordOrientationVertical);

    // A fan without a user name leaves no word and no gap: the next one takes its weight.
    const WordList skipped = fan_words::makeWords(rankedFans(5, {1}));
    // Index 1 is unnamed, so four words remain and @fan3 takes the second weight, 8, not 7.
    EXPECT_EQ(texts(skipped), (QStringList {"@fan1", "@fan3", "@fan4", "@fan5"}));
    EXPECT_EQ(weights(skipped), (QList<double> {10, 8, 7, 6}));
    // When no fan has a name the result is an empty list.
    EXPECT_TRUE(fan_words::makeWords(rankedFans(3, {0, 1, 2})).isEmpty());
}

TEST(FanWords, TagsAreTheFirstWordsUpToTheLimit)
{
    // Each row gives the number of named fans, the tag limit and how many leading words the tags
    // should hold. That count is the smaller of the first two: 12 words at limit 10 give 10, 8
    // words at limit 5 give 5, and a limit of 0 gives an empty string.
    const struct
    {
        int words;
        int limit;
        int tags;
    } rows[] = {{12, 10, 10}, {8, 10, 8}, {8, 5, 5}, {10, 10, 10}, {3, 0, 0}};
    for (const auto &row : rows) {
        const WordList words = fan_words::makeWords(rankedFans(row.words));
        const QString tags = fan_words::tagString(words, row.limit);
        // The produced tag string is traced so a failing row can be told apart.
        SCOPED_TRACE(tags.toStdString());
        // The expected tags are the first `tags` word texts joined by single blanks.
        EXPECT_EQ(tags, texts(words).mid(0, row.tags).join(' '));
    }
}

TEST(VariantMessage, HashtagsAreSwappedAsWholeWordsWhereverTheyStand)
{
    // Each row holds the text, the hashtags to add, the previous item's hashtags to take out, and
    // the text expected back.
    const struct
    {
        const char *text;
        QStringList added;
        QStringList previous;
        const char *expected;
    } rows[] = {
        // In the middle, with the blank after it.
        {"Fans #corvanthes #a #b Retweet!", {"#c"}, {"#a", "#b"}, "Fans #corvanthes #c Retweet!"},
        // Ending the text (no blank after it): taken out too, with the blank before it.
        {"Fans #corvanthes #a", {"#c"}, {"#a"}, "Fans #corvanthes #c"},
        {"Fans #corvanthes #a #b", {"#a", "#b"}, {"#a", "#b"}, "Fans #corvanthes #a #b"},
        // Only whole words: a longer hashtag that starts alike stays.
        {"Fans #corvanthes #ab #a", {}, {"#a"}, "Fans #corvanthes #ab"},
        {"#a Fans #corvanthes", {"#b"}, {"#a"}, "Fans #corvanthes #b"},
        // No new hashtags: the old ones go and nothing is trimmed or inserted.
        {"Fans #corvanthes #a  ", {}, {"#a"}, "Fans #corvanthes  "},
        // The typed hashtag of a user goes only when it is one of them.
        {"#mine Fans #corvanthes", {"#x"}, {}, "#mine Fans #corvanthes #x"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // In every row the added hashtags land right after the app hashtag, even when the removed
        // one stood before it, as in the "#a Fans #corvanthes" row.
        EXPECT_EQ(
            variant_message::swapHashtags(QString::fromUtf8(row.text), row.added, row.previous, AppHashtag),
            QString::fromUtf8(row.expected));
    }
}

TEST(VariantMessage, ADeepLinkNamesAStripItemByItsIndex)
{
    // Each row pairs a deep-link path component with the strip index it should pick among five
    // items. Only the plain digits 0 to 4 are taken; "5" and "7" are past the end. Signed,
    // non-numeric, empty, absent and too-large values all fall back to item 0.
    const struct
    {
        std::optional<QString> component;
        int chosen;
    } rows[] = {{"3", 3},
                {"0", 0},
                {"4", 4},
                {"5", 0},
                {"7", 0},
                {"-1", 0},
                {"x", 0},
                {"+2", 0},
                {"", 0},
                {std::nullopt, 0},
                {"99999999999999999999", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.component.value_or("none").toStdString());
        // The count of 5 matches the five strip items the fixture configures.
        EXPECT_EQ(variant_message::chosenItemIndex(row.component, 5), row.chosen);
    }
}

TEST(WordCloudTexts, EveryKeyTheScreenShowsHasAnEnglishText)
{
    // English is forced, so each key must resolve to a text that is non-empty and differs from the
    // key itself.
    test::ScopedPreferredLanguages english {QStringList {QStringLiteral("en")}};
    for (const char *key :
         {"WordCloud.Help.Title", "WordCloud.Help.Text", "PublishFanMedia.Done", "PublishFanMedia.Message",
          "PublishFanMedia.Message.CTA.Retweet", "PublishMedia.TagSwitch", "PublishMedia.Message.Placeholder",
          "PublishMedia.UnavailableDirectPublication.Twitter", "AppFeature.WordCloud.Name"}) {
        const QString text = getLocalizedString(QString::fromLatin1(key));
        EXPECT_FALSE(text.isEmpty()) << key;
        EXPECT_NE(text, QString::fromLatin1(key));
    }
    // The publish-button key is looked up with a name argument and a platform; the test only
    // checks that the result is not the platform-suffixed key name.
    EXPECT_NE(getLocalizedString(QStringLiteral("PublishMedia.PublishBtutton"), QStringLiteral("Velmorant"),
                                 {Platform::twitter}),
              QStringLiteral("PublishMedia.PublishBtutton.Twitter"));
}

// The screen.

using WordCloudScreen = test::WordCloudScreenTest;

// The preload is answered before any view exists, which fills the words but builds no strip items.
// The first showing then renders the five items from the stored words without a new load. A
// further loadIfNeeded and viewWillAppear keep both the load count and the content event count at
// one.
TEST_F(WordCloudScreen, ThePreloadLoadsTheNextAppearanceShowsAndLaterOnesKeepThePicture)
{
    auto screen = makeScreen();
    EXPECT_EQ(screen->name(), QStringLiteral("wordCloud"));
    screen->preloadContent();
    ASSERT_EQ(manager->loads.size(), 1);
    // The preload asks for 64 visible fans.
    EXPECT_EQ(manager->loads.first().visibleCount, 64);
    EXPECT_FALSE(screen->isViewLoaded()) << "the preload builds no view";
    EXPECT_FALSE(overlayOnScreen());
    // Answered by hand while the screen has no view.
    manager->answer(rankedFans(64), 64);
    ASSERT_TRUE(screen->words());
    EXPECT_EQ(screen->words()->size(), 64);
    EXPECT_TRUE(screen->variants().isEmpty()) << "nothing is shown before the view is";

    showScreen(screen);
    // Once the content is shown this flag is false; the end of the test checks that later
    // appearances render nothing more.
    EXPECT_FALSE(screen->dataShouldBeShown());
    EXPECT_FALSE(overlayOnScreen());
    // Five strip items with one group entry each; the configured custom group "Promo" comes first
    // and its first item is selected.
    EXPECT_EQ(screen->variants().size(), 5);
    EXPECT_EQ(screen->variantGroups().size(), 5);
    EXPECT_EQ(screen->variantGroups().first().name, QStringLiteral("Promo"));
    EXPECT_EQ(selectedItem(*screen), 0);
    // The title is the selected item's group title from the customWordCloud configuration.
    EXPECT_EQ(screen->title(), QStringLiteral("Promo fans"));
    ASSERT_TRUE(screen->publishMediaProperties.photo);
    // The picture to publish is 1200 by 1200, and it is also on view in the picture view.
    EXPECT_EQ(screen->publishMediaProperties.photo->size(), QSizeF(1200, 1200));
    EXPECT_TRUE(screen->pictureView()->image().has_value());
    EXPECT_TRUE(screen->publishButton()->isControlEnabled());
    // There is one content event. Its "Total words" is the 64 loaded fans, and its "Excluded
    // words" is only checked to lie from 0 to 63.
    const auto content = events(QStringLiteral("v_wordCloudContent"));
    ASSERT_EQ(content.size(), 1);
    EXPECT_EQ(content.first().parameters.value("Total words").toInt(), 64);
    const int excluded = content.first().parameters.value("Excluded words").toInt();
    EXPECT_GE(excluded, 0);
    EXPECT_LT(excluded, 64);
    // Every group it showed is marked viewed, so the followers screen's pop-up stays away.
    for (const auto &group : screen->variantGroups())
        EXPECT_TRUE(viewed_groups::isViewed(group)) << group.name.toStdString();

    // Later appearances load and show nothing more.
    screen->loadIfNeeded();
    // Another appearance after content is shown; settling the clock lets any queued step run
    // before counting.
    screen->viewWillAppear(false);
    clock->settle();
    EXPECT_EQ(manager->loads.size(), 1);
    EXPECT_EQ(events(QStringLiteral("v_wordCloudContent")).size(), 1);
    EXPECT_FALSE(overlayOnScreen());
}

// While the manager reports a download in progress, showing the screen puts up the loading overlay
// instead of content. Once the flag drops and the pending preload is answered, the overlay goes
// and the content is rendered once from that single load.
TEST_F(WordCloudScreen, ASecondAppearanceDuringTheDownloadWaitsForItsEnd)
{
    auto screen = makeScreen();
    screen->preloadContent();
    manager->setDownloadingData(true);
    showScreen(screen);
    EXPECT_TRUE(overlayOnScreen()) << "the overlay shows the download's progress";
    EXPECT_TRUE(screen->variants().isEmpty());

    manager->setDownloadingData(false);
    manager->answer(rankedFans(20), 20);
    clock->settle();
    EXPECT_FALSE(overlayOnScreen());
    EXPECT_EQ(screen->variants().size(), 5);
    EXPECT_EQ(events(QStringLiteral("v_wordCloudContent")).size(), 1);
    EXPECT_EQ(manager->loads.size(), 1);
}

// Showing the screen with no answer yet puts up the overlay; the answer then arrives as an error
// with no fans.
TEST_F(WordCloudScreen, AFailedLoadShowsTheErrorAndNothingElseForGood)
{
    auto screen = makeScreen();
    showScreen(screen);
    EXPECT_TRUE(overlayOnScreen());
    manager->answer(
        {}, 0, platform::Error {QStringLiteral("NSURLErrorDomain"), -1009, QStringLiteral("offline"), {}});
    clock->settle();
    EXPECT_FALSE(overlayOnScreen());
    EXPECT_TRUE(std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed())) << "the error alert";
    const auto errors = events(QStringLiteral("e_error"));
    ASSERT_FALSE(errors.isEmpty());
    // The error event names the screen as its source and the fan load as its note.
    EXPECT_EQ(errors.first().parameters.value("Source"), QStringLiteral("wordCloud"));
    EXPECT_EQ(errors.first().parameters.value("Notes"), QStringLiteral("User content data retrieval"));
    // After the failure the screen keeps neither words nor a photo.
    EXPECT_FALSE(screen->words());
    EXPECT_FALSE(screen->publishMediaProperties.photo);

    // No retry: the next appearances only run the showing step, which has nothing to show.
    for (int i = 0; i < 3; ++i) {
        screen->viewWillAppear(false);
        clock->settle();
    }
    EXPECT_EQ(manager->loads.size(), 1);
    EXPECT_TRUE(screen->variants().isEmpty());
    EXPECT_TRUE(events(QStringLiteral("v_wordCloudContent")).isEmpty());
}

TEST_F(WordCloudScreen, AFailedLoadStopsThePublishButtonsBusyMarkWhetherTheViewCameBeforeOrAfter)
{
    // Both orders are run: the failure answered while on view, and the failure answered in the
    // preload before the view exists. The load list is cleared each round, so answer() reaches
    // this round's load.
    for (const bool preloaded : {false, true}) {
        SCOPED_TRACE(preloaded ? "failed in the tab bar's preload" : "failed on view");
        manager->loads.clear();
        auto screen = makeScreen();
        if (preloaded)
            screen->preloadContent();
        else
            showScreen(screen);
        manager->answer(
            {}, 0,
            platform::Error {QStringLiteral("NSURLErrorDomain"), -1009, QStringLiteral("offline"), {}});
        clock->settle();
        if (preloaded)
            showScreen(screen);
        // The checks come after a long clock advance, so any queued step has run before the busy
        // mark is looked at.
        clock->advance(platform::seconds(30));
        EXPECT_FALSE(screen->publishButtonActivityIndicatorView()->isAnimating());
        EXPECT_FALSE(screen->publishButton()->isControlEnabled()) << "nothing to publish";
        auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
        ASSERT_TRUE(alert) << "the error alert";
        // Tapping the alert's button dismisses it, so the next round starts with nothing
        // displayed.
        ASSERT_TRUE(drive::tap(*alert->button()));
        clock->settle();
    }
}

// A successful answer with no fans still renders a 1200 by 1200 picture, black at its centre, and
// leaves publishing enabled, though no strip items appear.
TEST_F(WordCloudScreen, NoFansGiveABlackPictureAndFansWithoutNamesNoContent)
{
    auto screen = makeScreen();
    showScreen(screen);
    manager->answer({}, 0);
    clock->settle();
    ASSERT_TRUE(screen->publishMediaProperties.photo);
    const QImage black = screen->publishMediaProperties.photo->bitmap();
    EXPECT_EQ(black.size(), QSize(1200, 1200));
    EXPECT_EQ(black.pixelColor(600, 600), QColor(Qt::black));
    EXPECT_TRUE(screen->publishButton()->isControlEnabled());
    EXPECT_TRUE(screen->variants().isEmpty());

    auto unnamed = makeScreen();
    // A second screen whose four fans are all unnamed gets an empty word list, no overlay and no
    // items. Its message view must show exactly the message in publishMediaProperties.
    manager->autoAnswer = test::FakeFanManager::Answer {rankedFans(4, {0, 1, 2, 3}), 4};
    showScreen(unnamed);
    ASSERT_TRUE(unnamed->words());
    EXPECT_TRUE(unnamed->words()->isEmpty());
    EXPECT_FALSE(overlayOnScreen());
    EXPECT_TRUE(unnamed->variants().isEmpty());
    EXPECT_EQ(unnamed->messageTextView()->text(), unnamed->publishMediaProperties.message.value_or("?"));
}

TEST_F(WordCloudScreen, TheMessageCarriesTheItemsHashtagsAndTheFirstFansAsTags)
{
    // Twelve fans, more than the ten tags the message takes.
    auto screen = shownScreen(12);
    const QString text = screen->messageTextView()->text();
    // The first item's own hashtags follow the app's; the group's are not used for it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Here are my top fans! #corvanthes #love #fans Retweet")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("#promo")));
    const QString tags = QStringLiteral("@fan1 @fan2 @fan3 @fan4 @fan5 @fan6 @fan7 @fan8 @fan9 @fan10");
    EXPECT_EQ(screen->publishMediaProperties.tagString, tags);
    // The tags end the message, joined to it by a blank.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" ") + tags));
    EXPECT_FALSE(screen->addTagsSwitch()->isHidden());
    EXPECT_TRUE(screen->addTagsSwitch()->isOn());
    EXPECT_EQ(screen->addTagsSwitchLabel()->text(), QStringLiteral("Tag my fans"));

    // The switch takes the tags out of the text on view and puts them back.
    ASSERT_TRUE(drive::tap(*screen->addTagsSwitch()));
    // With the switch off no @ tag is left in the text, and the switch's stored state follows the
    // tap.
    EXPECT_FALSE(screen->messageTextView()->text().contains(QStringLiteral("@fan")));
    EXPECT_FALSE(screen->publicationViews.addTagsSwitch->isOn);
    ASSERT_TRUE(drive::tap(*screen->addTagsSwitch()));
    // A second tap puts the same ten tags back at the end.
    EXPECT_TRUE(screen->messageTextView()->text().endsWith(tags));
}

TEST_F(WordCloudScreen, SelectingAnotherItemSwapsTheHashtagsAndAStaleStepIsIgnored)
{
    // No call to action and no tags: the hashtags end the message, where they once stayed behind.
    service->set(QStringLiteral("publishFanMediaTextStructure"), QStringLiteral("%text@ %hashtags@"));
    // A tag limit of 0 also hides the tag switch, as checked below.
    service->set(QStringLiteral("publishMediaMaxTagCount"), QStringLiteral("0"));
    auto screen = shownScreen(30);
    uik::UICollectionView &strip = *screen->variantCollectionView();
    EXPECT_EQ(screen->messageTextView()->text(),
              QStringLiteral("Here are my top fans! #corvanthes #love #fans"));
    EXPECT_TRUE(screen->addTagsSwitch()->isHidden());

    // Item 1 has no hashtags of its own, so it gets its group's #promo.
    const QString withGroupTags = QStringLiteral("Here are my top fans! #corvanthes #promo");
    // Each step selects an item and gives the message and title expected after it. The last two
    // steps both select item 1, so reselecting the current item must leave the text as it is.
    const struct
    {
        int item;
        QString text;
        QString title;
    } steps[] = {{1, withGroupTags, "Promo fans"},
                 {0, "Here are my top fans! #corvanthes #love #fans", "Promo fans"},
                 {1, withGroupTags, "Promo fans"},
                 {1, withGroupTags, "Promo fans"}};
    for (const auto &step : steps) {
        ASSERT_TRUE(drive::select(strip, {0, step.item}));
        clock->settle();
        EXPECT_EQ(screen->messageTextView()->text(), step.text) << step.item;
        EXPECT_EQ(screen->title(), step.title);
        // The additional hashtags must equal the text after the app hashtag and its blank: "#love
        // #fans" for item 0, "#promo" for item 1.
        EXPECT_EQ(screen->additionalHashtags().value_or(QStringList()).join(' '),
                  step.text.mid(step.text.indexOf(AppHashtag) + AppHashtag.size() + 1));
    }
    const auto selections = events(QStringLiteral("a_wordCloudSelectVariant"));
    // Four selections log four events, the reselection included, and the first carries index 1.
    ASSERT_EQ(selections.size(), 4);
    EXPECT_EQ(selections.first().parameters.value("Index").toInt(), 1);

    // A render whose hashtag step is still queued when the selection moves on: only the newer one applies.
    const QString before = screen->messageTextView()->text();
    // Selects item 0 without going through the delegate and calls didSelectItem directly to queue
    // its hashtag step. The selection moves to item 1 before the clock runs, so the queued step
    // finds another item selected and must change nothing.
    strip.selectItem(uik::IndexPath {0, 0}, false, uik::UICollectionView::none);
    screen->didSelectItem(strip, {0, 0});
    strip.selectItem(uik::IndexPath {0, 1}, false, uik::UICollectionView::none);
    clock->settle();
    EXPECT_EQ(screen->messageTextView()->text(), before) << "the step of item 0 found item 1 selected";
}

TEST_F(WordCloudScreen, TheSelectedStripCellIsFramedInThePrimaryColourOverItsThumbnailTheOthersInTheSecondary)
{
    auto screen = shownScreen(64);
    uik::UICollectionView &strip = *screen->variantCollectionView();
    const QColor primary = AppUI::color(AppUI::PaletteColor::primary);
    const QColor secondary = AppUI::color(AppUI::PaletteColor::secondary);
    // What the window shows one point inside a cell's left edge, halfway down, where the thumbnail fills
    // the cell under its border.
    const auto edgeOf = [&](int item) {
        // A cell that is not on screen gives an invalid colour, which matches neither expectation.
        const uik::UICollectionViewCell *cell = strip.cellForItem({0, item});
        if (!cell)
            return QColor();
        // The point one unit inside the cell's left edge is mapped into window coordinates, and a
        // single pixel of the window is grabbed there.
        const QPoint at = cell->mapTo(window.get(), QPoint(1, cell->height() / 2));
        return window->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    };
    // At the start item 0 is selected and framed in primary, and its neighbour is framed in
    // secondary.
    ASSERT_EQ(selectedItem(*screen), 0);
    EXPECT_EQ(edgeOf(0), primary);
    EXPECT_EQ(edgeOf(1), secondary);

    ASSERT_TRUE(drive::select(strip, {0, 1}));
    clock->settle();
    EXPECT_EQ(edgeOf(0), secondary);
    EXPECT_EQ(edgeOf(1), primary);
}

// Each row gives deep-link path components and the item they should select. A leading "photo" is
// taken as the type before the index "3". "video", an index past the end, a negative or
// non-numeric component, or no components at all leave item 0.
TEST_F(WordCloudScreen, DeepLinksChooseTheTypeAndTheItem)
{
    const struct
    {
        QStringList components;
        int item;
        QStringList left;
    } rows[] = {
        {{"photo", "3"}, 3, {}}, {{"3"}, 3, {}},   {{"video"}, 0, {}}, {{"7"}, 0, {}},
        {{"-1"}, 0, {}},         {{"abc"}, 0, {}}, {{}, 0, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.components.join('/').toStdString());
        // Cleared first, so a row starts with only its own components.
        DeepLinkManager::shared().clear();
        DeepLinkManager::shared().addPathComponents(row.components);
        auto screen = shownScreen(10);
        ASSERT_EQ(screen->variants().size(), 5);
        EXPECT_EQ(selectedItem(*screen), row.item);
        EXPECT_EQ(screen->typeSegmentedControl()->selectedSegmentIndex(), 0);
        EXPECT_TRUE(screen->typeSegmentedControl()->isHidden()) << "photos only: no choice of type";
        // Every row's components are fully used up, including ones that chose nothing.
        EXPECT_FALSE(DeepLinkManager::shared().getNextPathComponent()) << "the link was used up";
    }
}

TEST_F(WordCloudScreen, RefreshHidesThePictureLaysTheWordsOutAnewAndShowsItAgain)
{
    auto screen = shownScreen(64);
    // The first render filled the layout cache, which the fixture clears before and after each
    // test.
    ASSERT_FALSE(WordCloud::layoutCache().isEmpty());
    const QImage first = screen->publishMediaProperties.photo->bitmap();

    // The refresh tap hides the picture at once and logs its event.
    ASSERT_TRUE(drive::tap(*screen->refreshButton()));
    EXPECT_TRUE(screen->pictureView()->isHidden());
    EXPECT_EQ(events(QStringLiteral("a_wordCloudRefreshButton")).size(), 1);
    // The picture is still hidden at 0.29 s and back on view by 0.31 s after the tap.
    clock->advance(platform::seconds(0.29));
    EXPECT_TRUE(screen->pictureView()->isHidden());
    clock->advance(platform::seconds(0.02));
    EXPECT_FALSE(screen->pictureView()->isHidden());
    clock->settle();
    ASSERT_TRUE(screen->publishMediaProperties.photo);
    // The new bitmap differs from the first and a second content event is logged. The picture view
    // shows the same bitmap that will be published.
    EXPECT_NE(screen->publishMediaProperties.photo->bitmap(), first) << "a new layout";
    EXPECT_EQ(events(QStringLiteral("v_wordCloudContent")).size(), 2);
    EXPECT_EQ(screen->pictureView()->image()->image().bitmap(),
              screen->publishMediaProperties.photo->bitmap());
}

TEST_F(WordCloudScreen, TheScreenFollowsAChangeOfItsSize)
{
    auto screen = shownScreen(8);
    // Checks the layout at one width: the picture and publish button are centred, and the corner
    // buttons stay within the width without covering the picture.
    const auto fills = [&](qreal width) {
        EXPECT_EQ(screen->view()->bounds().width(), width);
        const QRectF picture = screen->pictureView()->frame();
        EXPECT_EQ(picture.left(), width - picture.right()) << "the picture stays in the middle";
        const QRectF publish = screen->publishButton()->frame();
        EXPECT_EQ(publish.left(), width - publish.right());
        EXPECT_LE(publish.right(), width);
        // The corner buttons cover none of the words, and stay on view.
        for (const QRectF button : {screen->helpButton()->frame(), screen->refreshButton()->frame()}) {
            EXPECT_FALSE(button.intersects(picture));
            EXPECT_GE(button.left(), 0);
            EXPECT_LE(button.right(), width);
        }
        // The message shows whole lines: none is cut by the bottom edge until it scrolls, which would leave
        // ink there.
        uik::UITextView &message = *screen->messageTextView();
        // The text is long enough to need scrolling, so a cut last line would show ink at the
        // bottom edge.
        message.setText(
            QStringLiteral("Here are my top fans! #corvanthes #love #fans Retweet if you made it! "
                           "@fan1 @fan2 @fan3 @fan4 @fan5 @fan6 @fan7 @fan8 @fan9 @fan10"));
        clock->settle();
        ASSERT_GT(message.contentSize().height(), message.bounds().height()) << "the message needs to scroll";
        // Scrolled to the top, the lowest ink must stay above the message's bottom edge.
        message.setContentOffset(QPointF(0, 0));
        const QRectF ink = test::inkOf(message);
        EXPECT_LT(ink.bottom(), message.bounds().height());
        // The message view lies inside its background box.
        EXPECT_TRUE(screen->messageBackgroundImageView()->frame().contains(message.frame()));
    };
    // Checked at the starting width of 375, then again after the window is resized to 320 by 568.
    fills(375);
    window->setFrame(QRectF(0, 0, 320, 568));
    clock->settle();
    fills(320);
}

// The room right of the lines, inside the message's box, is the message's: a click there edits at the
// line's end.
TEST_F(WordCloudScreen, AClickAnywhereInTheMessagesBoxEditsTheTextAtTheNearestPlace)
{
    auto screen = shownScreen(8);
    uik::UITextView &message = *screen->messageTextView();
    uik::UIView &box = *screen->messageBackgroundImageView();
    const QString text = QStringLiteral("alpha\nbeta gamma\ndelta");
    message.setText(text);
    const QRectF boxBounds = box.bounds();
    // Caret positions in "alpha\nbeta gamma\ndelta": 6 starts the second line and 17 the third, 2
    // is after "al" and 19 after "de".
    const qreal secondLine = test::caretOn(box, message, 6).center().y();
    const qreal thirdLine = test::caretOn(box, message, 17).center().y();
    const qreal afterAl = test::caretOn(box, message, 2).center().x();
    const qreal afterDe = test::caretOn(box, message, 19).center().x();
    // Each click has a name, a point in the box's coordinates and the caret index expected. The
    // top edge above "al" gives 2 and the room right of the second line gives its end, 16. The
    // bottom edge below "de" gives 19 and the left margin of the third line gives its start, 17.
    test::expectClicksEditAtTheNearestPlace(
        message, box, text,
        {{"on the box's top edge", {afterAl, 1}, 2},
         {"right of the second line", {boxBounds.width() - 6, secondLine}, 16},
         {"on the box's bottom edge", {afterDe, boxBounds.height() - 1}, 19},
         {"left of the third line", {boxBounds.left() + 14, thirdLine}, 17}});
}

TEST_F(WordCloudScreen, HelpExplainsTheScreen)
{
    // The help tap logs its event and opens an alert whose text is the localized help text.
    auto screen = shownScreen(10);
    ASSERT_TRUE(drive::tap(*screen->helpButton()));
    EXPECT_EQ(events(QStringLiteral("a_wordCloudHelpButton")).size(), 1);
    auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("Your word cloud"));
    EXPECT_EQ(alert->textLabel()->text(), getLocalizedString(QStringLiteral("WordCloud.Help.Text")));
}

TEST_F(WordCloudScreen, WritesItsPictureAndAContactSheetOfTheStrip)
{
    // Answers are set before the screenshot because writing it shows the screen, which loads the
    // fans.
    manager->autoAnswer = test::FakeFanManager::Answer {rankedFans(64), 64};
    auto screen = makeScreen();
    const QString shot
        = test::writeScreenShot(screen, uik::DeviceProfile::phone(), QStringLiteral("word_cloud_screen"));
    EXPECT_FALSE(shot.isEmpty());
    ASSERT_EQ(screen->variants().size(), 5);

    // Every item's thumbnail side by side, as the strip's cells draw them.
    uik::UIView sheet(QRectF(0, 0, 5 * 168 + 8, 176));
    sheet.setBackgroundColor(Qt::white);
    for (int i = 0; i < 5; ++i) {
        // Cells come straight from the screen's data-source method, the same way the strip asks
        // for them.
        uik::UICollectionViewCell *cell = screen->cellForItem(*screen->variantCollectionView(), {0, i});
        auto *thumbnail = dynamic_cast<WordCloudVariantCollectionViewCell *>(cell);
        ASSERT_TRUE(thumbnail);
        EXPECT_FALSE(thumbnail->activityIndicatorView()->isAnimating());
        ASSERT_TRUE(thumbnail->imageView()->image());
        EXPECT_LT(thumbnail->imageView()->image()->image().bitmap().width(), 1200)
            << "a thumbnail keeps its cell's pixels, not the whole picture";
        // Each cell is moved onto the sheet; only the first is marked selected, so both frame
        // colours show.
        sheet.addSubview(thumbnail);
        thumbnail->setFrame(QRectF(8 + 168 * i, 8, 160, 160));
        thumbnail->setSelected(i == 0);
    }
    EXPECT_FALSE(test::writeGalleryShot(sheet, QStringLiteral("word_cloud_strip")).isEmpty());
}

TEST_F(WordCloudScreen, APublicationEndsWithTheDoneAlertThenTheFirstFeatureMilestone)
{
    auto screen = shownScreen(10);
    // An unsuccessful publication displays nothing.
    screen->showPublishedAlert(false);
    EXPECT_FALSE(displayed()) << "failures are the publication's to report";
    screen->showPublishedAlert(true);
    auto alert = std::dynamic_pointer_cast<AlertViewControllerSwift>(displayed());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textLabel()->text(),
              QStringLiteral("Your word cloud is on Twitter. Thank you for sharing it!"));
    EXPECT_TRUE(milestones.isEmpty());
    // The alert's entrance has to finish before its button is tapped.
    waitForPopUpEntrance();
    ASSERT_TRUE(drive::tap(*alert->button()));
    clock->settle();
    // The milestone is recorded only once the done alert is dismissed.
    EXPECT_EQ(milestones, QStringList {QStringLiteral("firstFeatureEnd")});
}

// The tab.

TEST_F(WordCloudScreen, TheTabShowsTheWordCloudPreloadedByTheTabBar)
{
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    registerWordCloudScenes(storyboard);
    // The remote menu puts the word cloud on the second tab, with the first-session link value set
    // and session 1.
    setRemote({{QStringLiteral("menu"), QStringLiteral(R"(["Followers","WordCloud"])")},
               {QStringLiteral("menuAppLinkFirstSession"), QStringLiteral("1")}});
    setSession(1);
    auto tabBar = std::dynamic_pointer_cast<TabBarController>(
        storyboard->instantiate(QStringLiteral("TabBarController")));
    ASSERT_TRUE(tabBar);
    show(tabBar);
    clock->settle();
    milestones.clear(); // the tab bar's own start-up milestone
    auto navigation = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers().at(1));
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<WordCloudViewController>(navigation->topViewController());
    ASSERT_TRUE(screen) << "the word cloud, not the placeholder";
    EXPECT_EQ(screen->feature(), QStringLiteral("WordCloud"));
    EXPECT_EQ(screen->publishMediaProperties.platform, Platform::twitter);
    // The storyboard's screen starts on the shared fan manager; prepare() then gives it the
    // fixture's fake and its loader before the preload runs.
    EXPECT_EQ(screen->topElementManager().get(), &FanManager::sharedInstance());
    manager->autoAnswer = test::FakeFanManager::Answer {rankedFans(64), 64};
    prepare(*screen);

    // The tab bar's preload reaches the screen while its tab is still closed.
    TabBarController::preloadFeaturesIfNeeded();
    clock->settle();
    EXPECT_EQ(manager->loads.size(), 1) << "loaded before its tab was opened";
    EXPECT_FALSE(screen->isViewLoaded());

    // Opening the tab shows the preloaded content without a new load and records no milestone.
    ASSERT_TRUE(drive::tapTab(*tabBar, 1));
    clock->settle();
    EXPECT_EQ(screen->variants().size(), 5);
    EXPECT_TRUE(screen->pictureView()->image());
    EXPECT_TRUE(milestones.isEmpty());

    // Leaving the tab reaches the first feature's end and offers the menu's tip.
    ASSERT_TRUE(drive::tapTab(*tabBar, 0));
    clock->settle();
    EXPECT_EQ(milestones, QStringList {QStringLiteral("firstFeatureEnd")});
    EXPECT_EQ(TipManager::visibleTips().size(), 1);

    // Coming back to the tab neither loads nor renders again.
    ASSERT_TRUE(drive::tapTab(*tabBar, 1));
    clock->settle();
    EXPECT_EQ(manager->loads.size(), 1);
    EXPECT_EQ(events(QStringLiteral("v_wordCloudContent")).size(), 1);
}

// With the shipped menu the word cloud has no tab: the followers' button pushes it on the selected tab, so no
// preload ever reaches it. What the user wrote in its message stays through a tab switch and a screen pushed
// over it and popped.
TEST_F(WordCloudScreen, PushedOnATabItKeepsTheTypedMessageWhenItComesBack)
{
    auto storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    registerWordCloudScenes(storyboard);
    std::shared_ptr<WordCloudViewController> screen;
    // The scene returns a screen prepared on the fixture and keeps it in `screen`; the scope guard
    // re-registers the normal scenes when the test ends.
    storyboard->registerScene(QStringLiteral("WordCloudViewController"), [this, &screen] {
        screen = makeScreen();
        return screen;
    });
    const auto restoreScenes = qScopeGuard([&storyboard] { registerWordCloudScenes(storyboard); });
    setRemote(
        {{QStringLiteral("menu"), QStringLiteral(R"(["Followers","Following","Lunderwick","Dashboard"])")}});
    auto tabBar = std::dynamic_pointer_cast<TabBarController>(
        storyboard->instantiate(QStringLiteral("TabBarController")));
    ASSERT_TRUE(tabBar);
    show(tabBar);
    clock->settle();
    manager->autoAnswer = test::FakeFanManager::Answer {rankedFans(3), 3};
    TabBarController::preloadFeaturesIfNeeded();
    clock->settle();
    EXPECT_TRUE(manager->loads.isEmpty()) << "no tab holds the word cloud";

    // showFeature pushes the screen onto the followers tab's navigation controller.
    TabBarController::showFeature(AppFeature::wordCloud);
    clock->settle();
    ASSERT_TRUE(screen);
    auto followers = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers().at(0));
    ASSERT_TRUE(followers);
    ASSERT_EQ(followers->topViewController(), screen);
    EXPECT_EQ(screen->variants().size(), 5);
    EXPECT_FALSE(overlayOnScreen());

    // A click in the message, then "A" at its end.
    uik::UITextView &message = *screen->messageTextView();
    const QString generated = message.text();
    ASSERT_FALSE(generated.isEmpty());
    QWidget *editor = message.editor();
    // A tap at the editor's centre, then Ctrl+End to move the caret to the end, then typing "A".
    ASSERT_TRUE(drive::tapAt(*window, editor->mapTo(window.get(), editor->rect().center())));
    ASSERT_TRUE(drive::pressKey(message, Qt::Key_End, Qt::ControlModifier));
    ASSERT_TRUE(drive::typeText(message, QStringLiteral("A")));
    const QString typed = generated + QStringLiteral("A");
    ASSERT_EQ(message.text(), typed);

    // Switching to another tab and back must keep the typed text.
    ASSERT_TRUE(drive::tapTab(*tabBar, 1));
    clock->settle();
    ASSERT_TRUE(drive::tapTab(*tabBar, 0));
    clock->settle();
    ASSERT_TRUE(screen->isVisible());
    EXPECT_EQ(message.text().toStdString(), typed.toStdString()) << "after a tab switch";

    // A plain screen is pushed over it and popped with the back button.
    followers->pushViewController(std::make_shared<uik::UIViewController>(), false);
    clock->settle();
    ASSERT_TRUE(drive::tapBack(*followers));
    clock->settle();
    ASSERT_EQ(followers->topViewController(), screen);
    EXPECT_EQ(message.text().toStdString(), typed.toStdString()) << "after a screen pushed over it";
    // Through all of this there is a single load and a single render.
    EXPECT_EQ(manager->loads.size(), 1);
    EXPECT_EQ(events(QStringLiteral("v_wordCloudContent")).size(), 1) << "rendered once";
}

} // namespace
