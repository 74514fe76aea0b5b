ifdirection 4
say The plank bridge sways over the creek.
collision off
move mainplayer x 496
collision on
