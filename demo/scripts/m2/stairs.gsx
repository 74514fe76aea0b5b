say The spiral stair winds up into the dark tower.
