# Run by CPack between the installation into its staging trees, one for each package, and
# the packing, doing what dh_strip, dh_compress and dh_lintian do for a Debian package: the
# programs without symbols and the sections nobody reads, the manuals and the changelogs by
# gzip -9n (no name, no time stamp, so that the same sources give the same package), and each
# package's lintian overrides where it has any.
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  file(GLOB programs ${usr}/bin/*)
  foreach(program ${programs})
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  file(GLOB_RECURSE documents ${usr}/share/man/*.1 ${usr}/share/doc/*/changelog)
  foreach(document ${documents})
    execute_process(COMMAND gzip -9nf ${document} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  set(overrides ${CPACK_VELMOR_LINTIAN_OVERRIDES}/${package})
  if(EXISTS ${overrides})
    file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
    file(COPY_FILE ${overrides} ${usr}/share/lintian/overrides/${package})
  endif()
endforeach()
