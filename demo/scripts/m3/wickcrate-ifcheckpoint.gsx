ifcheckpoint 3
say One of these should fit the great lantern.
give wick
"say A shell is stuck in the straw, too. Finders keepers."
silentgivecurrency 1
checkpoint 3 on
