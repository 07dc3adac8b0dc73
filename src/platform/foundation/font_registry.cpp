#include "font_registry.h"

#include "platform/dispatch/dispatch_queue.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <fontconfig/fontconfig.h>
#include <future>

namespace velmorant::platform {

namespace {

const QHash<QString, FontAlias> &aliases()
{
    // Nimbus Sans is metric-compatible with Helvetica; it has no light face, so the light name takes the
    // regular one. Verdana's stand-in is also the media text's fallback for characters a theme font lacks.
    static const QHash<QString, FontAlias> table {
        {QStringLiteral("HelveticaNeue"), {QStringLiteral("Nimbus Sans"), QFont::Normal}},
        {QStringLiteral("HelveticaNeue-Light"), {QStringLiteral("Nimbus Sans"), QFont::Normal}},
        {QStringLiteral("HelveticaNeue-Bold"), {QStringLiteral("Nimbus Sans"), QFont::Bold}},
        {QStringLiteral("HelveticaNeue-CondensedBold"), {QStringLiteral("Nimbus Sans Narrow"), QFont::Bold}},
        {QStringLiteral("Snell Roundhand"), {QStringLiteral("Z003"), QFont::Medium}},
        {QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QFont::Normal}},
        {QStringLiteral("DejaVu Sans"), {QStringLiteral("DejaVu Sans"), QFont::Normal}},
        // The phone's system font, which screens get when they name none.
        {QStringLiteral(".SFUIText"), {QStringLiteral("Nimbus Sans"), QFont::Normal}},
        {QStringLiteral(".SFUIText-Bold"), {QStringLiteral("Nimbus Sans"), QFont::Bold}},
    };
    return table;
}

// The system's configuration, as fontconfig's own start reads it, less the descriptions of the configuration
// files the system offers but has not turned on: fontconfig reads every one of those too (for its listing
// tool alone), which is a third of its start. Where the configuration is missing or names no cache folder,
// fontconfig's own start supplies its fallbacks.
FcConfig *loadSystemConfiguration()
{
    if (FcConfig *config = FcConfigCreate()) {
        bool usable = FcConfigParseAndLoad(config, nullptr, FcTrue);
        if (usable) {
            FcStrList *cacheFolders = FcConfigGetCacheDirs(config);
            usable = cacheFolders && FcStrListNext(cacheFolders);
            if (cacheFolders)
                FcStrListDone(cacheFolders);
        }
        if (usable)
            return config;
        FcConfigDestroy(config);
    }
    return FcInitLoadConfig();
}

// The app's faces come both as OpenType and as Type 1 (fonts-urw-base35 installs both, and the X11 font
// folder has the Type 1 ones again), and Qt takes the Type 1 files, which FreeType parses whole: opening one
// takes it 0.6 to 1.2 ms against 0.03 ms for the OpenType one of the same face, and the launch opens three.
// Fontconfig is told to leave Type 1 files out before Qt first reads the fonts through it.
void listNoType1Fonts()
{
    static const char rejectType1[]
        = R"(<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><selectfont><rejectfont><pattern>
<patelt name="fontformat"><string>Type 1</string></patelt>
</pattern></rejectfont></selectfont></fontconfig>)";
    FcConfig *config = loadSystemConfiguration();
    if (!config)
        return;
    // Without the rule, Qt's own start of fontconfig reads the usual configuration later on.
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rejectType1), FcFalse)
        && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}

// Qt makes the table of its gamma-corrected text blending on the first glyph drawn, from whichever thread,
// without a lock: 1.5 ms of the launch's main thread. One glyph of the app's text face drawn here makes it,
// and opens that face, while the main thread draws none: it waits for this worker before its first text.
void drawFirstGlyph()
{
    const std::optional<QFont> face = FontRegistry::font(QStringLiteral(".SFUIText"), 17);
    if (!face)
        return;
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(*face);
    painter.drawText(2, 20, QStringLiteral("x"));
}

} // namespace

QStringList FontRegistry::fallbackFamilies()
{
    // Names and texts come in every script: what the app's Latin faces lack is written by Noto, its CJK
    // face (Han, kana, hangul) first, then its colour emoji. Without them Qt draws such characters as
    // nothing.
    return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Color Emoji")};
}

std::optional<FontAlias> FontRegistry::alias(const QString &name)
{
    const auto it = aliases().constFind(name);
    if (it == aliases().cend())
        return std::nullopt;
    return *it;
}

std::optional<QFont> FontRegistry::font(const QString &name, qreal pixelSize)
{
    const auto a = alias(name);
    if (!a)
        return std::nullopt;
    QFont f(a->family);
    f.setFamilies(QStringList {a->family} + fallbackFamilies());
    f.setWeight(a->weight);
    f.setStretch(a->stretch);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    // Whole sizes take the integer setter, which keeps QFont::pixelSize() exact for callers that read it.
    if (pixelSize == qRound(pixelSize) && pixelSize >= 1)
        f.setPixelSize(qRound(pixelSize));
    else
        f.setPointSizeF(pixelSize * 72.0 / 96.0);
    return f;
}

QStringList FontRegistry::missingFamilies()
{
    // The installed list is read once: asking Qt family by family would have fontconfig resolve each name
    // as an alias first, a fraction of a millisecond apiece on the launch's main thread. Families installed
    // by more than one foundry are listed as "Family [foundry]".
    QSet<QString> installed;
    for (QString family : QFontDatabase::families()) {
        if (const qsizetype foundry = family.indexOf(QLatin1String(" [")); foundry > 0)
            family.truncate(foundry);
        installed.insert(family.toCaseFolded());
    }
    QStringList families;
    for (const FontAlias &a : aliases())
        families << a.family;
    families << fallbackFamilies();
    QStringList missing;
    for (const QString &family : std::as_const(families)) {
        if (!installed.contains(family.toCaseFolded()) && !missing.contains(family))
            missing << family;
    }
    return missing;
}

namespace {
std::shared_future<void> &fontconfigPrepared()
{
    static std::shared_future<void> prepared;
    return prepared;
}

std::shared_future<void> &backgroundLoad()
{
    static std::shared_future<void> loaded;
    return loaded;
}
} // namespace

void FontRegistry::prepareInBackground()
{
    std::shared_future<void> &prepared = fontconfigPrepared();
    if (!prepared.valid())
        prepared = std::async(std::launch::async, listNoType1Fonts).share();
}

void FontRegistry::loadInBackground()
{
    // The database is filled under Qt's own lock, from whichever thread asks first; the background pool is
    // joined as the application goes.
    auto done = std::make_shared<std::promise<void>>();
    backgroundLoad() = done->get_future().share();
    DispatchQueue::runInBackground([prepared = fontconfigPrepared(), done] {
        if (prepared.valid())
            prepared.wait();
        else
            listNoType1Fonts();
        QFontDatabase::families();
        drawFirstGlyph();
        done->set_value();
    });
}

void FontRegistry::waitForBackgroundLoad()
{
    if (const std::shared_future<void> loaded = backgroundLoad(); loaded.valid())
        loaded.wait();
}

} // namespace velmorant::platform
