speaker Moss
ifcheckpoint 2
"say A new wick, is it? Best hurry, girl. The water's over the lower pans."
