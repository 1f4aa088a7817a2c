# The rendering plug-in (included by the top-level CMakeLists.txt): its
# sources but the module entry as a static library (linked by the module,
# the tests and the benchmarks), the module exporting exactly its three
# entry points and the image of its own resources (string 1, the key of its
# settings under HKEY_LOCAL_MACHINE).
include(${CMAKE_SOURCE_DIR}/samples/qvc4510/resources/resource_dll.cmake)

file(GLOB_RECURSE PRNRENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ps/main/*.cpp)
list(REMOVE_ITEM PRNRENDER_SOURCES ${CMAKE_SOURCE_DIR}/ps/main/dllmain.cpp)
add_library(prnrendercore STATIC ${PRNRENDER_SOURCES})
target_link_libraries(prnrendercore PUBLIC prnframework platform)
target_compile_definitions(prnrendercore PRIVATE QV_PLUGIN_SOURCE)
set_target_properties(prnrendercore PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

set(prn_render_res_dir ${CMAKE_BINARY_DIR}/ps)
qv_add_resource_dll(prnrender_resources
  RC ${CMAKE_SOURCE_DIR}/ps/main/prnrender.rc
  OUTPUT ${prn_render_res_dir}/prnrender_res.dll)
add_custom_command(OUTPUT ${prn_render_res_dir}/prnrender_res_embed.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${prn_render_res_dir}/prnrender_res.dll
          -DOUTPUT=${prn_render_res_dir}/prnrender_res_embed.cpp
          -P ${CMAKE_SOURCE_DIR}/tests/platform/fixtures/embed_resources.cmake
  DEPENDS ${prn_render_res_dir}/prnrender_res.dll ${CMAKE_SOURCE_DIR}/tests/platform/fixtures/embed_resources.cmake
  VERBATIM)

prn_plugin(prnrender ${CMAKE_SOURCE_DIR}/ps/main/dllmain.cpp)
target_sources(prnrender PRIVATE ${prn_render_res_dir}/prnrender_res_embed.cpp)
set_source_files_properties(${prn_render_res_dir}/prnrender_res_embed.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
add_dependencies(prnrender prnrender_resources)
target_link_libraries(prnrender PRIVATE prnrendercore prnframework)
prn_plugin_exports(prnrender ${CMAKE_SOURCE_DIR}/ps/main/prnrender.map)
