# Game folders made at build time (the demo, the benchmark games) and the
# animations they hold, built with the kel command the way an author would.

# kel_game_folder(TARGET SOURCE dir DEST dir [GENERATED dir] [MOVIES dir]
#                 [COMMENT text] DEPENDS files...)
# Makes DEST from SOURCE with demo/build_demo.cmake (files made at build time
# in GENERATED laid over it, movies in MOVIES copied to GameData/movie) and an
# ALL target TARGET that remakes it when kel, the script or a DEPENDS file
# changes.
function(kel_game_folder target)
  cmake_parse_arguments(G "" "SOURCE;DEST;GENERATED;MOVIES;COMMENT" "DEPENDS" ${ARGN})
  # Beside the build folder, never inside DEST (which is made anew).
  set(stamp ${CMAKE_BINARY_DIR}/${target}.stamp)
  set(defs -DSRC=${G_SOURCE} -DDST=${G_DEST})
  if(G_GENERATED)
    list(APPEND defs -DGENERATED=${G_GENERATED})
  endif()
  if(G_MOVIES)
    list(APPEND defs -DMOVIES=${G_MOVIES})
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} ${defs} -DKEL=$<TARGET_FILE:kel>
            -P ${CMAKE_SOURCE_DIR}/demo/build_demo.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${G_DEPENDS} ${CMAKE_SOURCE_DIR}/demo/build_demo.cmake kel
    COMMENT "${G_COMMENT}")
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

# kel_animation(OUT DESCRIPTION WORKDIR [COMMENT text] DEPENDS files...)
# Builds the animation file OUT from the text description with
# `kel anim build`, in WORKDIR, where the description is copied beside the
# pictures it names (made there at build time, listed in DEPENDS).
function(kel_animation out description workdir)
  cmake_parse_arguments(A "" "COMMENT" "DEPENDS" ${ARGN})
  get_filename_component(name ${description} NAME)
  get_filename_component(outdir ${out} DIRECTORY)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${description} ${workdir}/
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND kel anim build ${workdir}/${name} ${out}
    DEPENDS kel ${description} ${A_DEPENDS}
    COMMENT "${A_COMMENT}")
endfunction()
