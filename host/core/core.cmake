# Extra build rules of the core-driver stand-ins (included by host/CMakeLists.txt).
# The PostScript core reads PPD files with the host's PPD library (libcups2-dev).
find_path(CUPS_INCLUDE_DIR cups/ppd.h REQUIRED)
find_library(CUPS_LIBRARY cups REQUIRED)
target_include_directories(prnhostlib SYSTEM PRIVATE ${CUPS_INCLUDE_DIR})
target_link_libraries(prnhostlib PUBLIC ${CUPS_LIBRARY})
# libcups 2.4 marks its PPD interface deprecated; ppd_cups.cpp is the only
# file that calls it and the only one built without that warning.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/core/ppd_cups.cpp
  PROPERTIES COMPILE_OPTIONS "-Wno-deprecated-declarations")
