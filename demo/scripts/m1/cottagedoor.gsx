ifcheckpoint 2
say Not yet. The great lantern is dark and the tide won't wait.
move mainplayer y 176
