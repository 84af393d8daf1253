# Run by CPack between the installation into its staging tree and the packing, doing what
# dh_strip, dh_compress and dh_lintian do for a Debian package: the program without symbols
# and the sections nobody reads, the manual and the changelog by gzip -9n (no name, no time
# stamp, so that the same sources give the same package), and the lintian overrides.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB programs ${usr}/bin/*)
foreach(program ${programs})
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE documents ${usr}/share/man/*.1 ${usr}/share/doc/*/changelog)
foreach(document ${documents})
  execute_process(COMMAND gzip -9nf ${document} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(MAKE_DIRECTORY ${usr}/share/lintian/overrides)
file(COPY_FILE ${CPACK_VELMOR_LINTIAN_OVERRIDES} ${usr}/share/lintian/overrides/velmor)
