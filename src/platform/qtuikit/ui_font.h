#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant::platform::uik {

/// What a font name the app asks for stands for on this system.
struct FontAlias
{
    QString family;
    QFont::Weight weight = QFont::Normal;
    int stretch = QFont::Unstretched;
    bool italic = false;
};

/// Every font name goes through here: the names the app uses are those of the phone's fonts, which this
/// system lacks. Qt keeps a missing family's name and silently draws another font, so a missing family is
/// reported instead (`missingFamilies`, checked at start-up and in tests).
class FontRegistry
{
public:
    static FontRegistry &shared();

    void registerAlias(const QString &name, const FontAlias &alias);
    std::optional<FontAlias> alias(const QString &name) const;
    QStringList names() const;
    /// The registered names whose family is not installed.
    QStringList missingFamilies() const;
    /// Names that were asked for without being registered, in order of first request.
    const QStringList &unknownNames() const { return m_unknown; }
    void noteUnknown(const QString &name);

    /// The name of the system font and of its bold face.
    static QString systemFontName();
    static QString boldSystemFontName();

private:
    FontRegistry();
    QHash<QString, FontAlias> m_aliases;
    QStringList m_unknown;
};

/// A font as the app names it: the requested name and a size in points (one point is one pixel at scale
/// 1, so Qt gets a pixel size).
class UIFont
{
public:
    /// None when the registry does not know the name.
    static std::optional<UIFont> named(const QString &name, qreal size);
    static UIFont systemFont(qreal size);
    static UIFont boldSystemFont(qreal size);

    const QString &fontName() const { return m_name; }
    qreal pointSize() const { return m_size; }
    UIFont withSize(qreal size) const;
    QFont qfont() const;

    friend bool operator==(const UIFont &a, const UIFont &b)
    {
        return a.m_name == b.m_name && a.m_size == b.m_size;
    }

private:
    UIFont(QString name, qreal size, FontAlias alias);
    QString m_name;
    qreal m_size = 17;
    FontAlias m_alias;
};

} // namespace velmorant::platform::uik
