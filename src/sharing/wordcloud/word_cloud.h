#pragma once

#include "shareable_content.h"
#include "sharing/themes/theme_context.h"
#include "sharing/themes/word_cloud_group_loading.h"
#include "sharing/themes/word_cloud_groups.h"
#include "word_cloud_layout.h"

#include <QHash>
#include <QStringList>
#include <optional>
#include <utility>

namespace velmorant {

/// A word-cloud picture: weighted words (the user's top fans) sized, coloured and placed without overlap
/// inside the shape of a template, drawn over the template's shape picture with its media text and the
/// app's footer. Made for one picture on the main thread and dropped after use.
class WordCloud final : public ShareableContent
{
public:
    using WordElement = velmorant::WordElement;
    using QuadTree = velmorant::QuadTree;
    using Group = WordCloudGroup;
    using Item = WordCloudItem;
    using ItemVariant = WordCloudItemVariant;

    /// Photos are 1200 x 1200, video frames 900 wide and 720 high.
    static QSizeF canvasSize(bool isVideo);

    /// A word cloud of the item's photo or video variant. With `fontNames`, each word's font is drawn from
    /// them. The random sources are the app's unless a caller (a test, a tool) brings seeded ones.
    WordCloud(Group group, Item item, bool isVideo, WordList words, QStringList fontNames,
              Random &random = Random::system(), Rand48 &generator = Rand48::shared());

    Group group;
    Item item;
    ItemVariant itemVariant;
    /// Always none.
    std::optional<QRectF> logoRect;
    /// After a layout only the placed words, in placement order.
    WordList words;
    QStringList fontNames;
    static constexpr qreal contentMargin = WordCloudLayout::contentMargin;

    const QuadTree &glyphBoundingRects() const { return m_layout.glyphBoundingRects(); }
    qreal containerArea() const { return m_layout.containerArea(); }
    const LayoutStatistics &statistics() const { return m_layout.statistics(); }

    /// Lays the words out, or takes the layout kept for the variant's cells, and renders the picture; the
    /// count is the number of words in it. No words: no picture and 0.
    std::pair<std::optional<platform::Image>, int> render();
    /// Where the media text picture of `imageSize` goes: centred on the variant's text position (x from the
    /// left, y up from the bottom), kept 40 points from the edges, the right and top bounds winning.
    QRectF mediaTextRect(QSizeF imageSize) const;
    /// The shape picture, the words and the media text.
    void drawContent(QPainter &painter, const QRectF &rect) override;

    /// The layouts of the run by the variant's cells joined with ","; main thread only.
    static QHash<QString, WordList> &layoutCache();
    /// Forgets every kept layout (the word-cloud screen's refresh).
    static void clearLayoutCache() { layoutCache().clear(); }

    /// The groups to offer (see word_cloud::loadGroups).
    static QList<Group> loadGroups(const ThemeContext &context = ThemeContext::system())
    {
        return word_cloud::loadGroups(context);
    }
    static std::optional<Group> groupForPreset(GroupPreset preset)
    {
        return word_cloud::groupForPreset(preset);
    }

private:
    WordCloudLayout m_layout;
};

} // namespace velmorant
