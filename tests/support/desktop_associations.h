#pragma once

#include "temp_home.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace velmorant::test {

/// The desktop's association files and applications in the test's own home, with the system's folders
/// (XDG_CONFIG_DIRS, XDG_DATA_DIRS) out of sight: `m_system` stands for them. Restores the variables.
class DesktopAssociations
{
public:
    DesktopAssociations()
        : m_configDirs(qgetenv("XDG_CONFIG_DIRS"))
        , m_dataDirs(qgetenv("XDG_DATA_DIRS"))
        , m_desktop(qgetenv("XDG_CURRENT_DESKTOP"))
    {
        const QString home = testHome();
        m_config = home + QStringLiteral("/.config");
        m_applications = home + QStringLiteral("/.local/share/applications");
        m_system = home + QStringLiteral("/system");
        QDir().mkpath(m_applications);
        QDir().mkpath(m_system + QStringLiteral("/applications"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_system + QStringLiteral("/xdg")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_system));
        qputenv("XDG_CURRENT_DESKTOP", "Test:GNOME");
    }
    ~DesktopAssociations()
    {
        qputenv("XDG_CONFIG_DIRS", m_configDirs);
        qputenv("XDG_DATA_DIRS", m_dataDirs);
        qputenv("XDG_CURRENT_DESKTOP", m_desktop);
    }
    DesktopAssociations(const DesktopAssociations &) = delete;
    DesktopAssociations &operator=(const DesktopAssociations &) = delete;

    void write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    /// An application in the user's folder or the system's, whose program is there (the shell) unless the
    /// entry says otherwise.
    void install(const QString &desktopFile, bool system = false,
                 const QByteArray &entry = "Exec=sh -c true %u\n")
    {
        write((system ? m_system + QStringLiteral("/applications") : m_applications) + u'/' + desktopFile,
              "[Desktop Entry]\nType=Application\n" + entry);
    }

    QString m_config, m_applications, m_system;

private:
    QByteArray m_configDirs, m_dataDirs, m_desktop;
};

} // namespace velmorant::test
