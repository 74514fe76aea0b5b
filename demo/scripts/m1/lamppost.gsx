say I lit this one myself at dusk. Tonight it is the great lantern that matters.
