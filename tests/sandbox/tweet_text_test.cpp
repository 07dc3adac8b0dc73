/*
 * Checks how tweet text is shown and weighed. The compatibility timeline cuts long text to 140
 * code points and adds a link to the whole tweet, while the extended timeline gives full_text with
 * a display range. TweetLength weighs emoji and links the way status updates count them. The
 * TweetText fixture fetches the demo account's timeline in either mode and finds tweets by id_str,
 * and the seeded world supplies the stored record each reply is compared with. Lengths are counted
 * in Unicode code points through toUcs4, so a surrogate pair counts once.
 */
#include "sandbox/tweet_length.h"
#include "sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;

namespace {

class TweetText : public SandboxTest
{
protected:
    /// The demo account's newest 200 tweets, as a client asking in that mode gets them.
    QJsonArray timeline(bool extended)
    {
        // Asks for 200 tweets; without tweet_mode the server answers in compatibility mode.
        Pairs query {{"user_id", QString::number(demo())}, {"count", "200"}};
        if (extended)
            query.append({QStringLiteral("tweet_mode"), QStringLiteral("extended")});
        const Reply reply = client->get(Host::Rest, "/1.1/statuses/user_timeline.json", query);
        EXPECT_EQ(reply.status, 200);
        return reply.json().array();
    }

    // Linear search by id_str. It returns an empty object when the id is absent, so later lookups
    // on it yield empty values instead of failing.
    static QJsonObject byId(const QJsonArray &tweets, const QString &id)
    {
        for (const QJsonValue &tweet : tweets) {
            if (tweet.toObject().value("id_str").toString() == id)
                return tweet.toObject();
        }
        return {};
    }

    // Counts code points, not UTF-16 units: toUcs4 joins surrogate pairs, so a single emoji
    // outside the basic plane counts 1 here, where QString::size gives 2.
    static qsizetype points(const QString &text) { return text.toUcs4().size(); }
};

TEST_F(TweetText, WithoutExtendedModeLongTextIsCutAndMarkedTruncated)
{
    const QJsonArray compatible = timeline(false);
    const QJsonArray extended = timeline(true);
    int cut = 0;
    for (const QJsonValue &value : compatible) {
        const QJsonObject tweet = value.toObject();
        // Compatibility mode never carries full_text.
        EXPECT_FALSE(tweet.contains("full_text"));
        // The stored record supplies the uncut text; the id string is parsed back to the world's
        // integer key.
        const TweetRecord *record = sandbox->world().tweet(tweet.value("id_str").toString().toLongLong());
        ASSERT_TRUE(record);
        const QString text = tweet.value("text").toString();
        EXPECT_LE(points(text), 140);
        const QJsonObject whole = byId(extended, tweet.value("id_str").toString());
        // Retweets and texts of at most 140 code points stay whole; only the rest count as cut.
        if (record->retweetedId || points(record->text) <= 140) {
            EXPECT_FALSE(tweet.value("truncated").toBool());
            continue;
        }
        ++cut;
        EXPECT_TRUE(tweet.value("truncated").toBool());
        // "…", then a link to the whole tweet in place of the rest.
        const QJsonObject link = tweet.value("entities").toObject().value("urls").toArray().last().toObject();
        EXPECT_TRUE(text.endsWith(QStringLiteral("… ") + link.value("url").toString())) << text.toStdString();
        EXPECT_EQ(link.value("expanded_url").toString(),
                  "https://twitter.com/i/web/status/" + tweet.value("id_str").toString());
        // The part kept before the ellipsis must be a prefix of the stored text. If no ellipsis is
        // found, indexOf gives -1 and left(-1) returns the whole text.
        EXPECT_TRUE(record->text.startsWith(text.left(text.indexOf(u'…'))));

        EXPECT_EQ(whole.value("full_text").toString(), record->text);
        EXPECT_FALSE(whole.contains("text"));
        EXPECT_FALSE(whole.value("truncated").toBool());
        // The range starts at 0 and ends at most at the stored text's length in code points.
        const QJsonArray range = whole.value("display_text_range").toArray();
        EXPECT_EQ(range.at(0).toInt(), 0);
        EXPECT_LE(range.at(1).toInt(), points(record->text));
    }
    // At least one cut tweet must be seen, or the checks inside the loop never ran.
    EXPECT_GT(cut, 0) << "the seeded history has long tweets";
}

TEST_F(TweetText, ExtendedTweetsShowTheirRangeRetweetsQuotesAndGifs)
{
    bool media = false;
    bool retweet = false;
    bool quote = false;
    bool gif = false;
    // Quotes and GIFs are rarer: look further back than one page.
    QJsonArray all;
    std::optional<qint64> maxId;
    // Walks three pages. maxId is set from the last tweet seen minus one, so each next request
    // asks for lower ids than those already collected.
    for (int page = 0; page < 3; ++page) {
        Pairs query {{"user_id", QString::number(demo())}, {"count", "200"}, {"tweet_mode", "extended"}};
        if (maxId)
            query.append({QStringLiteral("max_id"), QString::number(*maxId)});
        const QJsonArray tweets
            = client->get(Host::Rest, "/1.1/statuses/user_timeline.json", query).json().array();
        for (const QJsonValue &value : tweets) {
            all.append(value);
            maxId = value.toObject().value("id").toInteger() - 1;
        }
    }
    for (const QJsonValue &value : all) {
        const QJsonObject tweet = value.toObject();
        const QString text = tweet.value("full_text").toString();
        const QJsonArray range = tweet.value("display_text_range").toArray();
        const QJsonArray attached = tweet.value("extended_entities").toObject().value("media").toArray();
        // Retweets take the other branch, where the range must run to the end of the text.
        if (!attached.isEmpty() && !tweet.contains("retweeted_status")) {
            media = true;
            // The media link closes the text, outside the displayed range.
            const QString url = attached.at(0).toObject().value("url").toString();
            EXPECT_TRUE(text.endsWith(' ' + url));
            // Worked example: a 50-code-point text ending in a space and a 23-point link has its
            // range end at 50 - 23 - 1 = 26, before the space.
            EXPECT_EQ(range.at(1).toInt(), points(text) - points(url) - 1);
        } else {
            EXPECT_EQ(range.at(1).toInt(), points(text));
        }
        for (const QJsonValue &m : attached) {
            if (m.toObject().value("type") == "animated_gif") {
                gif = true;
                const QJsonArray variants
                    = m.toObject().value("video_info").toObject().value("variants").toArray();
                // A GIF carries exactly one variant, and it is an mp4.
                ASSERT_EQ(variants.size(), 1);
                EXPECT_EQ(variants.at(0).toObject().value("content_type").toString(), "video/mp4");
            }
        }
        if (tweet.contains("retweeted_status")) {
            retweet = true;
            const QJsonObject original = tweet.value("retweeted_status").toObject();
            const QString name = original.value("user").toObject().value("screen_name").toString();
            // Even in extended mode a retweet's full_text opens with the RT @name: prefix.
            EXPECT_TRUE(text.startsWith("RT @" + name + ": ")) << text.toStdString();
            EXPECT_LE(points(text), 140); // the whole text is the original's
            EXPECT_FALSE(original.value("full_text").toString().isEmpty());
        }
        if (tweet.value("is_quote_status").toBool()) {
            quote = true;
            const QJsonObject quoted = tweet.value("quoted_status").toObject();
            // The embedded quoted tweet's id must equal quoted_status_id_str, and the last URL
            // entity must point at it.
            EXPECT_EQ(quoted.value("id_str").toString(), tweet.value("quoted_status_id_str").toString());
            const QJsonObject link
                = tweet.value("entities").toObject().value("urls").toArray().last().toObject();
            EXPECT_TRUE(link.value("expanded_url")
                            .toString()
                            .endsWith("/status/" + quoted.value("id_str").toString()));
        }
    }
    // Every kind must appear within the three pages, or some branch went unchecked.
    EXPECT_TRUE(media && retweet && quote && gif) << media << retweet << quote << gif;
}

TEST(TweetLengthTest, EmojiWeighTwoAndLinksTwentyThreeWithOrWithoutScheme)
{
    // Each case pairs a text with its expected weight. An emoji sequence weighs 2 however many
    // code points it joins, each CJK character weighs 2, and any link, with or without a scheme,
    // weighs 23. For "see example.com." that gives 4 for "see ", 23 for the link and 1 for the
    // full stop. "not.alink" is weighed as its nine characters.
    const struct
    {
        const char *text;
        int weight;
    } cases[] = {
        {"abc", 3},
        {"日本", 4},
        {"😀", 2},
        {"👍🏽", 2}, // with a skin tone
        {"👨‍👩‍👧‍👦", 2}, // a family joined with ZWJ
        {"🇵🇹", 2}, // a flag: two regional indicators
        {"❤️", 2}, // with the emoji variation selector
        {"1️⃣", 2}, // a keycap
        {"©", 1},
        {"https://example.com/a/very/long/path/indeed", 23},
        {"example.com/a/very/long/path/indeed", 23},
        {"see example.com.", 4 + 23 + 1}, // the full stop is text
        {"(https://example.com/x)", 1 + 23 + 1},
        {"www.example.org, then", 23 + 6},
        {"not.alink", 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TweetLength::weighted(QString::fromUtf8(c.text)), c.weight) << c.text;
}

TEST_F(TweetText, StatusUpdateWeighsEmojiAndSchemeLessLinks)
{
    // Each call is a real status update on the demo account; trim_user asks for the user object to
    // be trimmed from the reply.
    const auto post = [&](const QString &text) {
        return client->postForm(Host::Rest, "/1.1/statuses/update.json",
                                {{"status", text}, {"trim_user", "true"}});
    };
    QString families;
    // Builds a text whose weight sits exactly at the limit, so any further character tips it over.
    for (int i = 0; i < 140; ++i)
        families += QString::fromUtf8("👨‍👩‍👧");
    EXPECT_EQ(post(families).status, 200); // 140 emoji weigh 280, though they take 700 code points
    // One more ASCII character brings the weight to 281, which is refused with error code 186.
    EXPECT_EQ(post(families + u'!').errorCode(), 186);
    // A scheme-less link weighs 23 however long its path, so these 312 characters still pass.
    const QString longPath = "example.com/" + QString(300, u'p');
    EXPECT_EQ(post(longPath).status, 200);
}

} // namespace
