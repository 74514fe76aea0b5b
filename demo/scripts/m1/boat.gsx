"say Moss's boat, pulled up on the mud."
script moss
