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
foreach(pair en:united_kingdom el:greece it:italy)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 code)
  list(GET pair 1 drawing)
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
