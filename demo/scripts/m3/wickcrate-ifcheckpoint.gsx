ifcheckpoint 3
say One of these should fit the great lantern.
checkpoint 3 on
