ifcheckpoint 2
say The tower stands dark against the fog. Not a glimmer at the top.
