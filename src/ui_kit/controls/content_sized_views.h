#pragma once

#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_table_view.h"

#include <QPointer>

namespace velmorant {

namespace uik = platform::uik;

/// A table as tall as the most content it has shown since it last moved to a window, for short lists
/// inside a screen that scrolls as a whole. When its content size changes it takes its new height and its
/// superview lays out again; it does not scroll itself.
class ContentSizedTableView : public uik::UITableView
{
    Q_OBJECT
public:
    explicit ContentSizedTableView(const QRectF &frame = {}, Style style = Style::plain,
                                   QWidget *parent = nullptr);

    /// The largest content height seen in the current window (0 after a move to another window or out
    /// of one, until the content is measured again).
    qreal maxHeight() const { return m_maxHeight; }
    /// No width of its own; the height is the largest content height seen (the view lays itself out
    /// first).
    QSizeF intrinsicContentSize() const override;

protected:
    void contentSizeChanged() override;

private:
    void resetOnWindowChange() const;

    mutable qreal m_maxHeight = 0;
    mutable QPointer<uik::UIView> m_window;
    mutable bool m_windowKnown = false;
};

/// A collection as tall as its content: when its content size changes it takes its new height and its
/// superview lays out again.
class ContentSizedCollectionView : public uik::UICollectionView
{
    Q_OBJECT
public:
    explicit ContentSizedCollectionView(const QRectF &frame = {}, uik::UICollectionViewFlowLayout layout = {},
                                        QWidget *parent = nullptr);

    /// No width of its own; the height is the content's (the view lays itself out first).
    QSizeF intrinsicContentSize() const override;

protected:
    void contentSizeChanged() override;
};

} // namespace velmorant
