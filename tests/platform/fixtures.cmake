# Test fixtures of the module loader, built next to the test program:
#   fixtures/qvmodres.dll   a PE resource DLL (strings, dialogs, bitmap, icon,
#                           version) compiled from fixtures/qvmodres.rc
#   fixtures/qvctlres.dll   a PE resource DLL with one dialog of every
#                           common control, from fixtures/qvctlres.rc
#   fixtures/qvmodfix.so    an ELF module with an entry point and exports that
#                           carries the resources of qvmodres.dll
#   fixtures/qvmodfail.so   the same module without resources whose entry
#                           point refuses the attach
#   <test folder>/qvmodexe.so  a copy of qvmodfix.so beside the test program,
#                           for the search of the executable's folder
include(${CMAKE_SOURCE_DIR}/samples/qvc4510/resources/resource_dll.cmake)

set(QV_FIXTURE_SRC ${CMAKE_CURRENT_LIST_DIR}/fixtures)
set(QV_FIXTURE_OUT ${CMAKE_CURRENT_BINARY_DIR}/fixtures)

qv_add_images(
  ARGS --bitmap ${QV_FIXTURE_OUT}/qvmodres.bmp 8 8 --icon ${QV_FIXTURE_OUT}/qvmodres.ico 16 32 --style test
  OUTPUTS ${QV_FIXTURE_OUT}/qvmodres.bmp ${QV_FIXTURE_OUT}/qvmodres.ico)
qv_add_resource_dll(qvmodres
  RC ${QV_FIXTURE_SRC}/qvmodres.rc
  OUTPUT ${QV_FIXTURE_OUT}/qvmodres.dll
  INCLUDE_DIRS ${QV_FIXTURE_OUT}
  DEPENDS ${QV_FIXTURE_OUT}/qvmodres.bmp ${QV_FIXTURE_OUT}/qvmodres.ico)

qv_add_resource_dll(qvctlres
  RC ${QV_FIXTURE_SRC}/qvctlres.rc
  OUTPUT ${QV_FIXTURE_OUT}/qvctlres.dll)

add_custom_command(OUTPUT ${QV_FIXTURE_OUT}/qvmodres_embed.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${QV_FIXTURE_OUT}/qvmodres.dll -DOUTPUT=${QV_FIXTURE_OUT}/qvmodres_embed.cpp
          -P ${QV_FIXTURE_SRC}/embed_resources.cmake
  DEPENDS ${QV_FIXTURE_OUT}/qvmodres.dll ${QV_FIXTURE_SRC}/embed_resources.cmake
  VERBATIM)

add_library(qvmodfix MODULE ${QV_FIXTURE_SRC}/qvmodfix.cpp ${QV_FIXTURE_OUT}/qvmodres_embed.cpp)
add_library(qvmodfail MODULE ${QV_FIXTURE_SRC}/qvmodfix.cpp)
target_compile_definitions(qvmodfix PRIVATE QV_FIXTURE_TAG="fix")
target_compile_definitions(qvmodfail PRIVATE QV_FIXTURE_TAG="fail" QV_FIXTURE_REFUSE_ATTACH)
foreach(fixture qvmodfix qvmodfail)
  target_link_libraries(${fixture} PRIVATE platform)
  set_target_properties(${fixture} PROPERTIES PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QV_FIXTURE_OUT})
endforeach()
add_dependencies(qvmodfix qvmodres)

if(TARGET platform_tests)
  # The fixtures call back into the test program by name.
  set_property(TARGET platform_tests PROPERTY ENABLE_EXPORTS ON)
  add_dependencies(platform_tests qvmodfix qvmodfail qvmodres qvctlres)
  if(TARGET qvc4510_model)
    add_dependencies(platform_tests qvc4510_model)
  endif()
  add_custom_command(TARGET platform_tests POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qvmodfix>
            $<TARGET_FILE_DIR:platform_tests>/qvmodexe.so
    VERBATIM)
  target_compile_definitions(platform_tests PRIVATE
    QV_FIXTURE_DIR="${QV_FIXTURE_OUT}"
    QV_SAMPLE_MODEL_DIR="${CMAKE_BINARY_DIR}/samples/qvc4510")
endif()
