# kq_header_check: each header of the rooms compiled alone, twice over in one file (so that
# its guard is checked too). A header that leans on an include its includer happened to make
# fails the build here, wherever it is used.
set(kq_header_rooms platform resources module export template dialog plugin monthsheet
                    tallysheet host)
set(kq_header_check_dir ${CMAKE_BINARY_DIR}/header_check)
set(kq_header_check_sources "")
foreach(room IN LISTS kq_header_rooms)
  file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${room}/*.h)
  foreach(header IN LISTS headers)
    # The desktop toolkit's headers need Qt, which a build may lack.
    if(header MATCHES "^platform/ui/qt/" AND NOT TARGET kq_ui_qt)
      continue()
    endif()
    string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
    set(source ${kq_header_check_dir}/${source})
    file(GENERATE OUTPUT ${source}
         CONTENT "#include \"${header}\"\n#include \"${header}\"\n")
    list(APPEND kq_header_check_sources ${source})
  endforeach()
endforeach()

add_library(kq_header_check OBJECT ${kq_header_check_sources})
target_include_directories(kq_header_check PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kq_header_check PRIVATE kq_basic kq_fs kq_com kq_ado kq_ui kq_workbook
                                              kq_xls kq_excel kq_resources PkgConfig::SQLITE3)
if(TARGET kq_xlsx)
  target_link_libraries(kq_header_check PRIVATE kq_xlsx)
endif()
if(TARGET kq_ui_qt)
  target_link_libraries(kq_header_check PRIVATE kq_ui_qt)
endif()
