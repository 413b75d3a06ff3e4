# quorvane_target_defaults(TARGET): what every target of the project compiles with, the one
# place for the warnings, the include root and the project's compile definitions. The build
# refuses a target that does not call it (quorvane_check_targets in Layers.cmake).
function(quorvane_target_defaults target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  else()
    set(scope PRIVATE)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
  endif()
  # Headers are included by their path from the repository's root.
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} ${scope}
    QUORVANE_VERSION="${PROJECT_VERSION}"
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
  set_property(TARGET ${target} PROPERTY QUORVANE_DEFAULTS ON)
endfunction()
