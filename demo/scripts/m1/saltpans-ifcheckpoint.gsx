say The lantern's beam glitters on the flooded pans.
move mainplayer y 372
