#include "ui_font.h"

namespace velmorant::platform::uik {

UIFont::UIFont(QString name, qreal size)
    : m_name(std::move(name))
    , m_size(size)
{
}

std::optional<UIFont> UIFont::named(const QString &name, qreal size)
{
    if (!FontRegistry::alias(name))
        return std::nullopt;
    return UIFont(name, size);
}

UIFont UIFont::systemFont(qreal size)
{
    return UIFont(systemFontName(), size);
}

UIFont UIFont::boldSystemFont(qreal size)
{
    return UIFont(boldSystemFontName(), size);
}

QFont UIFont::qfont() const
{
    // Only names the registry knows get here; the system font is among them.
    return FontRegistry::font(m_name, std::max<qreal>(1, m_size)).value_or(QFont());
}

} // namespace velmorant::platform::uik
