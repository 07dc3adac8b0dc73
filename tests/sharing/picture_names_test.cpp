// Every picture the app asks for by name must be in its asset catalogue: a missing one leaves an empty
// space on a screen that no other test notices. The names come from the code itself: the literals handed
// to the image look-ups in src/, the catalogue's and the features' names, the names other tables form, the
// names the launch decodes ahead, and, for the screens that are still to come, the names their designs fix.
// The themes' pictures are checked the same way, from the theme tables, beside their artwork
// (theme_artwork_test.cpp).

#include "platform/app/asset_catalog.h"
#include "platform/qtuikit/ui_image.h"
#include "sharing/publication/publish_media_properties.h"
#include "shell/catalogue/app_catalogue.h"
#include "shell/catalogue/app_feature.h"
#include "shell/catalogue/app_manager.h"
#include "shell/launch/launch_pictures.h"
#include "social/relationships/relationship.h"
#include "support/gallery.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmorant;
namespace uik = platform::uik;

namespace {

struct Stretchable
{
    const char *name;
    uik::EdgeInsets caps; // top, left, bottom, right
};

// The stretchable backgrounds with the cap insets the screens give them: each picture must be larger than
// its caps, or the middle that stretches would be empty.
const Stretchable kStretchable[] = {
    {"ListItemBg.png", {0, 100, 0, 100}},        {"ListItemBgSelected.png", {0, 100, 0, 100}},
    {"ListItemEmptyBg.png", {40, 40, 35, 35}},   {"NewsListItemBg.png", {40, 40, 35, 35}},
    {"UserDetailTextBg.png", {8, 8, 8, 8}},      {"UserDetailTextBgSelected.png", {8, 8, 8, 8}},
    {"FanBarFill.png", {0, 10, 0, 10}},          {"TextViewBg.png", {0, 30, 0, 20}},
    {"TextViewBg120.png", {0, 30, 0, 20}},       {"PopoverBg.png", {49, 46, 49, 45}},
};

// Names that the screens still to come ask for, and names the code forms in place from parts that no
// function hands out.
const char *const kNamedByScreens[] = {
    "BgPattern.png", "ShadingPattern.png", "RankUp.png", "RankDown.png", "RankEqual.png", "RankNew.png",
    "SearchBold.png", "ButtonGreen.png", "ShareableContentButtonCollage.png", "FilterTypeAll.png",
    "FilterTypePost.png", "FilterTypePhoto.png", "FilterTypeVideo.png", "FilterOrderTop.png",
    "FilterOrderChronological.png", "LikeIcon-TW", "CommentIcon-TW", "ShareIcon-TW", "ScoreMeter",
    "ScoreMeterNeedle", "PlayMark", "PopoverArrowTop.png", "PopoverArrowBottom.png", "PopoverArrowLeft.png",
    "PopoverArrowRight.png", "RatingStar0", "RatingStar1", "RatingStar2", "RatingStar3", "RatingStar4",
    "Platforms-None-TabBarIcon", "Platforms-Facebook-TabBarIcon", "Platforms-Instagram-TabBarIcon",
    "Platforms-Twitter-TabBarIcon",
};

/// The literal names that the sources hand to the image look-ups.
QStringList literalNamesInSources()
{
    static const QRegularExpression call(
        QStringLiteral(R"re((?:UIImage::named|AssetCatalog::image|AssetCatalog::imageIfPresent)\(\s*)re"
                       R"re(QStringLiteral\("([^"]+)"\)\s*[,)])re"));
    static const QRegularExpression field(
        QStringLiteral(R"re(imageName\s*=\s*QStringLiteral\("([^"]+)"\))re"));
    QStringList names;
    QDirIterator files(QStringLiteral(VELMORANT_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression *pattern : {&call, &field}) {
            for (auto it = pattern->globalMatch(text); it.hasNext();)
                names.append(it.next().captured(1));
        }
    }
    names.removeDuplicates();
    return names;
}

/// The pictures of the app's asset catalogue that the code asks for, each with where it comes from.
QList<std::pair<QString, QString>> assetNames()
{
    QList<std::pair<QString, QString>> names;
    for (const QString &name : literalNamesInSources())
        names.append({name, QStringLiteral("a literal in src/")});
    for (const char *name : kNamedByScreens)
        names.append({QString::fromLatin1(name), QStringLiteral("a screen's design")});
    for (const Stretchable &entry : kStretchable)
        names.append({QString::fromLatin1(entry.name), QStringLiteral("a stretchable background")});
    for (const AppFeature &feature : AppFeature::allCases()) {
        names.append({feature.rawValue() + QStringLiteral("-Icon"), QStringLiteral("a feature")});
        if (feature.viewControllerIdentifier())
            names.append({feature.rawValue() + QStringLiteral("-TabIcon"), QStringLiteral("a feature's tab")});
    }
    for (const AppCatalogueRow &row : AppCatalogue::rows()) {
        const auto app = AppManager::shared().getAppById(row.appId);
        for (const char *part : {"BorderedIcon", "TabIcon", "Image"})
            names.append({app->resourcePath() + QLatin1String(part), QStringLiteral("the catalogue")});
    }
    for (const QString &name : launchPictureNames())
        names.append({name, QStringLiteral("the launch's prefetch")});
    for (RelationshipType type : {RelationshipType::none, RelationshipType::follower, RelationshipType::following,
                                  RelationshipType::mutual})
        names.append({*Relationship::getRelationshipIconName(type), QStringLiteral("a relationship")});
    for (MediaType type : media_type::allCases())
        names.append({QStringLiteral("MediaType") + media_type::displayName(type), QStringLiteral("a media type")});
    return names;
}

QStringList missingAssets()
{
    QStringList missing;
    for (const auto &[name, source] : assetNames()) {
        const auto image = uik::UIImage::named(name);
        if (!image || image->isNull() || image->size().isEmpty())
            missing.append(name + QStringLiteral(" (") + source + u')');
    }
    return missing;
}

} // namespace

TEST(PictureNames, TheSourcesAreScannedForTheNamesTheyAskFor)
{
    // Guards the collection itself: a scan that found nothing would let every other check pass.
    const QStringList literals = literalNamesInSources();
    for (const char *known : {"SettingsButton", "RateAppButton", "CloseButton", "TextViewBg120.png"})
        EXPECT_TRUE(literals.contains(QLatin1String(known))) << known;
}

TEST(PictureNames, EveryPictureTheAppAsksForIsInItsAssets)
{
    const QStringList missing = missingAssets();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();

    // A sheet of them all, for a person to look at.
    const auto names = assetNames();
    constexpr int cell = 64;
    constexpr int columns = 12;
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    sheet.fill(QColor(0xE8, 0xEE, 0xF5));
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QRectF box((i % columns) * cell + 4, (i / columns) * cell + 4, cell - 8, cell - 8);
        if (const auto image = uik::UIImage::named(names[i].first)) {
            QSizeF size = image->size();
            size.scale(box.size().boundedTo(size.expandedTo(QSizeF(24, 24))), Qt::KeepAspectRatio);
            const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
            image->withRenderingMode(uik::UIImage::RenderingMode::alwaysTemplate).draw(painter, target, {});
        }
    }
    painter.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(sheet));
    label.resize(sheet.size());
    test::writeGalleryShot(label, QStringLiteral("pictures_all"));
}

TEST(PictureNames, TheStretchableBackgroundsAreLargerThanTheirCaps)
{
    for (const Stretchable &entry : kStretchable) {
        const auto image = uik::UIImage::named(QString::fromLatin1(entry.name));
        ASSERT_TRUE(image) << entry.name;
        EXPECT_GT(image->size().width(), entry.caps.left + entry.caps.right) << entry.name;
        EXPECT_GE(image->size().height(), entry.caps.top + entry.caps.bottom) << entry.name;
    }
}

TEST(PictureNames, ACatalogueWithoutOnePictureIsCaught)
{
    // The same check over a copy of the assets that lacks one file names exactly that picture.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    QDirIterator files(QStringLiteral(":/assets"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = copy.path() + source.mid(QStringLiteral(":/assets").size());
        QDir().mkpath(QFileInfo(target).path());
        ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    }
    ASSERT_TRUE(QFile::remove(copy.path() + QStringLiteral("/Velmorant/App-Twitter/BorderedIcon.svg")));
    platform::AssetCatalog::setRootForTesting(copy.path());
    const QStringList missing = missingAssets();
    platform::AssetCatalog::setRootForTesting({});
    EXPECT_EQ(missing.join(u'\n').toStdString(),
              "Velmorant/App-Twitter/BorderedIcon (the catalogue)\n"
              "Velmorant/App-Twitter/BorderedIcon (the launch's prefetch)");
}
