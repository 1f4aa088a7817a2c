# Copies the built main model folder FROM into the variant's folder TO: every
# file but the manifest and the default section file, which the variant has
# of its own.
file(GLOB base_files RELATIVE ${FROM} ${FROM}/*)
foreach(name IN LISTS base_files)
  if(IS_DIRECTORY ${FROM}/${name} OR name STREQUAL "model.ini" OR name MATCHES "\\.kwlm$")
    continue()
  endif()
  file(COPY_FILE ${FROM}/${name} ${TO}/${name} ONLY_IF_DIFFERENT)
endforeach()
