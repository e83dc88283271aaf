# The deployment of a cross-compiled Windows build, run at install time: what windeployqt does on
# Windows, which has no Linux build and whose place install(RUNTIME_DEPENDENCIES) cannot take
# when cross-compiling. Copies the Qt plugins named, then every DLL that the program or a copied
# file imports and that one of the search folders holds (the system's own DLLs are in none of
# them), and Qt's translations.
#
#   DEST          the installed folder, with skerrin.exe in it
#   QT_PLUGINS    the Qt plugins folder; PLUGINS its files to copy (platforms/qwindows.dll, ...)
#   DIRS          the folders to find DLLs in, in order
#   OBJDUMP       the target's objdump, which lists a file's imports
#   STRIP         the target's strip: Debian's MinGW runtime DLLs carry their debugging
#                 information (libstdc++-6.dll is 24 MB with it, 2 MB without)
#   TRANSLATIONS  the .qm files for translations/

function(imports_of file out)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

set(queue ${DEST}/skerrin.exe)
foreach(plugin IN LISTS PLUGINS)
  get_filename_component(sub ${plugin} DIRECTORY)
  file(COPY ${QT_PLUGINS}/${plugin} DESTINATION ${DEST}/${sub})
  execute_process(COMMAND ${STRIP} --strip-unneeded ${DEST}/${plugin})
  list(APPEND queue ${DEST}/${plugin})
endforeach()

# Windows looks names up without regard to case; the folders here are on Linux.
set(seen)
while(queue)
  list(POP_FRONT queue file)
  imports_of(${file} names)
  foreach(name IN LISTS names)
    string(TOLOWER ${name} key)
    list(FIND seen ${key} at)  # no IN_LIST: install scripts run under the old policies
    if(NOT at EQUAL -1)
      continue()
    endif()
    list(APPEND seen ${key})
    set(copied OFF)
    foreach(dir IN LISTS DIRS)
      file(GLOB found ${dir}/*.dll ${dir}/*.DLL)
      foreach(candidate IN LISTS found)
        get_filename_component(base ${candidate} NAME)
        string(TOLOWER ${base} lower)
        if(lower STREQUAL key)
          file(COPY ${candidate} DESTINATION ${DEST})
          execute_process(COMMAND ${STRIP} --strip-unneeded ${DEST}/${base})
          list(APPEND queue ${DEST}/${base})
          set(copied ON)
          break()
        endif()
      endforeach()
      if(copied)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

file(COPY ${TRANSLATIONS} DESTINATION ${DEST}/translations)
