# The layers: cmake/layers.json says which folder's sources each static library holds, the Qt
# modules it links and which folders each folder may include. The link lines come from that
# table and nowhere else: a library links exactly the libraries of the folders it may include.
#
#   quorvane_add_layer(NAME [SOURCES...])  creates the library NAME of the table
#   quorvane_check_targets()               at the end of the top-level file: refuses any link
#                                          between layers the table does not derive, and any
#                                          target without quorvane_target_defaults
# Forbidden includes fail the build too: every layer waits for tests/layers/check_layers.py.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QUORVANE_LAYERS_TABLE ${PROJECT_SOURCE_DIR}/cmake/layers.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORVANE_LAYERS_TABLE})
file(READ ${QUORVANE_LAYERS_TABLE} QUORVANE_LAYERS_JSON)

# Every library's folders, and each folder's library (QUORVANE_LAYER_OF_<folder>).
set(QUORVANE_LAYERS)
string(JSON library_count LENGTH "${QUORVANE_LAYERS_JSON}" libraries)
math(EXPR last "${library_count} - 1")
foreach(i RANGE ${last})
  string(JSON library MEMBER "${QUORVANE_LAYERS_JSON}" libraries ${i})
  list(APPEND QUORVANE_LAYERS ${library})
  string(JSON folder_count LENGTH "${QUORVANE_LAYERS_JSON}" libraries ${library} folders)
  math(EXPR last_folder "${folder_count} - 1")
  foreach(j RANGE ${last_folder})
    string(JSON folder GET "${QUORVANE_LAYERS_JSON}" libraries ${library} folders ${j})
    set(QUORVANE_LAYER_OF_${folder} ${library})
    list(APPEND QUORVANE_LAYER_FOLDERS_${library} ${folder})
  endforeach()
endforeach()

# _quorvane_json_list(OUT PATH...): the strings of a JSON array, or nothing where it is absent.
function(_quorvane_json_list out)
  set(values)
  string(JSON count ERROR_VARIABLE missing LENGTH "${QUORVANE_LAYERS_JSON}" ${ARGN})
  if(NOT missing AND count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON value GET "${QUORVANE_LAYERS_JSON}" ${ARGN} ${i})
      list(APPEND values ${value})
    endforeach()
  endif()
  set(${out} ${values} PARENT_SCOPE)
endfunction()

# _quorvane_layer_links(LIBRARY OUT): the libraries LIBRARY links, derived from the includes.
function(_quorvane_layer_links library out)
  set(links)
  foreach(folder ${QUORVANE_LAYER_FOLDERS_${library}})
    string(JSON count LENGTH "${QUORVANE_LAYERS_JSON}" includes ${folder})
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        string(JSON included MEMBER "${QUORVANE_LAYERS_JSON}" includes ${folder} ${i})
        set(target ${QUORVANE_LAYER_OF_${included}})
        if(NOT target)
          message(FATAL_ERROR "layers.json: ${folder} includes ${included}, which no library holds")
        endif()
        if(NOT target STREQUAL library)
          list(APPEND links ${target})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# The include check runs before any layer compiles, again whenever a source changes.
file(GLOB_RECURSE QUORVANE_LAYER_SOURCES CONFIGURE_DEPENDS LIST_DIRECTORIES false
  ${PROJECT_SOURCE_DIR}/app/*.h ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/views/*.h ${PROJECT_SOURCE_DIR}/views/*.cpp
  ${PROJECT_SOURCE_DIR}/cli/*.h ${PROJECT_SOURCE_DIR}/cli/*.cpp
  ${PROJECT_SOURCE_DIR}/drivers/*.h ${PROJECT_SOURCE_DIR}/drivers/*.cpp
  ${PROJECT_SOURCE_DIR}/instrument/*.h ${PROJECT_SOURCE_DIR}/instrument/*.cpp
  ${PROJECT_SOURCE_DIR}/model/*.h ${PROJECT_SOURCE_DIR}/model/*.cpp
  ${PROJECT_SOURCE_DIR}/protocol/*.h ${PROJECT_SOURCE_DIR}/protocol/*.cpp
  ${PROJECT_SOURCE_DIR}/desktop/*.h ${PROJECT_SOURCE_DIR}/desktop/*.cpp
  ${PROJECT_SOURCE_DIR}/memapi/*.h ${PROJECT_SOURCE_DIR}/memapi/*.cpp
  ${PROJECT_SOURCE_DIR}/songsmf/*.h ${PROJECT_SOURCE_DIR}/songsmf/*.cpp
  ${PROJECT_SOURCE_DIR}/usb/*.h ${PROJECT_SOURCE_DIR}/usb/*.cpp)
set(QUORVANE_LAYER_STAMP ${PROJECT_BINARY_DIR}/layers.checked)
add_custom_command(
  OUTPUT ${QUORVANE_LAYER_STAMP}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/layers/check_layers.py ${PROJECT_SOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${QUORVANE_LAYER_STAMP}
  DEPENDS ${PROJECT_SOURCE_DIR}/tests/layers/check_layers.py ${QUORVANE_LAYERS_TABLE} ${QUORVANE_LAYER_SOURCES}
  COMMENT "Checking the includes between the layers"
  VERBATIM)
add_custom_target(quorvane_layer_check DEPENDS ${QUORVANE_LAYER_STAMP})

function(quorvane_add_layer name)
  if(NOT name IN_LIST QUORVANE_LAYERS)
    message(FATAL_ERROR "${name} is not a library of cmake/layers.json")
  endif()
  add_library(${name} STATIC ${ARGN})
  quorvane_target_defaults(${name})
  add_dependencies(${name} quorvane_layer_check)
  # The headers most sources parse, once for the library: a first build takes half the time.
  target_precompile_headers(${name} PRIVATE <QByteArray> <QObject> <QString> <QStringList> <QVector> <memory> <mutex>)
  _quorvane_json_list(qt libraries ${name} qt)
  foreach(module ${qt})
    target_link_libraries(${name} PUBLIC Qt5::${module})
  endforeach()
  _quorvane_json_list(qt_private libraries ${name} qt_private)
  foreach(module ${qt_private})
    target_link_libraries(${name} PRIVATE Qt5::${module})
  endforeach()
  _quorvane_layer_links(${name} links)
  target_link_libraries(${name} PUBLIC ${links})
endfunction()

# _quorvane_targets_below(DIR OUT): every target defined in DIR and the folders below it.
function(_quorvane_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _quorvane_targets_below(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# _quorvane_layer_and_qt_links(TARGET OUT): the layers and Qt modules TARGET links, however
# it was asked for.
function(_quorvane_layer_and_qt_links target out)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  set(found)
  foreach(item ${direct} ${interface})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST QUORVANE_LAYERS OR item MATCHES "^Qt5::")
      list(APPEND found ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quorvane_check_targets)
  foreach(library ${QUORVANE_LAYERS})
    if(NOT TARGET ${library})
      continue()
    endif()
    _quorvane_layer_links(${library} expected)
    _quorvane_json_list(qt libraries ${library} qt)
    _quorvane_json_list(qt_private libraries ${library} qt_private)
    foreach(module ${qt} ${qt_private})
      list(APPEND expected Qt5::${module})
    endforeach()
    list(SORT expected)
    _quorvane_layer_and_qt_links(${library} actual)
    if(NOT actual STREQUAL expected)
      message(FATAL_ERROR "${library} links ${actual}, but cmake/layers.json allows ${expected}")
    endif()
  endforeach()
  _quorvane_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      get_target_property(defaults ${target} QUORVANE_DEFAULTS)
      if(NOT defaults)
        message(FATAL_ERROR "${target} does not call quorvane_target_defaults()")
      endif()
    endif()
  endforeach()
endfunction()
