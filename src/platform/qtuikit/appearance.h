#pragma once

#include "ui_font.h"
#include "ui_image.h"

#include <QColor>
#include <optional>

namespace velmorant::platform::uik {

/// Class-wide defaults of the bars and switches, set once at launch; bars made afterwards start from them.
struct NavigationBarAppearance
{
    QColor barTintColor = QColor(247, 247, 247);
    std::optional<UIImage> backgroundImage; // drawn stretched over the bar, over the tint
    QColor tintColor = QColor(0, 122, 255); // bar button items and the back button
    QColor titleColor = Qt::black;
    UIFont titleFont = UIFont::boldSystemFont(17);
    UIFont itemFont = UIFont::systemFont(17);
    QColor shadowColor = QColor(0, 0, 0, 77); // the hairline under the bar; invalid for none
};

struct TabBarAppearance
{
    QColor barTintColor = QColor(247, 247, 247);
    std::optional<UIImage> backgroundImage; // drawn stretched over the bar, over the tint
    QColor tintColor = QColor(0, 122, 255);
    QColor unselectedItemTintColor = QColor(146, 146, 146);
    UIFont titleFont = UIFont::systemFont(10);
    QColor shadowColor = QColor(0, 0, 0, 77);
};

struct ToolbarAppearance
{
    QColor barTintColor = QColor(247, 247, 247);
    std::optional<UIImage> backgroundImage;
    QColor tintColor = QColor(0, 122, 255);
};

struct SwitchAppearance
{
    QColor onTintColor = QColor(76, 217, 100);
};

struct Appearance
{
    NavigationBarAppearance navigationBar;
    TabBarAppearance tabBar;
    ToolbarAppearance toolbar;
    SwitchAppearance switchControl;
    QColor windowBackground = Qt::white;
    QColor labelColor = Qt::black;
    UIFont defaultFont = UIFont::systemFont(17);

    static Appearance &shared();
    /// Back to the defaults (tests).
    static void reset();
};

} // namespace velmorant::platform::uik
