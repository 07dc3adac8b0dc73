/*
 * Tests the asset catalogue against a temporary folder of SVG files that is set as its root. It
 * covers vector pictures drawn at a scale, names ending in .png, caching per file and scale,
 * prefetching, and the logging of misses. Each fixture writes a 20-point-wide picture named Mark
 * and clears the root on teardown. widthOf reads back a bitmap's pixel width, so a test can tell
 * which file contents and which scale were used. LogCapture swaps the Qt message handler so that
 * it records only the catalogue's log category.
 */
#include "platform/app/asset_catalog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace velmorant::platform;

namespace {

class AssetCatalogTest : public ::testing::Test
{
protected:
    AssetCatalogTest()
    {
        EXPECT_TRUE(folder.isValid());
        writeSvg(QStringLiteral("Mark"), 20);
        // The root is set after the file is written. A later test shows that setting the root
        // again drops the pictures read before.
        AssetCatalog::setRootForTesting(folder.path());
    }
    // Clearing the root keeps the next test from reading this folder after QTemporaryDir removes
    // it.
    ~AssetCatalogTest() override { AssetCatalog::setRootForTesting({}); }

    // A red rectangle `width` points wide and 10 high: a picture's width tells which file was read.
    void writeSvg(const QString &name, int width)
    {
        QFile svg(folder.path() + u'/' + name + QStringLiteral(".svg"));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="10" )"
                                 R"(viewBox="0 0 %1 10"><rect width="%1" height="10" fill="#FF0000"/></svg>)")
                      .arg(width)
                      .toUtf8());
    }
    static int widthOf(const QString &name, qreal scale = 1.0)
    {
        const auto image = AssetCatalog::image(name, scale);
        // A missing picture counts as width 0, so a miss shows up as a failed comparison rather
        // than a null dereference.
        return image ? image->bitmap().width() : 0;
    }

    QTemporaryDir folder;
};

// Collects what the catalogue logs while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        // s_lines is static because the handler lambda captures nothing, which lets it convert to
        // a QtMessageHandler function pointer. That lambda can only reach a static list.
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (QLatin1String(context.category) == QLatin1String("velmorant.assets"))
                s_lines.append(text);
        });
    }
    // Restoring the previous handler limits the filtering of other categories to the capture's
    // lifetime.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

TEST_F(AssetCatalogTest, AVectorPictureIsDrawnForTheScaleAndANameMayEndInPng)
{
    const auto plain = AssetCatalog::image(QStringLiteral("Mark"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->bitmap().size(), QSize(20, 10));
    EXPECT_EQ(plain->size(), QSizeF(20, 10));

    const auto dense = AssetCatalog::image(QStringLiteral("Mark"), 3);
    ASSERT_TRUE(dense);
    // At scale 3 the 20 by 10 picture gives a 60 by 30 bitmap, while size() stays in points.
    EXPECT_EQ(dense->bitmap().size(), QSize(60, 30)) << "drawn anew, not enlarged";
    EXPECT_EQ(dense->size(), QSizeF(20, 10)) << "the same size in points";

    const auto withExtension = AssetCatalog::image(QStringLiteral("Mark.png"));
    ASSERT_TRUE(withExtension);
    EXPECT_EQ(withExtension->size(), QSizeF(20, 10));
}

TEST_F(AssetCatalogTest, AMissingPictureIsLoggedOnceWithItsNameAndAnExpectedMissNotAtAll)
{
    // Names of their own, so that no earlier test in the process has reported them already.
    const QString missing = QStringLiteral("Missing-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString probed = QStringLiteral("Probed-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    LogCapture log;
    // The test waits on the returned future, so both names have been tried before the checks.
    // Across the prefetch, two image calls and imageIfPresent, exactly one log line naming missing
    // is allowed.
    const auto prefetched = AssetCatalog::prefetch({missing, probed}, 1.0);
    ASSERT_EQ(prefetched.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(AssetCatalog::image(missing));
    EXPECT_FALSE(AssetCatalog::image(missing));
    // imageIfPresent is the lookup for a miss that is expected, and it must add no log line.
    EXPECT_FALSE(AssetCatalog::imageIfPresent(probed));
    EXPECT_TRUE(AssetCatalog::image(QStringLiteral("Mark")));
    ASSERT_EQ(LogCapture::lines().size(), 1) << LogCapture::lines().join(u'\n').toStdString();
    EXPECT_TRUE(LogCapture::lines().first().contains(missing));
}

TEST_F(AssetCatalogTest, APictureIsReadOnceForEachScaleUntilTheRootIsSetAgain)
{
    EXPECT_EQ(widthOf(QStringLiteral("Mark")), 20);
    writeSvg(QStringLiteral("Mark"), 30);
    // The file now holds a 30-wide picture, but the first read of 20 is still returned.
    EXPECT_EQ(widthOf(QStringLiteral("Mark")), 20) << "the picture read first is kept";
    EXPECT_EQ(widthOf(QStringLiteral("Mark.png")), 20) << "under the file, not the name";
    // A new scale reads the file anew, so the 30-wide contents at scale 2 give 60.
    EXPECT_EQ(widthOf(QStringLiteral("Mark"), 2), 60) << "another scale is another picture";
    AssetCatalog::setRootForTesting(folder.path());
    // Setting the same root again clears what was kept, so the rewritten 30 is read.
    EXPECT_EQ(widthOf(QStringLiteral("Mark")), 30);
}

TEST_F(AssetCatalogTest, APrefetchedPictureIsServedAsDecodedAheadAndAMissIsNotKeptAsAbsent)
{
    const auto prefetched = AssetCatalog::prefetch({QStringLiteral("Mark"), QStringLiteral("Later")}, 2);
    ASSERT_EQ(prefetched.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    writeSvg(QStringLiteral("Mark"), 30);
    writeSvg(QStringLiteral("Later"), 5);
    // This was prefetched at scale 2 from the 20-wide file, so 40 is served even though the file
    // now holds 30.
    EXPECT_EQ(widthOf(QStringLiteral("Mark"), 2), 40) << "decoded ahead, not again";
    // Scale 1 was never prefetched, so this reads the rewritten file and gets 30.
    EXPECT_EQ(widthOf(QStringLiteral("Mark")), 30) << "only at the scale asked for";
    // Later was absent when prefetched, and the miss was not kept. The file written afterwards is
    // read, and 5 at scale 2 gives 10.
    EXPECT_EQ(widthOf(QStringLiteral("Later"), 2), 10) << "missing when prefetched, found once there";
}
