#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmorant {

/// Statuses of the screen tracker's notices: the screen really appeared or disappeared (0), the app came
/// to the foreground or went to the background with the screen in front (1), the screen was uncovered or
/// covered by another tracked screen (2).
namespace ScreenStatus {
constexpr qint64 real = 0;
constexpr qint64 application = 1;
constexpr qint64 covering = 2;
} // namespace ScreenStatus

/// What the screen tracker asks of a screen. Every operation is optional: the tracker asks `responds` first
/// and skips the call when the screen does not answer it.
class BaseViewControllerProtocol
{
public:
    enum class Operation {
        getViewEventName,
        getContentLoadedEventName,
        getViewEventParameters,
        viewDidAppearExtendedWithStatus,
        viewDidDisappearExtendedWithStatus,
    };

    virtual ~BaseViewControllerProtocol() = default;

    virtual bool responds(Operation) const { return false; }
    virtual std::optional<QString> getViewEventName() { return std::nullopt; }
    virtual std::optional<QString> getContentLoadedEventName() { return std::nullopt; }
    virtual std::optional<QVariantMap> getViewEventParameters() { return std::nullopt; }
    virtual void viewDidAppearExtendedWithStatus(qint64) { }
    virtual void viewDidDisappearExtendedWithStatus(qint64) { }
};

} // namespace velmorant
