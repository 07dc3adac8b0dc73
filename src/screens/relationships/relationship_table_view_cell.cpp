/*
 * Builds and lays out one row of the followers and following lists. The constructor makes a round
 * picture, a name and note column, and two centred count columns with their titles, then adds them
 * over stretchable list backgrounds. prepareForReuse clears what a previous row left behind.
 * layoutSubviews places every view again from the content view's current bounds.
 */
#include "relationship_table_view_cell.h"

#include "core/utils/utils.h"
#include "platform/qtuikit/ui_image.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {

constexpr qreal margin = 11;
constexpr qreal gap = 10;
// Each of the two count columns on the right edge is this wide.
constexpr qreal countWidth = 64;

uik::UILabel *label(qreal size, bool bold, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *result = new uik::UILabel();
    result->setFont(AppUI::font(bold ? AppUI::fontNameBold() : AppUI::fontNameStandard(), size));
    result->setTextAlignment(alignment);
    return result;
}

/// A list background stretched between caps 100 points in from its sides.
uik::UIImageView *listBackground(const QString &name)
{
    auto *view = new uik::UIImageView();
    view->setContentMode(uik::ContentMode::scaleToFill);
    if (const std::optional<uik::UIImage> image = uik::UIImage::named(name))
        view->setImage(image->resizableImage({0, 100, 0, 100}));
    return view;
}

} // namespace

RelationshipTableViewCell::RelationshipTableViewCell(QWidget *parent)
    : uik::UITableViewCell(Style::basic, ReuseIdentifier, parent)
    , m_picture(new uik::UIImageView())
    , m_name(label(15, true))
    , m_followingTitle(label(10, false, Qt::AlignHCenter | Qt::AlignVCenter))
    , m_following(label(13, true, Qt::AlignHCenter | Qt::AlignVCenter))
    , m_followersTitle(label(10, false, Qt::AlignHCenter | Qt::AlignVCenter))
    , m_followers(label(13, true, Qt::AlignHCenter | Qt::AlignVCenter))
    , m_notes(label(11, false))
{
    setBackgroundView(listBackground(QStringLiteral("ListItemBg")));
    setSelectedBackgroundView(listBackground(QStringLiteral("ListItemBgSelected")));
    m_picture->setContentMode(uik::ContentMode::scaleAspectFill);
    m_picture->setClipsToBounds(true);
    // Half the side of the square frame makes the picture a circle, with a radius of 22.5.
    m_picture->layer().cornerRadius = pictureSide / 2;
    m_followingTitle->setText(Utils::getLocalizedString(QStringLiteral("Relationships.Following.Text")));
    m_followersTitle->setText(Utils::getLocalizedString(QStringLiteral("Relationships.Followers.Text")));
    // The note stays hidden until fillCell finds a follow that changed again.
    m_notes->setHidden(true);
    for (uik::UIView *each : std::initializer_list<uik::UIView *> {
             m_picture, m_name, m_followingTitle, m_following, m_followersTitle, m_followers, m_notes})
        contentView()->addSubview(each);
}

void RelationshipTableViewCell::prepareForReuse()
{
    uik::UITableViewCell::prepareForReuse();
    // A reused row would otherwise show the previous account's picture until its own download ends
    // or fails; the note is hidden because only rows with a change show one.
    m_picture->setImage(std::nullopt);
    m_notes->setHidden(true);
}

void RelationshipTableViewCell::layoutSubviews()
{
    uik::UITableViewCell::layoutSubviews();
    const QRectF box = contentView()->bounds();
    // The picture is centred vertically, and the text and counts are offset from its top.
    const qreal top = (box.height() - pictureSide) / 2;
    m_picture->setFrame(QRectF(margin, top, pictureSide, pictureSide));
    // At a width of 320, countsLeft = 320 - 11 - 128 = 181, textLeft = 66 and textWidth = 105; on
    // very narrow rows the width is clamped to 0.
    const qreal countsLeft = box.width() - margin - 2 * countWidth;
    const qreal textLeft = margin + pictureSide + gap;
    const qreal textWidth = std::max<qreal>(0, countsLeft - textLeft - gap);
    m_name->setFrame(QRectF(textLeft, top, textWidth, 24));
    m_notes->setFrame(QRectF(textLeft, top + 26, textWidth, 18));
    m_following->setFrame(QRectF(countsLeft, top + 4, countWidth, 18));
    m_followingTitle->setFrame(QRectF(countsLeft, top + 24, countWidth, 14));
    m_followers->setFrame(QRectF(countsLeft + countWidth, top + 4, countWidth, 18));
    m_followersTitle->setFrame(QRectF(countsLeft + countWidth, top + 24, countWidth, 14));
}

} // namespace velmorant
