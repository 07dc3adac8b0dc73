#pragma once

#include "core/images/picture_request.h"
#include "photo_loader.h"
#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"

#include <functional>

namespace velmorant {

/// A thumbnail of the browser's grid, with the photo's selection button in its corner when the browser
/// shows them.
class PhotoGridCell : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString reuseIdentifier = QStringLiteral("PhotoGridCell");

    explicit PhotoGridCell(QWidget *parent = nullptr);

    platform::uik::UIImageView *imageView() const { return m_imageView; }
    platform::uik::UIButton *selectionButton() const { return m_selectionButton; }
    qint64 index() const { return m_index; }

    /// Shows the photo's thumbnail at the cell's size, with its selection when the handler is given.
    void show(qint64 index, const PhotoBrowserPhoto &thumbnail, QSizeF size, std::optional<bool> selected,
              std::function<void(qint64 index)> selectionTapped);
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    platform::uik::UIImageView *m_imageView;
    platform::uik::UIButton *m_selectionButton;
    qint64 m_index = -1;
    std::function<void(qint64)> m_selectionTapped;
    PictureRequest *m_picture;
};

/// The look of a selection button, shared by the page and the grid: a ring, filled and ticked when
/// selected.
void styleSelectionButton(platform::uik::UIButton &button, bool selected);

} // namespace velmorant
