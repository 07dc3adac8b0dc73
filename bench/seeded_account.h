#pragma once

// The account the dashboard benchmarks read: the app's store with one account's tweets, posted at a steady
// pace back from now (3,200 tweets reach 90 days back, 32,000 about two and a half years), each ranked
// with a score, texts with two of 24 hashtags, likes, replies and retweets, and a follower snapshot a day
// over the last 90 days. The same seed gives the same rows.

#include "core/utils/calendar.h"
#include "social/model/content_item.h"
#include "social/model/database_helper.h"
#include "social/model/profile.h"
#include "social/model/profile_history.h"
#include "social/model/top_element.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>

namespace velmorant::bench {

[[noreturn]] inline void seedFail(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

class SeededAccount
{
public:
    /// Seconds between two tweets: 3,200 tweets in 90 days.
    static constexpr qint64 pace = 90 * 86400 / 3200;
    static constexpr int historyDays = 90;

    /// Opens the app's store in a folder of its own and fills it; the store stays open while this lives.
    explicit SeededAccount(int tweets)
        : m_tweets(tweets)
    {
        if (const OptionalError error
            = DatabaseHelper::setupStore(m_folder.path() + QStringLiteral("/bench.sqlite")))
            seedFail("cannot open the store:", error->description);
        if (const OptionalError error
            = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &c) { fill(c); }))
            seedFail("cannot fill the store:", error->description);
    }
    ~SeededAccount() { DatabaseHelper::cleanUp(); }
    SeededAccount(const SeededAccount &) = delete;
    SeededAccount &operator=(const SeededAccount &) = delete;

    const Profile &account() const { return *m_account; }
    int tweets() const { return m_tweets; }

    /// What a download does to the rows the figures read: one tweet's counts change in a save, so the
    /// figures kept from before are read again.
    void touch()
    {
        const RowId account = m_account->rowId;
        const qint64 step = ++m_touches;
        if (const OptionalError error = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &c) {
                c.execute("UPDATE content_item SET like_count = like_count + ?2 WHERE id ="
                          " (SELECT max(id) FROM content_item WHERE actor = ?1)",
                          account, step % 2 ? 1 : -1);
            }))
            seedFail("cannot touch the store:", error->description);
    }

private:
    void fill(StoreContext &c)
    {
        static const char *const hashtags[]
            = {"#sun",   "#rain",  "#city", "#night", "#photo", "#garden", "#coffee", "#run",
               "#book",  "#music", "#sea",  "#snow",  "#art",   "#food",   "#cat",    "#dog",
               "#train", "#park",  "#film", "#walk",  "#bike",  "#tea",    "#moon",   "#news"};
        Profile me;
        me.profileID = QStringLiteral("1000");
        me.name = QStringLiteral("Me");
        me.followerCount = 5000;
        me.save(c);
        m_account = me;
        std::mt19937 random(11);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto hashtag = [&] {
            return QString::fromLatin1(hashtags[random() % std::size(hashtags)]);
        };
        for (int i = 0; i < m_tweets; ++i) {
            ContentItem item;
            item.contentItemID = QString::number(10000 + i);
            item.actor = me.rowId;
            item.createdDate = toStoreDate(now.addSecs(-(qint64(i) * pace + qint64(random() % pace))));
            item.type = qint16(random() % 3);
            item.text = QStringLiteral("A day out %1 %2").arg(hashtag(), hashtag());
            item.likeCount = qint32(random() % 80);
            item.commentCount = qint32(random() % 10);
            item.shareCount = qint32(random() % 20);
            item.save(c);
            TopContentItem top = TopContentItem::findOrCreateWithReferenceProfile(c, me.rowId, item.rowId);
            top.activityIndex = float(random() % 1000) / 10;
            top.save(c);
        }
        for (int day = 0; day < historyDays; ++day) {
            ProfileHistory snapshot;
            snapshot.profile = me.rowId;
            snapshot.date = toStoreDate(Calendar::startOfDay(now, -day).addSecs(3600 * 9));
            snapshot.followerCount = 5000 - day * 7;
            snapshot.insert(c);
        }
    }

    QTemporaryDir m_folder;
    int m_tweets;
    std::optional<Profile> m_account;
    qint64 m_touches = 0;
};

} // namespace velmorant::bench
