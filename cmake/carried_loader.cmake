# The loader the client carries: included by the folders that build a client exe.
# carried_loader_resource(TARGET DLL [DEPENDS target]): an OBJECT library with DLL as the client's
# LoaderBytes resource, for the client exe to link.
function(carried_loader_resource name dll)
  cmake_parse_arguments(ARG "" "DEPENDS" "" ${ARGN})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name}/WebView2Loader.dll)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}/loader_bytes.rc)
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy "${dll}" ${copy}
    DEPENDS "${dll}" ${ARG_DEPENDS}
    COMMENT "Carrying ${dll}")
  file(GENERATE OUTPUT ${script} CONTENT
    "#include \"browser/loader_resource.h\"\nLOADER_BYTES_RESOURCE RCDATA \"${copy}\"\n")
  add_library(${name} OBJECT ${script})
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS ${copy})
  add_custom_target(${name}_file DEPENDS ${copy})
  add_dependencies(${name} ${name}_file)
  target_link_libraries(${name} PRIVATE project_options)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()
