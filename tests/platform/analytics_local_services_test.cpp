/*
 * Tests the local analytics services and the JSON-lines log they write to, under a virtual clock
 * and a per-test home folder. Usage analytics must keep nothing until a non-blank key starts a
 * session, and must not write the key. Measurement keeps events only while collection is on, and
 * only when the names and parameter keys pass its rules. The log tests cover rotation at a size
 * bound into one previous file, refusal of partly written lines under a file-size limit,
 * owner-only modes, a single open handle, and recovery when its folder is removed. The last test
 * checks that a recording fixture swaps in its own shared service instances and puts the originals
 * back.
 */
#include "platform/analytics/local_measurement_service.h"
#include "platform/analytics/local_usage_analytics_service.h"
#include "support/recording_analytics.h"
#include "support/temp_home.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmorant;
using namespace velmorant::platform;

namespace {

// Parses a JSON-lines file into one object per non-empty line. A missing or unreadable file gives
// an empty list, which lets tests treat "nothing written" and "no file" alike.
QList<QJsonObject> readLines(const QString &path)
{
    QList<QJsonObject> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The text after the final newline is an empty piece, and this check drops it; a line that
        // is not a JSON object becomes an empty object, so indexes stay aligned with lines.
        if (!line.isEmpty())
            records.append(QJsonDocument::fromJson(line).object());
    }
    return records;
}

// Root folder handed to every service and log in this file.
QString folder()
{
    return test::testHome() + QStringLiteral("/analytics");
}

// How many of this process's open files are `path`.
int openHandlesTo(const QString &path)
{
    int count = 0;
    // The /proc/self/fd links hold resolved absolute paths, so the target is canonicalised to
    // compare in the same form.
    const QByteArray target = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    for (const QString &fd :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System)) {
        // readlink does not NUL-terminate, so only the returned size bytes are compared; a failed
        // call returns -1 and is skipped by the size > 0 check.
        char link[4096];
        const ssize_t size = ::readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(),
                                        link, sizeof link);
        if (size > 0 && QByteArray(link, size) == target)
            ++count;
    }
    return count;
}

// The process may write files only up to `bytes` long while it lives; a write past that stops short and
// then fails, as on a disk that fills up in the middle of a line.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Ignoring SIGXFSZ makes a write past the limit return short or fail instead of killing
        // the test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise
        // it again.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the old handler, so no write between the two steps can raise
    // SIGXFSZ under its default action.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

TEST(LocalUsageAnalytics, KeepsNothingWithoutAKeyAndNeverWritesTheKey)
{
    test::ScopedVirtualClock clock;
    LocalUsageAnalyticsService service(folder());
    service.logEvent(QStringLiteral("a_early"), {});
    // An empty key and a whitespace-only key are both refused, and events logged before a real
    // session leave no file behind.
    service.startSession(QString(), {});
    service.startSession(QStringLiteral("   "), {});
    service.logEvent(QStringLiteral("a_afterEmptyKey"), {});
    EXPECT_FALSE(service.isSessionStarted());
    EXPECT_FALSE(QFile::exists(service.log().path()));

    const QString key = QStringLiteral("k3y-Secret-Value-0123");
    // Switched off before the start, so the session-start record reports preciseLocation as false.
    service.setLocationReportingEnabled(false);
    service.startSession(key, {{QStringLiteral("source"), QStringLiteral("test")}});
    service.logEvent(QStringLiteral("a_sessionStart"), {{QStringLiteral("Session"), 1}});
    service.logTimedEventStart(QStringLiteral("t_appUse"));
    service.endTimedEvent(QStringLiteral("t_appUse"));

    // Four records: session start, the event, the timed start and the timed end. Events logged
    // before the key was accepted are absent.
    const auto records = readLines(service.log().path());
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0][QStringLiteral("type")], QStringLiteral("sessionStart"));
    EXPECT_EQ(records[0][QStringLiteral("preciseLocation")], false);
    EXPECT_EQ(records[1][QStringLiteral("name")], QStringLiteral("a_sessionStart"));
    EXPECT_EQ(records[1][QStringLiteral("parameters")][QStringLiteral("Session")], 1);
    // The timestamp comes from the virtual clock, which is why an exact string can be expected.
    EXPECT_EQ(records[1][QStringLiteral("time")], QStringLiteral("2026-01-15T12:00:00.000Z"));
    EXPECT_EQ(records[2][QStringLiteral("type")], QStringLiteral("timedEventStart"));
    EXPECT_EQ(records[3][QStringLiteral("type")], QStringLiteral("timedEventEnd"));

    QFile file(service.log().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched, not only the parsed fields, so the key may not appear anywhere
    // in the file.
    EXPECT_FALSE(file.readAll().contains(key.toUtf8()));
}

TEST(LocalMeasurement, CollectsOnlyWhileCollectionIsOnAndKeepsToItsNameRules)
{
    test::ScopedVirtualClock clock;
    LocalMeasurementService service(folder());
    service.logEvent(QStringLiteral("a_beforeConsent"), {});
    EXPECT_FALSE(QFile::exists(service.log().path()));

    service.setAnalyticsCollectionEnabled(true);
    struct Case
    {
        QString name;
        QVariantMap parameters;
        bool kept;
    };
    // A 32-character name is kept and a 33-character one is dropped, which places the limit at 32.
    // A name with a space, an empty name and a parameter key with a space are dropped too.
    const Case cases[] = {
        {QString(32, u'x'), {}, true},
        {QString(33, u'x'), {}, false},
        {QStringLiteral("App Launches"), {}, false},
        {QString(), {}, false},
        {QStringLiteral("a_update"), {{QStringLiteral("Previous_Version"), QStringLiteral("1.0")}}, true},
        {QStringLiteral("a_update"), {{QStringLiteral("Previous Version"), QStringLiteral("1.0")}}, false},
    };
    for (const Case &c : cases)
        service.logEvent(c.name, c.parameters);

    QStringList expected;
    for (const Case &c : cases) {
        if (c.kept)
            expected << c.name;
    }
    QStringList written;
    // Only records of type "event" are compared, because changes to the consent setting are also
    // logged, as records with an "enabled" field.
    for (const QJsonObject &record : readLines(service.log().path())) {
        if (record[QStringLiteral("type")] == QStringLiteral("event"))
            written << record[QStringLiteral("name")].toString();
    }
    EXPECT_EQ(written, expected);

    service.setAnalyticsCollectionEnabled(false);
    service.logEvent(QStringLiteral("a_afterWithdrawal"), {});
    const auto records = readLines(service.log().path());
    // The first record is the enabling and the last is the withdrawal, so the event logged after
    // withdrawal was not written.
    EXPECT_EQ(records.first()[QStringLiteral("enabled")], true);
    EXPECT_EQ(records.last()[QStringLiteral("enabled")], false);
}

TEST(JsonLinesLog, RotatesAtItsSizeBoundKeepingOnePreviousFile)
{
    test::ScopedVirtualClock clock;
    // With a 400-byte bound, twenty appends must rotate at least once; the previous file being
    // non-empty proves that rotation happened.
    const qint64 bound = 400;
    JsonLinesLog log(folder() + QStringLiteral("/events.jsonl"), bound);
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(log.append({{QStringLiteral("n"), i}}));

    const auto current = readLines(log.path());
    const auto previous = readLines(log.rotatedPath());
    ASSERT_FALSE(current.isEmpty());
    ASSERT_FALSE(previous.isEmpty());
    EXPECT_LE(QFile(log.path()).size(), bound);
    EXPECT_LE(QFile(log.rotatedPath()).size(), bound);
    // The two files hold the newest lines without a gap.
    EXPECT_EQ(current.last()[QStringLiteral("n")], 20);
    // Continuity across the two files: for example, if the previous file ends at 14, the current
    // file must begin at 15.
    EXPECT_EQ(previous.last()[QStringLiteral("n")].toInt() + 1, current.first()[QStringLiteral("n")].toInt());
}

TEST(JsonLinesLog, ReportsLinesThatCouldNotBeWrittenAndNeverLeavesATornOne)
{
    test::ScopedVirtualClock clock;
    // Writes to /dev/full fail even though it opens, so append must return false. The check is
    // skipped where the device cannot be opened for writing.
    if (::access("/dev/full", W_OK) == 0) {
        JsonLinesLog full(QStringLiteral("/dev/full"));
        EXPECT_FALSE(full.append({{QStringLiteral("n"), 1}}));
    }

    JsonLinesLog log(folder() + QStringLiteral("/events.jsonl"));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(log.append({{QStringLiteral("n"), i}}));
    const qint64 whole = QFileInfo(log.path()).size();
    {
        // Room for half of the next line only.
        ScopedFileSizeLimit limit(rlim_t(whole + whole / 6));
        // With three lines taking `whole` bytes, one line is about whole/3, and whole/6 leaves
        // room for half of the next one. For example, whole = 120 gives a limit of 140: 20 bytes
        // for a line of about 40. The second failure shows that append keeps failing after a torn
        // first attempt.
        EXPECT_FALSE(log.append({{QStringLiteral("n"), 4}}));
        EXPECT_FALSE(log.append({{QStringLiteral("n"), 5}}));
    }
    // Once the limit is lifted, the file is exactly its earlier size, so no partial bytes of 4 or
    // 5 were left behind.
    EXPECT_EQ(QFileInfo(log.path()).size(), whole);
    ASSERT_TRUE(log.append({{QStringLiteral("n"), 6}}));
    QFile file(log.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<int> numbers;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            numbers << QJsonDocument::fromJson(line).object()[QStringLiteral("n")].toInt(-1);
    }
    // A line that fails to parse would show up as -1; 6 follows 3 directly.
    EXPECT_EQ(numbers, QList<int>({1, 2, 3, 6}));
}

TEST(JsonLinesLog, KeepsOneHandleOpenToAPrivateFileAndStartsAgainAfterAReset)
{
    test::ScopedVirtualClock clock;
    const mode_t oldMask = ::umask(0); // the modes below come from the log, not from the user's mask
    // The "new" subfolder does not exist yet, so the log has to create it with its own mode.
    JsonLinesLog log(folder() + QStringLiteral("/new/events.jsonl"));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(log.append({{QStringLiteral("n"), i}}));
    ::umask(oldMask);

    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(log.path()).constData(), &status), 0);
    // File 0600 and folder 0700, checked while the umask is 0, so these modes were set by the log
    // itself.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder() + QStringLiteral("/new")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // After three appends exactly one descriptor points at the file, so the log keeps a single
    // handle across appends.
    EXPECT_EQ(openHandlesTo(log.path()), 1);

    // A reset empties the app's folders under the open file.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    // The append succeeds after its folder has been removed, and the new file holds only record 4.
    // The log therefore recreated the folder and file rather than keep writing to the removed one.
    ASSERT_TRUE(log.append({{QStringLiteral("n"), 4}}));
    const auto records = readLines(log.path());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][QStringLiteral("n")], 4);
    EXPECT_EQ(openHandlesTo(log.path()), 1);
}

TEST(AnalyticsServices, SharedInstancesDropEventsUntilInstalledAndRestore)
{
    // These are the shared instances in place before any fixture is installed; logging through
    // them has no visible effect here.
    const auto silentUsage = UsageAnalyticsService::sharedPointer();
    const auto silentMeasurement = MeasurementService::sharedPointer();
    silentUsage->logEvent(QStringLiteral("a_x"), {});
    {
        // While it lives, the fixture installs recorders as the shared usage and measurement
        // services.
        test::ScopedRecordingAnalytics recording;
        UsageAnalyticsService::shared().logEvent(QStringLiteral("a_x"), {});
        MeasurementService::shared().logEvent(QStringLiteral("a_x"), {});
        EXPECT_EQ(recording.usage().events().size(), 1);
        EXPECT_EQ(recording.measurement().events().size(), 1);
        EXPECT_FALSE(recording.measurement().events().first().flag);
    }
    // Pointer identity shows that the original instances were restored, not just equivalent ones.
    EXPECT_EQ(UsageAnalyticsService::sharedPointer(), silentUsage);
    EXPECT_EQ(MeasurementService::sharedPointer(), silentMeasurement);
}
