# The install layout and the packages: on Linux the binary, the menu entry, the AppStream
# metainfo, the icon in the hicolor theme, the manual page and the Debian documents, packed by
# CPack into a .deb; on Windows the executable with my_icon.ico and the Qt libraries beside it
# (windeployqt), packed into a zip.

include(GNUInstallDirs)

set(SKERRIN_APP_ID ru.skerrin.Skerrin)
set(SKERRIN_HOMEPAGE "https://skerrin.ru" CACHE STRING "The project's home page (metainfo, package)")
set(SKERRIN_MAINTAINER "Skerrin <maintainers@skerrin.ru>" CACHE STRING "The package's maintainer")
set(SKERRIN_SUMMARY "Небольшой быстрый редактор исходного текста")
set(SKERRIN_RES ${CMAKE_CURRENT_SOURCE_DIR}/resources)

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Built on Linux for Windows (scripts/windows.sh): the same folder as on Windows, made by
  # deploy_mingw.cmake, since install(RUNTIME_DEPENDENCIES) is refused when cross-compiling and
  # there is no windeployqt. The plugins are the ones the program loads: the platform, the
  # native style and the .ico reader for my_icon.ico.
  install(TARGETS skerrin RUNTIME DESTINATION .)
  install(FILES ${SKERRIN_RES}/my_icon.ico DESTINATION .)
  get_target_property(SKERRIN_ICU_LIB ICU::uc IMPORTED_LOCATION)
  get_filename_component(SKERRIN_ICU_DIR "${SKERRIN_ICU_LIB}" DIRECTORY)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE SKERRIN_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(SKERRIN_LIBGCC_DIR "${SKERRIN_LIBGCC}" DIRECTORY)
  # Qt's Russian texts are the same file on every system: the host's copy serves.
  find_file(SKERRIN_QTBASE_RU qtbase_ru.qm REQUIRED NO_CMAKE_FIND_ROOT_PATH
    PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations)
  install(CODE "
    set(DEST \"\${CMAKE_INSTALL_PREFIX}\")
    set(QT_PLUGINS \"${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}\")
    set(PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)
    set(DIRS \"${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}\" \"${SKERRIN_ICU_DIR}\"
             \"${SKERRIN_ICU_DIR}/../bin\" \"${SKERRIN_LIBGCC_DIR}\"
             /usr/x86_64-w64-mingw32/lib)
    set(OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(STRIP \"${CMAKE_STRIP}\")
    set(TRANSLATIONS \"${SKERRIN_QTBASE_RU}\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/deploy_mingw.cmake\")")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME skerrin-${PROJECT_VERSION}-windows-x64)
elseif(WIN32)
  # Everything in one folder: the program finds my_icon.ico beside itself, and Qt finds its
  # plugins and translations there too. ICU and xxHash come as DLLs from vcpkg or MSYS2, found beside their import libraries or on
  # the PATH; the system's own DLLs stay out, and windeployqt brings Qt's.
  get_target_property(SKERRIN_ICU_LIB ICU::uc IMPORTED_LOCATION)
  get_filename_component(SKERRIN_ICU_DIR "${SKERRIN_ICU_LIB}" DIRECTORY)
  get_filename_component(SKERRIN_XXHASH_DIR "${XXHASH_LIBRARY}" DIRECTORY)
  install(TARGETS skerrin
    RUNTIME_DEPENDENCIES
      PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-" "^[Qq]t6"
      POST_EXCLUDE_REGEXES "[/\\\\][Ss]ystem32[/\\\\]" "[/\\\\][Ww]indows[/\\\\]"
      DIRECTORIES ${SKERRIN_ICU_DIR} ${SKERRIN_ICU_DIR}/../bin ${SKERRIN_XXHASH_DIR}
                  ${SKERRIN_XXHASH_DIR}/../bin $ENV{PATH}
    RUNTIME DESTINATION .)
  install(FILES ${SKERRIN_RES}/my_icon.ico DESTINATION .)
  # Qt's own build names the tool as a target; vcpkg keeps it under tools/Qt6/bin.
  if(TARGET Qt6::windeployqt)
    get_target_property(SKERRIN_WINDEPLOYQT Qt6::windeployqt IMPORTED_LOCATION)
  else()
    find_program(SKERRIN_WINDEPLOYQT windeployqt REQUIRED
      HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${QT6_INSTALL_PREFIX}/tools/Qt6/bin)
  endif()
  # windeployqt copies the Qt DLLs, the platform and style plugins, the compiler's runtime and
  # Qt's Russian translations (qtbase_ru.qm) next to the installed executable.
  install(CODE "
    execute_process(COMMAND \"${SKERRIN_WINDEPLOYQT}\" --no-opengl-sw
                            --no-system-d3d-compiler --translations ru
                            \"\${CMAKE_INSTALL_PREFIX}/skerrin.exe\"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"windeployqt failed: \${rc}\")
    endif()")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME skerrin-${PROJECT_VERSION}-windows-x64)
else()
  install(TARGETS skerrin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${SKERRIN_RES}/${SKERRIN_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${SKERRIN_RES}/${SKERRIN_APP_ID}.metainfo.xml.in
    ${CMAKE_CURRENT_BINARY_DIR}/${SKERRIN_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${SKERRIN_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${SKERRIN_RES}/icons/skerrin-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${SKERRIN_APP_ID}.png)
  endforeach()

  # Debian wants the manual page and the change log compressed with gzip -9n (no name, no
  # time stamp), so that the package is the same on every build.
  find_program(SKERRIN_GZIP gzip REQUIRED)
  set(SKERRIN_GZIPPED)
  foreach(pair "skerrin.1|skerrin.1.gz" "changelog|changelog.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${to}
      COMMAND ${SKERRIN_GZIP} -9nc ${SKERRIN_RES}/${from} > ${CMAKE_CURRENT_BINARY_DIR}/${to}
      DEPENDS ${SKERRIN_RES}/${from} VERBATIM)
    list(APPEND SKERRIN_GZIPPED ${CMAKE_CURRENT_BINARY_DIR}/${to})
  endforeach()
  add_custom_target(skerrin_documents ALL DEPENDS ${SKERRIN_GZIPPED})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/skerrin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${SKERRIN_RES}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/skerrin)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKERRIN_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION editors)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SKERRIN_HOMEPAGE}")
  # The dependencies are what the binary links, as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt's own Russian texts for the standard buttons and dialogs.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
  # CPack puts the summary on the first line itself.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Skerrin — редактор исходного текста с русским интерфейсом: номера строк,
неограниченная отмена, подсветка ключевых слов Python и комментариев,
тёмная и светлая палитры, поиск и замена, файлы UTF-8 любого размера.")
endif()

set(CPACK_PACKAGE_NAME skerrin)
set(CPACK_PACKAGE_VENDOR Skerrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SKERRIN_SUMMARY}")
set(CPACK_PACKAGE_CONTACT "${SKERRIN_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
# The build carries debugging information (RelWithDebInfo); the package does not.
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX packages)
include(CPack)
