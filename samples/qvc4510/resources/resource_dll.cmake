# Build rules of resource-only PE DLLs: an .rc script is compiled with the
# mingw-w64 resource compiler and linked into a DLL without code.
#
#   qv_add_resource_dll(<target> RC <script.rc> OUTPUT <file.dll>
#                       [INCLUDE_DIRS <folders>...] [DEPENDS <files>...])
#
# The script is read as UTF-8 and run through the C preprocessor with
# RC_INVOKED defined. Files the script names (bitmaps, icons) are looked for
# in the script's folder and the INCLUDE_DIRS.
include_guard(GLOBAL)

find_program(QV_WINDRES x86_64-w64-mingw32-windres)
find_program(QV_MINGW_LD x86_64-w64-mingw32-ld)
if(NOT QV_WINDRES OR NOT QV_MINGW_LD)
  message(FATAL_ERROR
    "x86_64-w64-mingw32-windres and x86_64-w64-mingw32-ld build the printer model's "
    "resource DLL and are missing: install the Debian package binutils-mingw-w64-x86-64 "
    "(scripts/deps.sh installs it).")
endif()
find_package(Python3 COMPONENTS Interpreter REQUIRED)
# This file is read once for the whole build; what the functions use must
# be visible from every directory.
set(QV_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "Python interpreter that draws the resource pictures")
set(QV_MKIMAGES ${CMAKE_CURRENT_LIST_DIR}/mkimages.py CACHE INTERNAL "Picture generator of the resource DLLs")
set(QV_DRAWINGS ${CMAKE_CURRENT_LIST_DIR}/drawings.py CACHE INTERNAL "The drawings of the pictures the driver fixes by id")

function(qv_add_resource_dll target)
  cmake_parse_arguments(ARG "" "RC;OUTPUT" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(NOT ARG_RC OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "qv_add_resource_dll(${target}): RC and OUTPUT are required")
  endif()
  get_filename_component(rc_dir ${ARG_RC} DIRECTORY)
  get_filename_component(out_dir ${ARG_OUTPUT} DIRECTORY)
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}.res.o)
  set(include_args --include-dir=${rc_dir})
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    list(APPEND include_args --include-dir=${dir})
  endforeach()
  add_custom_command(OUTPUT ${obj}
    COMMAND ${QV_WINDRES}
            --preprocessor=${CMAKE_C_COMPILER} --preprocessor-arg=-E
            --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
            ${include_args} -c 65001 --input-format=rc --output-format=coff
            -i ${ARG_RC} -o ${obj}
    DEPENDS ${ARG_RC} ${ARG_DEPENDS}
    COMMENT "Compiling resources ${ARG_RC}"
    VERBATIM)
  # A DLL with no entry point and no code: only the resource section (and an
  # empty import table that the linker always writes).
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${QV_MINGW_LD} --dll -e 0 -s --no-insert-timestamp --subsystem windows
            -o ${ARG_OUTPUT} ${obj}
    DEPENDS ${obj}
    COMMENT "Linking resource DLL ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# qv_add_images(ARGS <mkimages.py arguments>... OUTPUTS <files>...): draws
# bitmaps and icons with mkimages.py at build time.
function(qv_add_images)
  cmake_parse_arguments(ARG "" "" "ARGS;OUTPUTS" ${ARGN})
  set(dirs)
  foreach(output IN LISTS ARG_OUTPUTS)
    get_filename_component(dir ${output} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  add_custom_command(OUTPUT ${ARG_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dirs}
    COMMAND ${QV_PYTHON} ${QV_MKIMAGES} ${ARG_ARGS}
    DEPENDS ${QV_MKIMAGES} ${QV_DRAWINGS}
    COMMENT "Drawing ${ARG_OUTPUTS}"
    VERBATIM)
endfunction()
