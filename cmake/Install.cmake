# What `cmake --install` puts where (GNUInstallDirs):
#   bin/                      jestocall, jestocall-simulator
#   lib/jestocall/            the presenter's engine libraries
#   share/jestocall/          interface files, images, fonts, the shipped store
#   share/jestocall/simulator the simulator's MP3 previews and recordings
#   share/applications, share/icons/hicolor  the desktop entry and its icon
# The programs find their folders relative to their own executable, so the
# folders are written into the build as paths relative to bin/.
include(GNUInstallDirs)

set(JESTOCALL_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/jestocall)
set(JESTOCALL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/jestocall)
set(JESTOCALL_SIM_ASSETS_SUBDIR simulator)

# A folder as seen from bin/; an absolute folder stays absolute (such an
# installed tree cannot be moved).
function(jc_from_bindir var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH _rel "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${dir}")
    set(${var} "${_rel}" PARENT_SCOPE)
  endif()
endfunction()
jc_from_bindir(JESTOCALL_DATADIR_FROM_BINDIR ${JESTOCALL_INSTALL_DATADIR})
jc_from_bindir(JESTOCALL_LIBDIR_FROM_BINDIR ${JESTOCALL_INSTALL_LIBDIR})
configure_file(${CMAKE_SOURCE_DIR}/cmake/InstallDirs.h.in ${CMAKE_BINARY_DIR}/generated/jc/InstallDirs.h @ONLY)

install(TARGETS jestocall-simulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET jestocall)
  install(TARGETS jestocall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS jcwebengine jcaudio LIBRARY DESTINATION ${JESTOCALL_INSTALL_LIBDIR})
endif()

# The resources as the build assembled them (the store built from its schema),
# less what CMake keeps in that folder of the build.
install(DIRECTORY ${JESTOCALL_RESOURCE_DIR}/ DESTINATION ${JESTOCALL_INSTALL_DATADIR}
        PATTERN CMakeFiles EXCLUDE PATTERN "*.cmake" EXCLUDE PATTERN Makefile EXCLUDE PATTERN "*.new" EXCLUDE)
# Without espeak-ng and lame there are no spoken assets: the simulator then
# serves silence and nothing is installed for it.
if(TARGET jc_simulator_assets)
  install(DIRECTORY ${JESTOCALL_SIM_ASSETS_DIR}/ DESTINATION ${JESTOCALL_INSTALL_DATADIR}/${JESTOCALL_SIM_ASSETS_SUBDIR}
          PATTERN .stamp EXCLUDE)
endif()

# The desktop entry and the icon at each drawn size (scripts/make-icons), for
# the presenter.
if(TARGET jestocall)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/jestocall.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  file(GLOB _icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/desktop/icons/jestocall-*.png)
  foreach(_icon ${_icons})
    string(REGEX MATCH "jestocall-([0-9]+)\\.png$" _ ${_icon})
    install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${CMAKE_MATCH_1}x${CMAKE_MATCH_1}/apps
            RENAME jestocall.png)
  endforeach()
endif()
