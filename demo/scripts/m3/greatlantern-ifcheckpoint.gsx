ifcheckpoint 2
say Wren threads the new wick and strikes a match.
checkpoint 2 on
say The flame catches and the great lens throws its beam across the marsh.
savegame
