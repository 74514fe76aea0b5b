# Stages a game folder with the engine's binary, to be played in place:
#   cmake -DSOURCE=<game folder> -DDEST=<staged folder> -DBINARY=<engine binary> -P stage_game.cmake
#
# The game's data and the binary are brought up to date at every staging (a file is written only
# when it differs). What the player made is never deleted or overwritten: the save folder (the
# fifth entry of the game's folder list, data/filelocother.ddf) and the console log
# (data/consolelog.txt) of a staged game that has them. A save folder file the staged game lacks
# comes from the game, so the first staging brings the game's own save files. Such a file that
# still holds exactly what a staging brought (DEST/.staged-save keeps their SHA-256) is the
# game's, not the player's, and follows the game: a new game's default save reaches a player who
# never changed it, so the menu's erase brings the new game, not a stale one. A file removed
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

# The player's files as the last staging brought them: "SHA-256 name" lines.
set(save_manifest "${DEST}/.staged-save")
set(brought_names "")
set(brought_sums "")
if(EXISTS "${save_manifest}")
  file(STRINGS "${save_manifest}" records)
  foreach(record IN LISTS records)
    if(record MATCHES "^([0-9a-f]+) (.+)$")
      list(APPEND brought_sums "${CMAKE_MATCH_1}")
      list(APPEND brought_names "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT entries)
set(staged "")
set(save_records "")
foreach(rel IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE}/${rel}")
    file(MAKE_DIRECTORY "${DEST}/${rel}")
    continue()
  endif()
  list(APPEND staged "${rel}")
  players_file("${rel}" theirs)
  if(theirs AND EXISTS "${DEST}/${rel}")
    # Kept unless it still holds what a staging brought.
    file(SHA256 "${DEST}/${rel}" now)
    list(FIND brought_names "${rel}" at)
    if(at EQUAL -1)
      continue()
    endif()
    list(GET brought_sums ${at} was)
    if(NOT now STREQUAL was)
      continue()
    endif()
  endif()
  get_filename_component(parent "${DEST}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(COPY_FILE "${SOURCE}/${rel}" "${DEST}/${rel}" ONLY_IF_DIFFERENT)
  if(theirs)
    file(SHA256 "${DEST}/${rel}" sum)
    list(APPEND save_records "${sum} ${rel}")
  endif()
endforeach()
list(JOIN save_records "\n" lines)
file(WRITE "${save_manifest}" "${lines}\n")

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
