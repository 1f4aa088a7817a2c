# Fixtures of the user-interface tests, built next to the test program:
#   ui-fixtures/pgdclient.so             the document-monitor client library
#   ui-fixtures/pgdclient_old.so         the same without the extended data entry
#   ui-fixtures/pgdclient_incomplete.so  the same without a required entry
set(QV_UI_FIXTURE_OUT ${CMAKE_CURRENT_BINARY_DIR}/ui-fixtures)
foreach(variant IN ITEMS full old incomplete)
  if(variant STREQUAL "full")
    set(name pgdclient)
  else()
    set(name pgdclient_${variant})
  endif()
  add_library(${name}_fixture MODULE ${CMAKE_CURRENT_LIST_DIR}/../support/pgdclientfix.cpp)
  target_link_libraries(${name}_fixture PRIVATE platform)
  set_target_properties(${name}_fixture PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${QV_UI_FIXTURE_OUT})
  if(variant STREQUAL "old")
    target_compile_definitions(${name}_fixture PRIVATE PGDFIX_NO_EXTENDED)
  elseif(variant STREQUAL "incomplete")
    target_compile_definitions(${name}_fixture PRIVATE PGDFIX_INCOMPLETE)
  endif()
  if(TARGET ui_tests)
    add_dependencies(ui_tests ${name}_fixture)
  endif()
endforeach()
if(TARGET ui_tests)
  target_compile_definitions(ui_tests PRIVATE QV_UI_FIXTURE_DIR="${QV_UI_FIXTURE_OUT}")
endif()
