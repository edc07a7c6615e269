# Copies the demo's sources to DST, converting text files (scripts, settings,
# tables) from UTF-8 to CP932, as the engine reads them.
file(REMOVE_RECURSE ${DST})
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(rel ${files})
  get_filename_component(dir ${DST}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  string(TOLOWER "${rel}" lower)
  if(lower MATCHES "\\.(s|txt|dat)$")
    execute_process(COMMAND iconv -f UTF-8 -t CP932 ${SRC}/${rel}
                    OUTPUT_FILE ${DST}/${rel} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "demo: ${rel} is not convertible to CP932")
    endif()
  else()
    configure_file(${SRC}/${rel} ${DST}/${rel} COPYONLY)
  endif()
endforeach()
