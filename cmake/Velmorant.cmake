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
set(VELMORANT_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

function(velmorant_unity target)
  if(VELMORANT_UNITY_BUILD)
    # At the end of the folder's CMakeLists.txt, once the sources' own properties are set.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL velmorant_unity_batches [[${target}]])")
  endif()
endfunction()

# The batch files name their sources by paths relative to themselves. CMake's own unity build (before 3.32)
# writes absolute paths into them, and a clone in another folder would then miss the compiler cache. A
# source with definitions or options of its own, or SKIP_UNITY_BUILD_INCLUSION, compiles alone.
function(velmorant_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity")
  set(batched "")
  set(batches "")
  set(content "")
  set(count 0)
  foreach(source IN LISTS sources)
    get_source_file_property(alone "${source}" SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(definitions "${source}" COMPILE_DEFINITIONS)
    get_source_file_property(options "${source}" COMPILE_OPTIONS)
    if(NOT source MATCHES "\\.cpp$" OR alone OR definitions OR options)
      continue()
    endif()
    file(RELATIVE_PATH path "${folder}" "${source}")
    string(APPEND content "#include \"${path}\"\n")
    list(APPEND batched "${source}")
    math(EXPR count "${count} + 1")
    if(count EQUAL VELMORANT_UNITY_BATCH_SIZE)
      velmorant_unity_write_batch()
    endif()
  endforeach()
  if(count GREATER 0)
    velmorant_unity_write_batch()
  endif()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()

# Writes the batch gathered so far (only when its text changed, so that a configure rebuilds nothing).
macro(velmorant_unity_write_batch)
  list(LENGTH batches index)
  file(CONFIGURE OUTPUT "${folder}/batch_${index}.cpp" CONTENT "${content}" @ONLY)
  list(APPEND batches "${folder}/batch_${index}.cpp")
  set(content "")
  set(count 0)
endmacro()

# velmorant_module(<name> <sources...> OPENED_BY <source> MACRO_PREFIX <prefix> LINK <targets...>)
# A module velmorant_<name> built from its sources and linking its libraries alone, so that they load only
# when the app opens it. It sits in the library folder's velmorant/ when installed; the source that opens it
# learns its file name and its place in the build tree as <prefix>_MODULE_FILE_NAME and
# <prefix>_MODULE_BUILD_PATH.
function(velmorant_module name)
  cmake_parse_arguments(ARG "" "OPENED_BY;MACRO_PREFIX" "LINK" ${ARGN})
  set(target velmorant_${name})
  add_library(${target} MODULE ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  velmorant_warnings(${target})
  install(TARGETS ${target} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/velmorant")
  set_property(SOURCE ${ARG_OPENED_BY} APPEND PROPERTY COMPILE_DEFINITIONS
               ${ARG_MACRO_PREFIX}_MODULE_FILE_NAME="$<TARGET_FILE_NAME:${target}>"
               ${ARG_MACRO_PREFIX}_MODULE_BUILD_PATH="$<TARGET_FILE:${target}>")
endfunction()

# velmorant_program(<name> <sources...> STARTED_BY <source> MACRO_PREFIX <prefix> LINK <targets...>)
# A helper program velmorant-<name> that the app starts as a process of its own, linking its libraries alone.
# It sits beside the modules when installed; the source that starts it learns its file name and its place
# in the build tree as <prefix>_PROGRAM_FILE_NAME and <prefix>_PROGRAM_BUILD_PATH.
function(velmorant_program name)
  cmake_parse_arguments(ARG "" "STARTED_BY;MACRO_PREFIX" "LINK" ${ARGN})
  set(target velmorant_${name})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME velmorant-${name})
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LINK})
  velmorant_warnings(${target})
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_LIBDIR}/velmorant")
  set_property(SOURCE ${ARG_STARTED_BY} APPEND PROPERTY COMPILE_DEFINITIONS
               ${ARG_MACRO_PREFIX}_PROGRAM_FILE_NAME="$<TARGET_FILE_NAME:${target}>"
               ${ARG_MACRO_PREFIX}_PROGRAM_BUILD_PATH="$<TARGET_FILE:${target}>")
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
  # Our parameterised tests name their cases; CMake 3.25 would append each parameter's bytes (heap
  # addresses among them) to such a name, so the values stay out of the test names.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
