# The resources of the Windows program: its icon (packaging/drivane.ico), its version information from the
# one version source, project(VERSION), and its application manifest (packaging/drivane.exe.manifest).
#
# The icon is kept made in packaging/ rather than made at build time: the cross build has no Qt for this
# machine to run the drawing code with. `drivane-icon packaging/drivane.ico` (tools/, Linux build) makes it
# again from the same drawing as the Linux icons (cmake/Packaging.cmake).
enable_language(RC)

# drivane_windows_resources(<target>)
function(drivane_windows_resources target)
  # Windows wants four numbers; the parts project(VERSION) leaves out are 0.
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
  set(quad)
  foreach(part IN LISTS parts)
    if(part STREQUAL "")
      set(part 0)
    endif()
    list(APPEND quad ${part})
  endforeach()
  list(LENGTH quad count)
  while(count LESS 4)
    list(APPEND quad 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN quad "," DRIVANE_VERSION_COMMAS)
  list(JOIN quad "." DRIVANE_VERSION_QUAD)

  set(generated ${PROJECT_BINARY_DIR}/generated/resources)
  set(DRIVANE_ICON ${PROJECT_SOURCE_DIR}/packaging/drivane.ico)
  set(DRIVANE_MANIFEST ${generated}/drivane.exe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/drivane.exe.manifest ${DRIVANE_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/drivane.rc.in ${generated}/drivane.rc @ONLY)
  target_sources(${target} PRIVATE ${generated}/drivane.rc)
  # windres does not see what the files it reads depend on: a new icon or manifest builds the resources again.
  set_source_files_properties(${generated}/drivane.rc PROPERTIES OBJECT_DEPENDS "${DRIVANE_ICON};${DRIVANE_MANIFEST}")
endfunction()
