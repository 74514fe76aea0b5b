map 3
warp mainplayer x 76
warp mainplayer y 140
