#include "ui_font.h"

#include <QFontDatabase>
#include <cmath>

namespace velmorant::platform::uik {

FontRegistry::FontRegistry()
{
    // The phone's fonts and their nearest installed stand-ins (metric-compatible where one exists).
    const QString nimbus = QStringLiteral("Nimbus Sans");
    const QString narrow = QStringLiteral("Nimbus Sans Narrow");
    const QString dejavu = QStringLiteral("DejaVu Sans");
    registerAlias(QStringLiteral("HelveticaNeue"), {nimbus, QFont::Normal});
    registerAlias(QStringLiteral("HelveticaNeue-Medium"), {nimbus, QFont::Medium});
    registerAlias(QStringLiteral("HelveticaNeue-Bold"), {nimbus, QFont::Bold});
    registerAlias(QStringLiteral("HelveticaNeue-Light"), {nimbus, QFont::Light});
    registerAlias(QStringLiteral("HelveticaNeue-Italic"), {nimbus, QFont::Normal, QFont::Unstretched, true});
    registerAlias(QStringLiteral("HelveticaNeue-CondensedBold"), {narrow, QFont::Bold});
    registerAlias(QStringLiteral("Helvetica"), {nimbus, QFont::Normal});
    registerAlias(QStringLiteral("Helvetica-Bold"), {nimbus, QFont::Bold});
    registerAlias(QStringLiteral("Verdana"), {dejavu, QFont::Normal});
    registerAlias(systemFontName(), {nimbus, QFont::Normal});
    registerAlias(boldSystemFontName(), {nimbus, QFont::Bold});
}

FontRegistry &FontRegistry::shared()
{
    static FontRegistry registry;
    return registry;
}

void FontRegistry::registerAlias(const QString &name, const FontAlias &alias)
{
    m_aliases.insert(name, alias);
}

std::optional<FontAlias> FontRegistry::alias(const QString &name) const
{
    const auto it = m_aliases.constFind(name);
    if (it == m_aliases.constEnd())
        return std::nullopt;
    return *it;
}

QStringList FontRegistry::names() const
{
    QStringList out = m_aliases.keys();
    out.sort();
    return out;
}

QStringList FontRegistry::missingFamilies() const
{
    QStringList missing;
    for (auto it = m_aliases.constBegin(); it != m_aliases.constEnd(); ++it) {
        if (!QFontDatabase::hasFamily(it->family) && !missing.contains(it->family))
            missing.append(it->family);
    }
    missing.sort();
    return missing;
}

void FontRegistry::noteUnknown(const QString &name)
{
    if (!m_unknown.contains(name))
        m_unknown.append(name);
}

QString FontRegistry::systemFontName()
{
    return QStringLiteral(".SFUIText");
}

QString FontRegistry::boldSystemFontName()
{
    return QStringLiteral(".SFUIText-Bold");
}

UIFont::UIFont(QString name, qreal size, FontAlias alias)
    : m_name(std::move(name))
    , m_size(size)
    , m_alias(std::move(alias))
{
}

std::optional<UIFont> UIFont::named(const QString &name, qreal size)
{
    auto &registry = FontRegistry::shared();
    auto alias = registry.alias(name);
    if (!alias) {
        registry.noteUnknown(name);
        return std::nullopt;
    }
    return UIFont(name, size, *alias);
}

UIFont UIFont::systemFont(qreal size)
{
    return *named(FontRegistry::systemFontName(), size);
}

UIFont UIFont::boldSystemFont(qreal size)
{
    return *named(FontRegistry::boldSystemFontName(), size);
}

UIFont UIFont::withSize(qreal size) const
{
    return UIFont(m_name, size, m_alias);
}

QFont UIFont::qfont() const
{
    QFont font(m_alias.family);
    font.setWeight(m_alias.weight);
    font.setStretch(m_alias.stretch);
    font.setItalic(m_alias.italic);
    // Points are pixels at scale 1; Qt's point sizes would assume 96 dpi and come out a third larger.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_size))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace velmorant::platform::uik
