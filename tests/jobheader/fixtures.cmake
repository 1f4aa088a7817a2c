# Fixtures of the PostScript-side tests, built next to the test program:
#   jobheader-fixtures/psplugin.dll     a PE resource DLL whose string 2
#                                       names the printer DLL
#   jobheader-fixtures/pshelperfix.so   an ELF module with "VelqFunction"
#                                       and a job-owner helper that answers
#                                       without a terminator
include(${CMAKE_SOURCE_DIR}/samples/qvc4510/resources/resource_dll.cmake)

set(QV_JOBHEADER_FIXTURE_OUT ${CMAKE_CURRENT_BINARY_DIR}/jobheader-fixtures)
qv_add_resource_dll(psplugin_fixture
  RC ${CMAKE_CURRENT_LIST_DIR}/fixtures/psplugin.rc
  OUTPUT ${QV_JOBHEADER_FIXTURE_OUT}/psplugin.dll)
add_library(pshelperfix MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/pshelperfix.cpp)
target_link_libraries(pshelperfix PRIVATE platform)
set_target_properties(pshelperfix PROPERTIES PREFIX "" SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${QV_JOBHEADER_FIXTURE_OUT})

if(TARGET framework_tests)
  add_dependencies(framework_tests psplugin_fixture pshelperfix qvjobown)
  target_compile_definitions(framework_tests PRIVATE
    QV_JOBHEADER_FIXTURE_DIR="${QV_JOBHEADER_FIXTURE_OUT}"
    QV_PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins")
endif()

# The host tool's job-header test runs the real UI plug-in and the sample's
# job-owner helper, and installs the PCL sample.
if(TARGET host_tests)
  add_dependencies(host_tests prnui prnrender qvjobown qvc4510_model qvp4510_model)
endif()
