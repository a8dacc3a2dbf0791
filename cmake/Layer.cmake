# jc_layer(NAME DIR DEPS...): one static library per layer, made of every .cpp
# under DIR, with src/ as the include root and the generated settings header.
function(jc_layer name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    set(_kind PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(_kind INTERFACE)
  endif()
  target_include_directories(${name} ${_kind} ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} ${_kind} ${ARGN})
endfunction()
