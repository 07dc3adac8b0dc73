#pragma once

#include <QFile>
#include <QString>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmorant::test {

/// Makes a file read-only for the calling thread, also when the tests run as root: root writes any file
/// whatever its mode, so the thread gives up that right (CAP_DAC_OVERRIDE) while the guard lives. A
/// thread's capabilities are its own; other threads keep theirs.
class UnwritableFile
{
public:
    explicit UnwritableFile(QString path)
        : m_path(std::move(path))
    {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (capget(&m_header, m_saved) == 0) {
            __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
            lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            m_lowered = capset(&m_header, lowered) == 0;
        }
    }
    ~UnwritableFile()
    {
        if (m_lowered)
            capset(&m_header, m_saved);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    UnwritableFile(const UnwritableFile &) = delete;
    UnwritableFile &operator=(const UnwritableFile &) = delete;

private:
    static int capget(__user_cap_header_struct *header, __user_cap_data_struct *data)
    {
        return int(::syscall(SYS_capget, header, data));
    }
    static int capset(__user_cap_header_struct *header, const __user_cap_data_struct *data)
    {
        return int(::syscall(SYS_capset, header, data));
    }

    QString m_path;
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
};

} // namespace velmorant::test
