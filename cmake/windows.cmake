# The host-platform build (included by the top-level CMakeLists.txt when the
# toolchain file cmake/mingw-w64-x86_64.cmake is given): the three plug-ins as
# DLLs over the platform's own API. The Linux platform layer and the host are
# not built; the platform headers the plug-ins include resolve to
# platform/win/include, which gives the toolchain's headers.
enable_language(RC)
# A function found with GetProcAddress is cast from FARPROC to its own type,
# as the platform's documentation shows it.
add_compile_options(-Wno-cast-function-type)
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/platform/win/include)

# Each DLL carries its C++ runtime, so that it needs only the platform's own
# DLLs.
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

set(PRN_WIN_SYSTEM_LIBS winspool comctl32 comdlg32 ole32 oleaut32 uuid rpcrt4 ws2_32 gdi32 user32 advapi32
                        shell32 shlwapi userenv version compstui)

# An import library of what version 6 of the common controls adds.
find_program(PRN_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
set(prn_comctl32_v6 ${CMAKE_BINARY_DIR}/libcomctl32_v6.a)
add_custom_command(OUTPUT ${prn_comctl32_v6}
  COMMAND ${PRN_DLLTOOL} -d ${CMAKE_SOURCE_DIR}/platform/win/comctl32_v6.def -l ${prn_comctl32_v6}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/win/comctl32_v6.def VERBATIM)
add_custom_target(prn_comctl32_v6 DEPENDS ${prn_comctl32_v6})

# The platform layer's own helpers over the real API.
add_library(platform STATIC ${CMAKE_SOURCE_DIR}/platform/win/qvplat.cpp)
add_dependencies(platform prn_comctl32_v6)
target_link_libraries(platform PUBLIC ${PRN_WIN_SYSTEM_LIBS} ${prn_comctl32_v6})

file(GLOB_RECURSE PRN_FRAMEWORK_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/framework/*.cpp
  ${CMAKE_SOURCE_DIR}/jobheader/*.cpp)
list(FILTER PRN_FRAMEWORK_SOURCES EXCLUDE REGEX "/framework/description/tools/")
add_library(prnframework STATIC ${PRN_FRAMEWORK_SOURCES})
target_link_libraries(prnframework PUBLIC platform)

# A plug-in DLL: its entry source, its .def file (the exports, and nothing
# else) and its resource script, over its static library.
function(prn_win_plugin name core entry def rc)
  add_library(${name} SHARED ${entry} ${def} ${rc})
  set_target_properties(${name} PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins
                                           LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins)
  target_link_libraries(${name} PRIVATE ${core})
endfunction()

file(GLOB_RECURSE PRNUI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*.cpp)
list(FILTER PRNUI_SOURCES EXCLUDE REGEX "/ui/entry/dllmain\\.cpp$")
add_library(prnuicore STATIC ${PRNUI_SOURCES})
target_link_libraries(prnuicore PUBLIC prnframework platform)
prn_win_plugin(prnui prnuicore ${CMAKE_SOURCE_DIR}/ui/entry/dllmain.cpp ${CMAKE_SOURCE_DIR}/ui/entry/prnui.def
               ${CMAKE_SOURCE_DIR}/ui/entry/prnui.rc)

file(GLOB_RECURSE PRNRENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ps/main/*.cpp)
list(REMOVE_ITEM PRNRENDER_SOURCES ${CMAKE_SOURCE_DIR}/ps/main/dllmain.cpp)
add_library(prnrendercore STATIC ${PRNRENDER_SOURCES})
target_link_libraries(prnrendercore PUBLIC prnframework platform)
prn_win_plugin(prnrender prnrendercore ${CMAKE_SOURCE_DIR}/ps/main/dllmain.cpp ${CMAKE_SOURCE_DIR}/ps/main/prnrender.def
               ${CMAKE_SOURCE_DIR}/ps/main/prnrender.rc)

file(GLOB PRN_LANGMON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/langmon/*.cpp)
list(REMOVE_ITEM PRN_LANGMON_SOURCES ${CMAKE_SOURCE_DIR}/langmon/dllmain.cpp)
add_library(prnlangmoncore STATIC ${PRN_LANGMON_SOURCES})
target_link_libraries(prnlangmoncore PUBLIC platform)
prn_win_plugin(prnlangmon prnlangmoncore ${CMAKE_SOURCE_DIR}/langmon/dllmain.cpp ${CMAKE_SOURCE_DIR}/langmon/prnlangmon.def
               "")

if(PRN_BUILD_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows/harness ${CMAKE_BINARY_DIR}/tests/windows/harness)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows/framework ${CMAKE_BINARY_DIR}/tests/windows/framework)
endif()
