#pragma once

#include "platform/qtuikit/ui_collection_view.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_switch.h"

namespace velmorant {

/// A thumbnail of one word-cloud item in the variant strip, with a busy mark until it is drawn. Its border
/// shows whether it is the selected item.
class WordCloudVariantCollectionViewCell : public platform::uik::UICollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("WordCloudVariantCollectionViewCell");
    static constexpr qreal borderWidth = 3;

    explicit WordCloudVariantCollectionViewCell(QWidget *parent = nullptr);

    platform::uik::UIImageView *imageView() const { return m_imageView; }
    platform::uik::UIActivityIndicatorView *activityIndicatorView() const { return m_activityIndicatorView; }

    void setSelected(bool selected) override;
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void applyBorder();

    platform::uik::UIImageView *m_imageView;
    platform::uik::UIActivityIndicatorView *m_activityIndicatorView;
};

} // namespace velmorant
