ifcheckpoint 2
map 3
warp mainplayer x 206
warp mainplayer y 204
