#pragma once

#include <QString>

namespace velmorant {

/// What the loading overlay reads from its source of progress (a ranking manager), from the main thread.
class LoadingViewControllerProtocol
{
public:
    virtual ~LoadingViewControllerProtocol() = default;

    virtual QString name() const = 0;
    virtual void setName(const QString &name) = 0;
    /// Progress reached, in percent (0 to 100).
    virtual float progressPercentage() const = 0;
    virtual void setProgressPercentage(float value) = 0;
    /// The highest value the progress may reach in the current phase, in percent.
    virtual float progressPercentageMax() const = 0;
    virtual void setProgressPercentageMax(float value) = 0;
};

} // namespace velmorant
