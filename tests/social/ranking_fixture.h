/*
 * Builds a store fixture that holds one reference profile, created in SetUp, with helpers that
 * write posts, ranked rows, fans and follow edges for it. Each helper runs its own write callback
 * and copies the saved row id out by reference. PostSpec gives defaults for a post. addPost turns
 * a PostSpec into a content item owned by the reference profile, with an optional attachment,
 * ordered tags and a TopContentItem ranked row that carries the given scores. TearDown clears any
 * test time zone before the store's own teardown.
 */
#pragma once

#include "core/utils/calendar.h"
#include "social/model/content_item.h"
#include "social/model/profile.h"
#include "social/model/tag.h"
#include "social/model/top_element.h"
#include "store_fixture.h"

#include <QTimeZone>

namespace velmorant::test {

/// One stored post of the reference account.
struct PostSpec
{
    QString text;
    // A fixed UTC default, so every post that sets no time shares one creation instant.
    QDateTime created = QDateTime(QDate(2026, 5, 5), QTime(12, 0), Qt::UTC);
    qint16 type = 0;
    std::optional<QString> place = std::nullopt;
    float activity = 1;
    // Defaults to -1, a negative previous score; the download tests only expect a non-negative
    // previous score after a refresh has something to compare with.
    float previous = -1;
    qint32 likes = 0;
    qint32 comments = 0;
    qint32 shares = 0;
    QList<RowId> tags = {};
    bool withMedia = false;
};

/// A store with one reference account and helpers that add its ranked posts and fans.
class RankingTest : public StoreTest
{
public:
    void SetUp() override
    {
        StoreTest::SetUp();
        write([&](StoreContext &context) {
            Profile me;
            // Gets the fixed account id "1000"; tests that add their own profiles with addProfile
            // must pick other ids.
            me.profileID = QStringLiteral("1000");
            me.name = QStringLiteral("Me");
            me.save(context);
            reference = me.rowId;
        });
    }
    void TearDown() override
    {
        // Resets any time zone a test set on Calendar, so it cannot carry over into the next test.
        Calendar::setTimeZoneForTesting(std::nullopt);
        StoreTest::TearDown();
    }

    RowId addProfile(const QString &profileID, const QString &name = {})
    {
        RowId id = 0;
        write([&](StoreContext &context) {
            Profile p;
            p.profileID = profileID;
            // An empty name falls back to the account id, so addProfile("42") stores a profile
            // named "42".
            p.name = name.isEmpty() ? profileID : name;
            p.save(context);
            id = p.rowId;
        });
        return id;
    }

    /// Stores the post and its ranked row; gives the ranked row's id.
    RowId addPost(const PostSpec &spec)
    {
        RowId id = 0;
        write([&](StoreContext &context) {
            ContentItem item;
            // Pre-increments from 5000, so posts get ids "5001", "5002" and so on, unique within
            // one fixture instance.
            item.contentItemID = QString::number(++m_nextItem);
            // Only a null QString becomes nullopt; an empty but non-null text is stored as an
            // empty value.
            item.text = spec.text.isNull() ? std::nullopt : std::optional(spec.text);
            item.createdDate = toStoreDate(spec.created);
            item.type = spec.type;
            item.place = spec.place;
            item.likeCount = spec.likes;
            item.commentCount = spec.comments;
            item.shareCount = spec.shares;
            item.actor = reference;
            if (spec.withMedia) {
                // Inserts the attachment before the item is saved, so the item's media column
                // points at the new attachment row.
                context.execute(
                    "INSERT INTO attachment(media_type, url) VALUES (1, 'https://pbs.example/m.png')");
                item.media = context.lastInsertRowId();
            }
            item.save(context);
            // Tags are saved after the item so item.rowId is set, and each tag gets its index in
            // spec.tags as its position.
            for (int i = 0; i < spec.tags.size(); ++i)
                Tag {0, item.rowId, i, reference, spec.tags[i]}.save(context);
            // Looks up the ranked row for this reference profile and item, or creates it; with a
            // freshly saved item it is new.
            TopContentItem top
                = TopContentItem::findOrCreateWithReferenceProfile(context, reference, item.rowId);
            top.activityIndex = spec.activity;
            top.previousActivityIndex = spec.previous;
            top.save(context);
            id = top.rowId;
        });
        return id;
    }

    /// Stores a fan of the reference account with its current and previous scores.
    RowId addFan(RowId profile, float activity, float previous = -1)
    {
        RowId id = 0;
        write([&](StoreContext &context) {
            Fan fan = Fan::findOrCreateWithReferenceProfile(context, reference, profile);
            fan.activityIndex = activity;
            fan.previousActivityIndex = previous;
            fan.save(context);
            id = fan.rowId;
        });
        return id;
    }

    /// A follow edge of value 1 from actor to recipient.
    void follow(RowId actor, RowId recipient)
    {
        write([&](StoreContext &context) {
            // Each call inserts another row; repeated calls for the same pair are not merged here.
            context.execute("INSERT INTO relationship(actor, recipient, value) VALUES (?, ?, 1)", actor,
                            recipient);
        });
    }

    // Row id of the profile made in SetUp; it stays 0 until SetUp has run.
    RowId reference = 0;

private:
    qint64 m_nextItem = 5000;
};

} // namespace velmorant::test
