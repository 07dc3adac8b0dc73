#pragma once

#include "platform/qtuikit/ui_view.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"

#include <QSizeF>
#include <vector>

namespace velmorant {

namespace uik = platform::uik;

/// The content of the shell's pop-ups: rows stacked from the top, each as wide as the panel less its
/// margins, a row of fixed height or of the height its view needs at that width. Hidden rows take no room.
class PromptPanelView : public uik::UIView
{
public:
    using uik::UIView::UIView;

    /// Adds the view as the next row; a height of 0 or less: the height the view needs.
    void addRow(uik::UIView *view, qreal height = 0, qreal gapBefore = 12);
    /// The height the rows need at a width.
    qreal contentHeight(qreal width) const;

    static constexpr qreal side = 24;
    static constexpr qreal top = 28;
    static constexpr qreal bottom = 22;

protected:
    void layoutSubviews() override;

private:
    struct Row
    {
        uik::UIView *view;
        qreal height;
        qreal gapBefore;
    };
    qreal rowHeight(const Row &row, qreal inner) const;
    std::vector<Row> m_rows;
};

/// A pop-up of the shell whose content is a PromptPanelView filling the panel; the panel is as tall as its
/// rows need.
class PanelPopup : public ModalViewControllerSwift
{
public:
    PromptPanelView *panel()
    {
        loadViewIfNeeded();
        return m_panel;
    }
    QSizeF preferredPanelSize(const QSizeF &room) override;

    static constexpr qreal panelWidth = 320;
    static constexpr qreal buttonHeight = 44;

protected:
    /// Makes the root and the panel, then lets the subclass fill the panel.
    void loadView() override;
    virtual void buildPanel(PromptPanelView &panel) = 0;

private:
    PromptPanelView *m_panel = nullptr;
};

} // namespace velmorant
