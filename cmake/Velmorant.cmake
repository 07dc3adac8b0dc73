# Shared build rules: warnings and the one-library-per-source-folder convention.

function(velmorant_warnings target)
  # GCC 12 reports maybe-uninitialized on std::optional and std::variant moved through lambdas at -O2,
  # where nothing is uninitialised; it would break the optimised presets under -Werror.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
                         -Wno-maybe-uninitialized)
  if(VELMORANT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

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
  # One ENVIRONMENT entry only: more are silently dropped by CMake 3.25; main() sets the rest.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
