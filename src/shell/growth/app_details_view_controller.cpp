/*
 * Shows one catalogue app in a modal panel: icon, store name, an optional image, download count
 * and rating side by side, the app's main features as a table, an optional tagline, and a button
 * that leads to the store. loadView builds every subview once, hiding those whose content may be
 * absent. viewDidLoad wires the table and the button and calls fill, which unhides parts by what
 * the App and the remote configuration provide. layoutContent stacks the visible parts and sets
 * the preferred size. fill runs only from viewDidLoad, so the app must be set before the view
 * loads, as showWithApp does before presenting.
 */
#include "app_details_view_controller.h"

#include "core/config/app_config_swift.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "growth_services.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_stack_view.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "ui_kit/dialogs/dialog_look.h"
#include "ui_kit/dialogs/dialog_parts.h"

#include <QLocale>
#include <cmath>

namespace velmorant {

namespace {
// Geometry in points. At the full width of 300 the inner column is 260. kTallScreen is the screen
// height above which the tagline also shows beside the count and rating.
constexpr qreal kDetailsPanelWidth = 300;
constexpr qreal kDetailsSide = 20;
constexpr qreal kDetailsTop = 24;
constexpr qreal kDetailsGap = 10;
constexpr qreal kIconSide = 64;
constexpr qreal kImageHeight = 120;
constexpr qreal kKpiHeight = 24;
constexpr qreal kRowHeight = 40;
constexpr qreal kDetailsButtonHeight = 44;
constexpr qreal kDetailsBottom = 20;
constexpr qreal kTallScreen = 800;

// A decimal number in the user's locale, grouped, with at most that many fraction digits.
QString decimalText(double value, int maxFractionDigits)
{
    // Formats with fixed fraction digits, then strips trailing zeros and a bare point, only when a
    // fraction was asked for. So 10.0 with one digit gives "10.0", then "10.", then "10"; the
    // zeros of the integer part survive because stripping stops at the point.
    const QLocale locale;
    QString text = locale.toString(value, 'f', maxFractionDigits);
    if (maxFractionDigits > 0) {
        const QString point = locale.decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
    }
    return text;
}

std::optional<double> remoteNumber(const QString &key)
{
    // A name that is no known parameter, an absent text, unparsable text or a NaN or infinite
    // value all give none.
    const auto parameter = AppConfigSwift::Parameter::initWithRawValue(key);
    if (!parameter)
        return std::nullopt;
    const std::optional<QString> text
        = AppConfigSwift(GrowthServices::shared().configuration).remoteParameterValue(*parameter).text();
    bool isNumber = false;
    // An absent text leaves isNumber false, so the 0.0 placeholder is never returned.
    const double number = text ? text->toDouble(&isNumber) : 0.0;
    if (!isNumber || !std::isfinite(number))
        return std::nullopt;
    return number;
}
} // namespace

AppFeatureTableViewCell::AppFeatureTableViewCell()
    : uik::UITableViewCell(Style::basic, reuseIdentifier)
    , m_icon(new uik::UIImageView())
    , m_name(new uik::UILabel())
{
    setSelectionStyle(SelectionStyle::none);
    m_icon->setContentMode(uik::ContentMode::scaleAspectFit);
    m_name->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 15));
    m_name->setNumberOfLines(2);
    contentView()->addSubview(m_icon);
    contentView()->addSubview(m_name);
}

void AppFeatureTableViewCell::layoutSubviews()
{
    uik::UITableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    // The icon is 24 square, or the row height if that is smaller, centred vertically at x 8. The
    // label starts 10 after it, and the 26 taken off the width is those 8 and 10 plus an 8-point
    // right inset, clamped at zero.
    const qreal side = std::min<qreal>(24, bounds.height());
    m_icon->setFrame(QRectF(8, (bounds.height() - side) / 2, side, side));
    m_name->setFrame(
        QRectF(8 + side + 10, 0, std::max<qreal>(0, bounds.width() - side - 26), bounds.height()));
}

AppDetailsViewController::AppDetailsViewController()
{
    // A first guess of 300 by 520 that layoutContent replaces with the measured height.
    setPreferredContentSize(QSizeF(kDetailsPanelWidth, 520));
}

std::shared_ptr<AppDetailsViewController> AppDetailsViewController::instantiate()
{
    // Gives null when the storyboard entry is not this class.
    return std::dynamic_pointer_cast<AppDetailsViewController>(
        uik::UIStoryboard::named(QStringLiteral("MainStoryboard"))
            ->instantiate(QStringLiteral("AppDetailsViewController")));
}

bool AppDetailsViewController::showWithApp(std::shared_ptr<App> app, std::optional<QString> source,
                                           std::function<void()> dismissionHandler)
{
    m_app = std::move(app);
    m_source = std::move(source);
    addCloseButton();
    // The app and source are stored first, so the view loaded for presenting fills from them.
    return present(false, std::nullopt, std::nullopt, std::move(dismissionHandler));
}

std::optional<QVariantMap> AppDetailsViewController::getViewEventParameters()
{
    if (!m_app)
        return std::nullopt;
    // The view event carries the app id, plus the source only when one was given.
    QVariantMap parameters {{QStringLiteral("App ID"), m_app->appId()}};
    if (m_source)
        parameters.insert(QStringLiteral("Source"), *m_source);
    return parameters;
}

QSizeF AppDetailsViewController::preferredPanelSize(const QSizeF &room)
{
    // Remembers the room's height so layoutContent can shrink the feature table, lays out at the
    // room's width capped at 300, and returns the measured size clipped to the room.
    m_roomHeight = room.height();
    layoutContent(std::min(kDetailsPanelWidth, room.width()));
    return preferredContentSize().boundedTo(room);
}

void AppDetailsViewController::doAction()
{
    // The open event is logged only when both an app and a source are known; the panel is
    // dismissed before the store is opened.
    if (m_app && m_source)
        StatisticsHelperSwift::log(
            StatisticsHelperSwift::Event::custom(QStringLiteral("a_appDetailsOpenButton")), false,
            QVariantMap {{QStringLiteral("App ID"), m_app->appId()}, {QStringLiteral("Source"), *m_source}});
    dismiss();
    if (m_app)
        m_app->downloadFromTheAppStoreWithSource(m_source);
}

void AppDetailsViewController::loadView()
{
    auto *root = new dialog_parts::ContentView(QRectF(0, 0, kDetailsPanelWidth, 520));

    m_icon = new uik::UIImageView();
    m_icon->setContentMode(uik::ContentMode::scaleAspectFit);
    root->addSubview(m_icon);

    m_nameLabel = new uik::UILabel();
    m_nameLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 20));
    m_nameLabel->setTextAlignment(Qt::AlignCenter);
    m_nameLabel->setNumberOfLines(0);
    root->addSubview(m_nameLabel);

    m_imageView = new uik::UIImageView();
    m_imageView->setContentMode(uik::ContentMode::scaleAspectFit);
    // Hidden until fill finds an image; layoutContent skips hidden parts and leaves no gap for
    // them.
    m_imageView->setHidden(true);
    root->addSubview(m_imageView);

    m_kpiStackView = new uik::UIStackView();
    m_kpiStackView->setAxis(uik::UIStackView::Axis::horizontal);
    m_kpiStackView->setSpacing(12);
    m_kpiStackView->setAlignment(uik::UIStackView::Alignment::center);
    m_kpiStackView->setHidden(true);
    m_downloadCountLabel = new uik::UILabel();
    m_downloadCountLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 15));
    m_downloadCountLabel->setHidden(true);
    m_kpiStackView->addArrangedSubview(m_downloadCountLabel);
    m_ratingView = new uik::UIStackView();
    static_cast<uik::UIStackView *>(m_ratingView)->setAxis(uik::UIStackView::Axis::horizontal);
    static_cast<uik::UIStackView *>(m_ratingView)->setSpacing(6);
    m_ratingView->setHidden(true);
    m_ratingStarView = new RatingView(QRectF(0, 0, 90, 18));
    m_ratingLabel = new uik::UILabel();
    static_cast<uik::UIStackView *>(m_ratingView)->addArrangedSubview(m_ratingStarView);
    static_cast<uik::UIStackView *>(m_ratingView)->addArrangedSubview(m_ratingLabel);
    m_kpiStackView->addArrangedSubview(m_ratingView);
    root->addSubview(m_kpiStackView);

    m_featureTableView = new uik::UITableView();
    m_featureTableView->setRowHeight(kRowHeight);
    m_featureTableView->setShowsSeparators(false);
    m_featureTableView->setAllowsSelection(false);
    m_featureTableView->registerCell(AppFeatureTableViewCell::reuseIdentifier,
                                     [](const QString &) { return new AppFeatureTableViewCell(); });
    root->addSubview(m_featureTableView);

    m_taglineLabel = new uik::UILabel();
    m_taglineLabel->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-Italic"), 15));
    m_taglineLabel->setTextAlignment(Qt::AlignCenter);
    m_taglineLabel->setNumberOfLines(0);
    m_taglineLabel->setHidden(true);
    root->addSubview(m_taglineLabel);

    m_actionButton = new uik::UIButton(uik::UIButton::ButtonType::custom);
    m_actionButton->setTitleFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 17));
    m_actionButton->setTitleColor(dialog_look::paletteColor(QStringLiteral("OnPrimary")));
    // Half the button's height rounds its ends fully.
    m_actionButton->layer().cornerRadius = kDetailsButtonHeight / 2;
    m_actionButton->setNeedsDisplay();
    root->addSubview(m_actionButton);

    // The root view calls back with its width whenever it lays out, so any width change re-runs
    // the whole vertical stacking.
    root->layout = [this](qreal width) {
        layoutContent(width);
    };
    setView(root);
}

void AppDetailsViewController::viewDidLoad()
{
    ModalViewControllerSwift::viewDidLoad();
    // The controller serves as both the table's data source and the button's target through
    // shared_from_this, so it must already be owned by a shared_ptr when the view loads, as
    // instantiate provides.
    m_featureTableView->setDataSource(std::static_pointer_cast<AppDetailsViewController>(shared_from_this()));
    dialog_parts::onTap(m_actionButton,
                        std::static_pointer_cast<AppDetailsViewController>(shared_from_this()),
                        &AppDetailsViewController::doAction);
    fill();
}

void AppDetailsViewController::fill()
{
    if (!m_app)
        return;
    // The app's own colour tints the name, count, rating, tagline, button and feature icons,
    // falling back to the palette's "Primary".
    const QColor color = m_app->color().value_or(dialog_look::paletteColor(QStringLiteral("Primary")));
    if (auto image = m_app->icon())
        m_icon->setImage(uik::UIImage(*image));
    m_nameLabel->setText(m_app->appStoreName().value_or(QString()));
    m_nameLabel->setTextColor(color);
    if (auto image = m_app->image()) {
        m_imageView->setImage(uik::UIImage(*image));
        m_imageView->setHidden(false);
    }

    showDownloadCount(color);
    showRating(color);

    // Count and rating are shown before this check on purpose. The tagline appears when the app
    // has one and either that row stayed hidden or the screen is taller than 800 points.
    if (const auto &tagline = m_app->appTagline();
        tagline && (m_kpiStackView->isHidden() || uik::UIScreen::bounds().height() > kTallScreen)) {
        m_taglineLabel->setText(*tagline);
        m_taglineLabel->setTextColor(color);
        m_taglineLabel->setHidden(false);
    }

    QString buttonKey = QStringLiteral("AppDetails.Button");
    // The remote generic flag wins, giving "AppDetails.Button.Continue". Otherwise a free app gets
    // "AppDetails.Button.Free" and a paid app keeps "AppDetails.Button".
    if (AppConfigSwift(GrowthServices::shared().configuration)
            .remoteParameterValue(AppConfigSwift::Parameter::isAppDetailsButtonGeneric)
            .boolValue())
        buttonKey += QStringLiteral(".Continue");
    else if (m_app->isFree())
        buttonKey += QStringLiteral(".Free");
    m_actionButton->setTitle(getLocalizedString(buttonKey));
    m_actionButton->setBackgroundColor(color);

    // Set last; layoutContent sizes the table from this list's length.
    m_features = m_app->mainFeatures();
    m_featureTableView->reloadData();
}

QString AppDetailsViewController::downloadCountText(quint64 count)
{
    // Only counts above one million switch to the Million key. For example, 2,500,000 gives "2.5"
    // and, for the per-ten-thousand field, 250 with one digit, "250". Exactly 1,000,000 stays on
    // the plain key with zero fraction digits.
    const bool millions = count > 1'000'000;
    const float value = millions ? static_cast<float>(count) / 1'000'000.0f : static_cast<float>(count);
    const int fractionDigits = millions ? 1 : 0;
    const QString key = millions ? QStringLiteral("AppDetails.DownloadCountText.Million")
                                 : QStringLiteral("AppDetails.DownloadCountText");
    return getLocalizedString(key, QStringLiteral("Velmorant"), {}, {},
                              {QStringLiteral("%count@"), decimalText(value, fractionDigits),
                               QStringLiteral("%count10000@"),
                               decimalText(static_cast<float>(count) / 10'000.0f, fractionDigits)});
}

void AppDetailsViewController::showDownloadCount(const QColor &color)
{
    const std::optional<quint64> count = m_app->downloadCount();
    // A missing or zero count leaves the count label and the row hidden.
    if (!count || *count == 0)
        return;
    m_downloadCountLabel->setText(downloadCountText(*count));
    // The count is drawn at the name's point size.
    m_downloadCountLabel->setFont(m_downloadCountLabel->font().withSize(m_nameLabel->font().pointSize()));
    m_downloadCountLabel->setTextColor(color);
    m_downloadCountLabel->setHidden(false);
    m_kpiStackView->setHidden(false);
}

void AppDetailsViewController::showRating(const QColor &color)
{
    // The rating comes from the remote parameter "app_<appId>_rating", for example
    // "app_123_rating". A name that is no parameter or a value that is no finite number shows no
    // rating.
    const std::optional<double> rating
        = remoteNumber(QStringLiteral("app_") + m_app->appId() + QStringLiteral("_rating"));
    if (!rating)
        return;
    m_ratingStarView->setValue(static_cast<float>(*rating));
    m_ratingLabel->setText(getLocalizedString(QStringLiteral("AppDetails.RatingText"),
                                              QStringLiteral("Velmorant"), {}, {},
                                              {QStringLiteral("%value@"), decimalText(*rating, 1)}));
    // Copies the count label's font, which matches the name's size only when the count was shown;
    // otherwise it is the 15-point font from loadView.
    m_ratingLabel->setFont(m_downloadCountLabel->font());
    m_ratingLabel->setTextColor(color);
    m_ratingView->setHidden(false);
    m_kpiStackView->setHidden(false);
}

void AppDetailsViewController::layoutContent(qreal width)
{
    // For example, at width 300 the inner column is 260 and the 64-point icon sits at x 118.
    const qreal inner = width - 2 * kDetailsSide;
    qreal y = kDetailsTop;
    m_icon->setFrame(QRectF((width - kIconSide) / 2, y, kIconSide, kIconSide));
    y += kIconSide + kDetailsGap;
    const qreal nameHeight = m_nameLabel->sizeThatFits(QSizeF(inner, 1000)).height();
    m_nameLabel->setFrame(QRectF(kDetailsSide, y, inner, nameHeight));
    y += nameHeight + kDetailsGap;
    if (!m_imageView->isHidden()) {
        m_imageView->setFrame(QRectF(kDetailsSide, y, inner, kImageHeight));
        y += kImageHeight + kDetailsGap;
    }
    if (!m_kpiStackView->isHidden()) {
        // The count and the rating side by side where they fit, else the rating under the count; either way
        // in the middle.
        m_kpiStackView->setAxis(uik::UIStackView::Axis::horizontal);
        QSizeF kpi = m_kpiStackView->intrinsicContentSize();
        if (kpi.width() > inner) {
            m_kpiStackView->setAxis(uik::UIStackView::Axis::vertical);
            kpi = m_kpiStackView->intrinsicContentSize();
        }
        const qreal kpiWidth = std::min(inner, kpi.width());
        const qreal kpiHeight = std::max(kKpiHeight, kpi.height());
        m_kpiStackView->setFrame(QRectF(kDetailsSide + (inner - kpiWidth) / 2, y, kpiWidth, kpiHeight));
        y += kpiHeight + kDetailsGap;
    }
    const qreal taglineHeight
        = m_taglineLabel->isHidden() ? 0 : m_taglineLabel->sizeThatFits(QSizeF(inner, 1000)).height();
    // Everything under the table: one gap, the tagline and its gap when shown, the button, and the
    // bottom margin.
    const qreal belowTable = kDetailsGap + (m_taglineLabel->isHidden() ? 0 : taglineHeight + kDetailsGap)
        + kDetailsButtonHeight + kDetailsBottom;
    const qreal rowsHeight = kRowHeight * m_features.size();
    qreal tableHeight = rowsHeight;
    // Where the screen is too short for every feature, the features scroll in the room left, so that the
    // button stays on view.
    if (m_roomHeight && y + rowsHeight + belowTable > *m_roomHeight)
        tableHeight = std::max(std::min(rowsHeight, kRowHeight), *m_roomHeight - y - belowTable);
    m_featureTableView->setFrame(QRectF(kDetailsSide, y, inner, tableHeight));
    y += tableHeight + kDetailsGap;
    if (!m_taglineLabel->isHidden()) {
        m_taglineLabel->setFrame(QRectF(kDetailsSide, y, inner, taglineHeight));
        y += taglineHeight + kDetailsGap;
    }
    m_actionButton->setFrame(QRectF(kDetailsSide, y, inner, kDetailsButtonHeight));
    y += kDetailsButtonHeight + kDetailsBottom;
    // The preferred height is exactly where the stacking ended, which preferredPanelSize then
    // clips to the room.
    setPreferredContentSize(QSizeF(width, y));
}

qint64 AppDetailsViewController::numberOfRows(uik::UITableView &, qint64)
{
    return m_features.size();
}

uik::UITableViewCell *AppDetailsViewController::cellForRow(uik::UITableView &table,
                                                           const uik::IndexPath &indexPath)
{
    auto *cell = static_cast<AppFeatureTableViewCell *>(
        table.dequeueReusableCell(AppFeatureTableViewCell::reuseIdentifier));
    // The row index comes from this table's data source, so it stays within m_features.
    const AppFeature feature = m_features.at(indexPath.row);
    // Without an app or an app colour, the invalid QColor is used as the tint.
    const QColor color = m_app ? m_app->color().value_or(QColor()) : QColor();
    if (auto image = feature.icon()) {
        // The template rendering mode drops the image's own colours, so the icon is drawn in the
        // app's tint.
        cell->iconImageView()->setImage(
            uik::UIImage(*image).withRenderingMode(uik::UIImage::RenderingMode::alwaysTemplate));
        cell->iconImageView()->setTintColor(color);
    } else {
        cell->iconImageView()->setImage(std::nullopt);
    }
    // The row shows the feature's description text, not its name; a missing text gives an empty
    // row label.
    cell->nameLabel()->setText(feature.featureDescription().value_or(QString()));
    return cell;
}

} // namespace velmorant
