#include "model_schema.h"

namespace velmorant {

namespace {

// Version 1: the whole model. Every key the downloads find rows by is unique, so concurrent saves that
// create the same account, tweet, edge or ranked entry meet on one row.
constexpr platform::Sql Version1 = R"sql(
CREATE TABLE profile(
    id INTEGER PRIMARY KEY,
    profile_id TEXT NOT NULL,
    username TEXT, name TEXT, about TEXT, website TEXT, picture_url TEXT, picture_mini_url TEXT,
    content_item_count INTEGER, follower_count INTEGER, following_count INTEGER,
    is_private INTEGER, is_active INTEGER NOT NULL DEFAULT 0, spam_score REAL NOT NULL DEFAULT 0,
    account_type INTEGER NOT NULL DEFAULT 0,
    converted_date INTEGER);
CREATE UNIQUE INDEX profile_key ON profile(profile_id);

CREATE TABLE profile_history(
    id INTEGER PRIMARY KEY,
    profile INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
    date INTEGER, follower_count INTEGER, following_count INTEGER, content_item_count INTEGER);
CREATE INDEX profile_history_by_date ON profile_history(profile, date);

CREATE TABLE album(
    id INTEGER PRIMARY KEY,
    album_id TEXT NOT NULL,
    name TEXT, created_date INTEGER);
CREATE UNIQUE INDEX album_key ON album(album_id);

CREATE TABLE attachment(
    id INTEGER PRIMARY KEY,
    media_type INTEGER NOT NULL DEFAULT 0,
    url TEXT, width INTEGER NOT NULL DEFAULT 0, height INTEGER NOT NULL DEFAULT 0,
    title TEXT, text TEXT, note TEXT,
    image INTEGER REFERENCES attachment(id) ON DELETE SET NULL);
CREATE INDEX attachment_image ON attachment(image);

CREATE TABLE content_item(
    id INTEGER PRIMARY KEY,
    content_item_id TEXT NOT NULL,
    content_type INTEGER NOT NULL DEFAULT 0,
    text TEXT, place TEXT, title TEXT, story TEXT,
    created_date INTEGER, updated_date INTEGER, last_updated_date INTEGER,
    like_count INTEGER NOT NULL DEFAULT 0, share_count INTEGER NOT NULL DEFAULT 0,
    comment_count INTEGER NOT NULL DEFAULT 0, reaction_count INTEGER NOT NULL DEFAULT 0,
    like_unknown_count INTEGER NOT NULL DEFAULT 0, comment_unknown_count INTEGER NOT NULL DEFAULT 0,
    reaction_unknown_count INTEGER NOT NULL DEFAULT 0,
    actor INTEGER REFERENCES profile(id) ON DELETE SET NULL,
    target INTEGER REFERENCES profile(id) ON DELETE SET NULL,
    album INTEGER REFERENCES album(id) ON DELETE SET NULL,
    link INTEGER REFERENCES attachment(id) ON DELETE SET NULL,
    media INTEGER REFERENCES attachment(id) ON DELETE SET NULL,
    shared_source INTEGER REFERENCES content_item(id) ON DELETE SET NULL);
CREATE UNIQUE INDEX content_item_key ON content_item(content_item_id);
CREATE INDEX content_item_actor ON content_item(actor, created_date);
CREATE INDEX content_item_target ON content_item(target);
CREATE INDEX content_item_shared_source ON content_item(shared_source);
CREATE INDEX content_item_media ON content_item(media);
CREATE INDEX content_item_link ON content_item(link);
CREATE INDEX content_item_album ON content_item(album);

CREATE TABLE content_item_like(
    content_item INTEGER NOT NULL REFERENCES content_item(id) ON DELETE CASCADE,
    profile INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    PRIMARY KEY(content_item, profile)) WITHOUT ROWID;
CREATE INDEX content_item_like_profile ON content_item_like(profile);

CREATE TABLE tag(
    id INTEGER PRIMARY KEY,
    object INTEGER NOT NULL REFERENCES content_item(id) ON DELETE CASCADE,
    position INTEGER NOT NULL DEFAULT 0,
    actor INTEGER REFERENCES profile(id) ON DELETE CASCADE,
    profile INTEGER REFERENCES profile(id) ON DELETE CASCADE);
CREATE INDEX tag_object ON tag(object, position);
CREATE INDEX tag_profile ON tag(profile);
CREATE INDEX tag_actor ON tag(actor);

CREATE TABLE comment(
    id INTEGER PRIMARY KEY,
    comment_id TEXT NOT NULL,
    message TEXT, created_date INTEGER,
    actor INTEGER REFERENCES profile(id) ON DELETE SET NULL,
    object INTEGER REFERENCES content_item(id) ON DELETE CASCADE,
    parent INTEGER REFERENCES comment(id) ON DELETE CASCADE,
    position INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX comment_key ON comment(comment_id);
CREATE INDEX comment_object ON comment(object, position);
CREATE INDEX comment_parent ON comment(parent, position);
CREATE INDEX comment_actor ON comment(actor);

CREATE TABLE comment_like(
    comment INTEGER NOT NULL REFERENCES comment(id) ON DELETE CASCADE,
    profile INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
    PRIMARY KEY(comment, profile)) WITHOUT ROWID;
CREATE INDEX comment_like_profile ON comment_like(profile);

CREATE TABLE reaction(
    id INTEGER PRIMARY KEY,
    reaction_type INTEGER NOT NULL DEFAULT 0,
    actor INTEGER REFERENCES profile(id) ON DELETE CASCADE,
    object INTEGER REFERENCES content_item(id) ON DELETE CASCADE,
    position INTEGER NOT NULL DEFAULT 0);
CREATE INDEX reaction_object ON reaction(object, position);
CREATE INDEX reaction_actor ON reaction(actor);

CREATE TABLE top_element(
    id INTEGER PRIMARY KEY,
    group_type INTEGER NOT NULL,
    reference_profile INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
    profile INTEGER REFERENCES profile(id) ON DELETE CASCADE,
    content_item INTEGER REFERENCES content_item(id) ON DELETE CASCADE,
    activity_index REAL NOT NULL DEFAULT 0,
    previous_activity_index REAL NOT NULL DEFAULT -1,
    rank INTEGER NOT NULL DEFAULT 0,
    rank_gap INTEGER,
    run_start_date INTEGER,
    CHECK ((group_type = 0 AND profile IS NOT NULL AND content_item IS NULL)
        OR (group_type = 1 AND content_item IS NOT NULL AND profile IS NULL)));
CREATE UNIQUE INDEX fan_key ON top_element(reference_profile, group_type, profile);
CREATE UNIQUE INDEX top_content_item_key ON top_element(reference_profile, group_type, content_item);
CREATE INDEX top_element_by_activity ON top_element(reference_profile, group_type, activity_index DESC);
CREATE INDEX top_element_by_previous ON top_element(reference_profile, group_type, previous_activity_index DESC);
CREATE INDEX top_element_profile ON top_element(profile);
CREATE INDEX top_element_content_item ON top_element(content_item);

CREATE TABLE relationship(
    id INTEGER PRIMARY KEY,
    actor INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
    recipient INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
    value INTEGER NOT NULL DEFAULT 0,
    created_date INTEGER, start_date INTEGER, value_changed_date INTEGER,
    checked_date INTEGER); -- not indexed: every download stamps it on every edge it sees
CREATE UNIQUE INDEX relationship_key ON relationship(actor, recipient);
-- The tiles' counts are answered from these two indexes alone, without reading the table.
CREATE INDEX followers_by_change ON relationship(recipient, value, value_changed_date, start_date, created_date);
CREATE INDEX followers_by_start ON relationship(recipient, start_date);
CREATE INDEX following_by_change ON relationship(actor, value, value_changed_date, start_date, created_date);
CREATE INDEX following_by_start ON relationship(actor, start_date);

-- The number of edges of each value towards (incoming = 1) and from (incoming = 0) each profile, kept
-- by triggers so that the "all" counts of a million followers take no scan.
CREATE TABLE relationship_count(
    profile INTEGER NOT NULL,
    incoming INTEGER NOT NULL,
    value INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY(profile, incoming, value)) WITHOUT ROWID;
CREATE TRIGGER relationship_counted AFTER INSERT ON relationship BEGIN
    INSERT INTO relationship_count(profile, incoming, value, count) VALUES (NEW.recipient, 1, NEW.value, 1)
        ON CONFLICT(profile, incoming, value) DO UPDATE SET count = count + 1;
    INSERT INTO relationship_count(profile, incoming, value, count) VALUES (NEW.actor, 0, NEW.value, 1)
        ON CONFLICT(profile, incoming, value) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER relationship_uncounted AFTER DELETE ON relationship BEGIN
    UPDATE relationship_count SET count = count - 1
        WHERE profile = OLD.recipient AND incoming = 1 AND value = OLD.value;
    UPDATE relationship_count SET count = count - 1
        WHERE profile = OLD.actor AND incoming = 0 AND value = OLD.value;
END;
CREATE TRIGGER relationship_recounted AFTER UPDATE OF value, actor, recipient ON relationship
WHEN OLD.value IS NOT NEW.value OR OLD.actor IS NOT NEW.actor OR OLD.recipient IS NOT NEW.recipient BEGIN
    UPDATE relationship_count SET count = count - 1
        WHERE profile = OLD.recipient AND incoming = 1 AND value = OLD.value;
    UPDATE relationship_count SET count = count - 1
        WHERE profile = OLD.actor AND incoming = 0 AND value = OLD.value;
    INSERT INTO relationship_count(profile, incoming, value, count) VALUES (NEW.recipient, 1, NEW.value, 1)
        ON CONFLICT(profile, incoming, value) DO UPDATE SET count = count + 1;
    INSERT INTO relationship_count(profile, incoming, value, count) VALUES (NEW.actor, 0, NEW.value, 1)
        ON CONFLICT(profile, incoming, value) DO UPDATE SET count = count + 1;
END;

CREATE TABLE relationship_history(
    id INTEGER PRIMARY KEY,
    relationship INTEGER NOT NULL REFERENCES relationship(id) ON DELETE CASCADE,
    date INTEGER,
    value INTEGER NOT NULL);
CREATE INDEX relationship_history_edge ON relationship_history(relationship);

CREATE TABLE analytics(
    id INTEGER PRIMARY KEY,
    reference_profile INTEGER REFERENCES profile(id) ON DELETE CASCADE,
    event_type INTEGER NOT NULL DEFAULT 0,
    date INTEGER,
    error INTEGER,
    value BLOB);
CREATE INDEX analytics_by_event ON analytics(event_type, reference_profile, date);

PRAGMA user_version = 1;
)sql";

// Version 2: the tweet's text folded for searching (case and accents ignored), written beside the text by
// every save. Rows of version 1 get it when the store is set up (ContentItem::foldMissingTexts).
constexpr platform::Sql Version2 = R"sql(
ALTER TABLE content_item ADD COLUMN text_folded TEXT;
PRAGMA user_version = 2;
)sql";

// Version 3: the rankings' score indexes carry the ranked account and the other score, so the fan ranking
// counts and orders its rows from the index alone and reads the table only for the rows it lists.
constexpr platform::Sql Version3 = R"sql(
DROP INDEX top_element_by_activity;
CREATE INDEX top_element_by_activity
    ON top_element(reference_profile, group_type, activity_index DESC, profile, previous_activity_index);
DROP INDEX top_element_by_previous;
CREATE INDEX top_element_by_previous
    ON top_element(reference_profile, group_type, previous_activity_index DESC, profile, activity_index);
PRAGMA user_version = 3;
)sql";

// Version 4: the follower download of a large account writes as little per follower as the queries allow.
// - Profile keys that are the canonical decimal text of a 64-bit integer (every Twitter id) are stored as
//   that integer: the key index, which every page of a download updates at random places, shrinks by
//   almost half. Other keys stay text. The CHECK refuses a canonical key written as text, which would
//   otherwise become a second row for the same account.
// - Edges keep only the indexes that the list, the tiles and the page matching use. The edges from one
//   profile (the accounts the user follows) are few and are found through the edge key.
// - Edge counts are kept towards each profile only: the counts from each profile were a row for every
//   follower that no query read.
constexpr platform::Sql Version4 = R"sql(
DROP INDEX profile_key;
ALTER TABLE profile RENAME COLUMN profile_id TO profile_id_text;
ALTER TABLE profile ADD COLUMN profile_id NOT NULL DEFAULT ''
    CHECK (typeof(profile_id) = 'integer' OR CAST(CAST(profile_id AS INTEGER) AS TEXT) IS NOT profile_id);
UPDATE profile SET profile_id = CASE
    WHEN CAST(CAST(profile_id_text AS INTEGER) AS TEXT) = profile_id_text THEN CAST(profile_id_text AS INTEGER)
    ELSE profile_id_text END;
ALTER TABLE profile DROP COLUMN profile_id_text;
CREATE UNIQUE INDEX profile_key ON profile(profile_id);

DROP TRIGGER relationship_counted;
DROP TRIGGER relationship_uncounted;
DROP TRIGGER relationship_recounted;
DROP TABLE relationship_count;
-- The number of edges of each value towards each profile, so that the counts of a million followers
-- take no scan.
CREATE TABLE relationship_count(
    recipient INTEGER NOT NULL,
    value INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY(recipient, value)) WITHOUT ROWID;
INSERT INTO relationship_count(recipient, value, count)
    SELECT recipient, value, count(*) FROM relationship GROUP BY recipient, value;
CREATE TRIGGER relationship_counted AFTER INSERT ON relationship BEGIN
    INSERT INTO relationship_count(recipient, value, count) VALUES (NEW.recipient, NEW.value, 1)
        ON CONFLICT(recipient, value) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER relationship_uncounted AFTER DELETE ON relationship BEGIN
    UPDATE relationship_count SET count = count - 1 WHERE recipient = OLD.recipient AND value = OLD.value;
END;
CREATE TRIGGER relationship_recounted AFTER UPDATE OF value, recipient ON relationship
WHEN OLD.value IS NOT NEW.value OR OLD.recipient IS NOT NEW.recipient BEGIN
    UPDATE relationship_count SET count = count - 1 WHERE recipient = OLD.recipient AND value = OLD.value;
    INSERT INTO relationship_count(recipient, value, count) VALUES (NEW.recipient, NEW.value, 1)
        ON CONFLICT(recipient, value) DO UPDATE SET count = count + 1;
END;
DROP INDEX followers_by_change;
DROP INDEX following_by_change;
DROP INDEX following_by_start;
-- Lists newest change first for every filter, and counts the tiles without reading the table.
CREATE INDEX followers_by_change
    ON relationship(recipient, value_changed_date, value, start_date, created_date);

PRAGMA user_version = 4;
)sql";

// Version 5: an edge keeps the value it was created with, in place of a history point at its creation
// date: a million followers' first download wrote a point for each that nothing reads. Edges stored
// before have no such value and keep their stored point.
constexpr platform::Sql Version5 = R"sql(
ALTER TABLE relationship ADD COLUMN created_value INTEGER;
PRAGMA user_version = 5;
)sql";

// Version 6: a trigram index of the folded texts of ranked tweets (the top-tweets rows, group type 1), so
// that a free-text search of the top tweets reads the tweets that hold its longer words instead of every
// ranked tweet. Only ranked tweets are indexed: the tweets of other accounts that the fan downloads store
// by the ten thousand are never searched, and indexing them would slow those downloads. The index holds
// its own copy of each text under the tweet's row id; the triggers keep it equal to the folded texts of
// the ranked tweets, and a save that leaves a text as it was costs nothing more.
constexpr platform::Sql Version6 = R"sql(
CREATE VIRTUAL TABLE ranked_text_search USING fts5(text_folded, tokenize = 'trigram case_sensitive 1');
INSERT INTO ranked_text_search(rowid, text_folded)
    SELECT c.id, c.text_folded FROM content_item c WHERE c.text_folded IS NOT NULL
    AND c.id IN (SELECT content_item FROM top_element WHERE group_type = 1);
CREATE TRIGGER ranked_text_search_ranked AFTER INSERT ON top_element WHEN NEW.group_type = 1 BEGIN
    DELETE FROM ranked_text_search WHERE rowid = NEW.content_item;
    INSERT INTO ranked_text_search(rowid, text_folded)
        SELECT id, text_folded FROM content_item WHERE id = NEW.content_item AND text_folded IS NOT NULL;
END;
CREATE TRIGGER ranked_text_search_unranked AFTER DELETE ON top_element WHEN OLD.group_type = 1 BEGIN
    DELETE FROM ranked_text_search WHERE rowid = OLD.content_item
        AND NOT EXISTS (SELECT 1 FROM top_element WHERE group_type = 1 AND content_item = OLD.content_item);
END;
CREATE TRIGGER ranked_text_search_reranked AFTER UPDATE OF group_type, content_item ON top_element
WHEN OLD.group_type IS NOT NEW.group_type OR OLD.content_item IS NOT NEW.content_item BEGIN
    DELETE FROM ranked_text_search WHERE rowid IN (OLD.content_item, NEW.content_item);
    INSERT INTO ranked_text_search(rowid, text_folded)
        SELECT c.id, c.text_folded FROM content_item c
        WHERE c.id IN (OLD.content_item, NEW.content_item) AND c.text_folded IS NOT NULL
        AND EXISTS (SELECT 1 FROM top_element t WHERE t.group_type = 1 AND t.content_item = c.id);
END;
CREATE TRIGGER ranked_text_search_changed AFTER UPDATE OF text_folded ON content_item
WHEN OLD.text_folded IS NOT NEW.text_folded
    AND EXISTS (SELECT 1 FROM top_element WHERE group_type = 1 AND content_item = NEW.id) BEGIN
    DELETE FROM ranked_text_search WHERE rowid = NEW.id;
    INSERT INTO ranked_text_search(rowid, text_folded) SELECT NEW.id, NEW.text_folded
        WHERE NEW.text_folded IS NOT NULL;
END;
CREATE TRIGGER ranked_text_search_deleted AFTER DELETE ON content_item BEGIN
    DELETE FROM ranked_text_search WHERE rowid = OLD.id;
END;
PRAGMA user_version = 6;
)sql";

// Version 7: the tiles of a time frame are counted from a summary and the New list is ordered from its
// index, so that neither reads an edge per follower.
// - The edges towards each profile are counted by value, change date, start date and whether the change
//   is the creation: the dates of a download are shared by every edge it changes, so a profile has a few
//   rows per download, and every tile's count is a sum over them. It takes the place of the counts by
//   value alone. A missing date is kept as the smallest integer, which compares as the tiles' filters
//   treat a missing date: after no date, and not after any.
// - The New list is read newest change first from an index in its own order (change date, then start
//   date and row), so a page reads only its own rows and stops at the start of the frame. The edges that
//   started after their last change, which a download never writes, have a small index of their own
//   for the New list to add.
constexpr platform::Sql Version7 = R"sql(
DROP TRIGGER relationship_counted;
DROP TRIGGER relationship_uncounted;
DROP TRIGGER relationship_recounted;
DROP TABLE relationship_count;
CREATE TABLE relationship_change_count(
    recipient INTEGER NOT NULL,
    value INTEGER NOT NULL,
    changed INTEGER NOT NULL,
    started INTEGER NOT NULL,
    is_creation INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY(recipient, value, changed, started, is_creation)) WITHOUT ROWID;
INSERT INTO relationship_change_count(recipient, value, changed, started, is_creation, count)
    SELECT recipient, value, coalesce(value_changed_date, -9223372036854775808),
           coalesce(start_date, -9223372036854775808), value_changed_date IS created_date, count(*)
    FROM relationship GROUP BY 1, 2, 3, 4, 5;
CREATE TRIGGER relationship_counted AFTER INSERT ON relationship BEGIN
    INSERT INTO relationship_change_count(recipient, value, changed, started, is_creation, count)
        VALUES (NEW.recipient, NEW.value, coalesce(NEW.value_changed_date, -9223372036854775808),
                coalesce(NEW.start_date, -9223372036854775808), NEW.value_changed_date IS NEW.created_date, 1)
        ON CONFLICT(recipient, value, changed, started, is_creation) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER relationship_uncounted AFTER DELETE ON relationship BEGIN
    UPDATE relationship_change_count SET count = count - 1
        WHERE recipient = OLD.recipient AND value = OLD.value
        AND changed = coalesce(OLD.value_changed_date, -9223372036854775808)
        AND started = coalesce(OLD.start_date, -9223372036854775808)
        AND is_creation = (OLD.value_changed_date IS OLD.created_date);
END;
CREATE TRIGGER relationship_recounted
AFTER UPDATE OF recipient, value, value_changed_date, start_date, created_date ON relationship
WHEN OLD.recipient IS NOT NEW.recipient OR OLD.value IS NOT NEW.value
    OR OLD.value_changed_date IS NOT NEW.value_changed_date OR OLD.start_date IS NOT NEW.start_date
    OR (OLD.value_changed_date IS OLD.created_date) IS NOT (NEW.value_changed_date IS NEW.created_date) BEGIN
    UPDATE relationship_change_count SET count = count - 1
        WHERE recipient = OLD.recipient AND value = OLD.value
        AND changed = coalesce(OLD.value_changed_date, -9223372036854775808)
        AND started = coalesce(OLD.start_date, -9223372036854775808)
        AND is_creation = (OLD.value_changed_date IS OLD.created_date);
    INSERT INTO relationship_change_count(recipient, value, changed, started, is_creation, count)
        VALUES (NEW.recipient, NEW.value, coalesce(NEW.value_changed_date, -9223372036854775808),
                coalesce(NEW.start_date, -9223372036854775808), NEW.value_changed_date IS NEW.created_date, 1)
        ON CONFLICT(recipient, value, changed, started, is_creation) DO UPDATE SET count = count + 1;
END;

DROP INDEX followers_by_start;
CREATE INDEX followers_by_recent_change ON relationship(recipient, value_changed_date DESC, start_date);
CREATE INDEX followers_started_after_change ON relationship(recipient, start_date, value_changed_date)
    WHERE start_date > value_changed_date OR value_changed_date IS NULL;

PRAGMA user_version = 7;
)sql";

// Version 8: a NUL in a tweet's text is left out of its folded text, where the text index stopped reading
// at it and so never found the words after it. Folded texts that hold one are cleared, and the set-up
// folds them again (ContentItem::foldMissingTexts). As bytes, since text functions stop at a NUL.
constexpr platform::Sql Version8 = R"sql(
UPDATE content_item SET text_folded = NULL WHERE instr(CAST(text_folded AS BLOB), x'00') > 0;
PRAGMA user_version = 8;
)sql";

// Version 9: the tweets by creation date, so that the dashboard's recent windows read only their own days.
// A store brought back to an older version by hand may still hold the index.
constexpr platform::Sql Version9 = R"sql(
CREATE INDEX IF NOT EXISTS content_item_created ON content_item(created_date);
PRAGMA user_version = 9;
)sql";

// Version 10: the number of each account's ranked tweets (the top-tweets rows, group type 1) of each
// content type, kept by triggers, so that the dashboard's post count of an account that tells no tweet
// count of its own, and its counts of all posts by kind, read a few rows instead of every ranked tweet.
// Rows are never replaced (no REPLACE conflict resolution on either table), so every removal goes through
// a delete trigger. A tweet's removal takes its ranked rows with it, after the tweet is gone: its own
// trigger uncounts them first, and theirs then find no tweet and count nothing. A store brought back to an
// older version by hand may still hold the table and its triggers: they are made and counted anew.
constexpr platform::Sql Version10 = R"sql(
DROP TRIGGER IF EXISTS ranked_tweet_counted;
DROP TRIGGER IF EXISTS ranked_tweet_uncounted;
DROP TRIGGER IF EXISTS ranked_tweet_recounted;
DROP TRIGGER IF EXISTS ranked_tweet_retyped;
DROP TRIGGER IF EXISTS ranked_tweet_removed;
DROP TABLE IF EXISTS ranked_tweet_count;
CREATE TABLE ranked_tweet_count(
    reference_profile INTEGER NOT NULL,
    content_type INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY(reference_profile, content_type)) WITHOUT ROWID;
INSERT INTO ranked_tweet_count(reference_profile, content_type, count)
    SELECT t.reference_profile, c.content_type, count(*) FROM top_element t JOIN content_item c
    ON c.id = t.content_item WHERE t.group_type = 1 GROUP BY 1, 2;
CREATE TRIGGER ranked_tweet_counted AFTER INSERT ON top_element WHEN NEW.group_type = 1 BEGIN
    INSERT INTO ranked_tweet_count(reference_profile, content_type, count)
        SELECT NEW.reference_profile, content_type, 1 FROM content_item WHERE id = NEW.content_item
        ON CONFLICT(reference_profile, content_type) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER ranked_tweet_uncounted AFTER DELETE ON top_element WHEN OLD.group_type = 1 BEGIN
    UPDATE ranked_tweet_count SET count = count - 1 WHERE reference_profile = OLD.reference_profile
        AND content_type = (SELECT content_type FROM content_item WHERE id = OLD.content_item);
END;
CREATE TRIGGER ranked_tweet_recounted
AFTER UPDATE OF reference_profile, group_type, content_item ON top_element
WHEN OLD.reference_profile IS NOT NEW.reference_profile OR OLD.group_type IS NOT NEW.group_type
    OR OLD.content_item IS NOT NEW.content_item BEGIN
    UPDATE ranked_tweet_count SET count = count - 1
        WHERE OLD.group_type = 1 AND reference_profile = OLD.reference_profile
        AND content_type = (SELECT content_type FROM content_item WHERE id = OLD.content_item);
    INSERT INTO ranked_tweet_count(reference_profile, content_type, count)
        SELECT NEW.reference_profile, content_type, 1 FROM content_item
        WHERE NEW.group_type = 1 AND id = NEW.content_item
        ON CONFLICT(reference_profile, content_type) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER ranked_tweet_retyped AFTER UPDATE OF content_type ON content_item
WHEN OLD.content_type IS NOT NEW.content_type BEGIN
    UPDATE ranked_tweet_count SET count = count - (SELECT count(*) FROM top_element t
        WHERE t.content_item = NEW.id AND t.group_type = 1
        AND t.reference_profile = ranked_tweet_count.reference_profile)
        WHERE content_type = OLD.content_type;
    INSERT INTO ranked_tweet_count(reference_profile, content_type, count)
        SELECT reference_profile, NEW.content_type, count(*) FROM top_element
        WHERE content_item = NEW.id AND group_type = 1 GROUP BY reference_profile
        ON CONFLICT(reference_profile, content_type) DO UPDATE SET count = count + excluded.count;
END;
CREATE TRIGGER ranked_tweet_removed BEFORE DELETE ON content_item BEGIN
    UPDATE ranked_tweet_count SET count = count - (SELECT count(*) FROM top_element t
        WHERE t.content_item = OLD.id AND t.group_type = 1
        AND t.reference_profile = ranked_tweet_count.reference_profile)
        WHERE content_type = OLD.content_type;
END;
PRAGMA user_version = 10;
)sql";

} // namespace

const QList<platform::Migration> &ModelSchema::migrations()
{
    static const QList<platform::Migration> list
        = {{1, Version1}, {2, Version2}, {3, Version3}, {4, Version4}, {5, Version5},
           {6, Version6}, {7, Version7}, {8, Version8}, {9, Version9}, {10, Version10}};
    return list;
}

int ModelSchema::currentVersion()
{
    return migrations().constLast().version;
}

} // namespace velmorant
