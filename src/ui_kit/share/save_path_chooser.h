#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace velmorant {

/// Where a file is to be saved: asks the user for a path (none when they cancel), without blocking.
class SavePathChooser
{
public:
    using Completion = std::function<void(std::optional<QString> path)>;
    virtual ~SavePathChooser() = default;
    virtual void choosePath(const QString &suggestedName, Completion completion) = 0;
};

/// The desktop's own file dialog, opened without a nested event loop.
class FileDialogPathChooser final : public SavePathChooser
{
public:
    void choosePath(const QString &suggestedName, Completion completion) override;
};

} // namespace velmorant
