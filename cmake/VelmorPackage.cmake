# Installing and packaging. Two layouts:
#  - self-contained (the default): the programs sit in the root of the install folder, which
#    the client also keeps its per-user files in and updates itself; CPack makes a tarball.
#  - packaged (-DVELMOR_PACKAGED=ON): the programs in lib/velmorfm with a velmorfm command,
#    a desktop entry and the icon theme under share; CPack makes a .deb whose fonts and
#    runtime parts are package dependencies. The client keeps per-user files in the user's
#    XDG data folder and does not update itself.

set(velmor_programs VelmorFm)
if(TARGET VelmorFmBoot)
  list(APPEND velmor_programs VelmorFmBoot)
endif()

set(CPACK_PACKAGE_NAME velmorfm)
set(CPACK_PACKAGE_VENDOR "Velmor FM")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmor FM social internet-radio client")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

if(VELMOR_PACKAGED)
  set(velmor_libexec lib/velmorfm)
  install(TARGETS ${velmor_programs} RUNTIME DESTINATION ${velmor_libexec})
  # The command users type: the launcher when there is one, else the client.
  list(GET velmor_programs -1 velmor_entry)
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(CREATE_LINK ../${velmor_libexec}/${velmor_entry} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/velmorfm\" SYMBOLIC)")
  set(VELMOR_DESKTOP_EXEC velmorfm)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/package/velmorfm.desktop.in ${PROJECT_BINARY_DIR}/velmorfm.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/velmorfm.desktop DESTINATION share/applications)
  install(DIRECTORY ${VELMOR_ICON_DIR}/hicolor DESTINATION share/icons)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velmor FM developers <dev@velmor.local>")
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  # Shared libraries are found by dpkg-shlibdeps; what is loaded at run time is named here:
  # the designed fonts, libVLC's plugins, and the libraries the programs open on first use
  # (client/shell/base/LazyLibrary.h): libcurl in either build, libVLC, libmpg123, libzip
  # and libhogweed (Qt's X11 plugin comes with libqt6gui6).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-wqy-microhei, vlc-plugin-base, libcurl4 | libcurl3-gnutls, \
libvlc5, libmpg123-0, libzip4, libhogweed6")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session")
else()
  install(TARGETS ${velmor_programs} RUNTIME DESTINATION .)
  set(CPACK_GENERATOR TGZ)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()

include(CPack)
