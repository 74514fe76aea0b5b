say A crab has made its home in the fish crate. It waves a claw at me.
