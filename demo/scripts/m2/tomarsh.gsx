map 1
warp mainplayer x 724
warp mainplayer y 356
