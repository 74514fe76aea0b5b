say The plank bridge sways over the creek.
collision off
move mainplayer x 428
collision on
