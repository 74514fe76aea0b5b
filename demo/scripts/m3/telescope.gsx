ifcheckpoint 2
say Nothing out there but fog and black water.
