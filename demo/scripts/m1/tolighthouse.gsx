map 2
warp mainplayer x 160
warp mainplayer y 176
