# The language flags of a build without Qt Svg (Windows): each SVG drawing of src/gui/flags
# is rendered into a PNG of the list's flag size by a renderer that runs on the build
# machine (TREVO_HOST_RENDER_ICON, packaging/render_icon.cpp built for the host), and the
# PNGs are compiled into the window library as :/flags/<code>.png.
set(TREVO_HOST_RENDER_ICON "" CACHE FILEPATH
    "A program of the build machine that renders INPUT.svg WIDTHxHEIGHT OUTPUT.png")
if(NOT TREVO_HOST_RENDER_ICON)
  message(FATAL_ERROR "The Windows build renders its language flags with a host program: "
                      "set TREVO_HOST_RENDER_ICON (scripts/test-windows builds one)")
endif()
set(flag_dir ${CMAKE_CURRENT_BINARY_DIR}/flags)
set(flag_pngs)
set(flag_entries)
# The languages and their drawings as resources.qrc lists them: <file alias="CODE.svg">flags/DRAWING.svg</file>.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/resources.qrc flag_lines
     REGEX "<file alias=\"[a-zA-Z_]+\.svg\">flags/[a-z_]+\.svg</file>")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources.qrc)
foreach(line IN LISTS flag_lines)
  string(REGEX REPLACE ".*alias=\"([a-zA-Z_]+)\.svg\">flags/([a-z_]+)\.svg<.*" "\\1" code "${line}")
  string(REGEX REPLACE ".*alias=\"([a-zA-Z_]+)\.svg\">flags/([a-z_]+)\.svg<.*" "\\2" drawing "${line}")
  set(svg ${CMAKE_CURRENT_SOURCE_DIR}/flags/${drawing}.svg)
  set(png ${flag_dir}/${code}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${flag_dir}
    COMMAND ${TREVO_HOST_RENDER_ICON} ${svg} 22x14 ${png}
    DEPENDS ${svg}
    VERBATIM)
  list(APPEND flag_pngs ${png})
  string(APPEND flag_entries "    <file alias=\"${code}.png\">flags/${code}.png</file>\n")
endforeach()
# Named resources.qrc like the SVG one, so that the code initialises both alike.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/resources.qrc.new
  "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/flags\">\n"
  "${flag_entries}  </qresource>\n</RCC>\n")
file(COPY_FILE ${CMAKE_CURRENT_BINARY_DIR}/resources.qrc.new
     ${CMAKE_CURRENT_BINARY_DIR}/resources.qrc ONLY_IF_DIFFERENT)
add_custom_target(trevo_flag_pictures DEPENDS ${flag_pngs})
target_sources(trevo_gui PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/resources.qrc)
set_target_properties(trevo_gui PROPERTIES AUTOGEN_TARGET_DEPENDS trevo_flag_pictures)
add_dependencies(trevo_gui trevo_flag_pictures)
target_compile_definitions(trevo_gui PRIVATE TREVO_FLAGS_AS_PNG)
