# `cpack` (in the build folder) makes a Debian package of what cmake/Install.cmake
# installs, under /usr. dpkg-shlibdeps finds the linked libraries; the ones the
# program opens itself when first needed (platform/core/LazyLibrary.h) and what
# it needs at run time without linking it are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jestocall)
set(CPACK_PACKAGE_VENDOR "Jestocall")
set(CPACK_PACKAGE_CONTACT "Jestocall developers <support@${JESTOCALL_SITE_NAME}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Recorded prank calls, placed through a web service")
set(CPACK_PACKAGE_DESCRIPTION "Jestocall shows a phone screen in a desktop window, picks a recorded prank \
and places it as a call through its web service. A local stand-in for the service, jestocall-simulator, \
comes with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened with dlopen: libcurl (OpenSSL flavour), OpenSSL's crypto library,
# SQLite and the JPEG and GIF decoders. The offscreen and X11/Wayland platform plugins of Qt, and GStreamer's
# good plugins for playing MP3 through the media player.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libssl3, libsqlite3-0, libjpeg62-turbo, libgif7, qt6-qpa-plugins, gstreamer1.0-plugins-good")
include(CPack)
