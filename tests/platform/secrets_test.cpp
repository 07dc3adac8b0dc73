/*
 * Checks Secrets::value, which gives a key's value from an environment variable when one is set
 * and otherwise from a JSON file at Secrets::filePath(). Files that cannot be used must give
 * exactly one warning naming the path and the problem. SetUp clears the environment variables
 * involved, write replaces the file with the given bytes and permissions, and WarningRecorder
 * keeps the Qt warnings given while it lives. Every key is read twice so that a warning repeated
 * on a later read would show up.
 */
#include "platform/foundation/secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace velmorant::platform;

namespace {

// Global because a message handler is a plain function pointer and cannot carry state of its own.
QStringList g_secretWarnings;
void recordSecretWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only warnings are kept; debug and info messages from Secrets do not count.
    if (type == QtWarningMsg)
        g_secretWarnings.append(message);
}

// The warnings given while the object lives.
class WarningRecorder
{
public:
    WarningRecorder()
        : m_previous(qInstallMessageHandler(recordSecretWarning))
    {
        // Emptied after the handler is installed so that warnings from an earlier recorder are not
        // counted.
        g_secretWarnings.clear();
    }
    ~WarningRecorder() { qInstallMessageHandler(m_previous); }
    // Refers to the global list, which the next recorder clears.
    const QStringList &warnings() const { return g_secretWarnings; }

private:
    QtMessageHandler m_previous;
};

class SecretsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Unsets the four variables the tests depend on so that neither the shell nor an earlier
        // test can supply a value.
        for (const char *name : {"VELMORANT_TWITTER_CONSUMER_KEY", "VELMORANT_TWITTER_CONSUMER_SECRET",
                                 "VELMORANT_USAGE_ANALYTICS_API_KEY", "VELMORANT_SECRETS_FILE"})
            qunsetenv(name);
    }

    // By default the file has mode 0600: read and write for the owner only.
    static QString write(const QByteArray &content,
                         QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
    {
        const QString path = Secrets::filePath();
        // Creates the parent folder, which may not exist in a fresh home.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Set after closing so the file gets exactly these permissions.
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }

    // Every key asked for twice, as the app does at start-up.
    static void readEveryKeyTwice()
    {
        for (int round = 0; round < 2; ++round) {
            for (const char *key : {"TwitterConsumerKey", "TwitterConsumerSecret", "UsageAnalyticsAPIKey"})
                Secrets::value(QString::fromLatin1(key));
        }
    }
};

TEST_F(SecretsFile, APrivateFileGivesItsValuesAndTheEnvironmentComesFirst)
{
    write(R"({"TwitterConsumerKey": "from-file", "TwitterConsumerSecret": "s"})");
    WarningRecorder recorder;
    EXPECT_EQ(Secrets::value(QStringLiteral("TwitterConsumerKey")), QStringLiteral("from-file"));
    // A key the file lacks gives nullopt, not an empty string.
    EXPECT_EQ(Secrets::value(QStringLiteral("UsageAnalyticsAPIKey")), std::nullopt);
    // Set after the file has been read, and still it wins: the environment is checked on each
    // call.
    qputenv("VELMORANT_TWITTER_CONSUMER_KEY", "from-environment");
    EXPECT_EQ(Secrets::value(QStringLiteral("TwitterConsumerKey")), QStringLiteral("from-environment"));
    // Unset again so the value does not carry over into later tests.
    qunsetenv("VELMORANT_TWITTER_CONSUMER_KEY");
    EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join('\n').toStdString();
}

TEST_F(SecretsFile, AMissingFileIsNoProblem)
{
    WarningRecorder recorder;
    readEveryKeyTwice();
    EXPECT_EQ(Secrets::value(QStringLiteral("TwitterConsumerKey")), std::nullopt);
    EXPECT_TRUE(recorder.warnings().isEmpty());
}

// Each problem is told once however often the file is read, with the file's path and what is wrong.
TEST_F(SecretsFile, AFileThatCannotBeUsedIsNamedOnceWithItsProblem)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        const char *problem;
        // Whether the file's valid key still comes through despite the problem.
        bool keyStillRead;
    };
    // Files that cannot be parsed, or that do not hold an object, give no values at all; a wrongly
    // typed value or an unknown key only warns, and the other keys are still read.
    const Case cases[] = {
        {"cut short", R"({"TwitterConsumerKey": "k")", "is not valid JSON", false},
        {"not JSON", "TwitterConsumerKey=k", "is not valid JSON", false},
        {"an array", R"(["k"])", "must hold one JSON object", false},
        {"a number for a key", R"({"TwitterConsumerKey": "k", "TwitterConsumerSecret": 5})",
         "holds TwitterConsumerSecret as something other than a text", true},
        {"a misspelt key", R"({"TwitterConsumerKey": "k", "TwitterConsumerSecrets": "s"})",
         "has keys that are never read: TwitterConsumerSecrets", true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Every case rewrites the same path.
        const QString path = write(item.content);
        // A new recorder for each case, and each case must still warn once, though the same path
        // was warned about in the case before.
        WarningRecorder recorder;
        readEveryKeyTwice();
        EXPECT_EQ(Secrets::value(QStringLiteral("TwitterConsumerKey")),
                  item.keyStillRead ? std::optional<QString>(QStringLiteral("k")) : std::nullopt);
        ASSERT_EQ(recorder.warnings().size(), 1) << recorder.warnings().join('\n').toStdString();
        EXPECT_TRUE(recorder.warnings().first().contains(path));
        EXPECT_TRUE(recorder.warnings().first().contains(QLatin1String(item.problem)))
            << recorder.warnings().first().toStdString();
    }
}

TEST_F(SecretsFile, AFileOthersMayReadIsIgnoredWithOneWarningThatSaysHowToFixIt)
{
    // Mode 0644: readable by group and others, so the file is ignored entirely.
    const QString path = write(R"({"TwitterConsumerKey": "k"})",
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    WarningRecorder recorder;
    readEveryKeyTwice();
    EXPECT_EQ(Secrets::value(QStringLiteral("TwitterConsumerKey")), std::nullopt);
    ASSERT_EQ(recorder.warnings().size(), 1) << recorder.warnings().join('\n').toStdString();
    EXPECT_TRUE(recorder.warnings().first().contains(QStringLiteral("(mode 0644)")));
    // The warning gives the command that makes the file private.
    EXPECT_TRUE(recorder.warnings().first().contains(QStringLiteral("chmod 600 ") + path));
}

} // namespace
