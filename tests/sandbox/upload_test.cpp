/*
 * Exercises the chunked media upload on the upload host. INIT returns a media id, APPEND sends
 * numbered segments as multipart, and FINALIZE checks that they add up and may start processing.
 * STATUS is polled while the test clock moves processing forward. For one id the calls must come
 * in that order, and a tweet naming the id fails with error code 324 until the medium is usable.
 * Between calls the tests read the sandbox log to check what was recorded, or change settings to
 * choose a processing script.
 */
#include "sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;
using namespace std::chrono_literals;

namespace {

// Segment size for the chunked test: 12000000 bytes split into 5000000, 5000000 and 2000000.
constexpr qint64 Segment = 5000000;

class Uploads : public SandboxTest
{
protected:
    /// INIT of an upload; a video or GIF that names its category is processed after FINALIZE.
    Reply initReply(qint64 totalBytes, const QString &type, const QString &category)
    {
        // The fields are form-encoded. A category is added only when non-empty; without one, the
        // tests expect a video to be finished at FINALIZE.
        Pairs form {{"command", "INIT"}, {"total_bytes", QString::number(totalBytes)}, {"media_type", type}};
        if (!category.isEmpty())
            form.append({QStringLiteral("media_category"), category});
        return client->postForm(Host::Upload, "/1.1/media/upload.json", form);
    }

    QString init(qint64 totalBytes, const QString &type = "video/mp4",
                 const QString &category = "tweet_video")
    {
        const Reply reply = initReply(totalBytes, type, category);
        // INIT answers 202 with a positive expiry. The id comes back as a string, and as an empty
        // one if the reply lacks it.
        EXPECT_EQ(reply.status, 202) << reply.body.toStdString();
        EXPECT_GT(reply.json().object().value("expires_after_secs").toInt(), 0);
        return reply.json().object().value("media_id_string").toString();
    }

    // The bytes go in a multipart part named by field. The tests pass raw bytes under "media" and
    // base64 text under "media_data".
    Reply append(const QString &mediaId, int index, const QByteArray &bytes, const char *field = "media")
    {
        return client->postMultipart(Host::Upload, "/1.1/media/upload.json",
                                     {{"command", "APPEND"},
                                      {"media_id", mediaId.toUtf8()},
                                      {"segment_index", QByteArray::number(index)},
                                      {field, bytes, true}});
    }

    Reply command(const char *name, const QString &mediaId)
    {
        // STATUS is a GET with query parameters; every other command is a form post.
        if (QByteArray(name) == "STATUS")
            return client->get(Host::Upload, "/1.1/media/upload.json",
                               {{"command", name}, {"media_id", mediaId}});
        return client->postForm(Host::Upload, "/1.1/media/upload.json",
                                {{"command", name}, {"media_id", mediaId}});
    }

    QString state(const Reply &reply) const
    {
        // Gives an empty string when the reply has no processing_info.
        return reply.json().object().value("processing_info").toObject().value("state").toString();
    }

    Reply tweet(const QString &mediaId)
    {
        return client->postForm(
            Host::Rest, "/1.1/statuses/update.json",
            {{"status", "clip " + mediaId.right(4)}, {"media_ids", mediaId}, {"trim_user", "true"}});
    }
};

TEST_F(Uploads, ChunkedUploadSumsItsSegmentsAndProcessesBeforeTheTweet)
{
    const qint64 total = 12000000;
    const QString id = init(total);
    for (int i = 0; i < 3; ++i) {
        const Reply reply
            = append(id, i, QByteArray(int(std::min(Segment, total - i * Segment)), char('a' + i)));
        EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    }
    QList<qint64> sizes;
    // The log notes each APPEND's segment size; they are read back in log order.
    for (const LogEntry *entry : sandbox->log().matching("media/upload")) {
        if (entry->notes.value("command") == "APPEND")
            sizes.append(entry->notes.value("segment_bytes").toLongLong());
    }
    EXPECT_EQ(sizes, (QList<qint64> {5000000, 5000000, 2000000}));
    EXPECT_EQ(sandbox->log().last().field("media"), "2000000"); // sizes, not bytes, in the log

    const Reply finalized = command("FINALIZE", id);
    EXPECT_EQ(finalized.status, 201);
    EXPECT_EQ(finalized.json().object().value("size").toInteger(), total);
    // A categorized video is pending after FINALIZE, so a tweet with it is refused.
    EXPECT_EQ(state(finalized), "pending");
    EXPECT_EQ(tweet(id).errorCode(), 324); // not processed yet

    EXPECT_EQ(state(command("STATUS", id)), "pending"); // polled before check_after_secs
    // Processing moves only with the test clock: one second brings in_progress, one more brings
    // succeeded.
    clock->advance(1s);
    EXPECT_EQ(state(command("STATUS", id)), "in_progress");
    clock->advance(1s);
    EXPECT_EQ(state(command("STATUS", id)), "succeeded");
    const Reply posted = tweet(id);
    ASSERT_EQ(posted.status, 200) << posted.body.toStdString();
    // The posted tweet's first medium has type video.
    EXPECT_EQ(posted.json()
                  .object()
                  .value("extended_entities")
                  .toObject()
                  .value("media")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("type")
                  .toString(),
              "video");
}

TEST_F(Uploads, SegmentsThatDoNotAddUpAreRefusedAtFinalize)
{
    // Base64 text sent in "media" counts as raw bytes, so a client that puts it there fails here.
    const QByteArray raw(3000, 'v');
    const QString wrongField = init(raw.size());
    EXPECT_EQ(append(wrongField, 0, raw.toBase64()).status, 204);
    // Worked example: 3000 bytes become 4000 base64 characters, which, counted as raw bytes, miss
    // the declared total of 3000.
    const Reply refused = command("FINALIZE", wrongField);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json().object().value("error").toString(),
              "Segments do not add up to provided total file size.");

    const QString rightField = init(raw.size());
    // Sent as media_data, the base64 decodes to its 3000 bytes and matches the total.
    EXPECT_EQ(append(rightField, 0, raw.toBase64(), "media_data").status, 204);
    EXPECT_EQ(command("FINALIZE", rightField).status, 201);
}

TEST_F(Uploads, OnlyUploadsNamingACategoryAreProcessedAndOthersKeepTheSmallerLimit)
{
    // Without a category a video is finished at FINALIZE: no processing_info, usable at once.
    QString id = init(10, "video/mp4", {});
    append(id, 0, QByteArray(10, 'x'));
    const Reply finalized = command("FINALIZE", id);
    EXPECT_EQ(finalized.status, 201);
    EXPECT_FALSE(finalized.json().object().contains("processing_info"));
    EXPECT_EQ(tweet(id).status, 200);
    EXPECT_EQ(initReply(16 * 1024 * 1024, "video/mp4", {}).status, 400); // over 15 MB needs a category
    EXPECT_EQ(initReply(16 * 1024 * 1024, "video/mp4", "tweet_video").status, 202);

    // An animated GIF named so is processed and posted as one.
    id = init(10, "image/gif", "tweet_gif");
    append(id, 0, QByteArray(10, 'g'));
    // A GIF with the tweet_gif category is pending after FINALIZE. The loop below steps the clock
    // twice with a poll after each before the tweet is posted.
    EXPECT_EQ(state(command("FINALIZE", id)), "pending");
    for (int i = 0; i < 2; ++i) {
        clock->advance(1s);
        command("STATUS", id);
    }
    const QJsonObject posted = tweet(id).json().object();
    const QJsonObject media
        = posted.value("extended_entities").toObject().value("media").toArray().at(0).toObject();
    EXPECT_EQ(media.value("type").toString(), "animated_gif");
    EXPECT_EQ(media.value("video_info").toObject().value("variants").toArray().size(), 1);
    // The media link closes the tweet's text.
    EXPECT_TRUE(posted.value("text").toString().endsWith(media.value("url").toString()));
}

TEST_F(Uploads, AnAppendThatSkipsASegmentIsRefusedAtFinalize)
{
    const QString id = init(30);
    EXPECT_EQ(append(id, 0, QByteArray(10, 'a')).status, 204);
    EXPECT_EQ(append(id, 2, QByteArray(20, 'c')).status, 204); // the sizes add up; index 1 is missing
    const Reply refused = command("FINALIZE", id);
    EXPECT_EQ(refused.status, 400);
    // Only the presence of some error text is checked, not its wording.
    EXPECT_FALSE(refused.json().object().value("error").toString().isEmpty());
}

TEST_F(Uploads, SegmentLimitsAndForeignMedia)
{
    const QString id = init(20000000);
    // One byte over 5 MiB, 5242881 bytes, is refused at APPEND.
    EXPECT_EQ(append(id, 0, QByteArray(5 * 1024 * 1024 + 1, 'x')).status, 400);
    // Segment index 1000 is refused.
    EXPECT_EQ(append(id, 1000, QByteArray(10, 'x')).status, 400);
    // A different signed-in account can neither append to nor tweet the demo account's media id.
    client->signInAs(sandbox->world().addAccount({"other", "Other"}));
    EXPECT_EQ(append(id, 0, QByteArray(10, 'x')).status, 400);
    EXPECT_EQ(tweet(id).errorCode(), 324);
}

TEST_F(Uploads, InitTakesOnlyTheMediaTypesTheHostKnows)
{
    // Each listed type is accepted by an INIT without a category.
    for (const QString type :
         {"image/jpeg", "image/png", "image/gif", "image/webp", "video/mp4", "video/quicktime"})
        EXPECT_EQ(initReply(1000, type, {}).status, 202) << type.toStdString();
    // Types outside the list are refused with the same message, including bare names without a
    // subtype such as "video" and "jpeg".
    for (const QString type : {"application/pdf", "image/svg+xml", "text/plain", "video", "jpeg"}) {
        const Reply refused = initReply(1000, type, {});
        EXPECT_EQ(refused.status, 400) << type.toStdString();
        EXPECT_EQ(refused.json().object().value("error").toString(), "media type unrecognized.");
    }
}

TEST_F(Uploads, ProcessingScripts)
{
    // The Instant script finishes at FINALIZE, with no processing_info, and the medium is usable
    // at once.
    sandbox->settings().processing = ProcessingScript::Instant;
    QString id = init(10);
    append(id, 0, QByteArray(10, 'x'));
    EXPECT_FALSE(command("FINALIZE", id).json().object().contains("processing_info"));
    EXPECT_EQ(tweet(id).status, 200);

    sandbox->settings().processing = ProcessingScript::Failing;
    id = init(10);
    append(id, 0, QByteArray(10, 'x'));
    command("FINALIZE", id);
    // Under the Failing script, the same two clock steps that lead to success elsewhere end in
    // failed with error name InvalidMedia, and the medium stays unusable for tweets.
    for (int i = 0; i < 2; ++i) {
        clock->advance(1s);
        command("STATUS", id);
    }
    const QJsonObject info = command("STATUS", id).json().object().value("processing_info").toObject();
    EXPECT_EQ(info.value("state").toString(), "failed");
    EXPECT_EQ(info.value("error").toObject().value("name").toString(), "InvalidMedia");
    EXPECT_EQ(tweet(id).errorCode(), 324);
}

} // namespace
