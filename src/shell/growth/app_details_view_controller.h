#pragma once

#include "platform/qtuikit/ui_table_view.h"
#include "shell/catalogue/app.h"
#include "ui_kit/controls/rating_view.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"

#include <QList>
#include <memory>
#include <optional>

namespace velmorant {

/// A row of the details pop-up: one feature of the app, its icon tinted in the app's colour.
class AppFeatureTableViewCell : public uik::UITableViewCell
{
public:
    static inline const QString reuseIdentifier = QStringLiteral("AppFeatureTableViewCell");

    AppFeatureTableViewCell();
    uik::UIImageView *iconImageView() const { return m_icon; }
    uik::UILabel *nameLabel() const { return m_name; }
    void layoutSubviews() override;

private:
    uik::UIImageView *m_icon;
    uik::UILabel *m_name;
};

/// The pop-up presenting another app of the maker: its icon, name, picture, download count and rating,
/// main features and tagline, with a button to its App Store page. `source` says who asked for it (a
/// milestone, "deepLink", the tab bar's own names). Main thread only.
class AppDetailsViewController : public ModalViewControllerSwift, public uik::UITableViewDataSource
{
public:
    UIK_CLASS_NAME("AppDetailsViewController")

    AppDetailsViewController();

    /// The pop-up from "MainStoryboard"; none when the storyboard lacks it.
    static std::shared_ptr<AppDetailsViewController> instantiate();

    /// Shows the app with a close button, not over another pop-up (light panel); true when shown.
    bool showWithApp(std::shared_ptr<App> app, std::optional<QString> source,
                     std::function<void()> dismissionHandler);
    /// The action button: closes the pop-up and opens the app's App Store page tagged with the source.
    void doAction();

    const std::shared_ptr<App> &app() const { return m_app; }
    const std::optional<QString> &source() const { return m_source; }
    const QList<AppFeature> &features() const { return m_features; }

    /// The download count as the pop-up words it: up to a million the count itself, above it the millions
    /// with one fraction digit at most.
    static QString downloadCountText(quint64 count);

    std::optional<QVariantMap> getViewEventParameters() override;
    QSizeF preferredPanelSize(const QSizeF &room) override;

    uik::UIImageView *icon() { return loaded().m_icon; }
    uik::UILabel *nameLabel() { return loaded().m_nameLabel; }
    uik::UIImageView *imageView() { return loaded().m_imageView; }
    uik::UIStackView *kpiStackView() { return loaded().m_kpiStackView; }
    uik::UILabel *downloadCountLabel() { return loaded().m_downloadCountLabel; }
    uik::UIView *ratingView() { return loaded().m_ratingView; }
    RatingView *ratingStarView() { return loaded().m_ratingStarView; }
    uik::UILabel *ratingLabel() { return loaded().m_ratingLabel; }
    uik::UITableView *featureTableView() { return loaded().m_featureTableView; }
    uik::UILabel *taglineLabel() { return loaded().m_taglineLabel; }
    uik::UIButton *actionButton() { return loaded().m_actionButton; }

    qint64 numberOfRows(uik::UITableView &table, qint64 section) override;
    uik::UITableViewCell *cellForRow(uik::UITableView &table, const uik::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    AppDetailsViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    void fill();
    void showDownloadCount(const QColor &color);
    void showRating(const QColor &color);
    void layoutContent(qreal width);

    std::shared_ptr<App> m_app;
    std::optional<QString> m_source;
    QList<AppFeature> m_features;

    uik::UIImageView *m_icon = nullptr;
    uik::UILabel *m_nameLabel = nullptr;
    uik::UIImageView *m_imageView = nullptr;
    uik::UIStackView *m_kpiStackView = nullptr;
    uik::UILabel *m_downloadCountLabel = nullptr;
    uik::UIView *m_ratingView = nullptr;
    RatingView *m_ratingStarView = nullptr;
    uik::UILabel *m_ratingLabel = nullptr;
    uik::UITableView *m_featureTableView = nullptr;
    uik::UILabel *m_taglineLabel = nullptr;
    uik::UIButton *m_actionButton = nullptr;
    std::optional<qreal> m_roomHeight; // the height the presenter has room for, once it has asked
};

} // namespace velmorant
