map 2
warp mainplayer x 282
warp mainplayer y 96
