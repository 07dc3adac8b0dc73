#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant::platform {

/// One installed face that stands in for a font the app names.
struct FontAlias
{
    QString family;
    QFont::Weight weight = QFont::Normal;
    int stretch = QFont::Unstretched;
};

/// Every font name the app uses ("HelveticaNeue-CondensedBold", "Verdana", ...) is a key of this registry,
/// never a family handed to Qt: Qt silently substitutes whatever fontconfig offers for a family it lacks,
/// so a missing package would only show as slightly different pictures. Safe from any thread.
class FontRegistry
{
public:
    /// The face that stands in for `name`; none for a name the registry does not know.
    static std::optional<FontAlias> alias(const QString &name);
    /// The face for `name` at `pixelSize` pixels (sizes in pictures are pixels at scale 1), unhinted so
    /// that its metrics scale linearly with the size; none for an unknown name.
    static std::optional<QFont> font(const QString &name, qreal pixelSize);
    /// The faces, in order, that write the characters a font of the registry lacks (CJK, emoji); every
    /// font the registry makes falls back on them.
    static QStringList fallbackFamilies();
    /// The families of the registry and its fallbacks that are not installed; empty when every one
    /// resolves. The app refuses to start and the tests fail when it is not.
    static QStringList missingFamilies();
    /// Starts fontconfig reading its configuration and font lists on a thread of its own, which needs no
    /// QGuiApplication: it runs while the application is made. Fonts are listed without their Type 1
    /// files, whose faces are installed as OpenType too and open much faster so. Once at most.
    static void prepareInBackground();
    /// Reads the installed fonts into Qt's database on a worker thread, after what prepareInBackground()
    /// started (or doing it first): fontconfig parses its configuration and lists every font the first time
    /// any text is measured or drawn, which would otherwise hold up the first window's first frame. Text
    /// drawn meanwhile waits only for what is left (or, drawn before fontconfig has read its configuration,
    /// reads it itself: see waitForBackgroundLoad()). The worker then draws one glyph, which makes Qt's
    /// table of text blending: Qt makes it unguarded, so no other thread draws text until
    /// waitForBackgroundLoad() has returned. Needs the QGuiApplication; the worker is done before it goes.
    static void loadInBackground();
    /// Waits until what loadInBackground() started is done; at once when it was never started. For the
    /// thread that draws the first text: it would otherwise read fontconfig's configuration and fonts all
    /// over again beside the worker, and wait for Qt's database anyway.
    static void waitForBackgroundLoad();
};

} // namespace velmorant::platform
