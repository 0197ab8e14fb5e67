# Used by install(CODE) in packaging/CMakeLists.txt: installs a file compressed with
# "gzip -9n" (no name or time stamp in the header, so the bytes depend on the text alone),
# as Debian wants manual pages and change logs. DESTINATION is absolute (the install
# prefix included); file(INSTALL) adds DESTDIR itself, as CPack's staging needs.
#   trevo_install_gzipped(SOURCE STAGING_FOLDER DESTINATION [OPTIONAL])
function(trevo_install_gzipped source staging destination)
  if(NOT EXISTS "${source}")
    if("OPTIONAL" IN_LIST ARGN)
      return()
    endif()
    message(FATAL_ERROR "Cannot install ${source}: it does not exist")
  endif()
  get_filename_component(name "${source}" NAME)
  file(MAKE_DIRECTORY "${staging}")
  execute_process(COMMAND gzip -9n -c "${source}"
                  OUTPUT_FILE "${staging}/${name}.gz"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source} (${status})")
  endif()
  file(INSTALL "${staging}/${name}.gz" DESTINATION "${destination}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
