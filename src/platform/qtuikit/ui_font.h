#pragma once

#include "platform/foundation/font_registry.h"

#include <QFont>
#include <QString>
#include <optional>

namespace velmorant::platform::uik {

/// A font as the app names it: the requested name (a key of the font registry, never a family handed to
/// Qt) and a size in points, which is a pixel size at scale 1.
class UIFont
{
public:
    /// None when the registry does not know the name.
    static std::optional<UIFont> named(const QString &name, qreal size);
    static UIFont systemFont(qreal size);
    static UIFont boldSystemFont(qreal size);
    static QString systemFontName() { return QStringLiteral(".SFUIText"); }
    static QString boldSystemFontName() { return QStringLiteral(".SFUIText-Bold"); }

    const QString &fontName() const { return m_name; }
    qreal pointSize() const { return m_size; }
    UIFont withSize(qreal size) const { return UIFont(m_name, size); }
    QFont qfont() const;

    friend bool operator==(const UIFont &a, const UIFont &b)
    {
        return a.m_name == b.m_name && a.m_size == b.m_size;
    }

private:
    UIFont(QString name, qreal size);
    QString m_name;
    qreal m_size = 17;
};

} // namespace velmorant::platform::uik
