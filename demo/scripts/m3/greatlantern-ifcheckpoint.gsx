ifcheckpoint 2
music control stop
say Wren threads the new wick and strikes a match.
take wick
markgone wick
silenttake matches
markgone matches
sfx strike
animate mainplayer wren-strike
animate object greatlantern lantern-light
map 4
checkpoint 2 on
say The flame catches and the great lens throws its beam across the marsh.
music file title
complete speedrun
savegame
