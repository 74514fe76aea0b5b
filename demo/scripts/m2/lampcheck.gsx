ifcheckpoint 2
say LAMP CHECK: the great lantern is dark. Wick burnt through.