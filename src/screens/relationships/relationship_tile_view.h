#pragma once

#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view.h"

#include <QString>

namespace velmorant {

/// One counter of the followers and following screens: a framed box with a title, a value, an optional
/// variation under the value and a button that lists what the counter counts. The button covers the whole
/// box, its title at the foot, so the tile takes a tap anywhere. The selected tile (the one whose list is
/// shown) has its button disabled.
class RelationshipTileView : public platform::uik::UIView
{
    Q_OBJECT
public:
    /// The picture behind the selected tile, and the one behind every other tile.
    static inline const QString selectedBackgroundName = QStringLiteral("UserDetailTextBg");
    static inline const QString unselectedBackgroundName = QStringLiteral("UserDetailTextBgSelected");

    explicit RelationshipTileView(bool hasVariation, QWidget *parent = nullptr);

    platform::uik::UIImageView *background() const { return m_background; }
    platform::uik::UILabel *titleLabel() const { return m_title; }
    platform::uik::UILabel *valueLabel() const { return m_value; }
    /// None on tiles without a variation.
    platform::uik::UILabel *variationLabel() const { return m_variation; }
    platform::uik::UIButton *button() const { return m_button; }

    /// The background picture and the button's state of a selected or unselected tile.
    void setSelectedLook(bool selected);
    /// The name of the background picture shown; empty before the first look was set.
    const QString &backgroundName() const { return m_backgroundName; }

    void layoutSubviews() override;

private:
    platform::uik::UIImageView *m_background;
    platform::uik::UILabel *m_title;
    platform::uik::UILabel *m_value;
    platform::uik::UILabel *m_variation = nullptr;
    platform::uik::UIButton *m_button;
    QString m_backgroundName;
};

} // namespace velmorant
