#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace velmorant::platform {

/// Asks the user whether the app may send notifications, as the phone's own permission dialog does.
class NotificationPermissionAsker
{
public:
    using Answer = std::function<void(bool allowed)>;

    virtual ~NotificationPermissionAsker() = default;

    /// Called on the main thread. Shows the question without waiting for it; the answer runs once, on the
    /// main thread, with the user's choice.
    virtual void askForPermission(Answer answer) = 0;
};

/// The desktop's question: an alert with "Don't Allow" and "Allow" in a layer above the app's window and
/// above every pop-up of the app, which cannot be left without a choice: what the app shows meanwhile waits
/// beneath it. An app that ends while it shows has not answered: it asks again next time.
class NotificationPermissionDialog final : public NotificationPermissionAsker
{
public:
    /// What the question says; the system's own words where a text is none.
    struct Texts
    {
        std::optional<QString> title;
        std::optional<QString> message;
        std::optional<QString> allow;
        std::optional<QString> dontAllow;
    };

    NotificationPermissionDialog() = default;
    explicit NotificationPermissionDialog(Texts texts)
        : m_texts(std::move(texts))
    {
    }

    void askForPermission(Answer answer) override;

    /// The name the question's layer goes by.
    static QString layerName();

private:
    Texts m_texts;
};

} // namespace velmorant::platform
