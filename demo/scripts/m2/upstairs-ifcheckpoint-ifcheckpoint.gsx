map 4
warp mainplayer x 206
warp mainplayer y 204
