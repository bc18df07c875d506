# What an installation of the package holds, and the Debian package CPack makes of it:
#   lib/kq/        kqhost, kqcheck, the plug-ins, the host's components and the platform
#                  libraries, side by side as in a build's bin (they find each other through
#                  $ORIGIN, and kqhost init copies them from there)
#   bin/           kqhost and kqcheck, as links into lib/kq
#   share/kq/templates/  the sample templates
#   share/doc/kq/  the README and docs/
#   share/man/man1/      kqhost.1, kqcheck.1
set(KQ_INSTALL_PROGRAMS lib/kq)

get_property(kq_shared_libraries GLOBAL PROPERTY KQ_SHARED_LIBRARIES)
install(TARGETS kqhost kqcheck monthsheet tallysheet kqhost_components ${kq_shared_libraries}
        RUNTIME DESTINATION ${KQ_INSTALL_PROGRAMS}
        LIBRARY DESTINATION ${KQ_INSTALL_PROGRAMS})
if(TARGET kq_ui_qt)
  install(TARGETS kq_ui_qt LIBRARY DESTINATION ${KQ_INSTALL_PROGRAMS})
endif()
foreach(program kqhost kqcheck)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK ../${KQ_INSTALL_PROGRAMS}/${program} \"\${bin}/${program}\" SYMBOLIC)")
endforeach()

install(DIRECTORY ${CMAKE_BINARY_DIR}/sample-templates/ DESTINATION share/kq/templates
        FILES_MATCHING PATTERN "*.xls")
install(FILES README.md DESTINATION share/doc/kq)
install(DIRECTORY docs/ DESTINATION share/doc/kq/docs PATTERN man EXCLUDE)
install(FILES docs/man/kqhost.1 docs/man/kqcheck.1 DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kq-reports)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "kq-reports maintainers <kq-reports@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "attendance report plug-ins (monthly report, summaries) with their host kqhost")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The .xlsx codec reads through libzip and expat and compresses with zlib.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libsqlite3-0, libzip4, libexpat1, zlib1g")
if(MARIADB_FOUND)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libmariadb3")
endif()
# The PDF output and the desktop's preview print through LibreOffice; the desktop dialog
# loads Qt when kqhost show runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc-nogui | libreoffice-calc, poppler-utils")
if(TARGET kq_ui_qt)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6widgets6")
endif()
include(CPack)
