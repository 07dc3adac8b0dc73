#include "media_engine.h"

#include "platform/foundation/loadable_module.h"

#include <QLoggingCategory>
#include <mutex>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcMedia, "velmorant.media")
} // namespace

QStringList MediaPlaybackModule::searchPaths()
{
    return LoadableModule::searchPaths(QStringLiteral(VELMORANT_MEDIA_MODULE_FILE_NAME),
                                       QStringLiteral(VELMORANT_MEDIA_MODULE_BUILD_PATH));
}

MediaPlaybackModule::MakeEngine MediaPlaybackModule::load(const QStringList &paths, QString *error)
{
    return reinterpret_cast<MakeEngine>(LoadableModule::resolve(paths, EntryPoint, error));
}

MediaPlaybackModule::MakeEngine MediaPlaybackModule::shared()
{
    static std::once_flag opened;
    static MakeEngine make = nullptr;
    std::call_once(opened, [] {
        QString error;
        make = load(searchPaths(), &error);
        if (!make)
            qCWarning(lcMedia).noquote() << "Video playback is unavailable:" << error
                                         << "- videos stay paused on a black picture.";
    });
    return make;
}

} // namespace velmorant::platform
