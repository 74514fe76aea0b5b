ifcheckpoint 2
say The salt crust cracks underfoot. Water is already seeping into the pans.
move mainplayer y 372
