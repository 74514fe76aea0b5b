say The light is burning out on the point. Time for bed.
move mainplayer y 176
