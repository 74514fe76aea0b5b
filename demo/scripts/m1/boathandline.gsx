"say I could fish from the boat, but there is no time tonight."
