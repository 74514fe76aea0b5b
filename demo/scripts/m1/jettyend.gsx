ifcheckpoint 2
say Black water slaps at the jetty posts. The tide is coming in fast.
move mainplayer x 756
