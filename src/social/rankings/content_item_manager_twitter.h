#pragma once

#include "social/engine/top_element_manager_twitter.h"

namespace velmorant {

/// The Twitter half of the top tweets: the user's own profile and timeline, one ranked row per tweet, and
/// the scores. The dashboard's half is the same without the profile request and without filters.
class ContentItemManagerTwitter : public TopElementManagerTwitter
{
public:
    ContentItemManagerTwitter() = default;

    /// Starts the download of the profile's timeline.
    void downloadDataWithProfile(const Profile &profile, ProgressHandler progressHandler,
                                 CompletionHandler completionHandler);

    /// "Type" ("All"; "Post", "Photo", "Video") and the class-wide "Order".
    TopElementFilterList filters() const override;
    /// The "Type" filter, made once.
    static std::shared_ptr<TopElementFilter> typeFilter();

    std::optional<QString> getRequestPathWithRequest(const TwitterRequest &request) override;
    void saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                               StoreContext &context) override;
    bool startNextRequestWithPreviousRequest(const std::optional<TwitterRequest> &request,
                                             const QJsonDocument &result) override;
    void parseData() override;

protected:
    /// Whether the download also asks for the user's own profile.
    virtual bool downloadsOwnProfile() const { return true; }

private:
    struct RunState
    {
        RowId reference = 0;
        QString profileID;
        qint32 newElementCount = 0;
        std::optional<DateMs> lastUpdateDate;
        RowId lastRowBeforeRun = 0;
    };
};

/// The dashboard's half: the timeline only.
class DashboardManagerTwitter : public ContentItemManagerTwitter
{
public:
    TopElementFilterList filters() const override { return {}; }

protected:
    bool downloadsOwnProfile() const override { return false; }
};

} // namespace velmorant
