# Builds a playable game folder DST (the demo, a benchmark game) from the
# sources in SRC with the kel command KEL, the way an author would:
#   1. `kel new` writes a starter game (mount.dat, data0.pack, Message.Dat);
#   2. its pack is unpacked into a staging folder;
#   3. the demo's sources are laid over it, text files (scripts, settings,
#      tables) converted from UTF-8 to CP932; files below SRC/GameData/ go
#      to DST/GameData/ loose instead (for example a message table);
#   4. the files made at build time in GENERATED (sounds), when given, are
#      laid over it as they are;
#   5. the staging folder is packed again into GameData/data0.pack;
#   6. the movies made at build time in MOVIES, when given, go to
#      GameData/movie/ as plain files (movies are never pack members).
set(stage ${DST}-stage)
file(REMOVE_RECURSE ${DST} ${stage})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " cmd)
    message(FATAL_ERROR "demo: '${cmd}' failed (${rc})")
  endif()
endfunction()

run(${KEL} new ${DST})
run(${KEL} unpack ${DST}/GameData/data0.pack ${stage})

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(rel ${files})
  string(TOLOWER "${rel}" lower)
  if(lower MATCHES "^gamedata/")
    string(SUBSTRING "${rel}" 9 -1 inner)
    set(out ${DST}/GameData/${inner})
  else()
    # Member names are lower-case: the starter's own file of the same name
    # is replaced.
    set(out ${stage}/${lower})
  endif()
  get_filename_component(dir ${out} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(lower MATCHES "\\.(s|txt|dat)$")
    execute_process(COMMAND iconv -f UTF-8 -t CP932 ${SRC}/${rel}
                    OUTPUT_FILE ${out} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "demo: ${rel} is not convertible to CP932")
    endif()
  else()
    configure_file(${SRC}/${rel} ${out} COPYONLY)
  endif()
endforeach()

if(GENERATED)
  file(GLOB_RECURSE made RELATIVE ${GENERATED} ${GENERATED}/*)
  foreach(rel ${made})
    string(TOLOWER "${rel}" lower)
    configure_file(${GENERATED}/${rel} ${stage}/${lower} COPYONLY)
  endforeach()
endif()

run(${KEL} pack ${stage} ${DST}/GameData/data0.pack --hash --compress)
run(${KEL} verify ${DST}/GameData/data0.pack)
if(MOVIES)
  file(GLOB movies ${MOVIES}/*)
  file(COPY ${movies} DESTINATION ${DST}/GameData/movie)
endif()
file(REMOVE_RECURSE ${stage})
