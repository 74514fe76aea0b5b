map 1
warp mainplayer x 564
warp mainplayer y 284
