# Fixtures of the host tests, built next to the test program:
#   host-fixtures/psrecorder.so   a rendering plug-in that records how the
#                                 PostScript core calls it
#   host-fixtures/unidrawer.so    a user-interface plug-in that draws on a
#                                 Unidrv printer's DC in its events
set(QV_HOST_FIXTURE_OUT ${CMAKE_CURRENT_BINARY_DIR}/host-fixtures)
add_library(psrecorder MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/psrecorder.cc)
target_link_libraries(psrecorder PRIVATE platform)
set_target_properties(psrecorder PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${QV_HOST_FIXTURE_OUT})
# host-fixtures/unidrawer.so: a user-interface plug-in for a Unidrv printer
# that draws on the job's DC inside its page and document events.
add_library(unidrawer MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/unidrawer.cc)
target_link_libraries(unidrawer PRIVATE platform)
set_target_properties(unidrawer PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${QV_HOST_FIXTURE_OUT})
if(TARGET host_tests)
  # The print tests install the sample model with the built plug-ins.
  add_dependencies(host_tests psrecorder prnrender prnui qvjobown qvc4510_model qvp4510_model qvunirender unidrawer)
  target_compile_definitions(host_tests PRIVATE QV_PSRECORDER_MODULE="${QV_HOST_FIXTURE_OUT}/psrecorder.so"
                                                QV_HOST_FIXTURE_FOLDER="${QV_HOST_FIXTURE_OUT}")
endif()
