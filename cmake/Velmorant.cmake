# Shared build rules: warnings, precompiled headers and the one-library-per-source-folder convention.

function(velmorant_warnings target)
  # GCC 12 reports maybe-uninitialized on std::optional and std::variant moved through lambdas at -O2,
  # where nothing is uninitialised; it would break the optimised presets under -Werror.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                         -Wno-maybe-uninitialized)
  if(VELMORANT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The standard and Qt headers that nearly every source includes through the project's own headers, parsed
# once into a precompiled header instead of once per source (parsing is a third to a half of a compile).
set(VELMORANT_COMMON_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <functional> <map> <memory> <mutex> <optional>
    <set> <string> <string_view> <unordered_map> <utility> <variant> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFlags> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
    <QJsonValue> <QList> <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList>
    <QUrl> <QVariant> <QVariantMap>
    <QBrush> <QColor> <QFont> <QImage> <QPainter> <QTransform> <QWidget>)

# velmorant_precompiled_header_set(<name> DEPS <targets...> HEADERS <headers...>)
# Makes a set of precompiled headers in a target of its own, for others to reuse. GCC takes a precompiled
# header only where every macro defined when it was made is defined alike, so the set is made with the
# fewest definitions (those of its DEPS), which every target that reuses it has too. A mismatch is caught
# at each use (-Winvalid-pch, an error under -Werror) rather than silently parsing everything again.
function(velmorant_precompiled_header_set name)
  cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
  if(NOT VELMORANT_PCH)
    return()
  endif()
  add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  velmorant_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# velmorant_precompiled_headers(<target> [TESTS]): the target reuses the common set, or the tests' set.
function(velmorant_precompiled_headers target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT VELMORANT_PCH)
    return()
  endif()
  if(ARG_TESTS)
    target_precompile_headers(${target} REUSE_FROM velmorant_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM velmorant_pch)
  endif()
endfunction()

velmorant_precompiled_header_set(velmorant_pch DEPS Qt6::Widgets HEADERS ${VELMORANT_COMMON_HEADERS})

# velmorant_library(<folder> DEPS <targets...>)
# Every .cpp below src/<folder> belongs to the library velmorant_<folder>; a folder with no sources yet
# gives an interface library so that the dependency chain already holds.
function(velmorant_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  set(target velmorant_${folder})
  if(cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    velmorant_warnings(${target})
    velmorant_precompiled_headers(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# velmorant_test_folder(<folder> DEPS <targets...>): one GoogleTest binary per test folder.
function(velmorant_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  set(target ${folder}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE velmorant_test_support ${ARG_DEPS})
  velmorant_warnings(${target})
  velmorant_precompiled_headers(${target} TESTS)
  # One ENVIRONMENT entry only: more are silently dropped by CMake 3.25; main() sets the rest.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
