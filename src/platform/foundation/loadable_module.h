#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace velmorant::platform {

/// The app's optional parts that live in modules of their own (face detection, video playback): each is
/// opened when first needed, so that the libraries it pulls in do not load before the first window.
namespace LoadableModule {

/// Where the app looks for a module file: in the installed layout's module folder beside the app first,
/// then at its place in the build tree, which serves the app, the tests and the benchmarks where built.
QStringList searchPaths(const QString &fileName, const QString &buildPath);

/// Opens the first module on `paths` that exists, for the life of the process (its objects' code lives
/// there), and resolves its entry point; null, with the reason in `error`, when none exists or the one
/// found does not open or lacks the entry.
QFunctionPointer resolve(const QStringList &paths, const char *entryPoint, QString *error = nullptr);

} // namespace LoadableModule

} // namespace velmorant::platform
