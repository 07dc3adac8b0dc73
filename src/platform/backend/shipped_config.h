#pragma once

#include <QString>

namespace velmorant::platform {

/// The remote configuration the product publishes, shipped with the app: installed beside the app's data
/// and kept at the same place relative to the programs of a build tree.
namespace ShippedConfig {

/// The file's path, found from the running program's folder; empty when the file is not there.
QString path();

} // namespace ShippedConfig

} // namespace velmorant::platform
