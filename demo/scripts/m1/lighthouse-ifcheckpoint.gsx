say The great lantern burns again at the top of the tower.
