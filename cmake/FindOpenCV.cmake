# Finds OpenCV's libraries and headers for the modules asked as components (core, imgproc, objdetect, ...),
# and the Haar cascade of frontal faces from opencv-data.
#
# Debian's per-module -dev packages ship no OpenCVConfig.cmake (only the meta package with every module
# does), so this module makes one imported target per component: OpenCV::<module>.
#
#   find_package(OpenCV REQUIRED COMPONENTS core imgproc objdetect)
#   target_link_libraries(x PRIVATE OpenCV::objdetect)
#
# Sets OpenCV_FOUND, OpenCV_INCLUDE_DIR and OpenCV_HAAR_FRONTAL_FACE (the cascade file, when found).

find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
find_file(OpenCV_HAAR_FRONTAL_FACE haarcascade_frontalface_default.xml
          PATHS /usr/share/opencv4/haarcascades /usr/share/opencv/haarcascades NO_DEFAULT_PATH)

set(_opencv_required OpenCV_INCLUDE_DIR)
foreach(_module IN LISTS OpenCV_FIND_COMPONENTS)
  find_library(OpenCV_${_module}_LIBRARY opencv_${_module})
  if(OpenCV_${_module}_LIBRARY)
    set(OpenCV_${_module}_FOUND TRUE)
  endif()
  list(APPEND _opencv_required OpenCV_${_module}_LIBRARY)
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCV REQUIRED_VARS ${_opencv_required} HANDLE_COMPONENTS)

if(OpenCV_FOUND)
  foreach(_module IN LISTS OpenCV_FIND_COMPONENTS)
    if(NOT TARGET OpenCV::${_module})
      add_library(OpenCV::${_module} UNKNOWN IMPORTED)
      set_target_properties(OpenCV::${_module} PROPERTIES IMPORTED_LOCATION "${OpenCV_${_module}_LIBRARY}"
                            INTERFACE_INCLUDE_DIRECTORIES "${OpenCV_INCLUDE_DIR}")
    endif()
  endforeach()
endif()
mark_as_advanced(OpenCV_INCLUDE_DIR OpenCV_HAAR_FRONTAL_FACE)
unset(_opencv_required)
unset(_module)
