#pragma once

#include <QString>
#include <QStringList>

namespace velmorant::test {

/// While it lives, the process may not open the given files: every attempt, from any thread and from Qt
/// as much as from the app, fails with EACCES and is counted. A test shows with it that a file is never
/// read, and a regression that would read a device without end or wait on a FIFO fails instead of
/// hanging. Paths are compared as given to open(): an absolute path exactly, a relative one as the end of
/// a watched path. One at a time.
class RefusedOpens
{
public:
    explicit RefusedOpens(const QStringList &paths);
    ~RefusedOpens();
    RefusedOpens(const RefusedOpens &) = delete;
    RefusedOpens &operator=(const RefusedOpens &) = delete;

    /// The paths whose opening was attempted and refused, in order, as given to open().
    QStringList attempts() const;
};

} // namespace velmorant::test
