map 2
warp mainplayer x 426
warp mainplayer y 153
