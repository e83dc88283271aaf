# Copies the upstream QScintilla files (UPSTREAM) to TREE and applies PATCHES in order.
# Run by third_party/CMakeLists.txt at configure time: cmake -DUPSTREAM= -DTREE= -DPATCHES= -P
file(REMOVE_RECURSE ${TREE})
file(COPY ${UPSTREAM}/ DESTINATION ${TREE})
find_program(PATCH_PROGRAM patch)
if(NOT PATCH_PROGRAM)
  # Git for Windows and MSYS2 carry patch.exe; on Debian it is the package "patch".
  message(FATAL_ERROR "QScintilla: no 'patch' program found")
endif()
foreach(p IN LISTS PATCHES)
  get_filename_component(name ${p} NAME)
  execute_process(COMMAND ${PATCH_PROGRAM} -p1 --forward --batch --quiet -i ${p}
                  WORKING_DIRECTORY ${TREE} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${TREE})
    message(FATAL_ERROR "QScintilla: ${name} does not apply")
  endif()
  message(STATUS "QScintilla: applied ${name}")
endforeach()
