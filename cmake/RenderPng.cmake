# Pictures drawn from their SVG sources at build time, so that the program itself needs no SVG
# engine: the cross-built Windows toolkit has none, and on Linux loading it costs start-up time.
# librsvg's command-line renderer runs on the build machine for native and cross builds alike.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Renders <svg> as a square PNG of <size> pixels at <png>.
function(tarvelo_render_png svg size png)
    get_filename_component(dir ${png} DIRECTORY)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                       COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
                       DEPENDS ${svg} COMMENT "Drawing ${size} x ${size} from ${svg}" VERBATIM)
endfunction()
