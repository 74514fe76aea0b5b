ifcheckpoint 3
say The great lantern is cold. Its wick has burnt down to a black stub.
