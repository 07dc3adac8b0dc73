/*
 * Tests the publication screen: the defaults of its properties record, how each network's screen
 * is set up, how the message is built from remote settings, how the tags switch edits the message,
 * and how text is cut to 250 visible characters. The fixture calls env.fetched() before each test
 * and writes settings through env.service. The table-driven tests build a fresh
 * PublicationEnvironment for each case and call fetched() on it before setting values, so settings
 * from one case never reach the next.
 */
#include "core/config/deployment_settings.h"
#include "publication_fixture.h"
#include "sharing/publication/publish_media_properties.h"
#include "sharing/publication/share_activities.h"

using namespace velmorant;

namespace {

class PublicationMessageTest : public ::testing::Test
{
protected:
    void SetUp() override { env.fetched(); }

    void set(const QString &key, const QString &value) { env.service->set(key, value); }

    // Members are built in declaration order, so the virtual clock exists before env and is
    // destroyed after it.
    test::ScopedVirtualClock clock;
    test::PublicationEnvironment env;
};

TEST(PublicationSettings, ANewRecordOffersPhotosAndCopiesAreIndependent)
{
    PublishMediaViewControllerProperties record;
    EXPECT_EQ(record.mediaTypes, QList<MediaType> {MediaType::photo});
    EXPECT_TRUE(record.isPublicationAllowed);
    EXPECT_FALSE(record.publicationCompletion);
    EXPECT_EQ(record.publishProgressPercentage, 0);
    EXPECT_EQ(record.publishProgressInterval, 0);
    EXPECT_EQ(record.videoToPublish, -1);
    EXPECT_EQ(record.platform, Platform::none);

    // The copy is changed after assignment to check that the record's list and message are held by
    // value: the original still has one media type and no message.
    PublishMediaViewControllerProperties copy = record;
    copy.mediaTypes.append(MediaType::video);
    copy.message = QStringLiteral("changed");
    EXPECT_EQ(record.mediaTypes.size(), 1);
    EXPECT_FALSE(record.message);

    // Raw values map by position: 0 is photo and 1 is video. Anything outside that range, above or
    // below, gives a false result rather than a media type.
    EXPECT_EQ(media_type::fromRawValue(0), MediaType::photo);
    EXPECT_EQ(media_type::fromRawValue(1), MediaType::video);
    EXPECT_FALSE(media_type::fromRawValue(2));
    EXPECT_FALSE(media_type::fromRawValue(-1));
    EXPECT_EQ(media_type::allCases(), (QList<MediaType> {MediaType::photo, MediaType::video}));
    EXPECT_EQ(media_type::displayName(MediaType::video), "Video");
}

TEST_F(PublicationMessageTest, TheScreenIsSetUpForItsNetwork)
{
    const auto twitter = env.screen(Platform::twitter);
    const PublicationViews &views = twitter->publicationViews;
    EXPECT_EQ(views.messageView->text, "Write a message...");
    EXPECT_FALSE(views.messageView->isHidden);
    EXPECT_EQ(views.typeSegmentedControl->segmentImageNames, QStringList {"MediaTypePhoto.png"});
    EXPECT_TRUE(views.typeSegmentedControl->isHidden);
    EXPECT_EQ(views.publishButton->title, "Tweet");
    EXPECT_EQ(views.publishButtonLoading->title, "Tweet");
    EXPECT_TRUE(views.publishButton->isEnabled); // the photo is there
    EXPECT_FALSE(views.publishButtonActivityIndicatorView->isAnimating);
    EXPECT_TRUE(views.addTagsSwitch->isHidden);
    EXPECT_EQ(views.messageBackground->capInsets, QMarginsF(30, 0, 20, 0));

    // The second argument false builds the screen in the state the trailing comments call "no
    // photo yet": publishing is disabled while the indicator spins.
    const auto facebook = env.screen(Platform::facebook, false);
    EXPECT_TRUE(facebook->publicationViews.messageView->isHidden);
    EXPECT_TRUE(facebook->publicationViews.messageBackground->isHidden);
    EXPECT_FALSE(facebook->publicationViews.publishButton->isEnabled); // no photo yet
    EXPECT_TRUE(facebook->publicationViews.publishButtonActivityIndicatorView->isAnimating);

    // The switch turns the direct publication off; every call of setPlatform adds the post activity again.
    set("isPublishMediaDirectPublicationEnabled", "false");
    const auto off = env.screen(Platform::twitter);
    EXPECT_FALSE(off->publishMediaProperties.isPublicationAllowed);
    // setPlatform is called a second time here, after the screen was already built for Twitter, so
    // the post activity appears twice in the allowed list.
    off->setPlatform(Platform::twitter);
    EXPECT_EQ(off->publishMediaProperties.allowedActivityTypes,
              QStringList({activity_type::postToTwitter, activity_type::postToTwitter}));
    // All 19 types are excluded when no allowed list is given. With the duplicated Twitter entry
    // only one type leaves the list, so 19 - 1 = 18.
    EXPECT_EQ(activity_type::excludedActivityTypes(std::nullopt).size(), 19);
    const QStringList excluded
        = activity_type::excludedActivityTypes(off->publishMediaProperties.allowedActivityTypes);
    EXPECT_EQ(excluded.size(), 18);
    EXPECT_FALSE(excluded.contains(activity_type::postToTwitter));
}

TEST_F(PublicationMessageTest, TheMessageIsBuiltFromTheRemoteStructureWithItsFallBacks)
{
    const QString url = DeploymentSettings::publishMediaUrlPhoto();
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QString>> values;
        bool custom;
        QString message;
    };
    // The "made-with" case shows the variant matches whatever its case ("MadeWITH"). The literal
    // "\\n" is a backslash and an n in the remote value and comes out as a real line break. In
    // "remote parts", publishFanMediaTextCustom is ignored because custom is false.
    const QList<Case> cases {
        {"defaults", {}, false, "Here are my top fans! #corvanthes Retweet if you made it!"},
        {"the made-with line, whatever its case",
         {{"publishFanMediaTextStructure", "%text@ %url@"}, {"publishFanMediaUrlVariant", "MadeWITH"}},
         false,
         "Here are my top fans! Made with Velmorant: " + url},
        {"the source line", {{"publishFanMediaTextStructure", "%url@"}}, false, "via " + url},
        {"no variant: the bare link, with its line breaks",
         {{"publishFanMediaTextStructure", "%url@"},
          {"publishFanMediaUrlVariant", ""},
          {"publishMediaUrlPhoto", "https://x.test/a\\nb"}},
         false,
         "https://x.test/a\nb"},
        {"another call to action",
         {{"publishFanMediaCTAVariant", "Follow"}},
         false,
         "Here are my top fans! #corvanthes Who are yours?"},
        {"remote parts",
         {{"publishFanMediaText", "Fans!"},
          {"publishFanMediaCTA", "Go!"},
          {"publishFanMediaTextCustom", "x"}},
         false,
         "Fans! #corvanthes Go!"},
        {"the custom message",
         {{"publishFanMediaTextStructureCustom", "%CTA@ / %text@"},
          {"publishFanMediaTextCustom", "Mine"},
          {"publishFanMediaCTACustom", "Now"}},
         true,
         "Now / Mine"},
        {"custom parts missing fall back to the standard ones",
         {{"publishFanMediaText", "Std"}},
         true,
         "Std #corvanthes Retweet if you made it!"},
    };
    // Each case gets its own environment so keys set by earlier cases cannot change its result.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::PublicationEnvironment local;
        local.fetched();
        for (const auto &[key, value] : c.values)
            local.service->set(key, value);
        const auto screen = local.screen(Platform::twitter);
        EXPECT_EQ(screen->getMessageText(c.custom), c.message);
    }

    // A remote text per language, in the user's language.
    set("publishFanMediaText", R"({"en": "Fans!", "de": "Fans auf Deutsch!"})");
    // The region-tagged language "de-AT" selects the "de" entry of the per-language JSON text.
    env.config.setPreferredLanguages(QStringList {"de-AT"});
    const auto screen = env.screen(Platform::twitter);
    EXPECT_EQ(screen->getMessageText(false), "Fans auf Deutsch! #corvanthes Retweet if you made it!");
    env.service->set("publishFanMediaText", "Here are my top fans!");
    // The return value is ignored; the call is made only because getMessageText refreshes
    // eventTextParameters from the current remote text.
    screen->getMessageText(false);
    EXPECT_EQ(screen->publishMediaProperties.eventTextParameters,
              (QHash<QString, QString> {
                  {"Message", "Here are my top fans!"}, {"Velmorant hashtag", "#corvanthes"}, {"Url", url}}));

    // Another network gets the placeholder and leaves the reported texts as they were.
    const auto facebook = env.screen(Platform::facebook);
    // The parameters are preset so the test can show that getMessageText for Facebook leaves them
    // untouched while returning its fixed text.
    facebook->publishMediaProperties.eventTextParameters = QHash<QString, QString> {{"Kept", "yes"}};
    EXPECT_EQ(facebook->getMessageText(false), "My top fans");
    EXPECT_EQ(facebook->publishMediaProperties.eventTextParameters,
              (QHash<QString, QString> {{"Kept", "yes"}}));
}

TEST_F(PublicationMessageTest, TheTagsSwitchAddsEachTagOnceAndTakesThemAllOut)
{
    const auto screen = env.screen(Platform::twitter);
    PublicationViews &views = screen->publicationViews;
    // "@bob" is already in the message, so turning the tags on appends only "@ann @cid". Calling
    // applyTags again adds nothing.
    views.messageView->text = QStringLiteral("Hello @bob and all");
    screen->setTagString(QStringLiteral("@ann @bob @cid"));
    EXPECT_FALSE(views.addTagsSwitch->isHidden);
    EXPECT_FALSE(views.addTagsSwitchLabel->isHidden);
    EXPECT_TRUE(views.addTagsSwitch->isOn); // the first offer puts them in
    EXPECT_EQ(views.messageView->text, "Hello @bob and all @ann @cid");
    screen->applyTags();
    EXPECT_EQ(views.messageView->text, "Hello @bob and all @ann @cid");

    views.addTagsSwitch->isOn = false;
    screen->applyTags();
    // Turning the switch off removes every offered tag wherever it appears and closes the gap it
    // leaves: "Hello @bob and all @ann @cid" becomes "Hello and all".
    EXPECT_EQ(views.messageView->text, "Hello and all"); // also the @bob the user typed
    EXPECT_FALSE(screen->publishMediaProperties.message); // the proposal stays as it was

    // Offered again while shown, the switch keeps the user's choice.
    screen->setTagString(QStringLiteral("@dan"));
    EXPECT_FALSE(views.addTagsSwitch->isOn);

    // A zero count and a non-numeric count both leave the switch hidden and the text as it was.
    for (const QString &count : {QStringLiteral("0"), QStringLiteral("many")}) {
        SCOPED_TRACE(count.toStdString());
        test::PublicationEnvironment local;
        local.fetched();
        local.service->set("publishMediaMaxTagCount", count);
        const auto noTags = local.screen(Platform::twitter);
        noTags->publicationViews.messageView->text = QStringLiteral("Hi");
        noTags->setTagString(QStringLiteral("@ann"));
        EXPECT_TRUE(noTags->publicationViews.addTagsSwitch->isHidden);
        EXPECT_EQ(noTags->publicationViews.messageView->text, "Hi");
    }
}

TEST_F(PublicationMessageTest, TheMessageIsCutToWholeWordsAndWholeCharacters)
{
    // The message grows by the tags to the length under test.
    const QString message247 = QString(200, 'a') + ' ' + QString(46, 'b');
    // message247 is 200 + 1 + 46 = 247 characters, and adding " @c" gives 250, which is kept.
    // message248 plus " @c" is 251, so the last word and its space are dropped.
    const QString message248 = QString(200, 'a') + ' ' + QString(47, 'b');
    struct Case
    {
        const char *name;
        QString message;
        QString shown;
    };
    const QList<Case> cases {
        {"250 characters stay whole", message247, message247 + " @c"},
        {"251 lose their last word", message248, message248},
        {"300 without a space: exactly 250", QString(297, 'x'), QString(250, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto screen = env.screen(Platform::twitter);
        screen->publicationViews.messageView->text = c.message;
        screen->setTagString(QStringLiteral("@c"));
        EXPECT_EQ(screen->publicationViews.messageView->text, c.shown);
    }

    // The characters the user sees: an emoji or a letter with its marks is kept whole or dropped whole.
    const QString a249(249, 'a');
    struct Cut
    {
        const char *name;
        QString text;
        QString cut;
    };
    // 250 skin-toned emoji are 250 visible characters, so all are kept even though they take many
    // more UTF-16 units. The last case is 240 + 1 + 11 = 252 characters, so the emoji word after
    // the last space is removed together with that space.
    const QList<Cut> cuts {
        {"skin-toned emoji at 250", a249 + "👍🏽" + "z", a249 + "👍🏽"},
        {"family emoji at 250", a249 + "👨‍👩‍👧" + "z", a249 + "👨‍👩‍👧"},
        {"flag at 250", a249 + "🇫🇷" + "z", a249 + "🇫🇷"},
        {"combining marks at 250", a249 + "e\u0301\u0323" + "z", a249 + "e\u0301\u0323"},
        {"emoji at 251 is dropped whole", QString(250, 'a') + "👍🏽", QString(250, 'a')},
        {"250 emoji stay", QStringLiteral("👍🏽").repeated(250),
         QStringLiteral("👍🏽").repeated(250)},
        {"a word of emoji after the last space goes",
         QString(240, 'a') + ' ' + QStringLiteral("👍🏽").repeated(11), QString(240, 'a')},
    };
    for (const Cut &c : cuts) {
        SCOPED_TRACE(c.name);
        // cutToTweetLength is called on the protocol type itself, without building a screen.
        EXPECT_EQ(PublishMediaViewControllerProtocol::cutToTweetLength(c.text), c.cut);
    }
}

} // namespace
