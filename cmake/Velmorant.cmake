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

# Unity builds: a target's sources compile in batches, each batch one translation unit, so the standard and
# Qt headers that every file includes are parsed once a batch instead of once a file. File-local names must
# therefore be unique within a target. A change to one file recompiles its whole batch, which the batch
# size bounds.
option(VELMORANT_UNITY_BUILD "Compile each library and test program in batches of sources" ON)
set(VELMORANT_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch; 0 puts all of a target in one")

function(velmorant_unity target)
  if(VELMORANT_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMORANT_UNITY_BATCH_SIZE})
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
    velmorant_unity(${target})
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
  velmorant_unity(${target})
  if(VELMORANT_UNITY_BUILD)
    # A batch includes each test file, and GCC warns of any class in an included file that derives from a
    # file-local one, as a header's would: every TEST_F of a fixture in an anonymous namespace. Test files are
    # never included anywhere else; the libraries, whose headers the tests include, keep the warning.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # One ENVIRONMENT entry only: more are silently dropped by CMake 3.25; main() sets the rest.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
