// The wrappers below are the functions themselves, not the inline checks of a fortified build.
#undef _FORTIFY_SOURCE

#include "refused_opens.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The definition of open() and open64() below takes the place of the C library's for the whole test
// program (Qt's file engine calls open64()), and hands the call on to the next definition, the C
// library's or a sanitizer's.

namespace {

std::atomic<bool> g_watching {false};
std::mutex g_mutex;
std::vector<std::string> g_watched;
std::vector<std::string> g_attempts;

bool matches(std::string_view given, std::string_view watched)
{
    if (given.empty())
        return false;
    if (given.front() == '/')
        return given == watched;
    return watched.size() > given.size() && watched.ends_with(given)
        && watched[watched.size() - given.size() - 1] == '/';
}

bool refused(const char *path)
{
    if (!g_watching.load(std::memory_order_acquire) || !path)
        return false;
    std::lock_guard lock(g_mutex);
    for (const std::string &watched : g_watched) {
        if (matches(path, watched)) {
            g_attempts.emplace_back(path);
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    // The C library's open64() is its open(): one function under both names.
    static const auto real = reinterpret_cast<int (*)(const char *, int, ...)>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    if (refused(path)) {
        errno = EACCES;
        return -1;
    }
    return real(path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...) __attribute__((alias("open")));

namespace velmorant::test {

RefusedOpens::RefusedOpens(const QStringList &paths)
{
    std::lock_guard lock(g_mutex);
    g_watched.clear();
    g_attempts.clear();
    for (const QString &path : paths)
        g_watched.push_back(QFile::encodeName(path).toStdString());
    g_watching.store(true, std::memory_order_release);
}

RefusedOpens::~RefusedOpens()
{
    g_watching.store(false, std::memory_order_release);
    std::lock_guard lock(g_mutex);
    g_watched.clear();
    g_attempts.clear();
}

QStringList RefusedOpens::attempts() const
{
    std::lock_guard lock(g_mutex);
    QStringList attempts;
    for (const std::string &path : g_attempts)
        attempts.append(QFile::decodeName(QByteArray::fromStdString(path)));
    return attempts;
}

} // namespace velmorant::test
