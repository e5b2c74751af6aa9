# A layer of the application is a static library over one folder of src/. Its include root holds
# only a link to that folder, so a file sees its own layer and the layers its library links, and an
# include that points up a layer does not compile.
#
# A layer can show its dependants only some of its headers (SHOWN): their include root then links
# just those files, and the whole folder is the root of a separate interface target, <target>_all,
# which a layer links PRIVATE when it may reach past them. A private link does not pass include
# roots on, so the store's headers stop at the view models and the screens never see them.
function(dravik_layer target folder)
  cmake_parse_arguments(LAYER "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS;SHOWN" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/layers/${folder}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  endif()
  add_library(${target} STATIC ${LAYER_SOURCES})
  if(LAYER_SHOWN)
    set(shown "${CMAKE_BINARY_DIR}/layers/${folder}Shown")
    file(REMOVE_RECURSE "${shown}")
    file(MAKE_DIRECTORY "${shown}/${folder}")
    foreach(header IN LISTS LAYER_SHOWN)
      file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${shown}/${folder}/${header}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${shown}" PRIVATE "${root}")
    add_library(${target}_all INTERFACE)
    target_include_directories(${target}_all INTERFACE "${root}")
    target_link_libraries(${target}_all INTERFACE ${target})
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
  target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS})
  if(LAYER_PRIVATE_DEPENDS)
    target_link_libraries(${target} PRIVATE ${LAYER_PRIVATE_DEPENDS})
  endif()
endfunction()
