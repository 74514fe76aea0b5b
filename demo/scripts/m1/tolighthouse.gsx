map 2
warp mainplayer x 304
warp mainplayer y 233
