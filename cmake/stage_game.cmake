# Stages a game folder with the engine's binary, to be played in place:
#   cmake -DSOURCE=<game folder> -DDEST=<staged folder> -DBINARY=<engine binary> -P stage_game.cmake
#
# The game's data and the binary are brought up to date at every staging (a file is written only
# when it differs). What the player made is never deleted or overwritten: the save folder (the
# fifth entry of the game's folder list, data/filelocother.ddf) and the console log
# (data/consolelog.txt) of a staged game that has them. A save folder file the staged game lacks
# comes from the game, so the first staging brings the game's own save files. A file removed
# from the game since the last staging goes from the staged folder too, unless it is the
# player's: DEST/.staged-files lists what the last staging brought, so files the engine wrote
# there itself (a speedrun's result, an updater's download) are never touched.
cmake_minimum_required(VERSION 3.21)

foreach(var SOURCE DEST BINARY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "stage_game.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "stage_game.cmake: ${SOURCE} is not a folder")
endif()

# The save folder: the folder list's fifth item (items end at a comma or a line end; blanks and
# quotes around them are not part of the name), without its separator.
if(CMAKE_HOST_WIN32)
  set(folder_list "${SOURCE}/data/filelocwin.ddf")
else()
  set(folder_list "${SOURCE}/data/filelocother.ddf")
endif()
set(save_folder "")
if(EXISTS "${folder_list}")
  file(READ "${folder_list}" items)
  string(REGEX REPLACE "[\r\n,]+" ";" items "${items}")
  list(LENGTH items count)
  if(count GREATER 4)
    list(GET items 4 save_folder)
    string(REGEX REPLACE "^[ \t\"]+|[ \t\"]+$" "" save_folder "${save_folder}")
    string(REPLACE "\\" "/" save_folder "${save_folder}")
    string(REGEX REPLACE "^(\\./)+|/+$" "" save_folder "${save_folder}")
  endif()
endif()
if(save_folder STREQUAL "")
  message(WARNING "stage_game.cmake: no save folder named in ${folder_list}; only the console log is kept")
endif()

# Whether the staged file `rel` is the player's: inside the save folder, or the console log.
function(players_file rel out)
  set(${out} FALSE PARENT_SCOPE)
  if(rel STREQUAL "data/consolelog.txt")
    set(${out} TRUE PARENT_SCOPE)
  elseif(NOT save_folder STREQUAL "")
    string(FIND "${rel}/" "${save_folder}/" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT entries)
set(staged "")
foreach(rel IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE}/${rel}")
    file(MAKE_DIRECTORY "${DEST}/${rel}")
    continue()
  endif()
  list(APPEND staged "${rel}")
  players_file("${rel}" theirs)
  if(theirs AND EXISTS "${DEST}/${rel}")
    continue()
  endif()
  get_filename_component(parent "${DEST}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(COPY_FILE "${SOURCE}/${rel}" "${DEST}/${rel}" ONLY_IF_DIFFERENT)
endforeach()

get_filename_component(binary_name "${BINARY}" NAME)
file(COPY_FILE "${BINARY}" "${DEST}/${binary_name}" ONLY_IF_DIFFERENT)

# What the last staging brought and the game no longer has.
set(manifest "${DEST}/.staged-files")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" previous)
  foreach(rel IN LISTS previous)
    list(FIND staged "${rel}" still)
    players_file("${rel}" theirs)
    if(still EQUAL -1 AND NOT theirs AND NOT rel STREQUAL binary_name AND NOT rel MATCHES "(^|/)\\.\\.(/|$)")
      file(REMOVE "${DEST}/${rel}")
    endif()
  endforeach()
endif()
list(JOIN staged "\n" lines)
file(WRITE "${manifest}" "${lines}\n")
