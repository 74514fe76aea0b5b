say A lens half polished and a tin of rouge. Edda's work.
say Behind them the tidewatch console hums. Wren wakes it.
terminal tidewatch
