/*
 * Finds and opens optional modules at run time. searchPaths builds the candidate files in order:
 * the installed module folder beside the app (only when a QCoreApplication exists), then the
 * build-tree path. resolve walks that list, opens the first file that exists and looks up its
 * entry point, reporting the reason for any failure through the optional error string.
 */
#include "loadable_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace velmorant::platform {

QStringList LoadableModule::searchPaths(const QString &fileName, const QString &buildPath)
{
    QStringList paths;
    // applicationDirPath needs an application object; without one, only the build path is offered.
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath())
                     .filePath(QStringLiteral(VELMORANT_MODULE_INSTALL_DIR) + QLatin1Char('/') + fileName);
    paths << buildPath;
    return paths;
}

QFunctionPointer LoadableModule::resolve(const QStringList &paths, const char *entryPoint, QString *error)
{
    const auto fail = [error](const QString &reason) -> QFunctionPointer {
        if (error)
            *error = reason;
        return nullptr;
    };
    QStringList tried;
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        QLibrary library(path);
        // The library stays loaded after this QLibrary goes out of scope, so the returned pointer
        // remains callable.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (const QFunctionPointer entry = library.resolve(entryPoint))
            return entry;
        // The first existing file decides the result: if it does not open or lacks the entry,
        // later paths are not tried.
        return fail(QStringLiteral("the module %1 did not open (%2)").arg(path, library.errorString()));
    }
    return fail(
        QStringLiteral("the module is not installed (looked for %1)").arg(tried.join(QStringLiteral(", "))));
}

} // namespace velmorant::platform
