#pragma once

#include <QString>

namespace velmorant::test {

/// The temporary HOME of the running test. Every test gets its own HOME and XDG folders, made before
/// the test starts and removed after it, so that nothing a test writes reaches the real user's files.
QString testHome();

} // namespace velmorant::test
