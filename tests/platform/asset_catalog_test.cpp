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
        QFile svg(folder.path() + QStringLiteral("/Mark.svg"));
        EXPECT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
                  R"(<rect width="20" height="10" fill="#FF0000"/></svg>)");
        svg.close();
        AssetCatalog::setRootForTesting(folder.path());
    }
    ~AssetCatalogTest() override { AssetCatalog::setRootForTesting({}); }

    QTemporaryDir folder;
};

// Collects what the catalogue logs while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (QLatin1String(context.category) == QLatin1String("velmorant.assets"))
                s_lines.append(text);
        });
    }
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
    EXPECT_FALSE(AssetCatalog::image(missing));
    EXPECT_FALSE(AssetCatalog::image(missing));
    EXPECT_FALSE(AssetCatalog::imageIfPresent(probed));
    EXPECT_TRUE(AssetCatalog::image(QStringLiteral("Mark")));
    ASSERT_EQ(LogCapture::lines().size(), 1) << LogCapture::lines().join(u'\n').toStdString();
    EXPECT_TRUE(LogCapture::lines().first().contains(missing));
}
