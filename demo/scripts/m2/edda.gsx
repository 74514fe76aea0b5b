speaker Edda
ifcheckpoint 1
"say Wren, there you are. The great lantern has gone out, and tonight is the spring tide."
say There are new wicks in the crate up in the gallery. Up the stairs with you.
"say Take my matches as well. There is one left in the box, so make it count."
give matches
checkpoint 1 on
savegame
