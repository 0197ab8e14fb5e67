# The program icon of the Windows programs: resources/trevo.svg rendered on the build
# machine (TREVO_HOST_RENDER_ICON, as for the language flags) into an icon file of the sizes
# Explorer, the task bar and the Start menu ask for, and compiled into each program as its
# only icon resource, which Windows shows for the .exe and its shortcuts. The name
# IDI_ICON1 is the one Qt gives its windows' class, so the title bar shows it too.
set(TREVO_HOST_RENDER_ICON "" CACHE FILEPATH
    "A program of the build machine that renders INPUT.svg WIDTHxHEIGHT OUTPUT.png")
if(NOT TREVO_HOST_RENDER_ICON)
  message(FATAL_ERROR "The Windows build renders its icons with a host program: "
                      "set TREVO_HOST_RENDER_ICON (scripts/test-windows builds one)")
endif()
set(TREVO_WINDOWS_ICON_DIR ${CMAKE_BINARY_DIR}/windows-icon)
add_custom_command(OUTPUT ${TREVO_WINDOWS_ICON_DIR}/trevo.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TREVO_WINDOWS_ICON_DIR}
  COMMAND ${TREVO_HOST_RENDER_ICON} ${PROJECT_SOURCE_DIR}/resources/trevo.svg
          16,24,32,48,64,256 ${TREVO_WINDOWS_ICON_DIR}/trevo.ico
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/trevo.svg
  VERBATIM)
file(WRITE ${TREVO_WINDOWS_ICON_DIR}/trevo.rc.new
  "IDI_ICON1 ICON \"${TREVO_WINDOWS_ICON_DIR}/trevo.ico\"\n")
file(COPY_FILE ${TREVO_WINDOWS_ICON_DIR}/trevo.rc.new ${TREVO_WINDOWS_ICON_DIR}/trevo.rc
     ONLY_IF_DIFFERENT)
add_custom_target(trevo_windows_icon DEPENDS ${TREVO_WINDOWS_ICON_DIR}/trevo.ico)

# Gives the program target its icon (the resource is compiled again when the icon changes).
function(trevo_add_windows_icon target)
  target_sources(${target} PRIVATE ${TREVO_WINDOWS_ICON_DIR}/trevo.rc)
  set_source_files_properties(${TREVO_WINDOWS_ICON_DIR}/trevo.rc PROPERTIES
    OBJECT_DEPENDS ${TREVO_WINDOWS_ICON_DIR}/trevo.ico)
  add_dependencies(${target} trevo_windows_icon)
endfunction()
