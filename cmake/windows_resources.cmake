# The resources of the Windows programs, made by the build for each program:
# - the program icon: resources/trevo.svg rendered on the build machine
#   (TREVO_HOST_RENDER_ICON, as for the language flags) into an icon file of the sizes
#   Explorer, the task bar and the Start menu ask for, compiled in as the program's only
#   icon resource, which Windows shows for the .exe and its shortcuts. The name IDI_ICON1
#   is the one Qt gives its windows' class, so the title bar shows it too;
# - a version resource (Properties > Details): product, version from the project,
#   description, copyright;
# - an application manifest: the Windows versions the program knows (so the system gives it
#   their behaviour instead of an older one's), paths beyond 260 characters where the
#   system allows them (the LongPathsEnabled policy), and no request for administrator
#   rights. It leaves the ANSI code page as the system's, which the log is written in.
set(TREVO_HOST_RENDER_ICON "" CACHE FILEPATH
    "A program of the build machine that renders INPUT.svg WIDTHxHEIGHT OUTPUT.png")
if(NOT TREVO_HOST_RENDER_ICON)
  message(FATAL_ERROR "The Windows build renders its icons with a host program: "
                      "set TREVO_HOST_RENDER_ICON (scripts/test-windows builds one)")
endif()
set(TREVO_WINDOWS_RESOURCE_DIR ${CMAKE_BINARY_DIR}/windows-resources)
add_custom_command(OUTPUT ${TREVO_WINDOWS_RESOURCE_DIR}/trevo.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TREVO_WINDOWS_RESOURCE_DIR}
  COMMAND ${TREVO_HOST_RENDER_ICON} ${PROJECT_SOURCE_DIR}/resources/trevo.svg
          16,24,32,48,64,256 ${TREVO_WINDOWS_RESOURCE_DIR}/trevo.ico
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/trevo.svg
  VERBATIM)
add_custom_target(trevo_windows_icon DEPENDS ${TREVO_WINDOWS_RESOURCE_DIR}/trevo.ico)

# The maker and the copyright years, as the Linux packages' copyright file has them (the
# years end with the year of the build, which SOURCE_DATE_EPOCH fixes for a release).
set(TREVO_WINDOWS_MAKER "Trevo maintainers")
string(TIMESTAMP build_year "%Y" UTC)
set(TREVO_WINDOWS_COPYRIGHT_YEARS 2026)
if(build_year GREATER 2026)
  string(APPEND TREVO_WINDOWS_COPYRIGHT_YEARS "-${build_year}")
endif()

# Writes file with text, touching it only when the text changed (so nothing is rebuilt
# for nothing).
function(trevo_write_if_changed file text)
  file(WRITE ${file}.new "${text}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

# Gives the program target its icon, version resource and manifest; description is the
# text Explorer shows for the file. The resources are compiled again when the icon changes.
function(trevo_add_windows_resources target description)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(v ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(dotted ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(manifest ${TREVO_WINDOWS_RESOURCE_DIR}/${target}.manifest)
  trevo_write_if_changed(${manifest} "\
<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>
<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">
  <assemblyIdentity type=\"win32\" name=\"Trevo.${output_name}\" version=\"${dotted}\"
                    processorArchitecture=\"amd64\"/>
  <description>${description}</description>
  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">
    <application>
      <!-- Windows 10 and Windows 11 -->
      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>
    </application>
  </compatibility>
  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">
    <windowsSettings>
      <longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>
    </windowsSettings>
  </application>
  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
</assembly>
")
  set(rc ${TREVO_WINDOWS_RESOURCE_DIR}/${target}.rc)
  trevo_write_if_changed(${rc} "\
#include <winver.h>
IDI_ICON1 ICON \"${TREVO_WINDOWS_RESOURCE_DIR}/trevo.ico\"
1 24 \"${manifest}\"
1 VERSIONINFO
FILEVERSION ${v}
PRODUCTVERSION ${v}
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"CompanyName\", \"${TREVO_WINDOWS_MAKER}\"
      VALUE \"FileDescription\", \"${description}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"${output_name}\"
      VALUE \"LegalCopyright\", \"Copyright (C) ${TREVO_WINDOWS_COPYRIGHT_YEARS} ${TREVO_WINDOWS_MAKER}\"
      VALUE \"OriginalFilename\", \"${output_name}.exe\"
      VALUE \"ProductName\", \"Trevo\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${TREVO_WINDOWS_RESOURCE_DIR}/trevo.ico;${manifest}")
  add_dependencies(${target} trevo_windows_icon)
endfunction()
