#pragma once

#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"

#include <QString>
#include <functional>

namespace velmorant {

/// A dashboard widget's card: its upper-cased title at the top left and a "more" button at the top right,
/// both hidden until set. The widget's own content lies below them (`contentArea`). Main thread only.
class DashboardCollectionViewCell : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    /// A widget's reuse identifier and class name are this followed by its id.
    static inline const QString ReusePrefix = QStringLiteral("DashboardCollectionViewCell");
    /// Room around the content and height of the title row.
    static constexpr qreal margin = 8;
    static constexpr qreal titleHeight = 12;

    explicit DashboardCollectionViewCell(const QString &reuseIdentifier);

    platform::uik::UILabel *titleLabal() const { return m_titleLabal; }
    platform::uik::UIButton *detailButton() const { return m_detailButton; }
    const QString &title() const { return m_title; }
    /// Keeps the text and shows it upper-cased.
    void setTitle(const QString &title);
    const std::function<void()> &detailBlock() const { return m_detailBlock; }
    /// What the detail button and a tap on the widget run; shows the button.
    void setDetailBlock(std::function<void()> block);
    quint64 index() const { return m_index; }
    void setIndex(quint64 index) { m_index = index; }

    void layoutSubviews() override;

protected:
    /// Below the title row, inside the margins.
    QRectF contentArea() const;
    /// Places the widget's own views; called on every layout.
    virtual void layoutContent(const QRectF &) { }

private:
    platform::uik::UILabel *m_titleLabal;
    platform::uik::UIButton *m_detailButton;
    QString m_title;
    std::function<void()> m_detailBlock;
    quint64 m_index = 0;
};

namespace dashboard_cell_parts {

/// A label in the cell's look: the standard or bold face at the size, dark grey.
platform::uik::UILabel *label(qreal size, bool bold, Qt::Alignment alignment = Qt::AlignLeft);

} // namespace dashboard_cell_parts

} // namespace velmorant
