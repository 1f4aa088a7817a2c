# The platform's print user-interface resource modules, installed into every
# system root (platform/files/sysroot.cpp): printui.dll in C:\Windows\System32 and
# printui.dll.mui in C:\Windows\System32\en-US\ and
# C:\Windows\MUI\Fallback\0409\.
include(${CMAKE_SOURCE_DIR}/samples/qvc4510/resources/resource_dll.cmake)
set(QV_PLATFORM_SYSFILES ${CMAKE_BINARY_DIR}/platform/sysfiles)
qv_add_resource_dll(qv_printui_dll RC ${CMAKE_CURRENT_LIST_DIR}/printui.rc OUTPUT ${QV_PLATFORM_SYSFILES}/printui.dll)
add_custom_command(OUTPUT ${QV_PLATFORM_SYSFILES}/printui.dll.mui
  COMMAND ${CMAKE_COMMAND} -E copy ${QV_PLATFORM_SYSFILES}/printui.dll ${QV_PLATFORM_SYSFILES}/printui.dll.mui
  DEPENDS ${QV_PLATFORM_SYSFILES}/printui.dll
  VERBATIM)
add_custom_target(qv_printui_mui ALL DEPENDS ${QV_PLATFORM_SYSFILES}/printui.dll.mui)
add_dependencies(qv_printui_mui qv_printui_dll)
add_dependencies(platform qv_printui_mui)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/files/sysroot.cpp
  PROPERTIES COMPILE_DEFINITIONS QV_PLATFORM_SYSFILES="${QV_PLATFORM_SYSFILES}")
